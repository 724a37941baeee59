#include "analysis/MergeReadingOrder.h"

#include "geometry/RegionPointList.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"

#include <algorithm>
#include <optional>

namespace Ostrel {

namespace {

enum class Direction { LeftToRight, RightToLeft, TopToBottom, BottomToTop };

Direction DirectionNamed(const CUniString& name)
{
    if (name == QStringLiteral("right-to-left"))
        return Direction::RightToLeft;
    if (name == QStringLiteral("top-to-bottom"))
        return Direction::TopToBottom;
    if (name == QStringLiteral("bottom-to-top"))
        return Direction::BottomToTop;
    return Direction::LeftToRight;
}

// The text line an object is, or lies in; null for none.
const CTextLine* LineOf(const CRegion* object)
{
    while (object != nullptr && object->GetTypeId() != CRegion::TYPE_TEXT_LINE)
        object = object->GetParent();
    return static_cast<const CTextLine*>(object);
}

// The direction the lines of the objects set, when they agree on one; else that of the region
// of the first object; else left to right.
Direction MergeDirection(const std::vector<CRegion*>& objects)
{
    std::optional<CUniString> lineDirection;
    bool agreed = true;
    for (const CRegion* object : objects) {
        const CTextLine* line = LineOf(object);
        if (line == nullptr || !line->IsReadingDirectionSet())
            continue;
        const CUniString direction = line->GetReadingDirection();
        if (!lineDirection)
            lineDirection = direction;
        else if (direction != *lineDirection)
            agreed = false;
    }
    if (lineDirection && agreed)
        return DirectionNamed(*lineDirection);
    CRegion* region = objects.front()->GetParent();
    while (region != nullptr && region->GetTypeId() != CRegion::TYPE_LAYOUT_REGION)
        region = region->GetParent();
    const CTextRegionInfo* info = TextRegionInfoOf(region);
    if (info != nullptr && info->IsReadingDirectionSet())
        return DirectionNamed(info->GetReadingDirection());
    return Direction::LeftToRight;
}

struct Placed
{
    CRegion* object;
    int x1, y1, x2, y2;
};

// Two objects share rows when more than half the height of the lower one is common to both:
// lines one above the other whose ascenders and descenders reach into each other do not.
bool ShareRows(const Placed& a, const Placed& b)
{
    const int common = std::min(a.y2, b.y2) - std::max(a.y1, b.y1) + 1;
    const int lower = std::min(a.y2 - a.y1, b.y2 - b.y1) + 1;
    return 2 * common > lower;
}

} // namespace

bool SortInMergeReadingOrder(std::vector<CRegion*>* objects)
{
    if (objects->empty())
        return false;
    const Direction direction = MergeDirection(*objects);
    std::vector<Placed> placed;
    for (CRegion* object : *objects) {
        const CRegionPointList* outline = object->GetCoords();
        placed.push_back({object, outline->GetBBX1(), outline->GetBBY1(), outline->GetBBX2(),
                          outline->GetBBY2()});
    }
    if (direction == Direction::TopToBottom || direction == Direction::BottomToTop) {
        // Vertical text reads along the column: from its top, or from its bottom.
        std::stable_sort(placed.begin(), placed.end(), [direction](const Placed& a, const Placed& b) {
            return direction == Direction::TopToBottom ? a.y1 < b.y1 : a.y2 > b.y2;
        });
    } else {
        // Rows from the top: each object joins the row of the objects above it it shares rows
        // with, or begins the next.
        std::stable_sort(placed.begin(), placed.end(),
                         [](const Placed& a, const Placed& b) { return a.y1 < b.y1; });
        std::vector<int> rowOf(placed.size(), 0);
        for (std::size_t i = 1; i < placed.size(); ++i) {
            rowOf[i] = rowOf[i - 1] + 1;
            for (std::size_t j = 0; j < i; ++j) {
                if (rowOf[j] == rowOf[i - 1] && ShareRows(placed[j], placed[i]))
                    rowOf[i] = rowOf[i - 1];
            }
        }
        std::vector<std::size_t> order(placed.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        const bool fromTheRight = direction == Direction::RightToLeft;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            if (rowOf[a] != rowOf[b])
                return rowOf[a] < rowOf[b];
            return fromTheRight ? placed[a].x2 > placed[b].x2 : placed[a].x1 < placed[b].x1;
        });
        std::vector<Placed> rows;
        for (std::size_t i : order)
            rows.push_back(placed[i]);
        placed.swap(rows);
    }
    for (std::size_t i = 0; i < placed.size(); ++i)
        (*objects)[i] = placed[i].object;
    return direction == Direction::RightToLeft;
}

} // namespace Ostrel

#include "analysis/MergeReadingOrder.h"

#include "geometry/RegionPointList.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"

#include <algorithm>
#include <optional>

namespace Ostrel {

namespace {

enum class MergeDirection { LeftToRight, RightToLeft, TopToBottom, BottomToTop };

MergeDirection MergeDirectionNamed(const CUniString& name)
{
    if (name == QStringLiteral("right-to-left"))
        return MergeDirection::RightToLeft;
    if (name == QStringLiteral("top-to-bottom"))
        return MergeDirection::TopToBottom;
    if (name == QStringLiteral("bottom-to-top"))
        return MergeDirection::BottomToTop;
    return MergeDirection::LeftToRight;
}

// The text line an object is, or lies in; null for none.
const CTextLine* LineHolding(const CRegion* object)
{
    while (object != nullptr && object->GetTypeId() != CRegion::TYPE_TEXT_LINE)
        object = object->GetParent();
    return static_cast<const CTextLine*>(object);
}

// The direction the lines of the objects set, when they agree on one; else that of the region
// of the first object; else left to right.
MergeDirection DirectionOfMerge(const std::vector<CRegion*>& objects)
{
    std::optional<CUniString> lineDirection;
    bool agreed = true;
    for (const CRegion* object : objects) {
        const CTextLine* line = LineHolding(object);
        if (line == nullptr || !line->IsReadingDirectionSet())
            continue;
        const CUniString direction = line->GetReadingDirection();
        if (!lineDirection)
            lineDirection = direction;
        else if (direction != *lineDirection)
            agreed = false;
    }
    if (lineDirection && agreed)
        return MergeDirectionNamed(*lineDirection);
    CRegion* region = objects.front()->GetParent();
    while (region != nullptr && region->GetTypeId() != CRegion::TYPE_LAYOUT_REGION)
        region = region->GetParent();
    const CTextRegionInfo* info = TextRegionInfoOf(region);
    if (info != nullptr && info->IsReadingDirectionSet())
        return MergeDirectionNamed(info->GetReadingDirection());
    return MergeDirection::LeftToRight;
}

struct PlacedObject
{
    CRegion* object;
    int x1, y1, x2, y2;
    // Rows of objects that share rows, counted from the top.
    int row = 0;
};

// Two objects share rows when more than half the height of the lower one is common to both:
// lines one above the other whose ascenders and descenders reach into each other do not.
bool ShareRowsOnPage(const PlacedObject& a, const PlacedObject& b)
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
    const MergeDirection direction = DirectionOfMerge(*objects);
    std::vector<PlacedObject> placed;
    for (CRegion* object : *objects) {
        const CRegionPointList* outline = object->GetCoords();
        placed.push_back({object, outline->GetBBX1(), outline->GetBBY1(), outline->GetBBX2(),
                          outline->GetBBY2()});
    }
    if (direction == MergeDirection::TopToBottom || direction == MergeDirection::BottomToTop) {
        // Vertical text reads along the column: from its top, or from its bottom.
        std::stable_sort(placed.begin(), placed.end(),
                         [direction](const PlacedObject& a, const PlacedObject& b) {
                             return direction == MergeDirection::TopToBottom ? a.y1 < b.y1
                                                                             : a.y2 > b.y2;
                         });
    } else {
        // Rows from the top: each object joins the row of the objects above it it shares rows
        // with, or begins the next.
        std::stable_sort(placed.begin(), placed.end(),
                         [](const PlacedObject& a, const PlacedObject& b) { return a.y1 < b.y1; });
        for (std::size_t i = 1; i < placed.size(); ++i) {
            const int previous = placed[i - 1].row;
            placed[i].row = previous + 1;
            for (std::size_t j = 0; j < i; ++j) {
                if (placed[j].row == previous && ShareRowsOnPage(placed[j], placed[i]))
                    placed[i].row = previous;
            }
        }
        const bool fromTheRight = direction == MergeDirection::RightToLeft;
        std::stable_sort(placed.begin(), placed.end(),
                         [fromTheRight](const PlacedObject& a, const PlacedObject& b) {
                             if (a.row != b.row)
                                 return a.row < b.row;
                             return fromTheRight ? a.x2 > b.x2 : a.x1 < b.x1;
                         });
    }
    for (std::size_t i = 0; i < placed.size(); ++i)
        (*objects)[i] = placed[i].object;
    return direction == MergeDirection::RightToLeft;
}

} // namespace Ostrel

#include "analysis/MergeReadingOrder.h"

#include "geometry/RegionPointList.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <tuple>

namespace Ostrel {

namespace {

enum class MergeDirection { LeftToRight, RightToLeft, TopToBottom, BottomToTop };

// Null for a name that is none of the four.
std::optional<MergeDirection> MergeDirectionNamed(const CUniString& name)
{
    if (name == QStringLiteral("left-to-right"))
        return MergeDirection::LeftToRight;
    if (name == QStringLiteral("right-to-left"))
        return MergeDirection::RightToLeft;
    if (name == QStringLiteral("top-to-bottom"))
        return MergeDirection::TopToBottom;
    if (name == QStringLiteral("bottom-to-top"))
        return MergeDirection::BottomToTop;
    return std::nullopt;
}

bool IsVerticalDirection(MergeDirection direction)
{
    return direction == MergeDirection::TopToBottom || direction == MergeDirection::BottomToTop;
}

// The text line an object is, or lies in; null for none.
const CTextLine* LineHolding(const CRegion* object)
{
    while (object != nullptr && object->GetTypeId() != CRegion::TYPE_TEXT_LINE)
        object = object->GetParent();
    return static_cast<const CTextLine*>(object);
}

// The text region info of the layout region an object lies in; null for none.
const CTextRegionInfo* TextRegionHolding(CRegion* object)
{
    CRegion* region = object->GetParent();
    while (region != nullptr && region->GetTypeId() != CRegion::TYPE_LAYOUT_REGION)
        region = region->GetParent();
    return TextRegionInfoOf(region);
}

// The one value that name gives every object, skipping those it gives none; null when two
// differ or none gives one.
template <typename Name>
std::optional<CUniString> AgreedName(const std::vector<CRegion*>& objects, Name name)
{
    std::optional<CUniString> agreed;
    for (CRegion* object : objects) {
        const std::optional<CUniString> own = name(object);
        if (!own)
            continue;
        if (agreed && *own != *agreed)
            return std::nullopt;
        agreed = own;
    }
    return agreed;
}

// The direction the lines of the objects set, when they agree on one; else that of their
// regions (left to right where one sets none), when they agree; else left to right. The order
// of the objects plays no part: lines of regions that read differently are read left to right
// whichever was selected first.
MergeDirection ReadingDirectionOfMerge(const std::vector<CRegion*>& objects)
{
    const std::optional<CUniString> ofLines =
        AgreedName(objects, [](CRegion* object) -> std::optional<CUniString> {
            const CTextLine* line = LineHolding(object);
            if (line == nullptr || !line->IsReadingDirectionSet())
                return std::nullopt;
            return line->GetReadingDirection();
        });
    const std::optional<CUniString> ofRegions =
        AgreedName(objects, [](CRegion* object) -> std::optional<CUniString> {
            const CTextRegionInfo* info = TextRegionHolding(object);
            if (info == nullptr || !info->IsReadingDirectionSet())
                return CUniString("left-to-right");
            return info->GetReadingDirection();
        });
    for (const std::optional<CUniString>& name : {ofLines, ofRegions}) {
        if (name) {
            if (const std::optional<MergeDirection> direction = MergeDirectionNamed(*name))
                return *direction;
        }
    }
    return MergeDirection::LeftToRight;
}

// The order of the rows (or columns) the objects stand in: their regions' text line order when
// the regions agree on one that runs across the reading direction; else rows from the top and
// columns from the right, the common order of vertical scripts.
MergeDirection LineOrderOfMerge(const std::vector<CRegion*>& objects, MergeDirection reading)
{
    const std::optional<CUniString> ofRegions =
        AgreedName(objects, [](CRegion* object) -> std::optional<CUniString> {
            const CTextRegionInfo* info = TextRegionHolding(object);
            if (info == nullptr || !info->IsTextLineOrderSet())
                return CUniString();
            return info->GetTextLineOrder();
        });
    const bool vertical = IsVerticalDirection(reading);
    const std::optional<MergeDirection> order =
        ofRegions ? MergeDirectionNamed(*ofRegions) : std::nullopt;
    if (order && IsVerticalDirection(*order) != vertical)
        return *order;
    return vertical ? MergeDirection::RightToLeft : MergeDirection::TopToBottom;
}

// An object's box in the frame of its text: across the lines (y for rows, x for columns) and
// along them.
struct PlacedObject
{
    CRegion* object;
    int across1, across2, along1, along2;
    // The row (column) it stands in, named by the top (left) edge of its topmost (leftmost)
    // object.
    int line = 0;
};

// Two objects stand in one row (column) when more than half the height (width) of the narrower
// one is common to both: lines whose ascenders and descenders reach into each other do not.
bool ShareLineOfText(const PlacedObject& a, const PlacedObject& b)
{
    const int common = std::min(a.across2, b.across2) - std::max(a.across1, b.across1) + 1;
    const int narrower = std::min(a.across2 - a.across1, b.across2 - b.across1) + 1;
    return 2 * common > narrower;
}

// The root of an object's group in a union-find forest, the path halved on the way.
std::size_t GroupOf(std::vector<std::size_t>& parents, std::size_t i)
{
    while (parents[i] != i) {
        parents[i] = parents[parents[i]];
        i = parents[i];
    }
    return i;
}

// Numbers the lines: objects that share a line, directly or through others, stand in one, and
// the lines count from the one with the topmost (leftmost) object. Sharing is not transitive,
// so a line found by joining each object to the ones before it would depend on their order.
void NumberLines(std::vector<PlacedObject>* placed)
{
    const std::size_t count = placed->size();
    std::vector<std::size_t> parents(count);
    for (std::size_t i = 0; i < count; ++i)
        parents[i] = i;
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = i + 1; j < count; ++j) {
            if (ShareLineOfText((*placed)[i], (*placed)[j]))
                parents[GroupOf(parents, j)] = GroupOf(parents, i);
        }
    }
    // Two lines never begin at the same place: objects with one top (left) edge share a line.
    std::vector<int> begins(count, std::numeric_limits<int>::max());
    for (std::size_t i = 0; i < count; ++i) {
        int& begin = begins[GroupOf(parents, i)];
        begin = std::min(begin, (*placed)[i].across1);
    }
    for (std::size_t i = 0; i < count; ++i)
        (*placed)[i].line = begins[GroupOf(parents, i)];
}

} // namespace

bool SortInMergeReadingOrder(std::vector<CRegion*>* objects)
{
    if (objects->empty())
        return false;
    const MergeDirection reading = ReadingDirectionOfMerge(*objects);
    const MergeDirection lineOrder = LineOrderOfMerge(*objects, reading);
    const bool vertical = IsVerticalDirection(reading);
    std::vector<PlacedObject> placed;
    for (CRegion* object : *objects) {
        const CRegionPointList* outline = object->GetCoords();
        const int x1 = outline->GetBBX1(), y1 = outline->GetBBY1();
        const int x2 = outline->GetBBX2(), y2 = outline->GetBBY2();
        if (vertical)
            placed.push_back({object, x1, x2, y1, y2});
        else
            placed.push_back({object, y1, y2, x1, x2});
    }
    NumberLines(&placed);
    const bool linesBackward =
        lineOrder == MergeDirection::BottomToTop || lineOrder == MergeDirection::RightToLeft;
    const bool readBackward =
        reading == MergeDirection::RightToLeft || reading == MergeDirection::BottomToTop;
    // Objects that begin at the same place along the line read from the top (left), and boxes
    // alike in all four edges by their ids: no order of the selection shows.
    std::sort(placed.begin(), placed.end(),
              [linesBackward, readBackward](const PlacedObject& a, const PlacedObject& b) {
                  if (a.line != b.line)
                      return linesBackward ? a.line > b.line : a.line < b.line;
                  const int aAlong = readBackward ? -a.along2 : a.along1;
                  const int bAlong = readBackward ? -b.along2 : b.along1;
                  return std::tuple(aAlong, a.across1, a.along1, a.along2, a.across2,
                                    a.object->GetId())
                         < std::tuple(bAlong, b.across1, b.along1, b.along2, b.across2,
                                      b.object->GetId());
              });
    for (std::size_t i = 0; i < placed.size(); ++i)
        (*objects)[i] = placed[i].object;
    return reading == MergeDirection::RightToLeft;
}

} // namespace Ostrel

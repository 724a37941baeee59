// The outline calculation of the text region merger and the polygon fills it uses.

#include "analysis/TextRegionMerger.h"

#include "foundation/ProgressMonitor.h"
#include "geometry/CellMap.h"
#include "geometry/ImageLimits.h"
#include "geometry/RegionMap.h"
#include "geometry/RegionPointList.h"
#include "geometry/SimpleIsothetic.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/IntervalRepresentation.h"
#include "layout/Region.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

namespace Ostrel {

namespace {

// Directions of the trace: up, right, down, left.
constexpr int STEP_X[4] = {0, 1, 0, -1};
constexpr int STEP_Y[4] = {-1, 0, 1, 0};

void Report(CProgressMonitor* monitor, int progress)
{
    if (monitor != nullptr)
        monitor->SetProgress(progress);
}

bool Stopped(CAlgorithm* algorithm)
{
    return algorithm != nullptr && algorithm->HasStopSignal();
}

// A smear distance for the map: the loops count in 64 bits so that no increment overflows.
int Distance(std::int64_t distance)
{
    return int(std::clamp<std::int64_t>(distance, INT_MIN, INT_MAX));
}

// An inclusive box of points. The boxes are taken from the points themselves, so that the
// cached boxes of outlines that belong to the layout are not written from this thread.
struct CBox
{
    std::int64_t minX = INT_MAX;
    std::int64_t minY = INT_MAX;
    std::int64_t maxX = INT_MIN;
    std::int64_t maxY = INT_MIN;

    void Add(const CPointList& outline)
    {
        for (const CRegionPoint* p = outline.GetHeadPoint(); p != nullptr; p = p->GetNextPoint()) {
            minX = std::min<std::int64_t>(minX, p->x);
            minY = std::min<std::int64_t>(minY, p->y);
            maxX = std::max<std::int64_t>(maxX, p->x);
            maxY = std::max<std::int64_t>(maxY, p->y);
        }
    }
    std::int64_t Width() const { return maxX - minX + 1; }
    std::int64_t Height() const { return maxY - minY + 1; }
};

CBox BoxOf(const CPointList& outline)
{
    CBox box;
    box.Add(outline);
    return box;
}

// Whether the outline's box could be a page: larger ones are refused before a map is made for
// them.
bool HasSaneBox(const CRegionPointList& outline)
{
    const CBox box = BoxOf(outline);
    return IsImageSizeSane(box.Width(), box.Height());
}

// Whether the outline is a rectangle at least two pixels wide and high: four corners joined by
// alternately horizontal and vertical edges, in either direction.
bool IsRectangle(const CRegionPointList& outline)
{
    if (outline.GetNoPoints() != 4)
        return false;
    const CRegionPoint* p[4];
    p[0] = outline.GetHeadPoint();
    for (int i = 1; i < 4; ++i)
        p[i] = p[i - 1]->GetNextPoint();
    const bool horizontalFirst = p[0]->y == p[1]->y;
    for (int i = 0; i < 4; ++i) {
        const CRegionPoint* a = p[i];
        const CRegionPoint* b = p[(i + 1) % 4];
        const bool horizontal = (i % 2 == 0) == horizontalFirst;
        if (horizontal ? (a->y != b->y || a->x == b->x) : (a->x != b->x || a->y == b->y))
            return false;
    }
    return true;
}

// A copy of the outline made isothetic with its loops removed. Loop removal traces a rectangle
// into its corners clockwise from the top left, so a rectangle (most outlines of imported words
// and glyphs) is written down that way at once. A simple isothetic outline (the traced outlines
// of fitted lines and regions) is copied as it is: the loop removal paints and traces a map of
// its whole box, and would give an outline of the same pixels.
std::unique_ptr<CRegionPointList> IsotheticCopy(CRegionPointList* outline)
{
    if (IsRectangle(*outline)) {
        const CBox box = BoxOf(*outline);
        auto copy = std::make_unique<CRegionPointList>();
        copy->AddPoint(int(box.minX), int(box.minY));
        copy->AddPoint(int(box.maxX), int(box.minY));
        copy->AddPoint(int(box.maxX), int(box.maxY));
        copy->AddPoint(int(box.minX), int(box.maxY));
        return copy;
    }
    std::unique_ptr<CRegionPointList> copy(static_cast<CRegionPointList*>(outline->Clone()));
    if (!IsSimpleIsothetic(*outline))
        copy->ConvertToIsothetic(true);
    return copy;
}

// Whether every edge of the outline is horizontal or vertical.
bool IsIsothetic(const CRegionPointList& outline)
{
    for (const CRegionPoint* p = outline.GetHeadPoint(); p != nullptr; p = p->GetNextPoint()) {
        const CRegionPoint* q = p->GetNextPoint(true);
        if (p->x != q->x && p->y != q->y)
            return false;
    }
    return true;
}

// A rectangle of pixels in direct coordinates of a map, edges included.
struct CPixelBox
{
    int x1;
    int y1;
    int x2;
    int y2;
};

// Calls paint with the pixels of every edge: a vertical edge's column, any other edge's row of
// its first point, both ends included. Every point lies in the map.
template <class Paint>
void ForEachEdge(const CRegionPointList& outline, int offsetX, int offsetY, Paint&& paint)
{
    for (const CRegionPoint* p = outline.GetHeadPoint(); p != nullptr; p = p->GetNextPoint()) {
        const CRegionPoint* q = p->GetNextPoint(true);
        const int x = p->x - offsetX;
        const int y = p->y - offsetY;
        if (p->x == q->x) {
            const int qy = q->y - offsetY;
            paint(CPixelBox{x, std::min(y, qy), x, std::max(y, qy)});
        } else {
            const int qx = q->x - offsetX;
            paint(CPixelBox{std::min(x, qx), y, std::max(x, qx), y});
        }
    }
}

// Calls paint with the pixels inside the (isothetic) polygon, its outline included, band by
// band as far as they lie in the map of the given size and offset. The polygon is simplified in
// place. A polygon whose bands cannot be paired gives its bands up to the first such one only.
template <class Paint>
void ForEachBand(CRegionPointList* polygon, int width, int height, int offsetX, int offsetY,
                 Paint&& paint)
{
    CIntervalRepresentation bands(polygon);
    const std::int64_t mapLeft = offsetX;
    const std::int64_t mapTop = offsetY;
    const std::int64_t mapRight = mapLeft + width - 1;
    const std::int64_t mapBottom = mapTop + height - 1;
    for (int i = 0; i < bands.GetIntervalCount(); ++i) {
        const CInterval* band = bands.GetInterval(i);
        const std::vector<int>& bounds = band->GetXValues();
        if (bounds.size() % 2 != 0)
            return;
        const std::int64_t top = std::max<std::int64_t>(band->GetTopY(), mapTop);
        const std::int64_t bottom = std::min<std::int64_t>(band->GetBottomY(), mapBottom);
        if (top > bottom)
            continue;
        for (std::size_t b = 0; b + 1 < bounds.size(); b += 2) {
            const std::int64_t left = std::max<std::int64_t>(bounds[b], mapLeft);
            const std::int64_t right = std::min<std::int64_t>(bounds[b + 1], mapRight);
            if (left <= right)
                paint(CPixelBox{int(left - mapLeft), int(top - mapTop), int(right - mapLeft),
                                int(bottom - mapTop)});
        }
    }
}

void PaintEdges(const CRegionPointList& outline, CRegionMap& map)
{
    ForEachEdge(outline, map.GetOffsetX(), map.GetOffsetY(), [&map](const CPixelBox& box) {
        map.FillRectangle(box.x1, box.y1, box.x2, box.y2, true);
    });
}

// The number of four-connected components of the set pixels, as ExtractComponents would find
// them, without building them: the runs of each row are joined with the overlapping runs of the
// row above in a union-find forest.
int ComponentCount(const CRegionMap& map)
{
    struct CSpan
    {
        int x1;
        int x2;
        int label;
    };
    std::vector<int> parents;
    const auto root = [&parents](int label) {
        while (parents[std::size_t(label)] != label) {
            parents[std::size_t(label)] = parents[std::size_t(parents[std::size_t(label)])];
            label = parents[std::size_t(label)];
        }
        return label;
    };
    std::vector<std::pair<int, int>> runs;
    std::vector<CSpan> above;
    std::vector<CSpan> row;
    int count = 0;
    for (int y = 0; y < map.GetHeight(); ++y) {
        map.GetRowRuns(y, runs);
        row.clear();
        for (const auto& [x1, x2] : runs) {
            row.push_back({x1, x2, int(parents.size())});
            parents.push_back(int(parents.size()));
            ++count;
        }
        std::size_t a = 0;
        for (const CSpan& span : row) {
            while (a < above.size() && above[a].x2 < span.x1)
                ++a;
            for (std::size_t b = a; b < above.size() && above[b].x1 <= span.x2; ++b) {
                const int first = root(above[b].label);
                const int second = root(span.label);
                if (first != second) {
                    parents[std::size_t(second)] = first;
                    --count;
                }
            }
        }
        std::swap(above, row);
    }
    return count;
}

// The component with the largest bounding box, the earlier one on a tie; -1 for none.
int LargestComponent(const CConnectedComponents& components)
{
    int largest = -1;
    std::int64_t largestArea = -1;
    for (int i = 0; i < components.GetCcCount(); ++i) {
        const std::int64_t area = components.GetCC(i)->GetArea();
        if (area > largestArea) {
            largest = i;
            largestArea = area;
        }
    }
    return largest;
}

// Clears every pixel that no component but the largest covers. False when the components
// cannot be had.
bool KeepLargestComponent(CRegionMap& map)
{
    std::unique_ptr<CConnectedComponents> components(map.ExtractComponents());
    if (!components)
        return false;
    const int largest = LargestComponent(*components);
    for (int i = 0; i < components->GetCcCount(); ++i) {
        if (i == largest)
            continue;
        const CConnectedComponent* component = components->GetCC(i);
        for (int r = 0; r < component->GetRunCount(); ++r) {
            const CRun* run = component->GetRun(r);
            for (int x = run->GetX1(); x <= run->GetX2(); ++x)
                map.SetValueDirect(x, run->GetY(), false);
        }
    }
    return true;
}

// Joins the parts of the map that the global smearing left apart by smearing each towards the
// largest one. partCount is the count of the last extraction; connected becomes true once a
// smear lowered the count.
bool JoinToLargest(CRegionMap& map, std::int64_t startDistance, std::int64_t increment,
                   std::int64_t longerSide, int& partCount, bool& connected, CAlgorithm* algorithm)
{
    std::unique_ptr<CConnectedComponents> parts(map.ExtractComponents());
    if (!parts)
        return false;
    const int largest = LargestComponent(*parts);
    for (int i = 0; i < parts->GetCcCount(); ++i) {
        if (i == largest)
            continue;
        std::int64_t distance = startDistance;
        int count = partCount;
        do {
            map.Smear(Distance(distance), parts->GetCC(i), parts->GetCC(largest));
            count = ComponentCount(map);
            if (count < partCount)
                connected = true;
            else
                distance += increment;
        } while (distance < longerSide && !connected && increment > 0 && !Stopped(algorithm));
        partCount = count;
        if (Stopped(algorithm))
            return true;
    }
    return true;
}

// The map with every hole of `shape` filled: all pixels set except the clear pixels of `shape`
// that a four-connected path of clear pixels links to the map's border. The clear runs of each
// row are joined with the overlapping clear runs of the row above in a union-find forest; the
// runs whose part touches the border stay clear.
bool FillHoles(const CRegionMap& shape, CRegionMap& filled)
{
    const int width = shape.GetWidth();
    const int height = shape.GetHeight();
    if (!filled.Create(width, height, shape.GetOffsetX(), shape.GetOffsetY()))
        return false;
    filled.SetAll(true);
    struct CClearRun
    {
        int y;
        int x1;
        int x2;
    };
    std::vector<CClearRun> runs;
    std::vector<int> parents;
    const auto root = [&parents](int run) {
        while (parents[std::size_t(run)] != run) {
            parents[std::size_t(run)] = parents[std::size_t(parents[std::size_t(run)])];
            run = parents[std::size_t(run)];
        }
        return run;
    };
    std::vector<std::pair<int, int>> set;
    std::size_t above = 0;
    for (int y = 0; y < height; ++y) {
        shape.GetRowRuns(y, set);
        const std::size_t begin = runs.size();
        int x = 0;
        for (std::size_t i = 0; i <= set.size(); ++i) {
            const int end = i < set.size() ? set[i].first : width;
            if (x < end) {
                runs.push_back({y, x, end - 1});
                parents.push_back(int(parents.size()));
            }
            if (i < set.size())
                x = set[i].second + 1;
        }
        for (std::size_t r = begin, a = above; r < runs.size(); ++r) {
            while (a < begin && runs[a].x2 < runs[r].x1)
                ++a;
            for (std::size_t b = a; b < begin && runs[b].x1 <= runs[r].x2; ++b) {
                const int first = root(int(b));
                const int second = root(int(r));
                if (first != second)
                    parents[std::size_t(second)] = first;
            }
        }
        above = begin;
    }
    std::vector<std::uint8_t> open(runs.size(), 0);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const CClearRun& run = runs[r];
        if (run.y == 0 || run.y == height - 1 || run.x1 == 0 || run.x2 == width - 1)
            open[std::size_t(root(int(r)))] = 1;
    }
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (open[std::size_t(root(int(r)))] != 0)
            filled.FillRectangle(runs[r].x1, runs[r].y, runs[r].x2, runs[r].y, false);
    }
    return true;
}

// The pixels of a map as the boundary trace reads them, one at a time.
class CMapPixels
{
public:
    explicit CMapPixels(const CRegionMap& map) : m_Map(map) {}

    int GetWidth() const { return m_Map.GetWidth(); }
    int GetHeight() const { return m_Map.GetHeight(); }
    int GetOffsetX() const { return m_Map.GetOffsetX(); }
    int GetOffsetY() const { return m_Map.GetOffsetY(); }
    bool Get(int x, int y) const { return m_Map.GetValueDirect(x, y); }
    // The first set pixel in row order; false when there is none.
    bool FindFirst(int& x, int& y) const
    {
        for (y = 0; y < GetHeight(); ++y) {
            for (x = 0; x < GetWidth(); ++x) {
                if (Get(x, y))
                    return true;
            }
        }
        return false;
    }
    // Every pixel is read on its own: no pixels after (x, y) are known to look alike.
    static int Stretch(int, int, int) { return 0; }

private:
    const CRegionMap& m_Map;
};

// The pixels of a map of cells as the boundary trace reads them: inside a cell's stretch of
// columns (or rows) every pixel has the same neighbours, so that a straight walk through it is
// taken in one step.
class CCellPixels
{
public:
    CCellPixels(const CCellMap& cells, int offsetX, int offsetY)
        : m_Cells(cells), m_OffsetX(offsetX), m_OffsetY(offsetY)
    {
        const auto cellOf = [](const std::vector<int>& starts, std::vector<int>& of) {
            of.resize(std::size_t(starts.back()));
            for (std::size_t cell = 0; cell + 1 < starts.size(); ++cell)
                std::fill(of.begin() + starts[cell], of.begin() + starts[cell + 1], int(cell));
        };
        cellOf(cells.GetColumnStarts(), m_ColumnOf);
        cellOf(cells.GetRowStarts(), m_RowOf);
    }

    int GetWidth() const { return int(m_ColumnOf.size()); }
    int GetHeight() const { return int(m_RowOf.size()); }
    int GetOffsetX() const { return m_OffsetX; }
    int GetOffsetY() const { return m_OffsetY; }
    bool Get(int x, int y) const
    {
        return m_Cells.Get(m_ColumnOf[std::size_t(x)], m_RowOf[std::size_t(y)]);
    }
    bool FindFirst(int& x, int& y) const
    {
        for (int row = 0; row < m_Cells.GetRowCount(); ++row) {
            for (int column = 0; column < m_Cells.GetColumnCount(); ++column) {
                if (m_Cells.Get(column, row)) {
                    x = m_Cells.GetColumnStarts()[std::size_t(column)];
                    y = m_Cells.GetRowStarts()[std::size_t(row)];
                    return true;
                }
            }
        }
        return false;
    }
    // With (x, y) inside its cell's stretch along the direction (both neighbours along it in the
    // same cell), the pixels after it up to the last but one of the cell's stretch; else 0.
    int Stretch(int x, int y, int direction) const
    {
        const bool horizontal = STEP_Y[direction] == 0;
        const std::vector<int>& of = horizontal ? m_ColumnOf : m_RowOf;
        const std::vector<int>& starts =
            horizontal ? m_Cells.GetColumnStarts() : m_Cells.GetRowStarts();
        const int at = horizontal ? x : y;
        const int cell = of[std::size_t(at)];
        const int first = starts[std::size_t(cell)];
        const int last = starts[std::size_t(cell) + 1] - 1;
        if (at <= first || at >= last)
            return 0;
        return STEP_X[direction] + STEP_Y[direction] > 0 ? last - 1 - at : at - first - 1;
    }

private:
    const CCellMap& m_Cells;
    int m_OffsetX;
    int m_OffsetY;
    std::vector<int> m_ColumnOf;
    std::vector<int> m_RowOf;
};

// The outer boundary of the shape that holds the first set pixel in row order, walked with the
// outside on the left, in page coordinates; null when the map has no set pixel. The walk ends
// when it is about to leave the start pixel the way it first left it: a start pixel that joins
// two parts of the shape (the corner of two one-pixel arms) is passed on the way back from the
// first part, and the second part is walked as well. The start pixel is never passed straight
// through (nothing lies above it or to its left), so that a straight stretch is walked at once.
template <class Pixels>
std::unique_ptr<CRegionPointList> Trace(const Pixels& map)
{
    const int width = map.GetWidth();
    const int height = map.GetHeight();
    int startX = -1;
    int startY = -1;
    if (!map.FindFirst(startX, startY))
        return nullptr;

    auto outline = std::make_unique<CRegionPointList>();
    const std::int64_t pointLimit = std::int64_t(width) * height;
    std::int64_t visited = 0;
    int x = startX;
    int y = startY;
    int direction = 1;
    int firstDirection = -1;
    while (true) {
        int next = -1;
        for (int tried = 0, d = (direction + 3) % 4; tried < 4; ++tried, d = (d + 1) % 4) {
            const int nextX = x + STEP_X[d];
            const int nextY = y + STEP_Y[d];
            if (nextX >= 0 && nextX < width && nextY >= 0 && nextY < height
                && map.Get(nextX, nextY)) {
                next = d;
                break;
            }
        }
        if (visited > 0 && x == startX && y == startY && next == firstDirection)
            break;
        // A pixel that the walk passes straight through is the middle of a straight run, which
        // the simplification would remove: it is not written down at all.
        ++visited;
        if (visited == 1 || next != direction || visited > pointLimit)
            outline->AddPoint(map.GetOffsetX() + x, map.GetOffsetY() + y);
        if (visited > pointLimit || next < 0)
            break;
        if (visited == 1) {
            firstDirection = next;
        } else if (next == direction) {
            // The pixels of the stretch ahead make the same straight step.
            const int stretch = map.Stretch(x, y, direction);
            if (stretch > 0 && visited + stretch <= pointLimit) {
                x += STEP_X[direction] * stretch;
                y += STEP_Y[direction] * stretch;
                visited += stretch;
            }
        }
        x += STEP_X[next];
        y += STEP_Y[next];
        direction = next;
    }
    return outline;
}

// A map of cells stands for the pixel map only where it has at most this share of its pixels:
// the cells are handled one by one, the pixels eight or sixty-four at a time. A text block whose
// fitted lines cut it into 1,625 x 2,107 cells (46 million pixels) was fitted in a third of the
// time on its cells.
constexpr std::int64_t PIXELS_PER_CELL = 4;

// Parts that the smear leaves apart are joined on pixels (lines drawn from each towards the
// largest) only in a map of at most this many pixels. A larger map keeps its largest part, as
// the pixel map does when the join fails: a part far from the others would make the map, and the
// join's time, grow with the square of the distance.
constexpr std::int64_t PIXEL_JOIN_LIMIT = std::int64_t(1) << 20;

// Whether some outline is painted otherwise once its loops are removed: an isothetic outline
// that is neither a rectangle nor simple.
bool HasLoopsToRemove(const CTextRegionMerger::OutlineVector& outlines)
{
    return std::any_of(outlines.begin(), outlines.end(), [](const CRegionPointList* outline) {
        return outline != nullptr && outline->GetNoPoints() > 0 && IsIsothetic(*outline)
               && !IsRectangle(*outline) && !IsSimpleIsothetic(*outline);
    });
}

// Sets the pixels of the set cells in a map of the cells' size.
void PaintCells(const CCellMap& cells, CRegionMap& map)
{
    const std::vector<int>& columns = cells.GetColumnStarts();
    const std::vector<int>& rows = cells.GetRowStarts();
    for (int row = 0; row < cells.GetRowCount(); ++row) {
        for (int column = 0; column < cells.GetColumnCount(); ++column) {
            if (!cells.Get(column, row))
                continue;
            int last = column;
            while (last + 1 < cells.GetColumnCount() && cells.Get(last + 1, row))
                ++last;
            map.FillRectangle(columns[std::size_t(column)], rows[std::size_t(row)],
                              columns[std::size_t(last) + 1] - 1, rows[std::size_t(row) + 1] - 1,
                              true);
            column = last;
        }
    }
}

// What the calculation over a map of cells came to; OUTLINE_OF_LARGEST_PART when parts could
// not all be joined and only the largest is outlined.
enum class CCellRun { OUTLINE, OUTLINE_OF_LARGEST_PART, INVALID, CANCELLED, PIXELS };

struct CCellInput
{
    const CTextRegionMerger::OutlineVector& outlines;
    const CTextRegionMerger::RegionVector* keepClear;
    CRegionPointList* bounding;
    // The outlines are filled, not only their edges painted (there are areas to keep clear).
    bool fill;
    // Something cuts into the map: every outline is painted with its loops removed.
    bool cut;
    int offsetX;
    int offsetY;
    int width;
    int height;
    std::int64_t startDistance;
    std::int64_t increment;
    CProgressMonitor* monitor;
    CAlgorithm* algorithm;
};

// The outline calculation on the grid whose cell edges are the edges of everything painted and
// cut (CCellMap), with the pixel map's result. Boxes of words and lines have few distinct
// coordinates, so that the grid of a text block at 1200 dpi has some hundred thousand cells
// where the pixel map has tens of millions of pixels. PIXELS where the pixel map must be worked on:
// a grid with more than a share of the pixels, or parts that the smear over the whole map leaves
// apart in a map small enough to join them by their pixels; these parts are handed over in
// `apart`, the cells as the smear left them. Smears that would change nothing (shorter than every
// gap) are passed, so that the distance grows to the next gap at once.
CCellRun CellOutline(const CCellInput& in, std::unique_ptr<CRegionPointList>& result,
                     std::unique_ptr<CCellMap>& apart)
{
    std::vector<CPixelBox> painted;
    std::vector<CPixelBox> cleared;
    std::vector<CPixelBox> inside;
    const auto into = [](std::vector<CPixelBox>& boxes) {
        return [&boxes](const CPixelBox& box) { boxes.push_back(box); };
    };
    const auto bands = [&in, &into](CRegionPointList* polygon, std::vector<CPixelBox>& boxes) {
        ForEachBand(polygon, in.width, in.height, in.offsetX, in.offsetY, into(boxes));
    };
    for (CRegionPointList* outline : in.outlines) {
        if (outline == nullptr || outline->GetNoPoints() == 0)
            continue;
        if (!in.cut && IsIsothetic(*outline)) {
            ForEachEdge(*outline, in.offsetX, in.offsetY, into(painted));
            continue;
        }
        const std::unique_ptr<CRegionPointList> copy = IsotheticCopy(outline);
        if (in.fill)
            bands(copy.get(), painted);
        else
            ForEachEdge(*copy, in.offsetX, in.offsetY, into(painted));
    }
    bool anyKeepClear = false;
    if (in.keepClear != nullptr) {
        for (CRegion* object : *in.keepClear) {
            CRegionPointList* outline = object != nullptr ? object->GetCoords() : nullptr;
            if (outline == nullptr || outline->GetNoPoints() < 1)
                continue;
            if (!HasSaneBox(*outline))
                return CCellRun::INVALID;
            anyKeepClear = true;
            bands(IsotheticCopy(outline).get(), cleared);
        }
    }
    const bool bounded = in.bounding != nullptr && in.bounding->GetNoPoints() > 0;
    // An isothetic bounding outline of fewer than three points cuts nothing.
    bool boundingCuts = false;
    if (bounded) {
        if (!HasSaneBox(*in.bounding))
            return CCellRun::INVALID;
        const std::unique_ptr<CRegionPointList> copy = IsotheticCopy(in.bounding);
        boundingCuts = copy->GetNoPoints() >= 3;
        if (boundingCuts)
            bands(copy.get(), inside);
    }

    std::vector<int> columnStarts = {0, in.width};
    std::vector<int> rowStarts = {0, in.height};
    for (const std::vector<CPixelBox>* boxes : {&painted, &cleared, &inside}) {
        for (const CPixelBox& box : *boxes) {
            columnStarts.insert(columnStarts.end(), {box.x1, box.x2 + 1});
            rowStarts.insert(rowStarts.end(), {box.y1, box.y2 + 1});
        }
    }
    for (std::vector<int>* starts : {&columnStarts, &rowStarts}) {
        std::sort(starts->begin(), starts->end());
        starts->erase(std::unique(starts->begin(), starts->end()), starts->end());
    }
    const std::int64_t cellCount =
        std::int64_t(columnStarts.size() - 1) * std::int64_t(rowStarts.size() - 1);
    if (cellCount * PIXELS_PER_CELL > std::int64_t(in.width) * in.height)
        return CCellRun::PIXELS;

    Report(in.monitor, 10);
    CCellMap cells(columnStarts, rowStarts);
    for (const CPixelBox& box : painted)
        cells.Fill(box.x1, box.y1, box.x2, box.y2, true);
    if (Stopped(in.algorithm))
        return CCellRun::CANCELLED;
    const std::int64_t longerSide = std::max(in.width, in.height);
    std::int64_t distance = in.startDistance;
    bool connected = false;
    do {
        cells.Smear(Distance(distance), CRegionMap::SMEAR_VERTICAL);
        cells.Smear(Distance(distance), CRegionMap::SMEAR_HORIZONTAL);
        if (cells.ComponentCount() < 2) {
            connected = true;
        } else if (in.increment > 0) {
            distance += in.increment;
            const std::int64_t gap = cells.ShortestGap();
            if (gap == 0)
                distance = longerSide;
            else if (gap > distance)
                distance += (gap - distance + in.increment - 1) / in.increment * in.increment;
        }
    } while (distance < longerSide && !connected && in.increment > 0 && !Stopped(in.algorithm));
    if (Stopped(in.algorithm))
        return CCellRun::CANCELLED;
    bool largestPart = false;
    if (!connected) {
        if (std::int64_t(in.width) * in.height <= PIXEL_JOIN_LIMIT) {
            apart = std::make_unique<CCellMap>(std::move(cells));
            return CCellRun::PIXELS;
        }
        cells.KeepLargestPart();
        largestPart = true;
    }

    Report(in.monitor, 30);
    for (const CPixelBox& box : cleared)
        cells.Fill(box.x1, box.y1, box.x2, box.y2, false);
    if (Stopped(in.algorithm))
        return CCellRun::CANCELLED;
    if (boundingCuts) {
        CCellMap mask(std::move(columnStarts), std::move(rowStarts));
        for (const CPixelBox& box : inside)
            mask.Fill(box.x1, box.y1, box.x2, box.y2, true);
        cells.ClearOutside(mask);
    }
    if (Stopped(in.algorithm))
        return CCellRun::CANCELLED;
    if (anyKeepClear || bounded) {
        const int count = cells.ComponentCount();
        if (count <= 0)
            return CCellRun::INVALID;
        if (count >= 2) {
            cells.KeepLargestPart();
            largestPart = true;
        }
    }
    if (Stopped(in.algorithm))
        return CCellRun::CANCELLED;

    Report(in.monitor, 45);
    cells.FillHoles();
    if (Stopped(in.algorithm))
        return CCellRun::CANCELLED;

    Report(in.monitor, 87);
    result = Trace(CCellPixels(cells, in.offsetX, in.offsetY));
    if (Stopped(in.algorithm))
        return CCellRun::CANCELLED;
    if (!result)
        return CCellRun::INVALID;
    Report(in.monitor, 95);
    result->SimplifyPolygon();
    Report(in.monitor, 100);
    return largestPart ? CCellRun::OUTLINE_OF_LARGEST_PART : CCellRun::OUTLINE;
}

} // namespace

CRegionPoint CTextRegionMerger::GetCenter(const CRegionPointList* outline)
{
    const int x1 = outline->GetBBX1();
    const int y1 = outline->GetBBY1();
    return CRegionPoint(x1 + (outline->GetBBX2() - x1) / 2, y1 + (outline->GetBBY2() - y1) / 2);
}

std::unique_ptr<CRegionPointList> CTextRegionMerger::CalculateOutline(const RegionVector& objects,
                                                                      int startDistance,
                                                                      int increment, int& errorCode,
                                                                      CProgressMonitor* monitor,
                                                                      CAlgorithm* algorithm)
{
    return CalculateOutline(objects, startDistance, increment, nullptr, nullptr, errorCode, monitor,
                            algorithm);
}

std::unique_ptr<CRegionPointList> CTextRegionMerger::CalculateOutline(
    const RegionVector& objects, int startDistance, int increment, const RegionVector* keepClear,
    CRegionPointList* bounding, int& errorCode, CProgressMonitor* monitor, CAlgorithm* algorithm)
{
    OutlineVector outlines;
    outlines.reserve(objects.size());
    for (CRegion* object : objects)
        outlines.push_back(object != nullptr ? object->GetCoords() : nullptr);
    return CalculateOutline(outlines, startDistance, increment, keepClear, bounding, errorCode,
                            monitor, algorithm);
}

std::unique_ptr<CRegionPointList> CTextRegionMerger::CalculateOutline(
    const OutlineVector& outlines, int startDistance, int increment, const RegionVector* keepClear,
    CRegionPointList* bounding, int& errorCode, CProgressMonitor* monitor, CAlgorithm* algorithm)
{
    const auto invalid = [&errorCode] {
        errorCode = ERRORCODE_INVALID_INPUT_DATA;
        return std::unique_ptr<CRegionPointList>();
    };
    const auto cancelled = [&errorCode, algorithm] {
        if (!Stopped(algorithm))
            return false;
        errorCode = ERRORCODE_CANCELLED_BY_USER;
        return true;
    };
    if (outlines.size() == 1) {
        CRegionPointList* only = outlines.front();
        if (only == nullptr || only->GetNoPoints() < 1)
            return invalid();
        return std::unique_ptr<CRegionPointList>(static_cast<CRegionPointList*>(only->Clone()));
    }
    errorCode = ERRORCODE_NO_ERROR;

    // The box is taken from the given outlines, whose isothetic forms stay inside it, so that an
    // absurd box is refused before any of them is converted. The maxima start at 0: the map of
    // outlines that lie wholly at negative coordinates still reaches column and row 0.
    CBox box;
    box.maxX = 0;
    box.maxY = 0;
    bool anyPoint = false;
    for (const CRegionPointList* outline : outlines) {
        if (outline != nullptr && outline->GetNoPoints() > 0) {
            box.Add(*outline);
            anyPoint = true;
        }
    }
    const std::int64_t minX = box.minX;
    const std::int64_t minY = box.minY;
    const std::int64_t width = box.Width();
    const std::int64_t height = box.Height();
    if (!anyPoint || !IsImageSizeSane(width, height))
        return invalid();

    // Where only the edges are painted, the loops of an isothetic outline lie inside its outer
    // border with the pixels they smear to, and the holes are filled at the end: such an outline
    // is painted as it is, without the costly loop removal. The cuts by keepClear and bounding
    // and the smear from part to part can reach inside a border; they see outlines whose loops
    // are removed.
    const bool fill = keepClear != nullptr && !keepClear->empty();
    const bool cut = fill || (bounding != nullptr && bounding->GetNoPoints() > 0);
    CRegionMap map;
    const auto paint = [&](bool removeLoops) {
        map.SetAll(false);
        for (CRegionPointList* outline : outlines) {
            if (outline == nullptr || outline->GetNoPoints() == 0)
                continue;
            if (!removeLoops && IsIsothetic(*outline)) {
                PaintEdges(*outline, map);
                continue;
            }
            const std::unique_ptr<CRegionPointList> copy = IsotheticCopy(outline);
            if (fill)
                FillRegionIntoMap(copy.get(), &map, true);
            else
                PaintEdges(*copy, map);
        }
    };
    // Smears the whole map with a growing distance until it holds one shape.
    const std::int64_t longerSide = std::max(width, height);
    std::int64_t distance = startDistance;
    bool connected = false;
    int partCount = 0;
    const auto smear = [&] {
        distance = startDistance;
        do {
            map.Smear(Distance(distance), CRegionMap::SMEAR_VERTICAL, true);
            map.Smear(Distance(distance), CRegionMap::SMEAR_HORIZONTAL, true);
            partCount = ComponentCount(map);
            if (partCount < 2)
                connected = true;
            else
                distance += increment;
        } while (distance < longerSide && !connected && increment > 0 && !Stopped(algorithm));
    };

    std::unique_ptr<CRegionPointList> cellOutline;
    std::unique_ptr<CCellMap> apart;
    switch (CellOutline({outlines, keepClear, bounding, fill, cut, int(minX), int(minY), int(width),
                         int(height), startDistance, increment, monitor, algorithm},
                        cellOutline, apart)) {
    case CCellRun::OUTLINE:
        return cellOutline;
    case CCellRun::OUTLINE_OF_LARGEST_PART:
        errorCode = ERRORCODE_COULD_NOT_CONNECT_ALL_REGIONS;
        return cellOutline;
    case CCellRun::INVALID:
        return invalid();
    case CCellRun::CANCELLED:
        errorCode = ERRORCODE_CANCELLED_BY_USER;
        return nullptr;
    case CCellRun::PIXELS:
        break;
    }

    Report(monitor, 10);
    if (!map.Create(int(width), int(height), int(minX), int(minY)))
        return invalid();
    // The parts the smear of the cells left apart are the pixels' parts after the same smear,
    // unless painting the outlines again with their loops removed could join them.
    if (apart && (cut || !HasLoopsToRemove(outlines))) {
        map.SetAll(false);
        PaintCells(*apart, map);
        partCount = apart->ComponentCount();
        apart.reset();
    } else {
        paint(cut);
        if (cancelled())
            return nullptr;
        smear();
        if (!connected && !cut && !Stopped(algorithm)) {
            paint(true);
            smear();
        }
    }
    if (cancelled())
        return nullptr;

    Report(monitor, 30);
    // Whether the map may hold more than one shape now.
    bool severalParts = !connected;
    if (!connected) {
        if (!JoinToLargest(map, startDistance, increment, longerSide, partCount, connected,
                           algorithm))
            return invalid();
        severalParts = partCount >= 2;
        if (cancelled())
            return nullptr;
    }

    if (keepClear != nullptr) {
        for (CRegion* object : *keepClear) {
            CRegionPointList* outline = object != nullptr ? object->GetCoords() : nullptr;
            if (outline == nullptr || outline->GetNoPoints() < 1)
                continue;
            if (!HasSaneBox(*outline))
                return invalid();
            FillRegionIntoMap(IsotheticCopy(outline).get(), &map, false);
            severalParts = true;
        }
    }
    if (cancelled())
        return nullptr;
    if (bounding != nullptr && bounding->GetNoPoints() > 0) {
        if (!HasSaneBox(*bounding))
            return invalid();
        InverseFillRegionIntoMap(IsotheticCopy(bounding).get(), &map, false);
        severalParts = true;
    }
    if (cancelled())
        return nullptr;

    // A map cut into pieces, or whose parts could not all be joined, keeps its largest part;
    // one cut empty has no outline.
    if (severalParts) {
        const int count = ComponentCount(map);
        if (count <= 0)
            return invalid();
        if (count >= 2) {
            errorCode = ERRORCODE_COULD_NOT_CONNECT_ALL_REGIONS;
            if (!KeepLargestComponent(map))
                return invalid();
        }
    }
    if (cancelled())
        return nullptr;

    Report(monitor, 45);
    CRegionMap filled;
    if (!FillHoles(map, filled))
        return invalid();
    map.Delete();
    if (cancelled())
        return nullptr;

    Report(monitor, 87);
    std::unique_ptr<CRegionPointList> outline = Trace(CMapPixels(filled));
    if (cancelled())
        return nullptr;
    if (!outline)
        return invalid();
    Report(monitor, 95);
    outline->SimplifyPolygon();
    Report(monitor, 100);
    return outline;
}

void CTextRegionMerger::FillRegionIntoMap(CRegionPointList* polygon, CRegionMap* map, bool value)
{
    if (polygon == nullptr || map == nullptr)
        return;
    ForEachBand(polygon, map->GetWidth(), map->GetHeight(), map->GetOffsetX(), map->GetOffsetY(),
                [map, value](const CPixelBox& box) {
                    map->FillRectangle(box.x1, box.y1, box.x2, box.y2, value);
                });
}

void CTextRegionMerger::InverseFillRegionIntoMap(CRegionPointList* polygon, CRegionMap* map,
                                                 bool value)
{
    if (polygon == nullptr || map == nullptr || polygon->GetNoPoints() < 3)
        return;
    CRegionMap inside;
    if (!inside.Create(map->GetWidth(), map->GetHeight(), map->GetOffsetX(), map->GetOffsetY()))
        return;
    inside.SetAll(true);
    FillRegionIntoMap(polygon, &inside, false);
    for (int y = 0; y < map->GetHeight(); ++y) {
        for (int x = 0; x < map->GetWidth(); ++x) {
            if (inside.GetValueDirect(x, y))
                map->SetValueDirect(x, y, value);
        }
    }
}

} // namespace Ostrel

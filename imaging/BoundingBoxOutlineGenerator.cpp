/*
 * Carves an outline around a set of components: it begins as their common bounding box, and its
 * edges are then moved inwards over white space. The outline runs clockwise on the page, so an
 * edge going east is a top edge and moves south, and so on round the box. Edges wait in a queue;
 * the expand methods find the white runs along an edge and how deep each may go, and ExpandLine
 * cuts the step and queues the moved edge. Obstacle rows and registries of edges by direction tell
 * where a move must stop.
 */
#include "imaging/BoundingBoxOutlineGenerator.h"

#include "foundation/Algorithm.h"
#include "geometry/RegionPointList.h"
#include "imaging/ConnectedComponents.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace Ostrel {

// Returns false for null components or outline, when no component is gathered, or on a stop
// signal. A stop before the points are deleted leaves the caller's outline untouched; one after an
// iteration leaves it partly carved.
bool CBoundingBoxOutlineGenerator::Generate(CConnectedComponents* components,
                                            CRegionPointList* outline, CProgressMonitor* monitor,
                                            double horizontalFactor, double verticalFactor,
                                            int iterations, bool tucking, CAlgorithm* stop)
{
    const auto progress = [monitor](int value) {
        if (monitor != nullptr)
            monitor->SetProgress(value);
    };
    const auto stopped = [stop]() { return stop != nullptr && stop->HasStopSignal(); };

    if (components == nullptr || outline == nullptr)
        return false;
    CConnectedComponents gathered;
    // CreateSubSet is given the old outline, so its points may be deleted only afterwards.
    if (!gathered.CreateSubSet(components, outline, 1, true) || gathered.GetCcCount() == 0)
        return false;
    progress(40);

    int minX = INT_MAX;
    int minY = INT_MAX;
    int maxX = INT_MIN;
    int maxY = INT_MIN;
    for (int i = 0; i < gathered.GetCcCount(); ++i) {
        const CConnectedComponent* c = gathered.GetCC(i);
        minX = std::min(minX, c->GetX1());
        minY = std::min(minY, c->GetY1());
        maxX = std::max(maxX, c->GetX2());
        maxY = std::max(maxY, c->GetY2());
    }
    const int boxWidth = maxX - minX + 1;
    const int boxHeight = maxY - minY + 1;

    // Row 0 stands for minY and column 0 for minX; the registries share this system, while the
    // outline's points keep page coordinates.
    RunRows obstacles(static_cast<std::size_t>(boxHeight));
    std::int64_t widthSum = 0;
    std::int64_t heightSum = 0;
    for (int i = 0; i < gathered.GetCcCount(); ++i) {
        const CConnectedComponent* c = gathered.GetCC(i);
        AddBoundingBoxToRuns(obstacles, c->GetX1() - minX, c->GetY1() - minY, c->GetX2() - minX,
                             c->GetY2() - minY);
        // These are widths less one, the same measure as x2 - x1 of a white run, which is compared
        // with them later. Boxes 10 and 21 pixels wide average (9 + 20) / 2 = 14; with a factor of
        // 1.5 minWidth is 21, so a white run needs at least 22 columns.
        widthSum += c->GetX2() - c->GetX1();
        heightSum += c->GetY2() - c->GetY1();
    }
    const std::int64_t averageWidth = widthSum / gathered.GetCcCount();
    const std::int64_t averageHeight = heightSum / gathered.GetCcCount();
    if (stopped())
        return false;

    progress(50);
    outline->DeletePoints();
    CRegionPoint* topLeft = outline->AddPoint(minX, minY);
    CRegionPoint* topRight = outline->AddPoint(maxX, minY);
    CRegionPoint* bottomRight = outline->AddPoint(maxX, maxY);
    CRegionPoint* bottomLeft = outline->AddPoint(minX, maxY);
    Registries registries;
    for (RunRows& registry : registries)
        registry.resize(std::size_t(boxHeight));
    // The box's own edges must be registered before the first move. Nothing takes an entry out
    // again, so the registries also keep the former places of moved edges.
    AddLineToRuns(registries[EAST], topLeft, topRight, minX, minY);
    AddLineToRuns(registries[SOUTH], topRight, bottomRight, minX, minY);
    AddLineToRuns(registries[WEST], bottomRight, bottomLeft, minX, minY);
    AddLineToRuns(registries[NORTH], bottomLeft, topLeft, minX, minY);

    const int minWidth = int(double(averageWidth) * horizontalFactor);
    const int minHeight = int(double(averageHeight) * verticalFactor);
    // The cap on a single move is a fifth of the box, 20 rows for a height of 101; the moved edge
    // is queued again and may go on from there.
    const int horizontalDepth = (boxHeight - 1) / 5;
    const int verticalDepth = (boxWidth - 1) / 5;
    const Working working{&obstacles, &registries, minX, minY, boxWidth, boxHeight};

    for (int i = 0; i < iterations; ++i) {
        for (int pass = 0; pass < 2; ++pass) {
            Queue queue;
            AddLinesToQueue(queue, outline, pass == 0, pass == 1);
            double value = 50 + i * 30.0 / iterations + pass * 15.0 / iterations;
            double step = 1;
            // Moved edges return to the queue, yet each move goes at least one pixel inwards and
            // stays in the box, so the queue runs empty.
            while (!queue.empty()) {
                const PolygonLine line = queue.front();
                queue.pop_front();
                if (line.direction == EAST || line.direction == WEST)
                    ExpandHorizontal(line, queue, working, minWidth, horizontalDepth, false);
                else
                    ExpandVertical(line, queue, working, minHeight, verticalDepth, false);
                progress(int(value));
                value += step;
                step = std::max(0.0, step - 0.015);
            }
            // Queued lines hold pointers to the outline's points, so the outline is simplified
            // only once the queue is empty.
            outline->SimplifyPolygon();
        }
        if (stopped())
            return false;
    }

    if (tucking)
        Tuck(outline, gathered, minX, maxX, minY, maxY, registries);
    outline->SetBBOutdated();
    progress(100);
    return true;
}

// GetNextPoint(true) leads from the last point back to the first, so the closing edge is queued
// too. Edges must be horizontal or vertical: one whose ends differ in x is taken as horizontal,
// and two equal points count as a SOUTH edge.
void CBoundingBoxOutlineGenerator::AddLinesToQueue(Queue& queue, CRegionPointList* outline,
                                                   bool horizontal, bool vertical)
{
    for (CRegionPoint* p = outline->GetHeadPoint(); p != nullptr; p = p->GetNextPoint()) {
        CRegionPoint* q = p->GetNextPoint(true);
        if (p->x == q->x) {
            if (vertical)
                queue.push_back({p, q, q->y < p->y ? NORTH : SOUTH});
        } else if (horizontal) {
            queue.push_back({p, q, q->x < p->x ? WEST : EAST});
        }
    }
}

// Moves the white parts of a top or bottom edge inwards. The white runs are found once; each one
// that is wide enough cuts the edge in ExpandLine, and the loop goes on with what remains at the
// high end, which is why the runs must be in ascending order.
void CBoundingBoxOutlineGenerator::ExpandHorizontal(PolygonLine line, Queue& queue,
                                                    const Working& working, int minWidth,
                                                    int maxDepth, bool wholeEdgeOnly)
{
    const bool south = line.direction == EAST;
    const int y = line.first->y - working.minY;
    const int xa = std::min(line.first->x, line.second->x) - working.minX;
    const int xb = std::max(line.first->x, line.second->x) - working.minX;
    const RunList whites = FindWhiteRunsHorizontal(working, y, xa, xb, line.direction);
    // Used by Tuck: the edge moves only when it is white from end to end.
    if (wholeEdgeOnly && !(whites.size() == 1 && whites[0] == Run{xa, xb}))
        return;
    std::optional<PolygonLine> current = line;
    for (const Run& white : whites) {
        if (!current)
            break;
        if (white.x2 - white.x1 < minWidth)
            continue;
        // The depth found below is at least 1, so an edge already on the last row in its direction
        // has to be skipped, or it would leave the box.
        if (y == (south ? working.boxHeight - 1 : 0))
            continue;
        const int depth =
            GetExpansionDepthHorizontal(working, y, white.x1, white.x2, line.direction, maxDepth);
        const bool firstIsLow = current->first->x <= current->second->x;
        current = south ? ExpandLineSouth(*current, queue, y, white.x1, white.x2, working.minX,
                                          working.minY, depth, *working.registries, firstIsLow)
                        : ExpandLineNorth(*current, queue, y, white.x1, white.x2, working.minX,
                                          working.minY, depth, *working.registries, firstIsLow);
    }
}

// The counterpart for left and right edges; x1 and x2 of the white runs hold rows here. A SOUTH
// edge bounds the outline on the right and so moves west.
void CBoundingBoxOutlineGenerator::ExpandVertical(PolygonLine line, Queue& queue,
                                                  const Working& working, int minHeight,
                                                  int maxDepth, bool wholeEdgeOnly)
{
    const bool west = line.direction == SOUTH;
    const int x = line.first->x - working.minX;
    const int ya = std::min(line.first->y, line.second->y) - working.minY;
    const int yb = std::max(line.first->y, line.second->y) - working.minY;
    const RunList whites = FindWhiteRunsVertical(working, x, ya, yb, line.direction);
    if (wholeEdgeOnly && !(whites.size() == 1 && whites[0] == Run{ya, yb}))
        return;
    std::optional<PolygonLine> current = line;
    for (const Run& white : whites) {
        if (!current)
            break;
        if (white.x2 - white.x1 < minHeight)
            continue;
        const int depth =
            GetExpansionDepthVertical(working, x, white.x1, white.x2, line.direction, maxDepth);
        // Unlike the horizontal search, this one gives 0 for an edge at the rim it would move
        // towards.
        if (depth == 0)
            continue;
        const bool firstIsLow = current->first->y <= current->second->y;
        current = west ? ExpandLineWest(*current, queue, x, white.x1, white.x2, working.minX,
                                        working.minY, depth, *working.registries, firstIsLow)
                       : ExpandLineEast(*current, queue, x, white.x1, white.x2, working.minX,
                                        working.minY, depth, *working.registries, firstIsLow);
    }
}

// Rows that are white over the whole run [u, t] are passed, and the edge comes to rest on the
// first that is not. From row 0 with an obstacle at row 4, rows 1 to 3 raise the depth from 1 to
// 4. The result is at least 1, so the caller must not start from the last row in the direction.
int CBoundingBoxOutlineGenerator::GetExpansionDepthHorizontal(const Working& working, int y, int u,
                                                              int t, int direction, int maxDepth)
{
    const bool south = direction == EAST;
    const RunRows& opposite = (*working.registries)[south ? WEST : EAST];
    const int step = south ? 1 : -1;
    int depth = 1;
    // The last row in the move direction is never crossed.
    for (int row = y + step; south ? row < working.boxHeight - 1 : row > 0; row += step) {
        const bool freeOfEdges = t - u <= 2 || CheckIfWhiteHorizontal(opposite, row, u, t);
        if (!freeOfEdges || depth >= maxDepth
            || !CheckIfWhiteHorizontal(*working.obstacles, row, u, t))
            break;
        ++depth;
    }
    return depth;
}

// Takes the distance in each row to the nearest obstacle and opposite edge ahead, and keeps the
// smallest. For a move west from column 20 with runs ending at 5 and 12, it is 8 and the edge
// lands on column 12. The runs must be sorted, since the last match going west and the first going
// east are taken as the nearest.
int CBoundingBoxOutlineGenerator::GetExpansionDepthVertical(const Working& working, int x, int u,
                                                            int t, int direction, int maxDepth)
{
    const bool west = direction == SOUTH;
    const int lastColumn = working.boxWidth - 1;
    if (x == (west ? 0 : lastColumn))
        return 0;
    const RunRows& opposite = (*working.registries)[west ? NORTH : SOUTH];
    // Never beyond the working box (the box's own edges, registered from the start, normally
    // stop the move earlier).
    int depth = std::min(maxDepth, west ? x : lastColumn - x);
    for (int row = u; row <= t; ++row) {
        const RunList* lists[2] = {&(*working.obstacles)[std::size_t(row)],
                                   &opposite[std::size_t(row)]};
        for (const RunList* list : lists) {
            int distance = 0;
            if (west) {
                int h = x;
                for (const Run& run : *list)
                    if (run.x2 < x)
                        h = run.x2;
                distance = x - h;
            } else {
                distance = lastColumn - x;
                for (const Run& run : *list) {
                    if (run.x1 > x) {
                        distance = run.x1 - x;
                        break;
                    }
                }
            }
            if (distance > 0)
                depth = std::min(depth, distance);
        }
    }
    return depth;
}

bool CBoundingBoxOutlineGenerator::CheckIfWhiteHorizontal(const RunRows& rows, int y, int from,
                                                          int to)
{
    if (y < 0 || y >= int(rows.size()))
        return true;
    for (const Run& run : rows[std::size_t(y)])
        if (run.x1 <= to && run.x2 >= from)
            return false;
    return true;
}

// Lists the gaps of a row within [from, to]: before the first run, between neighbours and after
// the last. For [0, 100] with runs {10, 20} and {40, 50} these are {0, 9}, {21, 39} and {51, 100}.
// It depends on the runs being sorted and disjoint, as AddBoundingBoxToRuns keeps them.
CBoundingBoxOutlineGenerator::RunList
CBoundingBoxOutlineGenerator::FindWhiteRunsHorizontal(const RunRows& rows, int y, int from, int to)
{
    RunList whites;
    if (y < 0 || y >= int(rows.size()) || rows[std::size_t(y)].empty()) {
        whites.push_back({from, to});
        return whites;
    }
    const RunList& runs = rows[std::size_t(y)];
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run& r = runs[i];
        if (i == 0 && from < r.x1)
            whites.push_back({from, std::min(to, r.x1 - 1)});
        if (i > 0) {
            const Run& p = runs[i - 1];
            // A gap is reported only when the run before it ends well before the range's end.
            if (r.x1 - 1 >= from && p.x2 + 11 <= to && r.x1 - p.x2 > 1)
                whites.push_back({std::max(from, p.x2 + 1), std::min(to, r.x1 - 1)});
        }
        if (i + 1 == runs.size() && r.x2 < to)
            whites.push_back({std::max(from, r.x2 + 1), to});
        if (r.x1 > to)
            break;
    }
    return whites;
}

// A stretch counts as white only if it is free both of obstacles and of edges going the opposite
// way.
CBoundingBoxOutlineGenerator::RunList
CBoundingBoxOutlineGenerator::FindWhiteRunsHorizontal(const Working& working, int y, int from,
                                                      int to, int direction)
{
    const RunRows& opposite = (*working.registries)[direction == EAST ? WEST : EAST];
    return IntersectRunLists(FindWhiteRunsHorizontal(*working.obstacles, y, from, to),
                             FindWhiteRunsHorizontal(opposite, y, from, to));
}

// Walks down column x; a row whose runs miss the column extends the open run or begins a new one.
CBoundingBoxOutlineGenerator::RunList
CBoundingBoxOutlineGenerator::FindWhiteRunsVertical(const RunRows& rows, int x, int from, int to)
{
    RunList whites;
    bool open = false;
    for (int row = from; row <= to; ++row) {
        bool occupied = false;
        if (row >= 0 && row < int(rows.size()))
            for (const Run& run : rows[std::size_t(row)])
                if (run.x1 <= x && x <= run.x2) {
                    occupied = true;
                    break;
                }
        if (!occupied && !open)
            whites.push_back({row, row});
        else if (!occupied)
            whites.back().x2 = row;
        open = !occupied;
    }
    return whites;
}

CBoundingBoxOutlineGenerator::RunList
CBoundingBoxOutlineGenerator::FindWhiteRunsVertical(const Working& working, int x, int from, int to,
                                                    int direction)
{
    const RunRows& opposite = (*working.registries)[direction == SOUTH ? NORTH : SOUTH];
    return IntersectRunLists(FindWhiteRunsVertical(*working.obstacles, x, from, to),
                             FindWhiteRunsVertical(opposite, x, from, to));
}

// Keeps the parts common to both lists: {0, 9}, {21, 39} with {5, 30} gives {5, 9} and {21, 30}.
// The expand methods need the order by start.
CBoundingBoxOutlineGenerator::RunList
CBoundingBoxOutlineGenerator::IntersectRunLists(const RunList& a, const RunList& b)
{
    RunList overlaps;
    for (const Run& ra : a)
        for (const Run& rb : b) {
            const int x1 = std::max(ra.x1, rb.x1);
            const int x2 = std::min(ra.x2, rb.x2);
            if (x1 <= x2)
                overlaps.push_back({x1, x2});
        }
    std::stable_sort(overlaps.begin(), overlaps.end(),
                     [](const Run& l, const Run& r) { return l.x1 < r.x1; });
    return overlaps;
}

// Keeps each row sorted and free of overlaps. Adding {12, 21} to {0, 4}, {10, 14}, {20, 24} leaves
// {0, 4}, {10, 24}. Runs that merely touch stay separate, so a gap search must allow for
// neighbours with nothing between them. Rows outside the table are dropped; columns are not
// clipped.
void CBoundingBoxOutlineGenerator::AddBoundingBoxToRuns(RunRows& rows, int x1, int y1, int x2,
                                                        int y2)
{
    const int top = std::max(0, y1);
    const int bottom = std::min(int(rows.size()) - 1, y2);
    for (int y = top; y <= bottom; ++y) {
        RunList& runs = rows[std::size_t(y)];
        // The runs overlapping [x1, x2] are joined with it into one.
        auto begin =
            std::find_if(runs.begin(), runs.end(), [x1](const Run& r) { return r.x2 >= x1; });
        auto end = begin;
        Run merged{x1, x2};
        while (end != runs.end() && end->x1 <= x2) {
            merged.x1 = std::min(merged.x1, end->x1);
            merged.x2 = std::max(merged.x2, end->x2);
            ++end;
        }
        const auto at = runs.erase(begin, end);
        runs.insert(at, merged);
    }
}

// An edge is stored as a box one pixel thick: a horizontal one as one run in its row, a vertical
// one as a one-column run in every row it passes.
void CBoundingBoxOutlineGenerator::AddLineToRuns(RunRows& rows, const CRegionPoint* a,
                                                 const CRegionPoint* b, int minX, int minY)
{
    AddBoundingBoxToRuns(rows, std::min(a->x, b->x) - minX, std::min(a->y, b->y) - minY,
                         std::max(a->x, b->x) - minX, std::max(a->y, b->y) - minY);
}

// Pulls edges that stand clear of the components' pixels closer to them. The obstacles are pixel
// runs instead of boxes, the minimum length is 0 and the cap of a fifth is lifted, but an edge
// moves only as a whole. The registries from the carving still apply.
void CBoundingBoxOutlineGenerator::Tuck(CRegionPointList* outline,
                                        const CConnectedComponents& gathered, int minX, int maxX,
                                        int minY, int maxY, Registries& registries)
{
    RunRows pixels(static_cast<std::size_t>(maxY - minY + 1));
    for (int i = 0; i < gathered.GetCcCount(); ++i) {
        const CConnectedComponent* c = gathered.GetCC(i);
        for (int r = 0; r < c->GetRunCount(); ++r) {
            const CRun* run = c->GetRun(r);
            AddBoundingBoxToRuns(pixels, run->GetX1() - minX, run->GetY() - minY,
                                 run->GetX2() - minX, run->GetY() - minY);
        }
    }
    Queue queue;
    AddLinesToQueue(queue, outline, true, true);
    const Working working{&pixels, &registries, minX, minY, maxX - minX + 1, maxY - minY + 1};
    while (!queue.empty()) {
        const PolygonLine line = queue.front();
        queue.pop_front();
        if (line.direction == EAST || line.direction == WEST)
            ExpandHorizontal(line, queue, working, 0, maxY - minY, true);
        else
            ExpandVertical(line, queue, working, 0, maxX - minX, true);
    }
}

std::optional<CBoundingBoxOutlineGenerator::PolygonLine>
CBoundingBoxOutlineGenerator::ExpandLineSouth(const PolygonLine& line, Queue& queue, int across,
                                              int u, int t, int minX, int minY, int g,
                                              Registries& registries, bool firstIsLow)
{
    // The wall at the low end goes down, SOUTH, and the one at the high end back up, NORTH, while
    // the moved edge still goes EAST.
    return ExpandLine({true, +1, true, SOUTH, NORTH, EAST}, line, queue, across, u, t, minX, minY,
                      g, registries, firstIsLow);
}

std::optional<CBoundingBoxOutlineGenerator::PolygonLine>
CBoundingBoxOutlineGenerator::ExpandLineNorth(const PolygonLine& line, Queue& queue, int across,
                                              int u, int t, int minX, int minY, int g,
                                              Registries& registries, bool firstIsLow)
{
    return ExpandLine({true, -1, false, SOUTH, NORTH, WEST}, line, queue, across, u, t, minX, minY,
                      g, registries, firstIsLow);
}

std::optional<CBoundingBoxOutlineGenerator::PolygonLine>
CBoundingBoxOutlineGenerator::ExpandLineWest(const PolygonLine& line, Queue& queue, int across,
                                             int u, int t, int minX, int minY, int g,
                                             Registries& registries, bool firstIsLow)
{
    return ExpandLine({false, -1, true, WEST, EAST, SOUTH}, line, queue, across, u, t, minX, minY,
                      g, registries, firstIsLow);
}

std::optional<CBoundingBoxOutlineGenerator::PolygonLine>
CBoundingBoxOutlineGenerator::ExpandLineEast(const PolygonLine& line, Queue& queue, int across,
                                             int u, int t, int minX, int minY, int g,
                                             Registries& registries, bool firstIsLow)
{
    return ExpandLine({false, +1, false, WEST, EAST, NORTH}, line, queue, across, u, t, minX, minY,
                      g, registries, firstIsLow);
}

// Cuts one step into the outline: the part of the edge over the white run [u, t] moves by g and is
// joined to the rest by walls. For an EAST edge at row 0 from column 0 to 100, a run from 21 to 39
// and g = 4, the new points are (20, 0), (20, 4), (40, 4) and (40, 0); the edge between the middle
// two is queued and the part from (40, 0) on is returned.
std::optional<CBoundingBoxOutlineGenerator::PolygonLine>
CBoundingBoxOutlineGenerator::ExpandLine(const MoveKind& kind, const PolygonLine& line,
                                         Queue& queue, int across, int u, int t, int minX, int minY,
                                         int g, Registries& registries, bool firstIsLow)
{
    if (firstIsLow != kind.firstIsLow)
        return line;
    // Along: the coordinate along the edge; across: the one the edge moves in.
    const auto along = [&](const CRegionPoint* p) { return kind.horizontalEdge ? p->x : p->y; };
    const auto acrossOf = [&](const CRegionPoint* p) { return kind.horizontalEdge ? p->y : p->x; };
    const auto setAcross = [&](CRegionPoint* p, int value) {
        if (kind.horizontalEdge)
            p->y = value;
        else
            p->x = value;
    };
    const auto newPoint = [&](int a, int c) {
        return kind.horizontalEdge ? new CRegionPoint(a, c) : new CRegionPoint(c, a);
    };
    const auto enroll = [&](int registry, const CRegionPoint* a, const CRegionPoint* b) {
        AddLineToRuns(registries[std::size_t(registry)], a, b, minX, minY);
    };

    CRegionPoint* low = firstIsLow ? line.first : line.second;
    CRegionPoint* high = firstIsLow ? line.second : line.first;
    // An end's neighbour: the predecessor of the first point, the successor of the second.
    CRegionPoint* lowNeighbour =
        firstIsLow ? line.first->GetPrevPoint(true) : line.second->GetNextPoint(true);
    CRegionPoint* highNeighbour =
        firstIsLow ? line.second->GetNextPoint(true) : line.first->GetPrevPoint(true);
    // The edge's row or column and the white run, in page coordinates.
    const int y = across + (kind.horizontalEdge ? minY : minX);
    const int offset = kind.horizontalEdge ? minX : minY;
    const int uPage = u + offset;
    const int tPage = t + offset;
    // Reads g when called, so g must have its final value before the first call.
    const auto moved = [&]() { return y + kind.sign * g; };
    // How far a neighbour lies beyond the edge in the move direction (negative: against it).
    const auto beyond = [&](const CRegionPoint* p) { return (acrossOf(p) - y) * kind.sign; };
    // A neighbour 5 rows ahead cuts a move of 8 down to 5, so the edge does not pass it.
    const auto limitBy = [&](const CRegionPoint* p) {
        if (beyond(p) > 0 && beyond(p) < g)
            g = beyond(p);
    };

    // The new points between the edge's two points, from the low end to the high end.
    std::vector<CRegionPoint*> inserted;
    std::vector<CRegionPoint*> highInserted;
    // Handles an end of the edge that is also an end of the white run, and returns the point that
    // bounds the moved edge there. A neighbour behind makes the adjoining wall longer, which is
    // registered; one ahead makes it shorter, which needs no new entry.
    const auto endRule = [&](CRegionPoint* end, CRegionPoint* neighbour, bool lowEnd) {
        const int registry = lowEnd ? kind.lowRegistry : kind.highRegistry;
        if (beyond(neighbour) == 0) {
            // The neighbour edge continues this one: the end stays and a wall joins it to a new
            // point on the moved line.
            CRegionPoint* added = newPoint(along(end), moved());
            (lowEnd ? inserted : highInserted).push_back(added);
            enroll(registry, end, added);
            return added;
        }
        if (beyond(neighbour) < 0) {
            setAcross(end, moved());
            enroll(registry, neighbour, end);
            return end;
        }
        limitBy(neighbour);
        setAcross(end, moved());
        return end;
    };

    CRegionPoint* movedFrom = nullptr;
    CRegionPoint* movedTo = nullptr;
    CRegionPoint* rest = nullptr;
    const bool fromLowEnd = uPage == along(low);
    const bool toHighEnd = tPage == along(high);
    // The high end's limit has to be known before the low end is handled, because both ends and
    // the new points must lie on one line.
    if (toHighEnd)
        limitBy(highNeighbour);
    if (fromLowEnd) {
        movedFrom = endRule(low, lowNeighbour, true);
    } else {
        // The wall stands one pixel outside the white run, on the column or row that bounded it.
        CRegionPoint* c1 = newPoint(uPage - 1, y);
        CRegionPoint* c2 = newPoint(uPage - 1, moved());
        inserted.push_back(c1);
        inserted.push_back(c2);
        enroll(kind.lowRegistry, c1, c2);
        movedFrom = c2;
    }
    if (toHighEnd) {
        movedTo = endRule(high, highNeighbour, false);
    } else {
        CRegionPoint* c3 = newPoint(tPage + 1, moved());
        CRegionPoint* c4 = newPoint(tPage + 1, y);
        inserted.push_back(c3);
        inserted.push_back(c4);
        enroll(kind.highRegistry, c3, c4);
        movedTo = c3;
        rest = c4;
    }
    // The high end's point goes last so that the list runs from low to high; an edge that starts
    // at its high end needs it reversed.
    inserted.insert(inserted.end(), highInserted.begin(), highInserted.end());

    // Into the outline in its own order, between the edge's two points.
    if (!firstIsLow)
        std::reverse(inserted.begin(), inserted.end());
    CPointList* list = line.first->GetParentList();
    CRegionPoint* cursor = line.first;
    for (CRegionPoint* p : inserted) {
        list->InsertAfter(cursor, p);
        cursor = p;
    }

    // Registered so that edges of the opposite direction stop at the new place, and queued in
    // outline order so that the points still agree with the direction.
    enroll(kind.direction, movedFrom, movedTo);
    if (firstIsLow)
        queue.push_back({movedFrom, movedTo, kind.direction});
    else
        queue.push_back({movedTo, movedFrom, kind.direction});
    // The run reached the high end, so nothing of the edge is left and the caller's loop ends.
    if (rest == nullptr)
        return std::nullopt;
    return firstIsLow ? PolygonLine{rest, line.second, kind.direction}
                      : PolygonLine{line.first, rest, kind.direction};
}

} // namespace Ostrel

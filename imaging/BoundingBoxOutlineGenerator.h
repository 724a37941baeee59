#pragma once
// CBoundingBoxOutlineGenerator: shrinks an outline around the connected components that lie
// entirely inside it. The outline becomes the rectangle around the components' bounding boxes;
// then its edges move inwards through white space, horizontal edges first, then vertical ones,
// each only over white space wide enough compared with the average box size and by a bounded
// depth at a time; a final tucking step pulls every edge that is entirely free of the
// components' own pixels in against them. The result is isothetic, runs clockwise and still
// encloses every gathered component's box. The white-space tests work on run lists per row of
// the working box, never on image pixels. All operations are static; nothing is kept.

#include <array>
#include <deque>
#include <optional>
#include <vector>

namespace Ostrel {

class CAlgorithm;
class CConnectedComponents;
class CProgressMonitor;
class CRegionPoint;
class CRegionPointList;

class CBoundingBoxOutlineGenerator
{
public:
    CBoundingBoxOutlineGenerator() = delete;

    // True when the outline was replaced; false, with the outline unchanged, when no component
    // lies entirely inside it or on a stop before the shrinking passes (a stop after an
    // iteration leaves it partly shrunk). The monitor's progress (0 ... 100) is written directly.
    static bool Generate(CConnectedComponents* components, CRegionPointList* outline,
                         CProgressMonitor* monitor, double horizontalFactor, double verticalFactor,
                         int iterations, bool tucking, CAlgorithm* stop);

private:
    // The edge-move tests reach the working types and the moves.
    friend class BoundingBoxEdgeMovesTest;

    // An interval of one row, inclusive.
    struct Run
    {
        int x1;
        int x2;
        bool operator==(const Run&) const = default;
    };
    // Sorted by x1, disjoint.
    using RunList = std::vector<Run>;
    // One run list per row of the working box.
    using RunRows = std::vector<RunList>;
    // Indexed by direction code: where edges of that direction lie or have lain.
    using Registries = std::array<RunRows, 4>;

    // Direction codes of an edge: the way it runs. An edge moves in its running direction turned
    // clockwise (east-running top edges move south, and so on).
    static constexpr int WEST = 0;
    static constexpr int SOUTH = 1;
    static constexpr int EAST = 2;
    static constexpr int NORTH = 3;

    // One edge of the outline being shrunk: two adjacent points in outline order (borrowed).
    struct PolygonLine
    {
        CRegionPoint* first;
        CRegionPoint* second;
        int direction;
    };
    using Queue = std::deque<PolygonLine>;

    // What stays fixed while the edges of one pass or of the tucking step move.
    struct Working
    {
        RunRows* obstacles;
        Registries* registries;
        int minX;
        int minY;
        int boxWidth;
        int boxHeight;
    };

    static void AddLinesToQueue(Queue& queue, CRegionPointList* outline, bool horizontal,
                                bool vertical);
    // Moves the parts of a horizontal (south, north) or vertical (west, east) edge that lie over
    // wide enough white space; moved parts are queued again.
    static void ExpandHorizontal(PolygonLine line, Queue& queue, const Working& working,
                                 int minWidth, int maxDepth, bool wholeEdgeOnly);
    static void ExpandVertical(PolygonLine line, Queue& queue, const Working& working,
                               int minHeight, int maxDepth, bool wholeEdgeOnly);
    // Rows beyond the edge's row y that [u, t] may cross (at least 1).
    static int GetExpansionDepthHorizontal(const Working& working, int y, int u, int t,
                                           int direction, int maxDepth);
    // Columns the edge at column x over rows [u, t] may cross; 0 means no move.
    static int GetExpansionDepthVertical(const Working& working, int x, int u, int t, int direction,
                                         int maxDepth);

    static bool CheckIfWhiteHorizontal(const RunRows& rows, int y, int from, int to);
    static RunList FindWhiteRunsHorizontal(const Working& working, int y, int from, int to,
                                           int direction);
    static RunList FindWhiteRunsHorizontal(const RunRows& rows, int y, int from, int to);
    static RunList FindWhiteRunsVertical(const Working& working, int x, int from, int to,
                                         int direction);
    static RunList FindWhiteRunsVertical(const RunRows& rows, int x, int from, int to);
    static RunList IntersectRunLists(const RunList& a, const RunList& b);
    // Merges [x1, x2] into rows y1 ... y2 (rows outside the vector are skipped).
    static void AddBoundingBoxToRuns(RunRows& rows, int x1, int y1, int x2, int y2);
    // Registers the extent of the segment between two points, relative to (minX, minY).
    static void AddLineToRuns(RunRows& rows, const CRegionPoint* a, const CRegionPoint* b, int minX,
                              int minY);

    static void Tuck(CRegionPointList* outline, const CConnectedComponents& gathered, int minX,
                     int maxX, int minY, int maxY, Registries& registries);

    // The four edge moves: one white run [u, t] of the edge (relative, along the edge) moves by
    // the depth g. They return the part of the edge beyond the run still to be processed, none
    // when nothing is left, or the line itself when firstIsLow does not fit the move.
    static std::optional<PolygonLine> ExpandLineSouth(const PolygonLine& line, Queue& queue,
                                                      int across, int u, int t, int minX, int minY,
                                                      int g, Registries& registries,
                                                      bool firstIsLow);
    static std::optional<PolygonLine> ExpandLineNorth(const PolygonLine& line, Queue& queue,
                                                      int across, int u, int t, int minX, int minY,
                                                      int g, Registries& registries,
                                                      bool firstIsLow);
    static std::optional<PolygonLine> ExpandLineWest(const PolygonLine& line, Queue& queue,
                                                     int across, int u, int t, int minX, int minY,
                                                     int g, Registries& registries,
                                                     bool firstIsLow);
    static std::optional<PolygonLine> ExpandLineEast(const PolygonLine& line, Queue& queue,
                                                     int across, int u, int t, int minX, int minY,
                                                     int g, Registries& registries,
                                                     bool firstIsLow);

    // The roles that tell the four moves apart.
    struct MoveKind
    {
        bool horizontalEdge; // the edge lies on a row (south, north) or a column (west, east)
        int sign;            // +1 when the move goes towards larger coordinates
        bool firstIsLow;     // what the edge's orientation must be
        int lowRegistry;     // walls and lengthened edges at the low end
        int highRegistry;    // the same at the high end
        int direction;       // of the edge, and the registry of the moved edge
    };
    static std::optional<PolygonLine> ExpandLine(const MoveKind& kind, const PolygonLine& line,
                                                 Queue& queue, int across, int u, int t, int minX,
                                                 int minY, int g, Registries& registries,
                                                 bool firstIsLow);
};

} // namespace Ostrel

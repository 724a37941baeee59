#pragma once
// CConnectedComponents: the connected components of a black-and-white image, built in one pass
// over its rows from horizontal runs. Each row of the set holds that row's runs (left to right
// when labelled from an image); each component points to its runs.
//
// Order of the components: a component enters the set when its first run is added; a run that
// joins several components goes to the owner of the first touching run of the row above (left
// to right), which absorbs the others; a removed component's place is taken by the last one.
//
// Ownership: the set owns the runs of its rows and the components of its array; a component
// only points to its runs, which may lie in another set's rows. A set holding components of
// another set (added with AddCC(component)) is released with DeleteArrays(true) before
// destruction, so that they are not freed twice. A set is used by one thread at a time.

#include "imaging/ConnectedComponent.h"
#include "imaging/Run.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Ostrel {

class CAlgorithm;
class CBiLevelImage;
class CHistogram;
class COpenCvImage;
class CPointList;
class CProgressMonitor;

class CConnectedComponents
{
public:
    CConnectedComponents();
    ~CConnectedComponents();
    CConnectedComponents(const CConnectedComponents&) = delete;
    CConnectedComponents& operator=(const CConnectedComponents&) = delete;

    // Deletes a set created with new; null does nothing.
    static void DeleteConnectedComponents(CConnectedComponents* set);

    // Labels the runs of pixels whose blackness equals `black` into components, four- or
    // eight-connected. With minArea > 0 a component whose bounding-box area is below minArea is
    // removed as soon as a row passes without adding to it (components reaching the last row
    // stay). Checks the algorithm's stop signal once a row and writes the progress (0 ... 99)
    // once a row. True on completion; false when stopped, with the set holding what the rows
    // before the stop gave, or when memory runs out, with the set holding what was found so far
    // or no component at all. The array-backed form is the one the bridge program uses.
    bool CreateFromImage(const COpenCvImage* image, bool fourConnected, bool black, int minArea,
                         CAlgorithm* algorithm, CProgressMonitor* progress);
    bool CreateFromImage(const CBiLevelImage* image, bool fourConnected, bool black, int minArea,
                         CAlgorithm* algorithm, CProgressMonitor* progress);

    // Frees whatever the set holds and prepares width x height for AddRun, every row empty.
    // False for a negative size or when memory runs out.
    bool SetSize(int width, int height);
    // Adds the run (y = row, x1 ... x2) to the row and links it with the touching runs of the
    // row above: it joins the first touching run's component, which absorbs every other
    // component it touches; without a touch it starts a new component. `track` keeps the row
    // bookkeeping of labelling with a minimum area. False when memory runs out or the row lies
    // outside the set.
    bool AddRun(int row, int x1, int x2, bool track);
    // A new empty component at the end of the set.
    bool AddCC();
    // A new component at the end of the set holding the run (box set from it).
    bool AddCC(CRun* run);
    // Appends the given component; the set frees it like its own unless released with
    // DeleteArrays(true).
    bool AddCC(CConnectedComponent* component);
    // Takes the image's size, then AddCC(component).
    bool AddNewCC(CConnectedComponent* component, const COpenCvImage* image);
    // Removes the run from its row and frees it (the run object is not to be used afterwards);
    // the component that pointed to it is not changed. Nothing when the row does not hold it.
    void DeleteRun(CRun* run);
    // Removes and frees the component (not its runs); the last component takes its place.
    // Nothing for a component that is not in the set.
    void DeleteCC(CConnectedComponent* component);
    // The same by index, which must be below the component count.
    void DeleteCC(int index);
    // Frees the rows and the component array. keepUsed false frees every component too; true
    // frees only the spare ones and leaves the components in use (borrowed ones, or ones
    // pointing to borrowed runs) to whoever still refers to them. The runs of the set's own
    // rows always go.
    void DeleteArrays(bool keepUsed);

    bool GetFourConnected() const { return m_FourConnected; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetCcCount() const { return m_CcCount; }
    // Null when i is outside 0 ... count - 1.
    CConnectedComponent* GetCC(int i) const
    {
        return i >= 0 && i < m_CcCount ? m_Components[std::size_t(i)] : nullptr;
    }
    // The component's index, -1 when it is not in the set.
    int GetIndex(const CConnectedComponent* component) const;
    // No checks: row within 0 ... height - 1, i below the row's run count.
    int GetRunCount(int row) const { return m_Rows[std::size_t(row)].count; }
    CRun* GetRun(int row, int i) const { return m_Rows[std::size_t(row)].runs[i]; }

    // Queries on a finished set (ConnectedComponentsQueries.cpp). A component's centre there is
    // ((x1 + x2) / 2, (y1 + y2) / 2), its area and size those of its bounding box.

    // This set becomes the components of `source` (not this set) that lie in the polygon: with
    // allInside both ends of every run inside or on it, else one end of one run; box area at
    // least minArea. The runs are shared, not copied: they stay in the source's rows and name
    // this set's components as their owners. Destroying this set frees its components, never
    // the shared runs; DeleteArrays(true) leaves the components to whoever took them over.
    // False when memory runs out.
    bool CreateSubSet(CConnectedComponents* source, CPointList* polygon, int minArea,
                      bool allInside);
    // This set becomes new runs copied from the source's components whose size lies in
    // [minSize, maxSize], linked by AddRun in each component's run order.
    bool CreateSubSet(CConnectedComponents* source, int minSize, int maxSize);
    // This set becomes the source's components every pixel of which, shifted by (-offsetX,
    // -offsetY), lies on a run of `component`; runs shared as with the polygon. Prints the
    // offsets to standard output first.
    bool CreateSubSet(CConnectedComponents* source, CConnectedComponent* component, int offsetX,
                      int offsetY);
    // The first component (index order) that has a run overlapping a run of `component` shifted
    // by (dx, dy); with preferCentre the first overlapping one that also covers the shifted
    // centre x1 + (x2 - x1) / 2, y1 + (y2 - y1) / 2 wins over it. Null when none overlaps.
    // `component`'s runs are taken to run top to bottom.
    CConnectedComponent* FindOverlappingComponent(CConnectedComponent* component, bool preferCentre,
                                                  int dx, int dy) const;
    // The first component whose box holds (x + dx, y + dy) and, with maxArea > 0, whose box area
    // is below maxArea; null when none.
    CConnectedComponent* FindComponent(int x, int y, int dx, int dy, int maxArea) const;
    // Gives every component a new array of k neighbours: the k nearest centres (truncated
    // distance, nearer than the set's diagonal + 1), nearest first, equal distances in index
    // order; places not filled stay null. False when an array cannot be had.
    bool FindNearestNeighbours(int k);
    // New histograms over the neighbours FindNearestNeighbours found (empty without them),
    // measured between box centres; the caller owns them. Directions: bin (int)(d * bins / 180)
    // of the bearing d folded into [0, 180), (int)(180 / binWidth) bins; null unless
    // 0 < binWidth <= 180. The two names are one operation.
    CHistogram* CreateNNAngleHist(double binWidth) const;
    CHistogram* CreateNNNewAngleHist(double binWidth) const;
    // Truncated distances of the neighbours whose bearing lies within angle +- |tolerance|, the
    // histogram growing to fit; null when it cannot grow. The two names are one operation.
    CHistogram* CreateWithinLineNNDistHistogram(double angle, double tolerance) const;
    CHistogram* CreateBetweenLineNNDistHistogram(double angle, double tolerance) const;
    // The same with the screen angle (0 right, 90 up) folded: minus 90 in (90, 180], minus 180
    // in (180, 270], minus 270 otherwise.
    CHistogram* CreateBetweenLineNNDistHistogramWithNewAngle(double angle, double tolerance) const;
    // Component sizes, one bin a size; null when the histogram cannot grow.
    CHistogram* CreateComponentSizeHistogram() const;
    // Means of the box area, height or width over the components whose box area exceeds n
    // (1.0 when none does), or over all components for n <= 0 (0 for an empty set).
    double GetAverageArea(int n) const;
    double GetAverageHeight(int n) const;
    double GetAverageWidth(int n) const;
    // The mean box area of all components, 0 for an empty set.
    double GetAverageAreaN() const;
    // Smallest x1 or y1 (1000000 for an empty set), largest x2 or y2 (-1 for an empty set).
    int GetCCMinX() const;
    int GetCCMaxX() const;
    int GetCCMinY() const;
    int GetCCMaxY() const;
    // Stable reorderings of the components: by x1 + x2; by the distance of y2 - y1 from
    // GetAverageWidth(0).
    void SortComponentsX();
    void SortComponentsSizeMedium();

private:
    struct CRow
    {
        // count runs in use, then spare places up to capacity (null or a recycled run).
        CRun** runs = nullptr;
        int count = 0;
        int capacity = 0;
        // Runs were taken out lazily by the labeller; the row is compacted before it returns.
        bool holdsRemoved = false;
        // Every run lies right of the one before it, so linking may skip to the touching ones.
        bool sorted = true;
    };

    // A component and the activation it was tracked in, so that an entry of a component since
    // removed or reused is recognised.
    struct CTracked
    {
        CConnectedComponent* component;
        std::uint64_t serial;
    };

    struct CStripeRuns;
    class CLinkTables;

    template <class RowScanner>
    bool Label(int width, int height, bool fourConnected, int minArea, CAlgorithm* algorithm,
               CProgressMonitor* progress, const RowScanner& scanRow);
    // Link the runs found stripe by stripe in row order, as AddRun would one by one, into a set
    // of `height` empty rows, checking the stop signal and writing the progress once a row.
    // LinkTracked removes the small finished components as it goes (minArea > 0); LinkInTables
    // links without a minimum area on integer tables, then makes the objects from them.
    bool LinkTracked(const std::vector<CStripeRuns>& stripes, int height, int minArea,
                     CAlgorithm* algorithm, CProgressMonitor* progress);
    bool LinkInTables(const std::vector<CStripeRuns>& stripes, int height, CAlgorithm* algorithm,
                      CProgressMonitor* progress);
    // The runs of the first linkedRows rows (runCount of them, numbered in page order; a
    // stripe's first run numbered stripeBase), the rows and the components of the tables.
    // False when memory runs out, with the set half made.
    bool BuildFromTables(const std::vector<CStripeRuns>& stripes,
                         const std::vector<int>& stripeBase, int linkedRows, std::size_t runCount,
                         const CLinkTables& tables);
    // Links the run, already stored in its row, as AddRun describes.
    bool LinkRun(int row, CRun* run, bool track);
    // The same with the touching runs of the row above known, keeping the row bookkeeping of
    // labelling with a minimum area: indices first ... end - 1 of the row above (null for the
    // first row).
    bool LinkRunTo(int row, CRun* run, const CRow* above, std::pair<int, int> touches);
    // Links the run with the touching runs of the row above; owner becomes the component it
    // joined, or stays null when nothing touches.
    bool LinkToRowAbove(int row, CRun* run, bool track, CConnectedComponent*& owner);
    // The first run of the row above that may reach left or beyond (0 when that row is not
    // sorted); keeps the place for the next run of the same row.
    int FirstCandidateAbove(int row, const CRun* run, int left);
    // The run joins the first component it touches (owner, once set), which absorbs every other
    // one it touches.
    bool JoinComponent(CConnectedComponent* touched, CRun* run, int row, bool track,
                       CConnectedComponent*& owner);
    // A new component holding only the run.
    bool StartComponent(CRun* run, int row, bool track);
    // The next spare component, made when missing; null when memory runs out.
    CConnectedComponent* TakeSpareComponent();
    bool GrowComponents();
    bool GrowRow(CRow& row, int needed);
    void Track(CConnectedComponent* component, int row);
    // Removes the finished components of the previous row whose box is below minArea.
    void RemoveFinished(int row, std::int64_t minArea);
    void CompactRows();
    void FreeComponent(CConnectedComponent* component);

    bool m_FourConnected = true;
    int m_Height = 0;
    std::vector<CRow> m_Rows;
    // Components in use, then spare places (null or a component kept for reuse).
    std::vector<CConnectedComponent*> m_Components;
    int m_CcCount = 0;
    int m_Width = 0;

    // Hands out consecutive pieces of blocks it owns, each new block twice the size of the one
    // before (within limits) or the size asked for when that is more.
    template <class T>
    class CBlockPool
    {
    public:
        // n elements in a row; null when memory runs out.
        T* Allocate(std::size_t n);
        void Clear();

    private:
        std::vector<std::unique_ptr<T[]>> m_Blocks;
        T* m_Next = nullptr;
        std::size_t m_Left = 0;
        std::size_t m_BlockSize = 0;
    };

    // Run objects and row places come from blocks owned by the set.
    CBlockPool<CRun> m_RunPool;
    CBlockPool<CRun*> m_SlotPool;

    // Components that received a run in the current and in the previous row (labelling with a
    // minimum area).
    std::vector<CTracked> m_CurrentRowCCs;
    std::vector<CTracked> m_PreviousRowCCs;
    std::uint64_t m_NextSerial = 0;

    // Where linking in the row above starts for the next run of the same row.
    int m_LinkRow = -1;
    int m_LinkStart = 0;
    int m_LinkLastX2 = 0;
};

} // namespace Ostrel

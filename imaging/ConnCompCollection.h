#pragma once
// CConnCompCollection: a light set of connected components held as a plain list of component
// pointers, with its own run labelling of a bi-level image, a nearest-neighbour search, subsets,
// averages, extremes, sorts, histograms and the painting of a component into an image. Unlike
// CConnectedComponents it keeps no per-row runs after labelling, only two dimensions that bound
// the neighbour search.
//
// Ownership: an owning collection (the default) frees its components and their runs when it is
// destroyed. A copy shares the component pointers but never owns them, so that destroying an
// owning collection and its copy cannot free the same components twice. A collection is used by
// one thread at a time.

#include <functional>
#include <vector>

namespace Ostrel {

class CConnectedComponent;
class CHistogram;
class COpenCvBiLevelImage;
class CPointList;
class CRun;

class CConnCompCollection
{
public:
    using LessThan = std::function<bool(const CConnectedComponent*, const CConnectedComponent*)>;

    explicit CConnCompCollection(bool owns = true);
    // Same components, same dimensions, not owning.
    CConnCompCollection(const CConnCompCollection& other);
    // Frees what this collection owns, then becomes a non-owning copy of the other.
    CConnCompCollection& operator=(const CConnCompCollection& other);
    ~CConnCompCollection();

    void SetDimensions(int width, int height);
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    bool IsOwner() const { return m_Owner; }

    int GetSize() const { return int(m_Components.size()); }
    // Null when i is outside 0 ... size - 1.
    CConnectedComponent* GetComponent(int i) const;

    // Appends the component (null is ignored) and grows the dimensions to its x2 and y2.
    void AddComponent(CConnectedComponent* component);
    // Appends a new component made of the run, which names it as its owner; grows the
    // dimensions.
    void AddComponent(CRun* run);
    // Removes the first entry equal to the pointer and frees the component record (its run and
    // neighbour arrays, not its runs); nothing when it is not held.
    void DeleteComponent(CConnectedComponent* component);
    // The same for the i-th entry, which must exist.
    void DeleteComponent(int i);
    // Frees every component with its runs, whatever the owner flag, and empties the list.
    void DeleteAll();

    // Labels the runs of pixels whose blackness equals `colour` (true: black) and appends their
    // components, four- or eight-connected. False when a run of the row above has no owner; the
    // components made so far stay. The image must be at least one pixel wide.
    bool ExtractComponentsFromImage(const COpenCvBiLevelImage* image, bool fourConnected,
                                    bool colour);

    // Gives every component a new list of its k nearest components by box centre (truncated
    // distance, nearer than the diagonal of the dimensions + 1), nearest first, equal distances
    // in list order; places not filled stay null. False when a list cannot be allocated.
    bool FindNearestNeighbours(int k);

    // New owning collection of clones of the components with at least one run that lie in the
    // polygon (whollyInside: both ends of every run inside or on it; otherwise one end of one
    // run) and whose box area is at least minArea. Caller owns.
    CConnCompCollection* CreateSubSet(const CPointList* polygon, int minArea,
                                      bool whollyInside) const;
    // New owning collection of clones of the components every pixel of which, shifted by
    // (-dx, -dy), lies on `shape`. Caller owns.
    CConnCompCollection* CreateSubSet(const CConnectedComponent* shape, int dx, int dy) const;

    // Means of the box area, height and width over all components (not a number when empty).
    double GetAverageArea() const;
    double GetAverageHeight() const;
    double GetAverageWidth() const;
    // n <= 0: as above; otherwise over the components whose box area exceeds n, 1.0 when none.
    double GetAverageArea(int n) const;
    double GetAverageHeight(int n) const;
    double GetAverageWidth(int n) const;
    // Largest x2 / y2 (from 0) and smallest x1 / y1; 0 when empty.
    int GetMaxX() const;
    int GetMaxY() const;
    int GetMinX() const;
    int GetMinY() const;

    // Stable sorts.
    void SortComponents(const LessThan& lessThan);
    // By ascending x1 + x2.
    void SortComponentsByX();

    // New histograms; the caller owns them. Bin (int)sqrt(box area), null when it cannot grow.
    CHistogram* CreateComponentSizeNNHistogram() const;
    // Bin of the box height; null when it cannot grow.
    CHistogram* CreateComponentHeightNNHistogram() const;
    // (int)(180 / binWidth) bins of the neighbour directions folded into [0, 180]; null unless
    // 0 < binWidth <= 180.
    CHistogram* CreateNNAngleHist(double binWidth) const;
    // Truncated centre distances of the neighbours whose folded direction lies within
    // angle +- |tolerance|; null when the histogram cannot grow.
    CHistogram* CreateBetweenLineNNDistHistogram(double angle, double tolerance) const;
    // The same for folded directions up to angle + |tolerance| or within
    // [angle + 90, angle + 90 + |tolerance|].
    CHistogram* CreateWithinLineNNDistHistogram(double angle, double tolerance) const;

    // Paints every run of the component black into the image, shifted by (dx, dy).
    static void DrawComponent(const CConnectedComponent* component, COpenCvBiLevelImage* image);
    static void DrawComponent(const CConnectedComponent* component, COpenCvBiLevelImage* image,
                              int dx, int dy);

private:
    void Grow(const CConnectedComponent* component);
    // Frees the component and the runs it holds.
    static void FreeWithRuns(CConnectedComponent* component);
    // Adds one labelled run as the labelling describes; false when a touching run has no owner.
    bool AddLabelledRun(std::vector<CRun*>& row, const std::vector<CRun*>& above, int y, int x1,
                        int x2, bool fourConnected);
    template <class Accept>
    CHistogram* CreateFoldedDistHistogram(Accept accept) const;

    std::vector<CConnectedComponent*> m_Components;
    bool m_Owner;
    int m_Width = 0;
    int m_Height = 0;
};

} // namespace Ostrel

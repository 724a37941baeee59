/*
 * Holds a list of connected components, builds it from a bi-level image and derives subsets,
 * averages and histograms from it. Extraction walks the image row by row, and AddLabelledRun ties
 * each run to the component of the runs it touches above, merging components that meet. An owning
 * collection frees its components together with their runs, while a copy only borrows the
 * pointers. The neighbour histograms read what FindNearestNeighbours stored in the components, so
 * that call has to come first.
 */
#include "imaging/ConnCompCollection.h"

#include "foundation/ExtraMath.h"
#include "geometry/PointList.h"
#include "imaging/ConnectedComponent.h"
#include "imaging/Histogram.h"
#include "imaging/OpenCvImage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

namespace Ostrel {

namespace {

// Integer division drops the half: a box from 3 to 6 has its centre at 4.
int CentreX(const CConnectedComponent* c)
{
    return (c->GetX1() + c->GetX2()) / 2;
}

int CentreY(const CConnectedComponent* c)
{
    return (c->GetY1() + c->GetY2()) / 2;
}

// Counts one more in bin i, growing the histogram to i + 1 bins when needed.
bool CountInBin(CHistogram& histogram, int i)
{
    // A negative index is left out but is no failure. False means only that the histogram could
    // not grow, upon which the callers delete it and return null.
    if (i < 0)
        return true;
    if (i >= histogram.GetNoBins() && !histogram.Resize(i + 1))
        return false;
    histogram.Increment(i);
    return true;
}

// The mean of a measure over the components whose box area exceeds n (all for n <= 0); with
// n > 0 and no such component 1.0, with n <= 0 and no components not a number.
template <class Measure>
double Average(const std::vector<CConnectedComponent*>& components, int n, Measure measure)
{
    double sum = 0;
    int count = 0;
    for (const CConnectedComponent* c : components) {
        // The limit itself is excluded: with n = 10, box areas of 10 and 30 leave only the second
        // component in the mean.
        if (n > 0 && c->GetArea() <= n)
            continue;
        sum += double(measure(c));
        ++count;
    }
    if (count == 0)
        return n > 0 ? 1.0 : std::numeric_limits<double>::quiet_NaN();
    return sum / count;
}

} // namespace

CConnCompCollection::CConnCompCollection(bool owns) : m_Owner(owns) {}

// The copy shares the pointers and never frees them, so the collection that owns the components
// has to outlive it.
CConnCompCollection::CConnCompCollection(const CConnCompCollection& other)
    : m_Components(other.m_Components),
      m_Owner(false),
      m_Width(other.m_Width),
      m_Height(other.m_Height)
{
}

CConnCompCollection& CConnCompCollection::operator=(const CConnCompCollection& other)
{
    // Without this test an owner assigned to itself would free its components and then keep
    // pointers to them.
    if (this == &other)
        return *this;
    if (m_Owner)
        DeleteAll();
    m_Components = other.m_Components;
    m_Owner = false;
    m_Width = other.m_Width;
    m_Height = other.m_Height;
    return *this;
}

CConnCompCollection::~CConnCompCollection()
{
    if (m_Owner)
        DeleteAll();
}

void CConnCompCollection::SetDimensions(int width, int height)
{
    m_Width = width;
    m_Height = height;
}

CConnectedComponent* CConnCompCollection::GetComponent(int i) const
{
    return i >= 0 && i < GetSize() ? m_Components[std::size_t(i)] : nullptr;
}

// The dimensions are the largest end coordinates seen, not counts: a component ending in column 99
// gives a width of at least 99. Removing components does not shrink them again.
void CConnCompCollection::Grow(const CConnectedComponent* component)
{
    m_Width = std::max(m_Width, component->GetX2());
    m_Height = std::max(m_Height, component->GetY2());
}

void CConnCompCollection::AddComponent(CConnectedComponent* component)
{
    if (component == nullptr)
        return;
    m_Components.push_back(component);
    Grow(component);
}

// The run must come from new, since an owning collection deletes it later. It also has to lead
// back to its component, because AddLabelledRun asks the runs of the row above for theirs.
void CConnCompCollection::AddComponent(CRun* run)
{
    auto* component = new CConnectedComponent;
    component->AddRun(run, true);
    AddComponent(component);
}

// The runs go first, as they can be reached only through the component.
void CConnCompCollection::FreeWithRuns(CConnectedComponent* component)
{
    for (int r = 0; r < component->GetRunCount(); ++r)
        delete component->GetRun(r);
    delete component;
}

// Deletes the component but not its runs. AddLabelledRun needs it so: after a merge the runs live
// on in the other component. A pointer that is not in the list is left alone.
void CConnCompCollection::DeleteComponent(CConnectedComponent* component)
{
    const auto it = std::find(m_Components.begin(), m_Components.end(), component);
    if (it == m_Components.end())
        return;
    m_Components.erase(it);
    delete component;
}

// The index is used unchecked, unlike in GetComponent, so it must lie within the list.
void CConnCompCollection::DeleteComponent(int i)
{
    DeleteComponent(m_Components[std::size_t(i)]);
}

// Frees regardless of m_Owner; the destructor and the assignment test that flag before they call
// it. The dimensions stay as they were.
void CConnCompCollection::DeleteAll()
{
    for (CConnectedComponent* component : m_Components)
        FreeWithRuns(component);
    m_Components.clear();
}

// Gives a new run its component. The first touching run above passes its own on, any further
// touching run of another component causes a merge, and a run that touches nothing starts a new
// component. The runs above must be ordered left to right.
bool CConnCompCollection::AddLabelledRun(std::vector<CRun*>& row, const std::vector<CRun*>& above,
                                         int y, int x1, int x2, bool fourConnected)
{
    auto* run = new CRun;
    run->Create(y, x1, x2);
    row.push_back(run);
    // Eight-connected runs also touch at a corner.
    const int reach = fourConnected ? 0 : 1;
    CConnectedComponent* own = nullptr;
    for (const CRun* p : above) {
        // For a run from 5 to 8, a run above that starts at 9 still touches when eight-connected,
        // as 9 < 9 fails; when four-connected, 8 < 9 ends the search.
        if (std::int64_t(x2) + reach < p->GetX1())
            break; // the runs of a row lie left to right
        if (std::int64_t(p->GetX2()) < std::int64_t(x1) - reach)
            continue;
        CConnectedComponent* theirs = p->GetCC();
        if (own == nullptr) {
            // No component has taken the run yet, so on failure it is removed from the row and
            // deleted here. After a failed merge further down it already belongs to a component
            // and must not be deleted.
            if (theirs == nullptr || !theirs->AddRun(run, true)) {
                row.pop_back();
                delete run;
                return false;
            }
            own = theirs;
        } else if (theirs != own) {
            // This happens where two separate arms meet, as at the bottom of a U. The runs above
            // are still consulted afterwards, so Merge has to make the absorbed runs point to the
            // surviving component before the other one is deleted.
            if (!own->Merge(theirs))
                return false;
            DeleteComponent(theirs);
        }
    }
    // A new component updates the dimensions through AddComponent; an extended one needs the
    // explicit Grow.
    if (own == nullptr)
        AddComponent(run);
    else
        Grow(own);
    return true;
}

// Collects the pixels whose blackness equals colour, so false extracts the white regions. On
// failure the components found so far remain in the collection.
bool CConnCompCollection::ExtractComponentsFromImage(const COpenCvBiLevelImage* image,
                                                     bool fourConnected, bool colour)
{
    const int width = image->GetWidth();
    std::vector<CRun*> above;
    std::vector<CRun*> row;
    for (int y = 0; y < image->GetHeight(); ++y) {
        row.clear();
        int x = 0;
        while (x < width) {
            if (image->IsBlack(x, y) != colour) {
                ++x;
                continue;
            }
            // The loop stops one past the run, hence x - 1: black pixels 4 to 6 leave x at 7 and
            // give the run 4 to 6.
            const int start = x;
            while (x < width && image->IsBlack(x, y) == colour)
                ++x;
            if (!AddLabelledRun(row, above, y, start, x - 1, fourConnected))
                return false;
        }
        // An empty row is handed on as well, so components cannot connect across a gap. Clearing a
        // row drops pointers only, since the runs belong to their components.
        above.swap(row);
    }
    return true;
}

// Compares every component with every other and keeps the k nearest, sorted by centre distance.
// With fewer than k others the remaining slots stay null, which the histogram methods skip.
bool CConnCompCollection::FindNearestNeighbours(int k)
{
    // One more than the diagonal, so that a real distance within the extent beats an empty slot:
    // 300 by 400 gives 501.
    const int startDistance =
        int(std::sqrt(double(m_Width) * m_Width + double(m_Height) * m_Height)) + 1;
    std::vector<int> distances;
    std::vector<CConnectedComponent*> nearest;
    for (CConnectedComponent* c : m_Components) {
        distances.assign(std::size_t(std::max(k, 0)), startDistance);
        nearest.assign(std::size_t(std::max(k, 0)), nullptr);
        if (!c->SetNoNeighbours(k))
            return false;
        for (CConnectedComponent* o : m_Components) {
            if (o == c)
                continue;
            const int d =
                int(CExtraMath::DistanceTwoPoints(CentreX(c), CentreY(c), CentreX(o), CentreY(o)));
            for (std::size_t j = 0; j < distances.size(); ++j) {
                // Inserting and dropping the last entry keeps both lists in step and at length k:
                // 7 put into 5, 9 gives 5, 7. On equal distances the component found earlier stays
                // ahead.
                if (d < distances[j]) {
                    distances.insert(distances.begin() + std::ptrdiff_t(j), d);
                    distances.pop_back();
                    nearest.insert(nearest.begin() + std::ptrdiff_t(j), o);
                    nearest.pop_back();
                    break;
                }
            }
        }
        for (int i = 0; i < k; ++i)
            c->SetNeighbour(i, nearest[std::size_t(i)]);
    }
    return true;
}

// Copies the components that pass, so the subset shares none with this collection. Only the two
// ends of each run are tested, not the pixels between them. A null polygon gives an empty subset,
// not null; the caller deletes the result.
CConnCompCollection* CConnCompCollection::CreateSubSet(const CPointList* polygon, int minArea,
                                                       bool whollyInside) const
{
    auto* subset = new CConnCompCollection;
    if (polygon == nullptr)
        return subset;
    for (const CConnectedComponent* c : m_Components) {
        // Without runs the loop below would never reject the component, and it would pass as
        // wholly inside.
        if (c->GetRunCount() == 0)
            continue;
        // The start value is the answer if no run decides: wholly inside holds until one run
        // fails, touching fails until one run end lies inside.
        bool passes = whollyInside;
        for (int r = 0; r < c->GetRunCount(); ++r) {
            const CRun* run = c->GetRun(r);
            const bool first = polygon->IsPointInside(run->GetX1(), run->GetY(), true);
            const bool last = polygon->IsPointInside(run->GetX2(), run->GetY(), true);
            if (whollyInside && !(first && last)) {
                passes = false;
                break;
            }
            if (!whollyInside && (first || last)) {
                passes = true;
                break;
            }
        }
        if (passes && c->GetArea() >= minArea)
            subset->AddComponent(c->Clone());
    }
    return subset;
}

// Keeps the components whose every pixel lies in the shape moved by (dx, dy). The runs are moved
// back instead of the shape: with dx 10 and dy 5, pixel (12, 7) is looked up at (2, 2).
CConnCompCollection* CConnCompCollection::CreateSubSet(const CConnectedComponent* shape, int dx,
                                                       int dy) const
{
    auto* subset = new CConnCompCollection;
    if (shape == nullptr)
        return subset;
    for (const CConnectedComponent* c : m_Components) {
        if (c->GetRunCount() == 0)
            continue;
        bool passes = true;
        for (int r = 0; r < c->GetRunCount() && passes; ++r) {
            const CRun* run = c->GetRun(r);
            const std::int64_t y = std::int64_t(run->GetY()) - dy;
            const std::int64_t x1 = std::int64_t(run->GetX1()) - dx;
            const std::int64_t x2 = std::int64_t(run->GetX2()) - dx;
            // The box test rejects most misses cheaply and also ensures that the 64-bit
            // coordinates fit into int for IsIn.
            passes = y >= shape->GetY1() && y <= shape->GetY2() && x1 >= shape->GetX1()
                     && x2 <= shape->GetX2();
            for (std::int64_t x = x1; x <= x2 && passes; ++x)
                passes = shape->IsIn(int(x), int(y));
        }
        if (passes)
            subset->AddComponent(c->Clone());
    }
    return subset;
}

double CConnCompCollection::GetAverageArea() const
{
    return GetAverageArea(0);
}

double CConnCompCollection::GetAverageHeight() const
{
    return GetAverageHeight(0);
}

double CConnCompCollection::GetAverageWidth() const
{
    return GetAverageWidth(0);
}

double CConnCompCollection::GetAverageArea(int n) const
{
    return Average(m_Components, n, [](const CConnectedComponent* c) { return c->GetArea(); });
}

double CConnCompCollection::GetAverageHeight(int n) const
{
    return Average(m_Components, n, [](const CConnectedComponent* c) { return c->GetHeight(); });
}

double CConnCompCollection::GetAverageWidth(int n) const
{
    return Average(m_Components, n, [](const CConnectedComponent* c) { return c->GetWidth(); });
}

int CConnCompCollection::GetMaxX() const
{
    // Starting at 0 makes 0 the result for an empty collection and also the smallest value ever
    // returned.
    int value = 0;
    for (const CConnectedComponent* c : m_Components)
        value = std::max(value, c->GetX2());
    return value;
}

int CConnCompCollection::GetMaxY() const
{
    int value = 0;
    for (const CConnectedComponent* c : m_Components)
        value = std::max(value, c->GetY2());
    return value;
}

int CConnCompCollection::GetMinX() const
{
    // Without this an empty collection would report INT_MAX.
    if (m_Components.empty())
        return 0;
    int value = INT_MAX;
    for (const CConnectedComponent* c : m_Components)
        value = std::min(value, c->GetX1());
    return value;
}

int CConnCompCollection::GetMinY() const
{
    if (m_Components.empty())
        return 0;
    int value = INT_MAX;
    for (const CConnectedComponent* c : m_Components)
        value = std::min(value, c->GetY1());
    return value;
}

void CConnCompCollection::SortComponents(const LessThan& lessThan)
{
    // The stable sort keeps components that compare equal in their present order; lessThan must be
    // a strict ordering, false for equal elements.
    std::stable_sort(m_Components.begin(), m_Components.end(), lessThan);
}

void CConnCompCollection::SortComponentsByX()
{
    SortComponents([](const CConnectedComponent* a, const CConnectedComponent* b) {
        // Compares twice the centre, so no half is lost: boxes 4 to 4 and 3 to 6 sum to 8 and 9
        // and are ordered, although CentreX gives 4 for both. The sum is 64-bit to avoid overflow.
        return std::int64_t(a->GetX1()) + a->GetX2() < std::int64_t(b->GetX1()) + b->GetX2();
    });
}

// Bin i counts the components of size i. The caller owns the histogram; null means that it could
// not grow.
CHistogram* CConnCompCollection::CreateComponentSizeNNHistogram() const
{
    auto* histogram = new CHistogram;
    for (const CConnectedComponent* c : m_Components) {
        if (!CountInBin(*histogram, int(c->GetSize()))) {
            delete histogram;
            return nullptr;
        }
    }
    return histogram;
}

CHistogram* CConnCompCollection::CreateComponentHeightNNHistogram() const
{
    auto* histogram = new CHistogram;
    for (const CConnectedComponent* c : m_Components) {
        if (!CountInBin(*histogram, c->GetHeight())) {
            delete histogram;
            return nullptr;
        }
    }
    return histogram;
}

CHistogram* CConnCompCollection::CreateNNAngleHist(double binWidth) const
{
    // Written as a negated condition so that a value that is not a number is refused too.
    if (!(binWidth > 0 && binWidth <= 180))
        return nullptr;
    // The bins share the 180 degrees evenly, so the real width can differ from the one asked for:
    // 50 gives 3 bins of 60 degrees, and an angle of 100 falls into bin 1.
    const int bins = int(180 / binWidth);
    auto* histogram = new CHistogram(bins);
    for (const CConnectedComponent* c : m_Components) {
        for (int j = 0; j < c->GetNeighbourCount(); ++j) {
            const CConnectedComponent* neighbour = c->GetNeighbour(j);
            if (neighbour == nullptr)
                continue;
            double angle = CExtraMath::NewAngleTwoPoints(CentreX(c), CentreY(c), CentreX(neighbour),
                                                         CentreY(neighbour));
            // Opposite directions count as the same line: 270 becomes 90.
            while (angle > 180)
                angle -= 180;
            const int bin = int(angle * bins / 180);
            if (bin < bins)
                histogram->Increment(bin);
        }
    }
    return histogram;
}

template <class Accept>
CHistogram* CConnCompCollection::CreateFoldedDistHistogram(Accept accept) const
{
    auto* histogram = new CHistogram;
    for (const CConnectedComponent* c : m_Components) {
        for (int j = 0; j < c->GetNeighbourCount(); ++j) {
            const CConnectedComponent* neighbour = c->GetNeighbour(j);
            if (neighbour == nullptr)
                continue;
            const double x1 = CentreX(c);
            const double y1 = CentreY(c);
            const double x2 = CentreX(neighbour);
            const double y2 = CentreY(neighbour);
            double angle = CExtraMath::NewAngleTwoPoints(x1, y1, x2, y2);
            // Folds the direction into one quarter turn: 135 becomes 45, 200 becomes 20 and 300
            // becomes 30, while 180 becomes 90.
            if (angle > 90 && angle <= 180)
                angle -= 90;
            else if (angle > 180 && angle <= 270)
                angle -= 180;
            else if (angle > 270)
                angle -= 270;
            if (!accept(angle))
                continue;
            // Distances are cut to whole numbers for the bin, so 7.9 counts in bin 7.
            if (!CountInBin(*histogram, int(CExtraMath::DistanceTwoPoints(x1, y1, x2, y2)))) {
                delete histogram;
                return nullptr;
            }
        }
    }
    return histogram;
}

CHistogram* CConnCompCollection::CreateBetweenLineNNDistHistogram(double angle,
                                                                  double tolerance) const
{
    // The sign of the tolerance does not matter: angle 45 with 10 or -10 accepts folded angles
    // from 35 to 55.
    const double spread = std::fabs(tolerance);
    return CreateFoldedDistHistogram(
        [&](double a) { return angle - spread <= a && a <= angle + spread; });
}

CHistogram* CConnCompCollection::CreateWithinLineNNDistHistogram(double angle,
                                                                 double tolerance) const
{
    const double spread = std::fabs(tolerance);
    return CreateFoldedDistHistogram([&](double a) {
        // The second range is needed because folding turns a neighbour at 180 degrees into 90:
        // with angle 0 and tolerance 10, folded angles up to 10 and those of 90 are accepted.
        return a <= angle + spread || (angle + 90 <= a && a <= angle + 90 + spread);
    });
}

void CConnCompCollection::DrawComponent(const CConnectedComponent* component,
                                        COpenCvBiLevelImage* image)
{
    DrawComponent(component, image, 0, 0);
}

// Draws each run as a horizontal line moved by (dx, dy), and releases the bitmap bits once after
// the last run.
void CConnCompCollection::DrawComponent(const CConnectedComponent* component,
                                        COpenCvBiLevelImage* image, int dx, int dy)
{
    if (component == nullptr || image == nullptr)
        return;
    for (int r = 0; r < component->GetRunCount(); ++r) {
        const CRun* run = component->GetRun(r);
        image->DrawLine(run->GetX1() + dx, run->GetY() + dy, run->GetX2() + dx, run->GetY() + dy,
                        true, false);
    }
    image->ReleaseBitmapBits();
}

} // namespace Ostrel

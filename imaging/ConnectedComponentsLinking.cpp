// Linking the runs a labelling found stripe by stripe into components, in row order, as AddRun
// links them one by one.
//
// Without a minimum area the order is worked out on integer tables first: a component number
// for each run, the numbers of absorbed components pointing to their absorber, and each
// component's runs as a linked list, so that joining and absorbing cost a few integer writes
// and no allocation. The run objects, the rows and the components' contents are then made from
// the tables in parallel. With a minimum area the components are made as the rows are linked,
// since small ones are removed as soon as they are finished.

#include "imaging/ConnectedComponents.h"

#include "foundation/Algorithm.h"
#include "foundation/ProgressMonitor.h"
#include "imaging/ConnectedComponentsStripes.h"
#include "imaging/ParallelPieces.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

namespace Ostrel {

namespace {

// A component of the tables. Runs and components are numbered in the order they were found.
struct CTableComponent
{
    // The component that absorbed this one (itself while it is in the set).
    int absorber;
    // Its first and last run; each run names the next one in CLinkTables's list.
    int head;
    int tail;
    int runCount;
    int x1;
    int x2;
    int y1;
    int y2;
    // Where it stands in the set's order.
    int place;
};

} // namespace

// The components of the runs linked so far, in the set's order, without any object made.
class CConnectedComponents::CLinkTables
{
public:
    // Room for runCount runs; false when memory runs out.
    bool Reserve(std::size_t runCount)
    {
        m_Owner.reset(new (std::nothrow) int[runCount]);
        m_Next.reset(new (std::nothrow) int[runCount]);
        if (runCount > 0 && (m_Owner == nullptr || m_Next == nullptr))
            return false;
        try {
            m_Components.reserve(std::min<std::size_t>(runCount, 1 << 16));
            m_Order.reserve(std::min<std::size_t>(runCount, 1 << 16));
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    // Links run `run` of row y: it joins the component of the first touching run above
    // (aboveFirst), which absorbs the components of the others up to aboveEnd; with no touching
    // run (aboveFirst == aboveEnd) it starts a new component at the end of the set.
    void Link(int run, int y, int x1, int x2, int aboveFirst, int aboveEnd)
    {
        m_Next[run] = -1;
        if (aboveFirst == aboveEnd) {
            m_Owner[run] = Start(run, y, x1, x2);
            return;
        }
        const int owner = Find(m_Owner[aboveFirst]);
        CTableComponent& c = m_Components[std::size_t(owner)];
        m_Next[c.tail] = run;
        c.tail = run;
        ++c.runCount;
        c.x1 = std::min(c.x1, x1);
        c.x2 = std::max(c.x2, x2);
        c.y2 = std::max(c.y2, y);
        m_Owner[run] = owner;
        for (int above = aboveFirst + 1; above < aboveEnd; ++above) {
            const int other = Find(m_Owner[above]);
            if (other != owner)
                Absorb(owner, other);
        }
    }

    std::size_t Size() const { return m_Order.size(); }
    const CTableComponent& At(std::size_t place) const
    {
        return m_Components[std::size_t(m_Order[place])];
    }
    int Next(int run) const { return m_Next[run]; }

private:
    int Start(int run, int y, int x1, int x2)
    {
        const int number = int(m_Components.size());
        m_Components.push_back({number, run, run, 1, x1, x2, y, y, int(m_Order.size())});
        m_Order.push_back(number);
        return number;
    }

    int Find(int number)
    {
        while (m_Components[std::size_t(number)].absorber != number) {
            int& absorber = m_Components[std::size_t(number)].absorber;
            absorber = m_Components[std::size_t(absorber)].absorber;
            number = absorber;
        }
        return number;
    }

    // The owner takes the other's runs after its own and the union of both boxes; the last
    // component of the set takes the other's place.
    void Absorb(int owner, int other)
    {
        CTableComponent& o = m_Components[std::size_t(owner)];
        CTableComponent& c = m_Components[std::size_t(other)];
        c.absorber = owner;
        m_Next[o.tail] = c.head;
        o.tail = c.tail;
        o.runCount += c.runCount;
        o.x1 = std::min(o.x1, c.x1);
        o.x2 = std::max(o.x2, c.x2);
        o.y1 = std::min(o.y1, c.y1);
        o.y2 = std::max(o.y2, c.y2);
        const int last = m_Order.back();
        m_Order[std::size_t(c.place)] = last;
        m_Components[std::size_t(last)].place = c.place;
        m_Order.pop_back();
    }

    // For each run: the component it joined (or one that has since absorbed that one).
    std::unique_ptr<int[]> m_Owner;
    std::unique_ptr<int[]> m_Next;
    std::vector<CTableComponent> m_Components;
    // The numbers of the components in the set, in its order.
    std::vector<int> m_Order;
};

bool CConnectedComponents::LinkRunTo(int row, CRun* run, const CRow* above,
                                     std::pair<int, int> touches)
{
    if (above == nullptr || touches.first == touches.second)
        return StartComponent(run, row, true);
    CConnectedComponent* owner = nullptr;
    for (int i = touches.first; i < touches.second; ++i) {
        if (!JoinComponent(above->runs[i]->GetCC(), run, row, true, owner))
            return false;
    }
    return true;
}

bool CConnectedComponents::LinkTracked(const std::vector<CStripeRuns>& stripes, int height,
                                       int minArea, CAlgorithm* algorithm,
                                       CProgressMonitor* progress)
{
    bool complete = true;
    try {
        for (std::size_t s = 0; s < stripes.size() && complete; ++s) {
            const CStripeRuns& stripe = stripes[s];
            for (int y = stripe.firstRow; y < stripe.firstRow + stripe.RowCount(); ++y) {
                if (algorithm != nullptr && algorithm->HasStopSignal()) {
                    complete = false;
                    break;
                }
                std::swap(m_PreviousRowCCs, m_CurrentRowCCs);
                m_CurrentRowCCs.clear();
                int n = 0;
                const std::pair<int, int>* found = stripe.Row(y, n);
                if (n > 0) {
                    // The row's places and run objects are taken in one piece each.
                    CRow& row = m_Rows[std::size_t(y)];
                    row.runs = m_SlotPool.Allocate(std::size_t(n));
                    CRun* runs = m_RunPool.Allocate(std::size_t(n));
                    if (row.runs == nullptr || runs == nullptr) {
                        complete = false;
                        break;
                    }
                    row.capacity = n;
                    const std::pair<int, int>* touches =
                        stripe.touches.data() + (found - stripe.runs.data());
                    const CRow* above = y > 0 ? &m_Rows[std::size_t(y) - 1] : nullptr;
                    for (int i = 0; i < n; ++i) {
                        CRun* run = runs + i;
                        run->Create(y, found[i].first, found[i].second);
                        row.runs[i] = run;
                        row.count = i + 1;
                        if (!LinkRunTo(y, run, above, touches[i])) {
                            complete = false;
                            break;
                        }
                    }
                    if (!complete)
                        break;
                }
                RemoveFinished(y, minArea);
                if (progress != nullptr)
                    progress->SetProgress(int(double(y) / double(height) * 100.0));
            }
        }
    } catch (const std::bad_alloc&) {
        complete = false;
    }
    CompactRows();
    m_CurrentRowCCs.clear();
    m_PreviousRowCCs.clear();
    return complete;
}

bool CConnectedComponents::LinkInTables(const std::vector<CStripeRuns>& stripes, int height,
                                        CAlgorithm* algorithm, CProgressMonitor* progress)
{
    std::size_t runCount = 0;
    std::vector<int> stripeBase;
    CLinkTables tables;
    try {
        for (const CStripeRuns& stripe : stripes) {
            stripeBase.push_back(int(runCount));
            runCount += stripe.runs.size();
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!tables.Reserve(runCount))
        return false;

    // Row by row in page order; the runs are numbered in that order.
    int rowBase = 0;
    int aboveBase = 0;
    int linkedRows = 0;
    bool stopped = false;
    try {
        for (std::size_t s = 0; s < stripes.size() && !stopped; ++s) {
            const CStripeRuns& stripe = stripes[s];
            for (int r = 0; r < stripe.RowCount(); ++r) {
                if (algorithm != nullptr && algorithm->HasStopSignal()) {
                    stopped = true;
                    break;
                }
                const int first = stripe.rowStart[std::size_t(r)];
                const int count = stripe.rowStart[std::size_t(r) + 1] - first;
                const int y = stripe.firstRow + r;
                for (int i = 0; i < count; ++i) {
                    const auto [x1, x2] = stripe.runs[std::size_t(first + i)];
                    const auto [a, b] = stripe.touches[std::size_t(first + i)];
                    tables.Link(rowBase + i, y, x1, x2, aboveBase + a, aboveBase + b);
                }
                aboveBase = rowBase;
                rowBase += count;
                linkedRows = y + 1;
                if (progress != nullptr)
                    progress->SetProgress(int(double(y) / double(height) * 100.0));
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!BuildFromTables(stripes, stripeBase, linkedRows, std::size_t(rowBase), tables)) {
        // Half-made components would break the set's invariants: it is left empty.
        const int width = m_Width;
        SetSize(width, height);
        return false;
    }
    return !stopped;
}

bool CConnectedComponents::BuildFromTables(const std::vector<CStripeRuns>& stripes,
                                           const std::vector<int>& stripeBase, int linkedRows,
                                           std::size_t runCount, const CLinkTables& tables)
{
    CRun* runs = runCount > 0 ? m_RunPool.Allocate(runCount) : nullptr;
    CRun** places = runCount > 0 ? m_SlotPool.Allocate(runCount) : nullptr;
    if (runCount > 0 && (runs == nullptr || places == nullptr))
        return false;
    const std::size_t componentCount = tables.Size();
    try {
        m_Components.assign(componentCount, nullptr);
    } catch (const std::bad_alloc&) {
        return false;
    }

    // The component objects are made one after another, on one worker while the others make
    // the run objects and the rows: made on every worker, two allocations each, they would wait
    // on the heap's lock in turn. Run arrays beyond the inline places come in one piece from
    // the set's pool.
    std::size_t lentCount = 0;
    for (std::size_t i = 0; i < componentCount; ++i) {
        const int n = tables.At(i).runCount;
        if (n > CConnectedComponent::INLINE_RUNS)
            lentCount += std::size_t(n);
    }
    CRun** lent = lentCount > 0 ? m_SlotPool.Allocate(lentCount) : nullptr;
    if (lentCount > 0 && lent == nullptr)
        return false;
    bool madeComponents = true;
    const auto makeComponents = [&] {
        for (std::size_t i = 0; i < componentCount; ++i) {
            CConnectedComponent* c = new (std::nothrow) CConnectedComponent;
            if (c == nullptr) {
                madeComponents = false;
                return;
            }
            m_Components[i] = c;
            const int n = tables.At(i).runCount;
            if (n > CConnectedComponent::INLINE_RUNS) {
                c->LendRuns(lent, n);
                lent += n;
            }
        }
    };
    const auto makeRows = [&](std::size_t s) {
        const CStripeRuns& stripe = stripes[s];
        const int rowCount = std::min(stripe.RowCount(), linkedRows - stripe.firstRow);
        for (int r = 0; r < rowCount; ++r) {
            const int first = stripe.rowStart[std::size_t(r)];
            const int count = stripe.rowStart[std::size_t(r) + 1] - first;
            if (count == 0)
                continue;
            const int y = stripe.firstRow + r;
            const std::size_t base = std::size_t(stripeBase[s] + first);
            CRow& row = m_Rows[std::size_t(y)];
            row.runs = places + base;
            row.count = count;
            row.capacity = count;
            for (int i = 0; i < count; ++i) {
                const auto [x1, x2] = stripe.runs[std::size_t(first + i)];
                runs[base + std::size_t(i)].Create(y, x1, x2);
                places[base + std::size_t(i)] = runs + base + std::size_t(i);
            }
        }
    };
    cv::parallel_for_(cv::Range(0, int(stripes.size()) + 1), [&](const cv::Range& range) {
        for (int job = range.start; job < range.end; ++job) {
            if (job == 0)
                makeComponents();
            else
                makeRows(std::size_t(job) - 1);
        }
    });
    if (!madeComponents)
        return false;

    // Filled on the workers, each with its runs in the order they joined it.
    const auto count = std::int64_t(componentCount);
    const int pieces = ParallelPieceCount(count, 256);
    const std::uint64_t firstSerial = m_NextSerial + 1;
    cv::parallel_for_(cv::Range(0, pieces), [&](const cv::Range& range) {
        for (int piece = range.start; piece < range.end; ++piece) {
            const auto end = std::size_t(ParallelPieceStart(count, piece + 1, pieces));
            for (auto i = std::size_t(ParallelPieceStart(count, piece, pieces)); i < end; ++i) {
                const CTableComponent& t = tables.At(i);
                CConnectedComponent* c = m_Components[i];
                c->m_Creator = this;
                c->m_IndexHint = int(i);
                c->m_TrackSerial = firstSerial + i;
                for (int run = t.head; run >= 0; run = tables.Next(run)) {
                    c->m_Runs[c->m_RunCount++] = runs + run;
                    runs[run].SetCC(c);
                }
                c->m_X1 = t.x1;
                c->m_X2 = t.x2;
                c->m_Y1 = t.y1;
                c->m_Y2 = t.y2;
            }
        }
    });
    m_CcCount = int(componentCount);
    m_NextSerial += componentCount;
    return true;
}

} // namespace Ostrel

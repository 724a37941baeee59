/*
 * Keeps one component's runs, box and neighbours in step as labelling feeds it. AddRun and Merge
 * append run pointers through Reserve and re-point each run to its new component, so the owner a
 * run names and the array that lists it change together. The run pointers sit in the inline array,
 * a heap array or one lent by the set, and OwnsRunArray decides whether delete[] may touch it.
 * Allocation failures come back as false or null, not as exceptions.
 */
#include "imaging/ConnectedComponent.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace Ostrel {

CConnectedComponent::~CConnectedComponent()
{
    FreeRuns();
    delete[] m_Neighbours;
}

void CConnectedComponent::FreeRuns()
{
    if (OwnsRunArray())
        delete[] m_Runs;
    // Falling back to the inline array leaves an empty component that can take runs again; a lent
    // array is only forgotten.
    m_Runs = m_InlineRuns;
    m_RunsLent = false;
    m_RunCapacity = INLINE_RUNS;
    m_RunCount = 0;
}

void CConnectedComponent::Reset()
{
    m_RunCount = 0;
    delete[] m_Neighbours;
    m_Neighbours = nullptr;
    m_NeighbourCount = 0;
    m_X1 = m_X2 = m_Y1 = m_Y2 = 0;
    // With -1, a tracking entry still pointing here no longer matches the row above once the
    // record is a spare.
    m_TrackRow = -1;
}

bool CConnectedComponent::Reserve(int needed)
{
    if (needed <= m_RunCapacity)
        return true;
    if (needed < 0)
        return false;
    // The doubling runs in 64 bits so that it cannot overflow before the cap. From capacity 6,
    // needing 7 gives 12, while needing 30 gives 30.
    const std::int64_t grown = std::max<std::int64_t>(needed, std::int64_t(m_RunCapacity) * 2);
    const int capacity = int(std::min<std::int64_t>(grown, std::numeric_limits<int>::max()));
    CRun** runs = new (std::nothrow) CRun*[std::size_t(capacity)];
    if (runs == nullptr)
        return false;
    std::copy(m_Runs, m_Runs + m_RunCount, runs);
    if (OwnsRunArray())
        delete[] m_Runs;
    m_Runs = runs;
    // The new array is the component's own even if it replaces a lent one, so FreeRuns must delete
    // it later.
    m_RunsLent = false;
    m_RunCapacity = capacity;
    return true;
}

void CConnectedComponent::LendRuns(CRun** runs, int capacity)
{
    FreeRuns();
    m_Runs = runs;
    m_RunCapacity = capacity;
    m_RunsLent = true;
}

bool CConnectedComponent::AddRun(CRun* run, bool updateBox)
{
    if (m_RunCount == m_RunCapacity && !Reserve(m_RunCount + 1))
        return false;
    m_Runs[m_RunCount++] = run;
    run->SetCC(this);
    if (updateBox) {
        // The first run must set the box: a new box is all zeros, and widening it with a run at 40
        // to 50 would leave x1 at 0.
        if (m_RunCount == 1) {
            m_X1 = run->GetX1();
            m_X2 = run->GetX2();
            m_Y1 = m_Y2 = run->GetY();
        } else {
            m_X1 = std::min(m_X1, run->GetX1());
            m_X2 = std::max(m_X2, run->GetX2());
            m_Y1 = std::min(m_Y1, run->GetY());
            m_Y2 = std::max(m_Y2, run->GetY());
        }
    }
    return true;
}

// Room for all runs is made first, so a failure changes neither component's runs. Both sides
// should already hold runs, as the zero box of an empty one would pull x1 and y1 down to 0.
bool CConnectedComponent::Merge(CConnectedComponent* other)
{
    const std::int64_t total = std::int64_t(m_RunCount) + other->m_RunCount;
    if (total > std::numeric_limits<int>::max() || !Reserve(int(total)))
        return false;
    for (int i = 0; i < other->m_RunCount; ++i) {
        CRun* run = other->m_Runs[i];
        m_Runs[m_RunCount++] = run;
        run->SetCC(this);
    }
    m_X1 = std::min(m_X1, other->m_X1);
    m_X2 = std::max(m_X2, other->m_X2);
    m_Y1 = std::min(m_Y1, other->m_Y1);
    m_Y2 = std::max(m_Y2, other->m_Y2);
    return true;
}

CConnectedComponent* CConnectedComponent::Clone() const
{
    CConnectedComponent* clone = new (std::nothrow) CConnectedComponent;
    // Reserving the full count here means the AddRun calls below never have to grow the array, so
    // their result needs no check.
    if (clone == nullptr || !clone->Reserve(m_RunCount)) {
        delete clone;
        return nullptr;
    }
    for (int i = 0; i < m_RunCount; ++i) {
        CRun* run = new (std::nothrow) CRun;
        if (run == nullptr) {
            // The destructor frees only the arrays, so the runs copied so far must be deleted one
            // by one first.
            for (int j = 0; j < clone->m_RunCount; ++j)
                delete clone->m_Runs[j];
            delete clone;
            return nullptr;
        }
        run->Create(m_Runs[i]->GetY(), m_Runs[i]->GetX1(), m_Runs[i]->GetX2());
        clone->AddRun(run, true);
    }
    return clone;
}

unsigned int CConnectedComponent::GetSize() const
{
    return static_cast<unsigned int>(std::sqrt(static_cast<double>(GetArea())));
}

bool CConnectedComponent::IsIn(int x, int y) const
{
    for (int i = 0; i < m_RunCount; ++i) {
        const CRun* run = m_Runs[i];
        if (run->GetY() == y && run->GetX1() <= x && x <= run->GetX2())
            return true;
    }
    return false;
}

bool CConnectedComponent::IsInsideRect(int left, int top, int right, int bottom) const
{
    return m_X1 >= left && m_X2 <= right && m_Y1 >= top && m_Y2 <= bottom;
}

bool CConnectedComponent::IsTouchingRect(int left, int top, int right, int bottom) const
{
    const auto inRect = [&](int x, int y) {
        return x >= left && x <= right && y >= top && y <= bottom;
    };
    const auto inBox = [&](int x, int y) {
        return x >= m_X1 && x <= m_X2 && y >= m_Y1 && y <= m_Y2;
    };
    return inRect(m_X1, m_Y1) || inRect(m_X2, m_Y1) || inRect(m_X1, m_Y2) || inRect(m_X2, m_Y2)
           || inBox(left, top) || inBox(right, top) || inBox(left, bottom) || inBox(right, bottom);
}

bool CConnectedComponent::SetNoRuns(int n)
{
    FreeRuns();
    if (n < 0 || !Reserve(n))
        return false;
    // Up to six entries use the inline array, which may still hold old pointers; the caller must
    // fill all n before any is read. The box is left as it was.
    m_RunCount = n;
    return true;
}

bool CConnectedComponent::SetNoNeighbours(int n)
{
    delete[] m_Neighbours;
    m_Neighbours = nullptr;
    m_NeighbourCount = 0;
    // Zero neighbours is a success without an array; a negative count is a failure.
    if (n <= 0)
        return n == 0;
    m_Neighbours = new (std::nothrow) CConnectedComponent*[std::size_t(n)]();
    if (m_Neighbours == nullptr)
        return false;
    m_NeighbourCount = n;
    return true;
}

bool CConnectedComponent::SetNeighbour(int i, CConnectedComponent* component)
{
    if (i < 0 || i >= m_NeighbourCount)
        return false;
    m_Neighbours[i] = component;
    return true;
}

} // namespace Ostrel

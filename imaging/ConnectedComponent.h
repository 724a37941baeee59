#pragma once
// CConnectedComponent: a connected set of pixels held as the horizontal runs it was built from,
// in the order they were added, with its inclusive bounding box and, once computed, its nearest
// neighbours. The component points to its runs and its neighbours without owning them; it owns
// only the two arrays.

#include "imaging/Run.h"

#include <cstdint>

namespace Ostrel {

class CConnectedComponents;

class CConnectedComponent
{
public:
    CConnectedComponent() = default;
    ~CConnectedComponent();
    CConnectedComponent(const CConnectedComponent&) = delete;
    CConnectedComponent& operator=(const CConnectedComponent&) = delete;

    int GetRunCount() const { return m_RunCount; }
    // Null when i is outside 0 ... run count - 1.
    CRun* GetRun(int i) const { return i >= 0 && i < m_RunCount ? m_Runs[i] : nullptr; }
    int GetNeighbourCount() const { return m_NeighbourCount; }
    // Null outside 0 ... neighbour count - 1, and for a place never filled.
    CConnectedComponent* GetNeighbour(int i) const
    {
        return i >= 0 && i < m_NeighbourCount ? m_Neighbours[i] : nullptr;
    }
    int GetX1() const { return m_X1; }
    int GetX2() const { return m_X2; }
    int GetY1() const { return m_Y1; }
    int GetY2() const { return m_Y2; }
    int GetWidth() const { return m_X2 - m_X1 + 1; }
    int GetHeight() const { return m_Y2 - m_Y1 + 1; }

    // Appends the run, which then names this component as its owner. With updateBox the first
    // run sets the bounding box and every later one widens it. False when the run array cannot
    // grow.
    bool AddRun(CRun* run, bool updateBox);
    // Appends all runs of the other component (they name this one as their owner from then on)
    // and takes the union of both boxes. The other component keeps its run pointers. False when
    // the run array cannot grow.
    bool Merge(CConnectedComponent* other);
    // A new component with new copies of all runs, box rebuilt from them, no neighbours; null
    // when memory runs out. The caller owns the clone and deletes its runs (GetRun) before it.
    CConnectedComponent* Clone() const;

    // The bounding-box area (height x width).
    std::int64_t GetArea() const
    {
        return std::int64_t(m_Y2 - m_Y1 + 1) * std::int64_t(m_X2 - m_X1 + 1);
    }
    // Square root of the bounding-box area, truncated.
    unsigned int GetSize() const;
    int GetCentroidX() const { return (m_X1 + m_X2) / 2; }
    int GetCentroidY() const { return (m_Y1 + m_Y2) / 2; }
    int GetCenterX() const { return m_X1 + (m_X2 - m_X1) / 2; }
    int GetCenterY() const { return m_Y1 + (m_Y2 - m_Y1) / 2; }

    // True when one of the runs covers (x, y).
    bool IsIn(int x, int y) const;
    // The box lies inside the rectangle (inclusive).
    bool IsInsideRect(int left, int top, int right, int bottom) const;
    // A corner of the box lies inside the rectangle or a corner of the rectangle inside the box
    // (inclusive); boxes crossing like a plus sign do not touch.
    bool IsTouchingRect(int left, int top, int right, int bottom) const;

    // The run array becomes n entries whose contents the caller fills; run count n. False (and
    // no runs) when the array cannot be had.
    bool SetNoRuns(int n);
    // The neighbour array becomes n empty places. False (and no neighbours) on failure.
    bool SetNoNeighbours(int n);
    // False outside 0 ... neighbour count - 1.
    bool SetNeighbour(int i, CConnectedComponent* component);

private:
    friend class CConnectedComponents;

    // Room for at least `needed` runs, growing geometrically.
    bool Reserve(int needed);
    void FreeRuns();
    // Back to the state of a new component, keeping the run array for reuse.
    void Reset();
    // The run array becomes `capacity` places owned by the set that made the component, which
    // frees them with its runs; the component never frees them.
    void LendRuns(CRun** runs, int capacity);
    bool OwnsRunArray() const { return m_Runs != m_InlineRuns && !m_RunsLent; }

    static constexpr int INLINE_RUNS = 6;

    int m_RunCount = 0;
    int m_RunCapacity = INLINE_RUNS;
    CRun** m_Runs = m_InlineRuns;
    bool m_RunsLent = false;
    int m_NeighbourCount = 0;
    CConnectedComponent** m_Neighbours = nullptr;
    int m_X1 = 0;
    int m_X2 = 0;
    int m_Y1 = 0;
    int m_Y2 = 0;

    // Bookkeeping of the set that made the component: where it stood in that set's array at
    // last look (checked before use), and the row bookkeeping of labelling with a minimum area.
    const CConnectedComponents* m_Creator = nullptr;
    int m_IndexHint = -1;
    int m_TrackRow = -1;
    std::uint64_t m_TrackSerial = 0;
    // Tiny components (most of a page's noise) need no run array of their own.
    CRun* m_InlineRuns[INLINE_RUNS] = {};
};

} // namespace Ostrel

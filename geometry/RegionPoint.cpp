/*
 * Carries out the storage, copying and neighbour links of a polygon's points. Memory comes from
 * the shared block pool when the object fits a block, otherwise from the heap. Links are set one
 * side at a time, so joining two points takes a call on each of them.
 */
#include "geometry/RegionPoint.h"

#include "geometry/PointList.h"
#include "geometry/RegionPointPool.h"

#include <new>

namespace Ostrel {

// Pool blocks start at multiples of BLOCK_SIZE, so this bound on the alignment is enough.
static_assert(sizeof(CRegionPoint) <= RegionPointPool::BLOCK_SIZE
              && alignof(CRegionPoint) <= RegionPointPool::BLOCK_SIZE);

void* CRegionPoint::operator new(std::size_t size)
{
    return size <= RegionPointPool::BLOCK_SIZE ? RegionPointPool::Allocate() : ::operator new(size);
}

void CRegionPoint::operator delete(void* point, std::size_t size) noexcept
{
    // Must mirror the size test in operator new, or a heap pointer would end up in the pool.
    if (size <= RegionPointPool::BLOCK_SIZE)
        RegionPointPool::Free(point);
    else
        ::operator delete(point);
}

CRegionPoint::CRegionPoint() = default;

CRegionPoint::CRegionPoint(CPointList* parentList) : m_ParentList(parentList) {}

CRegionPoint::CRegionPoint(int x, int y) : x(x), y(y) {}

CRegionPoint::CRegionPoint(int x, int y, CPointList* parentList)
    : x(x), y(y), m_ParentList(parentList)
{
}

CRegionPoint::CRegionPoint(const CRegionPoint& other) : x(other.x), y(other.y) {}

CRegionPoint& CRegionPoint::operator=(const CRegionPoint& other)
{
    x = other.x;
    y = other.y;
    return *this;
}

CRegionPoint* CRegionPoint::GetNextPoint(bool wrap) const
{
    // A list's only point gets itself back here; a free point still gets null.
    if (m_NextPoint == nullptr && wrap && m_ParentList != nullptr)
        return m_ParentList->GetHeadPoint();
    return m_NextPoint;
}

CRegionPoint* CRegionPoint::GetPrevPoint(bool wrap) const
{
    if (m_PrevPoint == nullptr && wrap && m_ParentList != nullptr)
        return m_ParentList->GetTailPoint();
    return m_PrevPoint;
}

void CRegionPoint::SetNextPoint(CRegionPoint* p, bool adjustEnds)
{
    if (adjustEnds && m_ParentList != nullptr && p != nullptr
        && p == m_ParentList->GetHeadPoint()) {
        // Storing this link would close the chain into a ring, and walks that stop at null would
        // never end.
        if (m_ParentList->GetTailPoint() == this)
            return;
        m_ParentList->SetHeadPoint(this);
        m_PrevPoint = nullptr;
    }
    m_NextPoint = p;
    // A free point leaves p's list as it is.
    if (p != nullptr && m_ParentList != nullptr)
        p->m_ParentList = m_ParentList;
}

void CRegionPoint::SetPrevPoint(CRegionPoint* p, bool adjustEnds)
{
    if (adjustEnds && m_ParentList != nullptr && p != nullptr
        && p == m_ParentList->GetTailPoint()) {
        // The head's link back to the tail is likewise left to the wrapping getters.
        if (m_ParentList->GetHeadPoint() == this)
            return;
        m_ParentList->SetTailPoint(this);
        m_NextPoint = nullptr;
    }
    m_PrevPoint = p;
    if (p != nullptr && m_ParentList != nullptr)
        p->m_ParentList = m_ParentList;
}

bool CRegionPoint::Equals(const CRegionPoint* other) const
{
    return other != nullptr && other->x == x && other->y == y;
}

} // namespace Ostrel

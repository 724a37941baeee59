/*
 * Labels connected components while runs are fed in, row after row. AddRun stores a run in its
 * row, then LinkRun compares it with the row above: the first component touched takes the run,
 * further ones are merged into it, and a run touching none starts a new component. SetSize must
 * come first, and the row above must be complete, because links are only sought upwards. Runs and
 * row places come from block pools and live until DeleteArrays; components are recycled through
 * the tail of m_Components, past m_CcCount. With tracking on, RemoveFinished drops small
 * components that stopped growing, and CompactRows then clears their runs from the rows.
 */
#include "imaging/ConnectedComponents.h"

#include <algorithm>
#include <new>

namespace Ostrel {

namespace {

// Blocks of run objects and row places grow geometrically up to this many entries.
constexpr std::size_t MIN_BLOCK = 4096;
constexpr std::size_t MAX_BLOCK = std::size_t(1) << 20;

// A first request for 1 entry gives a block of 4096, the next block has 8192, and doubling stops
// at MAX_BLOCK. A single request above that still gets a block of its full size.
std::size_t NextBlockSize(std::size_t needed, std::size_t previous)
{
    return std::max(needed, std::clamp(previous * 2, MIN_BLOCK, MAX_BLOCK));
}

} // namespace

template <class T>
T* CConnectedComponents::CBlockPool<T>::Allocate(std::size_t n)
{
    // A request that does not fit starts a new block and gives up the rest of the old one: with 10
    // places left, asking for 16 leaves those 10 unused. Earlier blocks stay where they are, so
    // pointers handed out before remain valid until Clear.
    if (n > m_Left) {
        const std::size_t previous = m_Blocks.empty() ? 0 : m_BlockSize;
        const std::size_t size = NextBlockSize(n, previous);
        T* block = new (std::nothrow) T[size];
        if (block == nullptr)
            return nullptr;
        try {
            m_Blocks.emplace_back(block);
        } catch (const std::bad_alloc&) {
            // If the list of blocks cannot grow, nothing else holds this block yet.
            delete[] block;
            return nullptr;
        }
        m_BlockSize = size;
        m_Next = block;
        m_Left = size;
    }
    T* piece = m_Next;
    m_Next += n;
    m_Left -= n;
    return piece;
}

template <class T>
void CConnectedComponents::CBlockPool<T>::Clear()
{
    m_Blocks.clear();
    m_Next = nullptr;
    m_Left = 0;
}

// The labelling, an object of its own, allocates from both pools.
template class CConnectedComponents::CBlockPool<CRun>;
template class CConnectedComponents::CBlockPool<CRun*>;

CConnectedComponents::CConnectedComponents() = default;

CConnectedComponents::~CConnectedComponents()
{
    DeleteArrays(false);
}

void CConnectedComponents::DeleteConnectedComponents(CConnectedComponents* set)
{
    delete set;
}

// The old contents are dropped even when the new size is refused, which leaves a set without rows,
// so AddRun then returns false.
bool CConnectedComponents::SetSize(int width, int height)
{
    DeleteArrays(false);
    if (width < 0 || height < 0)
        return false;
    try {
        m_Rows.assign(std::size_t(height), CRow{});
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_Width = width;
    m_Height = height;
    return true;
}

bool CConnectedComponents::AddRun(int row, int x1, int x2, bool track)
{
    if (row < 0 || std::size_t(row) >= m_Rows.size())
        return false;
    CRow& r = m_Rows[std::size_t(row)];
    if (r.count == r.capacity && !GrowRow(r, r.count + 1))
        return false;
    CRun*& place = r.runs[r.count];
    // A place past the count may still hold a run left by CompactRows or DeleteRun; it is reused,
    // and the pool is asked only when the place is empty.
    if (place == nullptr) {
        place = m_RunPool.Allocate(1);
        if (place == nullptr)
            return false;
    }
    CRun* run = place;
    run->Create(row, x1, x2);
    // Sorted means that each run starts beyond the end of the one before, so both ends rise along
    // the row and binary search works. One overlapping or out-of-order run switches the row to
    // full scans.
    if (r.count > 0 && x1 <= r.runs[r.count - 1]->GetX2())
        r.sorted = false;
    ++r.count;
    try {
        // Linking can throw when the tracking list grows, and the caller should see that as false
        // too.
        return LinkRun(row, run, track);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CConnectedComponents::LinkRun(int row, CRun* run, bool track)
{
    if (row > 0) {
        CConnectedComponent* owner = nullptr;
        if (!LinkToRowAbove(row, run, track, owner))
            return false;
        if (owner != nullptr)
            return true;
    }
    return StartComponent(run, row, track);
}

int CConnectedComponents::FirstCandidateAbove(int row, const CRun* run, int left)
{
    const CRow& above = m_Rows[std::size_t(row) - 1];
    if (!above.sorted)
        return 0;
    // Runs of a row arrive left to right, so the first run above that can touch never moves
    // left within the row: start where the previous run of this row started.
    int i = 0;
    // Holds only while runs of this row arrive left to right. With 0-3, 6-9 and 12-15 above and
    // eight-connection, run 5-7 starts at index 1; the next run, 11-14, resumes there and steps on
    // to index 2, since 9 is less than 10.
    if (m_LinkRow == row && run->GetX1() > m_LinkLastX2)
        i = m_LinkStart;
    else
        i = int(std::partition_point(above.runs, above.runs + above.count,
                                     [&](const CRun* p) { return p->GetX2() < left; })
                - above.runs);
    while (i < above.count && above.runs[i]->GetX2() < left)
        ++i;
    m_LinkRow = row;
    m_LinkStart = i;
    m_LinkLastX2 = run->GetX2();
    return i;
}

bool CConnectedComponents::LinkToRowAbove(int row, CRun* run, bool track,
                                          CConnectedComponent*& owner)
{
    const CRow& above = m_Rows[std::size_t(row) - 1];
    // Eight-connection widens the run by one pixel on both sides so that diagonal contact counts:
    // run 5-7 then touches a run starting at 8 above, which it does not when four-connected.
    const int reach = m_FourConnected ? 0 : 1;
    const int left = run->GetX1() - reach;
    const int right = run->GetX2() + reach;
    for (int i = FirstCandidateAbove(row, run, left); i < above.count; ++i) {
        const CRun* p = above.runs[i];
        if (p->GetX1() > right) {
            // In a sorted row all later runs lie further right, so the search can end; in an
            // unsorted one a later run may still touch.
            if (above.sorted)
                break;
            continue;
        }
        if (p->GetX2() < left)
            continue;
        if (!JoinComponent(p->GetCC(), run, row, track, owner))
            return false;
    }
    return true;
}

bool CConnectedComponents::JoinComponent(CConnectedComponent* touched, CRun* run, int row,
                                         bool track, CConnectedComponent*& owner)
{
    // A run above without a component was removed or never linked, so there is nothing to join and
    // the labelling reports failure.
    if (touched == nullptr)
        return false;
    if (owner == nullptr) {
        if (!touched->AddRun(run, true))
            return false;
        owner = touched;
        if (track)
            Track(touched, row);
    } else if (touched != owner) {
        if (!owner->Merge(touched))
            return false;
        if (track)
            touched->m_TrackRow = -1;
        DeleteCC(touched);
    }
    return true;
}

bool CConnectedComponents::StartComponent(CRun* run, int row, bool track)
{
    if (!AddCC(run))
        return false;
    if (track)
        Track(run->GetCC(), row);
    return true;
}

void CConnectedComponents::Track(CConnectedComponent* component, int row)
{
    // Lists a component once per row, however many runs it takes there. The serial is stored along
    // with it because the record may be recycled for another component before the entry is read.
    if (component->m_TrackRow == row)
        return;
    component->m_TrackRow = row;
    m_CurrentRowCCs.push_back({component, component->m_TrackSerial});
}

void CConnectedComponents::RemoveFinished(int row, std::int64_t minArea)
{
    // Components that took a run in the row above but none in this one cannot grow any more.
    std::vector<CConnectedComponent*> small;
    for (const CTracked& entry : m_PreviousRowCCs) {
        CConnectedComponent* c = entry.component;
        // The serial rejects entries whose record has been reused since, and the row test rejects
        // components that also took a run in this row or were merged away. The area is that of the
        // bounding box, not the pixel count.
        if (c->m_TrackSerial == entry.serial && c->m_TrackRow == row - 1 && c->GetArea() < minArea)
            small.push_back(c);
    }
    for (CConnectedComponent* c : small) {
        // The runs leave their rows lazily: those rows are no longer linked against, and
        // CompactRows takes the runs out in one pass at the end.
        for (int i = 0; i < c->m_RunCount; ++i) {
            CRun* run = c->m_Runs[i];
            run->SetCC(nullptr);
            m_Rows[std::size_t(run->GetY())].holdsRemoved = true;
        }
        DeleteCC(c);
    }
}

void CConnectedComponents::CompactRows()
{
    for (CRow& row : m_Rows) {
        if (!row.holdsRemoved)
            continue;
        row.holdsRemoved = false;
        // Keeps the order of the remaining runs; removed runs become spare places.
        CRun** end = std::stable_partition(row.runs, row.runs + row.count,
                                           [](const CRun* run) { return run->GetCC() != nullptr; });
        for (CRun** p = end; p != row.runs + row.count; ++p)
            (*p)->Create(-1, -1, -1);
        row.count = int(end - row.runs);
    }
}

// Places below m_CcCount are in use; those from there on hold a reset component of this set or
// null. Every use gets a new serial, so tracking entries from an earlier use no longer match.
CConnectedComponent* CConnectedComponents::TakeSpareComponent()
{
    if (std::size_t(m_CcCount) == m_Components.size() && !GrowComponents())
        return nullptr;
    CConnectedComponent*& place = m_Components[std::size_t(m_CcCount)];
    if (place == nullptr) {
        place = new (std::nothrow) CConnectedComponent;
        if (place == nullptr)
            return nullptr;
        place->m_Creator = this;
    }
    CConnectedComponent* c = place;
    c->m_IndexHint = m_CcCount;
    c->m_TrackSerial = ++m_NextSerial;
    ++m_CcCount;
    return c;
}

bool CConnectedComponents::GrowComponents()
{
    try {
        // Grows from 0 to 16, 32, 64 and so on; the new places are null until a component is made
        // for them.
        m_Components.resize(std::max<std::size_t>(16, m_Components.size() * 2), nullptr);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CConnectedComponents::GrowRow(CRow& row, int needed)
{
    const std::size_t capacity = std::max<std::size_t>(
        std::size_t(needed), std::max<std::size_t>(8, std::size_t(row.capacity) * 2));
    CRun** places = m_SlotPool.Allocate(capacity);
    if (places == nullptr)
        return false;
    // Copies the whole capacity, not just the count, so that spare runs move along. The rest must
    // be set to null because the pool does not clear pointers and AddRun tests them.
    std::copy(row.runs, row.runs + row.capacity, places);
    std::fill(places + row.capacity, places + capacity, nullptr);
    row.runs = places;
    row.capacity = int(capacity);
    return true;
}

bool CConnectedComponents::AddCC()
{
    return TakeSpareComponent() != nullptr;
}

bool CConnectedComponents::AddCC(CRun* run)
{
    CConnectedComponent* c = TakeSpareComponent();
    return c != nullptr && c->AddRun(run, true);
}

// On success the set takes over the component and will delete it; on failure it stays with the
// caller. A spare waiting in that place is freed first, or it would be lost.
bool CConnectedComponents::AddCC(CConnectedComponent* component)
{
    if (std::size_t(m_CcCount) == m_Components.size() && !GrowComponents())
        return false;
    CConnectedComponent*& place = m_Components[std::size_t(m_CcCount)];
    delete place;
    place = component;
    component->m_IndexHint = m_CcCount;
    component->m_TrackSerial = ++m_NextSerial;
    ++m_CcCount;
    return true;
}

void CConnectedComponents::DeleteRun(CRun* run)
{
    if (run == nullptr || run->GetY() < 0 || std::size_t(run->GetY()) >= m_Rows.size())
        return;
    CRow& row = m_Rows[std::size_t(run->GetY())];
    CRun** end = row.runs + row.count;
    CRun** found = end;
    if (row.sorted) {
        // In a sorted row the first run ending at or after this one's start is the run itself. If
        // it is not, the linear search below decides.
        found = std::partition_point(row.runs, end,
                                     [&](const CRun* p) { return p->GetX2() < run->GetX1(); });
        if (found != end && *found != run)
            found = end;
    }
    if (found == end)
        found = std::find(row.runs, end, run);
    if (found == end)
        return;
    std::move(found + 1, end, found);
    --row.count;
    // The run moves to the first free place as a spare, so no run object is lost from the row.
    row.runs[row.count] = run;
    run->SetCC(nullptr);
    run->Create(-1, -1, -1);
    // The remembered start index may point past the right run now that this row has shifted, so
    // the next link must search afresh.
    m_LinkRow = -1;
}

int CConnectedComponents::GetIndex(const CConnectedComponent* component) const
{
    if (component == nullptr)
        return -1;
    // The hint is only a guess, as adding the component to another set overwrites it; it counts
    // only if that place really holds the component.
    const int hint = component->m_IndexHint;
    if (hint >= 0 && hint < m_CcCount && m_Components[std::size_t(hint)] == component)
        return hint;
    for (int i = 0; i < m_CcCount; ++i) {
        if (m_Components[std::size_t(i)] == component)
            return i;
    }
    return -1;
}

void CConnectedComponents::DeleteCC(CConnectedComponent* component)
{
    const int index = GetIndex(component);
    if (index >= 0)
        DeleteCC(index);
}

// The last component fills the gap, so order is not kept and its index changes: deleting 1 of 5
// moves the component at 4 to 1 and leaves place 4 for the spare. Code looping over indices must
// look at the same index again.
void CConnectedComponents::DeleteCC(int index)
{
    if (index < 0 || index >= m_CcCount)
        return;
    CConnectedComponent* c = m_Components[std::size_t(index)];
    const int last = m_CcCount - 1;
    CConnectedComponent* moved = m_Components[std::size_t(last)];
    m_Components[std::size_t(index)] = moved;
    moved->m_IndexHint = index;
    m_CcCount = last;
    // A component of our own is kept as the spare at the end, ready for the next AddCC.
    if (c->m_Creator == this) {
        c->Reset();
        // Must follow the hint update above, because when the last component is deleted both
        // pointers are the same record.
        c->m_IndexHint = -1;
        m_Components[std::size_t(last)] = c;
    } else {
        delete c;
        m_Components[std::size_t(last)] = nullptr;
    }
}

void CConnectedComponents::DeleteArrays(bool keepUsed)
{
    for (std::size_t i = 0; i < m_Components.size(); ++i) {
        CConnectedComponent* c = m_Components[i];
        if (c == nullptr)
            continue;
        // With keepUsed the components in use are left alive for whoever still holds them; spares
        // past the count are freed either way.
        if (keepUsed && i < std::size_t(m_CcCount))
            continue;
        delete c;
    }
    // Swapping with an empty vector gives back the memory as well, which clear would keep.
    std::vector<CConnectedComponent*>().swap(m_Components);
    m_CcCount = 0;
    std::vector<CRow>().swap(m_Rows);
    m_RunPool.Clear();
    m_SlotPool.Clear();
    m_CurrentRowCCs.clear();
    m_PreviousRowCCs.clear();
    m_LinkRow = -1;
    m_Width = 0;
    m_Height = 0;
}

} // namespace Ostrel

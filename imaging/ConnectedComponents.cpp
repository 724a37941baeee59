#include "imaging/ConnectedComponents.h"

#include "foundation/Algorithm.h"
#include "foundation/ProgressMonitor.h"
#include "imaging/BiLevelImage.h"
#include "imaging/OpenCvImage.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

namespace Ostrel {

namespace {

using RunList = std::vector<std::pair<int, int>>;

// Blocks of run objects and row places grow geometrically up to this many entries.
constexpr std::size_t MIN_BLOCK = 4096;
constexpr std::size_t MAX_BLOCK = std::size_t(1) << 20;

int FindZero(const unsigned char* row, int x, int width)
{
    const void* found = std::memchr(row + x, 0, std::size_t(width - x));
    return found == nullptr ? width : int(static_cast<const unsigned char*>(found) - row);
}

int FindNonZero(const unsigned char* row, int x, int width)
{
    for (; x + 8 <= width; x += 8) {
        std::uint64_t word;
        std::memcpy(&word, row + x, sizeof word);
        if (word != 0) {
            if constexpr (std::endian::native == std::endian::little)
                return x + std::countr_zero(word) / 8;
            else
                return x + std::countl_zero(word) / 8;
        }
    }
    for (; x < width; ++x) {
        if (row[x] != 0)
            return x;
    }
    return width;
}

// Runs of a row of one byte a pixel, 0 black: stretches of zero bytes when black, of non-zero
// bytes otherwise.
void ScanByteRow(const unsigned char* row, int width, bool black, RunList& runs)
{
    int x = 0;
    while (x < width) {
        const int start = black ? FindZero(row, x, width) : FindNonZero(row, x, width);
        if (start >= width)
            break;
        const int end = black ? FindNonZero(row, start, width) : FindZero(row, start, width);
        runs.emplace_back(start, end - 1);
        x = end;
    }
}

// The same for any pixel type and channel count, testing channel 0.
template <class T>
void ScanRow(const T* row, int width, int channels, bool black, RunList& runs)
{
    int x = 0;
    while (x < width) {
        while (x < width && (row[std::size_t(x) * channels] == 0) != black)
            ++x;
        if (x >= width)
            break;
        const int start = x;
        while (x < width && (row[std::size_t(x) * channels] == 0) == black)
            ++x;
        runs.emplace_back(start, x - 1);
    }
}

// The runs of a stripe of rows, and for each run the runs of the row above that it touches. The
// stripes of a page are found in parallel; linking then takes them in row order.
struct CStripeRuns
{
    int firstRow = 0;
    // The runs of the stripe, row after row; rowStart[r] is the first run of its row r (one
    // entry past the last row ends the last).
    RunList runs;
    std::vector<int> rowStart;
    // For each run: the first and one past the last touching run of the row above, as indices
    // into that row.
    std::vector<std::pair<int, int>> touches;

    const std::pair<int, int>* Row(int y, int& count) const
    {
        const int r = y - firstRow;
        count = rowStart[std::size_t(r) + 1] - rowStart[std::size_t(r)];
        return runs.data() + rowStart[std::size_t(r)];
    }
};

// Rows of a stripe at least: fewer rows would spend more on starting a stripe than they save.
constexpr int MIN_STRIPE_ROWS = 64;

// The touching runs above of every run of the row, both rows left to right without overlaps.
void FindTouches(const std::pair<int, int>* row, int count, const std::pair<int, int>* above,
                 int aboveCount, int reach, std::pair<int, int>* touches)
{
    int first = 0;
    for (int i = 0; i < count; ++i) {
        const int left = row[i].first - reach;
        const int right = row[i].second + reach;
        while (first < aboveCount && above[first].second < left)
            ++first;
        int end = first;
        while (end < aboveCount && above[end].first <= right)
            ++end;
        touches[i] = {first, end};
    }
}

std::size_t NextBlockSize(std::size_t needed, std::size_t previous)
{
    return std::max(needed, std::clamp(previous * 2, MIN_BLOCK, MAX_BLOCK));
}

} // namespace

template <class T>
T* CConnectedComponents::CBlockPool<T>::Allocate(std::size_t n)
{
    if (n > m_Left) {
        const std::size_t previous = m_Blocks.empty() ? 0 : m_BlockSize;
        const std::size_t size = NextBlockSize(n, previous);
        T* block = new (std::nothrow) T[size];
        if (block == nullptr)
            return nullptr;
        try {
            m_Blocks.emplace_back(block);
        } catch (const std::bad_alloc&) {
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

CConnectedComponents::CConnectedComponents() = default;

CConnectedComponents::~CConnectedComponents()
{
    DeleteArrays(false);
}

void CConnectedComponents::DeleteConnectedComponents(CConnectedComponents* set)
{
    delete set;
}

bool CConnectedComponents::CreateFromImage(const COpenCvImage* image, bool fourConnected,
                                           bool black, int minArea, CAlgorithm* algorithm,
                                           CProgressMonitor* progress)
{
    if (image == nullptr) {
        DeleteArrays(false);
        return false;
    }
    const cv::Mat mat = image->GetMat();
    const int width = mat.cols;
    const int channels = mat.channels();
    if (mat.depth() == CV_8U && channels == 1) {
        return Label(width, mat.rows, fourConnected, minArea, algorithm, progress,
                     [&](int y, RunList& runs) {
                         ScanByteRow(mat.ptr<unsigned char>(y), width, black, runs);
                     });
    }
    if (mat.depth() == CV_8U) {
        return Label(width, mat.rows, fourConnected, minArea, algorithm, progress,
                     [&](int y, RunList& runs) {
                         ScanRow(mat.ptr<unsigned char>(y), width, channels, black, runs);
                     });
    }
    return Label(width, mat.rows, fourConnected, minArea, algorithm, progress,
                 [&](int y, RunList& runs) {
                     ScanRow(mat.ptr<unsigned short>(y), width, channels, black, runs);
                 });
}

bool CConnectedComponents::CreateFromImage(const CBiLevelImage* image, bool fourConnected,
                                           bool black, int minArea, CAlgorithm* algorithm,
                                           CProgressMonitor* progress)
{
    if (image == nullptr) {
        DeleteArrays(false);
        return false;
    }
    const unsigned char* const* lines = image->GetLineArray();
    const int width = image->GetWidth();
    return Label(width, image->GetHeight(), fourConnected, minArea, algorithm, progress,
                 [&](int y, RunList& runs) { ScanByteRow(lines[y], width, black, runs); });
}

template <class RowScanner>
bool CConnectedComponents::Label(int width, int height, bool fourConnected, int minArea,
                                 CAlgorithm* algorithm, CProgressMonitor* progress,
                                 const RowScanner& scanRow)
{
    if (!SetSize(width, height))
        return false;
    m_FourConnected = fourConnected;
    const bool track = minArea > 0;
    const int reach = fourConnected ? 0 : 1;
    // The runs of every row and what they touch above are found in parallel, stripe by stripe;
    // the linking below then does in one pass only what depends on the order of the rows.
    const int stripeCount =
        std::clamp(height / MIN_STRIPE_ROWS, 1, 4 * std::max(cv::getNumThreads(), 1));
    std::vector<CStripeRuns> stripes;
    std::atomic<bool> outOfMemory(false);
    try {
        stripes.resize(std::size_t(stripeCount));
        for (int s = 0; s < stripeCount; ++s)
            stripes[std::size_t(s)].firstRow = int(std::int64_t(height) * s / stripeCount);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const auto stripeEnd = [&](int s) {
        return s + 1 < stripeCount ? stripes[std::size_t(s) + 1].firstRow : height;
    };
    cv::parallel_for_(cv::Range(0, stripeCount), [&](const cv::Range& range) {
        try {
            for (int s = range.start; s < range.end; ++s) {
                CStripeRuns& stripe = stripes[std::size_t(s)];
                RunList found;
                for (int y = stripe.firstRow; y < stripeEnd(s); ++y) {
                    stripe.rowStart.push_back(int(stripe.runs.size()));
                    found.clear();
                    scanRow(y, found);
                    stripe.runs.insert(stripe.runs.end(), found.begin(), found.end());
                }
                stripe.rowStart.push_back(int(stripe.runs.size()));
            }
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
    });
    if (outOfMemory)
        return false;
    const auto rowRuns = [&](int y, int& count) {
        int s = int(std::int64_t(y) * stripeCount / height);
        while (s + 1 < stripeCount && stripes[std::size_t(s) + 1].firstRow <= y)
            ++s;
        while (stripes[std::size_t(s)].firstRow > y)
            --s;
        return stripes[std::size_t(s)].Row(y, count);
    };
    cv::parallel_for_(cv::Range(0, stripeCount), [&](const cv::Range& range) {
        try {
            for (int s = range.start; s < range.end; ++s) {
                CStripeRuns& stripe = stripes[std::size_t(s)];
                stripe.touches.resize(stripe.runs.size());
                for (int y = std::max(stripe.firstRow, 1); y < stripeEnd(s); ++y) {
                    int count = 0;
                    int aboveCount = 0;
                    const std::pair<int, int>* row = stripe.Row(y, count);
                    const std::pair<int, int>* above = rowRuns(y - 1, aboveCount);
                    FindTouches(row, count, above, aboveCount, reach,
                                stripe.touches.data() + (row - stripe.runs.data()));
                }
            }
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
    });
    if (outOfMemory)
        return false;

    bool complete = true;
    try {
        for (int s = 0; s < stripeCount && complete; ++s) {
            const CStripeRuns& stripe = stripes[std::size_t(s)];
            for (int y = stripe.firstRow; y < stripeEnd(s); ++y) {
                if (algorithm != nullptr && algorithm->HasStopSignal()) {
                    complete = false;
                    break;
                }
                if (track) {
                    std::swap(m_PreviousRowCCs, m_CurrentRowCCs);
                    m_CurrentRowCCs.clear();
                }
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
                        if (!LinkRunTo(y, run, above, touches[i], track)) {
                            complete = false;
                            break;
                        }
                    }
                    if (!complete)
                        break;
                }
                if (track)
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

bool CConnectedComponents::LinkRunTo(int row, CRun* run, const CRow* above,
                                     std::pair<int, int> touches, bool track)
{
    if (above == nullptr || touches.first == touches.second)
        return StartComponent(run, row, track);
    CConnectedComponent* owner = nullptr;
    for (int i = touches.first; i < touches.second; ++i) {
        if (!JoinComponent(above->runs[i]->GetCC(), run, row, track, owner))
            return false;
    }
    return true;
}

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
    if (place == nullptr) {
        place = m_RunPool.Allocate(1);
        if (place == nullptr)
            return false;
    }
    CRun* run = place;
    run->Create(row, x1, x2);
    if (r.count > 0 && x1 <= r.runs[r.count - 1]->GetX2())
        r.sorted = false;
    ++r.count;
    try {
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
    const int reach = m_FourConnected ? 0 : 1;
    const int left = run->GetX1() - reach;
    const int right = run->GetX2() + reach;
    for (int i = FirstCandidateAbove(row, run, left); i < above.count; ++i) {
        const CRun* p = above.runs[i];
        if (p->GetX1() > right) {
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

bool CConnectedComponents::AddNewCC(CConnectedComponent* component, const COpenCvImage* image)
{
    m_Width = image->GetWidth();
    m_Height = image->GetHeight();
    return AddCC(component);
}

void CConnectedComponents::DeleteRun(CRun* run)
{
    if (run == nullptr || run->GetY() < 0 || std::size_t(run->GetY()) >= m_Rows.size())
        return;
    CRow& row = m_Rows[std::size_t(run->GetY())];
    CRun** end = row.runs + row.count;
    CRun** found = end;
    if (row.sorted) {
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
    row.runs[row.count] = run;
    run->SetCC(nullptr);
    run->Create(-1, -1, -1);
    m_LinkRow = -1;
}

int CConnectedComponents::GetIndex(const CConnectedComponent* component) const
{
    if (component == nullptr)
        return -1;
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
        if (keepUsed && i < std::size_t(m_CcCount))
            continue;
        delete c;
    }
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

#include "imaging/RowHandOver.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace Ostrel {

namespace {

// The rows taken at a time: enough that the two threads seldom meet on the counter, few enough
// that the last rows are shared between them.
constexpr std::uint32_t ROWS_A_TAKE = 16;

} // namespace

CRowHandOver::CRowHandOver(std::uint32_t rows, Finish finish, bool helper)
    : m_Rows(rows), m_Finish(std::move(finish))
{
    if (!helper || rows == 0)
        return;
    try {
        m_Helper = std::thread([this] { TakeRows(true); });
    } catch (const std::system_error&) {
        // Every row is then finished on the calling thread.
    }
}

CRowHandOver::~CRowHandOver()
{
    Stop();
}

void CRowHandOver::HandOver(std::uint32_t end)
{
    if (!m_Helper.joinable()) {
        const std::uint32_t first = m_Taken.exchange(end, std::memory_order_relaxed);
        if (first < end)
            m_Finish(first, end);
        return;
    }
    m_Decoded.store(end, std::memory_order_release);
    m_Decoded.notify_one();
}

void CRowHandOver::Complete()
{
    if (!m_Helper.joinable())
        return;
    TakeRows(false);
    m_Helper.join();
}

void CRowHandOver::TakeRows(bool wait)
{
    std::uint32_t taken = m_Taken.load(std::memory_order_relaxed);
    while (taken < m_Rows) {
        const std::uint32_t decoded = m_Decoded.load(std::memory_order_acquire);
        if (decoded & STOPPED)
            return;
        if (taken >= decoded) {
            if (!wait)
                return;
            m_Decoded.wait(decoded, std::memory_order_acquire);
            taken = m_Taken.load(std::memory_order_relaxed);
            continue;
        }
        const std::uint32_t end = std::min(decoded, taken + ROWS_A_TAKE);
        // On failure taken holds the other thread's take.
        if (m_Taken.compare_exchange_weak(taken, end, std::memory_order_relaxed)) {
            m_Finish(taken, end);
            taken = end;
        }
    }
}

void CRowHandOver::Stop()
{
    if (!m_Helper.joinable())
        return;
    m_Decoded.fetch_or(STOPPED, std::memory_order_release);
    m_Decoded.notify_one();
    m_Helper.join();
}

} // namespace Ostrel

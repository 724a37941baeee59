#pragma once
// CRowHandOver: rows of a page decoded in order on the calling thread are finished (unpacked,
// their channels reordered) on a helper thread while the next ones are decoded, so that writing
// the page overlaps decoding it; once the last row is decoded, the calling thread finishes rows
// too. Without a helper every row is finished on the calling thread as soon as it is handed over.
// One object serves one page, used from the thread that made it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace Ostrel {

class CRowHandOver
{
public:
    // Finishes the rows from first to end (not included); called for rows of one page at a time
    // from two threads at once, never twice for a row.
    using Finish = std::function<void(std::uint32_t first, std::uint32_t end)>;

    // rows: the page's rows. With helper false, or when no thread can be started, no thread is
    // started.
    CRowHandOver(std::uint32_t rows, Finish finish, bool helper);
    // Stops the helper where Complete was not called (the decoding failed): rows handed over may
    // be left unfinished.
    ~CRowHandOver();
    CRowHandOver(const CRowHandOver&) = delete;
    CRowHandOver& operator=(const CRowHandOver&) = delete;

    // Every row below end is decoded (end never smaller than at the last call, at most rows).
    void HandOver(std::uint32_t end);
    // Finishes the rows handed over and not yet finished, on this thread beside the helper, and
    // waits for the helper; every row must have been handed over.
    void Complete();

private:
    // Takes rows handed over a few at a time until all are taken; with wait, also waits for
    // rows not yet handed over (the helper), else returns when none is left to take.
    void TakeRows(bool wait);
    void Stop();

    // Set in m_Decoded when the helper is to stop.
    static constexpr std::uint32_t STOPPED = std::uint32_t(1) << 31;

    const std::uint32_t m_Rows;
    const Finish m_Finish;
    // The rows handed over, STOPPED added when the helper is to stop.
    std::atomic<std::uint32_t> m_Decoded{0};
    // The rows taken by either thread to finish.
    std::atomic<std::uint32_t> m_Taken{0};
    std::thread m_Helper;
};

} // namespace Ostrel

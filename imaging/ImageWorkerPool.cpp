/*
 * Runs a loop's tasks on the calling thread and on long-lived workers, started as loops need them.
 * The caller publishes the loop's fields and raises the round number under m_Lock, wakes the
 * workers, then draws task numbers from the same shared counter as they do. It waits until m_Busy
 * is back at 0 before it leaves the round, so the fields are not rewritten while a worker still
 * reads them.
 */
#include "imaging/ImageWorkerPool.h"

#include <algorithm>
#include <memory>
#include <system_error>

namespace Ostrel {

namespace {

// 0 on a thread that is no worker of the pool; a worker's number from 1 on.
thread_local int t_WorkerIndex = 0;

int DefaultThreads()
{
    return std::max(1, int(std::thread::hardware_concurrency()));
}

} // namespace

CImageWorkerPool::CImageWorkerPool()
    : m_Threads(DefaultThreads())
{
}

CImageWorkerPool::~CImageWorkerPool()
{
    {
        // Set under the lock so that a worker between testing its condition and going to sleep
        // cannot miss the wake-up.
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Stop = true;
    }
    m_Wake.notify_all();
    for (std::thread& worker : m_Workers)
        worker.join();
}

int CImageWorkerPool::getThreadNum() const
{
    return t_WorkerIndex;
}

int CImageWorkerPool::getNumThreads() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Threads;
}

int CImageWorkerPool::setNumThreads(int threads)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    const int previous = m_Threads;
    m_Threads = threads > 0 ? threads : DefaultThreads();
    return previous;
}

int CImageWorkerPool::GetStartedWorkers()
{
    std::lock_guard<std::mutex> guard(m_RunLock);
    return int(m_Workers.size());
}

void CImageWorkerPool::StartWorkers(std::size_t wanted)
{
    while (m_Workers.size() < wanted) {
        try {
            const int index = int(m_Workers.size()) + 1;
            // No round is running: the worker waits for the next one.
            m_Workers.emplace_back(&CImageWorkerPool::WorkerMain, this, index, m_Round);
        } catch (const std::system_error&) {
            return;
        } catch (const std::bad_alloc&) {
            return;
        }
    }
}

void CImageWorkerPool::parallel_for(int tasks, FN_parallel_for_body_cb_t body, void* data)
{
    std::unique_lock<std::mutex> running(m_RunLock, std::try_to_lock);
    if (!running || tasks <= 1 || getNumThreads() <= 1 || t_WorkerIndex != 0) {
        body(0, tasks, data);
        return;
    }
    // The caller takes tasks too, so one worker fewer is needed: 3 tasks with 8 threads allowed
    // ask for 2 workers.
    StartWorkers(std::size_t(std::min(getNumThreads(), tasks) - 1));
    if (m_Workers.empty()) {
        body(0, tasks, data);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Body = body;
        m_Data = data;
        m_Tasks = tasks;
        m_Next = 0;
        m_Failed = false;
        m_Failure = nullptr;
        // Every started worker is counted, even one that will find no task left, because each
        // wakes for the round and lowers the count once.
        m_Busy = int(m_Workers.size());
        ++m_Round;
    }
    m_Wake.notify_all();
    RunTasks();
    std::exception_ptr failure;
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Done.wait(lock, [this] { return m_Busy == 0; });
        failure = m_Failure;
        m_Failure = nullptr;
        m_Body = nullptr;
    }
    if (failure)
        std::rethrow_exception(failure);
}

// Each draw from m_Next gives a number to one thread only: with 3 tasks the threads draw 0, 1 and
// 2 between them, and a draw of 3 or more ends that thread's part.
void CImageWorkerPool::RunTasks()
{
    // The loop's fields stay as they are until every worker has left this round.
    for (int task = m_Next++; task < m_Tasks && !m_Failed; task = m_Next++) {
        try {
            m_Body(task, task + 1, m_Data);
        } catch (...) {
            std::lock_guard<std::mutex> guard(m_Lock);
            if (!m_Failure)
                m_Failure = std::current_exception();
            // Keeps the other threads from beginning further tasks; those already begun run to
            // their end.
            m_Failed = true;
            return;
        }
    }
}

void CImageWorkerPool::WorkerMain(int index, std::uint64_t seenRound)
{
    t_WorkerIndex = index;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_Lock);
            m_Wake.wait(lock, [&] { return m_Stop || m_Round != seenRound; });
            if (m_Stop)
                return;
            seenRound = m_Round;
        }
        RunTasks();
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            --m_Busy;
        }
        m_Done.notify_one();
    }
}

void UseImageWorkerPool()
{
    cv::parallel::setParallelForBackend(std::make_shared<CImageWorkerPool>());
}

} // namespace Ostrel

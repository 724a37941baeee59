#pragma once
// The image library's parallel loops, run by workers whose start is checked. The library's own
// back end starts its workers from inside other workers, where a thread that cannot be made (no
// address space left for its stack) ends the process. Here only the thread that runs a loop
// starts workers; one that cannot be started is simply not there, and the loop's tasks run on
// the workers that are, the calling thread among them. An exception that a task throws (a
// failed allocation) reaches the caller of the loop, after every worker has left it.
//
// Any thread may run a loop; a second loop while one runs runs on its own caller.

#include <opencv2/core/parallel/parallel_backend.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace Ostrel {

class CImageWorkerPool final : public cv::parallel::ParallelForAPI
{
public:
    CImageWorkerPool();
    ~CImageWorkerPool() override;

    void parallel_for(int tasks, FN_parallel_for_body_cb_t body, void* data) override;
    int getThreadNum() const override;
    int getNumThreads() const override;
    int setNumThreads(int threads) override;
    const char* getName() const override { return "checked workers"; }

    // The workers that have been started so far.
    int GetStartedWorkers();

private:
    // Starts workers until there are the given number, or until one cannot be started.
    void StartWorkers(std::size_t wanted);
    void WorkerMain(int index, std::uint64_t seenRound);
    void RunTasks();

    std::mutex m_RunLock; // held by the thread that runs a loop
    mutable std::mutex m_Lock; // guards the fields below but the counters
    std::condition_variable m_Wake;
    std::condition_variable m_Done;
    std::vector<std::thread> m_Workers;
    int m_Threads;
    bool m_Stop = false;
    std::uint64_t m_Round = 0;
    int m_Busy = 0;
    FN_parallel_for_body_cb_t m_Body = nullptr;
    void* m_Data = nullptr;
    int m_Tasks = 0;
    std::exception_ptr m_Failure;
    std::atomic<int> m_Next{0};
    std::atomic<bool> m_Failed{false};
};

// Makes the image library run its parallel loops on a CImageWorkerPool. Call once at start-up,
// from the main thread, before any image work.
void UseImageWorkerPool();

} // namespace Ostrel

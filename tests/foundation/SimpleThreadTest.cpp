#include "foundation/SimpleThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using Ostrel::CSimpleThread;

namespace {

using namespace std::chrono_literals;

// A target whose Work blocks until released and counts its calls and completions.
class Worker
{
public:
    void Work()
    {
        ++m_Started;
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Released.wait(lock, [this] { return m_Open; });
        }
        // Last: once it is counted, the worker may go.
        ++m_Finished;
    }

    void Other() { ++m_OtherCalls; }

    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Open = true;
        }
        m_Released.notify_all();
    }

    template <class Predicate>
    static bool WaitFor(Predicate predicate)
    {
        for (int i = 0; i < 500; ++i) {
            if (predicate())
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return predicate();
    }

    std::atomic<int> m_Started{0};
    std::atomic<int> m_Finished{0};
    std::atomic<int> m_OtherCalls{0};

private:
    std::mutex m_Mutex;
    std::condition_variable m_Released;
    bool m_Open = false;
};

} // namespace

TEST(SimpleThread, RunWhileRunningDoesNothing)
{
    Worker worker;
    CSimpleThread<Worker> thread(false);
    thread.Run(&worker, &Worker::Work);
    ASSERT_TRUE(Worker::WaitFor([&] { return worker.m_Started == 1; }));
    thread.Run(&worker, &Worker::Other);
    thread.Run(&worker, &Worker::Work);
    worker.Release();
    ASSERT_TRUE(Worker::WaitFor([&] { return worker.m_Finished == 1; }));
    EXPECT_EQ(worker.m_Started, 1);
    EXPECT_EQ(worker.m_OtherCalls, 0);
}

TEST(SimpleThread, AFinishedRunAllowsTheNextAndStopDoesNothing)
{
    // A run that Stop gives up may call the worker after the test has ended, so the worker
    // lives as long as the program.
    static Worker worker;
    CSimpleThread<Worker> thread(true);
    thread.Run(&worker, &Worker::Other);
    // The running flag clears when the function returns; Run then starts again.
    ASSERT_TRUE(Worker::WaitFor([&] {
        thread.Run(&worker, &Worker::Other);
        return worker.m_OtherCalls >= 2;
    }));
    ASSERT_TRUE(Worker::WaitFor([&] {
        thread.Stop();
        thread.Run(&worker, &Worker::Other);
        return worker.m_OtherCalls >= 3;
    }));
}

TEST(SimpleThread, DestructorWithoutStopWaitsForTheRun)
{
    Worker worker;
    std::thread releaser;
    {
        CSimpleThread<Worker> thread;
        thread.Run(&worker, &Worker::Work);
        ASSERT_TRUE(Worker::WaitFor([&] { return worker.m_Started == 1; }));
        releaser = std::thread([&] {
            std::this_thread::sleep_for(50ms);
            worker.Release();
        });
    }
    EXPECT_EQ(worker.m_Finished, 1);
    releaser.join();
}

TEST(SimpleThread, StopGivesTheRunUpAndALaterRunStartsAtOnce)
{
    auto first = std::make_shared<Worker>();
    Worker second;
    CSimpleThread<Worker> thread(false);
    thread.Run(first.get(), &Worker::Work);
    ASSERT_TRUE(Worker::WaitFor([&] { return first->m_Started == 1; }));
    thread.Stop();

    thread.Run(&second, &Worker::Work);
    ASSERT_TRUE(Worker::WaitFor([&] { return second.m_Started == 1; }));
    // The abandoned run ending must not clear the running flag of the current one.
    first->Release();
    ASSERT_TRUE(Worker::WaitFor([&] { return first->m_Finished == 1; }));
    std::this_thread::sleep_for(50ms);
    thread.Run(&second, &Worker::Other);
    EXPECT_EQ(second.m_OtherCalls, 0);
    second.Release();
    ASSERT_TRUE(Worker::WaitFor([&] { return second.m_Finished == 1; }));
}

TEST(SimpleThread, AnAbandonedRunOutlivesTheThreadObject)
{
    // The target outlives the run, as a target of an abandoned run must.
    auto worker = std::make_shared<Worker>();
    {
        CSimpleThread<Worker> thread(true);
        thread.Run(worker.get(), &Worker::Work);
        ASSERT_TRUE(Worker::WaitFor([&] { return worker->m_Started == 1; }));
    } // stop-on-destroy: given up, not waited for
    EXPECT_EQ(worker->m_Finished, 0);
    worker->Release();
    ASSERT_TRUE(Worker::WaitFor([&] { return worker->m_Finished == 1; }));
    // Let the thread clear its running flag in the shared state after the object is gone.
    std::this_thread::sleep_for(100ms);
}

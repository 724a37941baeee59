// The image library's loops on workers whose start is checked: a loop gives the same answer
// whether its workers start or not one of them can, and what a task throws on a worker (a failed
// allocation, the library's own "insufficient memory") reaches the loop's caller.

#include "imaging/ImageWorkerPool.h"
#include "support/FailingThreadStart.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <new>
#include <thread>
#include <vector>

using Ostrel::CImageWorkerPool;

namespace {

struct FailingStarts
{
    explicit FailingStarts(bool fail) { FailingThreadStart::Fail(fail); }
    ~FailingStarts() { FailingThreadStart::Fail(false); }
};

// Runs the pool's loop over tasks, each task writing its square to its own slot.
std::vector<long> Squares(CImageWorkerPool& pool, int tasks)
{
    std::vector<long> squares(std::size_t(tasks), -1);
    auto body = [](int start, int end, void* data) {
        auto& out = *static_cast<std::vector<long>*>(data);
        for (int i = start; i < end; ++i)
            out[std::size_t(i)] = long(i) * i;
    };
    pool.parallel_for(tasks, body, &squares);
    return squares;
}

} // namespace

TEST(ImageWorkerPool, ALoopGivesTheSameAnswerWhetherItsWorkersStartOrNot)
{
    if (!FailingThreadStart::Available())
        GTEST_SKIP() << "the address sanitizer starts threads through its own pthread_create";
    std::vector<long> expected(1000);
    for (int i = 0; i < 1000; ++i)
        expected[std::size_t(i)] = long(i) * i;
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "no worker can start" : "workers start");
        const FailingStarts failing(fail);
        CImageWorkerPool pool;
        pool.setNumThreads(4);
        EXPECT_EQ(Squares(pool, 1000), expected);
        EXPECT_EQ(pool.GetStartedWorkers(), fail ? 0 : 3);
        // Starts that fail later leave the workers there are at work.
        FailingThreadStart::Fail(true);
        pool.setNumThreads(8);
        EXPECT_EQ(Squares(pool, 1000), expected);
    }
}

TEST(ImageWorkerPool, WhatATaskThrowsReachesTheCallerAndTheNextLoopRuns)
{
    CImageWorkerPool pool;
    pool.setNumThreads(4);
    struct Throw
    {
        std::atomic<bool> workerRan{false};
        std::thread::id caller = std::this_thread::get_id();
        bool libraryError = false;
    };
    for (const bool libraryError : {false, true}) {
        Throw state;
        state.libraryError = libraryError;
        // The caller's task waits for a worker's, which throws: the failure comes from a worker.
        auto body = [](int, int, void* data) {
            auto& s = *static_cast<Throw*>(data);
            if (std::this_thread::get_id() == s.caller) {
                for (int wait = 0; wait < 5000 && !s.workerRan; ++wait)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return;
            }
            s.workerRan = true;
            if (s.libraryError)
                CV_Error(cv::Error::StsNoMem, "Insufficient memory");
            throw std::bad_alloc();
        };
        if (libraryError) {
            try {
                pool.parallel_for(400, body, &state);
                ADD_FAILURE() << "nothing was thrown";
            } catch (const cv::Exception& error) {
                EXPECT_EQ(error.code, cv::Error::StsNoMem);
            }
        } else {
            EXPECT_THROW(pool.parallel_for(400, body, &state), std::bad_alloc);
        }
        EXPECT_TRUE(state.workerRan);
    }
    std::vector<long> expected(100);
    for (int i = 0; i < 100; ++i)
        expected[std::size_t(i)] = long(i) * i;
    EXPECT_EQ(Squares(pool, 100), expected);
}

// The library's own operations through the pool: a blur of a large image is the same with
// workers as on the calling thread alone.
TEST(ImageWorkerPool, TheLibrarysOperationsGiveTheSameImageWithoutWorkers)
{
    if (!FailingThreadStart::Available())
        GTEST_SKIP() << "the address sanitizer starts threads through its own pthread_create";
    Ostrel::UseImageWorkerPool();
    cv::Mat source(2000, 1500, CV_8UC1);
    cv::randu(source, 0, 256);
    cv::Mat withWorkers;
    cv::GaussianBlur(source, withWorkers, cv::Size(9, 9), 3.0);
    cv::Mat alone;
    {
        // A new pool, which has no worker yet and can start none.
        const FailingStarts failing(true);
        Ostrel::UseImageWorkerPool();
        cv::GaussianBlur(source, alone, cv::Size(9, 9), 3.0);
        // The library's loops run on the pool: with no worker to start, on the caller alone.
        std::atomic<int> elsewhere{0};
        const std::thread::id caller = std::this_thread::get_id();
        cv::parallel_for_(cv::Range(0, 64), [&](const cv::Range&) {
            if (std::this_thread::get_id() != caller)
                ++elsewhere;
        });
        EXPECT_EQ(elsewhere.load(), 0);
    }
    Ostrel::UseImageWorkerPool();
    EXPECT_EQ(cv::norm(withWorkers, alone, cv::NORM_INF), 0.0);
}

/*
 * Checks the stepping of a progress monitor and the life cycle of an algorithm: running on the
 * caller's thread or a worker, stopping, being given up and being deleted. The test algorithm
 * behaves in one of four ways and writes what happened into a shared record, which the tests read
 * even after the algorithm is gone. Because a worker changes that state at its own pace, tests
 * poll for it with a deadline. A stubborn run blocks until the test sets the record's promise, so
 * each test that starts one has to release it before it can finish.
 */
#include "foundation/Algorithm.h"
#include "foundation/Exceptions.h"
#include "foundation/Parameter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Ostrel;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Makes these base members callable from the tests.
class SteppingMonitor : public CProgressMonitor
{
public:
    using CProgressMonitor::InitDefault;
    using CProgressMonitor::Reset;
    using CProgressMonitor::SetMax;
    using CProgressMonitor::SetMin;
    using CProgressMonitor::SetStep;
};

TEST(ProgressMonitorTest, StepAdvancesAndStopsAtTheMaximum)
{
    SteppingMonitor monitor;
    monitor.SetStep(30);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        monitor.Step();
        seen.push_back(monitor.GetProgress());
    }
    // The fourth step would reach 120 and is cut to the default maximum of 100.
    EXPECT_EQ(seen, (std::vector<int>{30, 60, 90, 100}));

    monitor.SetMin(10);
    monitor.Reset();
    EXPECT_EQ(monitor.GetProgress(), 10);
    monitor.SetMax(15);
    monitor.Step();
    // From 10 a step of 30 would give 40, but the new maximum of 15 holds it.
    EXPECT_EQ(monitor.GetProgress(), 15);

    // Must also undo the minimum of 10 and the step of 30 set above.
    monitor.InitDefault();
    EXPECT_EQ(monitor.GetProgress(), 0);
    EXPECT_EQ(monitor.GetMin(), 0);
    EXPECT_EQ(monitor.GetStep(), 1);
}

// What a test algorithm's run did, kept apart from the algorithm so that it can be read after
// the algorithm is gone.
struct RunRecord
{
    // Atomic because the worker writes these fields while the test thread reads them.
    std::atomic<bool> started{false};
    std::atomic<bool> sawStopSignal{false};
    std::atomic<bool> ended{false};
    std::atomic<bool> destroyed{false};
    // The value -1 tells a run that has not started from one that started at progress 0.
    std::atomic<int> progressAtStart{-1};
    std::atomic<bool> runningInside{false};
    // The run ends when this is set (the stubborn algorithm) or on the stop signal (the
    // cooperative one).
    std::promise<void> release;
    // Built from the promise, so it must be declared after it. The promise can be set just once;
    // from then on each wait returns at once, which lets a stubborn algorithm run a second time
    // without blocking.
    std::shared_future<void> released{release.get_future().share()};
};

class TestAlgorithm : public CAlgorithm
{
public:
    enum class Kind { Quick, Cooperative, Stubborn, Throwing };

    TestAlgorithm(Kind kind, std::shared_ptr<RunRecord> record)
        : m_Kind(kind), m_Record(std::move(record))
    {
    }
    TestAlgorithm(Kind kind, std::shared_ptr<RunRecord> record, const char* name)
        : CAlgorithm(name, "a test algorithm"), m_Kind(kind), m_Record(std::move(record))
    {
    }
    // Writes to the record during destruction, which is why the algorithm shares ownership of it.
    ~TestAlgorithm() override { m_Record->destroyed = true; }

    using CAlgorithm::AddParameter;
    using CAlgorithm::SetMin;

protected:
    // Success and the ended flag are set after the switch, so the throwing kind reaches neither.
    void DoRun() override
    {
        m_Record->started = true;
        m_Record->progressAtStart = GetProgress();
        m_Record->runningInside = IsRunning();
        switch (m_Kind) {
        case Kind::Quick:
            SetProgress(100);
            break;
        case Kind::Cooperative:
            while (!HasStopSignal())
                std::this_thread::sleep_for(milliseconds(5));
            m_Record->sawStopSignal = true;
            // Keeps the run going for a while after the signal, so that Stop really has to wait
            // for it.
            std::this_thread::sleep_for(milliseconds(80));
            break;
        case Kind::Stubborn:
            m_Record->released.wait();
            // Read after the release, so it tells whether a stop was signalled at any time before
            // the work was let go.
            m_Record->sawStopSignal = HasStopSignal();
            break;
        case Kind::Throwing:
            throw std::runtime_error("failed");
        }
        // A stubborn run gets here even after it was given up; the base class has to drop that
        // late success.
        SetSuccess(true);
        // Set while still inside the work, so IsRunning may be true for a moment longer. Tests
        // that need an idle algorithm check both.
        m_Record->ended = true;
    }

private:
    Kind m_Kind;
    std::shared_ptr<RunRecord> m_Record;
};

// Polls every 2 ms and gives up after 10 seconds, so a condition that fails to come true gives a
// failed check and not a hanging test. The predicate is tried first, so one that already holds
// returns without sleeping.
template <class Predicate>
bool WaitFor(Predicate predicate)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (!predicate()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(milliseconds(2));
    }
    return true;
}

TEST(AlgorithmTest, LogMessageNamesTheAlgorithmAndItsParameters)
{
    auto record = std::make_shared<RunRecord>();
    TestAlgorithm unnamed(TestAlgorithm::Kind::Quick, record);
    EXPECT_EQ(unnamed.GetLogMessage(), QStringLiteral("CAlgorithm"));
    EXPECT_EQ(unnamed.GetParameterCount(), 0);
    EXPECT_EQ(unnamed.GetParameter(0), nullptr);

    TestAlgorithm named(TestAlgorithm::Kind::Quick, record, "Smear");
    auto* distance = new CIntParameter(1, "distance", "", 5);
    auto* fourConnected = new CBoolParameter(2, "fourConnected", "", true);
    named.AddParameter(distance);
    named.AddParameter(fourConnected);
    EXPECT_EQ(named.GetLogMessage(), QStringLiteral("Smear distance=5 fourConnected=true"));
    EXPECT_EQ(named.GetParameterCount(), 2);
    EXPECT_EQ(named.GetParameter(1), fourConnected);
    EXPECT_EQ(named.GetParameter(2), nullptr);
    // Looks up by id, not by index: id 1 is the distance at index 0, while index 1 above is the
    // parameter with id 2.
    EXPECT_EQ(named.GetParams()->GetParamForId(1), distance);
    EXPECT_EQ(named.GetName(), QStringLiteral("Smear"));
    EXPECT_EQ(named.GetDescription(), QStringLiteral("a test algorithm"));
}

TEST(AlgorithmTest, DefaultsOfTheVirtualOperations)
{
    TestAlgorithm algorithm(TestAlgorithm::Kind::Quick, std::make_shared<RunRecord>());
    EXPECT_TRUE(algorithm.CanRun());
    EXPECT_EQ(QString::fromUtf16(algorithm.GetRunButtonLabel()), QStringLiteral("Run"));
    EXPECT_FALSE(algorithm.IsStoppable());
    EXPECT_FALSE(algorithm.IsRunning());
    EXPECT_FALSE(algorithm.IsSuccess());
    EXPECT_EQ(algorithm.GetProgress(), 0);
}

TEST(AlgorithmTest, RunWorksOnTheCallingThreadAndCanBeRepeated)
{
    auto record = std::make_shared<RunRecord>();
    TestAlgorithm algorithm(TestAlgorithm::Kind::Quick, record);
    // Leaves stale progress and a stop signal behind. Run must go back to the minimum of 7 and
    // clear the signal before the work starts.
    algorithm.SetMin(7);
    algorithm.SetProgress(50);
    algorithm.SendStopSignal();
    algorithm.Run();
    EXPECT_EQ(record->progressAtStart, 7);
    EXPECT_TRUE(record->runningInside);
    EXPECT_FALSE(algorithm.IsRunning());
    EXPECT_FALSE(algorithm.HasStopSignal());
    EXPECT_TRUE(algorithm.IsSuccess());
    EXPECT_EQ(algorithm.GetProgress(), 100);

    // Still true from the first run, so it is cleared to prove that the second one did its work.
    record->ended = false;
    algorithm.Run();
    EXPECT_TRUE(record->ended);
}

TEST(AlgorithmTest, WorkThatThrowsLeavesTheAlgorithmIdle)
{
    auto record = std::make_shared<RunRecord>();
    TestAlgorithm algorithm(TestAlgorithm::Kind::Throwing, record);
    EXPECT_THROW(algorithm.Run(), std::runtime_error);
    EXPECT_FALSE(algorithm.IsRunning());

    // On the calling thread the exception reaches the caller. On a worker it must be caught there,
    // since an exception leaving a std::thread ends the process.
    algorithm.RunAsync();
    EXPECT_TRUE(WaitFor([&] { return !algorithm.IsRunning(); }));
    EXPECT_FALSE(algorithm.IsSuccess());
    CAlgorithm* heap = new TestAlgorithm(TestAlgorithm::Kind::Throwing, record);
    heap->RunAsync();
    // The run may be in progress or already over here; the algorithm has to be destroyed in both
    // cases.
    CAlgorithm::Delete(heap);
    EXPECT_TRUE(WaitFor([&] { return record->destroyed.load(); }));
}

TEST(AlgorithmTest, StartingARunningAlgorithmThrows)
{
    auto record = std::make_shared<RunRecord>();
    TestAlgorithm algorithm(TestAlgorithm::Kind::Stubborn, record);
    algorithm.RunAsync();
    // Must hold as soon as RunAsync returns, whether or not the worker has begun its work.
    EXPECT_TRUE(algorithm.IsRunning());
    try {
        algorithm.RunAsync();
        ADD_FAILURE() << "no exception";
    } catch (const CBaseException& e) {
        EXPECT_STREQ(e.GetMsg(), "Algorithm already running");
    }
    record->release.set_value();
    EXPECT_TRUE(WaitFor([&] { return !algorithm.IsRunning(); }));
    EXPECT_TRUE(algorithm.IsSuccess());
    // The refused second start must not have signalled a stop to the run in progress.
    EXPECT_FALSE(record->sawStopSignal);
    // A finished algorithm runs again.
    record->ended = false;
    algorithm.RunAsync();
    EXPECT_TRUE(WaitFor([&] { return record->ended.load() && !algorithm.IsRunning(); }));
}

TEST(AlgorithmTest, CooperativeAlgorithmStopsWithinItsWait)
{
    auto record = std::make_shared<RunRecord>();
    TestAlgorithm algorithm(TestAlgorithm::Kind::Cooperative, record);
    // Stopped right after the start: the stop signal must not be lost to the thread's start.
    algorithm.RunAsync();
    const Clock::time_point start = Clock::now();
    algorithm.Stop(2000);
    const auto took = Clock::now() - start;
    EXPECT_FALSE(algorithm.IsRunning());
    EXPECT_TRUE(record->ended);
    EXPECT_TRUE(algorithm.IsSuccess()) << "the run ended by itself, it was not given up";
    EXPECT_TRUE(algorithm.HasStopSignal());
    // The work sleeps 80 ms after it sees the signal, so Stop cannot return sooner. Staying below
    // 1000 ms shows that it returns when the work ends and does not use up its 2000 ms.
    EXPECT_GE(took, milliseconds(80));
    EXPECT_LT(took, milliseconds(1000));
}

TEST(AlgorithmTest, StopOnAnIdleAlgorithmDoesNothing)
{
    TestAlgorithm algorithm(TestAlgorithm::Kind::Quick, std::make_shared<RunRecord>());
    const Clock::time_point start = Clock::now();
    algorithm.Stop(500);
    EXPECT_LT(Clock::now() - start, milliseconds(50));
    // A stop without a run leaves no signal behind, and the 500 ms are not waited out.
    EXPECT_FALSE(algorithm.HasStopSignal());
    EXPECT_FALSE(algorithm.IsRunning());
}

// An algorithm that ignores the stop signal is given up after the wait (or at once with a wait
// of 0): it reads as idle, its late success is dropped, it cannot be started again before its
// work returns, and Delete leaves it to the worker, which deletes it after its work.
class GivenUpTest : public ::testing::TestWithParam<int>
{
};

TEST_P(GivenUpTest, StubbornAlgorithmIsGivenUpAndDeletedByItsWorker)
{
    const int wait = GetParam();
    auto record = std::make_shared<RunRecord>();
    CAlgorithm* algorithm = new TestAlgorithm(TestAlgorithm::Kind::Stubborn, record);
    algorithm->RunAsync();
    // Makes sure the worker is inside the blocking work before the stop, and not still starting.
    ASSERT_TRUE(WaitFor([&] { return record->started.load(); }));

    const Clock::time_point start = Clock::now();
    algorithm->Stop(wait);
    const auto took = Clock::now() - start;
    EXPECT_GE(took, milliseconds(wait));
    // The slack of 500 ms allows for scheduling: with a wait of 120 the call may take from 120 to
    // under 620 ms.
    EXPECT_LT(took, milliseconds(wait + 500));
    EXPECT_FALSE(algorithm->IsRunning());
    EXPECT_FALSE(record->ended);

    // Idle to IsRunning does not mean free to start: both ways of running are refused while the
    // old work is still inside.
    EXPECT_THROW(algorithm->RunAsync(), CBaseException);
    EXPECT_THROW(algorithm->Run(), CBaseException);

    // From here on the pointer belongs to the worker and must not be used; the rest is read from
    // the record.
    CAlgorithm::Delete(algorithm);
    EXPECT_FALSE(record->destroyed) << "deleted under a running thread";
    record->release.set_value();
    EXPECT_TRUE(WaitFor([&] { return record->destroyed.load(); }));
    EXPECT_TRUE(record->ended);
    // The signal has to stay up after the give-up, since the work looks at it only after its
    // release.
    EXPECT_TRUE(record->sawStopSignal);
}

INSTANTIATE_TEST_SUITE_P(Waits, GivenUpTest, ::testing::Values(0, 120));

TEST(AlgorithmTest, GivenUpRunDropsItsSuccessAndTheAlgorithmRunsAgainAfterIt)
{
    auto record = std::make_shared<RunRecord>();
    TestAlgorithm algorithm(TestAlgorithm::Kind::Stubborn, record);
    algorithm.RunAsync();
    algorithm.Stop(60);
    record->release.set_value();
    ASSERT_TRUE(WaitFor([&] { return record->ended.load(); }));
    // The work reports its success before it sets the ended flag, so by now the late success has
    // come in and been refused.
    EXPECT_FALSE(algorithm.IsSuccess());

    // The given-up worker leaves the algorithm shortly after its work returned.
    record->ended = false;
    // RunAsync throws until the old worker has left, so starting is retried. The first start that
    // succeeds ends the polling, so just one new run begins.
    ASSERT_TRUE(WaitFor([&] {
        try {
            algorithm.RunAsync();
            return true;
        } catch (const CBaseException&) {
            return false;
        }
    }));
    EXPECT_TRUE(WaitFor([&] { return record->ended.load() && !algorithm.IsRunning(); }));
    // The give-up concerns the old run alone; the success of the new one counts.
    EXPECT_TRUE(algorithm.IsSuccess());
}

TEST(AlgorithmTest, GivenUpSynchronousRunBlocksNewRunsUntilItReturns)
{
    auto record = std::make_shared<RunRecord>();
    TestAlgorithm algorithm(TestAlgorithm::Kind::Stubborn, record);
    // Run blocks its caller until the work is released, so it needs a thread of its own while the
    // test stops it.
    std::thread caller([&algorithm] { algorithm.Run(); });
    ASSERT_TRUE(WaitFor([&] { return record->started.load(); }));
    algorithm.Stop(60);
    EXPECT_FALSE(algorithm.IsRunning());
    EXPECT_THROW(algorithm.RunAsync(), CBaseException);
    record->release.set_value();
    // After the join Run has returned, so the next start needs no retrying. The promise is already
    // set and the second run passes straight through.
    caller.join();
    EXPECT_FALSE(algorithm.IsSuccess());
    algorithm.Run();
    EXPECT_TRUE(algorithm.IsSuccess());
}

TEST(AlgorithmTest, DeleteOfAnIdleAlgorithmDeletesAtOnce)
{
    auto record = std::make_shared<RunRecord>();
    CAlgorithm* algorithm = new TestAlgorithm(TestAlgorithm::Kind::Quick, record);
    algorithm->RunAsync();
    ASSERT_TRUE(WaitFor([&] { return !algorithm->IsRunning(); }));
    // The worker may still be on its way out; Delete is right either way.
    CAlgorithm::Delete(algorithm);
    EXPECT_TRUE(WaitFor([&] { return record->destroyed.load(); }));

    auto never = std::make_shared<RunRecord>();
    CAlgorithm::Delete(new TestAlgorithm(TestAlgorithm::Kind::Quick, never));
    // Checked without waiting: an algorithm that was not run has no worker, so Delete destroys it
    // before returning.
    EXPECT_TRUE(never->destroyed);
    // Null must be accepted.
    CAlgorithm::Delete(nullptr);
}

} // namespace

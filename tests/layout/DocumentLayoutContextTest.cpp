/*
 * Tests how a layout context passes layout events to its registered listeners, and how it holds
 * its id register, default values and temporary pointers. A test registers listeners, triggers a
 * notification on the context, then reads what the listeners stored or the order in which they
 * entered a common log. Listeners are registered by address and live in the test's own variables,
 * so they must not move while registered. Default values are static and outlive a test, so a test
 * that sets them has to clear them again.
 */
#include "layout/DocumentChangeListener.h"
#include "layout/DocumentLayoutContext.h"

#include "foundation/ParameterMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace Ostrel;

namespace {

// Reads the inherited temporary pointers directly, so a test sees exactly what the setters and the
// reset left in them.
class TestLayoutContext : public CDocumentLayoutContext
{
public:
    explicit TestLayoutContext(CDocumentLayout* layout = nullptr) : CDocumentLayoutContext(layout)
    {
    }

    CTextLine* TempTextLine() const { return m_TempTextLine; }
    CWord* TempWord() const { return m_TempWord; }
};

// Records every call in a shared log; an optional action runs inside each call.
class RecordingListener : public CDocumentChangeListener
{
public:
    void DocumentRegionRemoved(CRegion* object) override { Record("removed", object); }
    void DocumentLayoutDeleted(CDocumentLayout* layout) override
    {
        deletedLayout = layout;
        Record("deleted", nullptr);
    }
    void DocumentRegionAdded(CRegion* object) override { Record("added", object); }

    // Stores the event before running the action, so a listener that unregisters itself in its
    // action is still in the log for that call.
    void Record(const char* what, CRegion* object)
    {
        lastEvent = what;
        lastObject = object;
        if (log != nullptr)
            log->push_back(this);
        if (action)
            action();
    }

    std::vector<const RecordingListener*>* log = nullptr;
    std::function<void()> action;
    const char* lastEvent = nullptr;
    CRegion* lastObject = nullptr;
    CDocumentLayout* deletedLayout = nullptr;
};

// Listens to removals only.
class RemovalListener : public CDocumentChangeListener
{
public:
    void DocumentRegionRemoved(CRegion*) override { ++removals; }
    void DocumentLayoutDeleted(CDocumentLayout*) override {}
    int removals = 0;
};

} // namespace

TEST(DocumentLayoutContextTest, ListenersAreASetCalledInAscendingAddressOrder)
{
    TestLayoutContext context;
    std::vector<const RecordingListener*> log;
    // Array elements have ascending addresses, so the index order is the order the calls must come
    // in.
    RecordingListener listeners[3];
    for (RecordingListener& listener : listeners)
        listener.log = &log;
    // Added as 2, 0, 1 and 0 again: insertion order would log 2 first, and a container that kept
    // duplicates would log four calls.
    context.AddListener(&listeners[2]);
    context.AddListener(&listeners[0]);
    context.AddListener(&listeners[1]);
    context.AddListener(&listeners[0]);

    auto* object = reinterpret_cast<CRegion*>(&log);
    context.NotifyAddedRegion(object);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], &listeners[0]);
    EXPECT_EQ(log[1], &listeners[1]);
    EXPECT_EQ(log[2], &listeners[2]);
    EXPECT_STREQ(listeners[1].lastEvent, "added");
    EXPECT_EQ(listeners[1].lastObject, object);

    context.RemoveListener(&listeners[1]);
    context.RemoveListener(&listeners[1]);
    log.clear();
    context.NotifyRemoveRegion(object);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_STREQ(listeners[0].lastEvent, "removed");
    // Still the event of the first notification, since this listener was removed before the
    // second.
    EXPECT_STREQ(listeners[1].lastEvent, "added");
}

TEST(DocumentLayoutContextTest, LayoutDeletionNamesTheLayoutGivenAtConstruction)
{
    int token = 0;
    auto* layout = reinterpret_cast<CDocumentLayout*>(&token);
    TestLayoutContext context(layout);
    RecordingListener listener;
    context.AddListener(&listener);
    context.NotifyDeleteDocumentLayout();
    EXPECT_EQ(listener.deletedLayout, layout);
}

TEST(DocumentLayoutContextTest, ListenerWithoutAddedOperationIgnoresAdditions)
{
    TestLayoutContext context;
    RemovalListener listener;
    context.AddListener(&listener);
    // Reaches the base class's own DocumentRegionAdded, which RemovalListener does not override,
    // so the count stays 0.
    context.NotifyAddedRegion(nullptr);
    EXPECT_EQ(listener.removals, 0);
    context.NotifyRemoveRegion(nullptr);
    EXPECT_EQ(listener.removals, 1);
}

// A listener that unregisters itself or another during the call: no other listener is skipped,
// a listener removed before its turn is not called, one added meanwhile waits for the next call.
TEST(DocumentLayoutContextTest, ListenersMayChangeTheSetWhileNotified)
{
    TestLayoutContext context;
    std::vector<const RecordingListener*> log;
    RecordingListener listeners[5];
    for (RecordingListener& listener : listeners) {
        listener.log = &log;
        context.AddListener(&listener);
    }
    // A separate object whose address may lie before or after the array; in either case it must
    // stay silent during the call that adds it.
    RecordingListener late;
    late.log = &log;
    listeners[1].action = [&] { context.RemoveListener(&listeners[1]); };
    listeners[2].action = [&] {
        context.RemoveListener(&listeners[0]);
        context.RemoveListener(&listeners[3]);
        context.AddListener(&late);
    };

    // 0 logs, 1 logs and leaves, 2 logs, drops 0 and 3 and adds late, 4 logs: four entries, with 3
    // gone before its turn.
    context.NotifyRemoveRegion(nullptr);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], &listeners[0]);
    EXPECT_EQ(log[1], &listeners[1]);
    EXPECT_EQ(log[2], &listeners[2]);
    EXPECT_EQ(log[3], &listeners[4]);

    listeners[2].action = nullptr;
    log.clear();
    // The set is now 2, 4 and late. Only the presence of late is checked, as its place in the
    // order depends on its address.
    context.NotifyRemoveRegion(nullptr);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(std::count(log.begin(), log.end(), &late), 1);
}

// A run's worker notifies while the GUI thread adds and removes windows' listeners: the set is
// never walked while it changes, and a listener in the set throughout hears every notification.
TEST(DocumentLayoutContextTest, ListenersChangedWhileAnotherThreadNotifies)
{
    TestLayoutContext context;
    std::atomic<int> heard{0};
    RecordingListener steady;
    steady.action = [&heard] { ++heard; };
    context.AddListener(&steady);
    std::vector<RecordingListener> coming(64);
    constexpr int NOTIFICATIONS = 100000;
    std::thread worker([&context] {
        for (int i = 0; i < NOTIFICATIONS; ++i)
            context.NotifyAddedRegion(nullptr);
    });
    for (int round = 0; round < 1000; ++round)
        for (RecordingListener& listener : coming) {
            context.AddListener(&listener);
            context.RemoveListener(&listener);
        }
    // Joining first ensures that all notifications are over before the count is read and the
    // listeners go out of scope.
    worker.join();
    EXPECT_EQ(heard.load(), NOTIFICATIONS);
}

TEST(DocumentLayoutContextTest, RegisterDefaultValuesAndTemporaryPointers)
{
    TestLayoutContext context;
    ASSERT_NE(context.GetIdRegister(), nullptr);
    EXPECT_EQ(context.GetIdRegister()->CreateId(nullptr), CUniString("r0"));

    // Holds only if no earlier test in the same process left default values set.
    EXPECT_EQ(CDocumentLayoutContext::GetDefaultValues(), nullptr);
    CParameterMap defaults;
    CDocumentLayoutContext::SetDefaultValues(&defaults);
    EXPECT_EQ(CDocumentLayoutContext::m_DefaultValues, &defaults);
    // The static pointer would otherwise outlive the local defaults.
    CDocumentLayoutContext::SetDefaultValues(nullptr);

    int line = 0;
    int word = 0;
    context.SetTempTextLine(reinterpret_cast<CTextLine*>(&line));
    context.SetTempWord(reinterpret_cast<CWord*>(&word));
    EXPECT_EQ(context.TempTextLine(), reinterpret_cast<CTextLine*>(&line));
    EXPECT_EQ(context.TempWord(), reinterpret_cast<CWord*>(&word));
    context.ResetTempRegions();
    EXPECT_EQ(context.TempTextLine(), nullptr);
    EXPECT_EQ(context.TempWord(), nullptr);
}

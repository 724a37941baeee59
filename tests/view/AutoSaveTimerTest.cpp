// The view's auto-save timer follows the interval setting in minutes: off for 0 or less, and an
// interval too long for a timer waits as long as a timer can, never wrapping round into a short
// one that would back the document up over and over.

#include "ViewFixture.h"

#include <QTimer>

#include <limits>

using AutoSaveTimerTest = ViewFixture;

TEST_F(AutoSaveTimerTest, TheIntervalIsTheSettingInMinutesAndNeverWrapsRound)
{
    constexpr int PARAM_AUTOSAVE_MINUTES = 101;
    constexpr int LONGEST = std::numeric_limits<int>::max();
    struct Case
    {
        int minutes;
        bool running;
        int interval;
    };
    const Case cases[] = {
        {5, true, 5 * 60000},
        {1, true, 60000},
        {0, false, 0},
        {-3, false, 0},
        {35791, true, 35791 * 60000},
        {35792, true, LONGEST},     // just beyond a timer's range: was a
                                    // negative interval
        {71583, true, LONGEST},     // was about 13 seconds
        {134217728, true, LONGEST}, // was 0: a backup at every pass of the event loop
    };
    // The settings window lets a typed value raise the upper limit: the setting is unbounded here.
    TestSupport::StandInHost host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        host.SetIntGuiParam(PARAM_AUTOSAVE_MINUTES, c.minutes);
        Ostrel::CDocumentView view(std::make_unique<Ostrel::CQuilloraDoc>(&host), nullptr);
        auto* timer = view.findChild<QTimer*>(QStringLiteral("timer_3"));
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->isActive(), c.running);
        if (c.running) {
            EXPECT_EQ(timer->interval(), c.interval);
        }
    }
}

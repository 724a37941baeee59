// A tool window's first place: beside the main window when the screen has room, shrunk to the
// room there or over other tool windows rather than over the page, else over the document area's
// right edge, below the ribbon; clear of the other tool windows when it can be, with its title
// bar on the screen. A remembered place is kept while it stays clear.

#include "app/ToolWindowPlacement.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Ostrel::FirstToolWindowPlace;
using Ostrel::RememberedToolWindowPlace;

// Each row compares the whole rectangle, so the right corner with the wrong size fails too. The
// minimum of 300 x 150 is the same for all rows: with a tool window down to y 790 beside the page,
// 1000 - 790 = 210 pixels are left, which is above 150, so 400 x 210 is expected there. When the
// strip beside the page is covered from top to bottom, nothing is shrunk and the window goes over
// the tool windows at full size.
TEST(ToolWindowPlacement, AFirstPlaceIsBesideTheDocumentsOnTheScreenAndClearOfTheOthers)
{
    // A main frame 1000 wide leaves 600 pixels at one side, enough for a frame of 400 but not for
    // two columns.
    const QRect wide(0, 0, 1600, 1000);
    // Too low for two windows under the area's top: 160 + 300 + 300 = 760 is more than 700, so the
    // search moves a column left, from 624 to 224.
    const QRect small(0, 0, 1024, 700);
    const QRect withPanel(0, 30, 1024, 670);
    const QRect maximised(0, 0, 1024, 700);
    // As wide as the screen, so no side has room, and the first place is right-aligned: 1024 - 400
    // = 624.
    const QRect maximisedArea(0, 160, 1024, 520);
    const QSize frame(400, 300);
    const struct
    {
        const char* name;
        QSize frame;
        QRect mainFrame;
        // Its top gives the first y to try, unless the available rectangle starts lower: an area
        // top of 10 under an available top of 30 gives 30.
        QRect area;
        QRect available;
        // When none is avoidable, the covered area decides: with the columns at 624 and 224 taken
        // down to y 460, a window at (0, 400) covers 176 x 60 pixels of them, while one at (624,
        // 400) would cover 400 x 60.
        std::vector<QRect> others;
        QPoint place;
        // The size when it is shrunk; none: its own.
        QSize shrunk = QSize();
    } cases[] = {
        {"room on the right",
         frame,
         QRect(0, 0, 1000, 720),
         QRect(1, 190, 998, 500),
         wide,
         {},
         QPoint(1000, 190)},
        {"room on the left only",
         frame,
         QRect(600, 0, 1000, 720),
         QRect(601, 190, 998, 500),
         wide,
         {},
         QPoint(200, 190)},
        {"no room beside: over the area's right edge",
         frame,
         maximised,
         maximisedArea,
         small,
         {},
         QPoint(624, 160)},
        {"below a tool window in the way",
         frame,
         QRect(0, 0, 1000, 720),
         QRect(1, 190, 998, 500),
         wide,
         {QRect(1000, 190, 400, 300)},
         QPoint(1000, 490)},
        {"no room below: the next column",
         frame,
         maximised,
         maximisedArea,
         small,
         {QRect(624, 160, 400, 300)},
         QPoint(224, 160)},
        {"every place taken: the first",
         frame,
         maximised,
         maximisedArea,
         small,
         {small},
         QPoint(624, 160)},
        {"no free place: the one that covers the least",
         frame,
         maximised,
         maximisedArea,
         small,
         {QRect(624, 160, 400, 300), QRect(224, 160, 400, 300)},
         QPoint(0, 400)},
        {"taller than the screen: at its top",
         QSize(400, 900),
         maximised,
         maximisedArea,
         small,
         {},
         QPoint(624, 0)},
        {"a panel above: below it",
         frame,
         QRect(0, 0, 1024, 700),
         QRect(0, 10, 1024, 600),
         withPanel,
         {},
         QPoint(624, 30)},
        {"wider than the screen: at its left",
         QSize(1200, 300),
         maximised,
         maximisedArea,
         small,
         {},
         QPoint(0, 160)},
        {"no column free beside: the next column past the window in the way",
         frame,
         QRect(0, 0, 800, 720),
         QRect(1, 190, 798, 500),
         wide,
         {QRect(800, 0, 400, 1000)},
         QPoint(1200, 190)},
        {"no free place beside: shrunk to the room left there",
         frame,
         QRect(0, 0, 1000, 720),
         QRect(1, 190, 998, 500),
         wide,
         {QRect(1000, 190, 400, 600)},
         QPoint(1000, 790),
         QSize(400, 210)},
        {"no room beside even shrunk: over the tool windows there, not the page",
         frame,
         QRect(0, 0, 1000, 720),
         QRect(1, 190, 998, 500),
         wide,
         {QRect(1000, 0, 600, 1000)},
         QPoint(1000, 190)},
    };
    // Shrunk no lower than this.
    const QSize minimum(300, 150);
    for (const auto& c : cases)
        EXPECT_EQ(
            FirstToolWindowPlace(c.frame, minimum, c.mainFrame, c.area, c.available, c.others),
            QRect(c.place, c.shrunk.isValid() ? c.shrunk : c.frame))
            << c.name;
}

// The result is one of two rectangles, the remembered one or the first place, never a third.
// Overlap is compared between the two: a remembered place that covers something is still kept if
// the first place would be no better.
TEST(ToolWindowPlacement, ARememberedPlaceIsKeptOnTheScreenClearOfThePageAndTheOthers)
{
    const QRect screen(0, 0, 1600, 1000);
    const QRect mainFrame(600, 0, 1000, 720);
    // Ends at x 599, one pixel short of the main frame, so it covers none of the page.
    const QRect besideFirst(200, 190, 400, 300);
    // Lies wholly inside the main frame, as when there is no room beside it; then being over the
    // page does not count against the remembered place.
    const QRect overPageFirst(1100, 190, 400, 300);
    const QRect left(100, 500, 400, 300);
    const struct
    {
        const char* name;
        QRect remembered;
        QRect first;
        // Worked from the rows: QRect(300, 350, 200, 200) shares 200 x 50 pixels with the
        // remembered place and 200 x 140 with the first, so it is kept; QRect(150, 450, 300, 300)
        // shares 300 x 250 against 250 x 40, so it is not.
        std::vector<QRect> others;
        bool kept;
    } cases[] = {
        {"on the screen, clear", left, besideFirst, {}, true},
        {"over the main window, room beside", QRect(1003, 192, 400, 300), besideFirst, {}, false},
        {"over the main window, no room beside either",
         QRect(1003, 192, 400, 300),
         overPageFirst,
         {},
         true},
        {"on another tool window", left, besideFirst, {QRect(300, 700, 200, 200)}, false},
        {"on less of another tool window than the first place",
         left,
         besideFirst,
         {QRect(300, 350, 200, 200)},
         true},
        {"on more of another tool window than the first place",
         left,
         besideFirst,
         {QRect(150, 450, 300, 300)},
         false},
        {"over the main window and another tool window, the first place over the main window "
         "only",
         QRect(1003, 192, 400, 300),
         overPageFirst,
         {QRect(1003, 480, 50, 50)},
         false},
        {"past the screen's bottom", QRect(100, 800, 400, 300), besideFirst, {}, false},
        {"left of the screen", QRect(-10, 500, 400, 300), besideFirst, {}, false},
        {"touching another tool window", left, besideFirst, {QRect(100, 200, 400, 300)}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RememberedToolWindowPlace(c.remembered, c.first, mainFrame, screen, c.others),
                  c.kept ? c.remembered : c.first)
            << c.name;
}

} // namespace

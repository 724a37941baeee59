// Where a pop-up opens below the control that opens it: on the screen's available part, flipped
// to end at the control's right edge or to open above it where it would overflow.

#include "platform/gui/PopupPlacement.h"

#include <gtest/gtest.h>

TEST(PopupPlacement, APopUpOpensBelowItsControlWithinTheAvailableScreen)
{
    const QRect screen(0, 0, 1024, 700);
    const struct
    {
        const char* name;
        QRect anchor;
        QSize popup;
        QPoint place;
    } cases[] = {
        {"room below and right", QRect(100, 50, 60, 80), QSize(354, 100), QPoint(100, 130)},
        {"too wide: ends at the control's right edge", QRect(812, 50, 60, 80), QSize(354, 100),
         QPoint(518, 130)},
        {"too wide both ways: at the screen's right edge", QRect(100, 50, 60, 80), QSize(1000, 100),
         QPoint(24, 130)},
        {"wider than the screen: at its left", QRect(100, 50, 60, 80), QSize(1200, 100),
         QPoint(0, 130)},
        {"no room below: above the control", QRect(100, 600, 60, 80), QSize(354, 100),
         QPoint(100, 500)},
        {"no room below or above: at the screen's bottom", QRect(100, 300, 60, 80), QSize(354, 500),
         QPoint(100, 200)},
        {"the control partly left of the screen", QRect(-30, 50, 60, 80), QSize(354, 100),
         QPoint(0, 130)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ostrel::PopupPlaceBelow(c.anchor, c.popup, screen), c.place) << c.name;
}

// The number box: what it takes and what it refuses.

#include "platform/gui/NumEdit.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Ostrel;

// The filter works per character, not on the number as a whole: "-1-.2." passes entire where the
// point is allowed, and in "2e3" the e is dropped while the 3 after it still counts, giving "23".
TEST(NumEdit, AForeignCharacterIsRefusedAndTheCaretStaysAfterTheAcceptedText)
{
    struct Case
    {
        bool decimalPoint;
        const char* typed;
        const char* shown;
    };
    for (const Case& c :
         {Case{false, "1a", "1"}, Case{false, "1.5", "15"}, Case{true, "1.5", "1.5"},
          Case{true, "-1-.2.", "-1-.2."}, Case{true, "2e3", "23"}}) {
        CNumEdit box(c.decimalPoint);
        box.show();
        QTest::keyClicks(&box, QString::fromLatin1(c.typed));
        EXPECT_EQ(box.text(), QLatin1String(c.shown)) << c.typed;
        EXPECT_EQ(box.cursorPosition(), box.text().size()) << c.typed;
    }
    CNumEdit box(false);
    // Text set by the program skips the filter.
    box.setText(QStringLiteral("[...]"));
    EXPECT_EQ(box.text(), QStringLiteral("[...]"));
}

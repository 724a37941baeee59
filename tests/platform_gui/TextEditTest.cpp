// The multi-line text box: every line break the user makes is stored as one.

#include "platform/gui/TextEdit.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Ostrel;

TEST(TextEdit, EnterAndShiftEnterBothMakeALineBreak)
{
    CTextEdit box;
    box.show();
    QTest::keyClicks(&box, QStringLiteral("a"));
    QTest::keyClick(&box, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&box, QStringLiteral("b"));
    QTest::keyClick(&box, Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
    QTest::keyClicks(&box, QStringLiteral("c"));
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClicks(&box, QStringLiteral("d"));
    EXPECT_EQ(TypedText(box), QStringLiteral("a\nb\nc\nd"));
    EXPECT_EQ(box.blockCount(), 4);
}

// The glyph question: the three states of its boxes, what OK reads back, and a close that takes
// nothing over.

#include "dialogs/objects/GlyphPropertiesDialog.h"
#include "support/Screens.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Ostrel;

namespace {

template <class T>
T* Child(QWidget& dialog, const char* name)
{
    T* child = dialog.findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

void Click(QCheckBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

} // namespace

TEST(GlyphPropertiesDialog, TheBoxesShowTheStatesAndTheLayoutFollowsTheDialogUnits)
{
    CGlyphPropertiesDialog dialog(1, 0, CUniString("fi"));
    dialog.show();
    TestSupport::SaveGrab(&dialog, QStringLiteral("GlyphPropertiesDialog"));
    EXPECT_EQ(Child<QCheckBox>(dialog, "symbol")->checkState(), Qt::Checked);
    EXPECT_EQ(Child<QCheckBox>(dialog, "ligature")->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(Child<QLineEdit>(dialog, "text")->text(), QStringLiteral("fi"));
    // 165 x 76 units; OK at (108, 55, 50 x 14) units, each edge rounded on its own.
    EXPECT_EQ(dialog.size(), QSize(248, 124));
    EXPECT_EQ(Child<QPushButton>(dialog, "ok")->geometry(), QRect(162, 89, 75, 23));
    // Any state but 0 and 1 is unticked.
    for (int state : {-1, 5}) {
        CGlyphPropertiesDialog other(state, state, CUniString());
        EXPECT_EQ(Child<QCheckBox>(other, "symbol")->checkState(), Qt::Unchecked) << state;
    }
}

TEST(GlyphPropertiesDialog, AClickGoesFromUntickedToTickedToTheThirdStateAndBack)
{
    CGlyphPropertiesDialog dialog(-1, -1, CUniString());
    dialog.show();
    auto* box = Child<QCheckBox>(dialog, "symbol");
    Click(box);
    EXPECT_EQ(box->checkState(), Qt::Checked);
    Click(box);
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    Click(box);
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
}

TEST(GlyphPropertiesDialog, OkReadsTheStatesAndTheTextBack)
{
    CGlyphPropertiesDialog dialog(0, 1, CUniString("ab"));
    dialog.show();
    // The symbol box stays in the third state; the ligature box goes from ticked to it and on
    // to unticked.
    Click(Child<QCheckBox>(dialog, "ligature"));
    Click(Child<QCheckBox>(dialog, "ligature"));
    auto* text = Child<QLineEdit>(dialog, "text");
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("\u00e6"));
    QTest::mouseClick(Child<QPushButton>(dialog, "ok"), Qt::LeftButton);
    EXPECT_TRUE(dialog.IsConfirmed());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetSymbolState(), 0);
    EXPECT_EQ(dialog.GetLigatureState(), -1);
    EXPECT_EQ(dialog.GetText(), QStringLiteral("\u00e6"));
}

TEST(GlyphPropertiesDialog, ClosingTakesNothingOver)
{
    CGlyphPropertiesDialog dialog(1, -1, CUniString("a"));
    dialog.show();
    Click(Child<QCheckBox>(dialog, "symbol"));
    Child<QLineEdit>(dialog, "text")->setText(QStringLiteral("b"));
    dialog.close();
    EXPECT_FALSE(dialog.IsConfirmed());
    EXPECT_EQ(dialog.GetSymbolState(), 1);
    EXPECT_EQ(dialog.GetLigatureState(), -1);
    EXPECT_EQ(dialog.GetText(), QStringLiteral("a"));
}

// The text of a glyph comes back from an OK exactly as it was shown when the user did not touch
// it, whatever it holds.
TEST(GlyphPropertiesDialog, OkGivesAnUntouchedTextBackUnchanged)
{
    const QString texts[] = {
        QStringLiteral("a\nb"),
        QStringLiteral("a\r\nb\u2029"),
        QStringLiteral("\tx "),
        QStringLiteral("  "),
        QStringLiteral("e\u0301\u200d\U0001D11E"),
        QString(40000, QLatin1Char('x')),
    };
    for (const QString& text : texts) {
        CGlyphPropertiesDialog dialog(0, 0, CUniString(text));
        dialog.show();
        QTest::mouseClick(Child<QPushButton>(dialog, "ok"), Qt::LeftButton);
        ASSERT_TRUE(dialog.IsConfirmed());
        EXPECT_EQ(dialog.GetText(), text) << text.left(20).toStdString();
    }
}

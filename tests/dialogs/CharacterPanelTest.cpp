// The character panel: the code field's character, the recent row's order, length and code ids,
// and the layout menu.

#include "dialogs/objects/CharacterPanel.h"
#include "dialogs/objects/KeyboardLayoutStore.h"
#include "dialogs/objects/PictureBox.h"
#include "foundation/ParameterMap.h"
#include "support/Screens.h"
#include "support/TempFolder.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Ostrel;

namespace {

// Drives a character panel built on the program's keyboard layouts and an empty settings folder,
// through its buttons, code field and layout menu. Characters enter by a layout key or by a
// hexadecimal code, and both ways lead to the InsertText signal and to the recent row. The tests
// read that row back through Recent, which tells the two kinds of entry apart. Input is switched
// on in the constructor, and tests switch it off to check that the panel then refuses to insert.
class CharacterPanelTest : public ::testing::Test
{
protected:
    CharacterPanelTest()
        : m_Store(CUniString(OSTREL_PROGRAM_DIR "/"), CUniString(m_Settings.QPath(""))),
          m_Panel(&m_Store, nullptr)
    {
        m_Panel.resize(520, 200);
        m_Panel.SetInputEnabled(true);
    }

    QLineEdit* Code() { return m_Panel.findChild<QLineEdit*>(QStringLiteral("hexCode")); }
    QPushButton* Insert() { return m_Panel.findChild<QPushButton*>(QStringLiteral("insert")); }
    // The button of the default layout's key at that place.
    CPictureBox* Key(int index)
    {
        return m_Panel.GetKeyButton(m_Store.GetLayout(0)->Get(index)->GetId());
    }
    // Entries made by a layout key are picture boxes; those made by a code are other buttons and
    // get the prefix "code ", so a comparison checks the kind of entry as well as its character.
    QStringList Recent() const
    {
        QStringList texts;
        for (QAbstractButton* button : m_Panel.GetRecentButtons()) {
            auto* key = qobject_cast<CPictureBox*>(button);
            texts << (key ? key->GetCharacter() : QStringLiteral("code ") + button->text());
        }
        return texts;
    }
    // Clicking a disabled button does nothing in Qt, so a refused code inserts nothing.
    void InsertCode(const QString& code)
    {
        Code()->setText(code);
        Insert()->click();
    }

    // The order of these members matters: the store is built from the settings folder and the
    // panel from the store, and they are destroyed in reverse.
    TestSupport::TempFolder m_Settings;
    CKeyboardLayoutStore m_Store;
    CCharacterPanel m_Panel;
};

} // namespace

TEST_F(CharacterPanelTest, TheInsertButtonShowsTheCodesCharacterOrRefusesIt)
{
    // Reading stops at the first character that is no hex digit, so 41G still gives A. A control
    // character (1F), a surrogate (D800), the noncharacters FFFE and FFFF, and text without a code
    // give the question mark.
    const struct
    {
        const char* code;
        const char16_t* caption;
    } cases[] = {
        {"41", u"A"}, {"41G", u"A"},  {"0x6A", u"j"}, {"1F600", u"\U0001F600"}, {"", u"?"},
        {"1F", u"?"}, {"D800", u"?"}, {"FFFE", u"?"}, {"FFFF", u"?"},           {"XYZ", u"?"},
    };
    for (const auto& c : cases) {
        Code()->setText(QString::fromLatin1(c.code));
        const QString caption = QString::fromUtf16(c.caption);
        EXPECT_EQ(Insert()->text(), caption) << c.code;
        EXPECT_EQ(Insert()->isEnabled(), caption != QStringLiteral("?")) << c.code;
    }
    // A valid code is not enough: with input off the button stays disabled.
    m_Panel.SetInputEnabled(false);
    Code()->setText(QStringLiteral("41"));
    EXPECT_FALSE(Insert()->isEnabled());
}

// Typed, the field takes the longest codes, those of the last private use plane with and without
// "0x", and no character more.
TEST_F(CharacterPanelTest, TheCodeFieldTakesTheLongestCodes)
{
    // The limit is eight characters, "0x" and six digits, so the last row loses its final 9.
    const struct
    {
        const char* typed;
        const char* kept;
        const char16_t* caption;
    } cases[] = {
        {"0x1F600", "0x1F600", u"\U0001F600"},
        {"100000", "100000", u"\U00100000"},
        {"10FFFD", "10FFFD", u"\U0010FFFD"},
        {"0x100000", "0x100000", u"\U00100000"},
        {"0X10FFFD", "0X10FFFD", u"\U0010FFFD"},
        {"0x10FFFD9", "0x10FFFD", u"\U0010FFFD"},
    };
    m_Panel.show();
    for (const auto& c : cases) {
        Code()->clear();
        QTest::keyClicks(Code(), QString::fromLatin1(c.typed));
        EXPECT_EQ(Code()->text(), QString::fromLatin1(c.kept)) << c.typed;
        EXPECT_EQ(Insert()->text(), QString::fromUtf16(c.caption)) << c.typed;
        EXPECT_TRUE(Insert()->isEnabled()) << c.typed;
    }
    // The whole code shows in the field.
    EXPECT_GE(Code()->contentsRect().width() - 4,
              Code()->fontMetrics().horizontalAdvance(QStringLiteral("0x10FFFD")));
    TestSupport::SaveGrab(&m_Panel, QStringLiteral("CharacterPanelLongestCode"));
}

TEST_F(CharacterPanelTest, TheRecentRowKeepsOneCopyOfEachCharacterMostRecentFirst)
{
    QSignalSpy inserted(&m_Panel, &CCharacterPanel::InsertText);
    Key(0)->click();
    Key(1)->click();
    Key(0)->click();
    InsertCode(QStringLiteral("1F600"));
    InsertCode(QStringLiteral("1F600"));
    ASSERT_EQ(inserted.size(), 5);
    EXPECT_EQ(inserted[2][0].toString(), Key(0)->GetCharacter());
    EXPECT_EQ(inserted[4][0].toString(), QStringLiteral("\U0001F600"));
    // Five insertions leave three entries: the repeated code is kept once, and the second click on
    // key 0 moved it in front of key 1.
    EXPECT_EQ(Recent(), QStringList({QStringLiteral("code \U0001F600"), Key(0)->GetCharacter(),
                                     Key(1)->GetCharacter()}));
    // A button of the row inserts its character and keeps the order.
    m_Panel.GetRecentButtons().back()->click();
    EXPECT_EQ(inserted.back()[0].toString(), Key(1)->GetCharacter());
    EXPECT_EQ(Recent().back(), Key(1)->GetCharacter());

    // Without input nothing is inserted or remembered.
    m_Panel.SetInputEnabled(false);
    // Key 5 is not in the row yet, so remembering it would show as a fourth entry.
    Key(5)->click();
    m_Panel.GetRecentButtons().front()->click();
    // Five insertions and the one from the row make six; the two clicks without input add none.
    EXPECT_EQ(inserted.size(), 6);
    EXPECT_EQ(Recent().size(), 3);
}

TEST_F(CharacterPanelTest, TheSixteenthCharacterDropsTheOldestAndFreesItsCodeId)
{
    InsertCode(QStringLiteral("41"));
    EXPECT_EQ(m_Panel.GetRecentCodeIds(), std::vector<int>{22000});
    // Fifteen keys after the code make sixteen characters, so the code, as the oldest, drops out
    // and key 0 becomes the last entry.
    for (int i = 0; i < CCharacterPanel::RECENT_LIMIT; ++i)
        Key(i)->click();
    ASSERT_EQ(m_Panel.GetRecentButtons().size(), 15u);
    EXPECT_TRUE(m_Panel.GetRecentCodeIds().empty());
    EXPECT_EQ(Recent().back(), Key(0)->GetCharacter());
    InsertCode(QStringLiteral("42"));
    InsertCode(QStringLiteral("43"));
    // Code 42 takes the freed id 22000 and 43 the next one, 22001. The ids are listed in the order
    // of the row, most recent first.
    EXPECT_EQ(m_Panel.GetRecentCodeIds(), (std::vector<int>{22001, 22000}));
    m_Panel.show();
    TestSupport::SaveGrab(&m_Panel, QStringLiteral("CharacterPanel"));
}

TEST_F(CharacterPanelTest, TheLayoutMenuListsTheStoreAndSwitchesLayouts)
{
    // Created without a parent, the menu belongs to the test, which has to delete it.
    std::unique_ptr<QMenu> menu(m_Panel.CreateLayoutMenu(nullptr));
    const QList<QAction*> actions = menu->actions();
    // The two extra actions are the separator and the edit command: two layouts would give four
    // actions with the separator at index 2.
    ASSERT_EQ(actions.size(), m_Store.GetLayoutCount() + 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Default layout"));
    EXPECT_TRUE(actions[0]->isChecked());
    EXPECT_EQ(actions[1]->text(), QString(m_Store.GetLayout(1)->GetName()));
    EXPECT_TRUE(actions[m_Store.GetLayoutCount()]->isSeparator());
    EXPECT_EQ(actions.back()->text(), QStringLiteral("Edit keyboard layouts..."));

    const int first = m_Store.GetLayout(0)->Get(0)->GetId();
    m_Panel.show();
    EXPECT_TRUE(m_Panel.GetKeyButton(first)->isVisible());
    // Moves the grid off its top so that the return to 0 after the switch can be seen.
    m_Panel.GetGridScrollBar()->setValue(1);
    actions[1]->trigger();
    EXPECT_EQ(m_Panel.GetKeyboardLayout(), m_Store.GetLayout(1));
    EXPECT_EQ(m_Panel.GetGridScrollBar()->value(), 0);
    // The key is expected to vanish only if the second layout lacks it, since layouts may share
    // keys.
    if (!m_Store.GetLayout(1)->GetParamForId(first)) {
        EXPECT_FALSE(m_Panel.GetKeyButton(first)->isVisible());
    }
    EXPECT_TRUE(m_Panel.GetKeyButton(m_Store.GetLayout(1)->Get(0)->GetId())->isVisible());
}

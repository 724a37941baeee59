// The region properties window: shared rows of several objects, apply as one undo step, the
// change of region type, stepping without empty steps, hiding rows, the read-only plain text and
// following the selection and the view.

#include "PropertiesFixture.h"
#include "dialogs/objects/RegionPropertiesDialog.h"
#include "document/DisplayMode.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "layout/Word.h"
#include "support/Screens.h"
#include "support/WaitingAlgorithm.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>

#include <thread>

using namespace Ostrel;

namespace {

// Finds an attribute of an object by its name and casts it to the wanted parameter class. The
// dynamic_cast gives null for a parameter of another class, and most tests use the result
// unchecked, so a caller must name the class the attribute really has, such as CIntParameter for
// "leading" and CDoubleParameter for "orientation".
template <class T>
T* Attribute(CRegion* object, const char* name)
{
    return dynamic_cast<T*>(object->GetParameters()->Get(CUniString(name)));
}

class RegionPropertiesDialogTest : public PropertiesFixture
{
protected:
    // The base comes first, so that the dialog is built on hosts that the fixture has already set
    // up.
    void SetUp() override
    {
        PropertiesFixture::SetUp();
        m_Dialog = std::make_unique<CRegionPropertiesDialog>(m_Host, m_ObjectHost, nullptr);
        m_Dialog->show();
    }
    // The reverse order of SetUp: the dialog works on the hosts of the fixture, so it goes before
    // the fixture is torn down.
    void TearDown() override
    {
        m_Dialog.reset();
        PropertiesFixture::TearDown();
    }
    // Replaces the selected ids in the view and lets the dialog read them with Refresh; a test
    // that changes the selection by another way has to call Refresh itself. If values are typed
    // and not applied, this call can raise the "Apply changes?" question, so the answer must be
    // queued with ExpectMessage beforehand.
    void Select(std::initializer_list<CRegion*> objects)
    {
        m_View.selected.clear();
        for (CRegion* object : objects)
            m_View.selected.insert(object->GetId());
        m_Dialog->Refresh(&m_Document);
    }
    // Looks the box up again at each call, because the rows are built anew when the selection, the
    // type or the hidden rows change and an old pointer would not survive that. The result is null
    // when the form has no such row, which several tests check for.
    QLineEdit* Leading() { return Row<QLineEdit>(*m_Dialog, "leading"); }
    QComboBox* TypeList() { return Child<QComboBox>(*m_Dialog, QStringLiteral("value1")); }

    std::unique_ptr<CRegionPropertiesDialog> m_Dialog;
};

} // namespace

TEST_F(RegionPropertiesDialogTest, TwoRegionsShareTheirRowsAndAnApplyIsOneUndoStep)
{
    CLayoutRegion* first = AddTextRegion(0, 1);
    CLayoutRegion* second = AddTextRegion(100, 1);
    // The two regions differ in this attribute, one set to true and one not set, and agree in
    // orientation. That gives one row for each way of showing shared values: the placeholder
    // "[...]" and the common value.
    Attribute<CBoolParameter>(first, "reverseVideo")->SetValue(true);
    Attribute<CBoolParameter>(second, "reverseVideo")->SetSet(false);
    for (CRegion* object : {first, second})
        Attribute<CDoubleParameter>(object, "orientation")->SetValue(0.1234567);
    Select({first, second});
    TestSupport::SaveGrab(m_Dialog.get(), QStringLiteral("RegionPropertiesDialog"));

    EXPECT_EQ(Child<QLineEdit>(*m_Dialog, QStringLiteral("value0"))->text(),
              QStringLiteral("[...]"));
    EXPECT_TRUE(TypeList()->isEnabled());
    EXPECT_EQ(TypeList()->currentText(), QStringLiteral("Text region"));
    EXPECT_EQ(Row<QComboBox>(*m_Dialog, "reverseVideo")->currentText(), QStringLiteral("[...]"));
    // The box shows five decimals, so 0.1234567 reads 0.12346. An apply that wrote the text of
    // each box back would store 0.12346, which the exact comparison after OK would catch.
    EXPECT_EQ(Row<QLineEdit>(*m_Dialog, "orientation")->text(), QStringLiteral("0.12346"));
    // The expected number of rows is counted from the region's own visible parameters, not written
    // as a fixed number, so the check holds when the text region gains or loses an attribute.
    int visible = 0;
    for (int i = 0; i < first->GetParameters()->GetSize(); ++i)
        visible += first->GetParameters()->Get(i)->IsVisible() ? 1 : 0;
    EXPECT_EQ(m_Dialog->GetParameterRowCount(), visible);
    EXPECT_TRUE(Child<QLabel>(*m_Dialog, QStringLiteral("headerNote"))->text().isEmpty())
        << "attributes never shown are not hidden ones";
    EXPECT_FALSE(m_Dialog->HasChanges());

    Type(Leading(), QStringLiteral("12"));
    EXPECT_TRUE(m_Dialog->windowTitle().endsWith(QLatin1Char('*')));
    // Taken after the typing and just before OK, so that the difference of one covers the apply
    // alone, although it writes to two regions.
    const int steps = HistorySize();
    Click(*m_Dialog, "ok");
    EXPECT_FALSE(m_Dialog->isVisible());
    EXPECT_EQ(HistorySize(), steps + 1);
    EXPECT_EQ(LastStep(), QStringLiteral("Modify properties"));
    for (CRegion* object : {first, second}) {
        EXPECT_EQ(Attribute<CIntParameter>(object, "leading")->GetValue(), 12);
        // Untouched: neither rounded to what the box showed nor set.
        EXPECT_EQ(Attribute<CDoubleParameter>(object, "orientation")->GetValue(), 0.1234567);
    }
    EXPECT_TRUE(Attribute<CBoolParameter>(first, "reverseVideo")->GetValue());
    EXPECT_FALSE(Attribute<CBoolParameter>(second, "reverseVideo")->IsSet());

    ASSERT_TRUE(History()->Undo());
    // The region is fetched from the layout again instead of being reached through the pointer
    // from before, since an undo may put another object in its place.
    EXPECT_EQ(Attribute<CIntParameter>(Layout()->GetRegion(0), "leading")->GetValue(), 0);
}

TEST_F(RegionPropertiesDialogTest, TheSchemaTurnsEnumerationsIntoListsOfTheirValues)
{
    // Set before the selection, because the form is built during Select and chooses between a list
    // and a plain box at that time.
    m_Host.withSchema = true;
    CLayoutRegion* region = AddTextRegion(0, 0);
    Attribute<CStringParameter>(region, "readingDirection")->SetValue(CUniString("left-to-right"));
    Select({region});
    TestSupport::SaveGrab(m_Dialog.get(), QStringLiteral("RegionPropertiesDialogWithSchema"));
    auto* direction = Row<QComboBox>(*m_Dialog, "readingDirection");
    ASSERT_NE(direction, nullptr);
    // The first entry stands for an attribute that is not set; choosing it later in this test
    // clears the attribute instead of storing the text "<not set>".
    EXPECT_EQ(direction->itemText(0), QStringLiteral("<not set>"));
    EXPECT_EQ(direction->currentText(), QStringLiteral("left-to-right"));
    ASSERT_GE(direction->findText(QStringLiteral("right-to-left")), 0);
    EXPECT_NE(Row<QPlainTextEdit>(*m_Dialog, "PlainText"), nullptr);

    Choose(direction, QStringLiteral("right-to-left"));
    Click(*m_Dialog, "ok");
    EXPECT_EQ(Attribute<CStringParameter>(region, "readingDirection")->GetValue(),
              QStringLiteral("right-to-left"));
    // OK has only hidden the window, so the same list is used again, and Apply works without the
    // window being shown.
    Choose(direction, QStringLiteral("<not set>"));
    m_Dialog->Apply();
    EXPECT_FALSE(Attribute<CStringParameter>(region, "readingDirection")->IsSet());
}

// A page read without validation may hold a value its schema does not list: applying another row
// must not take it from the page.
TEST_F(RegionPropertiesDialogTest, AValueTheSchemaDoesNotListSurvivesTheApplyOfAnotherRow)
{
    m_Host.withSchema = true;
    CLayoutRegion* region = AddTextRegion(0, 0);
    Attribute<CStringParameter>(region, "readingDirection")->SetValue(CUniString("sideways"));
    Select({region});
    // The list has no entry for "sideways" and so stands at index 0, the entry for an attribute
    // not set. An apply that wrote this row too would clear the attribute, so only rows the user
    // changed may be written.
    EXPECT_EQ(Row<QComboBox>(*m_Dialog, "readingDirection")->currentIndex(), 0);
    Type(Leading(), QStringLiteral("12"));
    Click(*m_Dialog, "ok");
    EXPECT_EQ(Attribute<CIntParameter>(region, "leading")->GetValue(), 12);
    auto* direction = Attribute<CStringParameter>(region, "readingDirection");
    EXPECT_TRUE(direction->IsSet());
    EXPECT_EQ(direction->GetValue(), QStringLiteral("sideways"));
}

TEST_F(RegionPropertiesDialogTest, DifferentTypesDisableTheTypeListAndLimitRowsToSharedOnes)
{
    CLayoutRegion* text = AddTextRegion(0, 0);
    CLayoutRegion* graphic = AddTextRegion(100, 0);
    ASSERT_TRUE(graphic->SetType(CLayoutRegion::TYPE_GRAPHIC, true));
    Select({text, graphic});
    // With a text and a graphic region selected there is no common type to show, so the list shows
    // the placeholder and takes no choice. Two regions of one type leave it enabled.
    EXPECT_FALSE(TypeList()->isEnabled());
    EXPECT_EQ(TypeList()->currentText(), QStringLiteral("[...]"));
    // An attribute only the text region has is shown but cannot be edited.
    ASSERT_NE(Leading(), nullptr);
    EXPECT_FALSE(Leading()->isEnabled());
}

TEST_F(RegionPropertiesDialogTest, AChangeOfTypeIsOneStepAndTheWindowRebuildsAfterIt)
{
    CLayoutRegion* region = AddTextRegion(0, 2);
    Select({region});
    const int steps = HistorySize();

    Choose(TypeList(), QStringLiteral("Text region"));
    // A change of type is carried out only after the signal of the list has returned. Pending
    // events are run here so that a step wrongly recorded for the current type would be in the
    // history before it is counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(HistorySize(), steps) << "the current type records nothing";

    // The change runs once the list's signal has returned.
    Choose(TypeList(), QStringLiteral("Graphic region"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return HistorySize() == steps + 1; }, 2000));
    EXPECT_EQ(LastStep(), QStringLiteral("Change of region type"));
    EXPECT_EQ(region->GetType(), CLayoutRegion::TYPE_GRAPHIC);
    EXPECT_EQ(m_Host.RegionsRefills(), 1) << "the regions window names the new type";
    // The old rows are gone as soon as the step is recorded, and the new ones arrive with a later
    // event. The test therefore sees an empty form first and then waits for rows before it reads
    // any of them.
    EXPECT_EQ(m_Dialog->GetRowCount(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_Dialog->GetRowCount() > 0; }, 2000));
    EXPECT_EQ(TypeList()->currentText(), QStringLiteral("Graphic region"));
    // The row is missing altogether for a graphic region on its own, whereas a selection that
    // mixes it with a text region shows the row disabled.
    EXPECT_EQ(Leading(), nullptr);

    ASSERT_TRUE(History()->Undo());
    EXPECT_EQ(m_Dialog->GetRowCount(), 0) << "the shown region went with the undo";
    // The undo replaced the region object, so the pointer from the start of the test must not be
    // used any more and the region is read from the layout.
    CLayoutRegion* restored = Layout()->GetRegion(0);
    EXPECT_EQ(restored->GetType(), CLayoutRegion::TYPE_TEXT);
    ASSERT_NE(TextRegionInfoOf(restored), nullptr);
    // Both text lines are back, so the undo step has to bring back the content of the region and
    // not just its type.
    EXPECT_EQ(TextRegionInfoOf(restored)->GetTextLineCount(), 2);
}

TEST_F(RegionPropertiesDialogTest, ANumberThatDoesNotReadWholeIsRefusedAndNothingIsWritten)
{
    CLayoutRegion* region = AddTextRegion(0, 0);
    Attribute<CIntParameter>(region, "leading")->SetValue(4);
    Attribute<CDoubleParameter>(region, "orientation")->SetValue(0.5);
    Select({region});
    struct Case
    {
        const char* attribute;
        const char* typed;
    };
    // A reader that stopped at the first bad character would take "1-2" as 1 and "1.2.3" as 1.2.
    // The other two texts, "-" and ".", hold no digit at all. Each one has to be refused as a
    // whole.
    for (const Case& c : {Case{"leading", "1-2"}, Case{"leading", "-"},
                          Case{"orientation", "1.2.3"}, Case{"orientation", "."}}) {
        auto* box = Row<QLineEdit>(*m_Dialog, c.attribute);
        const QString shown = box->text();
        Type(box, QString::fromLatin1(c.typed));
        // Queued before the click, because the message comes up and is answered while the click is
        // still being handled.
        m_Host.Prompts().ExpectMessage();
        const int steps = HistorySize();
        Click(*m_Dialog, "ok");
        ASSERT_FALSE(m_Host.Prompts().Asked().empty());
        const auto question = m_Host.Prompts().Asked().back();
        EXPECT_EQ(question.caption, QStringLiteral("Invalid Values"));
        EXPECT_TRUE(question.text.startsWith(QStringLiteral("Some values are not valid:\n\n")))
            << question.text.toStdString();
        EXPECT_TRUE(question.text.contains(QLatin1String(c.typed))) << c.typed;
        EXPECT_TRUE(m_Dialog->isVisible());
        EXPECT_EQ(HistorySize(), steps);
        EXPECT_EQ(Attribute<CIntParameter>(region, "leading")->GetValue(), 4) << c.typed;
        EXPECT_EQ(Attribute<CDoubleParameter>(region, "orientation")->GetValue(), 0.5) << c.typed;
        // A refused text stays in its box. Without putting the old text back, the "-" typed into
        // leading would still be invalid in the cases for orientation, and the message would no
        // longer be about the case at hand.
        box->setText(shown);
    }
}

// A word's confidence lies between 0 and 1: a number beyond is refused with a message, not
// clamped into the bounds behind the user's back (the box kept the typed number, so the form went
// on reporting a change and every save recorded another step).
TEST_F(RegionPropertiesDialogTest, ANumberBeyondTheBoundsIsRefusedNotClamped)
{
    CLayoutRegion* region = AddTextRegion(0, 1);
    CWord* word = TextRegionInfoOf(region)->GetTextLine(0)->AddWord();
    word->SetTextConfidence(0.5);
    m_View.SetDisplayMode(CDisplayMode::WORDS);
    Select({word});
    auto* confidence = Row<QLineEdit>(*m_Dialog, "confidence");
    ASSERT_NE(confidence, nullptr);
    struct Case
    {
        const char* typed;
        // Null marks a number that is accepted; otherwise this is the whole line that the message
        // must hold after its heading.
        const char* refusal;
        double stored;
    };
    // The order matters, as the word is shared by the cases: the two refused numbers come first
    // and must leave the initial 0.5 in place. Then 1 and 0 are stored, which shows that both
    // bounds belong to the range.
    for (const Case& c :
         {Case{"1.5", "\"1.5\" is not between 0 and 1 (OCR Confidence).\n", 0.5},
          Case{"-0.25", "\"-0.25\" is not between 0 and 1 (OCR Confidence).\n", 0.5},
          Case{"1", nullptr, 1.0}, Case{"0", nullptr, 0.0}}) {
        SCOPED_TRACE(c.typed);
        // The list of questions grows over the cases, so each case compares with the number asked
        // before it: one more for a refusal, none for an accepted number.
        const std::size_t asked = m_Host.Prompts().Asked().size();
        if (c.refusal)
            m_Host.Prompts().ExpectMessage();
        const int steps = HistorySize();
        Type(confidence, QString::fromLatin1(c.typed));
        m_Dialog->Apply();
        if (c.refusal) {
            ASSERT_EQ(m_Host.Prompts().Asked().size(), asked + 1);
            EXPECT_EQ(m_Host.Prompts().Asked().back().text,
                      QStringLiteral("Some values are not valid:\n\n") + QLatin1String(c.refusal));
            EXPECT_EQ(HistorySize(), steps);
            // After a refusal the typed number is still in the box and counts as a change not yet
            // applied; after a successful apply the form and the word agree again.
            EXPECT_TRUE(m_Dialog->HasChanges());
        } else {
            EXPECT_EQ(m_Host.Prompts().Asked().size(), asked);
            EXPECT_EQ(HistorySize(), steps + 1);
            EXPECT_FALSE(m_Dialog->HasChanges());
        }
        EXPECT_EQ(word->GetTextConfidence(), c.stored);
    }
}

TEST_F(RegionPropertiesDialogTest, SteppingRecordsAStepOnlyWhenAValueChanged)
{
    CLayoutRegion* first = AddTextRegion(0, 0);
    CLayoutRegion* second = AddTextRegion(100, 0);
    // The third region tells the directions apart. With only two, a step the wrong way that
    // wrapped round would end at the same region as the right one.
    AddTextRegion(200, 0);
    Select({first});
    const int steps = HistorySize();

    // Nothing was typed, so moving from the first region to the second must leave the history as
    // it was.
    QTest::keyClick(Leading(), Qt::Key_PageDown);
    EXPECT_EQ(HistorySize(), steps);
    EXPECT_EQ(m_View.selected, std::set<CUniString>{second->GetId()});
    // The step is read from the selection of the view; this call then makes sure the form shows
    // that selection before its id box is read.
    m_Dialog->Refresh(&m_Document);
    EXPECT_EQ(Child<QLineEdit>(*m_Dialog, QStringLiteral("value0"))->text(), second->GetId());

    Type(Leading(), QStringLiteral("7"));
    // The typed 7 is applied to the second region on the way to the first, without a question, and
    // makes the one new step.
    QTest::keyClick(Leading(), Qt::Key_PageUp);
    EXPECT_EQ(HistorySize(), steps + 1);
    EXPECT_EQ(Attribute<CIntParameter>(second, "leading")->GetValue(), 7);
    EXPECT_EQ(m_View.selected, std::set<CUniString>{first->GetId()});

    // Next and Previous do the same.
    m_Dialog->Refresh(&m_Document);
    // This button steps forward, from the first region to the second. Nothing was typed since the
    // last step, so the count stays at one above the start.
    Click(*m_Dialog, "generic1");
    EXPECT_EQ(HistorySize(), steps + 1);
    EXPECT_EQ(m_View.selected, std::set<CUniString>{second->GetId()});
}

TEST_F(RegionPropertiesDialogTest, HiddenRowsStayHiddenUntilRestored)
{
    CLayoutRegion* first = AddTextRegion(0, 0);
    CLayoutRegion* second = AddTextRegion(100, 0);
    const int leadingId = Attribute<CIntParameter>(first, "leading")->GetId();
    auto* setting = new CIntParameter("Leading", "", 0);
    // The shared id ties the user setting to the attribute: hiding the row makes this setting
    // invisible, and restoring makes it visible again. As the state lies in the setting and not in
    // the region, it holds for other regions too.
    setting->SetId(leadingId);
    m_Host.GetUserSettings()->Add(setting);
    Select({first});
    const int rows = m_Dialog->GetRowCount();
    // A menu button has the same number as the value box of its row, so "value7" would give
    // "rowMenu7". The name is built before hiding, as Leading() gives null afterwards.
    const QString menuButton =
        QStringLiteral("rowMenu%1")
            .arg(Leading()->objectName().mid(QStringLiteral("value").size()));

    RunMenu(*m_Dialog, menuButton, QStringLiteral("Hide"));
    EXPECT_EQ(Leading(), nullptr);
    EXPECT_EQ(m_Dialog->GetRowCount(), rows - 1);
    EXPECT_EQ(Child<QLabel>(*m_Dialog, QStringLiteral("headerNote"))->text(),
              QStringLiteral("Some properties are hidden"));
    EXPECT_FALSE(setting->IsVisible());
    Select({second});
    EXPECT_EQ(Leading(), nullptr) << "hidden for every object of that kind";

    RunMenu(*m_Dialog, QStringLiteral("dialogMenu"), QStringLiteral("Restore hidden properties"));
    EXPECT_NE(Leading(), nullptr);
    EXPECT_TRUE(setting->IsVisible());
    EXPECT_TRUE(Child<QLabel>(*m_Dialog, QStringLiteral("headerNote"))->text().isEmpty());
}

// Hiding a row and restoring the hidden ones build the form again: an edit still open in another
// row is asked about first (Yes/No/Cancel), not dropped; Cancel keeps the form as it is.
TEST_F(RegionPropertiesDialogTest, HidingOrRestoringRowsAsksBeforeItDropsEdits)
{
    CLayoutRegion* region = AddTextRegion(0, 0);
    auto* setting = new CIntParameter("Kerning", "", 0);
    setting->SetId(Attribute<CIntParameter>(region, "kerning")->GetId());
    m_Host.GetUserSettings()->Add(setting);
    Select({region});
    // These are functions and not stored pointers or names because each rebuild of the form
    // replaces the boxes and may number the rows differently.
    const auto orientation = [this] { return Row<QLineEdit>(*m_Dialog, "orientation"); };
    const auto kerningMenu = [this] {
        return QStringLiteral("rowMenu%1")
            .arg(Row<QLineEdit>(*m_Dialog, "kerning")
                     ->objectName()
                     .mid(QStringLiteral("value").size()));
    };
    const auto asked = [this] {
        return m_Host.Prompts().Asked().empty() ? QString() : m_Host.Prompts().Asked().back().text;
    };

    Type(orientation(), QStringLiteral("7"));
    m_Host.Prompts().ExpectMessage(PromptAnswer::Cancel);
    RunMenu(*m_Dialog, kerningMenu(), QStringLiteral("Hide"));
    EXPECT_EQ(asked(), QStringLiteral("Apply changes?"));
    EXPECT_EQ(m_Host.Prompts().Asked().back().buttons, PromptButtons::YesNoCancel);
    EXPECT_NE(Row<QLineEdit>(*m_Dialog, "kerning"), nullptr);
    EXPECT_EQ(orientation()->text(), QStringLiteral("7"));
    // Cancel neither applies nor drops the edit: the box still shows 7, while the region has no
    // orientation set.
    EXPECT_FALSE(Attribute<CDoubleParameter>(region, "orientation")->IsSet());

    // The 7 from the cancelled attempt is still open, so the same menu entry asks again. Yes first
    // writes it to the region and then hides the kerning row.
    m_Host.Prompts().ExpectMessage(PromptAnswer::Yes);
    RunMenu(*m_Dialog, kerningMenu(), QStringLiteral("Hide"));
    EXPECT_EQ(Row<QLineEdit>(*m_Dialog, "kerning"), nullptr);
    EXPECT_EQ(Attribute<CDoubleParameter>(region, "orientation")->GetValue(), 7.0);
    EXPECT_EQ(LastStep(), QStringLiteral("Modify properties"));

    Type(orientation(), QStringLiteral("8"));
    m_Host.Prompts().ExpectMessage(PromptAnswer::Yes);
    RunMenu(*m_Dialog, QStringLiteral("dialogMenu"), QStringLiteral("Restore hidden properties"));
    // One question for each of the three menu commands, answered Cancel, Yes and Yes; none of them
    // asked twice.
    EXPECT_EQ(m_Host.Prompts().Asked().size(), 3u);
    EXPECT_NE(Row<QLineEdit>(*m_Dialog, "kerning"), nullptr);
    EXPECT_EQ(Attribute<CDoubleParameter>(region, "orientation")->GetValue(), 8.0);
}

TEST_F(RegionPropertiesDialogTest, SaveAsDefaultCopiesTheValuesIntoTheSettings)
{
    CLayoutRegion* region = AddTextRegion(0, 0);
    auto* setting = new CIntParameter("Leading", "", 0);
    setting->SetId(Attribute<CIntParameter>(region, "leading")->GetId());
    m_Host.GetUserSettings()->Add(setting);
    Select({region});
    Type(Leading(), QStringLiteral("9"));
    // The 9 is only typed at this point and no answer to a question is queued. The command applies
    // it to the region as well as copying it to the setting with the same id, so both hold 9
    // afterwards.
    RunMenu(*m_Dialog, QStringLiteral("dialogMenu"),
            QStringLiteral("Save current properties as default"));
    EXPECT_EQ(Attribute<CIntParameter>(region, "leading")->GetValue(), 9);
    EXPECT_EQ(setting->GetValue(), 9);
}

TEST_F(RegionPropertiesDialogTest, PlainTextIsEditableOnlyWithSetting103)
{
    CLayoutRegion* region = AddTextRegion(0, 0);
    struct Case
    {
        std::optional<bool> setting;
        bool readOnly;
    };
    // The case without a setting must come first, since the loop can only set the value and never
    // removes it again. An absent setting acts like false and leaves the text read-only.
    for (const Case& c : {Case{std::nullopt, true}, Case{false, true}, Case{true, false}}) {
        if (c.setting)
            m_Host.SetBoolGuiParam(103, *c.setting);
        // Empties the window, so that selecting the same region again builds its rows anew with
        // the current setting.
        m_Dialog->Refresh(nullptr);
        Select({region});
        auto* text = Row<QPlainTextEdit>(*m_Dialog, "PlainText");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->isReadOnly(), c.readOnly);
    }
}

// A text shown is no edit: a plain text with a no-break space and a paragraph separator, which
// the box's plain form reads as a space and a line break, is neither taken for a change nor
// written back by an apply (a save applies); typed into, it keeps its no-break spaces.
TEST_F(RegionPropertiesDialogTest, APlainTextShownIsNoChangeAndKeepsItsNoBreakSpaces)
{
    CLayoutRegion* region = AddTextRegion(0, 0);
    CTextRegionInfo* info = TextRegionInfoOf(region);
    const QString stored = QStringLiteral("p\u00A0q\u2029r");
    info->SetTextPlain(CUniString(stored));
    // Without this the plain text box is read-only and the keys sent further down would change
    // nothing.
    m_Host.SetBoolGuiParam(103, true);
    Select({region});
    EXPECT_FALSE(m_Dialog->HasChanges());
    const int steps = HistorySize();
    m_Dialog->Apply();
    // The paragraph separator is still there. Had the apply written the box back, it would have
    // become a line break.
    EXPECT_EQ(info->GetTextPlain(), stored);
    EXPECT_EQ(HistorySize(), steps);

    auto* text = Row<QPlainTextEdit>(*m_Dialog, "PlainText");
    ASSERT_NE(text, nullptr);
    text->setFocus();
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, QStringLiteral("\u00A0s"));
    EXPECT_TRUE(m_Dialog->HasChanges());
    m_Dialog->Apply();
    // Once the text is edited the whole box is written: the paragraph separator becomes "\r\n",
    // while the old no-break space between p and q and the new one before s are both kept.
    EXPECT_EQ(info->GetTextPlain(), QStringLiteral("p\u00A0q\r\nr\u00A0s"));
}

TEST_F(RegionPropertiesDialogTest, ASelectionChangeAsksBeforeItDropsEdits)
{
    CLayoutRegion* first = AddTextRegion(0, 0);
    CLayoutRegion* second = AddTextRegion(100, 0);
    Select({first});
    Type(Leading(), QStringLiteral("3"));
    m_Host.Prompts().ExpectMessage(PromptAnswer::No);
    Select({second});
    ASSERT_EQ(m_Host.Prompts().Asked().size(), 1u);
    EXPECT_EQ(m_Host.Prompts().Asked()[0].text, QStringLiteral("Apply changes?"));
    // There is no Cancel here, unlike when rows are hidden, because the selection in the view has
    // already changed by the time the window asks.
    EXPECT_EQ(m_Host.Prompts().Asked()[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(Attribute<CIntParameter>(first, "leading")->GetValue(), 0);

    Type(Leading(), QStringLiteral("5"));
    m_Host.Prompts().ExpectMessage(PromptAnswer::Yes);
    Select({first});
    // Yes writes the 5 to the second region, which the form was showing, and not to the first,
    // which is newly selected.
    EXPECT_EQ(Attribute<CIntParameter>(second, "leading")->GetValue(), 5);
    EXPECT_EQ(LastStep(), QStringLiteral("Modify properties"));
}

// No to "Apply changes?" (asked before a save, a close or a run) drops what was typed: the form
// shows the object's values again and its title loses the mark of unapplied values.
TEST_F(RegionPropertiesDialogTest, NoToApplyingDropsTheTypedValuesAndTheMark)
{
    CLayoutRegion* region = AddTextRegion(0, 0);
    Attribute<CIntParameter>(region, "leading")->SetValue(4);
    Select({region});
    const QString unchanged = m_Dialog->windowTitle();
    Type(Leading(), QStringLiteral("12"));
    ASSERT_EQ(m_Dialog->windowTitle(), unchanged + QLatin1Char('*'));

    m_Host.Prompts().ExpectMessage(PromptAnswer::No);
    // True tells the caller that it may go on. No counts as a settled answer just as a successful
    // apply does, because no typed value is left open.
    EXPECT_TRUE(m_Dialog->QueryApply());
    EXPECT_EQ(m_Host.Prompts().Asked().back().text, QStringLiteral("Apply changes?"));
    EXPECT_EQ(m_Dialog->windowTitle(), unchanged);
    EXPECT_EQ(Leading()->text(), QStringLiteral("4"));
    EXPECT_FALSE(m_Dialog->IsModified());
    EXPECT_EQ(Attribute<CIntParameter>(region, "leading")->GetValue(), 4);
    const std::size_t asked = m_Host.Prompts().Asked().size();
    // With the edits dropped there is nothing to ask about, so a second call returns true and the
    // number of questions stays the same.
    EXPECT_TRUE(m_Dialog->QueryApply());
    EXPECT_EQ(m_Host.Prompts().Asked().size(), asked);
}

// An undo of a text edit (made in the text window) shows the object's text again, and leaves what
// the user typed into other rows and has not applied yet: it was dropped without a question.
TEST_F(RegionPropertiesDialogTest, UndoingATextEditKeepsTheEditsNotYetApplied)
{
    CLayoutRegion* region = AddTextRegion(0, 0);
    CTextRegionInfo* info = TextRegionInfoOf(region);
    info->SetTextPlain(CUniString("before"));
    Select({region});
    Type(Leading(), QStringLiteral("12"));
    // Recorded before the text is replaced, so that the step holds "before" and the undo can bring
    // it back.
    History()->AddModifyTextOperation(region);
    info->SetTextPlain(CUniString("after"));
    // Refreshes the one row whose text was changed from outside. A refresh of the whole form would
    // also touch the 12 typed into leading.
    m_Dialog->RefreshParameterRow(Attribute<CStringParameter>(region, "PlainText")->GetId());
    // No refresh follows the undo in this test, so the window has to update the text row by
    // itself.
    ASSERT_TRUE(History()->Undo());

    EXPECT_EQ(Row<QPlainTextEdit>(*m_Dialog, "PlainText")->toPlainText(), QStringLiteral("before"));
    EXPECT_EQ(Leading()->text(), QStringLiteral("12"));
    EXPECT_TRUE(m_Dialog->windowTitle().endsWith(QLatin1Char('*')));
    m_Dialog->Apply();
    EXPECT_EQ(Attribute<CIntParameter>(region, "leading")->GetValue(), 12);
    // The apply writes the leading row alone; the text from the undone edit must not come back
    // with it.
    EXPECT_EQ(info->GetTextPlain(), QStringLiteral("before"));
}

TEST_F(RegionPropertiesDialogTest, TheWindowEmptiesWhenItsObjectOrItsViewGoes)
{
    CLayoutRegion* region = AddTextRegion(0, 0);
    Select({region});
    Layout()->DeleteRegion(region, false);
    // The test does not call Refresh after the delete: the window has to notice by itself that its
    // object is gone, or its rows would refer to a deleted region.
    EXPECT_EQ(m_Dialog->GetRowCount(), 0);
    EXPECT_EQ(Child<QLabel>(*m_Dialog, QStringLiteral("header"))->text(),
              QStringLiteral("No objects selected"));

    // Another document with a view of its own, so that the test can close that view.
    auto document = std::make_unique<CQuilloraDoc>();
    document->OnNewDocument();
    auto view = std::make_unique<RecordingView>();
    view->layout = document->GetDocumentLayout();
    view->SetDisplayMode(CDisplayMode::REGIONS);
    document->SetView(view.get());
    document->GetDocumentLayout()->AddRegion(true);
    view->selected.insert(document->GetDocumentLayout()->GetRegion(0)->GetId());
    m_Dialog->Refresh(document.get());
    EXPECT_GT(m_Dialog->GetRowCount(), 0);
    // Only the view goes while its document lives on, and again no Refresh follows, so the window
    // must react to the end of the view itself.
    view.reset();
    EXPECT_EQ(m_Dialog->GetRowCount(), 0);
    EXPECT_EQ(m_Dialog->windowTitle(), QStringLiteral("Properties"));
    // The document was given a plain pointer to the view that has just been destroyed, so it is
    // cleared before the document goes too.
    document->SetView(nullptr);
}

TEST_F(RegionPropertiesDialogTest, NumbersAreShownAndReadInTheCLocale)
{
    const QLocale previous;
    // German writes a decimal comma, so a form that followed the default locale would show
    // "-1,50000" here. The default holds for the whole process and is put back before the last
    // check, so that later tests do not run with it.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    CLayoutRegion* region = AddTextRegion(0, 0);
    Attribute<CDoubleParameter>(region, "orientation")->SetValue(-1.5);
    Select({region});
    EXPECT_EQ(Row<QLineEdit>(*m_Dialog, "orientation")->text(), QStringLiteral("-1.50000"));
    Type(Row<QLineEdit>(*m_Dialog, "orientation"), QStringLiteral("2.25"));
    m_Dialog->Apply();
    QLocale::setDefault(previous);
    EXPECT_EQ(Attribute<CDoubleParameter>(region, "orientation")->GetValue(), 2.25);
}

TEST_F(RegionPropertiesDialogTest, AShownObjectDeletedByAWorkerEmptiesTheWindowOnTheGuiThread)
{
    CLayoutRegion* region = AddTextRegion(0, 0);
    AddTextRegion(100, 0);
    Select({region});
    std::thread worker([this, region] { Layout()->DeleteRegion(region, false); });
    // The delete is finished before the wait starts. What is waited for is the reaction of the
    // window, which needs the event loop of the GUI thread, and qWaitFor keeps that running.
    worker.join();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_Dialog->GetRowCount() == 0; }, 2000));
    EXPECT_EQ(Child<QLabel>(*m_Dialog, QStringLiteral("header"))->text(),
              QStringLiteral("No objects selected"));
}

// Values typed for an object that a worker deletes go with the rows, but not without a word: they
// are on the clipboard and the user is told.
TEST_F(RegionPropertiesDialogTest, ValuesTypedForAnObjectAWorkerDeletesAreKeptOnTheClipboard)
{
    CLayoutRegion* region = AddTextRegion(0, 0);
    AddTextRegion(100, 0);
    Select({region});
    Type(Leading(), QStringLiteral("9"));
    // Cleared so that a text found there later must come from the window and not from an earlier
    // copy.
    QGuiApplication::clipboard()->clear();
    m_Host.Prompts().ExpectMessage();
    std::thread worker([this, region] { Layout()->DeleteRegion(region, false); });
    worker.join();
    // Waits for the message as well as for the empty form, because the code below reads the last
    // question and the clipboard, and the two need not be ready at the same moment.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return m_Dialog->GetRowCount() == 0 && m_Host.Prompts().AllAnswered(); }, 2000));
    const auto told = m_Host.Prompts().Asked().back();
    const QString kept = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(kept.endsWith(QStringLiteral(": 9"))) << kept.toStdString();
    EXPECT_FALSE(kept.contains(QLatin1Char('\n'))) << "only the typed row";
    EXPECT_EQ(told.caption, QStringLiteral("Values Not Applied"));
    EXPECT_EQ(told.text, QStringLiteral("The object for which these values were typed was removed "
                                        "by a run, so they were not applied. They are on the "
                                        "clipboard:\n\n")
                             + kept);
}

// Values typed for a page whose run is going on cannot be applied yet: another document coming to
// the front leaves the window with them and their objects instead of dropping them without a
// question; once the run has ended the usual question comes and Yes applies them.
TEST_F(RegionPropertiesDialogTest, TypingForARunningPageSurvivesAnotherDocumentComingToTheFront)
{
    CLayoutRegion* region = AddTextRegion(0, 0);
    Select({region});
    auto other = std::make_unique<CQuilloraDoc>();
    other->OnNewDocument();
    auto otherView = std::make_unique<RecordingView>();
    otherView->layout = other->GetDocumentLayout();
    other->SetView(otherView.get());

    // Shared between the test, the guard and the running algorithm, so the flag lives until the
    // last of them is done with it.
    auto released = std::make_shared<std::atomic<bool>>(false);
    // A failed check must not leave the run holding the page.
    const auto release = qScopeGuard([released] { *released = true; });
    ASSERT_TRUE(m_Document.RunAlgorithmNoUndo(new TestSupport::WaitingAlgorithm(released)));
    Type(Leading(), QStringLiteral("9"));
    m_Dialog->Refresh(other.get());
    // No answer is queued, and none may be needed: while the run goes on, the window stays with
    // the first document and keeps the 9 in its box.
    EXPECT_TRUE(m_Host.Prompts().Asked().empty());
    ASSERT_NE(Leading(), nullptr);
    EXPECT_EQ(Leading()->text(), QStringLiteral("9"));

    *released = true;
    // Setting the flag does not end the run at once. A refresh before the page is free would leave
    // the typed value waiting as before, without the question expected next.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_Document.IsAlgorithmRunning(); }, 10000));
    m_Host.Prompts().ExpectMessage(PromptAnswer::Yes);
    // The same call as during the run now asks, and Yes writes the 9 to the region of the first
    // document although the other one is in front.
    m_Dialog->Refresh(other.get());
    EXPECT_TRUE(m_Host.Prompts().AllAnswered());
    EXPECT_EQ(Attribute<CIntParameter>(region, "leading")->GetValue(), 9);
    // The window lets go of the other document first, and then that document lets go of its view,
    // because the view is the first of these two locals to be destroyed.
    m_Dialog->Refresh(nullptr);
    other->SetView(nullptr);
}

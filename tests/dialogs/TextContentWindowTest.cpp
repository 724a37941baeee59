// The text window: what it loads for a selection, when it asks before dropping typing, what an
// apply records, compose and extract, the caret status, the font size and the keys it leaves to
// the main window.

#include "TextWindowFixture.h"

#include "dialogs/objects/CharacterPanel.h"
#include "dialogs/objects/ObjectToolWindowFactory.h"
#include "dialogs/objects/PictureBox.h"
#include "dialogs/objects/TextBox.h"
#include "document/undo/OperationHistory.h"
#include "foundation/ParameterMap.h"
#include "layout/Glyph.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"
#include "platform/gui/FontCache.h"
#include "support/Screens.h"
#include "support/ThemeIcons.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include <limits>

using namespace Ostrel;

namespace {

// Drives a real text window over a small page by key presses, commands and undo, and compares two
// sides after each act: what the box shows and what the page object holds. Open selects objects
// and binds the window, Type and the toolbar actions change the box only, and an apply moves the
// text into the object as a history step. Answers to questions are queued on m_Host before the act
// that raises them. A selection made while typing is pending raises such a question, so Open
// expects a box without pending typing.
class TextContentWindowTest : public TextWindowFixture
{
protected:
    // The window bound to the page with the objects selected.
    CTextContentWindow& Open(const CDisplayMode& mode, std::initializer_list<const char*> ids)
    {
        // The selection is made first, so that Init, which is not forced here, finds the objects
        // that the window is to show.
        Select(mode, ids);
        Window().Init(Document(), false);
        return Window();
    }
    CTextLine* Line() const
    {
        // The cast is unchecked: only the type constant handed to Object makes it right, so the
        // two have to change together. The same holds for Word.
        return static_cast<CTextLine*>(Object(CRegion::TYPE_TEXT_LINE, "l1"));
    }
    CWord* Word(const char* id) const
    {
        return static_cast<CWord*>(Object(CRegion::TYPE_WORD, id));
    }
    // toPlainText gives each line break as a single \n, while the objects store \r\n, so the
    // expected box text and object text differ by that. It also turns a U+2028 into \n, so such a
    // character has to be checked on the object.
    QString BoxText() { return Window().GetTextBox()->toPlainText(); }
    // The keys go in at the caret. In a freshly loaded box that is the start, so "x" typed on "ab"
    // gives "xab"; tests that append move the caret to the end first.
    void Type(const QString& text) { QTest::keyClicks(Window().GetTextBox(), text); }
    // The action is used without a null check, so the number has to be that of a command on the
    // window's toolbar.
    bool Enabled(int command) { return Window().GetToolbarAction(command)->isEnabled(); }
};

} // namespace

// Follows one edit through its whole life: loaded, typed, applied, undone. The star at the end of
// the title and IsEdited are checked along the way, since both have to come and go with the
// pending typing.
TEST_F(TextContentWindowTest, ApplyRecordsOneTextStepAndUndoPutsTheOldTextBack)
{
    CTextContentWindow& window = Open(CDisplayMode::TEXTLINES, {"l1"});
    EXPECT_EQ(BoxText(), QStringLiteral("ab\ncd"));
    EXPECT_EQ(window.windowTitle(),
              QStringLiteral("Text Content (Unicode) for page.xml  (Text Line l1)"));
    EXPECT_FALSE(window.IsEdited());

    window.GetTextBox()->moveCursor(QTextCursor::End);
    Type(QStringLiteral("e"));
    EXPECT_TRUE(window.IsEdited());
    EXPECT_TRUE(window.windowTitle().endsWith(QLatin1Char('*')));
    // Counted after the typing and before the apply, so the one step found afterwards can only
    // come from the apply.
    const int steps = Document()->GetOperationHistory()->GetSize();
    window.ApplyChanges();
    EXPECT_EQ(Line()->GetTextUnicode(), QStringLiteral("ab\r\ncde"));
    EXPECT_EQ(Document()->GetOperationHistory()->GetSize(), steps + 1);
    EXPECT_TRUE(Document()->IsModified());
    // The whole list is compared, not just searched: one apply reports the text attribute once and
    // no other attribute.
    EXPECT_EQ(m_DialogHost.refreshedAttributes,
              std::vector<int>{Line()->GetTextUniCodeParam()->GetId()});
    EXPECT_FALSE(window.windowTitle().endsWith(QLatin1Char('*')));

    // Init is not called after the undo. The window has to reload its box by itself and must not
    // take the reloaded text for typing.
    Document()->OnEditUndo();
    EXPECT_EQ(Line()->GetTextUnicode(), QStringLiteral("ab\r\ncd"));
    EXPECT_EQ(BoxText(), QStringLiteral("ab\ncd"));
    EXPECT_FALSE(window.IsEdited());
}

TEST_F(TextContentWindowTest, AnUnchangedTextIsNeverApplied)
{
    // w2 has no text: stepping on, Ctrl+Enter and OK must not give it an empty one.
    CTextContentWindow& window = Open(CDisplayMode::WORDS, {"w2"});
    // Baseline for the end of the test: three keys that could each apply the text must leave the
    // history at this size.
    const int steps = Document()->GetOperationHistory()->GetSize();
    QTest::keyClick(window.GetTextBox(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(window.GetTextBox(), Qt::Key_PageUp);
    EXPECT_EQ(BoxText(), QStringLiteral("ab")) << "the previous word is shown";
    QTest::keyClick(window.GetTextBox(), Qt::Key_PageDown);
    EXPECT_EQ(window.windowTitle(),
              QStringLiteral("Text Content (Unicode) for page.xml  (Word w2)"));
    // An unset text and an empty one look the same in the box, so the flag on the word is what
    // tells that no empty text was written.
    EXPECT_FALSE(Word("w2")->IsTextUnicodeSet());
    EXPECT_EQ(Document()->GetOperationHistory()->GetSize(), steps);
    EXPECT_FALSE(Document()->IsModified());
    EXPECT_TRUE(m_DialogHost.refreshedAttributes.empty());
}

// Typing pending in one region while the user steps on with Page Down and back with Page Up:
// each text lands in the region it was typed for, the image region between them is passed over
// both ways, and each step is undone on its own.
TEST_F(TextContentWindowTest, SteppingOnAppliesThePendingTextToTheObjectItWasTypedFor)
{
    // Tells a text that was never set from an empty one, which the undo checks need: undoing the
    // first text of a region has to bring back the unset state, not an empty string.
    auto regionText = [this](const char* id) {
        const CTextRegionInfo* info = TextRegionInfoOf(Object(CRegion::TYPE_LAYOUT_REGION, id));
        return info->IsTextUnicodeSet() ? QString(info->GetTextUnicode())
                                        : QStringLiteral("<unset>");
    };
    CTextContentWindow& window = Open(CDisplayMode::REGIONS, {"r1"});
    const int steps = Document()->GetOperationHistory()->GetSize();
    Type(QStringLiteral("one"));
    QTest::keyClick(window.GetTextBox(), Qt::Key_PageDown);
    EXPECT_TRUE(window.windowTitle().endsWith(QStringLiteral("(Region r2)")))
        << window.windowTitle().toStdString();
    EXPECT_EQ(BoxText(), QString());
    // The text "one" was applied to r1 on the way, so nothing is pending here and the empty box
    // counts as the loaded state of r2.
    EXPECT_FALSE(window.IsEdited());

    Type(QStringLiteral("two"));
    QTest::keyClick(window.GetTextBox(), Qt::Key_PageUp);
    EXPECT_TRUE(window.windowTitle().endsWith(QStringLiteral("(Region r1)")));
    EXPECT_EQ(BoxText(), QStringLiteral("one"));
    EXPECT_EQ(regionText("r1"), QStringLiteral("one"));
    EXPECT_EQ(regionText("r2"), QStringLiteral("two"));
    // One step for each region: "one" was recorded by Page Down and "two" by Page Up.
    EXPECT_EQ(Document()->GetOperationHistory()->GetSize(), steps + 2);
    EXPECT_TRUE(m_Host.Prompts().Asked().empty()) << "stepping on applies without asking";

    // The latest step is the one for r2, so it goes first. The window shows r1 at this time, which
    // must stay as it is.
    Document()->OnEditUndo();
    EXPECT_EQ(regionText("r2"), QStringLiteral("<unset>"));
    EXPECT_EQ(regionText("r1"), QStringLiteral("one"));
    Document()->OnEditUndo();
    EXPECT_EQ(regionText("r1"), QStringLiteral("<unset>"));
    EXPECT_EQ(BoxText(), QString()) << "the shown region's undone text leaves the box";
    // Redo runs in the order of typing, r1 and then r2. The box follows the shown r1 and ends at
    // "one".
    Document()->OnEditRedo();
    Document()->OnEditRedo();
    EXPECT_EQ(regionText("r1"), QStringLiteral("one"));
    EXPECT_EQ(regionText("r2"), QStringLiteral("two"));
    EXPECT_EQ(BoxText(), QStringLiteral("one"));
}

TEST_F(TextContentWindowTest, TypingIsDroppedOnlyAfterTheQuestion)
{
    CTextContentWindow& window = Open(CDisplayMode::WORDS, {"w1"});
    // Typed at the start of the loaded "ab", which makes "xab".
    Type(QStringLiteral("x"));
    // The frame refreshes the window for the same selection: the typing stays, unasked.
    window.Init(Document(), false);
    EXPECT_EQ(BoxText(), QStringLiteral("xab"));

    // Another object: asked; No drops the typing, the word keeps its text.
    m_Host.Prompts().ExpectMessage(PromptAnswer::No);
    // The question comes up inside Select, before it returns, so its answer has to be queued
    // beforehand. The typing was done for w1, and w1 is what the question is about.
    Select(CDisplayMode::WORDS, {"w2"});
    // A count of exactly one also proves that the unforced Init above asked nothing. It is an
    // ASSERT because the next lines read the first entry.
    ASSERT_EQ(m_Host.Prompts().Asked().size(), 1u);
    EXPECT_EQ(m_Host.Prompts().Asked()[0].caption, QStringLiteral("Apply Changes"));
    EXPECT_EQ(m_Host.Prompts().Asked()[0].text, QStringLiteral("Apply text changes?"));
    EXPECT_EQ(m_Host.Prompts().Asked()[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(Word("w1")->GetTextUnicode(), QStringLiteral("ab"));
    EXPECT_EQ(BoxText(), QString());

    // A forced refresh asks too; Yes applies to the word that was edited.
    Type(QStringLiteral("new"));
    m_Host.Prompts().ExpectMessage(PromptAnswer::Yes);
    // The selection is still w2. Here it is the force flag alone that makes the window reload, and
    // so ask about the pending "new".
    window.Init(Document(), true);
    EXPECT_EQ(Word("w2")->GetTextUnicode(), QStringLiteral("new"));

    // Closing: Cancel keeps the window and the typing.
    window.GetTextBox()->moveCursor(QTextCursor::End);
    Type(QStringLiteral("!"));
    m_Host.Prompts().ExpectMessage(PromptAnswer::Cancel);
    EXPECT_FALSE(window.Close());
    EXPECT_EQ(BoxText(), QStringLiteral("new!"));
    // Cancel is offered only on this path: a change of selection has already happened when the
    // window asks, while a close can still be called off.
    EXPECT_EQ(m_Host.Prompts().Asked().back().buttons, PromptButtons::YesNoCancel);
}

// The object's text changed by a step of the whole layout while the window shows it, as a
// text-only OCR run does before the frame refreshes the window: nothing was typed, so the window
// neither asks nor writes its old text back over the change, also when that step is undone and
// redone, and a save applies nothing.
TEST_F(TextContentWindowTest, ATextChangedElsewhereIsShownAndNeverWrittenBack)
{
    CTextContentWindow& window = Open(CDisplayMode::WORDS, {"w1"});
    COperationHistory* history = Document()->GetOperationHistory();
    // The step is created before the text changes and added after it. The undo below has to bring
    // "ab" back, which needs the state from before the change.
    SmartPtr<COperation> step = history->CreateGenericOperation(CUniString("OCR"));
    Word("w1")->SetTextUnicode(CUniString("ocr"));
    history->AddOperation(step);
    // Forced, and with no answer queued: the box still shows "ab" while the word holds "ocr", and
    // that difference must not count as typing.
    window.Init(Document(), true);
    EXPECT_EQ(BoxText(), QStringLiteral("ocr"));
    EXPECT_FALSE(window.IsEdited());

    // Taken with the OCR step already in the history, so the same size at the end means that
    // neither of the two applies recorded anything.
    const int steps = history->GetSize();
    Document()->OnEditUndo();
    EXPECT_EQ(Word("w1")->GetTextUnicode(), QStringLiteral("ab"));
    EXPECT_EQ(BoxText(), QStringLiteral("ab"));
    EXPECT_FALSE(window.IsEdited());
    // The box was last loaded by the undo. An apply that compared the word with an older loaded
    // text would write "ocr" over it here.
    window.ApplyChanges();
    EXPECT_EQ(Word("w1")->GetTextUnicode(), QStringLiteral("ab"));

    Document()->OnEditRedo();
    EXPECT_EQ(BoxText(), QStringLiteral("ocr"));
    window.Init(Document(), false);
    window.ApplyChanges();
    EXPECT_EQ(Word("w1")->GetTextUnicode(), QStringLiteral("ocr"));
    EXPECT_EQ(history->GetSize(), steps);
}

TEST_F(TextContentWindowTest, TheCommandsFollowTheEditedObject)
{
    struct Case
    {
        const CDisplayMode* mode;
        // The list only points at its strings' array. That array lives as long as cases because
        // the list is initialized in place by the braces; assigning a list to this member later
        // would leave it dangling.
        std::initializer_list<const char*> ids;
        bool box;
        bool compose;
        bool extract;
        // What follows the file name in the title, with its two leading spaces. It is empty when
        // several objects are selected, since no single one is being edited.
        const char* title;
    };
    // Compose takes the text from the level below and extract from the level above. A region
    // therefore has no extract and a glyph no compose, while a text line, in the middle, has both.
    // An image region and a double selection have no text to edit and switch everything off.
    const Case cases[] = {
        {&CDisplayMode::REGIONS, {"r1"}, true, true, false, "  (Region r1)"},
        {&CDisplayMode::REGIONS, {"i1"}, false, false, false, "  (Region i1)"},
        {&CDisplayMode::REGIONS, {"r1", "r2"}, false, false, false, ""},
        {&CDisplayMode::TEXTLINES, {"l1"}, true, true, true, "  (Text Line l1)"},
        {&CDisplayMode::GLYPHS, {"g1"}, true, false, true, "  (Glyph g1)"},
    };
    for (const Case& c : cases) {
        // The same window serves all cases. Nothing is typed in between, so moving from one
        // selection to the next raises no question.
        CTextContentWindow& window = Open(*c.mode, c.ids);
        EXPECT_EQ(window.GetTextBox()->isEnabled(), c.box) << c.title;
        // By the members they are compared with, 1027 is the compose command and 33201 the extract
        // command.
        EXPECT_EQ(Enabled(1027), c.compose) << c.title;
        EXPECT_EQ(Enabled(33201), c.extract) << c.title;
        EXPECT_EQ(window.windowTitle(),
                  QStringLiteral("Text Content (Unicode) for page.xml") + QLatin1String(c.title));
    }
}

TEST_F(TextContentWindowTest, ComposeAndExtractFillTheBoxWithoutChangingTheObject)
{
    // Makes the word's own text differ from that of its glyphs, so that the "ab" found after
    // Compose can only come from the glyphs.
    Word("w1")->SetTextUnicode(CUniString("zz"));
    CTextContentWindow& window = Open(CDisplayMode::WORDS, {"w1"});
    window.Compose();
    EXPECT_EQ(BoxText(), QStringLiteral("ab"));
    EXPECT_TRUE(window.IsEdited());
    EXPECT_EQ(Word("w1")->GetTextUnicode(), QStringLiteral("zz"));

    // w2 has no glyphs: the message, and the box keeps its text.
    m_Host.Prompts().ExpectMessage(PromptAnswer::No);
    Select(CDisplayMode::WORDS, {"w2"});
    m_Host.Prompts().ExpectMessage();
    window.Compose();
    const auto asked = m_Host.Prompts().Asked();
    EXPECT_EQ(asked.back().caption, QStringLiteral("Message"));
    EXPECT_TRUE(asked.back().text.startsWith(
        QStringLiteral("The text could not be retrieved because the data\nof the child regions is "
                       "missing or incomplete.")))
        << asked.back().text.toStdString();
    EXPECT_EQ(BoxText(), QString());

    // The glyph takes its character of the word's text.
    static_cast<CGlyph*>(Object(CRegion::TYPE_GLYPH, "g2"))->SetTextUnicode(CUniString());
    Open(CDisplayMode::GLYPHS, {"g2"});
    // From the "zz" of w1 the glyph gets a single "z", not the whole word, and it stays in the box
    // until an apply.
    window.Extract();
    EXPECT_EQ(BoxText(), QStringLiteral("z"));
    EXPECT_FALSE(static_cast<CGlyph*>(Object(CRegion::TYPE_GLYPH, "g2"))->IsTextUnicodeSet());
}

TEST_F(TextContentWindowTest, TheStatusLineShowsTheCaretsLineAndColumn)
{
    CTextContentWindow& window = Open(CDisplayMode::TEXTLINES, {"l1"});
    window.show();
    // The status depends on the keyboard focus, and a widget can only have that in an active
    // window. Hence the wait, with an ASSERT, before any focus is set.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.GetTextBox()->setFocus();
    QTextCursor cursor = window.GetTextBox()->textCursor();
    cursor.setPosition(3);
    // textCursor returned a copy, so moving it does nothing to the box until it is set back.
    window.GetTextBox()->setTextCursor(cursor);
    EXPECT_EQ(window.GetStatusText(), QStringLiteral("Line 2, Col 1"));
    EXPECT_EQ(window.GetCurrentLineText(), QStringLiteral("cd"));
    cursor.setPosition(2);
    window.GetTextBox()->setTextCursor(cursor);
    EXPECT_EQ(window.GetStatusText(), QStringLiteral("Line 1, Col 3"));
    EXPECT_EQ(window.GetCurrentLineText(), QStringLiteral("ab"));
    TestSupport::SaveGrab(&window, QStringLiteral("TextContentWindow"));
    // With the focus on a button there is no caret to report, so the status goes empty though the
    // box keeps its cursor.
    window.findChild<QPushButton*>(QStringLiteral("cancel"))->setFocus();
    EXPECT_EQ(window.GetStatusText(), QString());
}

TEST_F(TextContentWindowTest, EveryToolbarButtonShowsItsOwnThemeIcon)
{
    TestSupport::ExpectToolBarThemeIcons(Open(CDisplayMode::TEXTLINES, {"l1"}));
}

TEST_F(TextContentWindowTest, TheFontSizeStaysWithinItsLimitsAndIsStored)
{
    // A settings file edited by hand may hold any number: the box gets no font of a million
    // pixels, nor one of none.
    const struct
    {
        int stored;
        int size;
    } settings[] = {{1000000, 30}, {0, 10}, {-19, 10}, {std::numeric_limits<int>::min(), 10}};
    for (const auto& s : settings) {
        // The qualified name calls the base version directly and passes by any override in the
        // class of m_Host. That keeps storedInts empty, so it records only what the windows store.
        m_Host.StandInHost::SetIntGuiParam(CTextContentWindow::PARAM_FONT_SIZE, s.stored);
        // A new window for each value, because the constructor is where the stored size is read.
        const CTextContentWindow window(m_Host, m_DialogHost, nullptr);
        EXPECT_EQ(window.GetFontSize(), s.size) << s.stored;
        EXPECT_EQ(window.GetTextBox()->font().pixelSize(),
                  Ostrel::CFontCache::HeightToPixelSize(s.size))
            << s.stored;
    }
    // Has to be stored before the window under test is made by Window(), for the same reason.
    m_Host.StandInHost::SetIntGuiParam(CTextContentWindow::PARAM_FONT_SIZE, 30);
    CTextContentWindow& window = Window();
    EXPECT_EQ(window.GetFontSize(), 30);
    // At 30, the upper limit, this command changes nothing and stores nothing either. The next one
    // goes one down to 29 and stores that at once.
    window.GetToolbarAction(33411)->trigger();
    EXPECT_EQ(window.GetFontSize(), 30);
    EXPECT_TRUE(m_Host.storedInts.empty());
    window.GetToolbarAction(33412)->trigger();
    EXPECT_EQ(window.GetFontSize(), 29);
    EXPECT_EQ(m_Host.GetIntGuiParam(CTextContentWindow::PARAM_FONT_SIZE), 29);
}

TEST_F(TextContentWindowTest, ACodeAboveFFFFInsertsTheWholeCharacterAndSaves)
{
    CTextContentWindow& window = Open(CDisplayMode::GLYPHS, {"g1"});
    window.GetTextBox()->moveCursor(QTextCursor::End);
    auto* code = window.GetCharacterPanel()->findChild<QLineEdit*>(QStringLiteral("hexCode"));
    auto* insert = window.GetCharacterPanel()->findChild<QPushButton*>(QStringLiteral("insert"));
    code->setText(QStringLiteral("1F600"));
    EXPECT_EQ(insert->text(), QStringLiteral("\U0001F600"));
    QTest::mouseClick(insert, Qt::LeftButton);
    EXPECT_EQ(BoxText(), QStringLiteral("a\U0001F600"));
    // U+1F600 takes two UTF-16 units, and Qt counts cursor positions in units: one for the a and
    // two for the new character make 3.
    EXPECT_EQ(window.GetTextBox()->textCursor().position(), 3);
    window.ApplyChanges();
    // The character has to survive the file as well, so the page is saved and read back by a
    // reader of its own instead of looking at the object in memory.
    ASSERT_EQ(Document()->Save(), SaveResult::Saved);

    CMsXmlDocLayoutReader reader(nullptr);
    std::unique_ptr<CDocumentLayout> read(
        reader.ReadDocLayout(m_Folder.QPath("page.xml").toUtf8().constData()));
    ASSERT_TRUE(read);
    auto* glyph = static_cast<CGlyph*>(read->FindRegion(CRegion::TYPE_GLYPH, CUniString("g1")));
    ASSERT_TRUE(glyph);
    EXPECT_EQ(glyph->GetTextUnicode(), QStringLiteral("a\U0001F600"));
}

TEST_F(TextContentWindowTest, OnlyTheListedKeysReachTheMainWindow)
{
    // Stands in for the main window and has one shortcut of each kind: a control combination, a
    // plain letter and a keypad key. The counters tell which of them were reached.
    QMainWindow frame;
    int overlay = 0;
    int tool = 0;
    int zoom = 0;
    QAction* ctrlT = frame.addAction(QStringLiteral("overlay"));
    ctrlT->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_T));
    QObject::connect(ctrlT, &QAction::triggered, [&overlay] { ++overlay; });
    QAction* letter = frame.addAction(QStringLiteral("rectangle"));
    letter->setShortcut(QKeySequence(Qt::Key_R));
    QObject::connect(letter, &QAction::triggered, [&tool] { ++tool; });
    QAction* keypad = frame.addAction(QStringLiteral("zoom"));
    keypad->setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
    QObject::connect(keypad, &QAction::triggered, [&zoom] { ++zoom; });
    frame.show();

    // Put in place before Open, which works on this window from then on. The frame is its parent,
    // which gives the window somewhere to hand its keys.
    m_Window = std::make_unique<CTextContentWindow>(m_Host, m_DialogHost, &frame);
    CTextContentWindow& window = Open(CDisplayMode::WORDS, {"w1"});
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.GetTextBox()->setFocus();
    window.GetTextBox()->moveCursor(QTextCursor::End);

    // The box types the keypad's characters; the window's other controls hand its zoom keys on.
    QTest::keyClick(window.GetTextBox(), Qt::Key_T, Qt::ControlModifier);
    QTest::keyClick(window.GetTextBox(), Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(window.GetTextBox(), Qt::Key_R);
    // Under X11 the shortcut map drops the keypad flag and matches nothing: the press itself
    // reaches the focused control.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier, QStringLiteral("+"));
    // Sent straight to the box, past the shortcut map, so this plus is typed too. The box thus
    // holds "ab", the keypad plus, the r and this second plus: "ab+r+".
    QApplication::sendEvent(window.GetTextBox(), &press);
    EXPECT_EQ(overlay, 1);
    EXPECT_EQ(zoom, 0);
    EXPECT_EQ(tool, 0);
    EXPECT_EQ(BoxText(), QStringLiteral("ab+r+"));

    auto* next = window.findChild<QPushButton*>(QStringLiteral("next"));
    ASSERT_NE(next, nullptr);
    next->setFocus();
    QTest::keyClick(next, Qt::Key_Plus, Qt::KeypadModifier);
    QApplication::sendEvent(next, &press);
    // One zoom from the key click and one from the press sent directly; the box got neither.
    EXPECT_EQ(zoom, 2);
    EXPECT_EQ(BoxText(), QStringLiteral("ab+r+"));
    // The frame is a local and would delete its child window on leaving this scope while m_Window
    // still owns it. Letting go of the window first avoids a double delete.
    m_Window.reset();
}

TEST_F(TextContentWindowTest, TheWindowLetsGoOfAClosedDocument)
{
    CTextContentWindow& window = Open(CDisplayMode::WORDS, {"w1"});
    Type(QStringLiteral("x"));
    // Destroys the view while "x" is still pending. No answer is queued: the object is gone, so
    // the typing is dropped without a question.
    m_View.reset();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Text Content (Unicode)"));
    EXPECT_FALSE(window.GetTextBox()->isEnabled());
    EXPECT_FALSE(window.IsEdited());
    // A window without a document has to accept another refresh without one, and then closes since
    // nothing is pending.
    window.Init(nullptr, false);
    EXPECT_TRUE(window.Close());
}

TEST_F(TextContentWindowTest, PanelKeysTypeIntoTheEditedObjectAndApplyAsOneStep)
{
    CTextContentWindow& window = Open(CDisplayMode::WORDS, {"w1"});
    window.GetTextBox()->moveCursor(QTextCursor::End);
    const CParameterMap* layout = CKeyboardLayoutStore::GetInstance()->GetLayout(0);
    // Two keys are used below, so a shorter layout stops the test here instead of being indexed
    // past its end.
    ASSERT_TRUE(layout && layout->GetSize() >= 2);
    CCharacterPanel* panel = window.GetCharacterPanel();
    // The expected characters are read from the buttons themselves, so the test holds for whatever
    // the first layout contains.
    const QString first = panel->GetKeyButton(layout->Get(0)->GetId())->GetCharacter();
    const QString second = panel->GetKeyButton(layout->Get(1)->GetId())->GetCharacter();
    panel->GetKeyButton(layout->Get(0)->GetId())->click();
    panel->GetKeyButton(layout->Get(1)->GetId())->click();
    // The newest key stands in front in the recent list, so the last button is the one clicked
    // first. This click types the first character again and gives first, second, first.
    panel->GetRecentButtons().back()->click();
    EXPECT_TRUE(window.IsEdited());
    const int steps = Document()->GetOperationHistory()->GetSize();

    // The typing belongs to w1 although the view now selects w2.
    m_Host.Prompts().ExpectMessage(PromptAnswer::Yes);
    Select(CDisplayMode::WORDS, {"w2"});
    EXPECT_EQ(Word("w1")->GetTextUnicode(), QStringLiteral("ab") + first + second + first);
    EXPECT_FALSE(Word("w2")->IsTextUnicodeSet());
    // Three clicks on the panel are one edit of the box, so a single undo takes them all back.
    EXPECT_EQ(Document()->GetOperationHistory()->GetSize(), steps + 1);
    Document()->OnEditUndo();
    EXPECT_EQ(Word("w1")->GetTextUnicode(), QStringLiteral("ab"));

    // Several objects selected: the keys type nothing.
    Select(CDisplayMode::WORDS, {"w1", "w2"});
    // The box is disabled for a double selection, but the panel's buttons can still be clicked, so
    // the window itself has to ignore what they send.
    panel->GetKeyButton(layout->Get(0)->GetId())->click();
    EXPECT_EQ(BoxText(), QString());
    EXPECT_FALSE(window.IsEdited());
}

TEST_F(TextContentWindowTest, ShiftEnterMakesALineBreakThatIsStoredAsOne)
{
    CTextContentWindow& window = Open(CDisplayMode::TEXTLINES, {"l1"});
    window.GetTextBox()->moveCursor(QTextCursor::End);
    // Qt's text edit inserts a U+2028 line separator for Shift+Enter, not a new paragraph. The
    // object must get the same \r\n as for a plain Enter.
    QTest::keyClick(window.GetTextBox(), Qt::Key_Return, Qt::ShiftModifier);
    Type(QStringLiteral("ef"));
    window.ApplyChanges();
    EXPECT_EQ(Line()->GetTextUnicode(), QStringLiteral("ab\r\ncd\r\nef"));

    // A line separator asked for by its code stays one.
    auto* code = window.GetCharacterPanel()->findChild<QLineEdit*>(QStringLiteral("hexCode"));
    code->setText(QStringLiteral("2028"));
    QTest::mouseClick(window.GetCharacterPanel()->findChild<QPushButton*>(QStringLiteral("insert")),
                      Qt::LeftButton);
    // The same character now came from the panel, so the apply has to tell it from the one that
    // Shift+Enter made. The check reads the object, because the box's plain text shows both as \n.
    window.ApplyChanges();
    EXPECT_EQ(Line()->GetTextUnicode(), QStringLiteral("ab\r\ncd\r\nef\u2028"));
}

// The user hears once which keyboard layout file could not be read, when the first window that
// offers the layouts is made.
TEST_F(TextContentWindowTest, TheFirstWindowOfTheLayoutsReportsAnUnreadableLayoutFile)
{
    QDir().mkpath(m_Folder.QPath("keyboard_layouts"));
    const QString broken = m_Folder.QPath("keyboard_layouts/broken.xml");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The root element is never closed, so the file is not well-formed XML and cannot be parsed.
    file.write("<Parameters name=\"broken\">");
    file.close();

    CObjectToolWindowFactory factory(m_Host);
    QWidget parent;
    // Only one answer is queued for two windows: the second one from the same factory must bring
    // no second message.
    m_Host.Prompts().ExpectMessage(PromptAnswer::Ok);
    factory.Create(ToolWindowKind::Text, &parent, m_DialogHost);
    factory.Create(ToolWindowKind::Regions, &parent, m_DialogHost);
    const auto asked = m_Host.Prompts().Asked();
    ASSERT_EQ(asked.size(), 1U);
    EXPECT_EQ(asked[0].caption, "Keyboard Layouts");
    EXPECT_TRUE(asked[0].text.contains(broken)) << asked[0].text.toStdString();
}

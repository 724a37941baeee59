// The commands that change the layout, triggered through their actions in the main window on a
// page with every kind of object, under each kind of selection: a command that cannot act is
// disabled; one that acts is one undo step that gives back exactly the page from before, its redo
// the edit, with the modified flag and the title's star following; a declined question or a
// cancelled dialog changes nothing and leaves the document unmodified.

#include "DocumentFixture.h"
#include "dialogs/objects/ObjectTree.h"
#include "dialogs/objects/ReadingOrderWindow.h"
#include "layoutfiles/WrittenPage.h"
#include "support/CaseNames.h"
#include "support/PageLines.h"
#include "support/Screens.h"
#include "support/TempFolder.h"

#include "document/undo/OperationHistory.h"
#include "layout/DocumentLayout.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include <functional>
#include <string>
#include <utility>

using namespace Ostrel;

namespace {

// Runs a table of layout commands through the main window, one table entry per test on a freshly
// opened page. An entry first makes its selection, then scripts the answers, and only then is its
// command triggered, because a modal dialog holds the trigger until something answers it. The
// fixture supplies the entries with the scripted prompts, a polling timer for dialogs and a slot
// for mouse input that a tool needs after its command has started. The test compares the page
// text, the length of the undo history and the modified state from before and after the command.
class CommandSweep;

// What a case does after its selection: the answers it scripts and the command it triggers.
struct SweepCase
{
    // Also the source of the test's name and of the screenshot's file name, through CaseName. Two
    // entries must therefore still differ after that conversion, since googletest refuses
    // duplicate test names.
    const char* name;
    // The level key and the clicks that make the selection, and any step before.
    std::function<void(CommandSweep&)> select;
    // The id under which the action is looked up for its enabled state and then triggered.
    int command;
    // The state expected right after the selection. With false the test ends there, so the answer
    // and the expected change of such an entry are not used.
    bool enabled;
    // Scripts the questions and dialogs of the command; empty: none.
    std::function<void(CommandSweep&)> answer;
    // Whether the page differs after the command.
    bool changes;
};

// Image 1000 x 700 with ink under every word and glyph and in the image region; text region r1
// (lines l1 with a baseline, words w1 of glyphs g1 and g2 and w2, and l2 with w3), text region r2
// with a slanted line l3 of a word w4 with glyph g3, a slanted image region r3, a separator r4, a
// table region r5; a border, a print space, a reading order of r1, r2 and r5 and a layer of r1
// and r3. Texts at every level.
class CommandSweep : public DocumentFixture, public ::testing::WithParamInterface<SweepCase>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartApp());
        InstallToolWindows();
    }

    // The timer stops before the base class tears down, so that an answer still waiting for its
    // dialog cannot fire while the windows are being closed.
    void TearDown() override
    {
        m_DialogTimer.stop();
        DocumentFixture::TearDown();
    }

public:
    // Returns null if the page could not be opened, which the test turns into a fatal failure
    // before it touches the view.
    CDocumentView* OpenSweepPage()
    {
        // The outlines of l3 and r3 are deliberately no rectangles, so that a conversion to boxes
        // has something to change. The left side of r3 runs from x 20 at the top to x 60 at the
        // bottom, while its bounding box is 20, 350 to 480, 650; l3 drops by 10 pixels from left
        // to right.
        const QString body =
            QStringLiteral("<Border>") + Box(5, 5, 995, 695) + QStringLiteral("</Border>")
            + QStringLiteral("<PrintSpace>") + Box(10, 10, 990, 690)
            + QStringLiteral("</PrintSpace>")
            + QStringLiteral("<ReadingOrder><OrderedGroup id=\"g0\" caption=\"Main\">"
                             "<RegionRefIndexed index=\"0\" regionRef=\"r1\"/>"
                             "<RegionRefIndexed index=\"1\" regionRef=\"r2\"/>"
                             "<RegionRefIndexed index=\"2\" regionRef=\"r5\"/>"
                             "</OrderedGroup></ReadingOrder>")
            + QStringLiteral("<Layers><Layer id=\"lay1\" zIndex=\"1\" caption=\"front\">"
                             "<RegionRef regionRef=\"r1\"/><RegionRef regionRef=\"r3\"/>"
                             "</Layer></Layers>")
            + QStringLiteral("<TextRegion id=\"r1\" type=\"paragraph\">") + Box(20, 20, 480, 300)
            + WorkedTextLines() + QStringLiteral("</TextRegion>")
            + QStringLiteral("<TextRegion id=\"r2\">") + Box(520, 20, 980, 300)
            + QStringLiteral("<TextLine id=\"l3\">")
            + Coords({{530, 30}, {970, 40}, {970, 110}, {530, 100}})
            + QStringLiteral("<Word id=\"w4\">") + Box(540, 40, 700, 90)
            + QStringLiteral("<Glyph id=\"g3\">") + Box(540, 40, 600, 90) + TextEquiv("e")
            + QStringLiteral("</Glyph>") + TextEquiv("e") + QStringLiteral("</Word>")
            + TextEquiv("e") + QStringLiteral("</TextLine>") + TextEquiv("x")
            + QStringLiteral("</TextRegion>") + QStringLiteral("<ImageRegion id=\"r3\">")
            + Coords({{20, 350}, {480, 350}, {480, 650}, {60, 650}})
            + QStringLiteral("</ImageRegion>") + QStringLiteral("<SeparatorRegion id=\"r4\">")
            + Box(500, 330, 510, 680) + QStringLiteral("</SeparatorRegion>")
            + QStringLiteral("<TableRegion id=\"r5\">") + Box(520, 350, 980, 500)
            + QStringLiteral("</TableRegion>");
        std::vector<QRect> ink = WORKED_LINES_INK;
        // The first rectangle lies within glyph g3, the second within the image region r3. The
        // second also covers the point 200, 500, which the cases that pick a component for a
        // region click on.
        ink.insert(ink.end(), {QRect(QPoint(545, 45), QPoint(595, 85)),
                               QRect(QPoint(100, 400), QPoint(300, 600))});
        CDocumentView* view = OpenPage(QStringLiteral("page"), 1000, 700, body, ink);
        return view ? ShownForEditing(view) : nullptr;
    }

    // The entries of the table are functions outside the class, so what they need of the fixture
    // has to be public.
    TestSupport::ScriptedPromptService& Prompts() { return m_Prompts; }
    COperationHistory* History() const { return Document()->GetOperationHistory(); }
    // Looks at the title of the active document window, not at that of the main window.
    bool TitleStarred() const { return ActiveChild()->windowTitle().endsWith(QLatin1String(" *")); }

    // The commands are updated first, so that the enabled state read from the action belongs to
    // the present selection and not to an earlier one.
    QAction* Action(int id)
    {
        m_Frame->UpdateCommands();
        return m_Frame->GetCommands()->Get(id);
    }
    // The layer made current in the layers tab of the reading order window: its item clicked and
    // the tab's button pressed.
    void ActivateLayer()
    {
        // The reading order window must exist already; the test opens the tool windows before it
        // runs a selection. A failed assertion here only leaves this method, and the test notices
        // it through HasFailure.
        auto* window = Window()->findChild<CReadingOrderWindow*>();
        ASSERT_NE(window, nullptr);
        auto* tabs = window->findChild<QTabBar*>(QStringLiteral("tabs"));
        ASSERT_NE(tabs, nullptr);
        tabs->setCurrentIndex(1);
        CObjectTree* tree = window->GetLayerTree();
        // The page has a single layer, lay1, so it is the first child of the tree's first item.
        QTreeWidgetItem* layer = tree->topLevelItem(0)->child(0);
        ASSERT_NE(layer, nullptr);
        // The click below uses viewport coordinates, so the item has to be scrolled into view
        // before its rectangle is asked for.
        tree->scrollToItem(layer);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tree->visualItemRect(layer).center());
        // The action carries its numeric id, written as text, as its object name.
        auto* activate =
            window->findChild<QAction*>(QString::number(CReadingOrderWindow::ID_ACTIVATE_LAYER));
        ASSERT_NE(activate, nullptr);
        activate->trigger();
        // Without this check a click that missed the layer would let the case run with no current
        // layer and test something else.
        ASSERT_NE(ActiveView()->GetCurrentLayer(), nullptr);
    }

    // Answers the next modal dialog of the object name (or title) once it shows.
    void OnDialog(const char* name, std::function<void(QDialog*)> answer)
    {
        // Drops the answer of an earlier call. Otherwise both would stay connected and the old one
        // could answer a dialog meant for the new one.
        m_DialogTimer.disconnect();
        // The answer is copied into the handler, but of the name only the pointer is kept, so it
        // must outlive the wait. String literals do.
        QObject::connect(&m_DialogTimer, &QTimer::timeout, [this, name, answer] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog
                || (dialog->objectName() != QLatin1String(name)
                    && dialog->windowTitle() != QLatin1String(name)))
                return;
            // Stopped before the answer runs, because an answer may process events itself, as
            // PressNamed does while it waits for its button. A running timer would then answer the
            // same dialog a second time. Stopping also is what makes DialogAwaited report false.
            m_DialogTimer.stop();
            answer(dialog);
        });
        // Repeats every 10 ms until the right dialog is active. The ticks still arrive while the
        // command is blocked in a modal dialog, since the dialog runs its own event loop.
        m_DialogTimer.start(10);
    }
    // Whether a dialog that OnDialog waits for has not shown.
    bool DialogAwaited() const { return m_DialogTimer.isActive(); }
    // Input given with the command's tool once the command has started it.
    void OnCommand(std::function<void()> input) { m_ToolInput = std::move(input); }
    void RunToolInput()
    {
        // The slot is emptied before the input runs, so the input is given once and a second call
        // does nothing.
        if (m_ToolInput)
            std::exchange(m_ToolInput, nullptr)();
    }
    static void Press(QDialog* dialog, QDialogButtonBox::StandardButton button)
    {
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->button(button), Qt::LeftButton);
    }
    // Finds a button by its object name, for dialogs whose buttons are told apart that way rather
    // than by a standard role.
    static void PressNamed(QDialog* dialog, const char* name)
    {
        auto* button = dialog->findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr);
        // A click on a disabled button is ignored, so up to 20 seconds are allowed for the dialog
        // to enable it.
        ASSERT_TRUE(QTest::qWaitFor([button] { return button->isEnabled(); }, 20000));
        QTest::mouseClick(button, Qt::LeftButton);
    }

protected:
private:
    // Being active doubles as the sign that a scripted dialog has not come up yet.
    QTimer m_DialogTimer;
    std::function<void()> m_ToolInput;
};

// Found by googletest through the argument's namespace, so a failure prints the case's name
// instead of the bytes of the structure.
void PrintTo(const SweepCase& sweepCase, std::ostream* out)
{
    *out << sweepCase.name;
}

// Page points of the objects.
constexpr QPoint R1{300, 260};
// Region points avoid the lines, and line points the words, so that a click is unambiguous: 900,
// 250 is inside r2 (y 20 to 300) but well below l3, which ends at y 110.
constexpr QPoint R2{900, 250};
constexpr QPoint R3{400, 380};
constexpr QPoint L1{430, 60};
constexpr QPoint L2{430, 190};
// Inside the slanted line, whose outline at x 900 spans roughly y 38 to 108, and to the right of
// word w4, which ends at x 700.
constexpr QPoint L3{900, 60};
constexpr QPoint W1{150, 45};
constexpr QPoint W2{300, 45};
constexpr QPoint W4{650, 45};
constexpr QPoint G1{60, 45};
// The same point as W1. The level key pressed before the click decides whether the word or its
// glyph is selected.
constexpr QPoint G2{150, 45};
constexpr QPoint G3{560, 45};

// Scripts the reply before the question is asked. A question that never comes is noticed too,
// because the test demands that the script is used up.
void Yes(CommandSweep& s)
{
    s.Prompts().ExpectMessage(PromptAnswer::Yes);
}
// Yes, and the warnings of an adjustment over words without glyphs.
void YesWithWarnings(CommandSweep& s)
{
    Yes(s);
    s.Prompts().ExpectMessage();
}
void No(CommandSweep& s)
{
    s.Prompts().ExpectMessage(PromptAnswer::No);
}
void CancelAnswer(CommandSweep& s)
{
    s.Prompts().ExpectMessage(PromptAnswer::Cancel);
}
// The options of a parent's creation, all ticked, confirmed.
void AllOptions(CommandSweep& s)
{
    s.OnDialog("mergerParamsDialog", [](QDialog* dialog) {
        // Ticks whatever check boxes the dialog offers, so the cases do not depend on its
        // defaults.
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
            box->setChecked(true);
        CommandSweep::Press(dialog, QDialogButtonBox::Ok);
    });
}
void OptionsCancelled(CommandSweep& s)
{
    s.OnDialog("mergerParamsDialog",
               [](QDialog* dialog) { CommandSweep::Press(dialog, QDialogButtonBox::Cancel); });
}
void MergePressed(CommandSweep& s)
{
    s.OnDialog("mergeRegionsDialog",
               [](QDialog* dialog) { CommandSweep::PressNamed(dialog, "merge"); });
}
void MergeCancelled(CommandSweep& s)
{
    s.OnDialog("mergeRegionsDialog",
               [](QDialog* dialog) { CommandSweep::PressNamed(dialog, "cancel"); });
}

// Columns are name, selection, command, enabled, answer and whether the page changes. An entry
// that expects a change also demands exactly one new undo step; one that expects none tolerates a
// single step without effect. Entries do not build on one another, so their order is free.
const SweepCase CASES[] = {
    // Outline conversion.
    {"box of a slanted region in a layer", [](CommandSweep& s) { s.Select(Qt::Key_F6, {R3}); },
     33142, true, Yes, true},
    {"isothetic slanted region", [](CommandSweep& s) { s.Select(Qt::Key_F6, {R3}); }, 33141, true,
     Yes, true},
    {"box declined", [](CommandSweep& s) { s.Select(Qt::Key_F6, {R3}); }, 33142, true, No, false},
    {"box cancelled", [](CommandSweep& s) { s.Select(Qt::Key_F6, {R3}); }, 33142, true,
     CancelAnswer, false},
    {"box with nothing selected",
     [](CommandSweep& s) { s.Key(Qt::Key_F6); },
     33142,
     false,
     {},
     false},
    {"box of lines of two regions",
     [](CommandSweep& s) {
         s.Select(Qt::Key_F7, {L1, L3});
     },
     33142, true, Yes, true},
    {"box of a line in the temporary region",
     [](CommandSweep& s) {
         s.Select(Qt::Key_F6, {R2});
         // Scripted ahead of the key, since the question appears while the key press is being
         // handled. The deletion belongs to the selection: it is an undo step of its own, made
         // before the test counts the steps, and leaves the document modified before the command
         // runs.
         s.Prompts().ExpectDeleteChoice(2); // the region only
         s.Key(Qt::Key_Delete);
         s.Select(Qt::Key_F7, {L3});
     },
     33142, true, Yes, true},
    {"box of a line while a region stays selected",
     [](CommandSweep& s) {
         // The region is selected first and the level changed afterwards, so the command meets a
         // selection made at another level.
         s.Select(Qt::Key_F6, {R3});
         s.Select(Qt::Key_F7, {L3});
     },
     33142, true, Yes, true},
    {"box at the border level",
     [](CommandSweep& s) { s.Key(Qt::Key_F4); },
     33142,
     false,
     {},
     false},
    // Outline adjustment.
    {"adjust a region to its lines", [](CommandSweep& s) { s.Select(Qt::Key_F6, {R1}); }, 33211,
     true, Yes, true},
    {"adjust an image region to lines",
     [](CommandSweep& s) { s.Select(Qt::Key_F6, {R3}); },
     33211,
     false,
     {},
     false},
    {"adjust regions on all levels",
     [](CommandSweep& s) {
         s.Select(Qt::Key_F6, {R1, R2});
     },
     32787, true, YesWithWarnings, true},
    {"adjust on all levels declined", [](CommandSweep& s) { s.Select(Qt::Key_F6, {R1}); }, 32787,
     true, No, false},
    {"adjust a line to its words", [](CommandSweep& s) { s.Select(Qt::Key_F7, {L1}); }, 33214, true,
     Yes, true},
    {"adjust a word to its glyphs", [](CommandSweep& s) { s.Select(Qt::Key_F8, {W1}); }, 33215,
     true, Yes, true},
    {"adjust lines on all levels",
     [](CommandSweep& s) {
         s.Select(Qt::Key_F7, {L1, L3});
     },
     32787, true, YesWithWarnings, true},
    // Parents made of children.
    {"text region from lines of two regions",
     [](CommandSweep& s) {
         s.Select(Qt::Key_F7, {L1, L3});
     },
     33210, true, AllOptions, true},
    {"text region from lines cancelled",
     [](CommandSweep& s) {
         s.Select(Qt::Key_F7, {L1, L3});
     },
     33210, true, OptionsCancelled, false},
    {"text line from words of two lines",
     [](CommandSweep& s) {
         s.Select(Qt::Key_F8, {W2, W4});
     },
     33212, true, AllOptions, true},
    {"word from glyphs of two words",
     [](CommandSweep& s) {
         // G2 belongs to w1 in region r1 and G3 to w4 in region r2, so the new word takes children
         // from different words, lines and regions.
         s.Select(Qt::Key_F9, {G2, G3});
     },
     33213, true, AllOptions, true},
    {"text region from nothing",
     [](CommandSweep& s) { s.Key(Qt::Key_F7); },
     33210,
     false,
     {},
     false},
    // Merges.
    {"merge lines of two regions",
     [](CommandSweep& s) {
         s.Select(Qt::Key_F7, {L1, L3});
     },
     33237,
     true,
     {},
     true},
    {"merge lines of one region",
     [](CommandSweep& s) {
         s.Select(Qt::Key_F7, {L1, L2});
     },
     33237,
     true,
     {},
     true},
    {"merge one line",
     [](CommandSweep& s) { s.Select(Qt::Key_F7, {L1}); },
     33237,
     false,
     {},
     false},
    {"merge words of two lines",
     [](CommandSweep& s) {
         s.Select(Qt::Key_F8, {W1, W4});
     },
     33238,
     true,
     {},
     true},
    {"merge regions of the reading order and a layer",
     [](CommandSweep& s) {
         s.Select(Qt::Key_F6, {R1, R2});
     },
     33236, true, MergePressed, true},
    {"merge a text and an image region",
     [](CommandSweep& s) {
         s.Select(Qt::Key_F6, {R1, R3});
     },
     33236, true, MergePressed, true},
    {"merge regions cancelled",
     [](CommandSweep& s) {
         s.Select(Qt::Key_F6, {R1, R2});
     },
     33236, true, MergeCancelled, false},
    {"merge all regions",
     [](CommandSweep& s) {
         // The level key comes first because it sets the level whose objects Ctrl+A selects.
         s.Key(Qt::Key_F6);
         s.Key(Qt::Key_A, Qt::ControlModifier);
     },
     33236, true, MergePressed, true},
    {"merge regions at the line level",
     [](CommandSweep& s) {
         // The command stays enabled with lines selected and still opens its dialog, which is then
         // cancelled.
         s.Select(Qt::Key_F7, {L1, L3});
     },
     33236, true, MergeCancelled, false},
    // Reassignment, propagation, baselines.
    {"reassign a line of the temporary region into a region",
     [](CommandSweep& s) {
         s.Select(Qt::Key_F6, {R1});
         s.Prompts().ExpectDeleteChoice(2); // the region only
         s.Key(Qt::Key_Delete);
         // With r1 deleted, none of the page's other regions covers the point 430, 190 where the
         // line is clicked. The question is answered with yes and a further message follows, yet
         // the page is expected to stay as it was.
         s.Select(Qt::Key_F7, {L2});
     },
     33140, true,
     [](CommandSweep& s) {
         Yes(s);
         s.Prompts().ExpectMessage();
     },
     false},
    {"reassign declined", [](CommandSweep& s) { s.Select(Qt::Key_F8, {W1}); }, 33140, true, No,
     false},
    {"reassign regions",
     [](CommandSweep& s) { s.Select(Qt::Key_F6, {R1}); },
     33140,
     false,
     {},
     false},
    {"propagate a region's text", [](CommandSweep& s) { s.Select(Qt::Key_F6, {R2}); }, 33264, true,
     Yes, true},
    {"propagate an image region", [](CommandSweep& s) { s.Select(Qt::Key_F6, {R3}); }, 33264, true,
     Yes, false},
    {"propagate declined", [](CommandSweep& s) { s.Select(Qt::Key_F6, {R1}); }, 33264, true, No,
     false},
    // Everything of a level selected.
    {"isothetic of every region",
     [](CommandSweep& s) {
         s.Key(Qt::Key_F6);
         s.Key(Qt::Key_A, Qt::ControlModifier);
     },
     33141, true, Yes, true},
    {"adjust every region to its lines",
     [](CommandSweep& s) {
         s.Key(Qt::Key_F6);
         s.Key(Qt::Key_A, Qt::ControlModifier);
     },
     33211, true, YesWithWarnings, true},
    {"propagate the text of every region",
     [](CommandSweep& s) {
         s.Key(Qt::Key_F6);
         s.Key(Qt::Key_A, Qt::ControlModifier);
     },
     33264, true, Yes, true},
    {"text region from every line deleting the empty parents",
     [](CommandSweep& s) {
         s.Key(Qt::Key_F7);
         s.Key(Qt::Key_A, Qt::ControlModifier);
     },
     33210, true, AllOptions, true},
    {"merge every line",
     [](CommandSweep& s) {
         s.Key(Qt::Key_F7);
         s.Key(Qt::Key_A, Qt::ControlModifier);
     },
     33237,
     true,
     {},
     true},
    {"text line from every word",
     [](CommandSweep& s) {
         s.Key(Qt::Key_F8);
         s.Key(Qt::Key_A, Qt::ControlModifier);
     },
     33212, true, AllOptions, true},
    {"merge every glyph",
     [](CommandSweep& s) {
         s.Key(Qt::Key_F9);
         s.Key(Qt::Key_A, Qt::ControlModifier);
     },
     33239, true,
     [](CommandSweep& s) {
         s.OnDialog("dialog_567", [](QDialog* dialog) { CommandSweep::PressNamed(dialog, "ok"); });
     },
     true},
    {"reassign every word",
     [](CommandSweep& s) {
         s.Key(Qt::Key_F8);
         s.Key(Qt::Key_A, Qt::ControlModifier);
     },
     33140, true,
     [](CommandSweep& s) {
         Yes(s);
         s.Prompts().ExpectMessage();
     },
     false},
    // Objects of the temporary region and line.
    {"text region from lines of the temporary region",
     [](CommandSweep& s) {
         s.Key(Qt::Key_F6);
         s.Key(Qt::Key_A, Qt::ControlModifier);
         s.Prompts().ExpectDeleteChoice(2); // the regions only
         s.Key(Qt::Key_Delete);
         s.Select(Qt::Key_F7, {L1, L3});
     },
     33210, true, AllOptions, true},
    {"merge a line of the temporary region with a line of a region",
     [](CommandSweep& s) {
         // Only r2 is deleted, so l3 has lost its region while l1 still has r1: the merge joins
         // lines of different standing.
         s.Select(Qt::Key_F6, {R2});
         s.Prompts().ExpectDeleteChoice(2); // the region only
         s.Key(Qt::Key_Delete);
         s.Select(Qt::Key_F7, {L1, L3});
     },
     33237,
     true,
     {},
     true},
    {"text line from words of the temporary line",
     [](CommandSweep& s) {
         s.Select(Qt::Key_F7, {L1});
         s.Prompts().ExpectDeleteChoice(2); // the line only
         s.Key(Qt::Key_Delete);
         s.Select(Qt::Key_F8, {W1, W2});
     },
     33212, true, AllOptions, true},
    {"merge words of the temporary line",
     [](CommandSweep& s) {
         s.Select(Qt::Key_F7, {L1});
         s.Prompts().ExpectDeleteChoice(2); // the line only
         s.Key(Qt::Key_Delete);
         s.Select(Qt::Key_F8, {W1, W2});
     },
     33238,
     true,
     {},
     true},
    {"reassign words of the temporary line",
     [](CommandSweep& s) {
         s.Select(Qt::Key_F7, {L1});
         s.Prompts().ExpectDeleteChoice(2); // the line only
         s.Key(Qt::Key_Delete);
         s.Select(Qt::Key_F8, {W1, W2});
     },
     33140, true,
     [](CommandSweep& s) {
         Yes(s);
         s.Prompts().ExpectMessage();
     },
     false},
    // With a layer made current.
    {"delete a region of the current layer",
     [](CommandSweep& s) {
         s.Key(Qt::Key_F6);
         s.ActivateLayer();
         s.Select(Qt::Key_F6, {R1});
         // This question is raised by the command under test, not by the selection. Nothing before
         // it uses up the answer, so it is still waiting when the command runs.
         s.Prompts().ExpectDeleteChoice(1);
     },
     32795,
     true,
     {},
     true},
    {"merge regions of the current layer",
     [](CommandSweep& s) {
         s.Key(Qt::Key_F6);
         s.ActivateLayer();
         // Both regions are members of lay1, the layer just made current.
         s.Select(Qt::Key_F6, {R1, R3});
     },
     33236, true, MergePressed, true},
    {"region from picked components into the current layer",
     [](CommandSweep& s) {
         s.Key(Qt::Key_F6);
         s.ActivateLayer();
         // Picking is part of the selection, because the creating command depends on it: the case
         // that starts the same tool without a click expects its command to be disabled.
         s.Command(33001);
         s.ClickAt(200, 500);
     },
     33150,
     true,
     {},
     true},
    {"text region from lines into the current layer",
     [](CommandSweep& s) {
         s.Key(Qt::Key_F6);
         s.ActivateLayer();
         s.Select(Qt::Key_F7, {L1, L2});
     },
     33210, true, AllOptions, true},
    {"split a region of the current layer",
     [](CommandSweep& s) {
         s.Key(Qt::Key_F6);
         s.ActivateLayer();
     },
     33235, true,
     [](CommandSweep& s) {
         s.Prompts().ExpectMessage(); // the split's result
         // The clicks are held back until the command has started its tool. They draw a cut at y
         // 125 from x 10 to x 490, beyond both sides of r1 (x 20 to 480), so the region is crossed
         // completely, and the right click follows at the end point.
         s.OnCommand([&s] {
             s.ClickAt(10, 125);
             s.ClickAt(490, 125);
             s.RightClickAt(490, 125);
         });
     },
     true},
    {"split a region of the reading order", [](CommandSweep& s) { s.Key(Qt::Key_F6); }, 33235, true,
     [](CommandSweep& s) {
         // Expected before the input is given, since the message comes up as a result of the
         // clicks.
         s.Prompts().ExpectMessage(); // the split's result
         s.OnCommand([&s] {
             s.ClickAt(10, 125);
             s.ClickAt(490, 125);
             s.RightClickAt(490, 125);
         });
     },
     true},
    // Deletion of regions that the reading order and a layer hold.
    {"delete a region of the reading order and a layer",
     [](CommandSweep& s) {
         s.Select(Qt::Key_F6, {R1});
         // As in the case with a current layer, the answer waits here for the command itself.
         s.Prompts().ExpectDeleteChoice(1);
     },
     32795,
     true,
     {},
     true},
    {"delete every region",
     [](CommandSweep& s) {
         s.Key(Qt::Key_F6);
         s.Key(Qt::Key_A, Qt::ControlModifier);
         s.Prompts().ExpectDeleteChoice(1);
     },
     32795,
     true,
     {},
     true},
    // Glyph merge and its question.
    {"merge glyphs answered",
     [](CommandSweep& s) {
         s.Select(Qt::Key_F9, {G1, G2});
     },
     33239, true,
     [](CommandSweep& s) {
         s.OnDialog("dialog_567", [](QDialog* dialog) { CommandSweep::PressNamed(dialog, "ok"); });
     },
     true},
    {"merge glyphs with the question closed",
     [](CommandSweep& s) {
         // Closing the question does not call off the merge: the page is expected to change here
         // as well.
         s.Select(Qt::Key_F9, {G1, G2});
     },
     33239, true,
     [](CommandSweep& s) { s.OnDialog("dialog_567", [](QDialog* dialog) { dialog->reject(); }); },
     true},
    // Objects from picked components.
    {"region from picked components",
     [](CommandSweep& s) {
         s.Key(Qt::Key_F6);
         s.Command(33001);
         s.ClickAt(200, 500);
     },
     33150,
     true,
     {},
     true},
    {"text line from picked components",
     [](CommandSweep& s) {
         s.Key(Qt::Key_F7);
         s.Command(33001);
         s.ClickAt(100, 185);
     },
     32849,
     true,
     {},
     true},
    {"word from picked components",
     [](CommandSweep& s) {
         s.Key(Qt::Key_F8);
         s.Command(33001);
         s.ClickAt(300, 60);
     },
     32848,
     true,
     {},
     true},
    {"glyph from picked components",
     [](CommandSweep& s) {
         s.Key(Qt::Key_F9);
         s.Command(33001);
         s.ClickAt(60, 60);
     },
     33004,
     true,
     {},
     true},
    {"word from nothing picked",
     [](CommandSweep& s) {
         // Starts the picking tool but clicks nothing, so there are no components to make a word
         // of.
         s.Key(Qt::Key_F8);
         s.Command(33001);
     },
     32848,
     false,
     {},
     false},
    // Border detection and the page analysis dialogs.
    {"detect the border", [](CommandSweep& s) { s.Key(Qt::Key_F6); }, 32811, true, {}, true},
    {"page analysis cancelled", [](CommandSweep& s) { s.Key(Qt::Key_F6); }, 33450, true,
     [](CommandSweep& s) {
         s.OnDialog("Page Analysis and OCR",
                    [](QDialog* dialog) { CommandSweep::PressNamed(dialog, "cancel"); });
     },
     false},
    {"OCR of a line cancelled", [](CommandSweep& s) { s.Select(Qt::Key_F7, {L1}); }, 33451, true,
     [](CommandSweep& s) {
         s.OnDialog("Page Analysis and OCR",
                    [](QDialog* dialog) { CommandSweep::PressNamed(dialog, "cancel"); });
     },
     false},
    {"OCR of an image region",
     [](CommandSweep& s) { s.Select(Qt::Key_F6, {R3}); },
     33451,
     false,
     {},
     false},
    {"delete the baseline of a line",
     [](CommandSweep& s) { s.Select(Qt::Key_F7, {L1}); },
     33476,
     true,
     {},
     true},
    {"delete the baseline of a line without one",
     [](CommandSweep& s) { s.Select(Qt::Key_F7, {L2}); },
     33476,
     true,
     {},
     false},
};

// Names of parameterised tests may hold only letters, digits and underscores, so the spaces of the
// case's name have to go.
std::string CaseName(const ::testing::TestParamInfo<SweepCase>& info)
{
    return TestSupport::CamelCaseName(info.param.name);
}

} // namespace

TEST_P(CommandSweep, ActsAsOneUndoStepOrIsDisabledOrChangesNothing)
{
    const SweepCase& sweepCase = GetParam();
    ASSERT_NE(OpenSweepPage(), nullptr);
    // Taken from the file on disk before anything is saved; the last check compares the saved file
    // with it.
    const QStringList read = TestSupport::PageLines(Path(QStringLiteral("page.xml")));
    // The windows that follow the layout and the selection are open, as a user keeps them.
    Key(Qt::Key_F10);
    Key(Qt::Key_F11);
    Key(Qt::Key_F12);
    sweepCase.select(*this);
    // An assertion that fails inside a selection leaves only that function, so the test has to
    // stop here itself.
    ASSERT_FALSE(HasFailure());
    QAction* action = Action(sweepCase.command);
    ASSERT_EQ(action->isEnabled(), sweepCase.enabled);
    if (!sweepCase.enabled)
        return;
    // The starting state is recorded after the selection, so that deletions made there count as
    // before and only the command is measured.
    const std::string before = Page();
    const bool modifiedBefore = Document()->IsModified();
    const int stepsBefore = History()->GetSize();

    // Has to come before the trigger, which may not return until its questions and dialogs are
    // answered.
    if (sweepCase.answer)
        sweepCase.answer(*this);
    Command(sweepCase.command);
    RunToolInput();
    WaitIdle();
    // Both checks catch the opposite of an unexpected prompt: an answer that was scripted but
    // never asked for.
    EXPECT_TRUE(m_Prompts.AllAnswered());
    EXPECT_FALSE(DialogAwaited());
    const std::string after = Page();
    // The index 0 is only a filler, as CaseName reads nothing but the parameter.
    TestSupport::SaveGrab(Window(), QStringLiteral("CommandSweep_")
                                        + QString::fromStdString(CaseName({sweepCase, 0})));
    if (!sweepCase.changes) {
        EXPECT_EQ(after, before);
        const int steps = History()->GetSize() - stepsBefore;
        EXPECT_LE(steps, 1);
        // A step that changed nothing may stay, but once undone the document looks as before.
        if (steps > 0) {
            Key(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(Page(), before);
        }
        // Compared with the earlier state rather than with false, because a selection that deleted
        // something has already modified the document.
        EXPECT_EQ(Document()->IsModified(), modifiedBefore);
        EXPECT_EQ(TitleStarred(), modifiedBefore);
        return;
    }
    EXPECT_NE(after, before);
    // After a selection with one deletion, for example, the history grows from 1 step to 2; a
    // command recorded as two steps would fail here.
    EXPECT_EQ(History()->GetSize(), stepsBefore + 1);
    EXPECT_TRUE(Document()->IsModified());
    EXPECT_TRUE(TitleStarred());
    // The second round starts from the state that a redo left, so a step that can be undone only
    // once is found.
    for (int round = 0; round < 2; ++round) {
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Page(), before) << "after undo " << round;
        EXPECT_EQ(Document()->IsModified(), modifiedBefore);
        EXPECT_EQ(TitleStarred(), modifiedBefore);
        Key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(Page(), after) << "after redo " << round;
        EXPECT_TRUE(Document()->IsModified());
        EXPECT_TRUE(TitleStarred());
        // The command was the newest step, so nothing may be left to redo.
        EXPECT_FALSE(Document()->IsRedoAllowed());
    }
    // Undone to the start, the saved file is the file that was read.
    while (Document()->IsUndoAllowed())
        Key(Qt::Key_Z, Qt::ControlModifier);
    // The loop has also undone any deletions made by the selection, so here the document must be
    // unmodified whatever the case did.
    EXPECT_FALSE(Document()->IsModified());
    // The flag is raised by hand so that the save has a reason to write the file; otherwise the
    // comparison could merely find the file as it was read.
    Document()->SetModifiedFlag(true);
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(TestSupport::PageLines(Path(QStringLiteral("page.xml"))), read);
}

// Every entry becomes a test with a fixture of its own, which is why a case may leave its page,
// prompts and history in any state.
INSTANTIATE_TEST_SUITE_P(Commands, CommandSweep, ::testing::ValuesIn(CASES), CaseName);

// The regions window: the tree of every page element, following the layout and the view, its
// refill after an algorithm's take-over, and the text search through the levels with its match
// shown in the view and in the text window.

#include "analysis/ReassignRegions.h"
#include "dialogs/objects/KeyboardLayoutStore.h"
#include "dialogs/objects/PictureBox.h"
#include "dialogs/objects/RegionsWindow.h"
#include "dialogs/objects/TextDialog.h"
#include "document/undo/OperationHistory.h"
#include "support/RecordingDialogHost.h"
#include "support/Screens.h"
#include "support/ThemeIcons.h"
#include "support/TempFolder.h"
#include "support/WaitingAlgorithm.h"

#include "ObjectWindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <atomic>
#include <memory>

using namespace Ostrel;
using namespace Ostrel::PageBuilder;

namespace {

// The text window as the regions window sees it: edited or not, and what its text box was asked
// to select.
class RecordingTextWindow : public CTextDialog
{
public:
    QWidget* GetWindow() override { return nullptr; }
    bool CloseStep() override { return true; }
    void UpdateTitle() override {}
    bool Init(CQuilloraDoc*, bool) override { return true; }
    // Only drops the flag. The two queries below do not call it, so a test that answers a question
    // still has edited text afterwards unless it resets edited itself.
    void ApplyChanges() override { edited = false; }
    bool IsEdited() const override { return edited; }
    bool QueryApplyChanges() override { return QueryApplyChanges(false); }
    // Adds 1 for a yes/no question and 100 for the other form, so one sum tells both the number
    // and the kind: 1 is a single yes/no question, 101 is one of each. The overload without an
    // argument passes false and counts as 100.
    bool QueryApplyChanges(bool yesNoOnly) override
    {
        questions += yesNoOnly ? 1 : 100;
        return true;
    }
    // Keeps each request in order, as start and end offsets; LastSelection reads the newest one.
    void SelectText(int start, int end) override { selections.emplace_back(start, end); }
    void FocusTextBox() override { ++focused; }
    QString GetCurrentLineText() override { return QString(); }

    bool edited = false;
    int questions = 0;
    int focused = 0;
    std::vector<std::pair<int, int>> selections;
};

// Each test starts from the same small page, with a window already shown and filled. Region t1
// holds the chain l1, w1, g1, region t2 holds only l2, and the image i1 holds nothing. None of
// them has a text until a test calls SetText.
class RegionsWindowTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        m_T1 = AddRegion(Layout(), "t1", 0, 0, 400, 100);
        // Added between the two text regions on purpose for the order checks: the tree is expected
        // to list i1 after t2, which a plain listing in the order of adding would not do.
        m_Image = AddRegion(Layout(), "i1", 0, 500, 400, 600, CLayoutRegion::TYPE_IMAGE);
        m_T2 = AddRegion(Layout(), "t2", 0, 200, 400, 300);
        m_L1 = AddLine(m_T1, "l1", 0, 0, 400, 50);
        m_W1 = AddWord(m_L1, "w1", 0, 0, 100, 50);
        m_G1 = AddGlyph(m_W1, "g1", 0, 0, 20, 50);
        m_L2 = AddLine(m_T2, "l2", 0, 200, 400, 250);
        // The recording window stands in for the real one, so that selections made by the search
        // end up in m_Text.
        m_Dialogs.textWindow = &m_Text;
        m_Window = std::make_unique<CRegionsWindow>(&m_Frame, m_Host, m_Dialogs, &m_Store);
        m_Host.regions = m_Window.get();
        m_Window->show();
        // Comes after the elements above are added, so the first fill of the tree already has them
        // all.
        m_Window->Init(m_Document);
    }
    void TearDown() override
    {
        // The host holds a plain pointer to the window, so it is cleared before the window is
        // destroyed. The base class takes down the document last, when no window refers to it any
        // more.
        m_Host.regions = nullptr;
        m_Window.reset();
        ObjectWindowFixture::TearDown();
    }

    // Captions of the root item and everything below it, parents before children, indented by two
    // spaces for each level. The root "Regions" is entry 0, which matters where tests cut the list
    // with mid().
    QStringList Tree() const
    {
        return TestSupport::TreeCaptions(m_Window->GetTree()->topLevelItem(0));
    }
    // Ids of what the view has selected. A null result from the view gives an empty list, so a
    // test can compare without checking first.
    QStringList Selected() const
    {
        QStringList ids;
        if (auto selected = m_View->GetSelectedRegions())
            for (CRegion* object : *selected)
                ids << object->GetId();
        return ids;
    }
    // Finds the kind of element by trying region, line and word in turn. Whatever is left is cast
    // to a glyph unchecked, so pass nothing but these four kinds.
    static void SetText(CRegion* object, const QString& text)
    {
        if (auto* region = dynamic_cast<CLayoutRegion*>(object))
            TextRegionInfoOf(region)->SetTextUnicode(CUniString(text));
        else if (auto* line = dynamic_cast<CTextLine*>(object))
            line->SetTextUnicode(CUniString(text));
        else if (auto* word = dynamic_cast<CWord*>(object))
            word->SetTextUnicode(CUniString(text));
        else
            static_cast<CGlyph*>(object)->SetTextUnicode(CUniString(text));
    }
    // Only prepares a search: it shows the search tab, picks one level or all levels, and fills
    // the box. The search itself runs when FindNext sends Return.
    void Search(const QString& text, bool allLevels = false)
    {
        m_Window->SelectTab(1);
        m_Window
            ->findChild<QRadioButton*>(allLevels ? QStringLiteral("33381")
                                                 : QStringLiteral("33380"))
            ->setChecked(true);
        m_Window->findChild<QLineEdit*>(QStringLiteral("searchBox"))->setText(text);
    }
    void FindNext() { QTest::keyClick(m_Window->findChild<QLineEdit*>(), Qt::Key_Return); }
    // Qt reports a label as visible only while its parents are visible too, so this says something
    // only while the search tab is shown, as it is after Search.
    bool NoMatchShown() const
    {
        return m_Window->findChild<QLabel*>(QStringLiteral("noMatch"))->isVisible();
    }
    // Gives (-1, -1) when nothing was selected, a pair that no real match can produce.
    std::pair<int, int> LastSelection() const
    {
        return m_Text.selections.empty() ? std::pair(-1, -1) : m_Text.selections.back();
    }

    TestSupport::RecordingDialogHost m_Dialogs;
    RecordingTextWindow m_Text;
    // The shipped layouts; the settings folder of the user's ones stays empty.
    TestSupport::TempFolder m_Settings;
    // Its initializer reads m_Settings, so it has to stay declared after that member.
    CKeyboardLayoutStore m_Store{CUniString(OSTREL_PROGRAM_DIR "/"),
                                 CUniString(m_Settings.QPath("settings/"))};
    CLayoutRegion* m_T1 = nullptr;
    CLayoutRegion* m_T2 = nullptr;
    CLayoutRegion* m_Image = nullptr;
    CTextLine* m_L1 = nullptr;
    CTextLine* m_L2 = nullptr;
    CWord* m_W1 = nullptr;
    CGlyph* m_G1 = nullptr;
    // Declared last and so destroyed first, before the store, the dialogs and the text window it
    // works with, even if TearDown did not reset it.
    std::unique_ptr<CRegionsWindow> m_Window;
};

} // namespace

TEST_F(RegionsWindowTest, EveryElementIsListedByTypeInLayoutOrderWithLinesUnderTextRegions)
{
    Layout()->CreateTempRegions();
    // The window has shown this document since SetUp, so it is marked first and the following Init
    // then refills the tree with the temporary elements.
    m_Window->MarkForRebuild();
    m_Window->Init(m_Document);
    // The temporary region stands with the text regions and ahead of i1, although it was created
    // last: the type comes first, and the layout's order counts within a type.
    EXPECT_EQ(Tree(),
              QStringList({"Regions", "  Text Region t1", "    Text Line l1", "      Word w1",
                           "        Glyph g1", "  Text Region t2", "    Text Line l2",
                           "  [Temporary Region]", "    [Temporary Line]", "      [Temporary Word]",
                           "  Image Region i1"}));
    TestSupport::ExpectTreeThemeIcons(m_Window->GetTree());
    // The tree follows the view's selection and the view the tree's.
    m_View->SetDisplayMode(CDisplayMode::WORDS);
    m_View->SelectObjectById(CUniString("w1"), false, false);
    EXPECT_EQ(m_Window->GetTree()->CurrentItem()->GetId(), "w1");
    // The view is in WORDS mode here. Choosing a line in the tree must switch it to TEXTLINES as
    // well as select l2.
    m_Window->GetTree()->setCurrentItem(m_Window->GetTree()->FindItem(CUniString("l2")));
    EXPECT_EQ(&m_View->GetDisplayMode(), &CDisplayMode::TEXTLINES);
    EXPECT_EQ(Selected(), QStringList({"l2"}));
    TestSupport::SaveGrab(m_Window.get(), QStringLiteral("RegionsWindowTree"));
}

// A table's cells are listed below the table with their lines, and go with the table.
TEST_F(RegionsWindowTest, TheCellsOfATableAreListedBelowItAndGoWithIt)
{
    CLayoutRegion* table = AddRegion(Layout(), "tab", 500, 0, 900, 400, CLayoutRegion::TYPE_TABLE);
    CLayoutRegion* cell = AddNestedRegion(table, "c1", 510, 10, 890, 190);
    AddLine(cell, "cl1", 520, 20, 880, 60);
    AddNestedRegion(table, "c2", 510, 200, 890, 390);
    m_Window->MarkForRebuild();
    m_Window->Init(m_Document);
    // The first eight entries are the root, t1, l1, w1, g1, t2, l2 and i1, so mid(8) leaves just
    // the table and what is below it.
    EXPECT_EQ(Tree().mid(8), QStringList({"  Table Region tab", "    Text Region c1",
                                          "      Text Line cl1", "    Text Region c2"}));
    TestSupport::SaveGrab(m_Window.get(), QStringLiteral("RegionsWindowTableCells"));

    // The table is the last of the page's own regions, so the last index means it and not a cell,
    // though both cells were added later. No refill follows: the tree has to drop the four entries
    // by itself and return to eight.
    Layout()->DeleteRegion(Layout()->GetRegionCount() - 1, false);
    EXPECT_EQ(Tree().size(), 8);
    for (const char* id : {"tab", "c1", "cl1", "c2"})
        EXPECT_EQ(m_Window->GetTree()->FindItem(CUniString(id)), nullptr) << id;
}

TEST_F(RegionsWindowTest, RemovedElementsLeaveTheTreeAndATakeOverRefillsIt)
{
    // Glyph g1 goes with its word, so t2 follows directly after l1 in the list.
    Layout()->DeleteRegion(m_W1, false);
    EXPECT_EQ(Tree().mid(0, 4),
              QStringList({"Regions", "  Text Region t1", "    Text Line l1", "  Text Region t2"}));

    // The worker moves line l1 into region t2, under its centre.
    SetRectangle(m_L1, 0, 220, 400, 240);
    // With its new rectangle the centre of l1 is at y = (220 + 240) / 2 = 230, inside t2, which
    // spans 200 to 300, and outside t1, which ends at 100.
    auto* reassign = new CReassignRegions(Layout(), new std::vector<CRegion*>{m_L1}, true);
    ASSERT_TRUE(m_Document->RunAlgorithmNoUndo(reassign));
    m_Host.Prompts().ExpectMessage();
    // qWaitFor keeps handling events while it waits, which lets the end of the run reach the
    // document and the window. It gives up after five seconds.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_Document->IsAlgorithmRunning(); }, 5000));
    // Line l1 is put behind the line t2 already had, and t1 stays in the tree without lines. The
    // test calls no Init after the run, so the window has refilled itself.
    EXPECT_EQ(Tree(), QStringList({"Regions", "  Text Region t1", "  Text Region t2",
                                   "    Text Line l2", "    Text Line l1", "  Image Region i1"}));
}

TEST_F(RegionsWindowTest, DuringARunTheWindowShowsWhatTheViewPaintsAndSelectsNothing)
{
    Select({m_T1, m_T2});
    // Kept to compare with the refill during the run: it has t2 and no n1, unlike the layout the
    // worker is changing.
    const QStringList before = Tree();
    // The worker changes the layout as a segmentation does, then holds it.
    const auto released = std::make_shared<std::atomic<bool>>(false);
    CDocumentLayout* layout = Layout();
    auto* run = new TestSupport::WaitingAlgorithm(released, [layout] {
        layout->DeleteRegion(layout->FindRegion(CRegion::TYPE_LAYOUT_REGION, CUniString("t2")),
                             false);
        AddRegion(layout, "n1", 0, 700, 400, 800);
        TextRegionInfoOf(layout->FindRegion(CRegion::TYPE_LAYOUT_REGION, CUniString("t1")))
            ->SetTextUnicode(CUniString("needle"));
    });
    // Taken from the run before it is handed to the document, so the test can wait on the shared
    // flag without touching the run again.
    const auto changed = run->changed;
    ASSERT_TRUE(m_Document->RunAlgorithmNoUndo(run));
    ASSERT_TRUE(QTest::qWaitFor([changed] { return changed->load(); }, 5000));
    // The worker's removal of t2 reaches the selection: t1 alone, found in the copy.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_Window->GetTree()->CurrentItem()->GetId(), "t1");

    // A refill, as a refresh or coming back to the document, lists the copy.
    QTest::mouseClick(m_Window->findChild<QPushButton*>(QStringLiteral("refresh")), Qt::LeftButton);
    // The same list as before the run, so t2 is still there and n1 is not, even though the worker
    // has already removed the one and added the other.
    EXPECT_EQ(Tree(), before);
    TestSupport::SaveGrab(m_Window.get(), QStringLiteral("RegionsWindowDuringRun"));
    // Neither the tree nor the search selects in the layout the worker owns.
    m_Window->GetTree()->setCurrentItem(m_Window->GetTree()->FindItem(CUniString("l1")));
    // Line l1 is the current item now, but the view must stay in REGIONS mode, where outside a run
    // the same choice would switch it to TEXTLINES.
    EXPECT_EQ(&m_View->GetDisplayMode(), &CDisplayMode::REGIONS);
    Search(QStringLiteral("needle"));
    FindNext();
    // The search neither reports a miss nor selects anything while the worker holds the layout.
    // The two sets below confirm it: t1 is still the one selected region and no line was added.
    EXPECT_FALSE(NoMatchShown());
    EXPECT_TRUE(m_Text.selections.empty());
    EXPECT_EQ(m_View->GetSelectionHandler().GetSet(CRegion::TYPE_LAYOUT_REGION).size(), 1u);
    EXPECT_EQ(m_View->GetSelectionHandler().GetSet(CRegion::TYPE_TEXT_LINE).size(), 0u);

    *released = true;
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_Document->IsAlgorithmRunning(); }, 5000));
    // Search left the window on its own tab, so the tree tab is brought back before the tree is
    // used again.
    m_Window->SelectTab(0);
    EXPECT_EQ(Tree(),
              QStringList({"Regions", "  Text Region t1", "    Text Line l1", "      Word w1",
                           "        Glyph g1", "  Text Region n1", "  Image Region i1"}));
    m_Window->GetTree()->setCurrentItem(m_Window->GetTree()->FindItem(CUniString("l1")));
    EXPECT_EQ(&m_View->GetDisplayMode(), &CDisplayMode::TEXTLINES);
    EXPECT_EQ(Selected(), QStringList({"l1"}));
    // Choosing l1 switched the view to lines, and the text "needle" belongs to region t1. The
    // search on one level needs the view back on regions to find it.
    m_View->SetDisplayMode(CDisplayMode::REGIONS);
    Search(QStringLiteral("needle"));
    FindNext();
    EXPECT_EQ(Selected(), QStringList({"t1"}));
}

TEST_F(RegionsWindowTest, ASingleMatchIsFoundAgainAndNoMatchKeepsTheSelection)
{
    SetText(m_T1, QStringLiteral("Alpha Beta"));
    SetText(m_T2, QStringLiteral("gamma"));
    Search(QStringLiteral("beta"));
    FindNext();
    EXPECT_EQ(Selected(), QStringList({"t1"}));
    // In "Alpha Beta" the B is at offset 6 and the end, 10, is one past the last letter. The query
    // is in lower case, so the match ignores case.
    EXPECT_EQ(LastSelection(), std::pair(6, 10));
    EXPECT_FALSE(NoMatchShown());
    // Emptied so that the next check can pass only if the second Return selects again. With a
    // single match the search comes round to the same place.
    m_Text.selections.clear();
    FindNext();
    EXPECT_EQ(LastSelection(), std::pair(6, 10));

    Search(QStringLiteral("delta"));
    FindNext();
    EXPECT_TRUE(NoMatchShown());
    EXPECT_EQ(Selected(), QStringList({"t1"}));
    TestSupport::SaveGrab(m_Window.get(), QStringLiteral("RegionsWindowSearch"));
}

// An id copied with its line break, as a line of a file or a list gives it, is pasted without the
// break: the box showed "t2" and found nothing. Only the first line of a paste is kept, and the
// text after the caret stays.
TEST_F(RegionsWindowTest, APasteKeepsItsFirstLineAndThePastedIdIsFound)
{
    auto* box = m_Window->findChild<QLineEdit*>(QStringLiteral("searchBox"));
    struct Case
    {
        const char* before;
        int caret;
        QString clipboard;
        const char* after;
    };
    // The caret matters: "X\nY" pasted at 1 into "ab" keeps X and gives "aXb". A clipboard that
    // starts with a paragraph separator has an empty first line, so "ab" is left unchanged.
    const Case cases[] = {
        {"", 0, QStringLiteral("t2\n"), "t2"},    {"", 0, QStringLiteral("t2\r\nl2\r\n"), "t2"},
        {"ab", 1, QStringLiteral("X\nY"), "aXb"}, {"ab", 2, QStringLiteral("\u2029Y"), "ab"},
        {"ab", 1, QStringLiteral("XY"), "aXYb"},
    };
    for (const Case& c : cases) {
        box->setText(QString::fromUtf8(c.before));
        // Must follow setText, which moves the caret to the end of the box.
        box->setCursorPosition(c.caret);
        QApplication::clipboard()->setText(c.clipboard);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box->text(), QString::fromUtf8(c.after))
            << c.before << " + " << c.clipboard.toStdString();
    }

    // Ctrl+V from the tree pastes into the box too; Enter then finds the pasted id.
    box->clear();
    QApplication::clipboard()->setText(QStringLiteral("t2\n"));
    m_Window->GetTree()->setFocus();
    QTest::keyClick(m_Window->GetTree(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), QStringLiteral("t2"));
    QTest::keyClick(box, Qt::Key_Return);
    // No text was given to t2 in this test, so the search has found it by its id.
    EXPECT_EQ(Selected(), QStringList({"t2"}));
}

TEST_F(RegionsWindowTest, MatchOffsetsStayValidAfterACharacterWhoseLowerCaseIsLonger)
{
    // U+0130 lower-cases to two units as a whole string, to one unit by unit.
    SetText(m_T1, QString::fromUtf16(u"\u0130stanbul Gamma gamma"));
    Search(QStringLiteral("GAMMA"));
    FindNext();
    // The first word takes offsets 0 to 7 and the space 8, so "Gamma" is 9 to 14. Offsets counted
    // in the whole lower-cased string would be one too high, 10 to 15.
    EXPECT_EQ(LastSelection(), std::pair(9, 14));
    FindNext();
    EXPECT_EQ(LastSelection(), std::pair(15, 20));
    FindNext();
    EXPECT_EQ(LastSelection(), std::pair(9, 14));
}

TEST_F(RegionsWindowTest, AllLevelsStartsAtTheFirstRegionAndTheViewFollowsEachMatch)
{
    SetText(m_L1, QStringLiteral("a needle"));
    SetText(m_W1, QStringLiteral("needle"));
    // Begins on a level without a match, to show that a search through all levels ignores the
    // view's current mode and starts from the regions.
    m_View->SetDisplayMode(CDisplayMode::GLYPHS);
    Search(QStringLiteral("needle"), true);
    FindNext();
    EXPECT_EQ(&m_View->GetDisplayMode(), &CDisplayMode::TEXTLINES);
    EXPECT_EQ(Selected(), QStringList({"l1"}));
    EXPECT_EQ(LastSelection(), std::pair(2, 8));
    // Back at the line's only match: on to the words.
    FindNext();
    EXPECT_EQ(&m_View->GetDisplayMode(), &CDisplayMode::WORDS);
    EXPECT_EQ(Selected(), QStringList({"w1"}));
    // Nothing matches among the glyphs or the regions, so the search passes both and comes round
    // to the line.
    FindNext();
    EXPECT_EQ(Selected(), QStringList({"l1"}));
}

// Text in a table's cells is found in its turn, after the page's own regions before the table's
// place, on one level and through all levels: the view selects the cell or its line, the text
// window selects the match in its text, and the page stays as it was.
TEST_F(RegionsWindowTest, TheSearchFindsTheTextOfTableCellsAndSelectsThem)
{
    SetText(m_T1, QStringLiteral("a needle"));
    CLayoutRegion* table =
        AddRegion(Layout(), "tab", 500, 700, 900, 900, CLayoutRegion::TYPE_TABLE);
    CLayoutRegion* cell = AddNestedRegion(table, "c1", 510, 710, 890, 790);
    SetText(cell, QStringLiteral("Needle"));
    SetText(AddLine(cell, "cl1", 520, 720, 880, 760), QStringLiteral("needle"));
    // A cell without a match, which the search has to pass over on its way back to t1.
    SetText(AddNestedRegion(table, "c2", 510, 800, 890, 890), QStringLiteral("no"));
    m_Window->MarkForRebuild();
    m_Window->Init(m_Document);
    const auto current = [this] { return m_Window->GetTree()->currentItem()->text(0); };

    for (const bool allLevels : {false, true}) {
        SCOPED_TRACE(allLevels);
        // Another text restarts the search.
        Search(allLevels ? QStringLiteral("NEEDLE") : QStringLiteral("needle"), allLevels);
        FindNext();
        EXPECT_EQ(Selected(), QStringList({"t1"}));
        EXPECT_EQ(LastSelection(), std::pair(2, 8));
        FindNext();
        EXPECT_FALSE(NoMatchShown());
        EXPECT_EQ(current(), QStringLiteral("Text Region c1"));
        EXPECT_EQ(Selected(), QStringList({"c1"}));
        EXPECT_EQ(LastSelection(), std::pair(0, 6));
        if (allLevels) {
            FindNext();
            EXPECT_EQ(&m_View->GetDisplayMode(), &CDisplayMode::TEXTLINES);
            EXPECT_EQ(current(), QStringLiteral("Text Line cl1"));
            EXPECT_EQ(Selected(), QStringList({"cl1"}));
        }
        // Without all levels this is the third step and comes from c1; with them it is the fourth
        // and comes from cl1, so the view must also go back from lines to regions.
        FindNext();
        EXPECT_EQ(&m_View->GetDisplayMode(), &CDisplayMode::REGIONS);
        EXPECT_EQ(Selected(), QStringList({"t1"}));
    }
    // Moving through the matches changes the selection and the display mode only: the document is
    // not marked as modified and no undo step appears.
    EXPECT_FALSE(m_Document->IsModified());
    EXPECT_EQ(Steps(), 0);
}

TEST_F(RegionsWindowTest, UnappliedTextChangesStopTheSearch)
{
    SetText(m_T1, QStringLiteral("alpha"));
    m_Dialogs.textWindowShown = true;
    m_Text.edited = true;
    Search(QStringLiteral("alpha"));
    FindNext();
    // Exactly 1 means one yes/no question. The recorder answers yes but leaves edited set, and the
    // search then stops and puts the focus into the text box instead of selecting.
    EXPECT_EQ(m_Text.questions, 1);
    EXPECT_EQ(m_Text.focused, 1);
    EXPECT_TRUE(m_Text.selections.empty());
    m_Text.edited = false;
    FindNext();
    EXPECT_EQ(LastSelection(), std::pair(0, 5));
}

TEST_F(RegionsWindowTest, ThePaletteShowsTheFirstLayoutAndPutsItsCharacterIntoTheSearchBox)
{
    CParameterMap* layout = m_Store.GetLayout(0);
    ASSERT_NE(layout, nullptr);
    const std::vector<CPictureBox*>& buttons = m_Window->GetCharacterButtons();
    ASSERT_EQ(static_cast<int>(buttons.size()), layout->GetSize());
    EXPECT_EQ(buttons.front()->toolTip(),
              buttons.front()->GetDescription() + "\nU+" + buttons.front()->GetValue());
    // Whole-number division: a layout of 66 characters gives (66 - 44) / 11 = 2, and one of 70
    // also gives 2.
    EXPECT_EQ(m_Window->GetPaletteScrollBar()->maximum(), (layout->GetSize() - 44) / 11);
    EXPECT_FALSE(buttons.front()->isVisible());

    m_Window->SelectTab(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(buttons.front()->isVisible());
    auto* box = m_Window->findChild<QLineEdit*>(QStringLiteral("searchBox"));
    box->setText(QStringLiteral("abcd"));
    // Selects "bc", so the button must replace those two letters and leave "a" and "d". The caret
    // ends behind the inserted character, whose length is asked for because it can be more than
    // one unit.
    box->setSelection(1, 2);
    buttons[1]->click();
    EXPECT_EQ(box->text(), "a" + buttons[1]->GetCharacter() + "d");
    EXPECT_EQ(box->cursorPosition(), 1 + buttons[1]->GetCharacter().size());

    // Scrolled by a row: the second row moves to the top.
    const auto perRow = std::count_if(buttons.begin(), buttons.end(), [&](CPictureBox* button) {
        return button->isVisible() && button->y() == buttons.front()->y();
    });
    // perRow is used as an index below, where it means the first button of the second row.
    ASSERT_GT(perRow, 1);
    // Read before scrolling, as the place that the second row's first button has to take over.
    const QPoint top = buttons.front()->pos();
    m_Window->GetPaletteScrollBar()->setValue(1);
    EXPECT_FALSE(buttons.front()->isVisible());
    EXPECT_TRUE(buttons[perRow]->isVisible());
    EXPECT_EQ(buttons[perRow]->pos(), top);
    TestSupport::SaveGrab(m_Window.get(), QStringLiteral("RegionsWindowPalette"));
}

// A region deleted with its lines and the deletion undone and redone: the tree follows each
// step while it shows.
TEST_F(RegionsWindowTest, AnUndoneDeletionBringsTheRegionAndItsLinesBack)
{
    m_Window->show();
    COperationHistory* history = m_Document->GetOperationHistory();
    // Recorded while t1 is still in the layout, before the deletion it describes. After the
    // deletion the test looks elements up by id and no longer uses m_T1.
    history->AddDeleteRegionOperation(m_T1, true);
    Layout()->DeleteRegion(m_T1, false);
    EXPECT_EQ(Tree(), QStringList({"Regions", "  Text Region t2", "    Text Line l2",
                                   "  Image Region i1"}));
    m_Document->OnEditUndo();
    // Exactly one caption may contain "t1", so a region listed twice after the undo fails as well.
    // The check for g1 covers the deepest level below it.
    EXPECT_EQ(Tree().filter(QStringLiteral("t1")).size(), 1) << Tree().join('|').toStdString();
    EXPECT_NE(m_Window->GetTree()->FindItem(CUniString("g1")), nullptr)
        << Tree().join('|').toStdString();
    m_Document->OnEditRedo();
    EXPECT_EQ(m_Window->GetTree()->FindItem(CUniString("t1")), nullptr);
    EXPECT_EQ(m_Window->GetTree()->FindItem(CUniString("l1")), nullptr);
}

// Objects made from picked components: the glyph's parent by vote, the parent found by position,
// the pending objects, the refusals that change nothing, and the keys that reach the commands.

#include "EditingFixture.h"
#include "ToolFixture.h"

#include "document/undo/OperationHistory.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/OpenCvImage.h"
#include "layout/Glyph.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "layoutfiles/WrittenPage.h"
#include "support/TempFolder.h"
#include "view/ObjectsFromComponents.h"

using namespace Ostrel;
using namespace Ostrel::PageBuilder;

namespace {

// Runs the commands that turn picked connected components into regions, lines, words and glyphs,
// first against the fixture's own view and document and then by key on a real view. PickBlock
// supplies what a command needs: a black-and-white image, its labelled components in the document
// and a pick in the view. The level is set first, then the block is picked and the command given,
// and the tests look at the layout, the undo history, the prompts and the remaining picks. The
// picks are pointers into the document's component set, so they must be taken from the set in use.
// A pick serves one made object; the next needs a new one.
class ObjectsFromComponents : public EditingFixture
{
protected:
    // A black-and-white page with one black block, labelled, the block picked.
    void PickBlock(int x1, int y1, int x2, int y2)
    {
        auto* image = COpenCvBiLevelImage::Create(300, 200, RGBCOLOUR_WHITE);
        // Both corners belong to the block: x 100 to 140 makes 41 columns.
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                image->SetBlack(x, y);
        m_Document.SetBiLevelImage(image);
        auto* components = new CConnectedComponents();
        ASSERT_TRUE(components->CreateFromImage(image, true, true, 0, nullptr, nullptr));
        m_Document.SetConnectedComponents(components);
        // One component means that index 0 is the whole block.
        ASSERT_EQ(components->GetCcCount(), 1);
        // The assignment replaces earlier picks, which pointed into the set that was just
        // exchanged.
        m_View.GetSelectedComponents() = {components->GetCC(0)};
    }

    // The view and the document belong to the base class and so exist before this member, which is
    // built from them.
    CObjectsFromComponents m_Commands{m_View, m_Document};
};

} // namespace

TEST(ObjectsFromComponentsVote, TheWordWithMostPixelsWinsUnlessMoreFallOutside)
{
    struct Case
    {
        std::vector<int> words;
        int outside;
        int parent;
    };
    // Each word is compared with the outside count on its own, not the words together: with 30 and
    // 30 inside and 40 outside there is no parent, although 60 pixels lie in words. A tie goes to
    // the word, as 30 against 30 shows, and between equal words to the first. Without words the
    // answer is -1; with all counts at zero it is still the first word.
    const Case cases[] = {
        {{40, 35}, 25, 0}, {{30, 30}, 40, -1}, {{35, 40}, 25, 1},
        {{30, 30}, 30, 0}, {{}, 5, -1},        {{0, 0}, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CObjectsFromComponents::VoteForWord(c.words, c.outside), c.parent)
            << c.words.size() << " words, " << c.outside << " outside";
}

TEST_F(ObjectsFromComponents, AWordOverAnEmptyPartOfATextRegionIsPending)
{
    SetLevel(CDisplayMode::WORDS);
    // The region covers the page but holds no line, so the word finds no text line to belong to.
    AddRegion(m_Layout, "r", 0, 0, 299, 199);
    PickBlock(100, 50, 140, 70);
    ASSERT_TRUE(m_Commands.IsEnabled(CObjectsFromComponents::CREATE_WORD));
    m_Commands.OnCommand(CObjectsFromComponents::CREATE_WORD);
    ASSERT_EQ(m_View.messages.size(), 1u);
    EXPECT_EQ(m_View.messages[0],
              (std::pair<QString, int>(QStringLiteral("Created pending word"), 5)));
    ASSERT_EQ(m_View.selected.size(), 1u);
    // A pending object hangs under the layout's temporary parent until it gets a real one.
    EXPECT_EQ(m_View.selected[0]->GetParent(), m_Layout->GetTempTextLine());
    EXPECT_TRUE(m_View.GetSelectedComponents().empty());
    EXPECT_TRUE(m_Document.IsModified());
    EXPECT_EQ(m_Document.GetOperationHistory()->GetSize(), 1);
}

// Each object made from picked components, pending ones too, is one undo step: undone it gives
// back the page as written before, redone the page with the object, and the texts and
// confidences of the objects around it stay as they were.
TEST_F(ObjectsFromComponents, EachObjectIsOneStepThatUndoAndRedoGiveBackExactly)
{
    // The blocks are placed against the objects set up below. The line goes under l, which ends at
    // y 60; the word right of w, which ends at x 100; the glyph right of g but still inside w. The
    // pending word lies below both lines, the pending glyph in l but beside its words, and the
    // region below r, which ends at y 175. Objects made by earlier cases stay on the page, so a
    // new block must keep clear of them.
    const struct
    {
        const char* name;
        const CDisplayMode& level;
        int command;
        QRect block;
        bool pending;
    } cases[] = {
        {"line", CDisplayMode::TEXTLINES, CObjectsFromComponents::CREATE_TEXT_LINE,
         QRect(QPoint(20, 120), QPoint(200, 140)), false},
        {"word", CDisplayMode::WORDS, CObjectsFromComponents::CREATE_WORD,
         QRect(QPoint(150, 30), QPoint(180, 50)), false},
        {"pending word", CDisplayMode::WORDS, CObjectsFromComponents::CREATE_WORD,
         QRect(QPoint(100, 150), QPoint(140, 170)), true},
        {"glyph", CDisplayMode::GLYPHS, CObjectsFromComponents::CREATE_GLYPH,
         QRect(QPoint(60, 30), QPoint(70, 50)), false},
        {"pending glyph", CDisplayMode::GLYPHS, CObjectsFromComponents::CREATE_GLYPH,
         QRect(QPoint(200, 30), QPoint(210, 50)), true},
        {"region", CDisplayMode::REGIONS, CObjectsFromComponents::CREATE_REGION,
         QRect(QPoint(5, 180), QPoint(60, 195)), false},
    };
    CLayoutRegion* region = AddRegion(m_Layout, "r", 0, 0, 299, 175);
    CTextLine* line = AddLine(region, "l", 10, 20, 290, 60);
    CWord* word = AddWord(line, "w", 20, 25, 100, 55);
    CGlyph* glyph = AddGlyph(word, "g", 20, 25, 50, 55);
    // The no-break space and the trailing space would be lost if a text were trimmed or rebuilt
    // from its parts, and the written page would then differ.
    for (CTextContent* text : std::initializer_list<CTextContent*>{line, word, glyph}) {
        text->SetTextUnicode(CUniString(QStringLiteral("a\u00a0b ")));
        text->SetTextConfidence(0.5);
    }
    TestSupport::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLevel(c.level);
        // The rectangles are built from two corner points, so right and bottom give back exactly
        // the corner written in the table.
        PickBlock(c.block.left(), c.block.top(), c.block.right(), c.block.bottom());
        // Written after the pick and before the command, so that the only difference from the
        // later page is the command's own.
        const std::string before = WrittenPage(m_Layout, folder, "page.xml");
        // The history grows from case to case, so the step is counted against its size at this
        // point.
        const int steps = m_Document.GetOperationHistory()->GetSize();
        m_Commands.OnCommand(c.command);
        ASSERT_EQ(m_View.selected.size(), 1u);
        const CRegion* parent = m_View.selected[0]->GetParent();
        // A region has no parent here, which counts as not pending.
        EXPECT_EQ(parent && parent->IsTemporary(), c.pending);
        const std::string after = WrittenPage(m_Layout, folder, "page.xml");
        EXPECT_NE(after, before);
        EXPECT_EQ(m_Document.GetOperationHistory()->GetSize(), steps + 1);
        ASSERT_TRUE(m_Document.GetOperationHistory()->Undo());
        EXPECT_EQ(WrittenPage(m_Layout, folder, "page.xml"), before);
        // The redo also leaves the object in place for the following cases.
        ASSERT_TRUE(m_Document.GetOperationHistory()->Redo());
        EXPECT_EQ(WrittenPage(m_Layout, folder, "page.xml"), after);
    }
}

TEST_F(ObjectsFromComponents, ThePickingToolStaysUnlessTheSettingIsFalse)
{
    constexpr int keepComponentSelection = 13001;
    SetLevel(CDisplayMode::WORDS);
    AddRegion(m_Layout, "r", 0, 0, 299, 199);
    // Without the parameter the default is tested. This round has to come first, since the value
    // set for the second one stays.
    m_Host.GetUserSettings()->RemoveParamWithId(keepComponentSelection, true);
    for (const auto& [setting, after] : {std::pair{"absent", 2}, std::pair{"false", 0}}) {
        SCOPED_TRACE(setting);
        if (after == 0)
            m_Host.SetBoolGuiParam(keepComponentSelection, false);
        // Set anew in each round: mode 2 remains when the setting is absent and becomes 0 when it
        // is false. The word is made either way.
        m_View.toolMode = 2;
        PickBlock(100, 50, 140, 70);
        m_Commands.OnCommand(CObjectsFromComponents::CREATE_WORD);
        EXPECT_EQ(m_View.selected.size(), 1u);
        EXPECT_EQ(m_View.toolMode, after);
    }
}

TEST_F(ObjectsFromComponents, ALineWhoseCentreIsInAnImageRegionIsNotMade)
{
    SetLevel(CDisplayMode::TEXTLINES);
    AddRegion(m_Layout, "i", 0, 0, 299, 199, CLayoutRegion::TYPE_IMAGE);
    // The block's centre is (120, 60), inside the image region that covers the page.
    PickBlock(100, 50, 140, 70);
    // The prompt is announced before the command that raises it.
    m_Prompts.ExpectMessage();
    m_Commands.OnCommand(CObjectsFromComponents::CREATE_TEXT_LINE);
    ASSERT_EQ(m_Prompts.Asked().size(), 1u);
    EXPECT_EQ(m_Prompts.Asked()[0].caption, QStringLiteral("Line not Created"));
    EXPECT_EQ(m_Prompts.Asked()[0].text,
              QStringLiteral("The line could not be assigend to a text region."));
    // A refusal uses up the picks just as a success does, yet leaves the document unmodified.
    EXPECT_TRUE(m_View.GetSelectedComponents().empty());
    EXPECT_FALSE(m_Document.IsModified());
}

TEST_F(ObjectsFromComponents, AFailedRegionSaysSoAndLeavesTheDocumentUnmodified)
{
    SetLevel(CDisplayMode::REGIONS);
    // Gives the document an image and a component set; the pick itself is exchanged below.
    PickBlock(10, 10, 20, 20);
    // A picked component without pixels leaves the generator nothing to outline.
    CConnectedComponent empty;
    // The view holds only the address, so the component has to live until the command has run.
    m_View.GetSelectedComponents() = {&empty};
    m_Prompts.ExpectMessage();
    m_Commands.OnCommand(CObjectsFromComponents::CREATE_REGION);
    ASSERT_EQ(m_Prompts.Asked().size(), 1u);
    EXPECT_EQ(m_Prompts.Asked()[0].text, QStringLiteral("No region has been created."));
    EXPECT_EQ(m_Prompts.Asked()[0].caption, QStringLiteral("No Region Created"));
    EXPECT_EQ(m_Layout->GetRegionCount(), 0);
    EXPECT_FALSE(m_Document.IsModified());
}

// Two specks on a diagonal, farther apart than any smearing reaches: the outline generator keeps
// only one lone pixel, which gives no outline. The region command names the cause.
TEST_F(ObjectsFromComponents, ARegionFailedForUnconnectedComponentsGivesTheWarning)
{
    SetLevel(CDisplayMode::REGIONS);
    // PickBlock makes a single block on a small page, so this test builds its own image. The two
    // specks are 1040 pixels apart both across and down.
    auto* image = COpenCvBiLevelImage::Create(1100, 1100, RGBCOLOUR_WHITE);
    image->SetBlack(10, 10);
    image->SetBlack(1050, 1050);
    m_Document.SetBiLevelImage(image);
    auto* components = new CConnectedComponents();
    ASSERT_TRUE(components->CreateFromImage(image, true, true, 0, nullptr, nullptr));
    m_Document.SetConnectedComponents(components);
    // With two components picked the command can tell unconnected parts from an empty outline,
    // which gives another message.
    ASSERT_EQ(components->GetCcCount(), 2);
    m_View.GetSelectedComponents() = {components->GetCC(0), components->GetCC(1)};
    m_Prompts.ExpectMessage();
    m_Commands.OnCommand(CObjectsFromComponents::CREATE_REGION);
    // The warning is the only prompt; the message that no region was created does not follow it.
    ASSERT_EQ(m_Prompts.Asked().size(), 1u);
    EXPECT_EQ(m_Prompts.Asked()[0].caption, QStringLiteral("Warning"));
    EXPECT_EQ(m_Prompts.Asked()[0].text,
              QStringLiteral("The algorithm was not able to connect all components.\nThe "
                             "resulting region doesn't cover all components."));
    EXPECT_EQ(m_Layout->GetRegionCount(), 0);
    EXPECT_TRUE(m_View.GetSelectedComponents().empty());
    EXPECT_FALSE(m_Document.IsModified());
}

TEST_F(ObjectsFromComponents, TheCommandsWaitForARunningAlgorithmAndTheirLevel)
{
    SetLevel(CDisplayMode::REGIONS);
    PickBlock(10, 10, 20, 20);
    // The flag is shared between the test and the algorithm, so it lives as long as either still
    // holds it. The algorithm waits until the flag is set.
    auto released = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(m_Document.RunAlgorithmNoUndo(new WaitingAlgorithm(released)));
    for (int id : {CObjectsFromComponents::CREATE_REGION, CObjectsFromComponents::CREATE_TEXT_LINE,
                   CObjectsFromComponents::CREATE_WORD, CObjectsFromComponents::CREATE_GLYPH})
        EXPECT_FALSE(m_Commands.IsEnabled(id)) << id;
    // The command is called although it is disabled: it has to refuse by itself and not rely on
    // the caller asking IsEnabled.
    m_Commands.OnCommand(CObjectsFromComponents::CREATE_REGION);
    EXPECT_EQ(m_Layout->GetRegionCount(), 0);
    *released = true;
    // The document must be idle before the next check, as setting the flag only lets the algorithm
    // finish.
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(m_Commands.IsEnabled(CObjectsFromComponents::CREATE_REGION));

    // The word command does not belong to the region level and does nothing.
    m_Commands.OnCommand(CObjectsFromComponents::CREATE_WORD);
    EXPECT_EQ(m_Layout->GetRegionCount(), 0);
    // The block was picked only once, so this success also shows that the refused commands left
    // the pick alone.
    m_Commands.OnCommand(CObjectsFromComponents::CREATE_REGION);
    ASSERT_EQ(m_Layout->GetRegionCount(), 1);
    EXPECT_EQ(m_View.selected, (std::vector<CRegion*>{m_Layout->GetRegion(0)}));
    // The id is copied before the undo, because the region may not be touched afterwards.
    const CUniString id = m_Layout->GetRegion(0)->GetId();
    m_Document.OnEditUndo();
    EXPECT_EQ(m_Layout->GetRegionById(id), nullptr);
}

namespace {

// The commands reached by their keys on a real view: a text region holding a line with a word,
// and one black block of the page picked.
class ObjectsFromComponentsKeys : public ToolFixture
{
protected:
    CDocumentView* OpenBlockPage()
    {
        // The marker %1 stands three times and arg fills them all, so region, line and word share
        // one outline round the whole page. The block therefore lies inside each possible parent.
        CDocumentView* view =
            Open(QStringLiteral("<TextRegion id=\"r\">%1<TextLine id=\"l\">%1<Word id=\"w\">%1"
                                "</Word></TextLine></TextRegion>\n")
                     .arg(Coords({{0, 0}, {399, 0}, {399, 299}, {0, 299}})));
        if (!view)
            return nullptr;
        // The image has the size of the page, so a pixel has the same coordinates in both.
        auto* image = COpenCvBiLevelImage::Create(400, 300, RGBCOLOUR_WHITE);
        for (int y = 50; y <= 70; ++y)
            for (int x = 100; x <= 140; ++x)
                image->SetBlack(x, y);
        CQuilloraDoc* document = view->GetDocument();
        document->SetBiLevelImage(image);
        auto* components = new CConnectedComponents();
        // A gtest ASSERT can only stand in a function that returns void, so a failure is reported
        // by null. The set is still owned here and has to be deleted, as the document has not been
        // given it.
        if (!components->CreateFromImage(image, true, true, 0, nullptr, nullptr)) {
            delete components;
            return nullptr;
        }
        document->SetConnectedComponents(components);
        // The tool keys are meant for the view, so it gets the focus before the tests press them.
        view->setFocus();
        return view;
    }

    void Pick(CDocumentView* view)
    {
        // Looks the set up in the document each time, so the pick belongs to the one in use.
        view->GetSelectedComponents() = {view->GetDocument()->GetConnectedComponents()->GetCC(0)};
    }
};

} // namespace

TEST_F(ObjectsFromComponentsKeys, CAndXMakeTheObjectOfTheLevelUnlessAnAlgorithmRuns)
{
    CDocumentView* view = OpenBlockPage();
    ASSERT_NE(view, nullptr);
    CDocumentLayout* layout = Layout(view);
    auto* region = static_cast<CLayoutRegion*>(layout->GetRegionById(CUniString("r")));
    ASSERT_NE(region, nullptr);
    CTextLine* line = dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo())->GetTextLine(0);
    CWord* word = line->GetWord(0);
    // Counts the children of the line and word that were loaded with the page, not of those the
    // commands add.
    const auto counts = [&] {
        return std::vector<int>{
            dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo())->GetTextLineCount(),
            line->GetWordCount(), word->GetGlyphCount()};
    };
    struct Case
    {
        const CDisplayMode* level;
        Qt::Key key;
        std::vector<int> after;
    };
    // The counts add up from 1 line, 1 word and 0 glyphs, so the order of the cases matters. The
    // word made after the second line still raises the count of the first line from 1 to 2, and
    // the glyph goes to the loaded word.
    const Case cases[] = {
        {&CDisplayMode::TEXTLINES, Qt::Key_C, {2, 1, 0}},
        {&CDisplayMode::WORDS, Qt::Key_C, {2, 2, 0}},
        {&CDisplayMode::WORDS, Qt::Key_X, {2, 3, 0}},
        {&CDisplayMode::GLYPHS, Qt::Key_C, {2, 3, 1}},
    };
    // C is the view's key; X is the program's, for the command it gives at every level.
    const auto press = [&](Qt::Key key) {
        if (key == Qt::Key_X)
            Trigger(32848);
        else
            QTest::keyClick(view->viewport(), key);
    };
    for (const Case& c : cases) {
        view->SetDisplayMode(*c.level);
        // Making an object empties the picks, so each case picks again.
        Pick(view);
        press(c.key);
        EXPECT_EQ(counts(), c.after) << c.level->GetModeId() << " " << c.key;
        EXPECT_TRUE(view->GetSelectedComponents().empty());
    }

    // While an algorithm runs neither key reaches its command.
    auto released = std::make_shared<std::atomic<bool>>(false);
    // If the algorithm did not start, the presses below would make objects and prove nothing about
    // waiting.
    ASSERT_TRUE(view->GetDocument()->RunAlgorithmNoUndo(new WaitingAlgorithm(released)));
    for (const auto& [level, key] : {std::pair{&CDisplayMode::TEXTLINES, Qt::Key_C},
                                     std::pair{&CDisplayMode::WORDS, Qt::Key_X},
                                     std::pair{&CDisplayMode::GLYPHS, Qt::Key_C}}) {
        // The level and the pick are set as in the cases that worked, so the running algorithm is
        // the only thing that can hold the keys back.
        view->SetDisplayMode(*level);
        Pick(view);
        press(key);
    }
    *released = true;
    ASSERT_TRUE(
        QTest::qWaitFor([view] { return !view->GetDocument()->IsAlgorithmRunning(); }, 10000));
    // Counted after the algorithm has ended, so a command merely put off until then would show up
    // too.
    EXPECT_EQ(counts(), (std::vector<int>{2, 3, 1}));
}

// Ctrl+C is a copy, not the key C: the view has no copy of objects, so with the block picked it
// makes nothing, also when the view did not see the Ctrl press (held before the focus came to
// it). Alt and Meta chords of the tool keys belong to the window system likewise.
TEST_F(ObjectsFromComponentsKeys, ChordsOfTheToolKeysMakeNothing)
{
    CDocumentView* view = OpenBlockPage();
    ASSERT_NE(view, nullptr);
    CDocumentLayout* layout = Layout(view);
    // Finds the region by its id at each call and keeps no pointer to it between the presses.
    const auto lines = [layout] {
        auto* region = static_cast<CLayoutRegion*>(layout->GetRegionById(CUniString("r")));
        return dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo())->GetTextLineCount();
    };
    view->SetDisplayMode(CDisplayMode::TEXTLINES);
    // Some of these keys could choose a tool instead of making an object, so the tool mode is
    // watched as well.
    const int tool = view->GetToolMode();
    Pick(view);
    // Four modifier sets with four keys make sixteen presses, all on the same pick.
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::AltModifier),
          Qt::KeyboardModifiers(Qt::MetaModifier),
          Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)})
        for (const Qt::Key key : {Qt::Key_C, Qt::Key_P, Qt::Key_1, Qt::Key_B}) {
            QTest::keyClick(view->viewport(), key, modifiers);
            EXPECT_EQ(view->GetToolMode(), tool) << modifiers.toInt() << " " << key;
        }
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(layout->GetRegionCount(), 1);
    // An empty history shows that no undoable step was made, not even one that leaves the counts
    // alone.
    EXPECT_EQ(view->GetDocument()->GetOperationHistory()->GetSize(), 0);
    // The pick must still be there, or the last press below would have nothing to work on.
    EXPECT_EQ(view->GetSelectedComponents().size(), 1u);

    // The pick was live: C alone makes the line.
    QTest::keyClick(view->viewport(), Qt::Key_C);
    EXPECT_EQ(lines(), 2);
}

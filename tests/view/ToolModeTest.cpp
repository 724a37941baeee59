// Display levels and tool modes: what a level change does to the tool, what a tool change does
// to the outline being drawn and the picked components, the hand tool's toggle, Esc, and the
// one-key commands of each level.

#include "ViewFixture.h"

#include "document/ToolChangeListener.h"
#include "document/ToolModes.h"
#include "view/KeyCommands.h"

namespace {

using Ostrel::CDisplayMode;

// Keeps the reported changes as (old, new) pairs in the order of the calls, so a test can check
// both what was reported and that nothing was.
struct RecordingToolListener : Ostrel::CToolChangeListener
{
    void ToolChanged(int oldMode, int newMode) override { changes.emplace_back(oldMode, newMode); }
    std::vector<std::pair<int, int>> changes;
};

class ToolModeTest : public ViewFixture
{
protected:
    // Gives a page of one text region holding one text line, or null when the page did not open.
    // That is why each test asserts on the result before using it.
    Ostrel::CDocumentView* Open()
    {
        Ostrel::CDocumentView* view =
            OpenPage(QStringLiteral("t"), 400, 300,
                     QStringLiteral("<TextRegion id=\"r1\">%1<TextLine id=\"l1\">%2</TextLine>"
                                    "</TextRegion>")
                         .arg(Box(20, 20, 380, 140), Box(40, 40, 360, 100)));
        // A null view is passed on untouched, so the caller's assertion reports the failure
        // instead of a crash here.
        if (view)
            SetClientSize(view, 600, 500);
        return view;
    }

    // Reads the size under the tool state's own lock, which the guard releases on return, so the
    // result is a count taken at one moment and not a live value.
    static std::size_t PointCount(Ostrel::CDocumentView* view)
    {
        std::lock_guard<Ostrel::CCriticalSection> guard(view->GetToolState().m_Lock);
        return view->GetToolState().m_TemporaryPoints.size();
    }
};

TEST_F(ToolModeTest, ALevelChangeKeepsOnlyTheSelectEditAndHandTools)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    // Each row pairs the tool in use before the level change with the one expected after it. An
    // expected 0 is the select tool: the manual rectangle goes in and 0 comes out, while the hand
    // goes in and stays.
    const struct
    {
        int tool;
        int after;
    } cases[] = {{Ostrel::TOOL_MODE_MANUALRECTANGLE, 0},
                 {Ostrel::TOOL_MODE_ZOOM, 0},
                 {Ostrel::TOOL_MODE_SELECT, 0},
                 {Ostrel::TOOL_MODE_EDIT, Ostrel::TOOL_MODE_EDIT},
                 {Ostrel::TOOL_MODE_HAND, Ostrel::TOOL_MODE_HAND}};
    for (const auto& c : cases) {
        // The previous pass left the view at TEXTLINES. Without going back to REGIONS the command
        // below would choose the level already current, which keeps the tool, and the rows
        // expecting 0 would fail.
        view->SetDisplayMode(CDisplayMode::REGIONS);
        view->SetToolMode(c.tool, true);
        view->OnDisplayModeCommand(CDisplayMode::TEXTLINES);
        // The levels are shared objects, so the addresses are compared: the view has to refer to
        // that very level.
        EXPECT_EQ(&view->GetDisplayMode(), &CDisplayMode::TEXTLINES);
        EXPECT_EQ(view->GetToolMode(), c.after) << "tool " << c.tool;
    }
}

TEST_F(ToolModeTest, ChoosingTheCurrentLevelKeepsToolAndSelection)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    // Puts the view at REGIONS first, so that the same command further down is a choice of the
    // current level.
    view->OnDisplayModeCommand(CDisplayMode::REGIONS);
    view->SelectObjectById(Ostrel::CUniString(QStringLiteral("r1")), false, false);
    view->SetToolMode(Ostrel::TOOL_MODE_MANUALRECTANGLE, true);
    view->OnDisplayModeCommand(CDisplayMode::REGIONS);
    // A real level change would have turned the rectangle tool into 0, as the test above shows, so
    // finding it unchanged proves that the second command left the tool alone.
    EXPECT_EQ(view->GetToolMode(), Ostrel::TOOL_MODE_MANUALRECTANGLE);
    EXPECT_EQ(view->GetSelectionCount(), 1);
}

TEST_F(ToolModeTest, TheOutlineBeingDrawnSurvivesOnlyTheComponentRectangle)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    // Each pair is the tool switched to and whether the three points should outlive the switch.
    for (const auto& [next, kept] : {std::pair{Ostrel::TOOL_MODE_COMPONENTRECTANGLE, true},
                                     std::pair{Ostrel::TOOL_MODE_SELECT, false}}) {
        view->SetToolMode(Ostrel::TOOL_MODE_MANUALPOLYGON, true);
        // The outline is filled in after the polygon tool is chosen, because a tool change can
        // itself empty the list. It is set anew in each pass, so the second does not depend on
        // what the first left.
        view->GetToolState().m_TemporaryPoints = {{10, 10}, {50, 10}, {50, 60}};
        view->SetToolMode(next, true);
        EXPECT_EQ(PointCount(view), kept ? 3u : 0u) << "to mode " << next;
    }
}

TEST_F(ToolModeTest, PickedComponentsSurviveOnlyChoosingTheComponentToolAgain)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    RecordingToolListener listener;
    view->AddToolChangeListener(&listener);
    view->SetToolMode(Ostrel::TOOL_MODE_SELECT_COMPONENT, true);
    // Never dereferenced: only the list's survival is looked at.
    auto* picked = reinterpret_cast<Ostrel::CConnectedComponent*>(&listener);
    view->GetToolState().m_SelectedComponents = {picked};
    view->SetToolMode(Ostrel::TOOL_MODE_SELECT_COMPONENT, true);
    // Choosing the mode that is already active leaves the one picked entry in place.
    EXPECT_EQ(view->GetToolState().m_SelectedComponents.size(), 1u);
    view->SetToolMode(Ostrel::TOOL_MODE_SELECT, true);
    EXPECT_TRUE(view->GetToolState().m_SelectedComponents.empty());
    // Three calls to SetToolMode give two entries, 0 to 2 and 2 to 0. The repeated choice in
    // between is not reported as a change.
    EXPECT_EQ(listener.changes, (std::vector<std::pair<int, int>>{{0, 2}, {2, 0}}));
    // The listener lives on this function's stack while the view belongs to the fixture and
    // outlives it, so the view must not keep the pointer.
    view->RemoveToolChangeListener(&listener);
}

TEST_F(ToolModeTest, SpaceTwiceReturnsToTheToolBeforeTheHand)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    // Starts from the zoom tool and not the default one, so that a return to the earlier tool can
    // be told from a fall back to select.
    view->SetToolMode(Ostrel::TOOL_MODE_ZOOM, true);
    Trigger(33330); // the program's Space key
    EXPECT_EQ(view->GetToolMode(), Ostrel::TOOL_MODE_HAND);
    EXPECT_TRUE(view->IsViewCommandChecked(33330));
    Trigger(33330);
    EXPECT_EQ(view->GetToolMode(), Ostrel::TOOL_MODE_ZOOM);
}

TEST_F(ToolModeTest, EscReturnsToTheDefaultToolAndDoesNothingWithIt)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    RecordingToolListener listener;
    view->AddToolChangeListener(&listener);
    view->setFocus();
    QTest::keyClick(view->viewport(), Qt::Key_Escape);
    // The view opens with the select tool, so this first Esc has nothing to leave. The empty list
    // shows that not even a change from 0 to 0 is reported, which the mode alone would not reveal.
    EXPECT_TRUE(listener.changes.empty());
    view->SetToolMode(Ostrel::TOOL_MODE_MANUALRECTANGLE, true);
    QTest::keyClick(view->viewport(), Qt::Key_Escape);
    EXPECT_EQ(view->GetToolMode(), Ostrel::TOOL_MODE_SELECT);
    view->RemoveToolChangeListener(&listener);
}

TEST_F(ToolModeTest, ALetterRunsTheCommandOfTheLevelOnlyWhileItIsEnabled)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    view->setFocus();
    // The level decides which command a letter stands for, so it is set before the first key.
    view->SetDisplayMode(CDisplayMode::REGIONS);
    QTest::keyClick(view->viewport(), Qt::Key_R);
    EXPECT_EQ(view->GetToolMode(), Ostrel::TOOL_MODE_MANUALRECTANGLE);
    QTest::keyClick(view->viewport(), Qt::Key_P);
    EXPECT_EQ(view->GetToolMode(), Ostrel::TOOL_MODE_MANUALPOLYGON);
    // The component tools need a component set: without one the key does nothing.
    view->GetDocument()->SetConnectedComponents(nullptr);
    QTest::keyClick(view->viewport(), Qt::Key_1);
    // The polygon tool chosen by P is still active, so the digit ran nothing.
    EXPECT_EQ(view->GetToolMode(), Ostrel::TOOL_MODE_MANUALPOLYGON);
    // Keypad digits are no digit commands.
    view->SetDisplayMode(CDisplayMode::TEXTLINES);
    // Back to the select tool, so that a tool started by either of the next two key presses would
    // show.
    view->SetToolMode(Ostrel::TOOL_MODE_SELECT, true);
    // Qt gives both digit keys the same key code, and only the modifier tells the keypad from the
    // main row.
    QTest::keyClick(view->viewport(), Qt::Key_1, Qt::KeypadModifier);
    EXPECT_EQ(view->GetToolMode(), Ostrel::TOOL_MODE_SELECT);
    QTest::keyClick(view->viewport(), Qt::Key_1);
    EXPECT_EQ(view->GetToolMode(), Ostrel::TOOL_MODE_ADDINITIALTEXTLINE);
}

TEST(KeyCommandTable, CommandsDependOnTheLevel)
{
    // A command of 0 means that the key has none at that level. The same key can differ by level:
    // 1 gives 32837 at REGIONS but 33002 at GLYPHS, and S gives 33001 at IMAGE but 0 at DEFAULT.
    const struct
    {
        int key;
        const CDisplayMode* level;
        int command;
    } cases[] = {
        {Qt::Key_1, &CDisplayMode::REGIONS, 32837},   {Qt::Key_1, &CDisplayMode::GLYPHS, 33002},
        {Qt::Key_4, &CDisplayMode::WORDS, 33470},     {Qt::Key_5, &CDisplayMode::REGIONS, 0},
        {Qt::Key_N, &CDisplayMode::TEXTLINES, 32860}, {Qt::Key_C, &CDisplayMode::WORDS, 32848},
        {Qt::Key_P, &CDisplayMode::BORDER, 33425},    {Qt::Key_R, &CDisplayMode::PRINTSPACE, 33428},
        {Qt::Key_S, &CDisplayMode::IMAGE, 33001},     {Qt::Key_S, &CDisplayMode::DEFAULT, 0},
        {Qt::Key_D, &CDisplayMode::GLYPHS, 0},        {Qt::Key_X, &CDisplayMode::REGIONS, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ostrel::GetKeyCommand(c.key, *c.level), c.command)
            << "key " << c.key << " level " << c.level->GetModeId();
}

TEST(ToolModeNames, ModesWithoutALogNameAreUnknown)
{
    EXPECT_STREQ(Ostrel::GetToolModeLogName(7), "TOOL_MODE_MANUALRECTANGLE");
    // The list mixes gaps between the named modes with a negative value, so the lookup must answer
    // with the fallback text for a mode outside its range too.
    for (int mode : {13, 14, 17, 26, 28, 29, 30, -1})
        EXPECT_STREQ(Ostrel::GetToolModeLogName(mode), "Unknown ToolMode") << mode;
}

} // namespace

// The view's display switches and image switch: what each command flips, when it is enabled
// and checked.

#include "ViewFixture.h"

namespace {

using Ostrel::CDisplayMode;

class ViewCommandTest : public ViewFixture
{
protected:
    QAction* Command(int id) const { return m_Frame->GetCommands()->Get(id); }
};

TEST_F(ViewCommandTest, DisplayLabelsSwitchesBothLabelFlagsTogether)
{
    StartApp();
    Ostrel::CDocumentView* view = OpenPage(QStringLiteral("c"), 200, 200);
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(CDisplayMode::REGIONS);
    m_Frame->UpdateCommands();
    // Type labels on, id labels off: either flag set, so both go off; then both come on.
    ASSERT_TRUE(view->IsShowTypeLabels());
    ASSERT_FALSE(view->IsShowIdLabels());
    EXPECT_TRUE(Command(33327)->isChecked());
    Command(33327)->trigger();
    EXPECT_FALSE(view->IsShowTypeLabels());
    EXPECT_FALSE(view->IsShowIdLabels());
    EXPECT_FALSE(Command(33327)->isChecked());
    Command(33327)->trigger();
    EXPECT_TRUE(view->IsShowTypeLabels());
    EXPECT_TRUE(view->IsShowIdLabels());
}

TEST_F(ViewCommandTest, SwitchesAreEnabledAtTheirLevels)
{
    StartApp();
    Ostrel::CDocumentView* view = OpenPage(QStringLiteral("e"), 200, 200);
    ASSERT_NE(view, nullptr);
    const struct
    {
        int id;
        const CDisplayMode* on;
        const CDisplayMode* off;
    } cases[] = {
        {33325, &CDisplayMode::REGIONS, &CDisplayMode::TEXTLINES},
        {32809, &CDisplayMode::WORDS, &CDisplayMode::GLYPHS},
        {33220, &CDisplayMode::GLYPHS, &CDisplayMode::REGIONS},
        {33326, &CDisplayMode::GLYPHS, &CDisplayMode::BORDER},
        {32830, &CDisplayMode::BORDER, &CDisplayMode::IMAGE},
    };
    for (const auto& c : cases) {
        view->SetDisplayMode(*c.on);
        m_Frame->UpdateCommands();
        EXPECT_TRUE(Command(c.id)->isEnabled()) << c.id;
        view->SetDisplayMode(*c.off);
        m_Frame->UpdateCommands();
        EXPECT_FALSE(Command(c.id)->isEnabled()) << c.id;
    }
    // The component boxes and the component tool wait for the ready step's component analysis
    // (the page has one black pixel).
    Ostrel::CQuilloraDoc* document = view->GetDocument();
    ASSERT_TRUE(QTest::qWaitFor(
        [document] {
            return document->HasConnectedComponents() && !document->IsAlgorithmRunning();
        },
        10000));
    m_Frame->UpdateCommands();
    EXPECT_TRUE(Command(32804)->isEnabled());
    EXPECT_TRUE(Command(33001)->isEnabled());
}

TEST_F(ViewCommandTest, TabSwitchesTheImageOnlyWhenTheOtherExists)
{
    StartApp();
    WriteColourImage(QStringLiteral("t.png"), 200, 200);
    WriteBiLevelImage(QStringLiteral("t.tif"), 200, 200);
    const QString page =
        WritePage(QStringLiteral("t.xml"), QStringLiteral("t.png"), 200, 200, QString());
    ASSERT_TRUE(m_App->OpenLayoutDocumentWithImages(
        Ostrel::CUniString(page), Ostrel::CUniString(Path(QStringLiteral("t.png"))),
        Ostrel::CUniString(Path(QStringLiteral("t.tif")))));
    Ostrel::CDocumentView* view = ActiveView();
    ASSERT_TRUE(WaitReady(view));
    m_Frame->UpdateCommands();
    ASSERT_TRUE(view->IsShowingColourImage());
    EXPECT_TRUE(Command(32802)->isChecked());
    Command(33300)->trigger();
    EXPECT_FALSE(view->IsShowingColourImage());
    EXPECT_TRUE(Command(32803)->isChecked());
    Command(33300)->trigger();
    EXPECT_TRUE(view->IsShowingColourImage());
    // A page with only a black-and-white image keeps showing it.
    Ostrel::CDocumentView* single = OpenPage(QStringLiteral("b"), 200, 200);
    ASSERT_NE(single, nullptr);
    m_Frame->UpdateCommands();
    EXPECT_FALSE(Command(32802)->isEnabled());
    Command(33300)->trigger();
    EXPECT_FALSE(single->IsShowingColourImage());
}

} // namespace

// The view's display switches and image switch: what each command flips, when it is enabled
// and checked.

#include "ViewFixture.h"

namespace {

using Ostrel::CDisplayMode;

class ViewCommandTest : public ViewFixture
{
protected:
    // The command's state on the view as the program shows it.
    bool Enabled(int id) const { return IsEnabled(*m_View, id); }
    bool Checked(int id) const { return m_View->IsViewCommandChecked(id); }
};

TEST_F(ViewCommandTest, DisplayLabelsSwitchesBothLabelFlagsTogether)
{
    Ostrel::CDocumentView* view = OpenPage(QStringLiteral("c"), 200, 200);
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(CDisplayMode::REGIONS);
    // Type labels on, id labels off: either flag set, so both go off; then both come on.
    ASSERT_TRUE(view->IsShowTypeLabels());
    ASSERT_FALSE(view->IsShowIdLabels());
    EXPECT_TRUE(Checked(33327));
    Trigger(33327);
    EXPECT_FALSE(view->IsShowTypeLabels());
    EXPECT_FALSE(view->IsShowIdLabels());
    EXPECT_FALSE(Checked(33327));
    Trigger(33327);
    EXPECT_TRUE(view->IsShowTypeLabels());
    EXPECT_TRUE(view->IsShowIdLabels());
}

TEST_F(ViewCommandTest, SwitchesAreEnabledAtTheirLevels)
{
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
        EXPECT_TRUE(Enabled(c.id)) << c.id;
        view->SetDisplayMode(*c.off);
        EXPECT_FALSE(Enabled(c.id)) << c.id;
    }
    // The component boxes and the component tool wait for the ready step's component analysis
    // (the page has one black pixel).
    Ostrel::CQuilloraDoc* document = view->GetDocument();
    ASSERT_TRUE(QTest::qWaitFor(
        [document] {
            return document->HasConnectedComponents() && !document->IsAlgorithmRunning();
        },
        10000));
    EXPECT_TRUE(Enabled(32804));
    EXPECT_TRUE(Enabled(33001));
}

TEST_F(ViewCommandTest, TabSwitchesTheImageOnlyWhenTheOtherExists)
{
    WriteColourImage(QStringLiteral("t.png"), 200, 200);
    WriteBiLevelImage(QStringLiteral("t.tif"), 200, 200);
    const QString page =
        WritePage(QStringLiteral("t.xml"), QStringLiteral("t.png"), 200, 200, QString());
    Ostrel::CDocumentView* view =
        OpenLayout(page, Path(QStringLiteral("t.png")), Path(QStringLiteral("t.tif")));
    ASSERT_TRUE(WaitReady(view));
    ASSERT_TRUE(view->IsShowingColourImage());
    EXPECT_TRUE(Checked(32802));
    Trigger(33300);
    EXPECT_FALSE(view->IsShowingColourImage());
    EXPECT_TRUE(Checked(32803));
    Trigger(33300);
    EXPECT_TRUE(view->IsShowingColourImage());
    // A page with only a black-and-white image keeps showing it.
    Ostrel::CDocumentView* single = OpenPage(QStringLiteral("b"), 200, 200);
    ASSERT_NE(single, nullptr);
    EXPECT_FALSE(Enabled(32802));
    Trigger(33300);
    EXPECT_FALSE(single->IsShowingColourImage());
}

} // namespace

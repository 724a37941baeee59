// The sample page the editor opens without a file: it loads without a question and shows its
// regions, text lines and words.

#include "DocumentFixture.h"

#include "app/RibbonWithoutMinimize.h"
#include "layout/DocumentLayout.h"
#include "support/Screens.h"

// The tests drive a document view through function keys and ribbon tabs and check which level it
// then draws. Display modes are compared by address, so the view has to refer to the shared
// CDisplayMode constants themselves; an equal copy would fail.
TEST_F(DocumentFixture, TheSamplePageOpensWithBothImagesAndNoQuestion)
{
    StartApp();
    // The literals are joined at compile time, so OSTREL_PROGRAM_DIR has to be defined as a quoted
    // string.
    const QString samples = QStringLiteral(OSTREL_PROGRAM_DIR "/samples/");
    ASSERT_TRUE(m_App->OpenLayoutDocumentWithImages(
        Ostrel::CUniString(samples + QStringLiteral("page.xml")),
        Ostrel::CUniString(samples + QStringLiteral("page.png")),
        Ostrel::CUniString(samples + QStringLiteral("pageb.png"))));
    Ostrel::CDocumentView* view = ActiveView();
    ASSERT_TRUE(WaitReady(view));
    // Checked only once the view is ready, so a question raised during loading counts too.
    EXPECT_TRUE(m_Prompts.Asked().empty());
    Ostrel::CQuilloraDoc* document = view->GetDocument();
    ASSERT_NE(document->GetColourImage(), nullptr);
    ASSERT_NE(document->GetBiLevelImage(), nullptr);
    EXPECT_EQ(document->GetDocumentLayout()->GetRegionCount(), 4);
    // The exact title proves that neither image took the other's role, and that opening left the
    // document unmodified, since a changed one ends in " *".
    EXPECT_EQ(ActiveChild()->windowTitle(),
              QStringLiteral("page.xml   (Colour Image: page.png,  B/W Image: pageb.png)"));
    ActiveChild()->showMaximized();
    view->ZoomToPageWidth();
    QTest::keyClick(view, Qt::Key_F7);
    EXPECT_EQ(&view->GetDisplayMode(), &Ostrel::CDisplayMode::TEXTLINES);
    TestSupport::SaveGrab(Window(), QStringLiteral("SamplePage_TextLines"));
    QTest::keyClick(view, Qt::Key_F6);
    EXPECT_EQ(&view->GetDisplayMode(), &Ostrel::CDisplayMode::REGIONS);
    TestSupport::SaveGrab(Window(), QStringLiteral("SamplePage_Regions"));
}

TEST_F(DocumentFixture, RibbonTabsSwitchTheLevelDrawn)
{
    StartApp();
    Ostrel::CDocumentView* view = OpenPage(QStringLiteral("tabs"), 300, 200);
    ASSERT_NE(view, nullptr);
    Ostrel::CRibbonWithoutMinimize* ribbon = m_Frame->GetRibbon();
    const std::pair<int, const Ostrel::CDisplayMode*> tabs[] = {
        {5, &Ostrel::CDisplayMode::WORDS},
        {1, &Ostrel::CDisplayMode::IMAGE},
        {3, &Ostrel::CDisplayMode::REGIONS}};
    // The order 5, 1, 3 never selects the same tab twice running, so each pass needs a real
    // switch.
    for (const auto& [index, mode] : tabs) {
        ribbon->SetActiveCategory(index);
        EXPECT_EQ(&view->GetDisplayMode(), mode) << index;
    }
    // The opposite direction: the key changes the mode, and the ribbon has to follow from tab 3 to
    // tab 6.
    QTest::keyClick(view, Qt::Key_F9);
    EXPECT_EQ(&view->GetDisplayMode(), &Ostrel::CDisplayMode::GLYPHS);
    EXPECT_EQ(ribbon->GetActiveCategoryIndex(), 6);
}

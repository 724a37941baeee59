// The validation window beside the user's work in the main window: picking a finding while an
// edit is pending in the image edit or the text window, findings whose objects a layout run
// replaces on its worker thread, and findings of a table's cells, which lead to the cells.

#include "DocumentFixture.h"
#include "support/Screens.h"

#include "dialogs/document/ValidationWindow.h"
#include "document/DisplayMode.h"
#include "foundation/Algorithm.h"
#include "foundation/Parameter.h"
#include "layout/DocumentLayout.h"
#include "layout/LevelText.h"
#include "layout/Region.h"
#include "view/ImageTools.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace Ostrel;

namespace {

class ValidationSession : public DocumentFixture
{
protected:
    void SetUp() override
    {
        CValidationWindow::ForgetLastChoices();
        ASSERT_NO_FATAL_FAILURE(StartApp());
        InstallToolWindows();
    }
    // The worked lines in r1, whose glyph g2 reads "x" in the word "ab", and r2, whose text ends
    // with a space.
    CDocumentView* OpenFaultyPage()
    {
        QString lines = WorkedTextLines();
        lines.replace(QStringLiteral("<Unicode>b</Unicode>"),
                      QStringLiteral("<Unicode>x</Unicode>"));
        const QString body = QStringLiteral("<TextRegion id=\"r1\">") + Box(20, 20, 480, 300)
                             + lines + QStringLiteral("</TextRegion><TextRegion id=\"r2\">")
                             + Box(500, 20, 580, 300) + TextEquiv(QStringLiteral("two "))
                             + QStringLiteral("</TextRegion>");
        CDocumentView* view = OpenPage(QStringLiteral("p"), 600, 400, body, WORKED_LINES_INK);
        return view ? ShownForEditing(view) : nullptr;
    }
    // The active view's window, validated with every rule.
    CValidationWindow* Validate()
    {
        ActiveView()->OnValidate();
        auto* window = dynamic_cast<CValidationWindow*>(ActiveView()->GetValidationDialog());
        if (!window)
            return nullptr;
        window->findChild<QPushButton*>(QStringLiteral("button_1026"))->click();
        WaitIdle();
        return window;
    }
    static QTreeWidgetItem* Finding(CValidationWindow* window, const QString& caption)
    {
        for (QTreeWidgetItemIterator it(window->GetResultTree()); *it; ++it)
            if ((*it)->text(0) == caption)
                return *it;
        return nullptr;
    }
    // Picks the finding again, as a click on it after another item does.
    static void Pick(CValidationWindow* window, QTreeWidgetItem* finding)
    {
        window->GetResultTree()->setCurrentItem(finding->parent());
        window->GetResultTree()->setCurrentItem(finding);
    }
    CRegion* Object(int level, const char* id) const
    {
        return Document()->GetDocumentLayout()->FindRegionOrNested(level, CUniString(id));
    }
    std::vector<CRegion*> Selected() const { return *ActiveView()->GetSelectedRegions(); }
    int QuestionsSince(std::size_t first, const QString& caption) const
    {
        const auto asked = m_Prompts.Asked();
        return static_cast<int>(std::count_if(
            asked.begin() + static_cast<std::ptrdiff_t>(first), asked.end(),
            [&caption](const auto& question) { return question.caption == caption; }));
    }
};

// Jumping to a finding leaves the image edit, whose strokes are not applied yet: the user is
// asked once. The level change asked already, and the jump asked again after a No.
TEST_F(ValidationSession, AFindingPickedInAnImageEditAsksOnceBeforeTheStrokesGo)
{
    CDocumentView* view = OpenFaultyPage();
    ASSERT_NE(view, nullptr);
    CValidationWindow* window = Validate();
    ASSERT_NE(window, nullptr);
    QTreeWidgetItem* finding = Finding(window, QStringLiteral("Region r2 has a trailing space"));
    ASSERT_NE(finding, nullptr);

    view->OnAlgorithmCommand(CImageTools::PENCIL);
    ASSERT_TRUE(Document()->HasEditImage());
    dynamic_cast<CIntParameter*>(Document()->GetToolAlgorithm()->GetParameter(0))->SetValue(2);
    const QPoint stroke = view->PageToClient(QPoint(300, 350));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, stroke);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, stroke);
    ASSERT_TRUE(Document()->HasUnappliedImageEdits());

    const QString discard = QStringLiteral("Discard Changes?");
    std::size_t first = m_Prompts.Asked().size();
    m_Prompts.ExpectMessage(PromptAnswer::No);
    Pick(window, finding);
    EXPECT_TRUE(m_Prompts.AllAnswered());
    EXPECT_EQ(QuestionsSince(first, discard), 1);
    EXPECT_EQ(view->GetToolMode(), CImageTools::TOOL_PENCIL);
    ASSERT_TRUE(Document()->HasEditImage());
    EXPECT_TRUE(Document()->GetEditImage()->IsBlack(300, 350));

    first = m_Prompts.Asked().size();
    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    Pick(window, finding);
    EXPECT_EQ(QuestionsSince(first, discard), 1);
    EXPECT_FALSE(Document()->HasEditImage());
    EXPECT_EQ(view->GetToolMode(), view->GetDefaultToolMode());
    EXPECT_EQ(&view->GetDisplayMode(), &CDisplayMode::REGIONS);
    EXPECT_EQ(Selected(), std::vector<CRegion*>{Object(CRegion::TYPE_LAYOUT_REGION, "r2")});
}

// Text typed in the text window for one glyph is asked for once when a finding selects another
// object, and goes to the glyph it was typed for.
TEST_F(ValidationSession, TextTypedForAnotherObjectIsAskedForWhenAFindingIsPicked)
{
    CDocumentView* view = OpenFaultyPage();
    ASSERT_NE(view, nullptr);
    CValidationWindow* window = Validate();
    ASSERT_NE(window, nullptr);
    view->SetDisplayMode(CDisplayMode::GLYPHS);
    CRegion* g1 = Object(CRegion::TYPE_GLYPH, "g1");
    view->SelectAll(false);
    view->SetObjectSelected(g1, true);
    Command(33101);
    QPlainTextEdit* box = nullptr;
    for (auto* text : Window()->findChildren<QPlainTextEdit*>(QStringLiteral("text")))
        box = text->isVisible() ? text : box;
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, "Q");

    const std::size_t first = m_Prompts.Asked().size();
    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    Pick(window, Finding(window, QStringLiteral("Region r2 has a trailing space")));
    EXPECT_EQ(QuestionsSince(first, QStringLiteral("Apply Changes")), 1);
    EXPECT_EQ(LevelTextUnicodeOf(g1), QStringLiteral("aQ"));
    EXPECT_EQ(Selected(), std::vector<CRegion*>{Object(CRegion::TYPE_LAYOUT_REGION, "r2")});
    QApplication::setActiveWindow(Window());
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(LevelTextUnicodeOf(g1), QStringLiteral("a"));
}

// A line detection replaces the lines of r1, and with them the glyph a finding names, on its
// worker thread: the finding stays and leads nowhere while the glyph is gone, to the copy the
// undo brings back, and the next validation names the glyph of the page again.
TEST_F(ValidationSession, FindingsOfObjectsARunReplacesLeadToThemAgainAfterTheUndo)
{
    CDocumentView* view = OpenFaultyPage();
    ASSERT_NE(view, nullptr);
    CValidationWindow* window = Validate();
    ASSERT_NE(window, nullptr);
    const QString caption = QStringLiteral("Text of glyph g2 does not match text of word w1");
    QTreeWidgetItem* finding = Finding(window, caption);
    ASSERT_NE(finding, nullptr);

    QApplication::setActiveWindow(Window());
    Key(Qt::Key_F7);
    Command(33390);
    m_Prompts.ExpectMessage(PromptAnswer::Ok);
    ClickAt(300, 260);
    // Picked while the run goes, then once it has ended.
    window->GetResultTree()->setCurrentItem(finding);
    WaitIdle();
    ASSERT_TRUE(Document()->IsModified());
    ASSERT_EQ(Object(CRegion::TYPE_GLYPH, "g2"), nullptr);
    view->SelectAll(false);
    Pick(window, finding);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(finding->text(0), caption);

    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_NE(Object(CRegion::TYPE_GLYPH, "g2"), nullptr);
    view->SetDisplayMode(CDisplayMode::REGIONS);
    Pick(window, finding);
    EXPECT_EQ(&view->GetDisplayMode(), &CDisplayMode::GLYPHS);
    EXPECT_EQ(Selected(), std::vector<CRegion*>{Object(CRegion::TYPE_GLYPH, "g2")});

    window = Validate();
    finding = Finding(window, caption);
    ASSERT_NE(finding, nullptr);
    Pick(window, finding);
    EXPECT_EQ(&view->GetDisplayMode(), &CDisplayMode::GLYPHS);
    EXPECT_EQ(Selected(), std::vector<CRegion*>{Object(CRegion::TYPE_GLYPH, "g2")});
    TestSupport::SaveGrab(window, QStringLiteral("ValidationSession_AfterRun"));
}

// A finding of a table's cell or of a cell's line leads to that cell or line, as the finding of
// a line of the page's own region leads to that line.
TEST_F(ValidationSession, AFindingOfATablesCellLeadsToTheCell)
{
    const QString body = QStringLiteral("<TableRegion id=\"t1\">") + Box(10, 10, 380, 280)
                         + QStringLiteral("<TextRegion id=\"c1\">") + Box(20, 20, 200, 270)
                         + QStringLiteral("<TextLine id=\"l1\">") + Box(30, 30, 250, 60)
                         + QStringLiteral("</TextLine></TextRegion><TextRegion id=\"c2\">")
                         + Box(190, 20, 370, 270)
                         + QStringLiteral("</TextRegion></TableRegion><TextRegion id=\"r2\">")
                         + Box(400, 10, 580, 280) + QStringLiteral("<TextLine id=\"l2\">")
                         + Box(410, 20, 590, 50) + QStringLiteral("</TextLine></TextRegion>");
    CDocumentView* view = OpenPage(QStringLiteral("table"), 600, 300, body);
    ASSERT_NE(view, nullptr);
    CValidationWindow* window = Validate();
    ASSERT_NE(window, nullptr);
    const struct
    {
        const char* caption;
        const CDisplayMode* level;
        const char* id;
    } findings[] = {{"Region c1 overlaps Region c2", &CDisplayMode::REGIONS, "c1"},
                    {"Text line l1 not within Region c1", &CDisplayMode::TEXTLINES, "l1"}};
    for (const auto& f : findings) {
        SCOPED_TRACE(f.caption);
        QTreeWidgetItem* finding = Finding(window, QString::fromLatin1(f.caption));
        ASSERT_NE(finding, nullptr);
        view->SetDisplayMode(CDisplayMode::GLYPHS);
        Pick(window, finding);
        EXPECT_EQ(&view->GetDisplayMode(), f.level);
        EXPECT_EQ(Selected(), std::vector<CRegion*>{Object(f.level->GetObjectType(), f.id)});
    }
    Pick(window, Finding(window, QStringLiteral("Text line l2 not within Region r2")));
    EXPECT_EQ(&view->GetDisplayMode(), &CDisplayMode::TEXTLINES);
    EXPECT_EQ(Selected(), std::vector<CRegion*>{Object(CRegion::TYPE_TEXT_LINE, "l2")});
}

} // namespace

// Text typed into the text window and not applied when a run that replaces objects starts: the
// page analysis and the line detection delete those objects before they run, and the typing went
// with the object the window showed without a question.

#include "DocumentFixture.h"
#include "analysis/TextHierarchy.h"
#include "dialogs/document/PageAnalysisDialog.h"
#include "dialogs/objects/TextBox.h"
#include "dialogs/objects/TextContentWindow.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/Region.h"
#include "layout/TextContent.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

using namespace Ostrel;

namespace {

class TypedTextBeforeARun : public DocumentFixture
{
};

// Cancel opens nothing and keeps the typing in the window; Yes writes it into the page before
// the dialog opens, so that the run's undo step holds it.
TEST_F(TypedTextBeforeARun, TypingIsAskedForBeforeTheAnalysisOpens)
{
    StartApp();
    Window()->show();
    InstallToolWindows();
    CDocumentView* view = OpenTwoRegions();
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(CDisplayMode::REGIONS);
    view->SelectObjectById(CUniString("r2"), false, false);
    Command(33101);
    auto* window = Window()->findChild<CTextContentWindow*>();
    ASSERT_NE(window, nullptr);
    auto* box = qobject_cast<QPlainTextEdit*>(window->GetTextBox());
    ASSERT_NE(box, nullptr);
    QTest::keyClicks(box, QStringLiteral("typed"));
    const auto pageText = [view] {
        const CTextContent* content = TextHierarchy::TextContentOf(
            view->GetDocument()->GetDocumentLayout()->GetRegionById(CUniString("r2")));
        return content ? QString(content->GetTextUnicode()) : QStringLiteral("(no r2)");
    };

    const struct
    {
        PromptAnswer answer;
        bool opens;
        QString page;
    } cases[] = {{PromptAnswer::Cancel, false, QString()},
                 {PromptAnswer::Yes, true, QStringLiteral("typed")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opens ? "Yes" : "Cancel");
        const std::size_t asked = m_Prompts.Asked().size();
        m_Prompts.ExpectMessage(c.answer);
        bool opened = false;
        QTimer::singleShot(0, [&opened] {
            if (auto* dialog =
                    dynamic_cast<CPageAnalysisDialog*>(QApplication::activeModalWidget())) {
                opened = true;
                dialog->reject();
            }
        });
        Command(33450);
        QCoreApplication::processEvents();
        ASSERT_EQ(m_Prompts.Asked().size(), asked + 1);
        EXPECT_EQ(m_Prompts.Asked().back().text, QStringLiteral("Apply text changes?"));
        EXPECT_EQ(opened, c.opens);
        EXPECT_EQ(pageText(), c.page);
        EXPECT_EQ(box->toPlainText(), QStringLiteral("typed"));
    }
}

// Line detection over a region's lines deletes them before it runs: the text typed for one of
// them is asked for after the overwrite question. Cancel keeps the lines and the typing; Yes
// writes it into the line, which the undo of the detection brings back with it.
TEST_F(TypedTextBeforeARun, LineDetectionAsksForTypingOnALineItReplaces)
{
    StartApp();
    Window()->show();
    InstallToolWindows();
    CDocumentView* view = OpenPage(QStringLiteral("lines"), 500, 320,
                                   QStringLiteral("<TextRegion id=\"r1\">") + Box(20, 20, 480, 300)
                                       + WorkedTextLines() + QStringLiteral("</TextRegion>"),
                                   WORKED_LINES_INK);
    ASSERT_NE(view, nullptr);
    CQuilloraDoc* document = view->GetDocument();
    view->SetDisplayMode(CDisplayMode::TEXTLINES);
    view->SelectObjectById(CUniString("l1"), false, false);
    Command(33101);
    auto* window = Window()->findChild<CTextContentWindow*>();
    ASSERT_NE(window, nullptr);
    auto* box = qobject_cast<QPlainTextEdit*>(window->GetTextBox());
    ASSERT_NE(box, nullptr);
    QTest::keyClicks(box, QStringLiteral("typed"));
    const QString typed = box->toPlainText();
    const auto lineText = [document] {
        const CTextContent* content = TextHierarchy::TextContentOf(
            document->GetDocumentLayout()->FindRegion(CRegion::TYPE_TEXT_LINE, CUniString("l1")));
        return content ? QString(content->GetTextUnicode()) : QStringLiteral("(no l1)");
    };

    Command(33390);
    m_Prompts.ExpectMessage(PromptAnswer::Ok);
    m_Prompts.ExpectMessage(PromptAnswer::Cancel);
    ClickAt(250, 260);
    ASSERT_EQ(m_Prompts.Asked().back().text, QStringLiteral("Apply text changes?"));
    EXPECT_FALSE(document->IsAlgorithmRunning());
    EXPECT_EQ(lineText(), QStringLiteral("ab c"));
    EXPECT_EQ(box->toPlainText(), typed);

    m_Prompts.ExpectMessage(PromptAnswer::Ok);
    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    ClickAt(250, 260);
    ASSERT_TRUE(QTest::qWaitFor([document] { return !document->IsAlgorithmRunning(); }, 30000));
    Command(57643);
    EXPECT_EQ(lineText(), typed);
}

} // namespace

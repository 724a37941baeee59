// What is typed into the text window and not applied when the page analysis opens: a run that
// replaces the page deletes the object the window shows before it starts, and the typing went
// with it without a question.

#include "DocumentFixture.h"
#include "analysis/TextHierarchy.h"
#include "dialogs/document/PageAnalysisDialog.h"
#include "dialogs/objects/TextBox.h"
#include "dialogs/objects/TextContentWindow.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/TextContent.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

using namespace Ostrel;

namespace {

class PageAnalysisTypedText : public DocumentFixture
{
};

// Cancel opens nothing and keeps the typing in the window; Yes writes it into the page before
// the dialog opens, so that the run's undo step holds it.
TEST_F(PageAnalysisTypedText, TypingIsAskedForBeforeTheAnalysisOpens)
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

} // namespace

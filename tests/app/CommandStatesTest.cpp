// Every command of the table triggered through its action while a run owns a document's page, in
// that document or in another: what a command shown enabled does then is sound. Nothing crashes,
// and the running document's page, file and selection stay as they were.

#include "DocumentFixture.h"
#include "support/WaitingAlgorithm.h"

#include "app/CommandTable.h"

#include <QDialog>
#include <QTimer>

#include <atomic>
#include <memory>
#include <set>

using namespace Ostrel;

namespace {

// Commands left out of the sweep: they leave the program or the document window, or hand over
// to another program (the log's process among them).
const std::set<int> OUTSIDE = {57665, 57602, 33286, 32785, 33335, 33355, 33310, 33285};

class CommandStates : public DocumentFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartApp());
        InstallToolWindows();
        // Every question is declined and every modal dialog closed, as a cautious user does.
        m_Prompts.answerUnscripted = [](const TestSupport::ScriptedPromptService::Question&,
                                        TestSupport::ScriptedPromptService::Answer& answer) {
            answer.answer = PromptAnswer::Cancel;
            answer.choice =
                answer.kind == TestSupport::ScriptedPromptService::Kind::DeleteChoice ? 0 : -1;
        };
        QObject::connect(&m_Closer, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        m_Closer.start(10);
    }

    void TearDown() override
    {
        m_Closer.stop();
        DocumentFixture::TearDown();
    }

    CDocumentView* OpenWorked(const QString& name)
    {
        return OpenPage(name, 500, 320,
                        QStringLiteral("<TextRegion id=\"r1\">") + Box(20, 20, 480, 300)
                            + WorkedTextLines() + QStringLiteral("</TextRegion>"),
                        WORKED_LINES_INK);
    }

    // Each enabled command of the table once, the actions brought up to date before each.
    void TriggerEveryEnabledCommand()
    {
        for (const CCommandInfo& info : GetCommandTable()) {
            if (OUTSIDE.count(info.id))
                continue;
            m_Frame->UpdateCommands();
            QAction* action = m_Frame->GetCommands()->Get(info.id);
            if (!action->isEnabled())
                continue;
            SCOPED_TRACE(info.id);
            action->trigger();
            QCoreApplication::processEvents();
        }
    }

    QTimer m_Closer;
};

} // namespace

TEST_F(CommandStates, ARunInThisDocumentLeavesThePageToTheRun)
{
    CDocumentView* view = OpenWorked(QStringLiteral("page"));
    ASSERT_NE(view, nullptr);
    ShownForEditing(view);
    Key(Qt::Key_F7);
    ClickAt(100, 60);
    const std::string before = Page();
    const QStringList saved = Saved();
    auto released = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(Document()->RunAlgorithmNoUndo(new TestSupport::WaitingAlgorithm(released)));
    // Select all walks the layout the worker owns: Ctrl+A does nothing until the take-over.
    m_Frame->UpdateCommands();
    EXPECT_FALSE(m_Frame->GetCommands()->Get(33130)->isEnabled());
    Key(Qt::Key_A, Qt::ControlModifier);
    TriggerEveryEnabledCommand();
    EXPECT_EQ(Page(), before);
    EXPECT_EQ(Saved(), saved);
    EXPECT_TRUE(Document()->IsAlgorithmRunning());
    *released = true;
    WaitIdle();
    EXPECT_EQ(Page(), before);
    EXPECT_FALSE(Document()->IsModified());
    EXPECT_EQ(view->GetSelectionCount(), 1);
}

TEST_F(CommandStates, ARunInAnotherDocumentIsLeftAlone)
{
    ASSERT_NE(OpenWorked(QStringLiteral("other")), nullptr);
    CQuilloraDoc* other = Document();
    const std::string otherBefore = Page();
    auto released = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(other->RunAlgorithmNoUndo(new TestSupport::WaitingAlgorithm(released)));
    CDocumentView* view = OpenWorked(QStringLiteral("page"));
    ASSERT_NE(view, nullptr);
    ShownForEditing(view);
    ASSERT_NE(Document(), other);
    Key(Qt::Key_F7);
    ClickAt(100, 60);
    TriggerEveryEnabledCommand();
    EXPECT_TRUE(other->IsAlgorithmRunning());
    *released = true;
    EXPECT_TRUE(QTest::qWaitFor([other] { return !other->IsAlgorithmRunning(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(WrittenPage(other->GetDocumentLayout(), m_Written, "other.xml"), otherBefore);
}

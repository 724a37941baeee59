#include "platform/gui/PromptService.h"

#include "support/ScriptedPromptService.h"

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>

using namespace Ostrel;

TEST(PromptService, AWorkersQuestionIsAskedOnTheGuiThreadAndTheWorkerGetsTheAnswer)
{
    TestSupport::ScriptedPromptService prompts;
    prompts.ExpectMessage(PromptAnswer::No);
    prompts.ExpectText(QStringLiteral("typed"));
    std::atomic<bool> done{false};
    PromptAnswer answer = PromptAnswer::Ok;
    QString text;
    std::thread worker([&] {
        answer = prompts.ShowMessage({QStringLiteral("Confirm"), QStringLiteral("Keep waiting?"),
                                      PromptButtons::YesNo, PromptIcon::Question});
        text = prompts.AskText(QStringLiteral("Name"), QStringLiteral("Name:"),
                               QStringLiteral("default"));
        done = true;
    });
    // The GUI thread keeps running its events while the worker waits for the answers.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    worker.join();
    EXPECT_EQ(answer, PromptAnswer::No);
    EXPECT_EQ(text, QStringLiteral("typed"));
    const auto asked = prompts.Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[0].onGuiThread);
    EXPECT_TRUE(asked[1].onGuiThread);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Confirm"));
}

TEST(PromptService, AQuestionOnTheGuiThreadIsAskedDirectly)
{
    TestSupport::ScriptedPromptService prompts;
    prompts.ExpectMessage(PromptAnswer::Yes);
    EXPECT_EQ(prompts.ShowMessage({QStringLiteral("Reset Settings"), QStringLiteral("Reset?"),
                                   PromptButtons::YesNoCancel, PromptIcon::Question}),
              PromptAnswer::Yes);
    EXPECT_TRUE(prompts.Asked().front().onGuiThread);
}

// A window that the toolkit has no memory to build (it failed so while it loaded a dialog's
// icon) is not shown: the question stays unanswered, on a worker's call as on the GUI thread's,
// and the program goes on.
TEST(PromptService, AQuestionWhoseWindowCannotBeBuiltStaysUnanswered)
{
    class NoMemoryForWindows : public TestSupport::ScriptedPromptService
    {
    protected:
        PromptAnswer DoShowMessage(const CPromptMessage&) override { throw std::bad_alloc(); }
        int DoAskImageChoice(const CImageQuestion&) override { throw std::bad_alloc(); }
    } prompts;
    CImageQuestion question;
    question.caption = QStringLiteral("Document Images for page.xml");
    EXPECT_EQ(prompts.ShowMessage({QStringLiteral("Out of Memory"), QStringLiteral("Short."),
                                   PromptButtons::Ok, PromptIcon::Error}),
              PromptAnswer::Cancel);
    EXPECT_EQ(prompts.AskImageChoice(question), -1);
    std::atomic<int> choice{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        choice = prompts.AskImageChoice(question);
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    worker.join();
    EXPECT_EQ(choice.load(), -1);
}

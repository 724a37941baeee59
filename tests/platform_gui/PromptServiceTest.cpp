#include "platform/gui/PromptService.h"

#include "support/ScriptedPromptService.h"

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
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

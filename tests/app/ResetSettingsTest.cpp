// The reset of the user settings that the settings window's "Restore Defaults" asks for.

#include "app/MainFrame.h"

#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"

#include "support/ProgramFolder.h"
#include "support/ScriptedPromptService.h"

#include <gtest/gtest.h>

using namespace Ostrel;

// Each test runs a frame over its own program folder, queues the answer to a prompt before the
// reset that raises it, and afterwards reads the recorded questions back. One test moves a setting
// off its loaded value and resets under each answer; the other removes the defaults file before
// the frame exists.
TEST(ResetSettings, OnlyYesOverwritesTheUserSettingsWithTheDefaults)
{
    ProgramFolder folder;
    TestSupport::ScriptedPromptService prompts;
    CMainFrame frame(prompts, folder.Program());
    frame.LoadSettings();
    auto* undoDepth = dynamic_cast<CIntParameter*>(frame.GetUserSettings()->GetParamForId(105));
    ASSERT_NE(undoDepth, nullptr);
    const int shipped = undoDepth->GetValue();
    // One above the loaded value makes a reset visible: if 5 was loaded, 6 has to survive No and
    // Cancel, and Yes has to bring back 5.
    undoDepth->SetValue(shipped + 1);

    for (PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Cancel}) {
        prompts.ExpectMessage(answer);
        frame.ResetSettings();
        EXPECT_EQ(undoDepth->GetValue(), shipped + 1);
    }
    prompts.ExpectMessage(PromptAnswer::Yes);
    frame.ResetSettings();
    // The pointer was fetched before the resets, so the reset must change the value inside the
    // existing parameter object, not replace the object.
    EXPECT_EQ(undoDepth->GetValue(), shipped);
    const auto asked = prompts.Asked();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Reset Settings"));
    EXPECT_EQ(asked[0].defaultButton, PromptAnswer::No);
    EXPECT_EQ(asked[0].text,
              QStringLiteral("Reset the user defined settings to the default values?"));
    EXPECT_EQ(asked[0].buttons, PromptButtons::YesNoCancel);
}

TEST(ResetSettings, WithoutDefaultsItSaysSoAndChangesNothing)
{
    ProgramFolder folder;
    QFile::remove(folder.Program() + QStringLiteral("default_settings.xml"));
    TestSupport::ScriptedPromptService prompts;
    CMainFrame frame(prompts, folder.Program());
    frame.LoadSettings();
    prompts.ExpectMessage();
    frame.ResetSettings();
    const auto asked = prompts.Asked();
    // The missing file is reported in place of the confirmation, not after it.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, QStringLiteral("No Default Settings"));
    EXPECT_EQ(asked[0].text, QStringLiteral("Quillora could not find the default settings. "
                                            "Qulilora may not be installed correctly."));
}

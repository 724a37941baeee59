#pragma once
// Test support: the main frame as the object dialogs see it (CObjectDialogHost): attribute
// choices in the order given, no replacement rules, a text window only when a test hands one in,
// and a record of what the dialogs asked the frame to do.

#include "dialogs/objects/ObjectDialogHost.h"

#include <map>
#include <utility>
#include <vector>

namespace TestSupport {

class RecordingDialogHost : public Ostrel::CObjectDialogHost
{
public:
    std::vector<std::pair<int, Ostrel::CUniString>>
    ApplyAttributeSortOrder(const Ostrel::CUniString&,
                            const std::map<int, Ostrel::CUniString>& choices) override
    {
        return {choices.begin(), choices.end()};
    }
    Ostrel::CTextFilter* GetImplicitReplacementFilter() override { return nullptr; }
    void RefreshTextAndPropertiesDialogs(int attributeId) override
    {
        refreshedAttributes.push_back(attributeId);
    }
    Ostrel::CTextDialog* GetShownTextDialog() override
    {
        return textWindowShown ? textWindow : nullptr;
    }
    Ostrel::CTextDialog* OpenTextDialog() override
    {
        textWindowShown = textWindow != nullptr;
        return textWindow;
    }
    void ShowRegionsDialog(int tab) override { regionsTabs.push_back(tab); }
    bool IsDeveloperMode() const override { return developerMode; }
    // Stands for the answer No: the settings stay as they are.
    void ResetSettings() override { ++resets; }

    // Borrowed; null: the frame has no text window to show.
    Ostrel::CTextDialog* textWindow = nullptr;
    bool textWindowShown = false;
    bool developerMode = false;
    std::vector<int> refreshedAttributes;
    std::vector<int> regionsTabs;
    int resets = 0;
};

} // namespace TestSupport

#pragma once
// CObjectDialogHost: what the object dialogs call back in the main frame.

#include "foundation/UniString.h"

#include <map>
#include <utility>
#include <vector>

namespace Ostrel {

class CTextDialog;
class CTextFilter;

class CObjectDialogHost
{
public:
    virtual ~CObjectDialogHost() = default;
    // The choices (id to text) of an attribute in the order the sort-order file gives its schema
    // type.
    virtual std::vector<std::pair<int, CUniString>>
    ApplyAttributeSortOrder(const CUniString& schemaType,
                            const std::map<int, CUniString>& choices) = 0;
    // Borrowed; null when the rules file is missing.
    virtual CTextFilter* GetImplicitReplacementFilter() = 0;
    // After a text change: the text window shows it again (not forced) and the properties window
    // refreshes the row of that attribute.
    virtual void RefreshTextAndPropertiesDialogs(int attributeId) = 0;
    // The text window while it exists and shows; null otherwise (also where there is none).
    // Borrowed.
    virtual CTextDialog* GetShownTextDialog() { return nullptr; }
    // Shows the text window (made on first use) refreshed for the active document; null when it
    // cannot be made. Borrowed.
    virtual CTextDialog* OpenTextDialog() { return nullptr; }
    // Shows the regions window on that tab (1: text search); nothing where there is none.
    virtual void ShowRegionsDialog(int tab) { (void)tab; }
    // Whether the program runs in developer mode (shipped keyboard layouts may be changed).
    virtual bool IsDeveloperMode() const { return false; }
    // Asks whether to reset the user settings to the defaults and, on Yes, overwrites them;
    // reports missing defaults.
    virtual void ResetSettings() = 0;
};

} // namespace Ostrel

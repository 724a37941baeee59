#pragma once
// The view's own commands that the shell starts directly. GUI thread only.

namespace Ostrel {

class CValidationDialog;

class CViewCommands
{
public:
    virtual ~CViewCommands() = default;
    // Creates the view's validation window on first use (the view owns it) and shows it.
    virtual void OnValidate() = 0;
    // The validation window; null until it was first opened.
    virtual CValidationDialog* GetValidationDialog() const = 0;
    virtual void OnShowColourImage() = 0;
    virtual void OnShowBilevelImage() = 0;
    // Whether the colour image (rather than the black-and-white one) is shown.
    virtual bool IsShowingColourImage() const = 0;
};

} // namespace Ostrel

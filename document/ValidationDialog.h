#pragma once
// CValidationDialog: a view's validation window as the document and its view see it. The view
// owns it from its first opening to the view's end. GUI thread only.

#include "validation/ValidationMessage.h"

namespace Ostrel {

class CValidationDialog
{
public:
    virtual ~CValidationDialog() = default;
    // Shows the window (again), raised.
    virtual void Open() = 0;
    virtual bool IsOpen() const = 0;
    // Takes over a validation result tree, every node of it, and shows it.
    virtual void ShowResults(CValidationMessageTree results) = 0;
    // Offers the check of components partly outside regions once a black-and-white image exists.
    virtual void AddComponentsCheck() = 0;
    // Stores the window's position in the user's settings.
    virtual void SavePosition() = 0;
    // Shows the document's title again, which a Save As changes.
    virtual void UpdateTitle() = 0;
};

} // namespace Ostrel

#pragma once
// CValidationDialog: the view's validation window as the document sees it.

#include <memory>

namespace Ostrel {

class CValidationMessage;

class CValidationDialog
{
public:
    virtual ~CValidationDialog() = default;
    // Takes over a validation result tree and shows it.
    virtual void ShowResults(std::unique_ptr<CValidationMessage> results) = 0;
    // Offers the check of components partly outside regions once a black-and-white image exists.
    virtual void AddComponentsCheck() = 0;
};

} // namespace Ostrel

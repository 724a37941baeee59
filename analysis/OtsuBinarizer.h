#pragma once
// COtsuBinarizer: makes the document's new black-and-white image from its colour image with
// the threshold Otsu's method chooses (OtsuBinarize). It has no parameters.

#include "analysis/BilevelImageModifier.h"

namespace Ostrel {

class COtsuBinarizer : public CBilevelImageModifier
{
public:
    // The source is not owned; a binariser without one has nothing to run on.
    explicit COtsuBinarizer(COpenCvImage* source);

    bool IsStoppable() override { return true; }
    CUniString GetLogMessage() override;

protected:
    void DoRun() override;
};

} // namespace Ostrel

#pragma once
// CThresholdBinarizer: makes the document's new black-and-white image from its colour image with
// one fixed threshold (ThresholdBinarize).

#include "analysis/BilevelImageModifier.h"

namespace Ostrel {

class CThresholdBinarizer : public CBilevelImageModifier
{
public:
    static constexpr int PARAM_THRESHOLD = 4041;

    // The source is not owned; a binariser without one has nothing to run on.
    explicit CThresholdBinarizer(COpenCvImage* source);

    bool IsStoppable() override { return true; }
    CUniString GetLogMessage() override;

protected:
    void DoRun() override;
};

} // namespace Ostrel

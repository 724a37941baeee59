#pragma once
// CSauvolaBinarizer: makes the document's new black-and-white image from its colour image with
// Sauvola's local threshold (SauvolaBinarize); the run can be stopped.

#include "analysis/BilevelImageModifier.h"

namespace Ostrel {

class CSauvolaBinarizer : public CBilevelImageModifier
{
public:
    static constexpr int PARAM_WINDOW_SIZE = 4061;
    static constexpr int PARAM_WEIGHT = 4062;

    // The source is not owned; a binariser without one has nothing to run on.
    explicit CSauvolaBinarizer(COpenCvImage* source);

    bool IsStoppable() override { return true; }
    CUniString GetLogMessage() override;

protected:
    void DoRun() override;
};

} // namespace Ostrel

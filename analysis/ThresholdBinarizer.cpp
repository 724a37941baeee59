/*
 * Binarises the source image with ThresholdBinarize, at the threshold held by the parameter the
 * constructor adds.
 */
#include "analysis/ThresholdBinarizer.h"

#include "analysis/Binarize.h"
#include "foundation/Parameter.h"

namespace Ostrel {

CThresholdBinarizer::CThresholdBinarizer(COpenCvImage* source)
    : CBilevelImageModifier(source, nullptr, false)
{
    AddParameter(
        new CIntParameter(PARAM_THRESHOLD, "Threshold", "Binarisation threshold", 128, 0, 255, 0));
}

CUniString CThresholdBinarizer::GetLogMessage()
{
    CUniString message("ThresholdBinarizer ");
    message.Append(CAlgorithm::GetLogMessage());
    return message;
}

void CThresholdBinarizer::DoRun()
{
    // Index 0 relies on the threshold being the first parameter added; the cast is unchecked, so a
    // parameter of another type there would be misread.
    const int threshold = static_cast<CIntParameter*>(GetParameter(0))->GetValue();
    RunBinarisation([&] { return ThresholdBinarize(m_SourceImage, threshold); });
}

} // namespace Ostrel

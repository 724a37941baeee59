/*
 * DoRun hands RunBinarisation a callback that thresholds the source image with OtsuBinarize; the
 * log message puts this tool's name before the inherited one.
 */
#include "analysis/OtsuBinarizer.h"

#include "analysis/Binarize.h"

namespace Ostrel {

COtsuBinarizer::COtsuBinarizer(COpenCvImage* source) : CBilevelImageModifier(source, nullptr, false)
{
}

CUniString COtsuBinarizer::GetLogMessage()
{
    CUniString message("OtsuBinarizer ");
    message.Append(CAlgorithm::GetLogMessage());
    return message;
}

void COtsuBinarizer::DoRun()
{
    RunBinarisation([&] { return OtsuBinarize(m_SourceImage); });
}

} // namespace Ostrel

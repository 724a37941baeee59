/*
 * Wraps SauvolaBinarize as a stoppable algorithm: the constructor registers the window size and
 * the weight as parameters, and a run reads them back and hands the call to RunBinarisation.
 */
#include "analysis/SauvolaBinarizer.h"

#include "analysis/SauvolaBinarize.h"
#include "foundation/Parameter.h"

namespace Ostrel {

CSauvolaBinarizer::CSauvolaBinarizer(COpenCvImage* source)
    : CBilevelImageModifier(source, nullptr, false)
{
    AddParameter(new CIntParameter(PARAM_WINDOW_SIZE, "WindowSize",
                                   "Window size for local thresholding", 40, 10, 100, 5));
    AddParameter(
        new CDoubleParameter(PARAM_WEIGHT, "Weight", "Weighting factor", 0.3, 0.05, 0.95, 0.05));
}

CUniString CSauvolaBinarizer::GetLogMessage()
{
    CUniString message("SauvolaBinarizer ");
    message.Append(CAlgorithm::GetLogMessage());
    return message;
}

void CSauvolaBinarizer::DoRun()
{
    // Fetched by position and cast unchecked, so 0 and 1 must keep matching the order and types of
    // the constructor's AddParameter calls.
    const int windowSize = static_cast<CIntParameter*>(GetParameter(0))->GetValue();
    const double weight = static_cast<CDoubleParameter*>(GetParameter(1))->GetValue();
    RunBinarisation([&] { return SauvolaBinarize(m_SourceImage, this, weight, windowSize); });
}

} // namespace Ostrel

/*
 * Labels an image through CreateFromImage and, if that fails, replaces whatever it left with a
 * fresh empty collection, so callers must read complete to tell failure from a blank image.
 */
#include "analysis/RelabelBilevelImage.h"

namespace Ostrel {

std::unique_ptr<CConnectedComponents> RelabelBilevelImage(const COpenCvImage* image, int minArea,
                                                          CAlgorithm* stopSource, bool& complete)
{
    auto components = std::make_unique<CConnectedComponents>();
    complete = components->CreateFromImage(image, true, true, minArea, stopSource, nullptr);
    if (!complete)
        components = std::make_unique<CConnectedComponents>();
    return components;
}

} // namespace Ostrel

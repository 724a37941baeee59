#pragma once
// The labelling that ends every image tool which changes or loads a black-and-white image, so
// that the components handed to the document always belong to its current image.

#include "imaging/ConnectedComponents.h"

#include <memory>

namespace Ostrel {

class CAlgorithm;
class COpenCvImage;

// Labels the image's black pixels into four-connected components, dropping those whose
// bounding-box area is below minArea; the algorithm's stop signal is read once a row. Never
// null: when the labelling is stopped or runs out of memory, complete becomes false and the
// collection is empty.
std::unique_ptr<CConnectedComponents> RelabelBilevelImage(const COpenCvImage* image, int minArea,
                                                          CAlgorithm* stopSource, bool& complete);

} // namespace Ostrel

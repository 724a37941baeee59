#pragma once
// The resolution (dots per inch) at which a layout given in a physical unit is converted to
// pixels once its page image is loaded: the one the image states; else the one at which the
// page's own size in the file's unit covers the image exactly, when page and image have the same
// proportions; else the customary 300 dots per inch.

namespace Ostrel {

class CDocumentLayout;

struct ConversionResolution
{
    double x = 300.0;
    double y = 300.0;
};

// statedX, statedY: the image file's resolution, 0 for an axis it does not state. An image that
// states one axis only has square pixels, for a zero factor would put every point of the other
// axis at 0.
ConversionResolution ResolutionForConversion(const CDocumentLayout& layout, int imageWidth,
                                             int imageHeight, double statedX, double statedY);

} // namespace Ostrel

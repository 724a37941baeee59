#include "layoutfiles/ConversionResolution.h"

#include "layout/DocumentLayout.h"
#include "layout/MeasurementUnit.h"

#include <algorithm>
#include <cmath>

namespace Ostrel {

namespace {

// How far the two axes' resolutions may differ and still describe one sheet: page sizes are
// rounded to whole units, and an image may be cropped or padded by a few pixels.
constexpr double PROPORTION_TOLERANCE = 0.02;

} // namespace

ConversionResolution ResolutionForConversion(const CDocumentLayout& layout, int imageWidth,
                                             int imageHeight, double statedX, double statedY)
{
    if (statedX > 0 || statedY > 0)
        return {statedX > 0 ? statedX : statedY, statedY > 0 ? statedY : statedX};

    const CMeasurementUnit* unit = layout.GetMeasurementUnit();
    const double perInch = unit ? unit->GetDiscreteValuesPerInch() : 0.0;
    if (perInch <= 0 || layout.GetWidth() <= 0 || layout.GetHeight() <= 0 || imageWidth <= 0
        || imageHeight <= 0)
        return {};
    const double x = imageWidth * perInch / layout.GetWidth();
    const double y = imageHeight * perInch / layout.GetHeight();
    // A page of other proportions than its image (a print space taken as the page, a cropped
    // scan) tells nothing about the image's resolution.
    if (std::abs(x - y) > PROPORTION_TOLERANCE * std::max(x, y))
        return {};
    return {x, y};
}

} // namespace Ostrel

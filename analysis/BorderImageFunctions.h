#pragma once
// The image steps of the border detection: a grey version of a page image, a reduced copy, and
// the minimum and maximum filters over the four edge neighbours that clear small bright spots
// from the reduced grey image.

namespace Ostrel {

class COpenCvGreyScaleImage;
class COpenCvImage;

// A grey image is itself the result (not a new image). Any other image gives a new grey image
// of the same size, caller owns: a bi-level image 255 where white and 0 elsewhere, a colour
// image 0.587 x green + 0.299 x red + 0.114 x blue, truncated; the file info is copied. Null for
// null.
COpenCvGreyScaleImage* ConvertToGreyScale(COpenCvImage* image);

// A new image of the image's class (bi-level, grey, otherwise colour) resized to width x height
// with linear interpolation, not binarised; caller owns. Null for null, an image without pixels
// or a size below 1.
COpenCvImage* DownsampleImage(const COpenCvImage* image, int height, int width);

// A new image in which every pixel is the minimum (maximum) of itself and those of its four edge
// neighbours that lie in the image; caller owns. Null for null.
COpenCvGreyScaleImage* MinimumFilter(COpenCvGreyScaleImage* image);
COpenCvGreyScaleImage* MaximumFilter(COpenCvGreyScaleImage* image);

} // namespace Ostrel

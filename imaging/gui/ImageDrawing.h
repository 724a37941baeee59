#pragma once
// Drawing an OpenCV-backed image with a QPainter: a source rectangle of the image is scaled into
// a destination rectangle without smoothing, each target pixel taking the colour of one source
// pixel. Runs on the GUI thread.

#include "imaging/OpenCvImage.h"

class QPainter;

namespace Ostrel {

// Draws the source rectangle (xSrc, ySrc, srcWidth, srcHeight) of the image into the destination
// rectangle of the painter. zoom is the view's zoom in percent; the two rectangles already carry
// the scale. Uses the image's cached bitmap copy (made on first use; whoever changes pixels
// releases it). Nothing for a null image or painter, or an image that is not 8 bits a channel.
void DrawOpenCvImage(COpenCvImage* image, QPainter* painter, int xDest, int yDest, int destWidth,
                     int destHeight, int xSrc, int ySrc, int srcWidth, int srcHeight, int zoom);

} // namespace Ostrel

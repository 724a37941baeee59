#pragma once
// Rows of a frame written with the processor's 512-bit vector instructions where it has them:
// image rows (8-bit grey, or blue, green, red) copied as opaque 32-bit pixels with outline
// colours taken from a map of one byte a pixel (0: none, else the index of the colour) in the
// same pass, so that each pixel of the frame is written once. Callers ask HasVectorRows first:
// without the instructions nothing here may be called. Rows without outlines are converted
// faster by the image library.

#include <QRgb>

#include <cstdint>

namespace Ostrel {

// The number of colours a map's index can name; index 0 names none.
constexpr int MAP_COLOURS = 16;

// Whether this processor runs the functions below and they are not switched off.
bool HasVectorRows();
// Switches the vector rows off or on again (where the processor has them), so that the plain
// path can be compared with them on any machine.
void EnableVectorRows(bool enable);

// Writes width pixels of the source row (channels 1 or 3) to target, each as the colour its map
// byte names where the byte is not 0.
void ConvertRow(const std::uint8_t* source, int channels, QRgb* target, int width,
                const std::uint8_t* map, const QRgb (&colours)[MAP_COLOURS]);
// Writes the colour its map byte names to each of width pixels of target whose byte is not 0;
// leaves the others.
void PaintMapRow(QRgb* target, int width, const std::uint8_t* map,
                 const QRgb (&colours)[MAP_COLOURS]);

} // namespace Ostrel

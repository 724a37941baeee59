#pragma once
// FillRectsDirectly: opaque rectangles of one colour written straight into the image a raster
// painter paints on: the pixels drawRects without a pen gives, at a fraction of its cost per
// rectangle, which matters for the tens of thousands of short outline edges of a glyph level.
// The caller's thread, with the painter's.

#include <QColor>
#include <QPoint>
#include <QRect>

#include <span>

class QPainter;

namespace Ostrel {

// Fills the rectangles, moved by offset, within the painter's system clip and the image. False,
// drawing nothing, where that does not apply (another engine or pixel format, a transform other
// than a whole-pixel shift, a clip of the painter's own, a colour not opaque); the caller then
// draws them through the painter.
bool FillRectsDirectly(QPainter& painter, std::span<const QRect> rects, QPoint offset,
                       const QColor& colour);

} // namespace Ostrel

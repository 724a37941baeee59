#pragma once
// The text window's box holds a text in its own form: every line break (the model's CR LF, a
// lone CR or LF) is one line feed. Whatever crosses between an object's text and the box (the
// text itself, an offset into it) goes through these conversions, so both count alike.

#include <QString>
#include <QStringView>

namespace Ostrel {

// The box's form of a model text.
QString ToBoxText(QString text);
// The model's form of the box's text: every line feed becomes CR LF.
QString ToModelText(QString text);
// The box position of a UTF-16 offset into a model text: each CR LF before it is one unit in
// the box. An offset between CR and LF gives the position after the line break; offsets are
// clamped into the text.
int ToBoxOffset(QStringView text, int offset);

} // namespace Ostrel

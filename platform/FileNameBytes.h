#pragma once
// File names as the system holds them (bytes) and as the program holds them (QString), without
// loss. Most names are UTF-8 and convert as such; a name written under another encoding (a
// Latin-1 "café" is 63 61 66 E9) holds bytes that are no UTF-8, which Qt's own conversion turns
// into U+FFFD, so that the file can no longer be found. Here each such byte becomes the lone
// surrogate U+DC80 + (byte - 0x80), and the conversion back gives the byte again.
//
// Any thread; the functions keep no state.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace Ostrel {

// The name the system gives (an argument, a folder entry) as the program holds it.
QString FileNameFromBytes(QByteArrayView bytes);

// The bytes of a file name for the system's calls: what FileNameFromBytes gave comes back as it
// was; any other name is its UTF-8 form.
QByteArray FileNameToBytes(const QString& name);

// Whether the name holds bytes that are no UTF-8, so that only the functions here reach the
// file (Qt's own file classes find another name or none).
bool HoldsForeignBytes(const QString& name);

} // namespace Ostrel

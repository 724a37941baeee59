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

// The name as text to show: each byte that is no UTF-8 shows as U+FFFD, as other programs show
// it.
QString ReadableFileName(const QString& name);

// A full path as a text file (the settings, a backup's record) holds it: the path itself when
// its bytes are UTF-8, else its file URL ("file:///caf%E9/p.xml"), whose escapes keep every
// byte. No full path starts with "file:", so FileNameFromText tells the two apart.
QString FileNameToText(const QString& name);
QString FileNameFromText(const QString& text);

} // namespace Ostrel

/*
 * Converts file names between bytes and QString by walking them piece by piece. On the way in,
 * WellFormedLength decides for each position whether a whole character goes through Qt's UTF-8
 * conversion or one byte becomes an escape; on the way out, IsEscapeAt finds those escapes and the
 * text between them is encoded as UTF-8. The forms for display and for text files are built on
 * these two conversions.
 */
#include "platform/FileNameBytes.h"

namespace Ostrel {

namespace {

// Bytes below 0x80 are well-formed on their own, so 0x80 to 0xFF are the only ones that need an
// escape: 0xE9 becomes 0xDCE9.
constexpr char16_t FIRST_ESCAPE = 0xDC80;
constexpr char16_t LAST_ESCAPE = 0xDCFF;
constexpr QLatin1StringView URL_START("file://");

// The length of the well-formed UTF-8 sequence at the start of bytes, 0 when there is none
// (the standard's own table of well-formed sequences: no overlong form, no surrogate, nothing
// beyond U+10FFFF).
qsizetype WellFormedLength(QByteArrayView bytes)
{
    const auto at = [&bytes](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const auto within = [&](qsizetype i, unsigned low, unsigned high) {
        return i < bytes.size() && at(i) >= low && at(i) <= high;
    };
    // Reads the first byte unchecked, so bytes must not be empty.
    const unsigned lead = at(0);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return within(1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
        // ED B3 A9 would decode to U+DCE9, the escape of byte E9. Refused here, it becomes three
        // escapes, and the way back stays unambiguous.
        const unsigned high = lead == 0xED ? 0x9F : 0xBF;
        return within(1, low, high) && within(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
        return within(1, low, high) && within(2, 0x80, 0xBF) && within(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// An escape is a lone low surrogate: one that follows a high surrogate is half of a character
// beyond the first plane, which UTF-8 holds.
bool IsEscapeAt(const QString& name, qsizetype i)
{
    const char16_t unit = name[i].unicode();
    return unit >= FIRST_ESCAPE && unit <= LAST_ESCAPE && (i == 0 || !name[i - 1].isHighSurrogate());
}

} // namespace

QString FileNameFromBytes(QByteArrayView bytes)
{
    QString name;
    name.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype length = WellFormedLength(bytes.sliced(i));
        // Gives up one byte only, so a character after a broken start survives: C3 41 becomes
        // U+DCC3 and "A".
        if (length == 0) {
            name.append(QChar(char16_t(FIRST_ESCAPE + (static_cast<unsigned char>(bytes[i]) - 0x80))));
            ++i;
            continue;
        }
        name.append(QString::fromUtf8(bytes.sliced(i, length)));
        i += length;
    }
    return name;
}

QByteArray FileNameToBytes(const QString& name)
{
    if (!HoldsForeignBytes(name))
        return name.toUtf8();
    QByteArray bytes;
    bytes.reserve(name.size() * 3);
    qsizetype start = 0;
    // Runs one step past the end to write the last stretch of plain text. For "caf" and U+DCE9,
    // step 3 writes 63 61 66 and then E9, and step 4 adds an empty stretch.
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !IsEscapeAt(name, i))
            continue;
        bytes.append(QStringView(name).sliced(start, i - start).toUtf8());
        if (i < name.size())
            bytes.append(char(0x80 + (name[i].unicode() - FIRST_ESCAPE)));
        start = i + 1;
    }
    return bytes;
}

bool HoldsForeignBytes(const QString& name)
{
    for (qsizetype i = 0; i < name.size(); ++i)
        if (IsEscapeAt(name, i))
            return true;
    return false;
}

QString ReadableFileName(const QString& name)
{
    return HoldsForeignBytes(name) ? QString::fromUtf8(FileNameToBytes(name)) : name;
}

QString FileNameToText(const QString& name)
{
    if (!HoldsForeignBytes(name))
        return name;
    // A "%" in the name is itself written as %25, so decoding cannot mistake it for an escape.
    return URL_START + QString::fromLatin1(FileNameToBytes(name).toPercentEncoding("/"));
}

QString FileNameFromText(const QString& text)
{
    if (!text.startsWith(URL_START))
        return text;
    return FileNameFromBytes(
        QByteArray::fromPercentEncoding(text.sliced(URL_START.size()).toUtf8()));
}

} // namespace Ostrel

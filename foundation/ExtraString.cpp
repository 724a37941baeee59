/*
 * Tests characters, measures and searches C strings, and edits or copies Qt strings. The character
 * tests compare plain ASCII ranges, independent of locale. The editing functions change the
 * caller's text in place, while CStringToCharArray leaves it alone and returns a new buffer.
 */
#include "foundation/ExtraString.h"

#include "foundation/UniString.h"

#include <cstdio>
#include <cstring>

namespace Ostrel {

bool CExtraString::IsAlpha(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool CExtraString::IsAlphaNumeric(char c)
{
    return IsAlpha(c) || IsNumeric(c);
}

bool CExtraString::IsNumeric(char c)
{
    return c >= '0' && c <= '9';
}

bool CExtraString::IsWSpace(char c)
{
    return c == ' ' || c == '\t';
}

int CExtraString::strlen(int value)
{
    // With no buffer, snprintf only returns the length it would write: -12 gives 3.
    return std::snprintf(nullptr, 0, "%d", value);
}

int CExtraString::strlen(double value)
{
    return std::snprintf(nullptr, 0, "%f", value);
}

char* CExtraString::strrstr(char* text, const char* part)
{
    const size_t textLength = std::strlen(text);
    const size_t partLength = std::strlen(part);
    if (partLength > textLength)
        return nullptr;
    // Starts at the last place where part fits and walks back; testing for the start before the
    // decrement keeps the pointer inside text.
    for (char* at = text + (textLength - partLength);; --at) {
        if (std::strncmp(at, part, partLength) == 0)
            return at;
        if (at == text)
            return nullptr;
    }
}

int CExtraString::repl(CUniString& text, const CUniString& old, const CUniString& replacement)
{
    if (old.isEmpty() || old == replacement)
        return 0;
    // Counted the way replace() walks the text: QString::count would also count overlaps.
    int count = 0;
    for (qsizetype at = text.indexOf(old); at >= 0; at = text.indexOf(old, at + old.size()))
        ++count;
    if (count > 0)
        text.replace(old, replacement);
    return count;
}

void CExtraString::XMLDecode(CUniString& text)
{
    // The order shows in the result: "&amp;lt;" becomes "&lt;" here and "<" further down.
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
}

void CExtraString::ConvertLineEndings(CUniString& text)
{
    // Reducing existing pairs first keeps the next step from turning CR LF into CR CR LF, so a
    // second call changes nothing.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

char* CExtraString::CStringToCharArray(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // Room for two closing NULs: three bytes of text take five.
    auto* copy = new char[bytes.size() + 2];
    std::memcpy(copy, bytes.constData(), bytes.size());
    copy[bytes.size()] = '\0';
    copy[bytes.size() + 1] = '\0';
    return copy;
}

} // namespace Ostrel

#pragma once
// CExtraString: character tests, replacement, XML entity decoding and line-ending
// normalisation used across the system. Static functions only.

#include <QString>

namespace Ostrel {

class CUniString;

class CExtraString
{
public:
    CExtraString() = delete;

    static bool IsAlpha(char c);
    static bool IsAlphaNumeric(char c);
    static bool IsNumeric(char c);
    // Blank or tab only: line breaks are not white space here.
    static bool IsWSpace(char c);

    // Characters of the value's "%d" text.
    static int strlen(int value);
    // Characters of the value's "%f" text.
    static int strlen(double value);
    // Last occurrence of part in text; null when absent or longer; an empty part gives the end.
    static char* strrstr(char* text, const char* part);

    // Replaces every occurrence of old, left to right without overlap; returns their number.
    // Nothing happens (0) when old is empty or equals replacement.
    static int repl(CUniString& text, const CUniString& old, const CUniString& replacement);
    // Decodes &amp; &apos; &quot; &lt; &gt; in place, in that order.
    static void XMLDecode(CUniString& text);
    // CR LF -> LF, then LF -> CR LF; a lone CR stays, and so do U+2028 and U+2029, which are
    // characters of a text of their own.
    static void ConvertLineEndings(CUniString& text);
    // New NUL-terminated UTF-8 copy of the text; the caller frees it with delete[].
    static char* CStringToCharArray(const QString& text);
};

} // namespace Ostrel

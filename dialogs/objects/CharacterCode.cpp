// Hexadecimal character codes.

#include "dialogs/objects/CharacterCode.h"

namespace Ostrel {

// Reads digits from the left, each multiplying the code by 16: "0x1F600" goes through 1, 1F, 1F6
// and 1F60 to 1F600.
unsigned ParseHexCode(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    // Looks at two characters, hence the i + 1 bound. "0x" with nothing after it leaves no digits
    // and gives 0.
    if (i + 1 < text.size() && text[i] == QLatin1Char('0')
        && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X')))
        i += 2;
    unsigned code = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        unsigned digit = 0;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else
            break;
        // Stops growing once no code point is left, so long texts cannot wrap around.
        code = code >= HEX_CODE_OUT_OF_RANGE ? HEX_CODE_OUT_OF_RANGE : code * 16 + digit;
    }
    // The loop can end above the marker value: "110001" gives 110001 hexadecimal, which is brought
    // down to 110000 here, so callers see one value for every number too large.
    return code > 0x10FFFF ? HEX_CODE_OUT_OF_RANGE : code;
}

QString CharacterOfCode(unsigned code)
{
    const bool allowed = code == 0x9 || code == 0xA || code == 0xD
                         || (code >= 0x20 && code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD)
                         || (code >= 0x10000 && code <= 0x10FFFF);
    if (!allowed)
        return {};
    const char32_t character = code;
    return QString::fromUcs4(&character, 1);
}

QString CharacterOfHexText(const QString& text)
{
    return CharacterOfCode(ParseHexCode(text));
}

} // namespace Ostrel

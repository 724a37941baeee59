#pragma once
// Characters given by their code as hexadecimal text: the text window's code field and the
// value of a keyboard key.

#include <QString>

namespace Ostrel {

// Above every Unicode code point; what ParseHexCode gives for a number too large to be one.
inline constexpr unsigned HEX_CODE_OUT_OF_RANGE = 0x110000;

// The number the text gives read as hexadecimal: leading blanks and an optional "0x" (either
// case) are skipped; the digits run up to the first other character. 0 without digits; a
// number above 10FFFF gives HEX_CODE_OUT_OF_RANGE.
unsigned ParseHexCode(const QString& text);

// The character of a code as UTF-16 text: one code unit, or two (a surrogate pair) above FFFF.
// Empty for a code that XML 1.0 cannot hold (controls other than tab, line feed and carriage
// return; D800 to DFFF; FFFE; FFFF; beyond 10FFFF), so that inserted text always saves.
QString CharacterOfCode(unsigned code);

// CharacterOfCode (ParseHexCode (text)).
QString CharacterOfHexText(const QString& text);

} // namespace Ostrel

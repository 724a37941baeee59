#pragma once
// The order of a word's glyph texts in right-to-left text. Glyphs are taken from the right, but
// numbers and Latin letters inside the word are read from the left, as the Unicode bidirectional
// algorithm lays them out: "2024" in a Hebrew or Arabic word is still two, zero, two, four.

#include <QStringView>

#include <vector>

namespace Ostrel {

// Turns round every run of parts that reads left to right, in place. parts are the texts of one
// word's glyphs (one character, or a letter with its marks, each): in reading order, they come
// out in the order of the glyphs from the right; in the order of the glyphs from the right, they
// come out in reading order. The views are only moved, never read past their ends.
void TurnLeftToRightRuns(std::vector<QStringView>* parts);

} // namespace Ostrel

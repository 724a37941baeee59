/*
 * The constexpr constructor gets only constants, so these records are initialised before any
 * dynamic initialiser in the program could use them.
 */
#include "document/DisplayMode.h"

namespace Ostrel {

const CDisplayMode CDisplayMode::IMAGE(1, 0);
const CDisplayMode CDisplayMode::BORDER(2, 7);
const CDisplayMode CDisplayMode::PRINTSPACE(3, 8);
const CDisplayMode CDisplayMode::REGIONS(4, 1);
const CDisplayMode CDisplayMode::TEXTLINES(5, 2);
const CDisplayMode CDisplayMode::WORDS(6, 3);
const CDisplayMode CDisplayMode::GLYPHS(7, 4);
const CDisplayMode CDisplayMode::DEFAULT(8, 0);

} // namespace Ostrel

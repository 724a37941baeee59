/*
 * Maps a key and the current display level to a command number by scanning a constant table with
 * one row per key. The first row with the key decides, so a key must not appear twice. Zero means
 * no command, both for an unlisted key and for an empty cell.
 */
#include "view/KeyCommands.h"

#include "document/DisplayMode.h"

#include <Qt>

namespace Ostrel {

namespace {

struct KeyRow
{
    int key;
    // Regions, text lines, words, glyphs, border and print space, image.
    int regions, lines, words, glyphs, bounds, image;
};

constexpr KeyRow KEY_COMMANDS[] = {
    {Qt::Key_1, 32837, 32824, 32826, 33002, 0, 0},
    {Qt::Key_2, 32831, 32860, 32861, 33116, 0, 0},
    {Qt::Key_3, 32836, 32839, 32840, 33003, 0, 0},
    {Qt::Key_4, 32835, 33470, 33470, 33470, 0, 0},
    {Qt::Key_5, 0, 33471, 33471, 33471, 0, 0},
    {Qt::Key_A, 33211, 33214, 33215, 0, 0, 0},
    {Qt::Key_B, 0, 33210, 33212, 33213, 0, 0},
    {Qt::Key_C, 33150, 32849, 32848, 33004, 0, 0},
    {Qt::Key_D, 33450, 33390, 33391, 0, 0, 0},
    {Qt::Key_I, 32832, 33433, 33434, 33435, 0, 0},
    {Qt::Key_M, 33236, 33237, 33238, 33239, 0, 0},
    {Qt::Key_N, 33235, 32860, 32861, 33116, 0, 0},
    {Qt::Key_P, 32833, 33113, 33114, 33115, 33425, 0},
    {Qt::Key_R, 32834, 33430, 33431, 33432, 33428, 0},
    {Qt::Key_S, 33001, 33001, 33001, 33001, 0, 33001},
};

} // namespace

// Levels are compared by address, so the argument must be one of the CDisplayMode constants
// itself; a copy matches none and gives 0. Key_B gives 33210 at TEXTLINES but 0 at REGIONS.
int GetKeyCommand(int key, const CDisplayMode& level)
{
    for (const KeyRow& row : KEY_COMMANDS) {
        if (row.key != key)
            continue;
        if (&level == &CDisplayMode::REGIONS)
            return row.regions;
        if (&level == &CDisplayMode::TEXTLINES)
            return row.lines;
        if (&level == &CDisplayMode::WORDS)
            return row.words;
        if (&level == &CDisplayMode::GLYPHS)
            return row.glyphs;
        if (&level == &CDisplayMode::BORDER || &level == &CDisplayMode::PRINTSPACE)
            return row.bounds;
        if (&level == &CDisplayMode::IMAGE)
            return row.image;
        return 0;
    }
    return 0;
}

} // namespace Ostrel

#pragma once
// The newspaper pages that bench_import reads, in pixels of a 300 dpi scan (ALTO gives them in
// 1/1200 inch, four times as many units):
//
// - the grid page: 6 columns of 2 articles; an article holds 4 paragraphs of 8 lines of 12 words
//   of 3 to 9 characters, and every fourth line ends in a hyphenated word;
// - the columns page, in the shape of real newspaper pages given by another program: a page of
//   5,116 x 6,486 pixels (20,464 x 25,944 units), a masthead and a headline across the page and
//   eight text blocks that are whole columns 650 pixels wide and 5,475 tall, each overlapping its
//   neighbours' boxes by 30 pixels, with 93 to 126 lines of words of their own heights (small
//   boxes of punctuation at the base line, quotes above the line, long descenders, specks above
//   the line that share no row with its words);
// - the newspaper page, in the shape of a US newspaper page of the early 1900s as the programs of
//   digitisation projects give it: a page of 20,463 x 25,941 units, a masthead across the page
//   and seven text blocks that are whole columns of articles (headlines of one to three centred
//   lines of larger letters, paragraphs with an indented first line and a short last line, a
//   wider gap between articles), 4,430 words, 32 of them hyphenated at a line's end with a
//   hyphen whose box starts left of its word's start.

#include <algorithm>
#include <string>
#include <vector>

namespace ImportPages {

constexpr int COLUMNS = 6;
constexpr int BLOCKS_PER_COLUMN = 2;
constexpr int LINES_PER_BLOCK = 32;
constexpr int WORDS_PER_LINE = 12;
constexpr int WORDS = COLUMNS * BLOCKS_PER_COLUMN * LINES_PER_BLOCK * WORDS_PER_LINE;

// In pixels of a 300 dpi scan; ALTO gives them in 1/1200 inch (four times as many units).
constexpr int LETTER_WIDTH = 14;
constexpr int LETTER_GAP = 2;
constexpr int WORD_GAP = 12;
constexpr int LINE_HEIGHT = 30;
constexpr int LINE_PITCH = 40;
constexpr int COLUMN_WIDTH = WORDS_PER_LINE * (9 * (LETTER_WIDTH + LETTER_GAP) + WORD_GAP);
constexpr int COLUMN_PITCH = COLUMN_WIDTH + 60;
// Every eighth line starts a paragraph, further from the line above than the outline fitting's
// first smear distance reaches at 1200 dpi.
constexpr int LINES_PER_PARAGRAPH = 8;
constexpr int PARAGRAPH_GAP = 30;
constexpr int BLOCK_PITCH =
    LINES_PER_BLOCK * LINE_PITCH + (LINES_PER_BLOCK / LINES_PER_PARAGRAPH) * PARAGRAPH_GAP + 50;
constexpr int MARGIN = 100;
constexpr int PAGE_WIDTH = 2 * MARGIN + COLUMNS * COLUMN_PITCH;
constexpr int PAGE_HEIGHT = 2 * MARGIN + BLOCKS_PER_COLUMN * BLOCK_PITCH;

struct Box
{
    int left, top, right, bottom; // edges included
};

struct Word
{
    std::string text;
    Box box;
    std::vector<Box> characters;
    bool hyphenated;
    // The hyphen's box starts left of the word's start and ends within the word, as some
    // programs place it.
    bool hyphenAtStart = false;
};

struct Line
{
    Box box;
    std::vector<Word> words;
};

struct Block
{
    Box box;
    std::vector<Line> lines;
};

// The page's blocks, words of 3 to 9 letters in a repeating pattern.
inline std::vector<Block> MakePage()
{
    std::vector<Block> blocks;
    int n = 0;
    for (int c = 0; c < COLUMNS; ++c) {
        for (int b = 0; b < BLOCKS_PER_COLUMN; ++b) {
            Block block;
            const int left = MARGIN + c * COLUMN_PITCH;
            const int top = MARGIN + b * BLOCK_PITCH;
            block.box = {left, top, left + COLUMN_WIDTH - 1, top + BLOCK_PITCH - 50};
            for (int l = 0; l < LINES_PER_BLOCK; ++l) {
                Line line;
                const int y = top + l * LINE_PITCH + (l / LINES_PER_PARAGRAPH) * PARAGRAPH_GAP;
                int x = left;
                for (int w = 0; w < WORDS_PER_LINE; ++w, ++n) {
                    Word word;
                    const int length = 3 + (n * 7) % 7;
                    for (int i = 0; i < length; ++i) {
                        word.text += static_cast<char>('a' + (n + i) % 26);
                        // Descenders and capitals make the boxes of a line differ in height.
                        const int drop = (n + i) % 5 == 0 ? 6 : 0;
                        word.characters.push_back({x, y + (i == 0 ? 0 : 4), x + LETTER_WIDTH - 1,
                                                   y + LINE_HEIGHT - 1 + drop});
                        x += LETTER_WIDTH + LETTER_GAP;
                    }
                    word.box = {word.characters.front().left, y, word.characters.back().right,
                                y + LINE_HEIGHT + 5};
                    word.hyphenated = w == WORDS_PER_LINE - 1 && l % 4 == 3;
                    x += WORD_GAP;
                    line.words.push_back(std::move(word));
                }
                line.box = {left, y, x, y + LINE_HEIGHT + 5};
                block.lines.push_back(std::move(line));
            }
            blocks.push_back(std::move(block));
        }
    }
    return blocks;
}

// A generator of small numbers, the same on every machine.
class Sequence
{
public:
    // A number from low to high, both included.
    int Next(int low, int high)
    {
        m_State = m_State * 6364136223846793005ULL + 1442695040888963407ULL;
        return low + int((m_State >> 33) % unsigned(high - low + 1));
    }

private:
    unsigned long long m_State = 1911;
};

constexpr int COLUMNS_PAGE_WIDTH = 5116;
constexpr int COLUMNS_PAGE_HEIGHT = 6486;

// A line of words from left to right ending before right, its top at top; glyph boxes of about
// letter pixels each.
inline Line MakeColumnLine(Sequence& random, int left, int right, int top, int height, int letter,
                           int& n)
{
    Line line;
    int x = left + random.Next(0, 8);
    while (true) {
        const int shape = random.Next(0, 99);
        int width = random.Next(4, 13) * letter;
        int y = top + random.Next(0, height / 6);
        int bottom = y + height - random.Next(0, height / 4);
        if (shape < 6) { // a full stop or comma at the base line
            width = letter / 2 + 1;
            y = top + height - height / 5;
            bottom = top + height;
        } else if (shape < 8) { // a quote above the line
            width = letter;
            y = top - 2;
            bottom = top + height / 4;
        } else if (shape < 11) { // a long descender
            bottom = top + height + height / 3;
        } else if (shape < 13) { // a speck above the line, on no row of its words
            width = letter / 2 + 1;
            y = top - height / 3;
            bottom = top - 3;
        }
        if (x + width > right)
            break;
        Word word;
        const int length = std::max(1, width / letter);
        for (int i = 0; i < length; ++i) {
            word.text += char('a' + (n + i) % 26);
            const int glyphLeft = x + i * width / length;
            const int glyphRight = x + (i + 1) * width / length - 2;
            word.characters.push_back(
                {glyphLeft, y + (i % 3 == 1 ? 2 : 0), std::max(glyphLeft, glyphRight), bottom});
        }
        word.box = {x, y, x + width - 1, bottom};
        word.hyphenated = false;
        line.words.push_back(std::move(word));
        ++n;
        x += width + random.Next(letter / 2, letter + 4);
    }
    line.box = {left, top, right, top + height};
    for (const Word& word : line.words) {
        line.box.left = std::min(line.box.left, word.box.left);
        line.box.top = std::min(line.box.top, word.box.top);
        line.box.right = std::max(line.box.right, word.box.right);
        line.box.bottom = std::max(line.box.bottom, word.box.bottom);
    }
    if (!line.words.empty() && n % 9 == 0)
        line.words.back().hyphenated = true;
    return line;
}

inline std::vector<Block> MakeColumnsPage()
{
    Sequence random;
    std::vector<Block> blocks;
    int n = 0;
    const auto block = [&](int left, int top, int right, int lines, int pitch, int height,
                           int letter) {
        Block made;
        for (int l = 0; l < lines; ++l)
            made.lines.push_back(MakeColumnLine(random, left + 4, right - 4, top + 4 + l * pitch,
                                                height, letter, n));
        made.box = {left, top, right, top + lines * pitch + 8};
        blocks.push_back(std::move(made));
    };
    block(60, 80, COLUMNS_PAGE_WIDTH - 60, 2, 150, 110, 60); // masthead
    block(60, 400, COLUMNS_PAGE_WIDTH - 60, 3, 70, 50, 28);  // headline
    for (int c = 0; c < 8; ++c) {
        const int lines = 93 + (c * 13) % 34;
        const int left = 60 + c * 620;
        block(left, 650, left + 649, lines, 5475 / lines, 30, 13);
    }
    return blocks;
}

constexpr int NEWSPAPER_UNITS_WIDE = 20463;
constexpr int NEWSPAPER_UNITS_HIGH = 25941;
constexpr int NEWSPAPER_WORDS = 4430;
constexpr int NEWSPAPER_HYPHENS = 32;

// A line of words from x to at most right, its top at top, letters of the given width and
// height; at most `words` words. Every word's glyph boxes are as wide as its letters.
inline Line MakeNewspaperLine(Sequence& random, int x, int right, int top, int height,
                              int letter, int words, int& n)
{
    Line line;
    while (int(line.words.size()) < words) {
        const int length = random.Next(1, 10);
        const int width = length * letter;
        if (x + width > right)
            break;
        Word word;
        // Capitals and ascenders reach the top, descenders below the base line; a word of one
        // letter is often a comma or a full stop at the base line.
        const int y = top + (random.Next(0, 2) == 0 ? 0 : height / 5);
        const int bottom = top + height - 1 + (random.Next(0, 2) == 0 ? height / 4 : 0);
        const bool mark = length == 1 && random.Next(0, 1) == 0;
        for (int i = 0; i < length; ++i) {
            word.text += char('a' + (n + i) % 26);
            const int glyphLeft = x + i * letter;
            word.characters.push_back(
                {glyphLeft, mark ? top + height * 3 / 4 : y, glyphLeft + letter - 2, bottom});
        }
        word.box = {x, mark ? top + height * 3 / 4 : y, x + width - 1, bottom};
        word.hyphenated = false;
        line.words.push_back(std::move(word));
        ++n;
        x += width + random.Next(letter / 2, letter);
    }
    if (line.words.empty())
        return line;
    line.box = line.words.front().box;
    for (const Word& word : line.words) {
        line.box.left = std::min(line.box.left, word.box.left);
        line.box.top = std::min(line.box.top, word.box.top);
        line.box.right = std::max(line.box.right, word.box.right);
        line.box.bottom = std::max(line.box.bottom, word.box.bottom);
    }
    return line;
}

// The newspaper page in pixels of a 300 dpi scan (a quarter of the units).
inline std::vector<Block> MakeNewspaperPage()
{
    Sequence random;
    std::vector<Block> blocks;
    int n = 0;
    int hyphens = 0;
    int fullLines = 0;
    const auto boxOfLines = [](Block& block) {
        block.box = block.lines.front().box;
        for (const Line& line : block.lines) {
            block.box.left = std::min(block.box.left, line.box.left - 6);
            block.box.top = std::min(block.box.top, line.box.top - 6);
            block.box.right = std::max(block.box.right, line.box.right + 6);
            block.box.bottom = std::max(block.box.bottom, line.box.bottom + 6);
        }
    };
    // The masthead and the date line across the page.
    Block masthead;
    masthead.lines.push_back(MakeNewspaperLine(random, 900, 4200, 90, 220, 150, 3, n));
    masthead.lines.push_back(MakeNewspaperLine(random, 120, 5000, 400, 26, 13, 12, n));
    boxOfLines(masthead);
    blocks.push_back(std::move(masthead));

    constexpr int COLUMNS_OF_PAGE = 7;
    constexpr int LEFT = 80;
    constexpr int PITCH = 707;
    constexpr int TEXT_WIDTH = 670;
    constexpr int TOP = 520;
    constexpr int BOTTOM = 6440;
    for (int c = 0; c < COLUMNS_OF_PAGE; ++c) {
        // A column is one block of articles: a headline of one to three centred lines of
        // larger letters, then paragraphs, a wider gap before the next article.
        const int left = LEFT + c * PITCH;
        const int right = left + TEXT_WIDTH;
        const int quota = (NEWSPAPER_WORDS - n) / (COLUMNS_OF_PAGE - c);
        int columnWords = 0;
        int y = TOP + random.Next(0, 20);
        Block column;
        const auto add = [&](Line line) {
            if (!line.words.empty())
                column.lines.push_back(std::move(line));
        };
        while (columnWords < quota && y < BOTTOM) {
            const int headlineLines = random.Next(1, 3);
            for (int l = 0; l < headlineLines && columnWords < quota; ++l) {
                const int inset = random.Next(40, 200);
                const int before = n;
                add(MakeNewspaperLine(random, left + inset, right - inset, y, 34, 20,
                                      quota - columnWords, n));
                columnWords += n - before;
                y += 58;
            }
            y += random.Next(10, 40);
            const int lines = random.Next(12, 40);
            for (int l = 0, inParagraph = 0; l < lines && columnWords < quota; ++l, ++inParagraph) {
                const bool first = inParagraph == 0;
                const bool last = inParagraph >= 3 && random.Next(0, 6) == 0;
                const int end = last ? left + random.Next(120, TEXT_WIDTH - 60) : right;
                const int before = n;
                Line line = MakeNewspaperLine(random, left + (first ? 28 : 2), end, y, 26, 13,
                                              quota - columnWords, n);
                columnWords += n - before;
                y += random.Next(48, 54);
                if (!last && !line.words.empty() && ++fullLines % 16 == 0
                    && hyphens < NEWSPAPER_HYPHENS) {
                    line.words.back().hyphenated = true;
                    line.words.back().hyphenAtStart = true;
                    ++hyphens;
                }
                add(std::move(line));
                if (last)
                    inParagraph = -1;
            }
            y += random.Next(40, 110);
        }
        boxOfLines(column);
        blocks.push_back(std::move(column));
    }
    return blocks;
}

inline int CountWords(const std::vector<Block>& blocks)
{
    int words = 0;
    for (const Block& block : blocks)
        for (const Line& line : block.lines)
            words += int(line.words.size());
    return words;
}

inline int CountHyphens(const std::vector<Block>& blocks)
{
    int hyphens = 0;
    for (const Block& block : blocks)
        for (const Line& line : block.lines)
            for (const Word& word : line.words)
                hyphens += word.hyphenated ? 1 : 0;
    return hyphens;
}

} // namespace ImportPages

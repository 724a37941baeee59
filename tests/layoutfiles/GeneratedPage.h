/*
 * Builds XML test files as strings, drawing its choices from one small pseudo-random state. Page()
 * drives the work: it writes the head of the file, then has Region() build the regions, which
 * calls itself for nested regions and Line(), Word() and Glyph() for text. On the way down,
 * regions and text objects put their ids into two lists. ReadingOrder(), Layers() and Relations()
 * pick their references from those lists, so they have to run after the regions are built. The
 * helpers share the random state, so adding, removing or moving a draw changes what a given seed
 * produces from there on.
 */
#pragma once
// Test support: seeded random PAGE files of the written version (2013-07-15) that use every
// element and attribute the reader keeps: every region type with its own attributes, nested
// regions, lines with baselines, words, glyphs, texts with confidences, text styles, outlines in
// odd point orders, a reading order of nested ordered and unordered groups, layers, relations,
// meta data, border, print space, custom fields, comments and odd strings (entities, surrogate
// pairs, white space only, line breaks, U+FEFF). The same seed gives the same file.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace GeneratedPage {

// One instance serves one file. The id lists are not cleared between calls of Page(), so a second
// call on the same object could make references to regions that exist only in the first file. Use
// a fresh Generator, with its own seed, for each file.
class Generator
{
public:
    // The multiplier is odd, so different seeds give different states modulo 2^32. Adding 1 gives
    // seed 0 the state 1; a zero state would make xorshift return zero for good.
    explicit Generator(std::uint32_t seed) : m_State(seed * 2654435761u + 1u)
    {
        // Drawn once per object and not per string, so that all line breaks inside one file's
        // strings have the same form.
        m_CrLf = Chance(4);
    }

    // The whole file. Every object has a unique id; ids of the regions are in RegionIds().
    std::string Page()
    {
        std::string page;
        page += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        page += "<!-- made by the round-trip test -->\n";
        page += "<PcGts xmlns=\"http://schema.quillora.org/PAGE/gts/pagecontent/2013-07-15\"";
        if (Chance(2))
            page += Attribute("pcGtsId", NewId("pc"));
        page += ">\n <Metadata>";
        page += "<Creator>" + Text(OddString()) + "</Creator>";
        page += "<Created>" + Date() + "</Created>";
        page += "<LastChange>" + Date() + "</LastChange>";
        if (Chance(2))
            page += "<Comments>" + Text(OddString(true)) + "</Comments>";
        page += "</Metadata>\n <Page" + Attribute("imageFilename", OddString(true) + ".tif")
                + " imageWidth=\"" + std::to_string(WIDTH) + "\" imageHeight=\""
                + std::to_string(HEIGHT) + "\"";
        Maybe(page, "type", {"front-cover", "content", "blank", "other"});
        if (Chance(3))
            page += Attribute("custom", OddString(true));
        if (Chance(3))
            page += Attribute("imageXResolution", Real()) + Attribute("imageYResolution", Real());
        Maybe(page, "imageResolutionUnit", {"PPI", "PPCM", "other"});
        if (Chance(3))
            page += Attribute("orientation", Real());
        Maybe(page, "primaryLanguage", LANGUAGES);
        Maybe(page, "secondaryLanguage", LANGUAGES);
        Maybe(page, "primaryScript", SCRIPTS);
        Maybe(page, "secondaryScript", SCRIPTS);
        Maybe(page, "readingDirection", DIRECTIONS);
        Maybe(page, "textLineOrder", DIRECTIONS);
        page += ">\n";

        // Pick(3) is 0, 1 or 2, so the element may be absent or repeated. The same countdown
        // pattern sets the number of nested regions, lines, words and glyphs.
        for (int i = Pick(3); i > 0; --i)
            page += "  <AlternativeImage" + Attribute("filename", OddString(true))
                    + (Chance(2) ? Attribute("comments", OddString(true)) : "") + "/>\n";
        // The box is one less than the page size because Coords() adds width and height to the
        // corner: the far corner becomes 1999,2999, the last pixel of the page.
        if (Chance(2))
            page += "  <Border>" + Coords("Coords", 0, 0, WIDTH - 1, HEIGHT - 1) + "</Border>\n";
        if (Chance(2))
            page += "  <PrintSpace>" + Coords("Coords", 20, 20, WIDTH - 40, HEIGHT - 40)
                    + "</PrintSpace>\n";

        // The regions first, so that the reading order, layers and relations can name them; they
        // come after those in the file.
        std::string regions;
        // One to five top-level regions and never zero, so the reading order and layers have at
        // least one id to work with.
        const int count = 1 + Pick(5);
        for (int i = 0; i < count; ++i)
            regions += Region(2, 3);
        // From here on the id lists are complete. These three calls only read them, each working
        // on its own copy, and the region text is appended after them.
        page += ReadingOrder();
        page += Layers();
        page += Relations();
        page += regions;
        page += " </Page>\n</PcGts>\n";
        return page;
    }

    // Ids in the order in which the regions open in the file, a parent before its nested regions.
    // Empty until Page() has run.
    const std::vector<std::string>& RegionIds() const { return m_RegionIds; }
    // Ids of lines, words and glyphs together, each line before its words and each word before its
    // glyphs. Regions are not in this list.
    const std::vector<std::string>& TextObjectIds() const { return m_TextObjectIds; }

private:
    // Region() picks positions from fixed ranges that fit this page size: the far corner of a
    // region is at most 1849,2749. Check those ranges when making the page smaller.
    static constexpr int WIDTH = 2000;
    static constexpr int HEIGHT = 3000;
    // The inline keyword lets this header be included in several source files without multiple
    // definitions. OneOf() and Maybe() pick from these lists, which must not be empty.
    static inline const std::vector<const char*> LANGUAGES = {"English", "German", "French",
                                                              "Hebrew",  "Greek",  "Latin"};
    static inline const std::vector<const char*> SCRIPTS = {"Latn - Latin", "Cyrl - Cyrillic",
                                                            "Grek - Greek", "Hebr - Hebrew"};
    static inline const std::vector<const char*> DIRECTIONS = {"left-to-right", "right-to-left",
                                                               "top-to-bottom", "bottom-to-top"};
    static inline const std::vector<const char*> COLOURS = {"black", "white", "red", "indigo",
                                                            "other"};
    static inline const std::vector<const char*> PRODUCTIONS = {
        "printed", "typewritten", "handwritten-cursive", "medieval-manuscript", "other"};

    // Advances the state and returns it. A non-zero state stays non-zero through these three
    // steps.
    std::uint32_t Next()
    {
        // xorshift32: the same sequence on every platform.
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        return m_State;
    }
    // Returns 0 to n - 1. For n of 1 or less it returns 0 without a draw, which avoids a division
    // by zero for an empty list and leaves the random sequence where it was.
    int Pick(int n) { return n <= 1 ? 0 : int(Next() % std::uint32_t(n)); }
    // True about once in oneIn calls: Chance(2) is an even choice, Chance(4) a quarter. Chance(1)
    // is always true and draws nothing.
    bool Chance(int oneIn) { return Pick(oneIn) == 0; }
    template <typename List>
    std::string OneOf(const List& list)
    {
        // The list must have at least one entry, since Pick(0) still gives index 0.
        return list[std::size_t(Pick(int(list.size())))];
    }

    std::string NewId(const char* stem)
    {
        // Valid NCNames of several shapes, a non-ASCII letter among them.
        static const char* const SHAPES[] = {"", "_", "-x.", "\xC3\xA9"};
        // The counter runs across all stems and no stem or shape ends in a digit, so ids stay
        // unique even where groups and glyphs share the stem "g". The stem has to begin with a
        // letter, as a shape such as "-x." cannot start an NCName. No shape holds a character that
        // needs escaping, so references can be written without Attribute().
        return std::string(stem) + SHAPES[Pick(4)] + std::to_string(++m_Ids);
    }

    static std::string Escape(const std::string& text, bool attribute)
    {
        // Works byte by byte; bytes of multi-byte UTF-8 characters match no case and pass through
        // unchanged. An apostrophe needs no escape because Attribute() quotes with double quotes.
        std::string out;
        for (char c : text) {
            switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                // Escaped in text as well, because a literal "]]>" is not allowed in XML character
                // data.
                out += "&gt;";
                break;
            case '"':
                out += attribute ? "&quot;" : "\"";
                break;
            case '\n':
                // An XML parser turns a literal line break or tab in an attribute value into a
                // space, so both are written as character references there. In element text they
                // survive as they are.
                out += attribute ? "&#10;" : "\n";
                break;
            case '\r':
                // A reference in both places, because a parser turns a literal CR LF or lone CR
                // into LF before the application sees it.
                out += "&#13;";
                break;
            case '\t':
                out += attribute ? "&#9;" : "\t";
                break;
            default:
                out += c;
            }
        }
        return out;
    }
    static std::string Attribute(const char* name, const std::string& value)
    {
        // The leading space lets calls be chained straight after an element name or another
        // attribute.
        return std::string(" ") + name + "=\"" + Escape(value, true) + "\"";
    }
    static std::string Text(const std::string& text) { return Escape(text, false); }

    void Maybe(std::string& element, const char* name, const std::vector<const char*>& values)
    {
        // About a third of the calls add the attribute. One draw decides, and a second one picks
        // the value only if it is written.
        if (Chance(3))
            element += Attribute(name, OneOf(values));
    }

    // Strings that a careless writer would change. notEmpty keeps the white-space-only and empty
    // ones out.
    std::string OddString(bool notEmpty = false)
    {
        // The order matters: the white-space-only and the empty string must stay last, as notEmpty
        // cuts them off by count. A hex escape takes in every hex digit after it, so the character
        // following one must not be 0-9 or a-f; "\xBFstarts" works because s is no hex digit.
        static const char* const STRINGS[] = {
            "plain",
            "a & b < c > d \"q\" 's'",
            " leading and trailing ",
            "\xF0\x9D\x94\x84 surrogate pair \xF0\x9F\x98\x80",
            "\xEF\xBB\xBFstarts with U+FEFF",
            "two\nlines",
            "tab\there",
            "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D right to left",
            "e\xCC\x81 combining",
            "]]> and <!-- not a comment -->",
            "   ",
            "",
        };
        // 10 and 12 are the table sizes without and with the last two entries; change both when
        // adding a string.
        std::string text = STRINGS[Pick(notEmpty ? 10 : 12)];
        // A file writes its line breaks in one way: LF, or CR LF with the CR as "&#13;".
        if (m_CrLf && text.find('\n') != std::string::npos)
            text.insert(text.find('\n'), "\r");
        // With m_CrLf set, "two\nlines" becomes "two\r\nlines", which Escape() writes as
        // "two&#13;" plus a real line break in text and as "two&#13;&#10;lines" in an attribute.
        // Only the first line break is changed, so a table string may hold no more than one.
        return text;
    }

    std::string Date()
    {
        static const char* const DATES[] = {"2013-07-15T10:20:30", "1999-12-31T23:59:59",
                                            "2024-02-29T00:00:00", "1970-01-02T03:04:05"};
        return DATES[Pick(4)];
    }

    std::string Real()
    {
        // Several spellings are not what a default number format prints: 90.00000 would come back
        // as 90 and 1E2 as 100 if the value were parsed and printed anew. The index limit below
        // has to match the table size.
        static const char* const REALS[] = {"0",       "1.5",   "-12.25", "90.00000",
                                            "0.00001", "359.5", "1E2",    "-0"};
        return REALS[Pick(8)];
    }
    std::string Int()
    {
        // Covers a negative value, the largest 32-bit signed integer and an explicit plus sign,
        // which is lost when the number is parsed and printed again.
        static const char* const INTS[] = {"0", "1", "7", "42", "1000", "-3", "2147483647", "+5"};
        return INTS[Pick(8)];
    }
    std::string Bool()
    {
        // The four spellings that XML Schema allows for a boolean, so a reader has to take 1 and 0
        // as well as the words.
        static const char* const BOOLS[] = {"true", "false", "1", "0"};
        return BOOLS[Pick(4)];
    }

    // An outline inside the box, in an odd order: clockwise or not, with a repeated point or a
    // point on an edge now and then.
    std::string Coords(const char* element, int x, int y, int w, int h)
    {
        // Starts with the four corners clockwise from the top left, y growing downwards. The
        // insertions below use fixed positions and so depend on this order; they have to come
        // before the reversal and rotation. The result has four to seven points.
        std::vector<std::pair<int, int>> points = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        if (Chance(3))
            points.insert(points.begin() + 1, {x + w / 2, y}); // collinear
        if (Chance(4))
            points.insert(points.begin() + 2, points[1]); // repeated
        if (Chance(3))
            points.insert(points.begin() + 2, {x + w / 3, y + h / 3}); // inward: self-crossing
        if (Chance(2))
            std::reverse(points.begin(), points.end());
        // Rotation changes only which point comes first; the neighbours along the closed outline
        // stay the same.
        const int shift = Pick(int(points.size()));
        std::rotate(points.begin(), points.begin() + shift, points.end());
        std::string text;
        for (const auto& [px, py] : points)
            text += (text.empty() ? "" : " ") + std::to_string(px) + "," + std::to_string(py);
        return std::string("<") + element + " points=\"" + text + "\"/>";
    }

    std::string TextEquiv()
    {
        // A third of the objects get no text element at all, which differs from an element with an
        // empty Unicode string.
        if (Chance(3))
            return "";
        std::string equiv = "<TextEquiv";
        if (Chance(4))
            equiv += " index=\"" + std::to_string(Pick(3)) + "\"";
        if (Chance(2))
            equiv += Attribute("conf", OneOf(std::vector<const char*>{"0", "0.5", "1", "0.12345"}));
        equiv += ">";
        if (Chance(3))
            equiv += "<PlainText>" + Text(OddString()) + "</PlainText>";
        // Kept in a variable because the tests below decide how it can be written. The first byte
        // must be ASCII, since substr(0, 1) would otherwise cut a UTF-8 character; the cast
        // matters where char is signed. A CR cannot be written as a reference inside CDATA, and
        // "]]>" would end the section early. "plain" becomes "p", the comment, then "lain" in
        // CDATA.
        const std::string unicode = OddString();
        if (!unicode.empty() && std::uint8_t(unicode[0]) < 0x80
            && unicode.find_first_of("\r") == std::string::npos
            && unicode.find("]]>") == std::string::npos && Chance(3))
            // The same text split by a comment and partly in a CDATA section.
            equiv += "<Unicode>" + Text(unicode.substr(0, 1)) + "<!-- a note --><![CDATA["
                     + unicode.substr(1) + "]]></Unicode></TextEquiv>";
        else
            equiv += "<Unicode>" + Text(unicode) + "</Unicode></TextEquiv>";
        return equiv;
    }

    std::string TextStyle(bool kerning)
    {
        if (Chance(2))
            return "";
        std::string style = "<TextStyle";
        if (Chance(2))
            style += Attribute("fontFamily", OddString(true));
        if (Chance(2))
            style += Attribute("serif", Bool());
        if (Chance(2))
            style += Attribute("monospace", Bool());
        if (Chance(2))
            style += Attribute("fontSize", Real());
        // Glyph() passes false, so kerning appears only on words, lines and text regions.
        if (kerning && Chance(2))
            style += Attribute("kerning", Int());
        Maybe(style, "textColour", COLOURS);
        Maybe(style, "bgColour", COLOURS);
        for (const char* flag : {"reverseVideo", "bold", "italic", "underlined", "subscript",
                                 "superscript", "strikethrough", "smallCaps", "letterSpaced"})
            if (Chance(3))
                style += Attribute(flag, Bool());
        return style + "/>";
    }

    // The two free-text attributes shared by regions, lines, words, glyphs and relations. They
    // must be added while the start tag is still open.
    std::string Notes()
    {
        std::string notes;
        if (Chance(3))
            notes += Attribute("custom", OddString(true));
        if (Chance(3))
            notes += Attribute("comments", OddString(true));
        return notes;
    }

    std::string Glyph(int x, int y)
    {
        const std::string id = NewId("g");
        // Stored before any content is built, which keeps the list in file order; Word() and
        // Line() do the same before calling down.
        m_TextObjectIds.push_back(id);
        std::string glyph = "<Glyph" + Attribute("id", id);
        if (Chance(3))
            glyph += Attribute("ligature", Bool());
        if (Chance(3))
            glyph += Attribute("symbol", Bool());
        Maybe(glyph, "script", SCRIPTS);
        Maybe(glyph, "production", PRODUCTIONS);
        glyph += Notes() + ">" + Coords("Coords", x, y, 8, 20) + TextEquiv() + TextStyle(false);
        return glyph + "</Glyph>";
    }

    std::string Word(int x, int y)
    {
        const std::string id = NewId("w");
        m_TextObjectIds.push_back(id);
        std::string word = "<Word" + Attribute("id", id);
        Maybe(word, "language", LANGUAGES);
        Maybe(word, "primaryScript", SCRIPTS);
        Maybe(word, "secondaryScript", SCRIPTS);
        Maybe(word, "readingDirection", DIRECTIONS);
        Maybe(word, "production", PRODUCTIONS);
        word += Notes() + ">" + Coords("Coords", x, y, 40, 20);
        // At most two glyphs, 8 wide, starting at x + 20 and x + 10, so they stay inside the
        // 40-wide word. Counting down writes the right one first, so file order is not left to
        // right.
        for (int i = Pick(3); i > 0; --i)
            word += Glyph(x + 10 * i, y);
        return word + TextEquiv() + TextStyle(true) + "</Word>";
    }

    std::string Line(int x, int y)
    {
        const std::string id = NewId("l");
        m_TextObjectIds.push_back(id);
        std::string line = "<TextLine" + Attribute("id", id);
        Maybe(line, "primaryLanguage", LANGUAGES);
        Maybe(line, "primaryScript", SCRIPTS);
        Maybe(line, "secondaryScript", SCRIPTS);
        Maybe(line, "readingDirection", DIRECTIONS);
        Maybe(line, "production", PRODUCTIONS);
        line += Notes() + ">" + Coords("Coords", x, y, 200, 30);
        // Half of the lines get a baseline of two or three points. For y = 100 it runs at 125 and
        // ends between 124 and 126, so it can be slightly sloped but stays within the 30-high
        // line.
        if (Chance(2)) {
            std::string points = std::to_string(x) + "," + std::to_string(y + 25) + " ";
            if (Chance(2))
                points += std::to_string(x + 90) + "," + std::to_string(y + 25) + " ";
            points += std::to_string(x + 180) + "," + std::to_string(y + 24 + Pick(3));
            line += "<Baseline points=\"" + points + "\"/>";
        }
        // Words are 40 wide at x + 100 and x + 50, again the right one first, and end within the
        // line's width of 200.
        for (int i = Pick(3); i > 0; --i)
            line += Word(x + 50 * i, y + 5);
        return line + TextEquiv() + TextStyle(true) + "</TextLine>";
    }

    // A region of a random type with the attributes of its type, and nested regions while depth
    // allows.
    std::string Region(int depth, int nestedAtMost)
    {
        static const char* const TYPES[] = {
            "TextRegion",   "ImageRegion",     "LineDrawingRegion", "GraphicRegion", "TableRegion",
            "ChartRegion",  "SeparatorRegion", "MathsRegion",       "ChemRegion",    "MusicRegion",
            "AdvertRegion", "NoiseRegion",     "UnknownRegion"};
        // Half of the draws force TextRegion and the other half pick among all 13 types, so it
        // comes up in 7 of 13 cases. It is favoured because only this type holds lines, words and
        // glyphs.
        const std::string type = TYPES[Chance(2) ? 0 : Pick(13)];
        const std::string id = NewId("r");
        m_RegionIds.push_back(id);
        // Nested regions draw their position here too, so a child need not lie inside its parent.
        const int x = 50 + Pick(1500);
        const int y = 50 + Pick(2500);
        std::string region = "<" + type + Attribute("id", id) + Notes();
        // These helpers append to region by reference and so may only be called while its start
        // tag is open, that is before the ">" is added below.
        const auto real = [&](const char* name) {
            if (Chance(2))
                region += Attribute(name, Real());
        };
        const auto integer = [&](const char* name) {
            if (Chance(2))
                region += Attribute(name, Int());
        };
        const auto boolean = [&](const char* name) {
            if (Chance(2))
                region += Attribute(name, Bool());
        };
        const auto colour = [&](const char* name) { Maybe(region, name, COLOURS); };
        if (type == "TextRegion") {
            real("orientation");
            real("readingOrientation");
            Maybe(region, "readingDirection", DIRECTIONS);
            integer("leading");
            Maybe(region, "type", {"paragraph", "heading", "footnote", "TOC-entry", "other"});
            boolean("indented");
            Maybe(region, "align", {"left", "centre", "right", "justify"});
            Maybe(region, "primaryLanguage", LANGUAGES);
            Maybe(region, "secondaryLanguage", LANGUAGES);
            Maybe(region, "primaryScript", SCRIPTS);
            Maybe(region, "secondaryScript", SCRIPTS);
            Maybe(region, "production", PRODUCTIONS);
            Maybe(region, "textLineOrder", DIRECTIONS);
        } else if (type == "ImageRegion") {
            real("orientation");
            Maybe(region, "colourDepth", {"bilevel", "greyscale", "colour", "other"});
            colour("bgColour");
            boolean("embText");
        } else if (type == "LineDrawingRegion") {
            real("orientation");
            colour("penColour");
            colour("bgColour");
            boolean("embText");
        } else if (type == "GraphicRegion") {
            real("orientation");
            Maybe(region, "type", {"logo", "stamp", "frame", "other"});
            integer("numColours");
            boolean("embText");
        } else if (type == "TableRegion") {
            real("orientation");
            integer("rows");
            integer("columns");
            colour("lineColour");
            colour("bgColour");
            boolean("lineSeparators");
            boolean("embText");
        } else if (type == "ChartRegion") {
            real("orientation");
            Maybe(region, "type", {"bar", "pie", "other"});
            integer("numColours");
            colour("bgColour");
            boolean("embText");
        } else if (type == "SeparatorRegion") {
            real("orientation");
            colour("colour");
        } else if (type != "NoiseRegion" && type != "UnknownRegion") {
            // Reached by the maths, chem, music and advert regions. Noise and unknown regions get
            // nothing beyond the id and Notes().
            real("orientation");
            colour("bgColour");
        }
        region += ">" + Coords("Coords", x, y, 300, 200);
        // The count is Pick(nestedAtMost), so the limit itself is not reached: 3 gives up to two
        // children and 2 up to one. Page() starts with depth 2, so a top-level region brings at
        // most 1 + 2 + 2 = 5 regions, itself included.
        if (depth > 0)
            for (int i = Pick(nestedAtMost); i > 0; --i)
                region += Region(depth - 1, 2);
        if (type == "TextRegion") {
            // Up to three lines, 30 high at steps of 40, the lowest written first. The last one
            // ends at y + 150, inside the region's height of 200.
            for (int i = Pick(4); i > 0; --i)
                region += Line(x + 5, y + 40 * i);
            region += TextEquiv() + TextStyle(true);
        }
        return region + "</" + type + ">";
    }

    // Region references spread over nested groups of both kinds; ordered groups give their
    // members indices with gaps, written out of order.
    std::string Group(bool ordered, bool indexed, int index, std::vector<std::string>& ids,
                      int depth)
    {
        // indexed tells whether the parent group is ordered: only then does the name get its
        // suffix and the element an index. The outermost group is called with false.
        const std::string name =
            std::string(ordered ? "OrderedGroup" : "UnorderedGroup") + (indexed ? "Indexed" : "");
        std::string group = "<" + name + Attribute("id", NewId("g"));
        if (indexed)
            group += " index=\"" + std::to_string(index) + "\"";
        if (Chance(2))
            group += Attribute("caption", OddString(true));
        group += ">";
        std::vector<std::string> members;
        // Index for the next member, starting at 0 to 2 and growing by 0 to 2 each time. A start
        // of 1 with steps 2 and 0 gives 1, 3, 3, so members can share an index.
        int next = Pick(3);
        const int count = 1 + Pick(4);
        // One to four members, fewer if the ids run out. Ids still left when the outermost group
        // is full do not appear in the reading order.
        for (int i = 0; i < count && !ids.empty(); ++i) {
            std::string member;
            // Nesting needs more than one id left, so an inner group always finds at least one for
            // itself and is never empty. depth ends the recursion.
            if (depth > 0 && ids.size() > 1 && Chance(3)) {
                // ids is passed by reference: inner groups take from the same list, so no region
                // is referenced twice in the reading order. This group's ordered flag becomes the
                // inner group's indexed flag.
                member = Group(Chance(2), ordered, next, ids, depth - 1);
            } else {
                const std::string id = ids.back();
                ids.pop_back();
                member = ordered ? "<RegionRefIndexed index=\"" + std::to_string(next)
                                       + "\" regionRef=\"" + id + "\"/>"
                                 : "<RegionRef regionRef=\"" + id + "\"/>";
            }
            members.push_back(member);
            next += Pick(3);
        }
        // Swaps finished members along with their indices, so the order in the file no longer
        // follows the index and a reader has to sort.
        if (ordered && members.size() > 1 && Chance(2))
            std::swap(members.front(), members.back());
        for (const std::string& member : members)
            group += member;
        return group + "</" + name + ">";
    }

    std::string ReadingOrder()
    {
        if (Chance(4))
            return "";
        std::vector<std::string> ids = Shuffled(m_RegionIds);
        // Drops a random part but keeps at least one id: with 4 ids Pick(4) is 0 to 3, so 4 down
        // to 1 remain.
        ids.resize(ids.size() - std::size_t(Pick(int(ids.size()))));
        if (ids.empty())
            return "";
        return "  <ReadingOrder>" + Group(Chance(2), false, 0, ids, 2) + "</ReadingOrder>\n";
    }

    std::string Layers()
    {
        if (Chance(3))
            return "";
        std::vector<std::string> ids = Shuffled(m_RegionIds);
        std::string layers = "  <Layers>";
        const int count = 1 + Pick(3);
        // Stops when no ids are left, so no layer is written without a reference. Each id is
        // removed once used, which puts a region in at most one layer; regions left over belong to
        // none.
        for (int i = 0; i < count && !ids.empty(); ++i) {
            // zIndex runs from -2 to 2, and two layers may have the same one.
            layers += "<Layer" + Attribute("id", NewId("layer")) + " zIndex=\""
                      + std::to_string(Pick(5) - 2) + "\""
                      + (Chance(2) ? Attribute("caption", OddString(true)) : "") + ">";
            for (int r = 1 + Pick(2); r > 0 && !ids.empty(); --r) {
                layers += "<RegionRef regionRef=\"" + ids.back() + "\"/>";
                ids.pop_back();
            }
            layers += "</Layer>";
        }
        return layers + "</Layers>\n";
    }

    std::string Relations()
    {
        if (m_RegionIds.size() < 2 || Chance(3))
            return "";
        // Relations may join objects of any level.
        std::vector<std::string> ids = m_RegionIds;
        ids.insert(ids.end(), m_TextObjectIds.begin(), m_TextObjectIds.end());
        ids = Shuffled(ids);
        std::string relations = "  <Relations>";
        // Takes neighbours from the shuffled list, 0 with 1 and 2 with 3, so there are one or two
        // relations and no object is in both. With three ids only the first pair is used; i + 1 <
        // ids.size() keeps the single last one out.
        for (std::size_t i = 0; i + 1 < ids.size() && i < 4; i += 2) {
            relations += "<Relation" + Attribute("type", Chance(2) ? "link" : "join");
            if (Chance(2))
                relations += Attribute("id", NewId("rel"));
            relations += Notes() + "><RegionRef regionRef=\"" + ids[i]
                         + "\"/><RegionRef regionRef=\"" + ids[i + 1] + "\"/></Relation>";
        }
        return relations + "</Relations>\n";
    }

    // Takes the list by value, so the member lists passed in keep their file order. Walks from the
    // end and swaps each entry with one at or before it (Fisher-Yates); a list of none or one
    // comes back as it was.
    std::vector<std::string> Shuffled(std::vector<std::string> list)
    {
        for (std::size_t i = list.size(); i > 1; --i)
            std::swap(list[i - 1], list[std::size_t(Pick(int(i)))]);
        return list;
    }

    // The whole random state. It must not become zero, and anything that draws from it shifts all
    // later choices.
    std::uint32_t m_State;
    bool m_CrLf = false;
    // Number of ids given out so far; it is raised before use, so the first id ends in 1.
    int m_Ids = 0;
    std::vector<std::string> m_RegionIds;
    std::vector<std::string> m_TextObjectIds;
};

} // namespace GeneratedPage

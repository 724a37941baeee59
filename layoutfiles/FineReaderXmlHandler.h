#pragma once
// CFineReaderXmlHandler: reads a FineReader 10 XML document into one new document layout per
// "page". Blocks become regions by their block type; each paragraph of a text block becomes a
// text region of its own, with text lines from "line", words from runs of characters and glyphs
// from "charParams". Coordinates are pixels. After each paragraph its outlines are fitted to
// their children. The format is read only, and a reader message says so.
//
// Runs on the reading thread of the layout reader, which makes one handler per document.

#include "layoutfiles/ImportBounds.h"
#include "layoutfiles/XmlHandler.h"

#include <vector>

namespace Ostrel {

class CLayoutRegion;
class CRegionPointList;
class CTextLine;
class CWord;

class CFineReaderXmlHandler : public CXmlHandler
{
public:
    CFineReaderXmlHandler(CUniString fileName, CMessages* messages);
    ~CFineReaderXmlHandler() override;

    // Appends one new layout per "page" of the root; always true.
    bool ParseDocument(CMsXmlNode* root, std::vector<CDocumentLayout*>* layouts) override;

private:
    // A rectangle as the file gives it: left, top, right and bottom, edges included.
    struct Rectangle
    {
        long long l;
        long long t;
        long long r;
        long long b;
    };

    void ParsePages(CMsXmlNode* root, std::vector<CDocumentLayout*>* layouts);
    void ParsePage(CMsXmlNode* node);
    void ParseBlock(CMsXmlNode* node);
    static int GetRegionType(const CUniString& blockType);
    // The outline of the element's "rect" children, or null without any; the caller owns it.
    // clipped tells whether a coordinate was out of bounds.
    CRegionPointList* ParseRegionOutline(CMsXmlNode* node, bool* clipped);
    CRegionPointList* CreateOutlineFromRectangles(std::vector<Rectangle> rectangles);
    static bool CompareRectangleCentres(const Rectangle& a, const Rectangle& b);
    // The element's "l", "t", "r" and "b" (0 when absent).
    static Rectangle ReadRectangle(CMsXmlNode* node);
    // Whether a side of the rectangle lies beyond the page (CImportBounds).
    bool IsOutside(const Rectangle& rectangle) const;
    // A new region of the current layout with a new id, of the type.
    CLayoutRegion* CreateRegion(int type);
    // True when the text held at least one paragraph.
    bool ParseText(CMsXmlNode* node, CRegionPointList* blockOutline);
    void ParseParagraph(CMsXmlNode* node, CRegionPointList* blockOutline, CLayoutRegion* region);
    // A line takes its words and glyphs from its characters; one with text that no placed
    // character holds (formatting text, characters without a box) takes its words from its text.
    void ParseLine(CMsXmlNode* node, CTextLine* line);
    static bool HasCharParams(CMsXmlNode* node);
    // Whether a formatting of the line has text but no characters, or a character without "l",
    // "t", "r" or "b".
    static bool HasTextWithoutPlacedCharacters(CMsXmlNode* line);
    // The formatting's text, or that of its characters with a blank for each word break.
    static CUniString FormattingText(CMsXmlNode* node);
    // Words of the text, split at white space, with boxes from the line's box shared out by
    // character count (the whole box when the line is narrower than its text); no glyphs.
    void AddTextWords(const CUniString& text, const Rectangle& box, CTextLine* line);
    static bool IsWordBreak(QChar character);
    void ParseFormatting(CMsXmlNode* node, CTextLine* line);
    // The character's text, empty for a word break (no text, or only white space).
    static CUniString CharacterText(CMsXmlNode* node);
    void ParseCharParams(CMsXmlNode* node, CTextLine* line);
    // The characters below the node that make glyphs where they are read, wherever they stand.
    static int CountCharacters(CMsXmlNode* node);
    // Adds the "Words not read" warning when the page element holds characters that are not
    // where characters are read (the cells of a table among them).
    void ReportCharactersNotRead(CMsXmlNode* page);

    // The page being read; owned by the result vector.
    CDocumentLayout* m_CurrentLayout = nullptr;
    // The word the next character joins; null at the start of a line and after a word break.
    CWord* m_CurrentWord = nullptr;
    // The characters of the page read as the text of their lines, which makes no glyphs.
    int m_CharactersAsText = 0;
    CImportBounds m_Bounds;
};

} // namespace Ostrel

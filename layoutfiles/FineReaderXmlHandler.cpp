/*
 * Walks the XML tree from page to block, paragraph, line and character, and creates the layout
 * objects on the way down. Boxes are read raw, tested against the page so that a clipped object
 * can be noted, and then bounded before they become outlines. A line is read in one of two ways:
 * as glyphs when its text lies in characters with boxes, else as plain text shared out over the
 * line's box. The current layout, the bounds, the current word and the count of characters read as
 * text are shared between the methods, so pages, lines and characters must be read in file order.
 * At the end of a page, the characters counted in the XML are balanced against those that were
 * read.
 */
#include "layoutfiles/FineReaderXmlHandler.h"

#include "analysis/TextRegionAdjuster.h"
#include "foundation/MsXmlNode.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "layoutfiles/ImportedText.h"
#include "layoutfiles/Message.h"

#include <algorithm>
#include <memory>

namespace Ostrel {

namespace {

bool Is(CMsXmlNode* node, const char* name)
{
    return node->GetName() == QLatin1String(name);
}

// A new outline for the caller to own, so that several regions can take their shape from one block
// outline without sharing it.
CRegionPointList* CopyOf(CRegionPointList* outline)
{
    return static_cast<CRegionPointList*>(outline->Clone());
}

} // namespace

CFineReaderXmlHandler::CFineReaderXmlHandler(CUniString fileName, CMessages* messages)
    : CXmlHandler(std::move(fileName), messages)
{
}

CFineReaderXmlHandler::~CFineReaderXmlHandler() = default;

// Returns true even when the root holds no page; layouts then stays as it was.
bool CFineReaderXmlHandler::ParseDocument(CMsXmlNode* root, std::vector<CDocumentLayout*>* layouts)
{
    ParsePages(root, layouts);

    ReportReadOnlyFormat("Abbyy FineReader XML");
    return true;
}

void CFineReaderXmlHandler::ParsePages(CMsXmlNode* root, std::vector<CDocumentLayout*>* layouts)
{
    for (CMsXmlNode* child = root->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (!Is(child, "page"))
            continue;
        m_CurrentLayout = new CDocumentLayout();
        // The layout goes into the result vector before it is filled, so the vector owns it from
        // the start and m_CurrentLayout only points to it.
        layouts->push_back(m_CurrentLayout);
        m_Bounds.SetPage(m_CurrentLayout);
        // The producer stands once on the root, so each page's layout gets the same creator.
        if (root->HasAttribute("producer"))
            m_CurrentLayout->SetCreator(root->GetAttribute("producer"));
        ParsePage(child);
    }
}

void CFineReaderXmlHandler::ParsePage(CMsXmlNode* node)
{
    // Both sides are set before any block is read, because block, line and character boxes are
    // tested against the page. The flag of SetPageSide is false for the width and true for the
    // height.
    if (node->HasAttribute("width"))
        SetPageSide(m_CurrentLayout, false, node->GetIntAttribute("width"));
    if (node->HasAttribute("height"))
        SetPageSide(m_CurrentLayout, true, node->GetIntAttribute("height"));
    if (node->HasAttribute("originalCoords"))
        m_CurrentLayout->SetComments(node->GetIntAttribute("originalCoords") == 1
                                         ? "Coordinates are relative to original image"
                                         : "Coordinates are relative to deskewed image");
    // A "pageStream" holds nothing that is read.
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (Is(child, "block"))
            ParseBlock(child);
    }
    // Has to follow the blocks, as it compares what they produced with what the page element
    // holds.
    ReportCharactersNotRead(node);
    m_Bounds.Report(m_Messages, m_FileName);
}

// In a block that is not text, each "region" with a usable outline makes a layout region. In a
// text block the paragraphs make the regions, and the block outline serves only as their fallback.
// "text" is read whatever the block type, so a picture with text inside also yields text regions.
void CFineReaderXmlHandler::ParseBlock(CMsXmlNode* node)
{
    const int type = node->HasAttribute("blockType")
                         ? GetRegionType(node->GetAttribute("blockType"))
                         : CLayoutRegion::TYPE_UNKNOWN;
    std::unique_ptr<CRegionPointList> blockOutline;
    bool blockClipped = false;
    bool paragraphs = false;
    CMsXmlNode* lastRegion = nullptr;
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (Is(child, "region")) {
            lastRegion = child;
            // A later "region" replaces the outline of an earlier one, so a "text" gets the
            // outline of the last region before it, or null when none came first.
            blockOutline.reset(ParseRegionOutline(child, &blockClipped));
            if (type != CLayoutRegion::TYPE_TEXT && blockOutline
                && blockOutline->GetNoPoints() >= 3) {
                CLayoutRegion* region = CreateRegion(type);
                region->SetCoords(CopyOf(blockOutline.get()));
                if (blockClipped)
                    m_Bounds.NoteClipped(region);
            }
        } else if (Is(child, "text")) {
            paragraphs = ParseText(child, blockOutline.get());
        }
    }
    blockOutline.reset();

    // A text block without paragraphs still leaves its mark: one text region without lines, shaped
    // by the block's last "region".
    if (type != CLayoutRegion::TYPE_TEXT || paragraphs || !lastRegion)
        return;
    bool clipped = false;
    std::unique_ptr<CRegionPointList> outline(ParseRegionOutline(lastRegion, &clipped));
    if (!outline || outline->GetNoPoints() < 3)
        return;
    CLayoutRegion* region = CreateRegion(CLayoutRegion::TYPE_TEXT);
    // The region takes over the outline here, so release() must give it up or it would be freed
    // twice.
    region->SetCoords(outline.release());
    if (clipped)
        m_Bounds.NoteClipped(region);
}

// Names are matched exactly, including case. A name not listed gives the unknown type, and such a
// block still becomes a region when it has an outline.
int CFineReaderXmlHandler::GetRegionType(const CUniString& blockType)
{
    if (blockType == QLatin1String("Text"))
        return CLayoutRegion::TYPE_TEXT;
    if (blockType == QLatin1String("Table"))
        return CLayoutRegion::TYPE_TABLE;
    if (blockType == QLatin1String("Picture"))
        return CLayoutRegion::TYPE_IMAGE;
    if (blockType == QLatin1String("Barcode"))
        return CLayoutRegion::TYPE_GRAPHIC;
    // Files spell the boxed separator "SeparatorsBox"; both spellings are taken.
    if (blockType == QLatin1String("Separator") || blockType == QLatin1String("SeparatorBox")
        || blockType == QLatin1String("SeparatorsBox"))
        return CLayoutRegion::TYPE_SEPARATOR;
    return CLayoutRegion::TYPE_UNKNOWN;
}

CRegionPointList* CFineReaderXmlHandler::ParseRegionOutline(CMsXmlNode* node, bool* clipped)
{
    std::vector<Rectangle> rectangles;
    *clipped = false;
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (!Is(child, "rect"))
            continue;
        // The test needs the raw values; after bounding, nothing would show that a side had been
        // outside. One rectangle outside is enough to mark the whole outline.
        const Rectangle rectangle = ReadRectangle(child);
        *clipped = *clipped || IsOutside(rectangle);
        rectangles.push_back({m_Bounds.BoundX(rectangle.l), m_Bounds.BoundY(rectangle.t),
                              m_Bounds.BoundX(rectangle.r), m_Bounds.BoundY(rectangle.b)});
    }
    return CreateOutlineFromRectangles(std::move(rectangles));
}

// Joins the rectangles into one polygon of four points each, going down the right sides from top
// to bottom and back up the left sides. Rectangles (l 0, t 0, r 100, b 10) and (0, 11, 50, 20)
// give (100,0) (100,10) (50,11) (50,20) (0,20) (0,11) (0,10) (0,0). The casts to int rely on the
// caller having bounded the values.
CRegionPointList*
CFineReaderXmlHandler::CreateOutlineFromRectangles(std::vector<Rectangle> rectangles)
{
    if (rectangles.empty())
        return nullptr;
    if (rectangles.size() == 1) {
        const Rectangle& only = rectangles.front();
        return m_Bounds.Rectangle(only.l, only.t, only.r, only.b);
    }
    // The walk down and up needs vertical order, which the file need not keep; rectangles with
    // equal centres stay in file order.
    std::stable_sort(rectangles.begin(), rectangles.end(), &CompareRectangleCentres);
    auto* outline = new CRegionPointList();
    for (const Rectangle& rectangle : rectangles) {
        outline->AddPoint(int(rectangle.r), int(rectangle.t));
        outline->AddPoint(int(rectangle.r), int(rectangle.b));
    }
    for (auto rectangle = rectangles.rbegin(); rectangle != rectangles.rend(); ++rectangle) {
        outline->AddPoint(int(rectangle->l), int(rectangle->b));
        outline->AddPoint(int(rectangle->l), int(rectangle->t));
    }
    return outline;
}

bool CFineReaderXmlHandler::CompareRectangleCentres(const Rectangle& a, const Rectangle& b)
{
    // Integer division drops the half, so 10 to 20 and 11 to 20 both have centre 15 and count as
    // equal.
    return (a.t + a.b) / 2 < (b.t + b.b) / 2;
}

CFineReaderXmlHandler::Rectangle CFineReaderXmlHandler::ReadRectangle(CMsXmlNode* node)
{
    return {node->GetIntAttribute("l"), node->GetIntAttribute("t"), node->GetIntAttribute("r"),
            node->GetIntAttribute("b")};
}

bool CFineReaderXmlHandler::IsOutside(const Rectangle& rectangle) const
{
    return m_Bounds.IsOutsideX(rectangle.l) || m_Bounds.IsOutsideY(rectangle.t)
           || m_Bounds.IsOutsideX(rectangle.r) || m_Bounds.IsOutsideY(rectangle.b);
}

// The region joins the layout at once, before it has an outline or text, so a caller must not
// delete it.
CLayoutRegion* CFineReaderXmlHandler::CreateRegion(int type)
{
    auto* region = new CLayoutRegion(m_CurrentLayout, false);
    region->SetType(type, true);
    m_CurrentLayout->AddRegion(region);
    return region;
}

bool CFineReaderXmlHandler::ParseText(CMsXmlNode* node, CRegionPointList* blockOutline)
{
    bool paragraphs = false;
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (!Is(child, "par"))
            continue;
        // The region is created before the paragraph is read, so an empty "par" also leaves a text
        // region.
        ParseParagraph(child, blockOutline, CreateRegion(CLayoutRegion::TYPE_TEXT));
        paragraphs = true;
    }
    return paragraphs;
}

void CFineReaderXmlHandler::ParseParagraph(CMsXmlNode* node, CRegionPointList* blockOutline,
                                           CLayoutRegion* region)
{
    // The cast is unchecked: the region must already have the text type, as ParseText ensures
    // through CreateRegion.
    auto* info = static_cast<CTextRegionInfo*>(region->GetRegionInfo());
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (Is(child, "line"))
            ParseLine(child, info->AddTextLine());
    }
    // Fitting needs all lines in place, so it runs once after the loop and is skipped for a
    // paragraph without lines.
    if (info->GetTextLineCount() > 0) {
        CTextRegionAdjuster adjuster(std::make_unique<CTextRegionAdjuster::RegionVector>(1, region),
                                     m_CurrentLayout, true);
        adjuster.Run();
    }
    // Comes after the fitting, so the block outline is used only where the lines gave the region
    // none. Each paragraph gets its own copy.
    if (!CImportBounds::HasOutline(region) && blockOutline)
        region->SetCoords(CopyOf(blockOutline));
    info->SetTextUnicode(ImportedText(info));
}

void CFineReaderXmlHandler::ParseLine(CMsXmlNode* node, CTextLine* line)
{
    m_CurrentWord = nullptr;
    // Decided for the whole line before anything is read: a single character with text but no full
    // box turns the line to plain text, so that no text is lost and no line mixes both kinds of
    // word.
    const bool glyphs = !HasTextWithoutPlacedCharacters(node);
    CUniString text;
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (!Is(child, "formatting"))
            continue;
        if (glyphs)
            ParseFormatting(child, line);
        else
            text.Append(FormattingText(child));
    }
    m_CurrentWord = nullptr;
    const Rectangle box = ReadRectangle(node);
    if (IsOutside(box))
        m_Bounds.NoteClipped(line);
    line->SetCoords(m_Bounds.Rectangle(box.l, box.t, box.r, box.b));
    if (glyphs) {
        for (int w = 0; w < line->GetWordCount(); ++w) {
            CWord* word = line->GetWord(w);
            word->SetTextUnicode(ImportedText(word));
        }
    } else {
        // Gets the raw box, not the bounded one, so the shares follow the line's stated width;
        // each word is bounded on its own.
        AddTextWords(text.trimmed(), box, line);
        // These characters make no glyphs, so they are counted here to keep them out of the page's
        // "not read" number.
        m_CharactersAsText += CountCharacters(node);
    }
    line->SetTextUnicode(ImportedText(line));
}

bool CFineReaderXmlHandler::HasTextWithoutPlacedCharacters(CMsXmlNode* line)
{
    for (CMsXmlNode* formatting = line->GetFirstChild(); formatting;
         formatting = formatting->GetNextSibling()) {
        if (!Is(formatting, "formatting"))
            continue;
        // A formatting without characters matters only if its own text is more than white space.
        // For characters, all four sides must be present, and word breaks may lack them.
        if (!HasCharParams(formatting)) {
            if (!formatting->GetTextContent().trimmed().isEmpty())
                return true;
            continue;
        }
        for (CMsXmlNode* child = formatting->GetFirstChild(); child;
             child = child->GetNextSibling()) {
            if (Is(child, "charParams") && !CharacterText(child).isEmpty()
                && !(child->HasAttribute("l") && child->HasAttribute("t")
                     && child->HasAttribute("r") && child->HasAttribute("b")))
                return true;
        }
    }
    return false;
}

CUniString CFineReaderXmlHandler::FormattingText(CMsXmlNode* node)
{
    if (!HasCharParams(node))
        return node->GetTextContent();
    CUniString text;
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (!Is(child, "charParams"))
            continue;
        const CUniString character = CharacterText(child);
        // The blank keeps neighbouring words apart; several in a row do no harm, as AddTextWords
        // skips them.
        text.Append(character.isEmpty() ? CUniString(" ") : character);
    }
    return text;
}

bool CFineReaderXmlHandler::HasCharParams(CMsXmlNode* node)
{
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (Is(child, "charParams"))
            return true;
    }
    return false;
}

// For "Hello world" in a box from 0 to 109, width is 110 and count 11, so each character gets 10:
// the first word covers 0 to 49 and the second 60 to 109. The blank keeps its share as the gap.
void CFineReaderXmlHandler::AddTextWords(const CUniString& text, const Rectangle& box,
                                         CTextLine* line)
{
    const long long count = text.size();
    const long long width = box.r - box.l + 1;
    // Each character gets an equal share of the line; a line narrower than its text gives
    // every word the whole line.
    const bool shared = width >= count;
    // With at least one unit per character, the right edge never falls left of the left edge,
    // despite the rounding down. An empty text makes no words.
    long long start = 0;
    while (start < count) {
        if (IsWordBreak(text.at(int(start)))) {
            ++start;
            continue;
        }
        long long end = start;
        while (end < count && !IsWordBreak(text.at(int(end))))
            ++end;
        CWord* word = line->AddWord();
        word->SetTextUnicode(text.mid(int(start), int(end - start)));
        const long long left = shared ? box.l + width * start / count : box.l;
        const long long right = shared ? box.l + width * end / count - 1 : box.r;
        word->SetCoords(m_Bounds.Rectangle(left, box.t, right, box.b));
        start = end;
    }
}

bool CFineReaderXmlHandler::IsWordBreak(QChar character)
{
    return character == QLatin1Char(' ') || character == QLatin1Char('\t')
           || character == QLatin1Char('\r') || character == QLatin1Char('\n');
}

// The current word is not reset here, so a word may run on from one formatting into the next.
void CFineReaderXmlHandler::ParseFormatting(CMsXmlNode* node, CTextLine* line)
{
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (Is(child, "charParams"))
            ParseCharParams(child, line);
    }
}

CUniString CFineReaderXmlHandler::CharacterText(CMsXmlNode* node)
{
    CUniString text = node->HasChildren() ? node->GetTextContent() : CUniString();
    // Files that indent their elements give a blank as a line break and indentation.
    if (std::all_of(text.begin(), text.end(), &IsWordBreak))
        return CUniString();
    const auto lineBreakOrTab = [](QChar c) { return IsWordBreak(c) && c != QLatin1Char(' '); };
    // A line break or tab marks indentation around the character: a line break, four blanks and
    // "a" become "a". Text with plain blanks only is kept as it is.
    if (std::any_of(text.begin(), text.end(), lineBreakOrTab)) {
        text = text.trimmed();
        for (const char breakCharacter : {'\t', '\r', '\n'})
            text.remove(QLatin1Char(breakCharacter));
    }
    return text;
}

// An empty character ends the current word, and the next one with text opens a new word. Each
// character with text adds exactly one glyph, which the balance in ReportCharactersNotRead depends
// on.
void CFineReaderXmlHandler::ParseCharParams(CMsXmlNode* node, CTextLine* line)
{
    const CUniString text = CharacterText(node);
    if (text.isEmpty()) {
        m_CurrentWord = nullptr;
        return;
    }
    if (!m_CurrentWord)
        m_CurrentWord = line->AddWord();
    CGlyph* glyph = m_CurrentWord->AddGlyph();
    const Rectangle box = ReadRectangle(node);
    if (IsOutside(box))
        m_Bounds.NoteClipped(glyph);
    glyph->SetCoords(m_Bounds.Rectangle(box.l, box.t, box.r, box.b));
    glyph->SetTextUnicode(text);
}

// Uses the same CharacterText test as the reading, so word breaks count in neither. It searches
// all levels below the node but does not look inside a "charParams".
int CFineReaderXmlHandler::CountCharacters(CMsXmlNode* node)
{
    int count = 0;
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (!Is(child, "charParams")) {
            count += CountCharacters(child);
            continue;
        }
        if (!CharacterText(child).isEmpty())
            ++count;
    }
    return count;
}

void CFineReaderXmlHandler::ReportCharactersNotRead(CMsXmlNode* page)
{
    int glyphs = 0;
    for (int r = 0; r < m_CurrentLayout->GetRegionCount(); ++r) {
        // Null for regions that are not text, which the loop condition then skips.
        auto* info = dynamic_cast<CTextRegionInfo*>(m_CurrentLayout->GetRegion(r)->GetRegionInfo());
        for (int l = 0; info && l < info->GetTextLineCount(); ++l) {
            CTextLine* line = info->GetTextLine(l);
            for (int w = 0; w < line->GetWordCount(); ++w)
                glyphs += line->GetWord(w)->GetGlyphCount();
        }
    }
    // With 120 characters in the page, 100 glyphs and 15 read as text, 5 are reported.
    const int notRead = CountCharacters(page) - glyphs - m_CharactersAsText;
    // The handler goes on to the next page, whose balance must start from zero.
    m_CharactersAsText = 0;
    ReportNotRead(notRead, "character(s)",
                  "a character in a line, in a paragraph, in the text of a block; the text of "
                  "table cells is not read");
}

} // namespace Ostrel

#pragma once
// CWord: the third text level, a word inside a text line, with its outline, its text content
// (Unicode text, read-only plain text, confidence 0..1), its attributes, a text style map, a
// font style and the glyphs it owns, in insertion order.
//
// The text content behaves as CTextContent says. Ids: the constructor without an id takes a new
// one from the layout's register; the one with an id uses it unchanged and registers nothing.
// Words are copied with Clone only. The caller holds the document lock; additions and deletions
// of glyphs are announced to the layout's listeners.
//
// Where the members live: Word.cpp holds construction, copies and the glyph list;
// DocumentLayoutSearch.cpp FindGlyphOfPoint and FindGlyphOfLine; TextRetrieval.cpp RetrieveText.

#include "layout/AttributeTable.h"
#include "layout/Region.h"
#include "layout/TextContent.h"

#include <memory>
#include <vector>

namespace Ostrel {

class CDocumentLayout;
class CGlyph;
class CRegionPoint;
class CTextLine;

// The attributes map, in map order; the confidence follows them in the map.
#define OSTREL_WORD_ATTRIBUTES(ROW)                                                                \
    ROW(2512, "language", Language, CStringParameter, "English")                                   \
    ROW(2501, "PlainText", TextPlain, CStringParameter, "")

// The text style map, in map order.
#define OSTREL_WORD_TEXT_STYLE(ROW)                                                                \
    ROW(2509, "fontFamily", FontFamily, CStringParameter, "")                                      \
    ROW(2510, "serif", Serif, CBoolParameter, false)                                               \
    ROW(2511, "monospace", Monospace, CBoolParameter, false)                                       \
    ROW(2504, "kerning", Kerning, CIntParameter, 0)                                                \
    ROW(2505, "fontSize", FontSize, CDoubleParameter, 0.0)                                         \
    ROW(2506, "textColour", TextColour, CStringParameter, "black")                                 \
    ROW(2508, "bgColour", BgColour, CStringParameter, "white")

// In neither map: reached through the accessors only.
#define OSTREL_WORD_UNMAPPED(ROW)                                                                  \
    ROW(2507, "reverseVideo", ReverseVideo, CBoolParameter, false)                                 \
    ROW(2513, "production", ProductionType, CStringParameter, "printed")                           \
    ROW(2514, "readingDirection", ReadingDirection, CStringParameter, "left-to-right")             \
    ROW(2515, "primaryScript", PrimaryScript, CStringParameter, "")                                \
    ROW(2516, "secondaryScript", SecondaryScript, CStringParameter, "")

class CWord : public CRegion, public CTextContent
{
public:
    // The bool is not used. Neither constructor adds the word to the parent or notifies.
    CWord(CDocumentLayout* layout, CTextLine* parent, bool unused);
    CWord(CDocumentLayout* layout, CUniString id, CTextLine* parent, bool unused);
    // Deletes the glyphs; nothing is announced to the layout.
    ~CWord() override;

    int GetTypeId() const override { return TYPE_WORD; }

    OSTREL_LAZY_ATTRIBUTE_ACCESSORS(OSTREL_WORD_ATTRIBUTES)
    OSTREL_LAZY_ATTRIBUTE_ACCESSORS(OSTREL_WORD_TEXT_STYLE)
    OSTREL_LAZY_ATTRIBUTE_ACCESSORS(OSTREL_WORD_UNMAPPED)

    // Each calls f(parameter) for the rows of one table in table order; the file reader and
    // writer take the PAGE attribute names from them. The const forms make no parameters.
    OSTREL_LAZY_ATTRIBUTE_VISITORS(OSTREL_WORD_ATTRIBUTES, ForEachAttribute)
    OSTREL_LAZY_ATTRIBUTE_VISITORS(OSTREL_WORD_TEXT_STYLE, ForEachTextStyle)
    OSTREL_LAZY_ATTRIBUTE_VISITORS(OSTREL_WORD_UNMAPPED, ForEachUnmapped)

    // Whether the word's attribute parameters exist: they are made when one is set or the
    // parameters themselves are asked for, since most words never have any.
    bool HasAttributes() const { return m_Attributes != nullptr; }

    // A new glyph with a new id, appended and announced; owned by the word.
    CGlyph* AddGlyph();
    // Appends the glyph (inserts it before index, when that is in the list), makes this word its
    // parent and announces it; the word takes ownership. Null is ignored.
    void AddGlyph(CGlyph* glyph, int index = -1);
    // AddGlyph(), then the glyph's outline becomes a copy of the word's outline.
    CGlyph* CreateInitialGlyph();
    // Room for count more glyphs, so that adding them moves none (a reader that knows how many
    // come); changes nothing else.
    void ReserveGlyphs(int count);
    // Announces the removal to the layout's listeners while the glyph is whole, then deletes
    // it; the later glyphs move up. An index outside the list or a glyph that is not in it
    // changes nothing.
    void DeleteGlyph(int index);
    void DeleteGlyph(CRegion* glyph);
    // Takes the glyph out without deleting it, announcing it or changing its parent; the
    // caller owns it from then on. An index outside the list or a glyph that is not in it
    // changes nothing.
    void RemoveGlyph(int index);
    void RemoveGlyph(CGlyph* glyph);
    int GetGlyphCount() const { return static_cast<int>(m_Glyphs.size()); }
    // Null for an index outside the list.
    CGlyph* GetGlyph(int index) const;
    // True when the word has no glyphs.
    bool IsEmpty() const { return m_Glyphs.empty(); }
    // The layout's temporary word while it holds nothing: a save leaves it out.
    bool IsEmptyTemporary() const { return IsTemporary() && IsEmpty(); }

    // The word's own text (with useOwnText), else with fromChildren its glyphs' texts in reading
    // order, else with fromParent its word of the line's text. messages (may be null) is emptied
    // and then says why a text is incomplete or missing.
    CUniString RetrieveText(bool unicodeOnly, bool useOwnText, bool fromChildren, bool fromParent,
                            CUniString* messages, bool acceptIncomplete);

    // The index of the first glyph whose outline holds the point, a point on the outline
    // included; -1 when there is none.
    short FindGlyphOfPoint(int x, int y);
    // The index of the glyph in which most points of the polyline fall (the one hit first on
    // equal counts); -1 for fewer than two points or no hit.
    short FindGlyphOfLine(const std::vector<CRegionPoint>& points);
    short FindGlyphOfLine(const CRegionPoint* points, int count);

    // A deep copy with this word's id (registered in layout's register when that does not hold
    // it yet), attributes, text content, font style and clones of the glyphs, announced to
    // layout's listeners; parent becomes its parent. The caller owns it and adds it to the
    // parent.
    CWord* Clone(CDocumentLayout* layout, CTextLine* parent);
    // Gives copy this word's attributes, text style, text content, font style, custom,
    // comments and user-defined element; not its id, outline or glyphs.
    void CopyPropertiesTo(CWord* copy);

protected:
    // The attributes map: the attributes table and the confidence.
    void MakeParameters(CParameterMap* attributes) override;
    void MakeTextStyleParameters(CParameterMap* style) override;

private:
    struct CAttributeValues
    {
        CAttributeValues() { m_TextPlain.SetReadOnly(true); }
        OSTREL_ATTRIBUTE_VALUES(OSTREL_WORD_ATTRIBUTES)
        OSTREL_ATTRIBUTE_VALUES(OSTREL_WORD_TEXT_STYLE)
        OSTREL_ATTRIBUTE_VALUES(OSTREL_WORD_UNMAPPED)
    };

    CAttributeValues& Attributes() { return AttributeTable::Made(m_Attributes); }
    const CAttributeValues& ReadAttributes() const { return AttributeTable::Read(m_Attributes); }

    // Everything both constructors do after the base part has its register and id.
    void Initialise(CDocumentLayout* layout, CTextLine* parent);

    std::vector<std::unique_ptr<CGlyph>> m_Glyphs;
    CDocumentLayout* m_Layout = nullptr;
    std::unique_ptr<CAttributeValues> m_Attributes;
};

} // namespace Ostrel

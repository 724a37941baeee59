#pragma once
// CTextLine: the second text level, a line inside a text region, with its outline, an optional
// baseline, its text content (Unicode text, read-only plain text, confidence 0..1), its
// attributes, a text style map, a font style and the words it owns, in insertion order.
//
// The text content behaves as CTextContent says. Ids: the constructor without an id takes a new
// one from the layout's register; the one with an id uses it unchanged and registers nothing.
// Lines are copied with Clone only. The caller holds the document lock; additions and deletions
// of words are announced to the layout's listeners.
//
// Where the members live: TextLine.cpp holds construction, copies, the baseline and the word
// list; DocumentLayoutSearch.cpp FindWordOfPoint and FindWordOfLine; TextRetrieval.cpp
// RetrieveText; DocumentLayoutDeletion.cpp MoveGlyphsToTempWord.

#include "geometry/PointList.h"
#include "layout/AttributeTable.h"
#include "layout/Region.h"
#include "layout/TextContent.h"

#include <memory>
#include <vector>

namespace Ostrel {

class CDocumentLayout;
class CLayoutRegion;
class CRegionPoint;
class CWord;

// The attributes map, in map order; the confidence follows them in the map.
#define OSTREL_TEXT_LINE_ATTRIBUTES(ROW)                                                           \
    ROW(2412, "primaryLanguage", PrimaryLanguage, CStringParameter, "English")                     \
    ROW(2401, "PlainText", TextPlain, CStringParameter, "")

// The text style map, in map order.
#define OSTREL_TEXT_LINE_TEXT_STYLE(ROW)                                                           \
    ROW(2409, "fontFamily", FontFamily, CStringParameter, "")                                      \
    ROW(2410, "serif", Serif, CBoolParameter, false)                                               \
    ROW(2411, "monospace", Monospace, CBoolParameter, false)                                       \
    ROW(2404, "kerning", Kerning, CIntParameter, 0)                                                \
    ROW(2405, "fontSize", FontSize, CDoubleParameter, 0.0)                                         \
    ROW(2406, "textColour", TextColour, CStringParameter, "black")                                 \
    ROW(2408, "bgColour", BgColour, CStringParameter, "white")

// In neither map: reached through the accessors only.
#define OSTREL_TEXT_LINE_UNMAPPED(ROW)                                                             \
    ROW(2407, "reverseVideo", ReverseVideo, CBoolParameter, false)                                 \
    ROW(2413, "production", ProductionType, CStringParameter, "printed")                           \
    ROW(2414, "readingDirection", ReadingDirection, CStringParameter, "left-to-right")             \
    ROW(2415, "primaryScript", PrimaryScript, CStringParameter, "")                                \
    ROW(2416, "secondaryScript", SecondaryScript, CStringParameter, "")

class CTextLine : public CRegion, public CTextContent
{
public:
    // The bool is not used. Neither constructor adds the line to the parent or notifies.
    CTextLine(CDocumentLayout* layout, CLayoutRegion* parent, bool unused);
    CTextLine(CDocumentLayout* layout, CUniString id, CLayoutRegion* parent, bool unused);
    // Deletes the words and the baseline; nothing is announced to the layout.
    ~CTextLine() override;

    int GetTypeId() const override { return TYPE_TEXT_LINE; }

    OSTREL_LAZY_ATTRIBUTE_ACCESSORS(OSTREL_TEXT_LINE_ATTRIBUTES)
    OSTREL_LAZY_ATTRIBUTE_ACCESSORS(OSTREL_TEXT_LINE_TEXT_STYLE)
    OSTREL_LAZY_ATTRIBUTE_ACCESSORS(OSTREL_TEXT_LINE_UNMAPPED)

    // Each calls f(parameter) for the rows of one table in table order; the file reader and
    // writer take the PAGE attribute names from them. The const forms make no parameters.
    OSTREL_LAZY_ATTRIBUTE_VISITORS(OSTREL_TEXT_LINE_ATTRIBUTES, ForEachAttribute)
    OSTREL_LAZY_ATTRIBUTE_VISITORS(OSTREL_TEXT_LINE_TEXT_STYLE, ForEachTextStyle)
    OSTREL_LAZY_ATTRIBUTE_VISITORS(OSTREL_TEXT_LINE_UNMAPPED, ForEachUnmapped)

    // Whether the line's attribute parameters exist: they are made when one is set or the
    // parameters themselves are asked for, since most lines never have any.
    bool HasAttributes() const { return m_Attributes != nullptr; }

    // Null when the line has none; still owned by the line.
    CPointList* GetBaseline() const { return m_Baseline.get(); }
    // Deletes the current baseline and takes ownership of the given one; null removes the
    // baseline. Handing over the baseline already held keeps it.
    void SetBaseline(CPointList* baseline);

    // A new word with a new id, appended and announced; owned by the line.
    CWord* AddWord();
    // Appends the word (inserts it before index, when that is in the list), makes this line its
    // parent and announces it; the line takes ownership. Null is ignored.
    void AddWord(CWord* word, int index = -1);
    // AddWord(), then the word's outline becomes a copy of the line's outline.
    CWord* CreateInitialWord();
    // Room for count more words, so that adding them moves none (a reader that knows how many
    // come); changes nothing else.
    void ReserveWords(int count);
    // Announces the removal to the layout's listeners while the word is whole, then deletes it
    // with its glyphs; the later words move up. An index outside the list or a word that is
    // not in it changes nothing. With keepChildren the glyphs move first, last first, to the end
    // of the layout's temporary word.
    void DeleteWord(int index, bool keepChildren);
    void DeleteWord(CRegion* word, bool keepChildren);
    // Takes the word out without deleting it, announcing it or changing its parent; the caller
    // owns it from then on. An index outside the list or a word that is not in it changes
    // nothing.
    void RemoveWord(int index);
    void RemoveWord(CWord* word);
    int GetWordCount() const { return static_cast<int>(m_Words.size()); }
    // Null for an index outside the list.
    CWord* GetWord(int index) const;
    // True without words, and with one temporary word that has no glyphs.
    bool IsEmpty() const;
    // The layout's temporary line while it holds nothing: a save leaves it out.
    bool IsEmptyTemporary() const { return IsTemporary() && IsEmpty(); }

    // The line's own text (with useOwnText), else with fromChildren its words' texts joined by
    // single spaces in reading order, else with fromParent its line of the region's text.
    // messages (may be null) is emptied and then says why a text is incomplete or missing.
    CUniString RetrieveText(bool unicodeOnly, bool useOwnText, bool fromChildren, bool fromParent,
                            CUniString* messages, bool acceptIncomplete);

    // The index of the first word whose outline holds the point, a point on the outline not
    // included; otherwise that of this line's temporary word (the layout's temporary objects are
    // made when missing), or -1.
    short FindWordOfPoint(int x, int y);
    // The index of the word, not temporary, in which most points of the polyline fall (the one
    // hit first on equal counts); -1 for fewer than two points or no hit.
    short FindWordOfLine(const std::vector<CRegionPoint>& points);
    short FindWordOfLine(const CRegionPoint* points, int count);

    // A deep copy with this line's id (registered in layout's register when that does not hold
    // it yet), attributes, text content, font style, baseline and clones of the words, each
    // announced to layout's listeners; a cloned temporary word becomes layout's temporary word.
    // parent becomes its parent. The caller owns it and adds it to the parent.
    CTextLine* Clone(CDocumentLayout* layout, CLayoutRegion* parent);
    // Gives copy this line's attributes, text style, text content, font style, custom,
    // comments and user-defined element; not its id, outline, baseline or words.
    void CopyPropertiesTo(CTextLine* copy);

protected:
    // The attributes map: the attributes table and the confidence.
    void MakeParameters(CParameterMap* attributes) override;
    void MakeTextStyleParameters(CParameterMap* style) override;

private:
    struct CAttributeValues
    {
        CAttributeValues() { m_TextPlain.SetReadOnly(true); }
        OSTREL_ATTRIBUTE_VALUES(OSTREL_TEXT_LINE_ATTRIBUTES)
        OSTREL_ATTRIBUTE_VALUES(OSTREL_TEXT_LINE_TEXT_STYLE)
        OSTREL_ATTRIBUTE_VALUES(OSTREL_TEXT_LINE_UNMAPPED)
    };

    CAttributeValues& Attributes() { return AttributeTable::Made(m_Attributes); }
    const CAttributeValues& ReadAttributes() const { return AttributeTable::Read(m_Attributes); }

    // Everything both constructors do after the base part has its register and id.
    void Initialise(CDocumentLayout* layout, CLayoutRegion* parent);
    // Moves word's glyphs, last first, to the end of the layout's temporary word.
    void MoveGlyphsToTempWord(CWord* word);

    std::vector<std::unique_ptr<CWord>> m_Words;
    CDocumentLayout* m_Layout = nullptr;
    std::unique_ptr<CAttributeValues> m_Attributes;
    std::unique_ptr<CPointList> m_Baseline;
};

} // namespace Ostrel

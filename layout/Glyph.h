#pragma once
// CGlyph: the lowest text level, one glyph inside a word, with its outline, its text content
// (Unicode text, read-only plain text, confidence 0..1), its attributes, a text style map and a
// font style. It has no children.
//
// The text content behaves as CTextContent says. Ids: the constructor without an id takes a new
// one from the layout's register; the one with an id uses it unchanged and registers nothing.
// Glyphs are copied with Clone only. The caller holds the document lock.
//
// Where the members live: Glyph.cpp holds construction and copies; TextRetrieval.cpp
// RetrieveText.

#include "layout/AttributeTable.h"
#include "layout/Region.h"
#include "layout/TextContent.h"

namespace Ostrel {

class CDocumentLayout;
class CWord;

// The attributes map, in map order; the confidence follows them in the map.
#define OSTREL_GLYPH_ATTRIBUTES(ROW)                                                               \
    ROW(1301, "PlainText", TextPlain, CStringParameter, "")                                        \
    ROW(1303, "ligature", Ligature, CBoolParameter, false)                                         \
    ROW(1304, "symbol", Symbol, CBoolParameter, false)

// The text style map, in map order.
#define OSTREL_GLYPH_TEXT_STYLE(ROW)                                                               \
    ROW(1310, "fontFamily", FontFamily, CStringParameter, "")                                      \
    ROW(1311, "serif", Serif, CBoolParameter, false)                                               \
    ROW(1312, "monospace", Monospace, CBoolParameter, false)                                       \
    ROW(1306, "fontSize", FontSize, CDoubleParameter, 0.0)                                         \
    ROW(1307, "textColour", TextColour, CStringParameter, "black")                                 \
    ROW(1309, "bgColour", BgColour, CStringParameter, "white")

// In neither map: reached through the accessors only.
#define OSTREL_GLYPH_UNMAPPED(ROW)                                                                 \
    ROW(1308, "reverseVideo", ReverseVideo, CBoolParameter, false)                                 \
    ROW(1313, "production", ProductionType, CStringParameter, "printed")                           \
    ROW(1314, "script", Script, CStringParameter, "")

class CGlyph : public CRegion, public CTextContent
{
public:
    // The bool is not used. Neither constructor adds the glyph to the parent or notifies.
    CGlyph(CDocumentLayout* layout, CWord* parent, bool unused);
    CGlyph(CDocumentLayout* layout, CUniString id, CWord* parent, bool unused);
    ~CGlyph() override;

    int GetTypeId() const override { return TYPE_GLYPH; }

    OSTREL_LAZY_ATTRIBUTE_ACCESSORS(OSTREL_GLYPH_ATTRIBUTES)
    OSTREL_LAZY_ATTRIBUTE_ACCESSORS(OSTREL_GLYPH_TEXT_STYLE)
    OSTREL_LAZY_ATTRIBUTE_ACCESSORS(OSTREL_GLYPH_UNMAPPED)

    // Each calls f(parameter) for the rows of one table in table order; the file reader and
    // writer take the PAGE attribute names from them. The const forms make no parameters.
    OSTREL_LAZY_ATTRIBUTE_VISITORS(OSTREL_GLYPH_ATTRIBUTES, ForEachAttribute)
    OSTREL_LAZY_ATTRIBUTE_VISITORS(OSTREL_GLYPH_TEXT_STYLE, ForEachTextStyle)
    OSTREL_LAZY_ATTRIBUTE_VISITORS(OSTREL_GLYPH_UNMAPPED, ForEachUnmapped)

    // Whether the glyph's attribute parameters exist: they are made when one is set or the
    // parameters themselves are asked for, since most glyphs never have any.
    bool HasAttributes() const { return m_Attributes != nullptr; }

    // Set or clear the set flag without changing the value.
    void SetLigatureSet(bool isSet) { Attributes().m_Ligature.SetSet(isSet); }
    void SetSymbolSet(bool isSet) { Attributes().m_Symbol.SetSet(isSet); }

    // The glyph's own text (with useOwnText), else its character of the word's text in reading
    // order. messages (may be null) is emptied and then says why the text is missing.
    CUniString RetrieveText(bool unicodeOnly, bool useOwnText, CUniString* messages);

    // A copy with this glyph's id (registered in layout's register when that does not hold it
    // yet), outline, attributes, text content and font style, with parent as parent. The
    // caller owns it and adds it to the parent.
    CGlyph* Clone(CDocumentLayout* layout, CWord* parent);
    // Gives copy this glyph's attributes, text style, text content, font style, custom,
    // comments and user-defined element; not its id or outline.
    void CopyPropertiesTo(CGlyph* copy);

protected:
    // The attributes map: the attributes table and the confidence.
    void MakeParameters(CParameterMap* attributes) override;
    void MakeTextStyleParameters(CParameterMap* style) override;

private:
    struct CAttributeValues
    {
        CAttributeValues() { m_TextPlain.SetReadOnly(true); }
        OSTREL_ATTRIBUTE_VALUES(OSTREL_GLYPH_ATTRIBUTES)
        OSTREL_ATTRIBUTE_VALUES(OSTREL_GLYPH_TEXT_STYLE)
        OSTREL_ATTRIBUTE_VALUES(OSTREL_GLYPH_UNMAPPED)
    };

    // Everything both constructors do after the base part has its register and id.
    void Initialise(CWord* parent);
    CAttributeValues& Attributes() { return AttributeTable::Made(m_Attributes); }
    const CAttributeValues& ReadAttributes() const { return AttributeTable::Read(m_Attributes); }

    std::unique_ptr<CAttributeValues> m_Attributes;
};

} // namespace Ostrel

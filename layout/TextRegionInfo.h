#pragma once
// CTextRegionInfo: the attributes of a layout region of the text type, its own text content
// (Unicode text, read-only plain text, confidence 0..1), a text style map, a font style and the
// region's text lines, which it owns in insertion order.
//
// Like the other region infos it enters its parameters into the region's attributes map when it
// is made and takes them out again when it is destroyed, so it is made before the previous
// region info is deleted and deleted before its region. The text content behaves as
// CTextContent says. Copied with Clone only. The caller holds the document lock; additions and
// deletions of lines are announced to the layout's listeners.
//
// Where the members live: TextRegionInfo.cpp holds construction, copies and the line list;
// DocumentLayoutSearch.cpp FindTextLineOfPoint and FindTextLineOfLine; TextRetrieval.cpp
// RetrieveText; DocumentLayoutDeletion.cpp MoveWordsToTempLine.

#include "layout/RegionInfo.h"
#include "layout/TextContent.h"

#include <memory>
#include <vector>

namespace Ostrel {

class CDocumentLayout;
class CRegionPoint;
class CTextLine;

// The region's attributes map, in map order; the confidence follows them in the map.
#define OSTREL_TEXT_REGION_ATTRIBUTES(ROW)                                                         \
    ROW(1001, "orientation", Orientation, CDoubleParameter, 0.0)                                   \
    ROW(1002, "readingOrientation", ReadingOrientation, CDoubleParameter, 0.0)                     \
    ROW(1003, "readingDirection", ReadingDirection, CStringParameter, "left-to-right")             \
    ROW(1004, "leading", Leading, CIntParameter, 0)                                                \
    ROW(1005, "kerning", Kerning, CIntParameter, 0)                                                \
    ROW(1006, "fontSize", FontSize, CDoubleParameter, 0.0)                                         \
    ROW(1007, "type", TextType, CStringParameter, "paragraph")                                     \
    ROW(1008, "textColour", TextColour, CStringParameter, "black")                                 \
    ROW(1009, "reverseVideo", ReverseVideo, CBoolParameter, false)                                 \
    ROW(1010, "indented", Indented, CBoolParameter, false)                                         \
    ROW(1024, "align", Align, CStringParameter, "left")                                            \
    ROW(1011, "primaryLanguage", PrimaryLanguage, CStringParameter, "English")                     \
    ROW(1012, "secondaryLanguage", SecondaryLanguage, CStringParameter, "")                        \
    ROW(1014, "primaryScript", PrimaryScript, CStringParameter, "Latin")                           \
    ROW(1015, "secondaryScript", SecondaryScript, CStringParameter, "")                            \
    ROW(1016, "bgColour", BgColour, CStringParameter, "white")                                     \
    ROW(1020, "production", ProductionType, CStringParameter, "printed")                           \
    ROW(1017, "PlainText", TextPlain, CStringParameter, "")

// The text style map, in map order.
#define OSTREL_TEXT_REGION_TEXT_STYLE(ROW)                                                         \
    ROW(1021, "fontFamily", FontFamily, CStringParameter, "")                                      \
    ROW(1022, "serif", Serif, CBoolParameter, false)                                               \
    ROW(1023, "monospace", Monospace, CBoolParameter, false)

// In neither map: reached through the accessors only.
#define OSTREL_TEXT_REGION_UNMAPPED(ROW)                                                           \
    ROW(1025, "textLineOrder", TextLineOrder, CStringParameter, "top-to-bottom")

class CTextRegionInfo : public CRegionInfo, public CTextContent
{
public:
    // Builds the attributes of region, the layout region that will own this object, and
    // rebuilds its attributes map. With applyDefaults and a default values map present, the
    // attributes take the values of its parameters with the same ids.
    CTextRegionInfo(CDocumentLayout* layout, CRegion* region, bool applyDefaults);
    // Deletes the lines (nothing is announced to the layout) and takes the parameters out of
    // the region's attributes map where they are still in it.
    ~CTextRegionInfo() override;

    OSTREL_ATTRIBUTE_ACCESSORS(OSTREL_TEXT_REGION_ATTRIBUTES)
    OSTREL_ATTRIBUTE_ACCESSORS(OSTREL_TEXT_REGION_TEXT_STYLE)
    OSTREL_ATTRIBUTE_ACCESSORS(OSTREL_TEXT_REGION_UNMAPPED)

    // Each calls f(parameter) for the rows of one table in table order; the file reader and
    // writer take the PAGE attribute names from them.
    OSTREL_ATTRIBUTE_VISITORS(OSTREL_TEXT_REGION_ATTRIBUTES, ForEachAttribute)
    OSTREL_ATTRIBUTE_VISITORS(OSTREL_TEXT_REGION_TEXT_STYLE, ForEachTextStyle)
    OSTREL_ATTRIBUTE_VISITORS(OSTREL_TEXT_REGION_UNMAPPED, ForEachUnmapped)

    // A new line with a new id and the region as parent, appended and announced; owned here.
    CTextLine* AddTextLine();
    // Appends the line (inserts it before index, when that is in the list), makes the region its
    // parent and announces it; this object takes ownership. Null is ignored.
    void AddTextLine(CTextLine* line, int index = -1);
    // AddTextLine(), then the line's outline becomes a copy of the region's outline.
    CTextLine* CreateInitialTextLine();
    // Announces the removal to the layout's listeners while the line is whole, then deletes it
    // with its words and glyphs; the later lines move up. An index outside the list or a line
    // that is not in it changes nothing. With keepChildren the words move first, last first, to
    // the end of the layout's temporary text line.
    void DeleteTextLine(int index, bool keepChildren);
    void DeleteTextLine(CRegion* line, bool keepChildren);
    // Takes the line out without deleting it, announcing it or changing its parent; the caller
    // owns it from then on. An index outside the list or a line that is not in it changes
    // nothing.
    void RemoveTextLine(int index);
    void RemoveTextLine(CTextLine* line);
    int GetTextLineCount() const { return static_cast<int>(m_TextLines.size()); }
    // Null for an index outside the list.
    CTextLine* GetTextLine(int index) const;
    // True without lines, and with one temporary line that is empty itself.
    bool IsEmpty() const;

    // The region's own text (with useOwnText: Unicode, else unless unicodeOnly the plain text),
    // else its lines' texts top to bottom joined by "\r\n". messages (may be null) is emptied and
    // then says why a text is incomplete; an incomplete text is returned only with
    // acceptIncomplete, otherwise the empty text.
    CUniString RetrieveText(bool unicodeOnly, bool useOwnText, CUniString* messages,
                            bool acceptIncomplete);

    // The index of the first line whose outline holds the point, a point on the outline
    // included; otherwise that of this region's temporary line (the layout's temporary objects
    // are made when missing), or -1.
    short FindTextLineOfPoint(int x, int y);
    // The index of the line, not temporary, in which most points of the polyline fall (the one
    // hit first on equal counts); -1 for fewer than two points or no hit.
    short FindTextLineOfLine(const std::vector<CRegionPoint>& points);
    short FindTextLineOfLine(const CRegionPoint* points, int count);

    // A copy for newOwner, a layout region of the layout to copy into, which is to own it: the
    // attributes, text content, text style and font style, and with withLines clones of the
    // lines (their ids registered in that layout's register when it does not hold them yet),
    // each announced to that layout's listeners; a cloned temporary line becomes that layout's
    // temporary text line. Rebuilds newOwner's attributes map; this object is unchanged.
    CTextRegionInfo* Clone(CRegion* newOwner, bool withLines) override;

private:
    // Moves line's words, last first, to the end of the layout's temporary text line.
    void MoveWordsToTempLine(CTextLine* line);

    OSTREL_ATTRIBUTE_MEMBERS(OSTREL_TEXT_REGION_ATTRIBUTES)
    OSTREL_ATTRIBUTE_MEMBERS(OSTREL_TEXT_REGION_TEXT_STYLE)
    OSTREL_ATTRIBUTE_MEMBERS(OSTREL_TEXT_REGION_UNMAPPED)
    std::vector<std::unique_ptr<CTextLine>> m_TextLines;
    CDocumentLayout* m_Layout;
};

// The text region info of object when it is a layout region of the text type, otherwise null.
CTextRegionInfo* TextRegionInfoOf(CRegion* object);
// Whether object is a text region whose reading direction is set to "right-to-left" exactly:
// its words and glyphs are read rightmost first.
bool IsRightToLeftRegion(CRegion* object);

} // namespace Ostrel

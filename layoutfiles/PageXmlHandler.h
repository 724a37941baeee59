#pragma once
// CPageXmlHandler: reads a PAGE XML document (root element "PcGts") of any schema version into
// one new document layout: meta data, page, border and print space, regions of every type with
// their attributes and nested regions, text lines, words and glyphs with their text and styles,
// reading order, layers and relations.
//
// PAGE elements are recognised by their local name within the namespace of the root element, so
// a document that writes them with a prefix ("pc:Page") reads like one that does not. Elements
// and attributes of other names are skipped. Two rules depend on the schema version: outlines
// before 2013-07-15 are "Point" children, later ones the "points" attribute; reading orders up
// to 2010-01-12 follow the older grouping rules.
//
// Of several "TextEquiv" elements of an object the one with the lowest "index" is its text (without
// indices the first one); the others are alternatives the model does not hold. Every element the
// reading does not take into the layout (such alternatives, and the elements of newer versions
// that the model has no place for) is counted by name, so that the reader can tell what a save
// will leave out.

#include "layoutfiles/XmlHandler.h"

#include "foundation/SharedTexts.h"
#include "foundation/UniString.h"
#include "layout/LineBreaksAsRead.h"

#include <libxml/tree.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace Ostrel {

class CDocumentLayout;
class CFontStyle;
class CGlyph;
class CLayer;
class CLayoutRegion;
class CPointList;
class CReadingOrderElement;
class CReadingOrderGroup;
class CRegion;
class CRegionInfo;
class CRegionPointList;
class CTextLine;
class CTextRegionInfo;
class CWord;
class CXmlValidatorProvider;

class CPageXmlHandler : public CXmlHandler
{
public:
    // documentVersion: the provider's number of the document's schema version (-1 for one it
    // does not list). Without a provider every document is read by the 2013-07-15 rules.
    CPageXmlHandler(CUniString fileName, CMessages* messages, int documentVersion,
                    CXmlValidatorProvider* provider);

    // Appends one new layout. False, with a reader message, when the document holds a malformed
    // date or point; the layout is then incomplete.
    bool ParseDocument(CMsXmlNode* root, std::vector<CDocumentLayout*>* layouts) override;

    // The list of the objects (regions, nested ones included, text lines, words, glyphs, then
    // "BORDER" and "PRINTSPACE") that have a point outside the page of the layout's width and
    // height, with the file name; null when every outline lies inside.
    static std::unique_ptr<CUniString> CheckPolygons(CDocumentLayout* layout,
                                                     const CUniString& fileName);

    // After ParseDocument: the names of the elements that a save leaves out, each with its
    // count, in the order first met: those not read into the layout, empty ones too, and those
    // read but not written back (see LeaveOutUnwrittenReferences). The elements inside a counted
    // one are left out with it and not counted again. An attribute of a read element that was
    // never read, or that a save leaves out, is counted as "<element> attribute <name>".
    const std::vector<std::pair<CUniString, int>>& GetLeftOutElements() const { return m_LeftOut; }

private:
    // Whether node is the PAGE element of that name; a match counts as read.
    bool IsElement(CMsXmlNode* node, const char* name) const;
    // The same test without counting the element as read.
    bool IsNamed(CMsXmlNode* node, const char* name) const;
    void MarkRead(CMsXmlNode* node) const;
    // Marks element (read) whole when every element inside it, all the way down, was read:
    // the walk for left-out elements then passes it by. Called as an object's element is done,
    // while its nodes are still in the cache; false when something inside was left out.
    bool MarkWholeIfAllRead(xmlNodePtr element);
    void CountLeftOut(const CUniString& name);
    void CollectLeftOut(xmlNodePtr element);
    // Takes back the read mark of an element whose content a save cannot write after all, so that
    // it is counted as left out; the elements around it are no longer whole
    // (PageXmlHandlerLeftOut.cpp).
    void LeaveOut(xmlNodePtr element);
    // Leaves out the element of an object (null for the border and the print space) that a save
    // leaves out: its outline cannot be written (PageSaveRules.h), or it is an empty temporary
    // holder. The object is noted, so that references to it or to an object in it count too.
    void LeaveOutUnlessWritable(xmlNodePtr element, const CRegion* object, CPointList* outline,
                                bool emptyTemporary = false);
    // Once the page is read: leaves out the references that name no written object, the layers
    // left without one, the relations and user-defined content that name one, and a reading order
    // a save does not write.
    void LeaveOutUnwrittenReferences(CDocumentLayout* layout);
    bool IsRegionElement(CMsXmlNode* node) const;
    // Whether the element's id names one of the layout's temporary holding objects.
    static bool IsTemporaryId(CMsXmlNode* node);

    void ParseMetadata(CMsXmlNode* node, CDocumentLayout* layout);
    void ParsePage(CDocumentLayout* layout, CMsXmlNode* node);
    void ParseBorder(CMsXmlNode* node, CDocumentLayout* layout);
    void ParsePrintSpace(CMsXmlNode* node, CDocumentLayout* layout);
    // Throws CXmlParseException for a point without both coordinates.
    std::unique_ptr<CRegionPointList> ParseCoords(CMsXmlNode* node);
    // The same into an empty outline. An outline as read carries no modified mark, so that a
    // save writes it back as it stands until something changes it.
    void ParseCoords(CMsXmlNode* node, CRegionPointList* outline);
    void ReadPoints(CMsXmlNode* node, CRegionPointList* outline);
    // The element's outline becomes the object's.
    void ReadOutline(CMsXmlNode* node, CRegion* object);
    bool ParsePlainPoints(xmlAttrPtr attribute, CRegionPointList* outline);
    // Adds the point to outline and to the box around all points read.
    void AddPoint(CRegionPointList* outline, int x, int y);
    // Whether every point read lies on a page of that size.
    bool AllPointsWithin(int width, int height) const;

    // A new region that the caller owns, or null when the element was read into the layout's
    // temporary text region.
    std::unique_ptr<CLayoutRegion> ParseRegion(CDocumentLayout* layout, CMsXmlNode* node);
    void ParseNestedRegions(CDocumentLayout* layout, CLayoutRegion* region, CMsXmlNode* node);
    // A new region info for region (caller owns) with the attributes of the element's type.
    CRegionInfo* ParseTypeInfo(CLayoutRegion* region, CMsXmlNode* node, CDocumentLayout* layout);

    // Reads the element's attributes, lines and text into info.
    void ParseTextRegion(CTextRegionInfo* info, CMsXmlNode* node, CDocumentLayout* layout);
    void ParseTextLine(CDocumentLayout* layout, CTextRegionInfo* info, CMsXmlNode* node);
    void ParseWord(CMsXmlNode* node, CDocumentLayout* layout, CTextLine* line);
    // A new glyph of the word.
    void ParseGlyph(CMsXmlNode* node, CDocumentLayout* layout, CWord* word);
    void ParseFontStyle(CFontStyle* fontStyle, CMsXmlNode* node);
    template <typename Object>
    void ParseTextStyle(Object* object, CMsXmlNode* node);
    // Nothing for a null element.
    template <typename Object>
    void ParseTextEquiv(Object* object, xmlNodePtr element);
    // Of the "TextEquiv" child chosen so far (or null) and node, the one that holds the
    // object's text.
    xmlNodePtr MainTextEquiv(xmlNodePtr chosen, CMsXmlNode* node) const;
    // The text content of owner's element (name: the element's name, a literal); notes whether
    // the file wrote its line breaks as CR LF, and the text as read (m_LineBreaks).
    CUniString ReadText(CMsXmlNode* node, const void* owner, const char16_t* name);

    void ParseReadingOrder(CDocumentLayout* layout, CMsXmlNode* node);
    void ParseGroup(CDocumentLayout* layout, CMsXmlNode* node, CReadingOrderGroup* group);
    void ParseIndexedGroup(CDocumentLayout* layout, CMsXmlNode* node, CReadingOrderGroup* group);
    static void KeepRootGroupId(CMsXmlNode* node, CReadingOrderGroup* root);
    // The group's attributes and "UserDefined" element that the editor does not use, kept so
    // that a save writes them back.
    void KeepGroupContent(CMsXmlNode* node, CReadingOrderGroup* group);
    // The first "UserDefined" child of the element as XML text, empty when it has none; the
    // child counts as read.
    CUniString KeptUserDefined(CMsXmlNode* node);
    // Whether id is that of the group or of a group around it.
    static bool IsOwnGroupId(const CReadingOrderGroup* group, const CUniString& id);
    // Remembers an entry the group refused: its id is in the reading order already.
    void NoteLeftOutOrderEntry(CMsXmlNode* node, CReadingOrderElement* element,
                               CReadingOrderGroup* group);
    void ReportLeftOutOrderEntries();
    void ParseRelations(CDocumentLayout* layout, CMsXmlNode* node);
    void ParseLayers(CMsXmlNode* node, CDocumentLayout* layout);
    // A reference to the layer's own id is left out, with a line for it in leftOut.
    CLayer* ParseLayer(CMsXmlNode* node, CDocumentLayout* layout, CUniString& leftOut);

    // Seconds since 1970-01-01 UTC of a date "%Y-%m-%dT%H:%M:%S" taken as UTC; -1 when not even
    // the year can be read or the time lies before 1970.
    static std::int64_t ParseTime(CUniString text);

    // The provider's numbers of the two versions whose rules changed.
    int m_Version20100112;
    int m_Version20130715;
    int m_DocumentVersion;
    // The namespace of the root element; null for a document without one.
    const xmlChar* m_NameSpace = nullptr;
    // One line per reading order entry that was left out.
    CUniString m_LeftOutOrderEntries;
    // What names other objects, noted while reading for LeaveOutUnwrittenReferences: a reference
    // element or attribute with the id it names.
    template <typename Node>
    struct Reference
    {
        Node node;
        CUniString id;
    };
    struct RelationEnds
    {
        xmlNodePtr element;
        CUniString first;
        CUniString second;
    };
    // The objects a save leaves out, noted while reading.
    std::set<const CRegion*> m_LeftOutObjects;
    xmlNodePtr m_ReadingOrder = nullptr;
    std::vector<Reference<xmlNodePtr>> m_OrderReferences;
    std::vector<Reference<xmlAttrPtr>> m_GroupReferences;
    std::vector<std::pair<xmlNodePtr, std::vector<Reference<xmlNodePtr>>>> m_LayerReferences;
    std::vector<RelationEnds> m_Relations;
    std::vector<xmlNodePtr> m_UserDefined;
    // The elements read into the layout, and after the reading those left out.
    std::vector<std::pair<CUniString, int>> m_LeftOut;
    // Whether a text of the file wrote a line break as CR LF.
    bool m_CrLf = false;
    // Each text's line breaks as the file wrote them, handed to the layout when it is read.
    CLineBreaksAsRead m_LineBreaks;
    // The box around every point read: an outline can lie off the page only when the box does.
    int m_LeftMost = INT_MAX;
    int m_TopMost = INT_MAX;
    int m_RightMost = INT_MIN;
    int m_BottomMost = INT_MIN;
    // Glyphs' texts are mostly a letter or two, met again and again: each object holding one
    // shares its string instead of keeping a copy of its own. At most this many different ones.
    static constexpr std::size_t MOST_SHORT_TEXTS = 4096;
    CSharedTexts m_ShortTexts{MOST_SHORT_TEXTS};
    // Its address marks an element whole (see MarkWholeIfAllRead); an element read but not
    // whole carries the handler's own address.
    char m_WholeMark = 0;
};

} // namespace Ostrel

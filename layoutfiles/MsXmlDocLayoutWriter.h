#pragma once
// CMsXmlDocLayoutWriter: writes one document layout as a PAGE XML file of schema version
// 2013-07-15, in the namespace of the host the layout was read with, or of the new-document host
// (CPageNamespace). The whole document is built in memory, optionally validated, and only then saved
// (to a temporary file in the target's folder that replaces the target), so a refused or failed
// save leaves the previous file as it was.
//
// Writing changes the layout: every written outline and baseline is simplified in place, a
// one-point baseline is widened to the outline's width, a missing creation time becomes the time
// of writing (a creation time as read is written as read), the last-change time becomes the time of writing and the document file location
// becomes the file name.
//
// An object whose outline keeps fewer than two distinct points cannot be written: it is left out
// with everything below it (a region also with its nested regions), and so is a baseline, a
// border or a print space that keeps fewer than two; the references of the reading order, the
// layers and the relations to a left-out object are left out with it, and so are those to an id
// that no object of the layout holds (files of newer versions, read unvalidated, carry such
// references), so the file stays valid.
// Each such omission is told in GetOmissions; the save itself goes on. A text that holds a
// character XML does not allow (a control character, a lone surrogate, U+FFFE or U+FFFF) refuses
// the whole save, with the reason in GetErrorMsg.
//
// Runs on the caller's thread, which keeps the layout from changing during the call. No state
// is kept between calls but the messages of the last one.

#include "foundation/UniString.h"
#include "foundation/UniStringHash.h"
#include "layoutfiles/DocLayoutWriter.h"

#include <QByteArray>

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace Ostrel {

class CAdvertRegionInfo;
class CChartRegionInfo;
class CChemRegionInfo;
class CFontStyle;
class CGlyph;
class CGraphicRegionInfo;
class CImageRegionInfo;
class CLayoutRegion;
class CLineBreaksAsRead;
class CLineDrawingRegionInfo;
class CMathsRegionInfo;
class CMsXmlNode;
class CMusicRegionInfo;
class CPointList;
class CReadingOrder;
class CReadingOrderGroup;
class CRegion;
class CRelations;
class CSeparatorRegionInfo;
class CTableRegionInfo;
class CTextLine;
class CTextRegionInfo;
class CValidator;
class CWord;

class CMsXmlDocLayoutWriter : public CDocLayoutWriter
{
public:
    CMsXmlDocLayoutWriter();
    // validator: checks the document when WriteDocLayout is asked to validate; not owned, may
    // be null (then nothing is validated).
    explicit CMsXmlDocLayoutWriter(CValidator* validator);
    ~CMsXmlDocLayoutWriter() override;
    CMsXmlDocLayoutWriter(const CMsXmlDocLayoutWriter&) = delete;
    CMsXmlDocLayoutWriter& operator=(const CMsXmlDocLayoutWriter&) = delete;

    // Builds the document, validates it when validate is set and there is a validator, and
    // saves it to fileName (UTF-8). True when the file was saved. False, with the reason in
    // GetErrorMsg, for a null layout or file name, a text XML does not allow, or a failed
    // save. When the validator rejects the document, "XML schema not valid!" goes to the
    // standard error stream, GetErrorMsg holds the validator's reason, nothing is written and
    // CXmlParseException "Invalid XML!" is thrown.
    bool WriteDocLayout(CDocumentLayout* layout, const char* fileName, bool validate) override;
    // The bytes WriteDocLayout would save to fileName, without validation, into bytes; nothing is
    // saved. False, with the reason in GetErrorMsg, where WriteDocLayout would refuse the layout;
    // false with GetErrorMsg empty when memory ran out.
    bool GetDocLayoutBytes(CDocumentLayout* layout, const char* fileName, QByteArray& bytes);

    // Why the last WriteDocLayout did not save; empty after a save.
    CUniString GetErrorMsg() const { return m_ErrorMsg; }
    // What the last WriteDocLayout left out of the file, one sentence per object.
    const std::vector<CUniString>& GetOmissions() const { return m_Omissions; }

    // The element writers. Each writes under node, the element that will hold what it writes.

    // "Relations" with one "Relation" per record; nothing for null or no relations.
    void writeRelations(CRelations* relations, CMsXmlNode* node);
    // "Layers" with the layers that name at least one region; nothing when none does.
    void writeLayerNode(CDocumentLayout* layout, CMsXmlNode* node);
    // One region element with its outline, nested regions and the content of its type.
    void writeRegionNode(CLayoutRegion* region, CMsXmlNode* node);
    // Sets "points" on node; a list changed since it was read or saved (CPointList::IsModified)
    // is simplified in place first, one as read is written as it stands. False, with no
    // attribute, for null or fewer than two distinct points.
    bool writeCoords(CPointList* list, CMsXmlNode* node);
    // A text region's attributes on node, its text lines, "TextEquiv" and "TextStyle".
    void writeTextRegionNode(CTextRegionInfo* info, CMsXmlNode* node);
    // The font-style flags that are set, on the "TextStyle" element node.
    void writeFontStyle(CFontStyle* fontStyle, CMsXmlNode* node);
    void writeTextLineNode(CTextLine* line, CMsXmlNode* node);
    // Widens a one-point baseline inside the horizontal extent of the line's outline with the
    // outline's left and right edge at the point's height. The model keeps the new points.
    static void CheckBaselineForCompleteness(CTextLine* line, CPointList* baseline);
    void writeWordNode(CWord* word, CMsXmlNode* node);
    void writeGlyphNode(CGlyph* glyph, CMsXmlNode* node);

    // The type attributes of a region, on its element node, each when set.
    void writeImageRegionNode(CImageRegionInfo* info, CMsXmlNode* node);
    void writeLineDrawingRegionNode(CLineDrawingRegionInfo* info, CMsXmlNode* node);
    void writeGraphicRegionNode(CGraphicRegionInfo* info, CMsXmlNode* node);
    void writeTableRegionNode(CTableRegionInfo* info, CMsXmlNode* node);
    void writeChartRegionNode(CChartRegionInfo* info, CMsXmlNode* node);
    void writeSeparatorRegionNode(CSeparatorRegionInfo* info, CMsXmlNode* node);
    void writeMathsRegionNode(CMathsRegionInfo* info, CMsXmlNode* node);
    void writeChemRegionNode(CChemRegionInfo* info, CMsXmlNode* node);
    void writeMusicRegionNode(CMusicRegionInfo* info, CMsXmlNode* node);
    void writeAdvertRegionNode(CAdvertRegionInfo* info, CMsXmlNode* node);

    // "ReadingOrder" under the "Page" node, from a copy of the order without its empty groups;
    // nothing when no element is left. The model's reading order is not changed.
    void writeReadingOrder(CReadingOrder* order, CMsXmlNode* node);
    // The group's caption and children, on the group's element node.
    void writeReadingOrderOrderedGroup(CReadingOrderGroup* group, CMsXmlNode* node);
    void writeReadingOrderUnorderedGroup(CReadingOrderGroup* group, CMsXmlNode* node);

private:
    // WriteDocLayout, or GetDocLayoutBytes where bytes is given.
    bool Write(CDocumentLayout* layout, const char* fileName, bool validate, QByteArray* bytes);
    template <typename Value>
    void WriteIfSet(CMsXmlNode* node, const char16_t* name, bool isSet, const Value& value);
    // The parameter under its own name when it is set.
    template <typename Parameter>
    void WriteParameter(CMsXmlNode* node, const Parameter& parameter);
    // Each set attribute of a region info's table, in table order.
    template <typename Info>
    void WriteTableAttributes(Info* info, CMsXmlNode* node);
    // Each set attribute of a text object's tables that belongs on its own element (not in
    // "TextEquiv" or "TextStyle"), in table order.
    template <typename Object>
    void WriteOwnAttributes(Object* object, CMsXmlNode* node);
    void WriteCustomAndComments(CRegion* object, CMsXmlNode* node);
    // The region's element under node with its id, custom, comments and outline; null, with the
    // element taken out again and the omission told, when the outline cannot be written.
    CMsXmlNode* AddRegionElement(CLayoutRegion* region, CMsXmlNode* node);
    // The attributes and content of the region's type on its element.
    void WriteRegionTypeContent(CLayoutRegion* region, CMsXmlNode* element);
    template <typename Object>
    void WriteTextEquiv(Object* object, CMsXmlNode* node);
    template <typename Object>
    void WriteTextStyle(Object* object, CMsXmlNode* node);
    template <typename Info>
    void WriteColourAndOrientation(Info* info, CMsXmlNode* node);
    void WriteReadingOrderGroup(CReadingOrderGroup* group, CMsXmlNode* node, bool ordered);
    // The group's attributes that the editor keeps for it without using them; a reference among
    // them to an id that is not written is left out (and told), as the file would be invalid.
    void WriteOtherGroupAttributes(CReadingOrderGroup* group, CMsXmlNode* node);
    // Appends the "UserDefined" element a file gave the owner, kept as XML text; content that does
    // not parse or names an object that is not written is left out, and told.
    void WriteUserDefined(CMsXmlNode* node, const CUniString& xml, const QString& owner);
    void WriteMetadata(CDocumentLayout* layout, CMsXmlNode* root, std::int64_t now);
    void WritePage(CDocumentLayout* layout, const CUniString& fileName, CMsXmlNode* root);
    // Border or print space; left out (and told) when its outline keeps fewer than two points.
    void WritePageOutline(CPointList* outline, const char16_t* element, const char16_t* what,
                          CMsXmlNode* page);

    // Sets the attribute when value holds only characters XML allows; otherwise records the
    // refusal (the first one) and sets nothing.
    void AddString(CMsXmlNode* node, const char16_t* name, const CUniString& value);
    // A child element holding text, under the same check (a refused text leaves the element
    // empty). A text of owner (an object, the layout, or null) that is as the file gave it
    // goes back with the line breaks it was read with (CDocumentLayout::GetLineBreaksAsRead);
    // another text's CR LF line breaks are written as LF unless the layout keeps CR LF
    // (CDocumentLayout::HasCrLfLineBreaks).
    void AddTextElement(CMsXmlNode* parent, const char16_t* name, const CUniString& text,
                        const void* owner = nullptr);
    // writeCoords on a new "Coords" element under node, which the caller takes out again when
    // this is false.
    bool WriteCoordsElement(CPointList* list, CMsXmlNode* node);

    CValidator* m_Validator = nullptr;
    CUniString m_ErrorMsg;
    // While a page is written: whether its texts keep CR LF line breaks, and the line breaks of
    // its texts as read (borrowed from the layout).
    bool m_CrLf = false;
    const CLineBreaksAsRead* m_LineBreaks = nullptr;
    std::vector<CUniString> m_Omissions;
    // Whether a reference to id may be written: an object of the layout has it and is written.
    bool IsWritten(const CUniString& id) const;
    // Why a reference to id, which is not written, was left out.
    QString LeftOutReason(const CUniString& id) const;

    // While a page is written: the ids of the objects that are left out, and of all objects.
    std::unordered_set<CUniString, CUniStringHash> m_LeftOut;
    std::unordered_set<CUniString, CUniStringHash> m_Present;
    // While a page is written: the ids of the reading-order groups and layers written, which a
    // relation may name as well.
    std::unordered_set<CUniString, CUniStringHash> m_WrittenGroupsAndLayers;
};

} // namespace Ostrel

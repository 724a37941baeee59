#include "layoutfiles/PageXmlHandler.h"

#include "foundation/Diagnostics.h"
#include "foundation/Exceptions.h"
#include "foundation/ExtraString.h"
#include "foundation/MsXmlNode.h"
#include "foundation/Parameter.h"
#include "foundation/XmlValidatorProvider.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/FontStyle.h"
#include "layout/Glyph.h"
#include "layout/Layer.h"
#include "layout/LayoutRegion.h"
#include "layout/ReadingOrder.h"
#include "layout/RegionInfo.h"
#include "layout/Relation.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "layoutfiles/LayoutObjects.h"
#include "layoutfiles/Message.h"
#include "layoutfiles/PageAttributePlace.h"
#include "layoutfiles/PageSaveRules.h"
#include "layoutfiles/PointElementFold.h"

#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

namespace Ostrel {

namespace {

// Texts up to this many bytes of UTF-8 are shared (a glyph's letter, a ligature, a short word).
constexpr std::size_t SHORT_TEXT_BYTES = 8;

// The child elements of an element for a range-for. Each is wrapped on the stack while it is
// visited and the wrapper is gone at the next step, so a walk over a page puts no wrapper per
// element on the heap; keep the element (GetNodeObject), not the wrapper, beyond its step.
class ChildElements
{
public:
    explicit ChildElements(CMsXmlNode* node) : m_Parent(node->GetNodeObject()) {}

    class Iterator
    {
    public:
        explicit Iterator(xmlNodePtr node) { Visit(node); }
        CMsXmlNode* operator*() { return &*m_Wrapper; }
        Iterator& operator++()
        {
            Visit(m_Element->next);
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_Element != other.m_Element; }

    private:
        void Visit(xmlNodePtr node)
        {
            while (node && node->type != XML_ELEMENT_NODE)
                node = node->next;
            m_Element = node;
            if (node)
                m_Wrapper.emplace(node, node->doc);
            else
                m_Wrapper.reset();
        }

        xmlNodePtr m_Element = nullptr;
        std::optional<CMsXmlNode> m_Wrapper;
    };

    Iterator begin() const { return Iterator(m_Parent ? m_Parent->children : nullptr); }
    Iterator end() const { return Iterator(nullptr); }

private:
    xmlNodePtr m_Parent;
};

// The refusal of an outline with an incomplete point: names the object that holds it, with its
// id and line, so that the user can find it.
CXmlParseException MissingCoordPoint(CMsXmlNode* coords)
{
    const xmlNodePtr element = coords->GetNodeObject();
    const xmlNodePtr owner = element->parent;
    CUniString text("Missing coord point");
    if (owner && owner->type == XML_ELEMENT_NODE) {
        text.Append(" in the outline of ");
        text.Append(QString::fromUtf8(reinterpret_cast<const char*>(owner->name)));
        if (xmlChar* id = xmlGetProp(owner, reinterpret_cast<const xmlChar*>("id"))) {
            text.Append(" \"");
            text.Append(QString::fromUtf8(reinterpret_cast<const char*>(id)));
            text.Append("\"");
            xmlFree(id);
        }
    }
    text.Append(", line ");
    text.Append(int(xmlGetLineNo(element)));
    return CXmlParseException(text);
}

// xs:boolean: "true" and "1" are true (surrounding blanks allowed), everything else false.
bool ReadBool(CMsXmlNode* node, const CUniString& name)
{
    const QString value = node->GetAttribute(name).trimmed();
    return value == QLatin1String("true") || value == QLatin1String("1");
}

// A parameter takes the value of the attribute of its name when the element has one; an absent
// attribute leaves its value and set flag alone.
void ReadParameter(CMsXmlNode* node, CStringParameter& parameter)
{
    const CUniString name = parameter.GetName();
    if (node->HasAttribute(name))
        parameter.SetValue(node->GetAttribute(name));
}

void ReadParameter(CMsXmlNode* node, CIntParameter& parameter)
{
    const CUniString name = parameter.GetName();
    if (node->HasAttribute(name))
        parameter.SetValue(node->GetIntAttribute(name));
}

void ReadParameter(CMsXmlNode* node, CDoubleParameter& parameter)
{
    const CUniString name = parameter.GetName();
    if (node->HasAttribute(name))
        parameter.SetValue(node->GetDoubleAttribute(name));
}

void ReadParameter(CMsXmlNode* node, CBoolParameter& parameter)
{
    const CUniString name = parameter.GetName();
    if (node->HasAttribute(name))
        parameter.SetValue(ReadBool(node, name));
}

// A new region info of the type (caller owns) with the element's attributes of its table.
template <typename Info>
CRegionInfo* ReadTypeInfo(CLayoutRegion* region, CMsXmlNode* node)
{
    auto* info = new Info(region, false);
    info->ForEachAttribute([node](auto& parameter) { ReadParameter(node, parameter); });
    return info;
}

CRegionInfo* ReadNoiseInfo(CLayoutRegion* region, CMsXmlNode*)
{
    return new CNoiseRegionInfo(region);
}

// The frame region of the older versions is a graphic region with no attributes set.
CRegionInfo* ReadFrameInfo(CLayoutRegion* region, CMsXmlNode*)
{
    return new CGraphicRegionInfo(region, false);
}

CRegionInfo* ReadUnknownInfo(CLayoutRegion* region, CMsXmlNode*)
{
    return new CUnknownRegionInfo(region);
}

// The names (UTF-8) of the parameters of a text object's tables that Carries picks; they are the
// same for every object of the type.
template <bool (*Carries)(const CUniString&), typename Object>
const std::vector<QByteArray>& CarriedNames(const Object* object)
{
    static const std::vector<QByteArray> names = [object] {
        std::vector<QByteArray> picked;
        PageAttributePlace::ForEachTableParameter(object, [&picked](const auto& parameter) {
            const CUniString name = parameter.GetName();
            if (Carries(name))
                picked.push_back(name.toUtf8());
        });
        return picked;
    }();
    return names;
}

// Whether the element carries an attribute of one of names (by its local name: a prefixed one is
// then looked up by its whole name).
bool CarriesAnyOf(xmlNodePtr element, const std::vector<QByteArray>& names)
{
    for (xmlAttrPtr attribute = element ? element->properties : nullptr; attribute;
         attribute = attribute->next) {
        const QByteArrayView name(reinterpret_cast<const char*>(attribute->name));
        if (std::find(names.begin(), names.end(), name) != names.end())
            return true;
    }
    return false;
}

// The parameters of a text object's tables that the element carries, picked by their names.
// Most elements carry none: their few attributes are matched against the table's names first,
// and the object's parameters are made only when one matches.
template <bool (*Carries)(const CUniString&), typename Object>
void ReadTableParameters(CMsXmlNode* node, Object* object)
{
    if (!CarriesAnyOf(node->GetNodeObject(),
                      CarriedNames<Carries>(static_cast<const Object*>(object))))
        return;
    PageAttributePlace::ForEachTableParameter(object, [node](auto& parameter) {
        if (Carries(parameter.GetName()))
            ReadParameter(node, parameter);
    });
}

// "custom" and "comments", which every object carries.
void ReadCustomAndComments(CMsXmlNode* node, CRegion* object)
{
    if (node->HasAttribute("custom"))
        object->SetCustomField(node->GetAttribute("custom"));
    if (node->HasAttribute("comments"))
        object->SetComments(node->GetAttribute("comments"));
}

// The attributes of a line's, word's or glyph's own element: its table's, then "custom" and
// "comments". Most such elements carry only their id, which one look at their attributes tells.
template <typename Object>
void ReadOwnAttributes(CMsXmlNode* node, Object* object)
{
    static const std::vector<QByteArray> NOTES = {"custom", "comments"};
    ReadTableParameters<&PageAttributePlace::IsOnOwnElement>(node, object);
    if (CarriesAnyOf(node->GetNodeObject(), NOTES))
        ReadCustomAndComments(node, object);
}

// The region elements in the order they are tested, with the region type each gives and the
// reader of its type's attributes (the text region's needs the handler).
struct RegionElement
{
    const char* name;
    int type;
    CRegionInfo* (*readInfo)(CLayoutRegion* region, CMsXmlNode* node);
};

constexpr RegionElement REGION_ELEMENTS[] = {
    {"TextRegion", CLayoutRegion::TYPE_TEXT, nullptr},
    {"ImageRegion", CLayoutRegion::TYPE_IMAGE, &ReadTypeInfo<CImageRegionInfo>},
    {"LineDrawingRegion", CLayoutRegion::TYPE_LINEART, &ReadTypeInfo<CLineDrawingRegionInfo>},
    {"GraphicRegion", CLayoutRegion::TYPE_GRAPHIC, &ReadTypeInfo<CGraphicRegionInfo>},
    {"TableRegion", CLayoutRegion::TYPE_TABLE, &ReadTypeInfo<CTableRegionInfo>},
    {"ChartRegion", CLayoutRegion::TYPE_CHART, &ReadTypeInfo<CChartRegionInfo>},
    {"SeparatorRegion", CLayoutRegion::TYPE_SEPARATOR, &ReadTypeInfo<CSeparatorRegionInfo>},
    {"MathsRegion", CLayoutRegion::TYPE_MATHS, &ReadTypeInfo<CMathsRegionInfo>},
    {"NoiseRegion", CLayoutRegion::TYPE_NOISE, &ReadNoiseInfo},
    {"FrameRegion", CLayoutRegion::TYPE_GRAPHIC, &ReadFrameInfo},
    {"AdvertRegion", CLayoutRegion::TYPE_ADVERT, &ReadTypeInfo<CAdvertRegionInfo>},
    {"ChemRegion", CLayoutRegion::TYPE_CHEM, &ReadTypeInfo<CChemRegionInfo>},
    {"MusicRegion", CLayoutRegion::TYPE_MUSIC, &ReadTypeInfo<CMusicRegionInfo>},
    {"UnknownRegion", CLayoutRegion::TYPE_UNKNOWN, &ReadUnknownInfo},
};

// Reads a decimal field as the C library's "%d" would (leading blanks, optional sign, digits),
// moving text past it; false when there are no digits or the value does not fit an int.
bool ScanInt(const char*& text, int& value)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    const char* start = text;
    if (*start == '+' && *++start == '-')
        return false;
    const auto [last, error] = std::from_chars(start, start + std::strlen(start), value);
    if (error != std::errc())
        return false;
    text = last;
    return true;
}

bool ScanChar(const char*& text, char c)
{
    if (*text != c)
        return false;
    ++text;
    return true;
}

// The offset from UTC, in seconds, of a zone designator at text ("Z", "+hh:mm" or "-hh:mm"),
// after an optional fraction of a second; 0 when there is none or it is malformed.
int ScanZoneOffset(const char* text)
{
    if (*text == '.') {
        do
            ++text;
        while (*text >= '0' && *text <= '9');
    }
    const char sign = *text;
    if (sign != '+' && sign != '-')
        return 0;
    const auto digit = [text](int i) { return text[i] >= '0' && text[i] <= '9'; };
    if (!digit(1) || !digit(2) || text[3] != ':' || !digit(4) || !digit(5))
        return 0;
    const int hours = (text[1] - '0') * 10 + (text[2] - '0');
    const int minutes = (text[4] - '0') * 10 + (text[5] - '0');
    if (hours > 14 || minutes > 59)
        return 0;
    const int offset = (hours * 60 + minutes) * 60;
    return sign == '-' ? -offset : offset;
}

void AppendEntry(CUniString& list, const CUniString& entry)
{
    if (!list.isEmpty())
        list.Append(", ");
    list.Append(entry);
}

bool HasPointOutside(const CPointList* outline, int width, int height)
{
    if (!outline)
        return false;
    for (CRegionPoint* p = outline->GetHeadPoint(); p; p = p->GetNextPoint()) {
        if (p->GetX() < 0 || p->GetX() >= width || p->GetY() < 0 || p->GetY() >= height)
            return true;
    }
    return false;
}

// A line, word or glyph made as its parent's Add method makes it (add hands it to the parent),
// but registered once, under the file's id: the register's counter still moves on as for the new
// id that the Add method takes first, so the ids given out later, and the renames of colliding
// ids, are the same.
template <typename Child, typename Parent, typename Add>
Child* AddUnderFileId(const CUniString& id, CDocumentLayout* layout, Parent* parent, Add add)
{
    layout->GetIdRegister()->SkipValidId();
    auto* child = new Child(layout, CUniString(), parent, false);
    add(child);
    child->SetId(id, true);
    return child;
}

// Reserves in the register every "id" of the elements from element down: an id given out while
// the file is read (a substitute for a clash, the id of an element without one) must not be one
// that an element read later holds, or that element would be renamed as well, and the references
// to it would name the wrong object.
void ReserveFileIds(xmlNodePtr element, CIdRegister<void*>* idRegister)
{
    xmlNodePtr node = element;
    while (node) {
        if (node->type == XML_ELEMENT_NODE) {
            if (const xmlAttrPtr id = xmlHasNsProp(node, BAD_CAST "id", nullptr);
                id && id->children && id->children->content) {
                idRegister->ReserveId(
                    QString::fromUtf8(reinterpret_cast<const char*>(id->children->content)));
            }
            if (node->children) {
                node = node->children;
                continue;
            }
        }
        while (node && node != element && !node->next)
            node = node->parent;
        node = node && node != element ? node->next : nullptr;
    }
}

// The number of elements directly inside element: room enough for the children made of them.
int CountChildElements(xmlNodePtr element)
{
    int count = 0;
    for (xmlNodePtr child = element ? element->children : nullptr; child; child = child->next)
        count += child->type == XML_ELEMENT_NODE ? 1 : 0;
    return count;
}

} // namespace

CPageXmlHandler::CPageXmlHandler(CUniString fileName, CMessages* messages, int documentVersion,
                                 CXmlValidatorProvider* provider)
    : CXmlHandler(std::move(fileName), messages)
{
    if (provider) {
        m_Version20100112 = provider->GetVersionNumber("2010-01-12");
        m_Version20130715 = provider->GetVersionNumber("2013-07-15");
        m_DocumentVersion = documentVersion;
    } else {
        m_Version20100112 = 2;
        m_Version20130715 = 4;
        m_DocumentVersion = 4;
    }
}

bool CPageXmlHandler::IsElement(CMsXmlNode* node, const char* name) const
{
    if (!IsNamed(node, name))
        return false;
    MarkRead(node);
    return true;
}

// The element's application pointer marks it as read by this handler: the document is the
// handler's for the whole read and nothing else uses the pointer.
void CPageXmlHandler::MarkRead(CMsXmlNode* node) const
{
    if (const xmlNodePtr element = node->GetNodeObject())
        element->_private = const_cast<CPageXmlHandler*>(this);
}

bool CPageXmlHandler::IsNamed(CMsXmlNode* node, const char* name) const
{
    const xmlNodePtr element = node->GetNodeObject();
    if (!element || element->type != XML_ELEMENT_NODE || !xmlStrEqual(element->name, BAD_CAST name))
        return false;
    const xmlChar* nameSpace = element->ns ? element->ns->href : nullptr;
    if (!nameSpace || !m_NameSpace)
        return nameSpace == m_NameSpace;
    return xmlStrEqual(nameSpace, m_NameSpace);
}

bool CPageXmlHandler::IsTemporaryId(CMsXmlNode* node)
{
    return CRegion::HasTemporarySuffix(node->GetAttribute("id"));
}

bool CPageXmlHandler::IsRegionElement(CMsXmlNode* node) const
{
    for (const RegionElement& region : REGION_ELEMENTS) {
        if (IsElement(node, region.name))
            return true;
    }
    return false;
}

bool CPageXmlHandler::ParseDocument(CMsXmlNode* root, std::vector<CDocumentLayout*>* layouts)
{
    auto* layout = new CDocumentLayout();
    layouts->push_back(layout);

    const xmlNodePtr rootElement = root->GetNodeObject();
    m_NameSpace = rootElement && rootElement->ns ? rootElement->ns->href : nullptr;

    MarkRead(root);
    m_LeftOutObjects.clear();
    m_ReadingOrder = nullptr;
    m_OrderReferences.clear();
    m_GroupReferences.clear();
    m_LayerReferences.clear();
    m_Relations.clear();
    m_UserDefined.clear();
    ReserveFileIds(rootElement, layout->GetIdRegister());
    const CUniString pageId = root->GetAttribute("pcGtsId");
    if (!pageId.isEmpty())
        layout->SetGtsId(pageId);

    try {
        for (CMsXmlNode* child : ChildElements(root)) {
            if (IsElement(child, "Metadata"))
                ParseMetadata(child, layout);
            else if (IsElement(child, "Page"))
                ParsePage(layout, child);
        }
    } catch (const CXmlParseException& exception) {
        layout->GetIdRegister()->ReleaseReservedIds();
        CUniString reason = exception.GetMsg();
        const bool endsLine = reason.endsWith(QLatin1Char('\n'));
        CDiagnostics::Print(CDiagnostics::Stream::Error,
                            reason.toStdString() + (endsLine ? "" : "\n"));
        CUniString description("The document could not be read: ");
        description.Append(reason);
        description.Append("\n\n  Document: ");
        description.Append(m_FileName);
        m_Messages->Add(new CMessage(CMessage::ID_READING_FAILED, CMessage::TYPE_ERROR,
                                     "Document not read", description));
        return false;
    }

    // The full check walks every outline again; it is needed only when some point read lies off
    // the page.
    std::unique_ptr<CUniString> outside;
    if (!AllPointsWithin(layout->GetWidth(), layout->GetHeight()))
        outside = CheckPolygons(layout, m_FileName);
    if (outside)
        m_Messages->Add(new CMessage(CMessage::ID_POLYGON_OUT_OF_BOUNDS, CMessage::TYPE_WARNING,
                                     "Polygon out of bounds", *outside));

    layout->GetIdRegister()->ReleaseReservedIds();
    ReportIdCollisions(layout);
    layout->SetCrLfLineBreaks(m_CrLf);
    layout->SetLineBreaksAsRead(std::exchange(m_LineBreaks, CLineBreaksAsRead()));
    m_LeftOut.clear();
    LeaveOutUnwrittenReferences(layout);
    CollectLeftOut(rootElement);
    return true;
}

namespace {

// Whether a save leaves the attribute out: the reader never asked for it. The schema location
// is the writer's own.
bool IsLeftOutAttribute(xmlAttrPtr attribute)
{
    static const xmlChar xsi[] = "http://www.w3.org/2001/XMLSchema-instance";
    return !CMsXmlNode::IsAttributeAsked(attribute)
           && !(attribute->ns && xmlStrEqual(attribute->ns->href, xsi));
}

bool HasLeftOutAttribute(xmlNodePtr element)
{
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
        if (IsLeftOutAttribute(attribute))
            return true;
    }
    return false;
}

} // namespace

bool CPageXmlHandler::MarkWholeIfAllRead(xmlNodePtr element)
{
    if (HasLeftOutAttribute(element))
        return false;
    for (xmlNodePtr child = element->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE || child->_private == &m_WholeMark)
            continue;
        if (child->_private != this || !MarkWholeIfAllRead(child))
            return false;
    }
    element->_private = &m_WholeMark;
    return true;
}

void CPageXmlHandler::CollectLeftOut(xmlNodePtr element)
{
    if (!element)
        return;
    for (xmlNodePtr child = element->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE || child->_private == &m_WholeMark)
            continue;
        if (child->_private == this) {
            const QString element = QString::fromUtf8(reinterpret_cast<const char*>(child->name));
            for (xmlAttrPtr attribute = child->properties; attribute; attribute = attribute->next) {
                if (!IsLeftOutAttribute(attribute))
                    continue;
                QString name = QString::fromUtf8(reinterpret_cast<const char*>(attribute->name));
                if (attribute->ns && attribute->ns->prefix)
                    name.prepend(
                        QString::fromUtf8(reinterpret_cast<const char*>(attribute->ns->prefix))
                        + QLatin1Char(':'));
                CountLeftOut(CUniString(QStringLiteral("%1 attribute %2").arg(element, name)));
            }
            CollectLeftOut(child);
            continue;
        }
        CountLeftOut(CUniString(QString::fromUtf8(reinterpret_cast<const char*>(child->name))));
    }
}

void CPageXmlHandler::CountLeftOut(const CUniString& name)
{
    auto counted = std::find_if(m_LeftOut.begin(), m_LeftOut.end(),
                                [&name](const auto& entry) { return entry.first == name; });
    if (counted == m_LeftOut.end())
        m_LeftOut.emplace_back(name, 1);
    else
        ++counted->second;
}

void CPageXmlHandler::ParseMetadata(CMsXmlNode* node, CDocumentLayout* layout)
{
    layout->SetMetadataUserDefined(KeptUserDefined(node));
    for (CMsXmlNode* child : ChildElements(node)) {
        if (IsElement(child, "Creator")) {
            if (child->HasChildren())
                layout->SetCreator(ReadText(child, layout, u"Creator"));
        } else if (IsElement(child, "Created")) {
            if (!child->HasChildren())
                throw CXmlParseException("Bad XML element 'Created'");
            const CUniString created = child->GetTextContent();
            layout->SetCreated(ParseTime(created));
            layout->SetCreatedAsRead(created);
        } else if (IsElement(child, "LastChange")) {
            if (!child->HasChildren())
                throw CXmlParseException("Bad XML element 'LastChange'");
            layout->SetLastChange(ParseTime(child->GetTextContent()));
        } else if (IsElement(child, "Comments")) {
            if (child->HasChildren())
                layout->SetComments(ReadText(child, layout, u"Comments"));
        }
    }
}

std::int64_t CPageXmlHandler::ParseTime(CUniString text)
{
    // The writer writes UTC, so a time without a zone is taken as UTC: a date survives any
    // number of save and open cycles whatever the reader's time zone. A zone given after the
    // seconds is applied, so the same instant is written back. Fields the scan does not reach
    // stay 0.
    std::tm fields{};
    int* const order[] = {&fields.tm_year, &fields.tm_mon, &fields.tm_mday,
                          &fields.tm_hour, &fields.tm_min, &fields.tm_sec};
    const char separators[] = {'-', '-', 'T', ':', ':'};
    const char* scan = text.ToC_Str();
    int fieldsRead = 0;
    for (; fieldsRead < 6; ++fieldsRead) {
        if (fieldsRead > 0 && !ScanChar(scan, separators[fieldsRead - 1]))
            break;
        if (!ScanInt(scan, *order[fieldsRead])) {
            if (fieldsRead == 0)
                return -1;
            break;
        }
    }
    const int zoneOffset = fieldsRead == 6 ? ScanZoneOffset(scan) : 0;
    if (fields.tm_year < INT_MIN + 1900 || fields.tm_mon == INT_MIN)
        return -1;
    fields.tm_year -= 1900;
    fields.tm_mon -= 1;
    fields.tm_isdst = 0;
    errno = 0;
    const std::time_t time = timegm(&fields);
    // -1 is also the second before 1970, which a zone west of UTC may still move past it.
    if (time == std::time_t(-1) && errno != 0)
        return -1;
    const std::int64_t utc = static_cast<std::int64_t>(time) - zoneOffset;
    return utc < 0 ? -1 : utc;
}

void CPageXmlHandler::ParsePage(CDocumentLayout* layout, CMsXmlNode* node)
{
    if (node->HasAttribute("imageFilename")) {
        CUniString fileName = node->GetAttribute("imageFilename");
        layout->SetImageFileNameCol(fileName.ToC_Str());
    }
    if (node->HasAttribute("imageWidth"))
        layout->SetWidth(node->GetIntAttribute("imageWidth"));
    if (node->HasAttribute("imageHeight"))
        layout->SetHeight(node->GetIntAttribute("imageHeight"));
    if (node->HasAttribute("type"))
        layout->SetPageType(node->GetAttribute("type"));
    if (node->HasAttribute("custom"))
        layout->SetCustomField(node->GetAttribute("custom"));
    layout->ForEachPageAttribute([node](auto& parameter) { ReadParameter(node, parameter); });
    layout->SetPageUserDefined(KeptUserDefined(node));

    for (CMsXmlNode* child : ChildElements(node)) {
        if (IsElement(child, "AlternativeImage")) {
            auto* image =
                new CStringParameter("Alternative Image", "", child->GetAttribute("filename"));
            if (child->HasAttribute("comments"))
                image->SetDescription(child->GetAttribute("comments"));
            layout->GetAlternativeImages()->push_back(image);
        } else if (IsRegionElement(child)) {
            if (std::unique_ptr<CLayoutRegion> region = ParseRegion(layout, child))
                layout->AddRegion(region.release());
        } else if (IsElement(child, "Border")) {
            ParseBorder(child, layout);
        } else if (IsElement(child, "PrintSpace")) {
            ParsePrintSpace(child, layout);
        } else if (IsElement(child, "ReadingOrder")) {
            m_ReadingOrder = child->GetNodeObject();
            ParseReadingOrder(layout, child);
            ReportLeftOutOrderEntries();
        } else if (IsElement(child, "Layers")) {
            ParseLayers(child, layout);
        }
    }
    // Relations name regions that may follow them in the file.
    for (CMsXmlNode* child : ChildElements(node)) {
        if (IsElement(child, "Relations"))
            ParseRelations(layout, child);
    }
}

void CPageXmlHandler::ParseBorder(CMsXmlNode* node, CDocumentLayout* layout)
{
    for (CMsXmlNode* child : ChildElements(node)) {
        if (IsElement(child, "Coords"))
            layout->SetBorder(ParseCoords(child).release());
    }
    LeaveOutUnlessWritable(node->GetNodeObject(), nullptr, layout->GetBorder());
}

void CPageXmlHandler::ParsePrintSpace(CMsXmlNode* node, CDocumentLayout* layout)
{
    for (CMsXmlNode* child : ChildElements(node)) {
        if (IsElement(child, "Coords"))
            layout->SetPrintSpace(ParseCoords(child).release());
    }
    LeaveOutUnlessWritable(node->GetNodeObject(), nullptr, layout->GetPrintSpace());
}

namespace {

// A number of at most 9 digits with an optional minus sign; the end of the text read, or null.
const xmlChar* ReadNumber(const xmlChar* text, int* value)
{
    const bool negative = *text == '-';
    if (negative)
        ++text;
    const auto isDigit = [](xmlChar c) { return c >= '0' && c <= '9'; };
    int digits = 0;
    int number = 0;
    for (; isDigit(*text) && digits < 9; ++text, ++digits)
        number = number * 10 + (*text - '0');
    if (digits == 0 || isDigit(*text))
        return nullptr;
    *value = negative ? -number : number;
    return text;
}

// The value of the element's attribute of that name without prefix, read as CUniString::ToInt
// reads a text (leading blanks, a sign, digits; 0 without digits); false when there is no such
// attribute. The attribute is marked as asked for, as CMsXmlNode marks what it finds.
bool ReadIntAttribute(xmlNodePtr element, const char* name, int* value)
{
    xmlAttrPtr attribute = element->properties;
    while (attribute
           && ((attribute->ns && attribute->ns->prefix)
               || !xmlStrEqual(attribute->name, BAD_CAST name)))
        attribute = attribute->next;
    if (!attribute)
        return false;
    CMsXmlNode::MarkAttributeAsked(attribute);
    const xmlNodePtr only = attribute->children;
    const bool single = only && !only->next && only->type == XML_TEXT_NODE;
    xmlChar* joined = single ? nullptr : xmlNodeListGetString(element->doc, attribute->children, 1);
    const xmlChar* text = single ? only->content : joined;
    const auto isBlank = [](xmlChar c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (text && isBlank(*text))
        ++text;
    bool negative = false;
    if (text && (*text == '+' || *text == '-')) {
        negative = *text == '-';
        ++text;
    }
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long number = 0;
    for (; text && *text >= '0' && *text <= '9'; ++text)
        number = std::min(limit, number * 10 + (*text - '0'));
    xmlFree(joined);
    *value = static_cast<int>(negative ? -number : number);
    return true;
}

} // namespace

// Most files write their points as "x,y x,y ...", which is read here without making a string
// for each piece. False (points may have been added) for anything else, which the general
// reading then takes from the start.
bool CPageXmlHandler::ParsePlainPoints(xmlAttrPtr attribute, CRegionPointList* outline)
{
    const xmlNodePtr value = attribute->children;
    if (!value || value->next || value->type != XML_TEXT_NODE || !value->content)
        return false;
    const xmlChar* text = value->content;
    if (*text == '\0')
        return false;
    for (;;) {
        int x = 0;
        int y = 0;
        text = ReadNumber(text, &x);
        if (!text || *text != ',')
            return false;
        text = ReadNumber(text + 1, &y);
        if (!text)
            return false;
        AddPoint(outline, x, y);
        if (*text == '\0')
            return true;
        if (*text != ' ' || text[1] == '\0')
            return false;
        ++text;
    }
}

void CPageXmlHandler::AddPoint(CRegionPointList* outline, int x, int y)
{
    outline->AddPoint(x, y);
    m_LeftMost = std::min(m_LeftMost, x);
    m_TopMost = std::min(m_TopMost, y);
    m_RightMost = std::max(m_RightMost, x);
    m_BottomMost = std::max(m_BottomMost, y);
}

bool CPageXmlHandler::AllPointsWithin(int width, int height) const
{
    if (m_LeftMost > m_RightMost)
        return true;
    return m_LeftMost >= 0 && m_TopMost >= 0 && m_RightMost < width && m_BottomMost < height;
}

std::unique_ptr<CRegionPointList> CPageXmlHandler::ParseCoords(CMsXmlNode* node)
{
    auto outline = std::make_unique<CRegionPointList>();
    ParseCoords(node, outline.get());
    return outline;
}

void CPageXmlHandler::ReadOutline(CMsXmlNode* node, CRegion* object)
{
    // A new glyph comes with an empty outline of its own, which saves making another.
    CRegionPointList* own = object->GetCoords();
    if (own && own->GetNoPoints() == 0 && !own->IsModified())
        ParseCoords(node, own);
    else
        object->SetCoords(ParseCoords(node).release());
}

void CPageXmlHandler::ParseCoords(CMsXmlNode* node, CRegionPointList* outline)
{
    ReadPoints(node, outline);
    outline->ResetModified();
}

void CPageXmlHandler::ReadPoints(CMsXmlNode* node, CRegionPointList* outline)
{
    if (m_DocumentVersion < m_Version20130715) {
        // The reader gave most lists of Points as one attribute before validating.
        if (const xmlAttrPtr folded = CPointElementFold::FoldedPoints(node->GetNodeObject())) {
            CMsXmlNode::MarkAttributeAsked(folded);
            ParsePlainPoints(folded, outline);
        }
        // Older versions write a Point element for every point: they are read from the
        // document's nodes, as a wrapper and a string for each would cost more than the rest of
        // the read.
        for (CMsXmlNode* child : ChildElements(node)) {
            if (!IsElement(child, "Point"))
                continue;
            int x = 0;
            int y = 0;
            const xmlNodePtr point = child->GetNodeObject();
            if (!ReadIntAttribute(point, "x", &x) || !ReadIntAttribute(point, "y", &y))
                throw MissingCoordPoint(node);
            AddPoint(outline, x, y);
        }
        return;
    }
    const xmlNodePtr element = node->GetNodeObject();
    const xmlAttrPtr points = element ? xmlHasNsProp(element, BAD_CAST "points", nullptr) : nullptr;
    CMsXmlNode::MarkAttributeAsked(points);
    if (points && ParsePlainPoints(points, outline))
        return;
    outline->DeletePoints();
    if (!node->HasAttribute("points"))
        return;
    std::vector<CUniString> pieces;
    node->GetAttribute("points").Split(" ", pieces);
    for (const CUniString& piece : pieces) {
        std::vector<CUniString> parts;
        piece.Split(",", parts);
        if (parts.size() < 2)
            throw MissingCoordPoint(node);
        AddPoint(outline, parts[0].ToInt(), parts[1].ToInt());
    }
}

std::unique_ptr<CLayoutRegion> CPageXmlHandler::ParseRegion(CDocumentLayout* layout,
                                                            CMsXmlNode* node)
{
    // The layout's temporary text region is saved like any text region; it is read back into
    // that region, which keeps its id and place. Other region kinds have no temporary
    // counterpart, so the suffix is an ordinary part of their ids.
    std::unique_ptr<CLayoutRegion> region;
    CLayoutRegion* target = nullptr;
    if (IsElement(node, "TextRegion") && IsTemporaryId(node)) {
        target = layout->GetTempTextRegion();
        target->SetRegionType(CLayoutRegion::TYPE_TEXT);
        auto* info = dynamic_cast<CTextRegionInfo*>(target->GetRegionInfo());
        if (!info) {
            info = new CTextRegionInfo(layout, target, false);
            target->SetRegionInfo(info);
        }
        ParseTextRegion(info, node, layout);
    } else {
        region = std::make_unique<CLayoutRegion>(layout, false);
        target = region.get();
        if (node->HasAttribute("id"))
            target->SetId(node->GetAttribute("id"), true);
        for (const RegionElement& element : REGION_ELEMENTS) {
            if (IsElement(node, element.name)) {
                target->SetRegionType(element.type);
                break;
            }
        }
        target->SetRegionInfo(ParseTypeInfo(target, node, layout));
    }
    ReadCustomAndComments(node, target);
    target->SetUserDefined(KeptUserDefined(node));

    for (CMsXmlNode* child : ChildElements(node)) {
        if (IsElement(child, "Coords"))
            ReadOutline(child, target);
    }
    ParseNestedRegions(layout, target, node);
    LeaveOutUnlessWritable(node->GetNodeObject(), target, target->GetCoords(),
                           target->IsEmptyTemporary());
    return region;
}

void CPageXmlHandler::ParseNestedRegions(CDocumentLayout* layout, CLayoutRegion* region,
                                         CMsXmlNode* node)
{
    for (CMsXmlNode* child : ChildElements(node)) {
        if (!IsRegionElement(child))
            continue;
        if (std::unique_ptr<CLayoutRegion> nested = ParseRegion(layout, child))
            region->AddRegion(nested.release());
    }
}

CRegionInfo* CPageXmlHandler::ParseTypeInfo(CLayoutRegion* region, CMsXmlNode* node,
                                            CDocumentLayout* layout)
{
    if (IsElement(node, "TextRegion")) {
        auto info = std::make_unique<CTextRegionInfo>(layout, region, false);
        ParseTextRegion(info.get(), node, layout);
        return info.release();
    }
    for (const RegionElement& element : REGION_ELEMENTS) {
        if (element.readInfo && IsElement(node, element.name))
            return element.readInfo(region, node);
    }
    return new CUnknownRegionInfo(region);
}

void CPageXmlHandler::ParseTextRegion(CTextRegionInfo* info, CMsXmlNode* node,
                                      CDocumentLayout* layout)
{
    // Older versions kept the style on the region element, so every attribute of the table but
    // the plain text is read from it.
    info->ForEachAttribute([node](auto& parameter) {
        if (!PageAttributePlace::IsTextEquiv(parameter.GetName()))
            ReadParameter(node, parameter);
    });
    info->ForEachUnmapped([node](auto& parameter) { ReadParameter(node, parameter); });

    xmlNodePtr textEquiv = nullptr;
    for (CMsXmlNode* child : ChildElements(node)) {
        if (IsNamed(child, "TextEquiv"))
            textEquiv = MainTextEquiv(textEquiv, child);
        else if (IsElement(child, "TextStyle"))
            ParseTextStyle(info, child);
        else if (IsElement(child, "TextLine"))
            ParseTextLine(layout, info, child);
    }
    ParseTextEquiv(info, textEquiv);
}

void CPageXmlHandler::ParseTextLine(CDocumentLayout* layout, CTextRegionInfo* info,
                                    CMsXmlNode* node)
{
    CTextLine* line = nullptr;
    const CUniString id = node->GetAttribute("id");
    if (CRegion::HasTemporarySuffix(id)) {
        line = layout->GetTempTextLine();
        // Made first with its region, the holder takes its place after the lines read before it.
        if (line->GetParent() == info->GetRegion()) {
            info->RemoveTextLine(line);
            info->AddTextLine(line);
        }
    } else {
        line = AddUnderFileId<CTextLine>(id, layout, static_cast<CLayoutRegion*>(info->GetRegion()),
                                         [info](CTextLine* made) { info->AddTextLine(made); });
    }
    line->ReserveWords(CountChildElements(node->GetNodeObject()));

    ReadOwnAttributes(node, line);
    line->SetUserDefined(KeptUserDefined(node));

    xmlNodePtr textEquiv = nullptr;
    xmlNodePtr baseline = nullptr;
    for (CMsXmlNode* child : ChildElements(node)) {
        if (IsElement(child, "Coords")) {
            ReadOutline(child, line);
        } else if (IsElement(child, "Baseline")) {
            line->SetBaseline(ParseCoords(child).release());
            baseline = child->GetNodeObject();
        } else if (IsElement(child, "Word")) {
            ParseWord(child, layout, line);
        } else if (IsNamed(child, "TextEquiv")) {
            textEquiv = MainTextEquiv(textEquiv, child);
        } else if (IsElement(child, "TextStyle")) {
            ParseTextStyle(line, child);
        }
    }
    ParseTextEquiv(line, textEquiv);
    if (baseline && !HasWritableBaseline(line->GetBaseline(), line->GetCoords()))
        LeaveOut(baseline);
    MarkWholeIfAllRead(node->GetNodeObject());
    LeaveOutUnlessWritable(node->GetNodeObject(), line, line->GetCoords(),
                           line->IsEmptyTemporary());
}

void CPageXmlHandler::ParseWord(CMsXmlNode* node, CDocumentLayout* layout, CTextLine* line)
{
    CWord* word = nullptr;
    const CUniString id = node->GetAttribute("id");
    if (CRegion::HasTemporarySuffix(id)) {
        word = layout->GetTempWord();
        if (word->GetParent() == line) {
            line->RemoveWord(word);
            line->AddWord(word);
        }
    } else {
        word =
            AddUnderFileId<CWord>(id, layout, line, [line](CWord* made) { line->AddWord(made); });
    }
    word->ReserveGlyphs(CountChildElements(node->GetNodeObject()));

    ReadOwnAttributes(node, word);
    word->SetUserDefined(KeptUserDefined(node));

    xmlNodePtr textEquiv = nullptr;
    for (CMsXmlNode* child : ChildElements(node)) {
        if (IsElement(child, "Coords"))
            ReadOutline(child, word);
        else if (IsElement(child, "Glyph"))
            ParseGlyph(child, layout, word);
        else if (IsNamed(child, "TextEquiv"))
            textEquiv = MainTextEquiv(textEquiv, child);
        else if (IsElement(child, "TextStyle"))
            ParseTextStyle(word, child);
    }
    ParseTextEquiv(word, textEquiv);
    MarkWholeIfAllRead(node->GetNodeObject());
    LeaveOutUnlessWritable(node->GetNodeObject(), word, word->GetCoords(),
                           word->IsEmptyTemporary());
}

void CPageXmlHandler::ParseGlyph(CMsXmlNode* node, CDocumentLayout* layout, CWord* word)
{
    // Glyphs have no temporary counterpart: the suffix is an ordinary part of the id.
    CGlyph* glyph = AddUnderFileId<CGlyph>(node->GetAttribute("id"), layout, word,
                                           [word](CGlyph* made) { word->AddGlyph(made); });

    ReadOwnAttributes(node, glyph);
    glyph->SetUserDefined(KeptUserDefined(node));

    xmlNodePtr textEquiv = nullptr;
    for (CMsXmlNode* child : ChildElements(node)) {
        if (IsElement(child, "Coords"))
            ReadOutline(child, glyph);
        else if (IsNamed(child, "TextEquiv"))
            textEquiv = MainTextEquiv(textEquiv, child);
        else if (IsElement(child, "TextStyle"))
            ParseTextStyle(glyph, child);
    }
    ParseTextEquiv(glyph, textEquiv);
    MarkWholeIfAllRead(node->GetNodeObject());
    LeaveOutUnlessWritable(node->GetNodeObject(), glyph, glyph->GetCoords());
}

template <typename Object>
void CPageXmlHandler::ParseTextStyle(Object* object, CMsXmlNode* node)
{
    ReadTableParameters<&PageAttributePlace::IsTextStyle>(node, object);
    ParseFontStyle(object->GetFontStyle(), node);
}

void CPageXmlHandler::ParseFontStyle(CFontStyle* fontStyle, CMsXmlNode* node)
{
    const std::pair<const char*, CBoolParameter*> flags[] = {
        {"bold", &fontStyle->m_Bold},
        {"italic", &fontStyle->m_Italic},
        {"underlined", &fontStyle->m_Underlined},
        {"subscript", &fontStyle->m_Subscript},
        {"superscript", &fontStyle->m_Superscript},
        {"strikethrough", &fontStyle->m_Strikethrough},
        {"smallCaps", &fontStyle->m_SmallCaps},
        {"letterSpaced", &fontStyle->m_LetterSpaced},
    };
    for (const auto& [name, flag] : flags) {
        flag->SetValue(false);
        flag->SetSet(false);
    }
    for (const auto& [name, flag] : flags) {
        if (node->HasAttribute(name))
            flag->SetValue(ReadBool(node, name));
    }
}

xmlNodePtr CPageXmlHandler::MainTextEquiv(xmlNodePtr chosen, CMsXmlNode* node) const
{
    // An element without "index" ranks after every indexed one; on equal rank the first wins.
    const auto rank = [](CMsXmlNode* element) {
        return element->HasAttribute("index")
                   ? static_cast<long long>(element->GetIntAttribute("index"))
                   : LLONG_MAX;
    };
    if (!chosen)
        return node->GetNodeObject();
    CMsXmlNode chosenNode(chosen, chosen->doc);
    return rank(node) < rank(&chosenNode) ? node->GetNodeObject() : chosen;
}

CUniString CPageXmlHandler::ReadText(CMsXmlNode* node, const void* owner, const char16_t* name)
{
    const xmlNodePtr element = node->GetNodeObject();
    // The parser turns line breaks written as such into LF; a CR comes only from "&#13;".
    for (xmlNodePtr child = element->children; child && !m_CrLf; child = child->next)
        m_CrLf = child->content && xmlStrchr(child->content, '\r') != nullptr;
    // One text without a line break (LF or CR) is the usual case and has nothing to convert.
    const xmlNodePtr text = element->children;
    if (text && !text->next && text->type == XML_TEXT_NODE && text->content
        && !std::strpbrk(reinterpret_cast<const char*>(text->content), "\r\n")) {
        const std::string_view bytes(reinterpret_cast<const char*>(text->content));
        if (bytes.size() <= SHORT_TEXT_BYTES)
            return m_ShortTexts.Get(bytes);
        return CUniString(CUniString::FromUtf8Text(QByteArrayView(bytes.data(), bytes.size())));
    }
    const CUniString asRead = node->GetTextAsWritten();
    CUniString converted = asRead;
    CExtraString::ConvertLineEndings(converted);
    // A text that is as read shares the string that the note keeps.
    if (converted == asRead)
        converted = asRead;
    m_LineBreaks.Note(owner, name, converted, asRead);
    return converted;
}

template <typename Object>
void CPageXmlHandler::ParseTextEquiv(Object* object, xmlNodePtr element)
{
    if (!element)
        return;
    CMsXmlNode wrapper(element, element->doc);
    CMsXmlNode* const node = &wrapper;
    MarkRead(node);
    // Its index only chose it among its siblings: the file keeps this one alone.
    CMsXmlNode::MarkAttributeAsked(xmlHasNsProp(element, BAD_CAST "index", nullptr));
    if (node->HasAttribute("conf"))
        object->SetTextConfidence(node->GetDoubleAttribute("conf"));
    for (CMsXmlNode* child : ChildElements(node)) {
        if (IsElement(child, "PlainText")) {
            if (child->HasChildren())
                object->SetTextPlain(ReadText(child, object, u"PlainText"));
            object->SetEmptyPlainText(object->GetTextPlain().isEmpty());
        } else if (IsElement(child, "Unicode")) {
            if (child->HasChildren())
                object->SetTextUnicode(ReadText(child, object, u"Unicode"));
        }
    }
    object->SetEmptyTextEquiv(!object->IsTextUnicodeSet() && object->GetTextPlain().isEmpty()
                              && !object->IsTextConfidenceSet());
}

void CPageXmlHandler::ParseReadingOrder(CDocumentLayout* layout, CMsXmlNode* node)
{
    CReadingOrderGroup* root = layout->GetReadingOrder()->GetRoot();
    if (m_DocumentVersion > m_Version20100112) {
        for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
            if (IsElement(child, "UnorderedGroup")) {
                root->SetSorted(false);
                KeepRootGroupId(child, root);
                ParseGroup(layout, child, root);
                return;
            }
            if (IsElement(child, "OrderedGroup")) {
                root->SetSorted(true);
                KeepRootGroupId(child, root);
                ParseIndexedGroup(layout, child, root);
                return;
            }
        }
        return;
    }

    // The older versions allowed region references and several groups directly in the reading
    // order: only a single group stands for the root.
    int groups = 0;
    bool sorted = false;
    bool foreign = false;
    CMsXmlNode* group = nullptr;
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (IsElement(child, "UnorderedGroup")) {
            sorted = false;
        } else if (IsElement(child, "OrderedGroup")) {
            sorted = true;
        } else {
            foreign = true;
            break;
        }
        group = child;
        if (++groups > 1)
            break;
    }
    if (foreign || groups == 2) {
        root->SetSorted(false);
        ParseGroup(layout, node, root);
    } else if (groups == 1) {
        root->SetSorted(sorted);
        KeepRootGroupId(group, root);
        if (sorted)
            ParseIndexedGroup(layout, group, root);
        else
            ParseGroup(layout, group, root);
    }
}

// The root group is made with a fresh id before the file is read; without taking the file's
// own, every save would rename the group.
void CPageXmlHandler::KeepRootGroupId(CMsXmlNode* node, CReadingOrderGroup* root)
{
    const CUniString id = node->GetAttribute("id");
    if (!id.isEmpty())
        root->SetId(id, true);
}

namespace {

QString Utf8(const xmlChar* text)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

QString EscapedXml(const QString& text, bool attribute)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            escaped += QLatin1String("&amp;");
            break;
        case '<':
            escaped += QLatin1String("&lt;");
            break;
        case '>':
            escaped += QLatin1String("&gt;");
            break;
        case '\r':
            escaped += QLatin1String("&#13;");
            break;
        case '"':
            escaped += attribute ? QLatin1String("&quot;") : QLatin1String("\"");
            break;
        // A parser turns these into blanks inside an attribute value.
        case '\n':
            escaped += attribute ? QLatin1String("&#10;") : QLatin1String("\n");
            break;
        case '\t':
            escaped += attribute ? QLatin1String("&#9;") : QLatin1String("\t");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Appends node and everything in it as XML text. Elements of the page's namespace (own) are
// written without prefix or declaration, so that they take the namespace of the place where the
// text is put back; any other namespace is declared on each element that uses it.
void AppendXml(xmlNodePtr node, const xmlChar* own, QString& xml)
{
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
        xml += EscapedXml(Utf8(node->content), false);
        return;
    }
    if (node->type == XML_COMMENT_NODE) {
        xml += QStringLiteral("<!--%1-->").arg(Utf8(node->content));
        return;
    }
    if (node->type != XML_ELEMENT_NODE)
        return;
    QStringList declared;
    QString declarations;
    const auto qualified = [&](xmlNsPtr ns, const xmlChar* local) {
        const QString name = Utf8(local);
        if (!ns || (own && xmlStrEqual(ns->href, own)))
            return name;
        if (ns->prefix && xmlStrEqual(ns->prefix, BAD_CAST "xml"))
            return QStringLiteral("xml:") + name;
        const QString prefix = ns->prefix ? Utf8(ns->prefix) : QStringLiteral("ns");
        if (!declared.contains(prefix)) {
            declared.append(prefix);
            declarations +=
                QStringLiteral(" xmlns:%1=\"%2\"").arg(prefix, EscapedXml(Utf8(ns->href), true));
        }
        return prefix + QLatin1Char(':') + name;
    };
    const QString name = qualified(node->ns, node->name);
    QString attributes;
    for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
        xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attribute));
        attributes += QStringLiteral(" %1=\"%2\"")
                          .arg(qualified(attribute->ns, attribute->name),
                               EscapedXml(value ? Utf8(value) : QString(), true));
        xmlFree(value);
    }
    xml += QLatin1Char('<') + name + declarations + attributes;
    if (!node->children) {
        xml += QLatin1String("/>");
        return;
    }
    xml += QLatin1Char('>');
    for (xmlNodePtr child = node->children; child; child = child->next)
        AppendXml(child, own, xml);
    xml += QStringLiteral("</%1>").arg(name);
}

} // namespace

void CPageXmlHandler::KeepGroupContent(CMsXmlNode* node, CReadingOrderGroup* group)
{
    const xmlNodePtr element = node->GetNodeObject();
    // Under the older rules the "ReadingOrder" element itself may stand for the root group.
    if (!element || IsNamed(node, "ReadingOrder"))
        return;
    CReadingOrderGroup::Attributes attributes;
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
        // An attribute of another namespace is left out, and listed as such.
        if (attribute->ns)
            continue;
        const CUniString name(Utf8(attribute->name));
        if (name == QLatin1String("id") || name == QLatin1String("caption")
            || name == QLatin1String("index"))
            continue;
        attributes.emplace_back(name, node->GetAttribute(name));
        if (name == QLatin1String("region") || name == QLatin1String("regionRef"))
            m_GroupReferences.push_back({attribute, attributes.back().second});
    }
    group->SetOtherAttributes(std::move(attributes));
    group->SetUserDefined(KeptUserDefined(node));
}

CUniString CPageXmlHandler::KeptUserDefined(CMsXmlNode* node)
{
    const xmlNodePtr element = node->GetNodeObject();
    if (!element)
        return CUniString();
    for (xmlNodePtr child = element->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        CMsXmlNode wrapper(child, element->doc);
        if (!IsNamed(&wrapper, "UserDefined"))
            continue;
        QString xml;
        AppendXml(child, m_NameSpace, xml);
        child->_private = &m_WholeMark;
        m_UserDefined.push_back(child);
        return CUniString(xml);
    }
    return CUniString();
}

void CPageXmlHandler::ParseGroup(CDocumentLayout* layout, CMsXmlNode* node,
                                 CReadingOrderGroup* group)
{
    if (node->HasAttribute("caption"))
        group->SetCaption(node->GetAttribute("caption"));
    KeepGroupContent(node, group);
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (IsElement(child, "RegionRef")) {
            auto* reference = new CReadingOrderRegionRef(group, child->GetAttribute("regionRef"));
            if (IsOwnGroupId(group, reference->GetId()) || !group->AddElement(reference)) {
                NoteLeftOutOrderEntry(child, reference, group);
                delete reference;
            } else {
                m_OrderReferences.push_back({child->GetNodeObject(), reference->GetId()});
            }
            continue;
        }
        const bool unordered = IsElement(child, "UnorderedGroup");
        if (!unordered && !IsElement(child, "OrderedGroup"))
            continue;
        auto* subgroup = new CReadingOrderGroup(group, layout->GetIdRegister(), nullptr);
        subgroup->SetId(child->GetAttribute("id"), true);
        if (!group->AddElement(subgroup)) {
            NoteLeftOutOrderEntry(child, subgroup, group);
            delete subgroup;
            continue;
        }
        subgroup->SetSorted(!unordered);
        if (unordered)
            ParseGroup(layout, child, subgroup);
        else
            ParseIndexedGroup(layout, child, subgroup);
    }
}

void CPageXmlHandler::ParseIndexedGroup(CDocumentLayout* layout, CMsXmlNode* node,
                                        CReadingOrderGroup* group)
{
    if (node->HasAttribute("caption"))
        group->SetCaption(node->GetAttribute("caption"));
    KeepGroupContent(node, group);
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        CReadingOrderElement* element = nullptr;
        // A subgroup is inserted by its index after its members are read. Until then its members
        // are checked against a copy of the reading order's ids, so that a region met earlier is
        // left out of the subgroup alone, and the subgroup still fits when it is inserted.
        std::set<CUniString> ids;
        if (IsElement(child, "RegionRefIndexed")) {
            element = new CReadingOrderRegionRef(group, child->GetAttribute("regionRef"));
        } else {
            const bool unordered = IsElement(child, "UnorderedGroupIndexed");
            if (!unordered && !IsElement(child, "OrderedGroupIndexed"))
                continue;
            auto* subgroup = new CReadingOrderGroup(group, layout->GetIdRegister(), nullptr);
            if (group->GetIdList())
                ids = *group->GetIdList();
            subgroup->SetIdList(&ids);
            subgroup->SetId(child->GetAttribute("id"), true);
            subgroup->SetSorted(!unordered);
            if (unordered)
                ParseGroup(layout, child, subgroup);
            else
                ParseIndexedGroup(layout, child, subgroup);
            element = subgroup;
        }
        element->SetOriginalIndex(child->GetIntAttribute("index"));
        const bool reference = element->GetType() != CReadingOrderElement::TYPE_GROUP;
        const CUniString id = element->GetId();
        const bool ownId = reference && IsOwnGroupId(group, id);
        if (ownId || !group->InsertElement(element)) {
            NoteLeftOutOrderEntry(child, element, group);
            delete element;
        } else if (reference) {
            m_OrderReferences.push_back({child->GetNodeObject(), id});
        }
    }
}

bool CPageXmlHandler::IsOwnGroupId(const CReadingOrderGroup* group, const CUniString& id)
{
    // The groups' own ids are in no id list: a reference to one would make a cycle.
    for (; group; group = group->GetParentGroup())
        if (group->GetId() == id)
            return true;
    return false;
}

void CPageXmlHandler::NoteLeftOutOrderEntry(CMsXmlNode* node, CReadingOrderElement* element,
                                            CReadingOrderGroup* group)
{
    if (!m_LeftOutOrderEntries.isEmpty())
        m_LeftOutOrderEntries.Append("\n");
    m_LeftOutOrderEntries.Append(element->GetType() == CReadingOrderElement::TYPE_GROUP
                                     ? "The group \""
                                     : "The reference to \"");
    m_LeftOutOrderEntries.Append(element->GetId());
    // The root group's id is the model's own, not one of the file.
    if (group->GetParentGroup()) {
        m_LeftOutOrderEntries.Append("\" in the group \"");
        m_LeftOutOrderEntries.Append(group->GetId());
        m_LeftOutOrderEntries.Append("\", line ");
    } else {
        m_LeftOutOrderEntries.Append("\" in the reading order, line ");
    }
    m_LeftOutOrderEntries.Append(int(xmlGetLineNo(node->GetNodeObject())));
}

void CPageXmlHandler::ReportLeftOutOrderEntries()
{
    if (m_LeftOutOrderEntries.isEmpty())
        return;
    CUniString description("Entries of the reading order were left out: each names an id that the "
                           "reading order holds already, as a group that refers to itself or to "
                           "a group around it does:\n\n");
    description.Append(m_LeftOutOrderEntries);
    description.Append("\n\nDocument:\n");
    description.Append(m_FileName);
    m_Messages->Add(new CMessage(CMessage::ID_READING_ORDER_ENTRIES_LEFT_OUT,
                                 CMessage::TYPE_WARNING, "Reading order entries left out",
                                 description));
    m_LeftOutOrderEntries.Clear();
}

void CPageXmlHandler::ParseRelations(CDocumentLayout* layout, CMsXmlNode* node)
{
    auto relations = std::make_unique<CRelations>();
    CIdRegister<void*>* idRegister = layout->GetIdRegister();
    for (CMsXmlNode* relation = node->GetFirstChild(); relation;
         relation = relation->GetNextSibling()) {
        // Counted as read once it is kept: one that is not is named among what a save leaves out.
        if (!IsNamed(relation, "Relation"))
            continue;
        CUniString first;
        CUniString second;
        // Newer versions name the two ends "SourceRegionRef" and "TargetRegionRef".
        for (CMsXmlNode* child = relation->GetFirstChild(); child;
             child = child->GetNextSibling()) {
            if (!child->HasAttribute("regionRef"))
                continue;
            if (IsElement(child, "SourceRegionRef")) {
                first = child->GetAttribute("regionRef");
                continue;
            }
            if (IsElement(child, "TargetRegionRef")) {
                second = child->GetAttribute("regionRef");
                continue;
            }
            if (!IsElement(child, "RegionRef"))
                continue;
            if (first.isEmpty()) {
                first = child->GetAttribute("regionRef");
            } else {
                second = child->GetAttribute("regionRef");
                if (!second.isEmpty())
                    break;
            }
        }
        if (first.isEmpty() || second.isEmpty() || !relation->HasAttribute("type"))
            continue;
        auto* object1 = static_cast<CRegion*>(idRegister->GetRegion(first));
        auto* object2 = static_cast<CRegion*>(idRegister->GetRegion(second));
        if (!object1 || !object2)
            continue;
        const int type = relation->GetAttribute("type") == QLatin1String("join")
                             ? CRelation::TYPE_JOIN
                             : CRelation::TYPE_LINK;
        MarkRead(relation);
        m_Relations.push_back({relation->GetNodeObject(), first, second});
        CRelation* record =
            relations->AddRelation(CRegionIdentifier(object1), CRegionIdentifier(object2), type);
        if (relation->HasAttribute("custom"))
            record->SetCustom(relation->GetAttribute("custom"));
        if (relation->HasAttribute("comments"))
            record->SetComments(relation->GetAttribute("comments"));
        if (relation->HasAttribute("id"))
            record->SetId(relation->GetAttribute("id"));
    }
    layout->SetRelations(relations.release());
}

void CPageXmlHandler::ParseLayers(CMsXmlNode* node, CDocumentLayout* layout)
{
    CUniString leftOut;
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (IsElement(child, "Layer"))
            layout->AddLayer(ParseLayer(child, layout, leftOut));
    }
    if (leftOut.isEmpty())
        return;
    CUniString description("References of layers were left out: each names the layer's own id, "
                           "as a layer that refers to itself does:\n\n");
    description.Append(leftOut);
    description.Append("\n\nDocument:\n");
    description.Append(m_FileName);
    m_Messages->Add(new CMessage(CMessage::ID_LAYER_ENTRIES_LEFT_OUT, CMessage::TYPE_WARNING,
                                 "Layer entries left out", description));
}

CLayer* CPageXmlHandler::ParseLayer(CMsXmlNode* node, CDocumentLayout* layout,
                                    CUniString& leftOut)
{
    // Without "zIndex" the layer keeps the constructor's z-index 0.
    auto* layer = new CLayer(layout->GetIdRegister());
    if (node->HasAttribute("id"))
        layer->SetId(node->GetAttribute("id"), true);
    if (node->HasAttribute("caption"))
        layer->SetCaption(node->GetAttribute("caption"));
    if (node->HasAttribute("zIndex"))
        layer->SetZIndex(node->GetIntAttribute("zIndex"));
    std::vector<Reference<xmlNodePtr>> references;
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (!IsElement(child, "RegionRef"))
            continue;
        const CUniString id = child->GetAttribute("regionRef");
        if (id != layer->GetId()) {
            layer->AddRegionRef(id);
            references.push_back({child->GetNodeObject(), id});
            continue;
        }
        if (!leftOut.isEmpty())
            leftOut.Append("\n");
        leftOut.Append(CUniString(QStringLiteral("The reference to \"%1\" in the layer \"%1\", line %2")
                                      .arg(id)
                                      .arg(xmlGetLineNo(child->GetNodeObject()))));
    }
    m_LayerReferences.emplace_back(node->GetNodeObject(), std::move(references));
    return layer;
}

std::unique_ptr<CUniString> CPageXmlHandler::CheckPolygons(CDocumentLayout* layout,
                                                           const CUniString& fileName)
{
    if (!layout)
        return nullptr;
    const int width = layout->GetWidth();
    const int height = layout->GetHeight();

    const LayoutObjects objects = CollectLayoutObjects(layout);

    CUniString list;
    const auto check = [&](CRegion* object) {
        if (HasPointOutside(object->GetCoords(), width, height))
            AppendEntry(list, object->GetId());
    };
    for (CLayoutRegion* region : objects.regions)
        check(region);
    for (CTextLine* line : objects.lines)
        check(line);
    for (CWord* word : objects.words)
        check(word);
    for (CGlyph* glyph : objects.glyphs)
        check(glyph);
    if (HasPointOutside(layout->GetBorder(), width, height))
        AppendEntry(list, "BORDER");
    if (HasPointOutside(layout->GetPrintSpace(), width, height))
        AppendEntry(list, "PRINTSPACE");

    if (list.isEmpty())
        return nullptr;
    auto text = std::make_unique<CUniString>(
        "One or more regions lie not completely within the document boundaries:\n\n");
    text->Append(list);
    text->Append("\n\nDocument:\n");
    text->Append(fileName);
    return text;
}

} // namespace Ostrel

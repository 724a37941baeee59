/*
 * Builds a PAGE document as a libxml tree from a CDocumentLayout and saves it or hands back its
 * bytes; WriteDocLayout and GetDocLayoutBytes both go through Write. Trouble takes one of two
 * paths: text that could not be read back sets m_ErrorMsg and stops the save, while an object or
 * reference the format cannot hold is left out and noted in m_Omissions. WritePage first collects
 * which ids will be missing, because the reading order, layers and relations stand before the
 * regions they refer to. The descent then runs from regions through lines and words to glyphs.
 * These members hold the state of one write, so a writer handles one document at a time.
 */
#include "layoutfiles/MsXmlDocLayoutWriter.h"

#include "foundation/Diagnostics.h"
#include "foundation/Exceptions.h"
#include "foundation/MsXmlNode.h"
#include "foundation/MsXmlWriter.h"
#include "foundation/PageNamespace.h"
#include "foundation/Validator.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/Layer.h"
#include "layout/LayoutRegion.h"
#include "layout/ReadingOrder.h"
#include "layout/RegionInfo.h"
#include "layout/Relation.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "layoutfiles/PageAttributePlace.h"
#include "layoutfiles/PageSaveRules.h"
#include "platform/FileNameBytes.h"

#include <QDateTime>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace Ostrel {

namespace {

using IdSet = std::unordered_set<CUniString, CUniStringHash>;

// The version each file is written in, whatever version the layout was read from. Write puts it
// into both the namespace and the schema location.
constexpr char16_t PAGE_VERSION[] = u"2013-07-15";
constexpr char16_t XSI_NAMESPACE[] = u"http://www.w3.org/2001/XMLSchema-instance";
// Ends the message of WritePageOutline. The messages for regions, lines, words and glyphs spell
// the same reason out themselves, so a change of wording has to be made there too.
constexpr char16_t TOO_FEW_POINTS[] = u"its outline has fewer than two distinct points.";

// The pointer leads into text's own buffer: it is good only while that string lives and stays
// unchanged, so a temporary must not be passed if the pointer is used after the full expression.
const char16_t* Utf16(const CUniString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

// "%Y-%m-%dT%H:%M:%SZ" in UTC, built from digits alone, so neither the locale nor the time zone
// changes it; the "Z" keeps a reader from taking it for local time.
CUniString FormatUtc(std::int64_t time)
{
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(time, Qt::UTC);
    const QDate date = utc.date();
    const QTime clock = utc.time();
    // The sign is printed apart from the digits because "%04d" counts a minus sign as one of its
    // four places: year -5 would come out as "-005" instead of "-0005". A time of 0 gives
    // "1970-01-01T00:00:00Z".
    const int year = date.year();
    char text[64];
    std::snprintf(text, sizeof text, "%s%04d-%02d-%02dT%02d:%02d:%02dZ", year < 0 ? "-" : "",
                  year < 0 ? -year : year, date.month(), date.day(), clock.hour(), clock.minute(),
                  clock.second());
    return CUniString(text);
}

// The longest text or attribute value, in UTF-8 bytes, that the reader takes: a file with a
// longer one would not open again.
constexpr qsizetype MOST_TEXT_BYTES = 10'000'000;

// The limit itself is still accepted. A text of 3,333,333 units gives 9,999,999 and passes without
// a conversion; one of 3,333,334 gives 10,000,002 and is converted, and if it is plain ASCII it
// counts 3,333,334 bytes and passes too.
bool IsTooLongToReadBack(const QString& text)
{
    // A UTF-16 unit takes at most three bytes: only long texts need counting.
    return text.size() * 3 > MOST_TEXT_BYTES && text.toUtf8().size() > MOST_TEXT_BYTES;
}

// "0001" for U+0001.
QString CodeText(QChar c)
{
    // A QChar is a single UTF-16 unit, at most FFFF, so four digits always hold it.
    return QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

// Why value, named by what, is not written: the character XML forbids at bad or, when bad is
// negative, its length.
QString Refusal(const QString& what, const CUniString& value, qsizetype bad)
{
    // Position 0 is a real hit, which is why the test is for 0 or more and a negative value alone
    // stands for the length.
    if (bad >= 0)
        return QStringLiteral("Nothing was saved: %1 holds the character U+%2, which XML does not "
                              "allow.")
            .arg(what, CodeText(value.at(bad)));
    return QStringLiteral("Nothing was saved: %1 is longer than %2 bytes, more than a document may "
                          "hold to be opened again.")
        .arg(what)
        .arg(MOST_TEXT_BYTES);
}

// " in the object \"<id>\"" for the nearest element at or above node that has an id, or empty.
QString DescribeOwner(CMsXmlNode* node)
{
    // The climb ends at the document node, which is not an element. An element whose own id was
    // refused has none yet, so the message names what encloses it: for a word with a bad id, the
    // text line.
    for (xmlNodePtr element = node->GetNodeObject(); element && element->type == XML_ELEMENT_NODE;
         element = element->parent) {
        // xmlGetProp returns a copy that belongs to the caller, hence the xmlFree before the
        // return.
        xmlChar* id = xmlGetProp(element, reinterpret_cast<const xmlChar*>("id"));
        if (id) {
            const QString text = QString::fromUtf8(reinterpret_cast<const char*>(id));
            xmlFree(id);
            return QStringLiteral(" in the object \"%1\"").arg(text);
        }
    }
    return QString();
}

// A type without a case here is written as "UnknownRegion". A new region type needs a case here
// and, if it has attributes of its own, one in WriteRegionTypeContent.
const char16_t* RegionElementName(int type)
{
    switch (type) {
    case CLayoutRegion::TYPE_TEXT:
        return u"TextRegion";
    case CLayoutRegion::TYPE_IMAGE:
        return u"ImageRegion";
    case CLayoutRegion::TYPE_GRAPHIC:
        return u"GraphicRegion";
    case CLayoutRegion::TYPE_LINEART:
        return u"LineDrawingRegion";
    case CLayoutRegion::TYPE_CHART:
        return u"ChartRegion";
    case CLayoutRegion::TYPE_SEPARATOR:
        return u"SeparatorRegion";
    case CLayoutRegion::TYPE_TABLE:
        return u"TableRegion";
    case CLayoutRegion::TYPE_MATHS:
        return u"MathsRegion";
    case CLayoutRegion::TYPE_NOISE:
        return u"NoiseRegion";
    case CLayoutRegion::TYPE_CHEM:
        return u"ChemRegion";
    case CLayoutRegion::TYPE_MUSIC:
        return u"MusicRegion";
    case CLayoutRegion::TYPE_ADVERT:
        return u"AdvertRegion";
    default:
        return u"UnknownRegion";
    }
}

// Null unless the region is of the text type and also holds a text info. CollectLeftOut and
// WriteRegionTypeContent both ask this function, so they agree on whose lines reach the file. The
// region itself must not be null.
CTextRegionInfo* TextInfoOf(CLayoutRegion* region)
{
    return region->GetType() == CLayoutRegion::TYPE_TEXT
               ? dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo())
               : nullptr;
}

// Adds the ids of object and of everything below it.
void CollectSubtree(CRegion* object, IdSet& ids)
{
    // Callers pass on what the getters return without a test, so null has to be taken here.
    if (!object)
        return;
    ids.insert(object->GetId());
    if (auto* region = dynamic_cast<CLayoutRegion*>(object)) {
        for (int i = 0; i < region->GetRegionCount(); ++i)
            CollectSubtree(region->GetRegion(i), ids);
        // The region's type is not asked, unlike in TextInfoOf: lines held by a region of another
        // type count as well. LeftOutReason can then say that they were left out, rather than that
        // no such object exists.
        if (auto* info = dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo())) {
            for (int i = 0; i < info->GetTextLineCount(); ++i)
                CollectSubtree(info->GetTextLine(i), ids);
        }
    } else if (auto* line = dynamic_cast<CTextLine*>(object)) {
        for (int i = 0; i < line->GetWordCount(); ++i)
            CollectSubtree(line->GetWord(i), ids);
    } else if (auto* word = dynamic_cast<CWord*>(object)) {
        for (int i = 0; i < word->GetGlyphCount(); ++i)
            CollectSubtree(word->GetGlyph(i), ids);
    }
}

// Adds the ids of the objects below region (region included) that the element writers leave
// out, by the same tests they apply.
void CollectLeftOut(CLayoutRegion* region, IdSet& ids)
{
    if (!region)
        return;
    // These must stay the tests that writeRegionNode and AddRegionElement apply. If the two drift
    // apart, either a reference to an object missing from the file is written, or a good reference
    // is dropped. Everything below the region goes with it, so the whole subtree is added.
    if (region->IsEmptyTemporary() || !HasWritableOutline(region->GetCoords())) {
        CollectSubtree(region, ids);
        return;
    }
    for (int i = 0; i < region->GetRegionCount(); ++i)
        CollectLeftOut(region->GetRegion(i), ids);
    auto* info = dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo());
    if (info && !TextInfoOf(region)) {
        // Lines kept by a region of another type are not written.
        for (int l = 0; l < info->GetTextLineCount(); ++l)
            CollectSubtree(info->GetTextLine(l), ids);
        return;
    }
    for (int l = 0; info && l < info->GetTextLineCount(); ++l) {
        CTextLine* line = info->GetTextLine(l);
        if (!line)
            continue;
        // The same tests as in writeTextLineNode; a line that fails them takes its words and
        // glyphs along.
        if (line->IsEmptyTemporary() || !HasWritableOutline(line->GetCoords())) {
            CollectSubtree(line, ids);
            continue;
        }
        for (int w = 0; w < line->GetWordCount(); ++w) {
            CWord* word = line->GetWord(w);
            if (!word)
                continue;
            if (word->IsEmptyTemporary() || !HasWritableOutline(word->GetCoords())) {
                CollectSubtree(word, ids);
                continue;
            }
            for (int g = 0; g < word->GetGlyphCount(); ++g) {
                CGlyph* glyph = word->GetGlyph(g);
                // Glyphs are tested by their outline alone because writeGlyphNode does not ask for
                // an empty temporary one either. Nothing lies below a glyph, so its own id is
                // enough.
                if (glyph && !HasWritableOutline(glyph->GetCoords()))
                    ids.insert(glyph->GetId());
            }
        }
    }
}

// Appends the ids of the region references in group and its subgroups, depth first.
void CollectRegionRefs(const CReadingOrderGroup* group, std::vector<CUniString>& ids)
{
    for (int i = 0; i < group->GetSize(); ++i) {
        // The cast below relies on TYPE_GROUP being reported by CReadingOrderGroup objects alone.
        // An id that is referred to twice is listed twice.
        const CReadingOrderElement* element = group->GetElement(i);
        if (element->GetType() == CReadingOrderElement::TYPE_GROUP)
            CollectRegionRefs(static_cast<const CReadingOrderGroup*>(element), ids);
        else
            ids.push_back(element->GetId());
    }
}

CUniString Omission(const char16_t* object, const CUniString& id, const char16_t* reason)
{
    // One call fills all three places in a single pass, so an id that happens to contain "%1" is
    // not taken for a place to fill. The reason has to bring its own full stop.
    return CUniString(QStringLiteral("%1 \"%2\" %3")
                          .arg(QString::fromUtf16(object), id, QString::fromUtf16(reason)));
}

// Appends the XML text that the reader kept of an element as the last child of node, on a line of
// its own like every written element. The text's unprefixed elements take the namespace in force
// at node, the written version's. Nothing is added when the text does not parse or refers to an
// object that is not written (the file would be invalid); the reason is returned, else empty.
template <typename IsWritten>
QString AddKeptXml(CMsXmlNode* node, const CUniString& xml, const IsWritten& isWritten)
{
    const xmlNodePtr element = node->GetNodeObject();
    if (!element)
        return QStringLiteral("it has no place in the file.");
    const QByteArray utf8 = xml.toUtf8();
    xmlNodePtr nodes = nullptr;
    // Parsing in the context of element lets the text use the prefixes declared above it. The
    // options forbid network access and keep libxml from printing its own messages, as the problem
    // is returned to the caller instead. A parse that succeeds but yields no node counts as a
    // failure.
    if (xmlParseInNodeContext(element, utf8.constData(), static_cast<int>(utf8.size()),
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING, &nodes)
            != XML_ERR_OK
        || !nodes) {
        xmlFreeNodeList(nodes);
        return QStringLiteral("it is not well-formed XML.");
    }
    // The check comes before the nodes are linked into the tree. Until then they belong to this
    // function, so they can be freed as a list and the document stays as it was.
    const QString id =
        UnwrittenReference(nodes, element->ns ? element->ns->href : nullptr, isWritten);
    if (!id.isEmpty()) {
        xmlFreeNodeList(nodes);
        return QStringLiteral("it refers to \"%1\", which is not written.").arg(id);
    }
    xmlAddChild(element, xmlNewDocText(element->doc, BAD_CAST "\n\t"));
    // From here on the nodes belong to the document and must not be freed separately.
    xmlAddChildList(element, nodes);
    return QString();
}

} // namespace

CMsXmlDocLayoutWriter::CMsXmlDocLayoutWriter() = default;

// A null validator is accepted: Write then skips the schema check even when it is asked for one.
CMsXmlDocLayoutWriter::CMsXmlDocLayoutWriter(CValidator* validator) : m_Validator(validator) {}

CMsXmlDocLayoutWriter::~CMsXmlDocLayoutWriter() = default;

// With validate set, a document that breaks the schema ends in a CXmlParseException and not in
// false, so callers need to be ready for both.
bool CMsXmlDocLayoutWriter::WriteDocLayout(CDocumentLayout* layout, const char* fileName,
                                           bool validate)
{
    return Write(layout, fileName, validate, nullptr);
}

// Nothing is validated or put on disk, but fileName still counts: it must not be empty, and it
// supplies the image name when the layout has none. The layout is changed as by a save, since
// WriteMetadata gives it a new time of last change.
bool CMsXmlDocLayoutWriter::GetDocLayoutBytes(CDocumentLayout* layout, const char* fileName,
                                              QByteArray& bytes)
{
    return Write(layout, fileName, false, &bytes);
}

// Returns false for missing arguments, a tree that cannot be made, a refused text or a failed
// save, and throws when the schema check fails. bytes decides where the result goes: null means
// the disk.
bool CMsXmlDocLayoutWriter::Write(CDocumentLayout* layout, const char* fileName, bool validate,
                                  QByteArray* bytes)
{
    // Both are emptied first so that what a caller reads afterwards stems from this call and not
    // from an earlier one.
    m_ErrorMsg.clear();
    m_Omissions.clear();
    if (!layout || !fileName || !*fileName) {
        m_ErrorMsg = CUniString("Nothing was saved: no layout or no file name was given.");
        return false;
    }
    const CUniString file(FileNameFromBytes(fileName));
    CMsXmlWriter writer(file);
    xmlDocPtr document = writer.CreateXmlDoc();
    CMsXmlNode* root = nullptr;
    // The root is made only when there is a document; both failures then meet in the one test of
    // root below.
    if (document) {
        // Other PAGE tools know a file by its namespace: a layout read from PAGE keeps its host.
        const CUniString host = layout->GetNamespaceHost().isEmpty()
                                    ? CPageNamespace::GetNewDocumentHost()
                                    : layout->GetNamespaceHost();
        const CUniString nameSpace = CPageNamespace::Make(host, CUniString(PAGE_VERSION));
        // xsi:schemaLocation holds pairs of a namespace and the place of its schema, separated by
        // a space. Here the place is the namespace itself followed by "/pagecontent.xsd".
        CUniString schemaLocation = nameSpace;
        schemaLocation.Append(u" ");
        schemaLocation.Append(nameSpace);
        schemaLocation.Append(u"/pagecontent.xsd");
        const CUniString schemaInstance = layout->GetSchemaInstanceNamespace().isEmpty()
                                              ? CUniString(XSI_NAMESPACE)
                                              : layout->GetSchemaInstanceNamespace();
        root = writer.CreateRoot(u"PcGts", Utf16(nameSpace), Utf16(schemaInstance),
                                 Utf16(schemaLocation));
    }
    if (!root) {
        m_ErrorMsg = CUniString("Nothing was saved: the XML document could not be made.");
        return false;
    }

    // AddTextElement reads both members, so they have to be set before the first text is written.
    // m_LineBreaks points into the layout, which keeps owning the record, and is set anew on each
    // call.
    m_CrLf = layout->HasCrLfLineBreaks();
    m_LineBreaks = &layout->GetLineBreaksAsRead();
    const CUniString gtsId = layout->GetGTSID();
    if (!gtsId.isEmpty())
        AddString(root, u"pcGtsId", gtsId);
    // The metadata come before the page, as the schema asks. The time is taken once, so a new
    // document gets exactly the same creation and change time.
    WriteMetadata(layout, root, QDateTime::currentSecsSinceEpoch());
    WritePage(layout, file, root);

    // A refused text keeps the whole document from the disk, so a file that could not be read
    // back never replaces the previous one.
    if (!m_ErrorMsg.isEmpty()) {
        layout->SetDocumentFileLocation(file);
        return false;
    }
    // Any result other than 0 means that the document is not valid. The check stands before the
    // output, so a throw leaves an existing file untouched; the message is stored first because it
    // could not be set after the throw.
    if (validate && m_Validator && m_Validator->validate(document) != 0) {
        CDiagnostics::Print(CDiagnostics::Stream::Error, "XML schema not valid!\n");
        m_ErrorMsg = m_Validator->GetErrorMsg();
        throw CXmlParseException("Invalid XML!");
    }
    // Output in memory ends here, before the code that touches the disk.
    if (bytes)
        return writer.GetDocumentBytes(*bytes);
    QString reason;
    const bool saved = writer.SaveDocument(&reason);
    if (!saved)
        m_ErrorMsg = FileNotWrittenMessage(file, reason);
    layout->SetDocumentFileLocation(file);
    return saved;
}

void CMsXmlDocLayoutWriter::WriteMetadata(CDocumentLayout* layout, CMsXmlNode* root,
                                          std::int64_t now)
{
    // The order of the child elements below is the schema's sequence, so a new element has to go
    // into its proper place and not simply at the end.
    CMsXmlNode* metadata = root->AddChildNode(u"Metadata");
    if (!metadata)
        return;
    AddTextElement(metadata, u"Creator", layout->GetCreator(), layout);
    // The creation time goes back as the file gave it, its zone and fraction of a second kept.
    if (!layout->GetCreatedAsRead().isEmpty()) {
        AddTextElement(metadata, u"Created", layout->GetCreatedAsRead());
    } else {
        // A creation time of -1 means that there is none. The layout itself receives the present
        // time, so a later save of the same layout repeats this creation time instead of making up
        // a new one.
        if (layout->GetCreated() == -1)
            layout->SetCreated(now);
        AddTextElement(metadata, u"Created", FormatUtc(layout->GetCreated()));
    }
    // The layout is updated first and then read back, so what it holds in memory agrees with the
    // file.
    layout->SetLastChange(now);
    AddTextElement(metadata, u"LastChange", FormatUtc(layout->GetLastModified()));
    // Comments that are set but empty are still written here, whereas WriteCustomAndComments drops
    // an empty comment of an object. Passing layout as the owner lets AddTextElement look up the
    // line breaks as they were read.
    if (layout->IsCommentsSet())
        AddTextElement(metadata, u"Comments", layout->GetComments(), layout);
    WriteUserDefined(metadata, layout->GetMetadataUserDefined(), QStringLiteral("the meta data"));
}

void CMsXmlDocLayoutWriter::WritePage(CDocumentLayout* layout, const CUniString& fileName,
                                      CMsXmlNode* root)
{
    CMsXmlNode* page = root->AddChildNode(u"Page");
    if (!page)
        return;

    // The names are kept as UTF-8; a name that begins with U+FEFF is written back with it.
    CUniString image;
    // The colour image's name goes before the black-and-white one, and the document's own file
    // name is the last resort.
    if (layout->GetImageFileNameCol()) {
        image = CUniString(CUniString::FromUtf8Text(layout->GetImageFileNameCol()));
    } else if (layout->GetImageFileNameBW()) {
        image = CUniString(CUniString::FromUtf8Text(layout->GetImageFileNameBW()));
    } else {
        // Without a slash lastIndexOf gives -1, so the name is taken from position 0, that is,
        // whole. "scans/p1.xml" becomes "p1.tif". The replacement acts on each occurrence:
        // "a.xml.xml" becomes "a.tif.tif", while a name with another ending is kept as it is.
        image = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
        image.replace(QLatin1String(".xml"), QLatin1String(".tif"));
        image.replace(QLatin1String(".XML"), QLatin1String(".tif"));
    }
    AddString(page, u"imageFilename", image);
    // Width and height are written without asking whether they are set, because the schema
    // requires both on a page.
    page->AddAttribute(u"imageWidth", layout->GetWidth());
    page->AddAttribute(u"imageHeight", layout->GetHeight());
    if (layout->IsPageTypeSet() && !layout->GetPageType().isEmpty())
        AddString(page, u"type", layout->GetPageType());
    if (layout->IsCustomFieldSet() && !layout->GetCustomField().isEmpty())
        AddString(page, u"custom", layout->GetCustomField());
    layout->ForEachPageAttribute(
        [this, page](const auto& parameter) { WriteParameter(page, parameter); });

    // The list has to exist even when there are no alternative images; single entries may be null
    // and are passed over.
    for (CStringParameter* alternative : *layout->GetAlternativeImages()) {
        if (!alternative)
            continue;
        if (CMsXmlNode* element = page->AddChildNode(u"AlternativeImage")) {
            AddString(element, u"filename", alternative->GetValue());
            AddString(element, u"comments", alternative->GetDescription());
        }
    }

    // Border and print space go before the reading order, the order that the schema sets for the
    // children of a page.
    WritePageOutline(layout->GetBorder(), u"Border", u"The page border", page);
    WritePageOutline(layout->GetPrintSpace(), u"PrintSpace", u"The print space", page);

    // The reading order, layers and relations come before the regions in the file; a reference
    // to an object that is left out, or to an id that no object holds, would make the file
    // invalid, so those references are left out.
    m_LeftOut.clear();
    m_Present.clear();
    m_WrittenGroupsAndLayers.clear();
    // Two sets are needed: m_Present takes the ids of everything in the layout, left out or not,
    // and m_LeftOut those that will be missing. An id in neither belongs to no object, and
    // LeftOutReason words the two cases differently.
    for (int i = 0; i < layout->GetRegionCount(); ++i) {
        CollectLeftOut(layout->GetRegion(i), m_LeftOut);
        CollectSubtree(layout->GetRegion(i), m_Present);
    }

    // Reading order and layers have to be written before the relations. They fill
    // m_WrittenGroupsAndLayers, and writeRelations would otherwise drop each relation that has a
    // group or a layer at one end.
    CReadingOrder* order = layout->GetReadingOrder();
    if (order && order->GetRoot())
        writeReadingOrder(order, page);
    if (layout->GetLayerCount() > 0)
        writeLayerNode(layout, page);
    writeRelations(layout->GetRelations(), page);
    WriteUserDefined(page, layout->GetPageUserDefined(), QStringLiteral("the page"));
    for (int i = 0; i < layout->GetRegionCount(); ++i)
        writeRegionNode(layout->GetRegion(i), page);
    m_LeftOut.clear();
    m_Present.clear();
    m_WrittenGroupsAndLayers.clear();
}

// The answer holds while WritePage has the two sets filled; with empty sets it is false for any
// id. Should two objects share an id and one of them be left out, the id counts as not written.
// Groups and layers are not known here, so writeRelations looks for them separately.
bool CMsXmlDocLayoutWriter::IsWritten(const CUniString& id) const
{
    return m_Present.count(id) != 0 && m_LeftOut.count(id) == 0;
}

// Meant for ids that IsWritten has turned down: any id that is not in m_LeftOut gets the second
// text. The result completes a sentence that the caller begins, and brings the full stop.
QString CMsXmlDocLayoutWriter::LeftOutReason(const CUniString& id) const
{
    return m_LeftOut.count(id) != 0
               ? QStringLiteral("was left out with the object it names.")
               : QStringLiteral("was left out: no object of the layout has that id.");
}

// A border or print space whose outline keeps fewer than two points is left out: a "Coords"
// without points would make the file invalid.
void CMsXmlDocLayoutWriter::WritePageOutline(CPointList* outline, const char16_t* element,
                                             const char16_t* what, CMsXmlNode* page)
{
    // No outline, or one without points, means that the page simply has no such area, so nothing
    // is reported. An outline that has points but cannot be written is reported below.
    if (!outline || outline->GetNoPoints() == 0)
        return;
    CMsXmlNode* holder = page->AddChildNode(element);
    if (!holder)
        return;
    if (!writeCoords(outline, holder->AddChildNode(u"Coords"))) {
        page->DeleteChildNode(holder);
        m_Omissions.push_back(
            CUniString(QStringLiteral("%1 was left out: %2")
                           .arg(QString::fromUtf16(what), QString::fromUtf16(TOO_FEW_POINTS))));
    }
}

// When this returns false no attribute was written, and the caller has to take the element out
// again, as "Coords" and "Baseline" are of no use without points.
bool CMsXmlDocLayoutWriter::writeCoords(CPointList* list, CMsXmlNode* node)
{
    if (!node || !HasWritableOutline(list))
        return false;
    const int count = list->GetNoPoints();
    // Digits only, so the text is written as UTF-8 directly.
    std::string points;
    // Ten characters per point is an estimate to save reallocations: "1234,5678 " has exactly ten.
    // Longer numbers merely make the string grow.
    points.reserve(std::size_t(count) * 10);
    // Room enough for any 32-bit coordinate: the longest, "-2147483648", has 11 characters.
    // to_chars adds no terminating zero, so the append goes by the end pointer it returns.
    char number[16];
    int written = 0;
    // The count limits the walk besides the null test, so a list whose last point leads back to
    // its first would end as well. Points (10,20) and (30,40) give "10,20 30,40".
    for (CRegionPoint* point = list->GetHeadPoint(); point && written < count;
         point = point->GetNextPoint()) {
        if (written++ > 0)
            points += ' ';
        points.append(number, std::to_chars(number, number + sizeof number, point->GetX()).ptr);
        points += ',';
        points.append(number, std::to_chars(number, number + sizeof number, point->GetY()).ptr);
    }
    node->AddUtf8Attribute("points", points.c_str());
    return true;
}

// After a false result an empty "Coords" may still hang below node, so callers delete node itself.
// Lines, words and glyphs use this form.
bool CMsXmlDocLayoutWriter::WriteCoordsElement(CPointList* list, CMsXmlNode* node)
{
    CMsXmlNode coords = node->AddChildElement(u"Coords");
    return coords.GetNodeObject() && writeCoords(list, &coords);
}

void CMsXmlDocLayoutWriter::writeRegionNode(CLayoutRegion* region, CMsXmlNode* node)
{
    if (!region || !node)
        return;
    // An empty temporary region is dropped without an entry in m_Omissions. References to it are
    // still dropped and reported, since CollectLeftOut applies the same test.
    if (region->IsEmptyTemporary())
        return;
    CMsXmlNode* element = AddRegionElement(region, node);
    // Stopping here leaves out the nested regions and lines too. They get no messages of their
    // own: the one for this region says that everything in it went.
    if (!element)
        return;
    // User-defined content, nested regions and then the content of the type: the schema fixes this
    // sequence after "Coords", so the three steps must not change places.
    WriteUserDefined(element, region->GetUserDefined(),
                     QStringLiteral("the region \"%1\"").arg(region->GetId()));
    for (int i = 0; i < region->GetRegionCount(); ++i)
        writeRegionNode(region->GetRegion(i), element);
    WriteRegionTypeContent(region, element);
}

// Gives the new element with its id, general attributes and outline, or null when there is nothing
// to go on with. A region without a writable outline has by then been removed from node and
// reported.
CMsXmlNode* CMsXmlDocLayoutWriter::AddRegionElement(CLayoutRegion* region, CMsXmlNode* node)
{
    CMsXmlNode* element = node->AddChildNode(RegionElementName(region->GetType()));
    if (!element)
        return nullptr;
    AddString(element, u"id", region->GetId());
    WriteCustomAndComments(region, element);
    if (!writeCoords(region->GetCoords(), element->AddChildNode(u"Coords"))) {
        node->DeleteChildNode(element);
        m_Omissions.push_back(
            Omission(u"The region", region->GetId(),
                     u"was left out with everything in it: its outline has fewer than two "
                     u"distinct points."));
        return nullptr;
    }
    return element;
}

// Each cast checks that the info fits the region's type; if it does not, the region is written
// without attributes of its own rather than with those of another type. Noise regions and types
// without a case end in the default and get nothing more.
void CMsXmlDocLayoutWriter::WriteRegionTypeContent(CLayoutRegion* region, CMsXmlNode* element)
{
    CRegionInfo* info = region->GetRegionInfo();
    switch (region->GetType()) {
    case CLayoutRegion::TYPE_TEXT:
        if (CTextRegionInfo* textInfo = TextInfoOf(region))
            writeTextRegionNode(textInfo, element);
        break;
    case CLayoutRegion::TYPE_IMAGE:
        if (auto* image = dynamic_cast<CImageRegionInfo*>(info))
            writeImageRegionNode(image, element);
        break;
    case CLayoutRegion::TYPE_GRAPHIC:
        if (auto* graphic = dynamic_cast<CGraphicRegionInfo*>(info))
            writeGraphicRegionNode(graphic, element);
        break;
    case CLayoutRegion::TYPE_LINEART:
        if (auto* lineDrawing = dynamic_cast<CLineDrawingRegionInfo*>(info))
            writeLineDrawingRegionNode(lineDrawing, element);
        break;
    case CLayoutRegion::TYPE_CHART:
        if (auto* chart = dynamic_cast<CChartRegionInfo*>(info))
            writeChartRegionNode(chart, element);
        break;
    case CLayoutRegion::TYPE_SEPARATOR:
        if (auto* separator = dynamic_cast<CSeparatorRegionInfo*>(info))
            writeSeparatorRegionNode(separator, element);
        break;
    case CLayoutRegion::TYPE_TABLE:
        if (auto* table = dynamic_cast<CTableRegionInfo*>(info))
            writeTableRegionNode(table, element);
        break;
    case CLayoutRegion::TYPE_MATHS:
        if (auto* maths = dynamic_cast<CMathsRegionInfo*>(info))
            writeMathsRegionNode(maths, element);
        break;
    case CLayoutRegion::TYPE_CHEM:
        if (auto* chem = dynamic_cast<CChemRegionInfo*>(info))
            writeChemRegionNode(chem, element);
        break;
    case CLayoutRegion::TYPE_MUSIC:
        if (auto* music = dynamic_cast<CMusicRegionInfo*>(info))
            writeMusicRegionNode(music, element);
        break;
    case CLayoutRegion::TYPE_ADVERT:
        if (auto* advert = dynamic_cast<CAdvertRegionInfo*>(info))
            writeAdvertRegionNode(advert, element);
        break;
    default:
        break;
    }
}

void CMsXmlDocLayoutWriter::writeTextRegionNode(CTextRegionInfo* info, CMsXmlNode* node)
{
    if (!info || !node)
        return;
    WriteOwnAttributes(info, node);
    // Lines, then text, then style is the schema's order for a text region.
    for (int i = 0; i < info->GetTextLineCount(); ++i)
        writeTextLineNode(info->GetTextLine(i), node);
    WriteTextEquiv(info, node);
    WriteTextStyle(info, node);
}

void CMsXmlDocLayoutWriter::writeFontStyle(CFontStyle* fontStyle, CMsXmlNode* node)
{
    if (!fontStyle || !node)
        return;
    // A flag counts as written when it is set, not when it is true: bold set to false gives an
    // attribute with that value, and bold not set gives none. Reading the file back can thus tell
    // "not bold" from "unknown".
    const std::pair<const char16_t*, const CBoolParameter*> flags[] = {
        {u"bold", &fontStyle->m_Bold},
        {u"italic", &fontStyle->m_Italic},
        {u"underlined", &fontStyle->m_Underlined},
        {u"subscript", &fontStyle->m_Subscript},
        {u"superscript", &fontStyle->m_Superscript},
        {u"strikethrough", &fontStyle->m_Strikethrough},
        {u"smallCaps", &fontStyle->m_SmallCaps},
        {u"letterSpaced", &fontStyle->m_LetterSpaced},
    };
    for (const auto& [name, flag] : flags)
        WriteIfSet(node, name, flag->IsSet(), flag->GetValue());
}

void CMsXmlDocLayoutWriter::writeTextLineNode(CTextLine* line, CMsXmlNode* node)
{
    if (!line || !node)
        return;
    // Left out without a message, as with regions; CollectLeftOut makes the same test.
    if (line->IsEmptyTemporary())
        return;
    CMsXmlNode lineElement = node->AddChildElement(u"TextLine");
    CMsXmlNode* element = &lineElement;
    if (!element->GetNodeObject())
        return;
    AddString(element, u"id", line->GetId());
    WriteOwnAttributes(line, element);
    WriteCustomAndComments(line, element);
    // The outline is tried before any content is made, so a line that fails costs neither words
    // nor glyphs, and no messages arise for them.
    if (!WriteCoordsElement(line->GetCoords(), element)) {
        node->DeleteChildElement(lineElement);
        m_Omissions.push_back(
            Omission(u"The text line", line->GetId(),
                     u"was left out with everything in it: its outline has fewer than two "
                     u"distinct points."));
        return;
    }

    if (CPointList* baseline = line->GetBaseline()) {
        // Has to be read before CheckBaselineForCompleteness can add points. A baseline without
        // points is passed over silently, whereas one that had points and still cannot be written
        // is reported.
        const bool hasPoints = baseline->GetNoPoints() > 0;
        CheckBaselineForCompleteness(line, baseline);
        bool written = false;
        // Two points are not yet enough: if they coincide, writeCoords refuses them and the
        // element just made is taken out again.
        if (baseline->GetNoPoints() >= 2) {
            CMsXmlNode* baselineElement = element->AddChildNode(u"Baseline");
            written = writeCoords(baseline, baselineElement);
            if (!written)
                element->DeleteChildNode(baselineElement);
        }
        if (hasPoints && !written)
            m_Omissions.push_back(
                Omission(u"The baseline of the text line", line->GetId(),
                         u"was left out: it has fewer than two distinct points."));
    }

    // Words, text, style and user-defined content follow the baseline in the schema's order. For a
    // line, word or glyph the user-defined content comes last, while a region has it directly
    // after "Coords".
    for (int i = 0; i < line->GetWordCount(); ++i)
        writeWordNode(line->GetWord(i), element);
    WriteTextEquiv(line, element);
    WriteTextStyle(line, element);
    WriteUserDefined(element, line->GetUserDefined(),
                     QStringLiteral("the text line \"%1\"").arg(line->GetId()));
}

// Stretches a baseline of a single point to the left and right edge of the line's bounding box, at
// the height of that point. With the point (50,100) and a box from x = 10 to 200 it gains (10,100)
// and (200,100). The change is made in the layout itself and so outlasts the save.
void CMsXmlDocLayoutWriter::CheckBaselineForCompleteness(CTextLine* line, CPointList* baseline)
{
    if (!line || !baseline || baseline->GetNoPoints() != 1)
        return;
    CPointList* outline = line->GetCoords();
    if (!outline || outline->GetNoPoints() == 0)
        return;
    CRegionPoint* point = baseline->GetHeadPoint();
    const int x = point->GetX();
    const int y = point->GetY();
    const int left = outline->GetBBX1();
    const int right = outline->GetBBX2();
    // An end is added only where the box reaches beyond the point: with x = 10 and a left edge of
    // 10 there is nothing to add on that side. This keeps the baseline from getting the same point
    // twice.
    if (left < x)
        baseline->InsertAfter(nullptr, new CRegionPoint(left, y));
    if (x < right)
        baseline->InsertAfter(point, new CRegionPoint(right, y));
}

// Follows the steps of writeTextLineNode one level down, without a baseline. A word that fails
// takes its glyphs with it under a single message.
void CMsXmlDocLayoutWriter::writeWordNode(CWord* word, CMsXmlNode* node)
{
    if (!word || !node)
        return;
    if (word->IsEmptyTemporary())
        return;
    CMsXmlNode wordElement = node->AddChildElement(u"Word");
    CMsXmlNode* element = &wordElement;
    if (!element->GetNodeObject())
        return;
    AddString(element, u"id", word->GetId());
    WriteOwnAttributes(word, element);
    WriteCustomAndComments(word, element);
    if (!WriteCoordsElement(word->GetCoords(), element)) {
        node->DeleteChildElement(wordElement);
        m_Omissions.push_back(
            Omission(u"The word", word->GetId(),
                     u"was left out with everything in it: its outline has fewer than two "
                     u"distinct points."));
        return;
    }
    // Glyphs go before the word's own text and style, as the schema wants them.
    for (int i = 0; i < word->GetGlyphCount(); ++i)
        writeGlyphNode(word->GetGlyph(i), element);
    WriteTextEquiv(word, element);
    WriteTextStyle(word, element);
    WriteUserDefined(element, word->GetUserDefined(),
                     QStringLiteral("the word \"%1\"").arg(word->GetId()));
}

// The last level of the descent. A change to the conditions under which a glyph is dropped has to
// be repeated in CollectLeftOut, or references to glyphs will no longer match the file.
void CMsXmlDocLayoutWriter::writeGlyphNode(CGlyph* glyph, CMsXmlNode* node)
{
    if (!glyph || !node)
        return;
    CMsXmlNode glyphElement = node->AddChildElement(u"Glyph");
    CMsXmlNode* element = &glyphElement;
    if (!element->GetNodeObject())
        return;
    AddString(element, u"id", glyph->GetId());
    WriteOwnAttributes(glyph, element);
    WriteCustomAndComments(glyph, element);
    if (!WriteCoordsElement(glyph->GetCoords(), element)) {
        node->DeleteChildElement(glyphElement);
        m_Omissions.push_back(
            Omission(u"The glyph", glyph->GetId(),
                     u"was left out: its outline has fewer than two distinct points."));
        return;
    }
    WriteTextEquiv(glyph, element);
    WriteTextStyle(glyph, element);
    WriteUserDefined(element, glyph->GetUserDefined(),
                     QStringLiteral("the glyph \"%1\"").arg(glyph->GetId()));
}

// This type and the next five take their attributes from the table of their info, so an attribute
// added to such a table is written without a change here.
void CMsXmlDocLayoutWriter::writeImageRegionNode(CImageRegionInfo* info, CMsXmlNode* node)
{
    WriteTableAttributes(info, node);
}

void CMsXmlDocLayoutWriter::writeLineDrawingRegionNode(CLineDrawingRegionInfo* info,
                                                       CMsXmlNode* node)
{
    WriteTableAttributes(info, node);
}

void CMsXmlDocLayoutWriter::writeGraphicRegionNode(CGraphicRegionInfo* info, CMsXmlNode* node)
{
    WriteTableAttributes(info, node);
}

void CMsXmlDocLayoutWriter::writeTableRegionNode(CTableRegionInfo* info, CMsXmlNode* node)
{
    WriteTableAttributes(info, node);
}

void CMsXmlDocLayoutWriter::writeChartRegionNode(CChartRegionInfo* info, CMsXmlNode* node)
{
    WriteTableAttributes(info, node);
}

void CMsXmlDocLayoutWriter::writeSeparatorRegionNode(CSeparatorRegionInfo* info, CMsXmlNode* node)
{
    WriteTableAttributes(info, node);
}

// For this type and the next three, an attribute added to the info's table is not written until
// WriteColourAndOrientation names it too.
void CMsXmlDocLayoutWriter::writeMathsRegionNode(CMathsRegionInfo* info, CMsXmlNode* node)
{
    WriteColourAndOrientation(info, node);
}

void CMsXmlDocLayoutWriter::writeChemRegionNode(CChemRegionInfo* info, CMsXmlNode* node)
{
    WriteColourAndOrientation(info, node);
}

void CMsXmlDocLayoutWriter::writeMusicRegionNode(CMusicRegionInfo* info, CMsXmlNode* node)
{
    WriteColourAndOrientation(info, node);
}

void CMsXmlDocLayoutWriter::writeAdvertRegionNode(CAdvertRegionInfo* info, CMsXmlNode* node)
{
    WriteColourAndOrientation(info, node);
}

// These four types' tables list orientation first; their elements have always carried the
// background colour first, so the order stays written out here.
template <typename Info>
void CMsXmlDocLayoutWriter::WriteColourAndOrientation(Info* info, CMsXmlNode* node)
{
    if (!info || !node)
        return;
    WriteIfSet(node, u"bgColour", info->IsBgColourSet(), info->GetBgColour());
    WriteIfSet(node, u"orientation", info->IsOrientationSet(), info->GetOrientation());
}

// Works on a copy from which the references to unwritten objects are removed. The layout's own
// reading order stays whole, so an object left out of this save keeps its place in the editor.
void CMsXmlDocLayoutWriter::writeReadingOrder(CReadingOrder* order, CMsXmlNode* node)
{
    if (!order || !node)
        return;
    // The copy's groups take their ids in a register of their own, so the layout's register
    // is not touched; the register outlives the copy.
    CIdRegister<void*> idRegister;
    std::unique_ptr<CReadingOrder> copy(order->Clone(&idRegister));
    CReadingOrderGroup* root = copy ? copy->GetRoot() : nullptr;
    if (!root)
        return;
    // The references are gathered before the first removal, because removing them while walking
    // the groups would shift the positions the walk depends on.
    std::vector<CUniString> references;
    CollectRegionRefs(root, references);
    for (const CUniString& id : references) {
        // The message depends on the removal having succeeded, so a reference that was not taken
        // out is not reported as left out.
        if (!IsWritten(id) && root->RemoveRegionRef(id, root))
            m_Omissions.push_back(
                CUniString(QStringLiteral("The reading order's reference to \"%1\" %2")
                               .arg(id, LeftOutReason(id))));
    }
    // Empty groups are kept: the format allows them. So is an empty root group read from a file,
    // which has an id of its own, and one the user gave a caption; the page's own empty root
    // stands for no reading order.
    if (root->GetSize() == 0 && root->GetId() == CUniString(CReadingOrder::ROOT_GROUP_ID)
        && root->GetCaption().isEmpty())
        return;
    // Walks the groups level by level in a list that grows meanwhile. It goes by index because
    // push_back may move the storage, which would spoil an iterator or a reference into it.
    std::vector<CReadingOrderGroup*> groups{root};
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // Relations may name groups, so the ids of the root and of each subgroup are recorded for
        // writeRelations. A reading order that ended in the return above has recorded none.
        m_WrittenGroupsAndLayers.insert(groups[g]->GetId());
        for (int i = 0; i < groups[g]->GetSize(); ++i)
            if (auto* subgroup = dynamic_cast<CReadingOrderGroup*>(groups[g]->GetElement(i)))
                groups.push_back(subgroup);
    }
    CMsXmlNode* readingOrder = node->AddChildNode(u"ReadingOrder");
    if (!readingOrder)
        return;
    const bool ordered = root->IsSorted();
    // The root has no parent to number it, so its element is one of the two plain forms. Its own
    // kind decides whether the children are indexed.
    CMsXmlNode* group = readingOrder->AddChildNode(ordered ? u"OrderedGroup" : u"UnorderedGroup");
    if (!group)
        return;
    AddString(group, u"id", root->GetId());
    if (ordered)
        writeReadingOrderOrderedGroup(root, group);
    else
        writeReadingOrderUnorderedGroup(root, group);
    WriteOtherGroupAttributes(root, group);
}

void CMsXmlDocLayoutWriter::writeReadingOrderOrderedGroup(CReadingOrderGroup* group,
                                                          CMsXmlNode* node)
{
    WriteReadingOrderGroup(group, node, true);
}

void CMsXmlDocLayoutWriter::writeReadingOrderUnorderedGroup(CReadingOrderGroup* group,
                                                            CMsXmlNode* node)
{
    WriteReadingOrderGroup(group, node, false);
}

// In an ordered group every child is an indexed element with its position; in an unordered
// group the children have no index.
void CMsXmlDocLayoutWriter::WriteReadingOrderGroup(CReadingOrderGroup* group, CMsXmlNode* node,
                                                   bool ordered)
{
    // Calls itself for subgroups. The caption and the user-defined content precede the children,
    // which is where the schema expects the latter.
    if (!group || !node)
        return;
    if (!group->GetCaption().isEmpty())
        AddString(node, u"caption", group->GetCaption());
    WriteUserDefined(node, group->GetUserDefined(),
                     QStringLiteral("the reading-order group \"%1\"").arg(group->GetId()));
    for (int i = 0; i < group->GetSize(); ++i) {
        CReadingOrderElement* element = group->GetElement(i);
        CMsXmlNode* child = nullptr;
        if (auto* reference = dynamic_cast<CReadingOrderRegionRef*>(element)) {
            child = node->AddChildNode(ordered ? u"RegionRefIndexed" : u"RegionRef");
            if (child)
                AddString(child, u"regionRef", reference->GetId());
        } else if (auto* subgroup = dynamic_cast<CReadingOrderGroup*>(element)) {
            // Two things choose the name: the subgroup's own kind gives "Ordered" or "Unordered",
            // and the kind of the group around it adds "Indexed". An unordered subgroup in an
            // ordered group becomes "UnorderedGroupIndexed", and its own children carry no index.
            const bool subOrdered = subgroup->IsSorted();
            const char16_t* name = subOrdered
                                       ? (ordered ? u"OrderedGroupIndexed" : u"OrderedGroup")
                                       : (ordered ? u"UnorderedGroupIndexed" : u"UnorderedGroup");
            child = node->AddChildNode(name);
            if (child) {
                WriteReadingOrderGroup(subgroup, child, subOrdered);
                AddString(child, u"id", subgroup->GetId());
            }
        }
        // The index is the position in the pruned copy, so it has no gaps from removed references:
        // of r1, r2 and r3 with r2 left out, r1 gets 0 and r3 gets 1.
        if (child && ordered)
            child->AddAttribute(u"index", i);
        if (auto* subgroup = dynamic_cast<CReadingOrderGroup*>(element); subgroup && child)
            WriteOtherGroupAttributes(subgroup, child);
    }
}

// owner is wording for the message, such as the text line "l1", and has no effect on what is
// written. Empty content is passed over; content that cannot be added costs one omission and does
// not stop the save.
void CMsXmlDocLayoutWriter::WriteUserDefined(CMsXmlNode* node, const CUniString& xml,
                                             const QString& owner)
{
    if (xml.isEmpty())
        return;
    const QString problem =
        AddKeptXml(node, xml, [this](const CUniString& id) { return IsWritten(id); });
    if (!problem.isEmpty())
        m_Omissions.push_back(CUniString(
            QStringLiteral("The user-defined content of %1 was left out: %2").arg(owner, problem)));
}

void CMsXmlDocLayoutWriter::WriteOtherGroupAttributes(CReadingOrderGroup* group, CMsXmlNode* node)
{
    for (const auto& [name, value] : group->GetOtherAttributes()) {
        // These two attributes hold the id of an object, so they follow the rule for references.
        // Pruning the copy did not deal with them, as it removes child references and not
        // attributes of the group itself. Other names are passed on as they are.
        if ((name == QLatin1String("region") || name == QLatin1String("regionRef"))
            && !IsWritten(value)) {
            m_Omissions.push_back(
                CUniString(QStringLiteral("The reference of the reading-order group \"%1\" to "
                                          "\"%2\" %3")
                               .arg(group->GetId(), value, LeftOutReason(value))));
            continue;
        }
        AddString(node, reinterpret_cast<const char16_t*>(name.utf16()), value);
    }
}

void CMsXmlDocLayoutWriter::writeLayerNode(CDocumentLayout* layout, CMsXmlNode* node)
{
    if (!layout || !node)
        return;
    // The references each layer keeps, without those to objects that are left out.
    std::vector<std::pair<CLayer*, std::vector<CUniString>>> kept;
    for (int i = 0; i < layout->GetLayerCount(); ++i) {
        CLayer* layer = layout->GetLayer(i);
        if (!layer)
            continue;
        std::vector<CUniString> references;
        for (int r = 0; r < layer->GetRegionRefCount(); ++r) {
            const CUniString id = layer->GetRegionRef(r);
            if (IsWritten(id))
                references.push_back(id);
            else
                m_Omissions.push_back(
                    CUniString(QStringLiteral("The reference of the layer \"%1\" to \"%2\" %3")
                                   .arg(layer->GetId(), id, LeftOutReason(id))));
        }
        // A layer that loses its last reference is reported in addition to the references: with
        // two references, both unwritten, three omissions result.
        if (!references.empty()) {
            kept.emplace_back(layer, std::move(references));
            continue;
        }
        // The format has no empty layer: one the user made but did not fill cannot be kept.
        const QString name =
            layer->GetCaption().isEmpty()
                ? QStringLiteral("\"%1\"").arg(layer->GetId())
                : QStringLiteral("\"%1\" (%2)").arg(layer->GetId(), layer->GetCaption());
        m_Omissions.push_back(CUniString(
            QStringLiteral("The layer %1 was left out: it holds no region, and a saved layer "
                           "needs at least one.")
                .arg(name)));
    }
    if (kept.empty())
        return;
    CMsXmlNode* layers = node->AddChildNode(u"Layers");
    if (!layers)
        return;
    for (const auto& [layer, references] : kept) {
        CMsXmlNode* element = layers->AddChildNode(u"Layer");
        if (!element)
            continue;
        // Recorded once the element exists, so that a relation to this layer is kept only if the
        // layer is really in the file.
        m_WrittenGroupsAndLayers.insert(layer->GetId());
        AddString(element, u"id", layer->GetId());
        if (!layer->GetCaption().isEmpty())
            AddString(element, u"caption", layer->GetCaption());
        element->AddAttribute(u"zIndex", layer->GetZIndex());
        for (const CUniString& id : references) {
            if (CMsXmlNode* reference = element->AddChildNode(u"RegionRef"))
                AddString(reference, u"regionRef", id);
        }
    }
}

void CMsXmlDocLayoutWriter::writeRelations(CRelations* relations, CMsXmlNode* node)
{
    if (!relations || !node)
        return;
    // The relations are sorted out before "Relations" is made, so no empty element is left when
    // none of them can be kept.
    std::vector<const CRelation*> kept;
    for (int i = 0; i < relations->GetSize(); ++i) {
        const CRelation* relation = relations->GetRelation(i);
        if (!relation)
            continue;
        const CUniString first = relation->GetRegion1().m_Id;
        const CUniString second = relation->GetRegion2().m_Id;
        // An end of a relation may be a group or a layer as well as a page object. That is why
        // m_WrittenGroupsAndLayers has to be complete by now.
        const auto written = [this](const CUniString& id) {
            return IsWritten(id) || m_WrittenGroupsAndLayers.count(id) != 0;
        };
        if (written(first) && written(second))
            kept.push_back(relation);
        else
            m_Omissions.push_back(CUniString(
                QStringLiteral("The relation between \"%1\" and \"%2\" %3")
                    .arg(first, second, LeftOutReason(written(first) ? second : first))));
    }
    if (kept.empty())
        return;
    CMsXmlNode* element = node->AddChildNode(u"Relations");
    if (!element)
        return;
    for (const CRelation* relation : kept) {
        CMsXmlNode* relationElement = element->AddChildNode(u"Relation");
        if (!relationElement)
            continue;
        // A type other than join is written as a link.
        relationElement->AddAttribute(
            u"type", relation->GetType() == CRelation::TYPE_JOIN ? u"join" : u"link");
        if (!relation->GetCustom().isEmpty())
            AddString(relationElement, u"custom", relation->GetCustom());
        if (!relation->GetComments().isEmpty())
            AddString(relationElement, u"comments", relation->GetComments());
        if (!relation->GetId().isEmpty())
            AddString(relationElement, u"id", relation->GetId());
        // Both ends are written in the order the relation holds them.
        for (const CUniString& id : {relation->GetRegion1().m_Id, relation->GetRegion2().m_Id}) {
            if (CMsXmlNode* reference = relationElement->AddChildNode(u"RegionRef"))
                AddString(reference, u"regionRef", id);
        }
    }
}

// Strings take the way through AddString and its checks, while other values go straight to the
// node. The test is for exactly CUniString: a value of another string type would pass unchecked.
// The caller's getter has already run by the time isSet is looked at.
template <typename Value>
void CMsXmlDocLayoutWriter::WriteIfSet(CMsXmlNode* node, const char16_t* name, bool isSet,
                                       const Value& value)
{
    if (!isSet)
        return;
    if constexpr (std::is_same_v<Value, CUniString>)
        AddString(node, name, value);
    else
        node->AddAttribute(name, value);
}

template <typename Parameter>
void CMsXmlDocLayoutWriter::WriteParameter(CMsXmlNode* node, const Parameter& parameter)
{
    // Kept in a local because Utf16 returns a pointer into the string, which must still be there
    // when the attribute is written.
    const CUniString name = parameter.GetName();
    WriteIfSet(node, Utf16(name), parameter.IsSet(), parameter.GetValue());
}

template <typename Info>
void CMsXmlDocLayoutWriter::WriteTableAttributes(Info* info, CMsXmlNode* node)
{
    if (!info || !node)
        return;
    // The lambda is generic since a table mixes parameters of different value types; WriteIfSet
    // then picks the proper way for each.
    info->ForEachAttribute(
        [this, node](const auto& parameter) { this->WriteParameter(node, parameter); });
}

template <typename Object>
void CMsXmlDocLayoutWriter::WriteOwnAttributes(Object* object, CMsXmlNode* node)
{
    // Most parameters are not set: their names are not looked at.
    const auto write = [this, node](const auto& parameter) {
        // Parameters placed on another element are passed over here, so that they do not turn up a
        // second time as attributes of the object itself.
        if (parameter.IsSet() && PageAttributePlace::IsOnOwnElement(parameter.GetName()))
            this->WriteParameter(node, parameter);
    };
    // Through a const view, which makes no parameters the object does not have.
    PageAttributePlace::ForEachTableParameter(static_cast<const Object*>(object), write);
}

// Both fields have to be set and not empty, so clearing a field to an empty text removes the
// attribute from the file. object and node must not be null.
void CMsXmlDocLayoutWriter::WriteCustomAndComments(CRegion* object, CMsXmlNode* node)
{
    if (object->IsCustomFieldSet() && !object->GetCustomField().isEmpty())
        AddString(node, u"custom", object->GetCustomField());
    if (object->IsCommentsSet() && !object->GetComments().isEmpty())
        AddString(node, u"comments", object->GetComments());
}

template <typename Object>
void CMsXmlDocLayoutWriter::WriteTextEquiv(Object* object, CMsXmlNode* node)
{
    const bool plainSet = object->IsTextPlainSet();
    const bool unicodeSet = object->IsTextUnicodeSet();
    // A confidence without a text is kept as well, and so is a "TextEquiv" read without text.
    if (!plainSet && !unicodeSet && !object->IsTextConfidenceSet() && !object->HasEmptyTextEquiv())
        return;
    // An object that has nothing but a confidence yields a "TextEquiv" with "conf" and an empty
    // "Unicode".
    CMsXmlNode equivElement = node->AddChildElement(u"TextEquiv");
    CMsXmlNode* equiv = &equivElement;
    if (!equiv->GetNodeObject())
        return;
    if (object->IsTextConfidenceSet())
        equiv->AddAttribute(u"conf", object->GetTextConfidence());
    // An empty plain text is written only if the object is marked as having had an empty element;
    // otherwise it produces none. "PlainText" has to stand before "Unicode".
    if (plainSet && !object->GetTextPlain().isEmpty())
        AddTextElement(equiv, u"PlainText", object->GetTextPlain(), object);
    else if (object->HasEmptyPlainText())
        AddTextElement(equiv, u"PlainText", CUniString(), object);
    // Written in any case, empty if need be, because the schema requires "Unicode" in each
    // "TextEquiv".
    AddTextElement(equiv, u"Unicode", unicodeSet ? object->GetTextUnicode() : CUniString(), object);
}

template <typename Object>
void CMsXmlDocLayoutWriter::WriteTextStyle(Object* object, CMsXmlNode* node)
{
    // Glyphs have no kerning.
    constexpr bool hasKerning = requires
    {
        object->GetKerning();
    };
    bool kerningSet = false;
    if constexpr (hasKerning)
        kerningSet = object->IsKerningSet();
    // Each attribute written below must be named in this test; one that is missing would be lost
    // whenever it is the sole one set. The font style is asked through a const view, and the other
    // getter is called at the end, once a style is certain to be written.
    if (!object->IsFontFamilySet() && !object->IsSerifSet() && !object->IsMonospaceSet()
        && !object->IsFontSizeSet() && !kerningSet && !object->IsTextColourSet()
        && !object->IsBgColourSet() && !object->IsReverseVideoSet()
        && !std::as_const(*object).GetFontStyle()->IsAnySet())
        return;
    CMsXmlNode* style = node->AddChildNode(u"TextStyle");
    if (!style)
        return;
    WriteIfSet(style, u"fontFamily", object->IsFontFamilySet(), object->GetFontFamily());
    WriteIfSet(style, u"serif", object->IsSerifSet(), object->GetSerif());
    WriteIfSet(style, u"monospace", object->IsMonospaceSet(), object->GetMonospace());
    WriteIfSet(style, u"fontSize", object->IsFontSizeSet(), object->GetFontSize());
    if constexpr (hasKerning)
        WriteIfSet(style, u"kerning", kerningSet, object->GetKerning());
    WriteIfSet(style, u"textColour", object->IsTextColourSet(), object->GetTextColour());
    WriteIfSet(style, u"bgColour", object->IsBgColourSet(), object->GetBgColour());
    WriteIfSet(style, u"reverseVideo", object->IsReverseVideoSet(), object->GetReverseVideo());
    writeFontStyle(object->GetFontStyle(), style);
}

// Gate for attribute texts: a value goes into the tree only if the reader would take it back.
// Names and numbers made by the code itself go to AddAttribute directly.
void CMsXmlDocLayoutWriter::AddString(CMsXmlNode* node, const char16_t* name,
                                      const CUniString& value)
{
    // Gives the position of the offending character, or a negative number when there is none. The
    // length is looked at only in the latter case, so a value with both troubles is refused for
    // its character.
    const qsizetype bad = FindForbiddenCharacter(value);
    const bool tooLong = bad < 0 && IsTooLongToReadBack(value);
    if (bad < 0 && !tooLong) {
        node->AddAttribute(name, value);
        return;
    }
    // The first refusal is the one kept. The tree is built to its end regardless, and Write then
    // discards it, so later refusals would add nothing.
    if (!m_ErrorMsg.isEmpty())
        return;
    m_ErrorMsg =
        CUniString(Refusal(QStringLiteral("the attribute \"%1\" of \"%2\"%3")
                               .arg(QString::fromUtf16(name), node->GetName(), DescribeOwner(node)),
                           value, bad));
}

// The counterpart of AddString for element texts, which also settles the line breaks. owner is the
// object the text belongs to, or null for a text with no recorded line breaks, such as the dates.
void CMsXmlDocLayoutWriter::AddTextElement(CMsXmlNode* parent, const char16_t* name,
                                           const CUniString& text, const void* owner)
{
    const qsizetype bad = FindForbiddenCharacter(text);
    const bool tooLong = bad < 0 && IsTooLongToReadBack(text);
    if (bad < 0 && !tooLong) {
        CMsXmlNode element = parent->AddChildElement(name);
        // The present text is part of the lookup, along with its owner and element name. Without
        // an owner or a record the general rule below applies.
        const CUniString* asRead =
            owner && m_LineBreaks ? m_LineBreaks->Find(owner, name, text) : nullptr;
        if (asRead)
            element.AppendText(*asRead);
        else if (m_CrLf || !text.contains(QLatin1Char('\r')))
            element.AppendText(text);
        else
            element.AppendText(
                CUniString(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));
        return;
    }
    if (m_ErrorMsg.isEmpty())
        m_ErrorMsg = CUniString(
            Refusal(QStringLiteral("the text of \"%1\" in \"%2\"%3")
                        .arg(QString::fromUtf16(name), parent->GetName(), DescribeOwner(parent)),
                    text, bad));
    // The element is still made, without its text; as the error message is set, the tree does not
    // reach the disk.
    parent->AddChildElement(name);
}

} // namespace Ostrel

/*
 * Reads a layout file into page layouts and can afterwards scale them to pixels. ReadDocLayouts
 * guards ReadLayouts, which parses the file as XML or else as HTML, finds its schema version,
 * validates it where a schema is at hand and lets the handler chosen by the root element build the
 * pages. The version fields set on the way steer the choice of handler and the later reports. What
 * goes wrong is told in m_Messages, which the next read clears.
 */
#include "layoutfiles/MsXmlDocLayoutReader.h"

#include "foundation/Exceptions.h"
#include "foundation/HtmlReader.h"
#include "foundation/MemoryFailure.h"
#include "foundation/MsXmlNode.h"
#include "foundation/MsXmlReader.h"
#include "foundation/PageNamespace.h"
#include "foundation/Validator.h"
#include "foundation/XmlValidatorProvider.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/LayoutRegion.h"
#include "layout/MeasurementUnit.h"
#include "layout/TextLine.h"
#include "layout/Word.h"
#include "layoutfiles/AltoXmlHandler.h"
#include "layoutfiles/FineReaderXmlHandler.h"
#include "layoutfiles/HocrXmlHandler.h"
#include "layoutfiles/LayoutObjects.h"
#include "layoutfiles/PageXmlHandler.h"
#include "layoutfiles/PointElementFold.h"
#include "platform/FileNameBytes.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <new>

namespace Ostrel {

namespace {

constexpr char PAGE_PATH[] = "/PAGE/gts/pagecontent/";

// The version at the end of "<scheme>://<any host>/PAGE/gts/pagecontent/<version>", or empty
// when the namespace is not of that form.
QString PageVersionOfNamespace(const QString& nameSpace)
{
    const int scheme = nameSpace.indexOf(QLatin1String("://"));
    // Turns down a namespace without "://" and one that begins with it, which has no scheme name.
    if (scheme <= 0)
        return {};
    // The search starts behind the three characters of "://", so the first slash found ends the
    // host.
    const int path = nameSpace.indexOf(QLatin1Char('/'), scheme + 3);
    if (path < 0 || !QStringView(nameSpace).mid(path).startsWith(QLatin1String(PAGE_PATH)))
        return {};
    // sizeof counts the closing zero of PAGE_PATH, hence the -1: the text is cut right after the
    // path's last slash. A path "/PAGE/gts/pagecontent/2013-07-15" leaves "2013-07-15".
    const QString version = nameSpace.mid(path + static_cast<int>(sizeof(PAGE_PATH)) - 1);
    return version.contains(QLatin1Char('/')) ? QString() : version;
}

QString NamespaceOf(CMsXmlNode* node)
{
    const xmlNodePtr element = node->GetNodeObject();
    if (!element || !element->ns || !element->ns->href)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(element->ns->href));
}

// The namespace of the element's "schemaLocation" attribute; empty when it has none.
CUniString SchemaInstanceNamespaceOf(CMsXmlNode* node)
{
    const xmlNodePtr element = node->GetNodeObject();
    // Only an attribute bound to a namespace counts, and the first match wins. The prefix plays no
    // part, so a file may use another one than "xsi".
    for (xmlAttrPtr attribute = element ? element->properties : nullptr; attribute;
         attribute = attribute->next)
        if (attribute->ns && attribute->ns->href
            && xmlStrEqual(attribute->name, reinterpret_cast<const xmlChar*>("schemaLocation")))
            return CUniString(
                QString::fromUtf8(reinterpret_cast<const char*>(attribute->ns->href)));
    return CUniString();
}

QString LocalNameOf(CMsXmlNode* node)
{
    // The parser keeps the prefix apart from the element's name, so "pc:PcGts" gives "PcGts" here.
    // CreateHandler compares this with the full name to tell a prefixed root.
    const xmlNodePtr element = node->GetNodeObject();
    return element ? QString::fromUtf8(reinterpret_cast<const char*>(element->name)) : QString();
}

bool IsHtml(xmlDocPtr document)
{
    const xmlNodePtr root = document ? xmlDocGetRootElement(document) : nullptr;
    return root && xmlStrEqual(root->name, reinterpret_cast<const xmlChar*>("html"));
}

// "  <name> (<count>)" per line.
CUniString LeftOutList(const std::vector<std::pair<CUniString, int>>& leftOut)
{
    CUniString list;
    for (const auto& [name, count] : leftOut)
        list.Append(CUniString(QStringLiteral("\n  %1 (%2)").arg(name).arg(count)));
    return list;
}

int ScaleValue(double factor, int value)
{
    // For values from 0 up this rounds to the nearest unit, halves upwards: 0.25 * 10 = 2.5 gives
    // 3.
    const double scaled = std::trunc(factor * value + 0.5);
    // Converting a double beyond the range of int is undefined, so such values end at the limits.
    // The negated comparison also catches a NaN, which fails every comparison and so gives
    // INT_MIN.
    if (!(scaled > INT_MIN))
        return INT_MIN;
    if (!(scaled < INT_MAX))
        return INT_MAX;
    return static_cast<int>(scaled);
}

// A value on the page (below side, when the side is known) scaled so that it stays on the scaled
// page: the page's last unit may round up to the scaled side itself (the 17,835th 1200th of an
// inch of a 17,836-unit page at 300 dpi gives x 4,459 on a page 4,459 pixels wide).
int ScaleOnPage(double factor, int value, int side, int scaledSide)
{
    const int scaled = ScaleValue(factor, value);
    // Only values that were on the page are pulled back; those off the page stay off it, for a
    // later polygon check to find. The 0 serves a page so small that its side scales to 0, where
    // scaledSide - 1 would be negative.
    if (side > 0 && value >= 0 && value < side && scaled >= scaledSide)
        return std::max(scaledSide - 1, 0);
    return scaled;
}

} // namespace

CMsXmlDocLayoutReader::CMsXmlDocLayoutReader(CXmlValidatorProvider* provider)
    : m_ValidatorProvider(provider)
{
}

CMsXmlDocLayoutReader::~CMsXmlDocLayoutReader() = default;

std::vector<CDocumentLayout*> CMsXmlDocLayoutReader::ReadDocLayouts(const char* file)
{
    // Each read starts with an empty list, so messages of the file before have to be fetched
    // before this call.
    m_Messages.Clear();
    m_OutOfMemory = false;
    const CUniString fileName(FileNameFromBytes(file));
    std::vector<CDocumentLayout*> layouts;
    // Whatever goes wrong below ends here as a message and no layout, never leaves the reader.
    CUniString reason;
    try {
        // The vector is handed in by reference instead of being returned, so that pages built
        // before an exception can still be reached and deleted below.
        WithMemoryFailuresAsBadAlloc([&] { ReadLayouts(fileName, QByteArray(file), layouts); });
        return layouts;
    } catch (const std::bad_alloc&) {
        m_OutOfMemory = true;
        reason = CUniString("There is not enough memory to read it.");
    } catch (const CXmlParseException& exception) {
        reason = exception.GetMsg();
    } catch (const CBaseException& exception) {
        reason = CUniString(exception.GetMsg());
    } catch (const std::exception& exception) {
        reason = CUniString(exception.what());
    } catch (...) {
        reason = CUniString("An unknown error occurred.");
    }
    // A read is all or nothing: pages finished before the failure are given up as well.
    for (CDocumentLayout* layout : layouts)
        delete layout;
    layouts.clear();
    AddNotRead(reason, fileName);
    return layouts;
}

void CMsXmlDocLayoutReader::AddNotRead(const CUniString& reason, const CUniString& fileName)
{
    CUniString description("The document could not be read: ");
    description.Append(reason);
    description.Append("\n\n  Document: ");
    description.Append(fileName);
    m_Messages.Add(new CMessage(CMessage::ID_READING_FAILED, CMessage::TYPE_ERROR,
                                "Document not read", description));
}

void CMsXmlDocLayoutReader::ReadLayouts(const CUniString& fileName, const QByteArray& path,
                                        std::vector<CDocumentLayout*>& layouts)
{
    // Older PAGE versions write every point as an element of its own: most lists are folded
    // into one attribute of their outline while parsing, which validating and reading take as
    // they were.
    CPointElementFold fold(m_ValidatorProvider);
    CMsXmlReader reader(fileName, path,
                        [&fold](xmlNodePtr element) { fold.ElementEnded(element); });
    // A refused file ends here with the reason the reader gives, before any attempt to read it as
    // HTML.
    if (!reader.GetFileRefusal().empty()) {
        AddNotRead(reader.GetParseError(), fileName);
        return;
    }
    // Thrown rather than reported here, so that ReadDocLayouts sets m_OutOfMemory and words the
    // message as for any other lack of memory.
    if (reader.IsOutOfMemory())
        throw std::bad_alloc();
    xmlDocPtr document = reader.GetXmlDoc(false);
    // Engines often write hOCR as HTML that is no XML; such a file is read as HTML. A file
    // refused for its entities stays refused.
    std::unique_ptr<CHtmlReader> html;
    if (!document && !reader.WereEntitiesRefused()) {
        html = std::make_unique<CHtmlReader>(fileName, path);
        // A result with another root than "html" is not taken: document stays null and the file
        // counts as invalid.
        document = IsHtml(html->GetXmlDoc()) ? html->GetXmlDoc() : nullptr;
    }
    if (!document) {
        // The HTML parser's error is preferred when it gives one; otherwise the XML parser's error
        // explains the failure, also for a file that was readable as HTML but had another root.
        const bool htmlRefused = html && !html->GetParseError().isEmpty();
        m_Messages.Add(new CMessage(CMessage::ID_INVALID_STRUCTURE, CMessage::TYPE_ERROR,
                                    "Invalid XML structure",
                                    htmlRefused ? html->GetParseError()
                                                : reader.GetParseError()));
        return;
    }
    const xmlNodePtr rootElement = xmlDocGetRootElement(document);
    if (!rootElement)
        return;
    CMsXmlNode root(rootElement, document);

    // Has to come before CreateHandler, which tells one of the formats by this version.
    m_SchemaVersion = ExtractSchemaVersion(&root);
    bool newer = false;
    if (m_ValidatorProvider) {
        m_VersionNumber = m_ValidatorProvider->GetVersionNumber(m_SchemaVersion);
        m_Validator = m_ValidatorProvider->GetValidator(m_SchemaVersion);
        const CUniString latest = m_ValidatorProvider->GetLatestVersion();
        // A newer PAGE version is a superset of what this reader knows: its schema is not
        // available, and reading it by the oldest rules would lose every outline.
        newer = IsNewerPageVersion(&root, m_SchemaVersion);
        if (newer) {
            // The file is read by the rules of the latest known version, and dropping the
            // validator keeps it from being checked against a schema that is not its own.
            m_VersionNumber = m_ValidatorProvider->GetVersionNumber(latest);
            m_Validator = nullptr;
        }
        // Without a validator the document counts as valid, so formats and versions that have no
        // schema here go on to their handler.
        const int validity = m_Validator ? m_Validator->validate(document) : 0;
        if (validity == CValidator::OUT_OF_MEMORY)
            throw std::bad_alloc();
        // Only a validator can give a value other than 0, so m_Validator is not null in this
        // branch.
        if (validity != 0) {
            m_Messages.Add(new CMessage(CMessage::ID_SCHEMA_NOT_VALID, CMessage::TYPE_ERROR,
                                        "XML schema not valid", m_Validator->GetErrorMsg()));
            return;
        }
        // Told only for a known, validated version that is not the latest. A newer version has a
        // report of its own at the end.
        if (!newer && m_Validator && m_VersionNumber >= 0 && latest != m_SchemaVersion) {
            CUniString description(
                "The format of the document has been converted to the latest version.\n\n");
            description.Append("  Document: ");
            description.Append(fileName);
            description.Append("\n  Old version: ");
            description.Append(m_SchemaVersion);
            description.Append("\n  New version: ");
            description.Append(latest);
            description.Append(
                "\n\nSaving the document will produce an XML file with the new format.");
            m_Messages.Add(new CMessage(CMessage::ID_FORMAT_CONVERTED, CMessage::TYPE_WARNING,
                                        "Document converted to latest format", description));
        }
    }

    // The handler adds to the same message list, which the error test after parsing relies on.
    std::unique_ptr<CXmlHandler> handler = CreateHandler(&root, fileName);
    if (!handler) {
        CUniString description(
            "The document is not a layout file of a known format: its root element is \"");
        description.Append(root.GetName());
        description.Append("\".\n\n  Document: ");
        description.Append(fileName);
        m_Messages.Add(new CMessage(CMessage::ID_UNKNOWN_FORMAT, CMessage::TYPE_ERROR,
                                    "Unknown document format", description));
        return;
    }

    // The handler may have built some pages before it failed; they are deleted so that the caller
    // gets none.
    if (!handler->ParseDocument(&root, &layouts)) {
        for (CDocumentLayout* layout : layouts)
            delete layout;
        layouts.clear();
        // The general message is added only when the handler has left no error of its own, so that
        // one failure is not told twice. Warnings do not count as an explanation.
        if (!m_Messages.HasMessagesOfType(CMessage::TYPE_ERROR)) {
            CUniString description("The document could not be read.\n\n  Document: ");
            description.Append(fileName);
            m_Messages.Add(new CMessage(CMessage::ID_READING_FAILED, CMessage::TYPE_ERROR,
                                        "Document not read", description));
        }
        return;
    }
    if (layouts.empty()) {
        // Otherwise the caller could only say that the file did not open, not why.
        CUniString description("The document holds no page where its format places pages.\n\n"
                               "  Document: ");
        description.Append(fileName);
        m_Messages.Add(new CMessage(CMessage::ID_READING_FAILED, CMessage::TYPE_ERROR,
                                    "Document not read", description));
        return;
    }
    // Namespace host and schema instance namespace are taken from PAGE roots only; layouts of
    // other formats get empty ones.
    const bool page = dynamic_cast<CPageXmlHandler*>(handler.get()) != nullptr;
    const CUniString host =
        page ? CPageNamespace::HostOf(CUniString(NamespaceOf(&root))) : CUniString();
    const CUniString schemaInstance = page ? SchemaInstanceNamespaceOf(&root) : CUniString();
    for (CDocumentLayout* layout : layouts) {
        layout->SetDocumentFileLocation(fileName);
        layout->SetNamespaceHost(host);
        layout->SetSchemaInstanceNamespace(schemaInstance);
    }
    if (html && html->IsCutOff()) {
        CUniString description("The document ends before its closing </html> tag: it seems to "
                               "be cut off, and whatever followed is missing from the "
                               "layout.\n\n  Document: ");
        description.Append(fileName);
        m_Messages.Add(new CMessage(CMessage::ID_DOCUMENT_CUT_OFF, CMessage::TYPE_WARNING,
                                    "Document incomplete", description));
    }
    // A line number of 0 or less means that nothing was repaired.
    if (html && html->GetFirstRepairLine() > 0) {
        CUniString description(
            QStringLiteral("The document is no well-formed HTML: the HTML parser had to repair it, "
                           "first at line %1 (%2), and what stood there or after it may be "
                           "missing from the layout or changed.\n\n  Document: %3")
                .arg(html->GetFirstRepairLine())
                .arg(html->GetFirstRepair(), fileName));
        m_Messages.Add(new CMessage(CMessage::ID_DOCUMENT_REPAIRED, CMessage::TYPE_WARNING,
                                    "Document repaired", description));
    }
    if (auto* page = dynamic_cast<CPageXmlHandler*>(handler.get())) {
        // The oldest rules read no "points" attribute: a save must not replace such a file.
        const bool unknown = m_ValidatorProvider && !newer && m_VersionNumber < 0;
        ReportLeftOut(page->GetLeftOutElements(), fileName, newer, unknown);
    }
}

// Adds at most one message. For an unknown or newer version it comes even when nothing is left
// out, since the user has to learn how the file was read; otherwise it depends on the list.
void CMsXmlDocLayoutReader::ReportLeftOut(const std::vector<std::pair<CUniString, int>>& leftOut,
                                          const CUniString& fileName, bool newerVersion,
                                          bool unknownVersion)
{
    const CUniString written =
        m_ValidatorProvider ? m_ValidatorProvider->GetLatestVersion() : CUniString("2013-07-15");
    if (unknownVersion || newerVersion) {
        // Either way the file is read by rules other than its own: a save goes elsewhere.
        const QString head =
            !unknownVersion
                ? QStringLiteral("The document was read from PAGE version %1").arg(m_SchemaVersion)
            : m_SchemaVersion.isEmpty()
                ? QStringLiteral("The document names no PAGE version, which the editor does not "
                                 "know. It was read without a schema check by the rules of the "
                                 "oldest version")
                : QStringLiteral("The document names PAGE version \"%1\", which the editor does "
                                 "not know. It was read without a schema check by the rules of the "
                                 "oldest version")
                      .arg(m_SchemaVersion);
        // The three texts are put in by one call, so a "%1" within a file name is not taken for a
        // placeholder.
        CUniString description(QStringLiteral("%1. Saving writes version %2.\n\n  Document: %3\n\n")
                                   .arg(head, written, fileName));
        if (leftOut.empty()) {
            description.Append("Nothing of the document is left out on saving.");
        } else {
            description.Append(
                unknownVersion
                    ? QStringLiteral("Left out on saving, as those rules do not read them:")
                    : QStringLiteral("Left out on saving, as version %1 or the editor cannot hold "
                                     "them:")
                          .arg(written));
            description.Append(LeftOutList(leftOut));
        }
        description.Append("\n\nSave asks for a new file name, so that the original file stays "
                           "as it is.");
        m_Messages.Add(unknownVersion
                           ? new CMessage(CMessage::ID_UNKNOWN_VERSION, CMessage::TYPE_WARNING,
                                          "Document of an unknown format version", description)
                           : new CMessage(CMessage::ID_NEWER_VERSION, CMessage::TYPE_WARNING,
                                          "Document of a newer format version", description));
        return;
    }
    if (leftOut.empty())
        return;
    // Element names hold no blank; an attribute's entry does.
    const bool attributes = std::any_of(leftOut.begin(), leftOut.end(), [](const auto& entry) {
        return entry.first.contains(QLatin1Char(' '));
    });
    CUniString description(QStringLiteral("Saving the document writes PAGE version %1 without "
                                          "these %2, which the editor does not keep:")
                               .arg(written, attributes ? QStringLiteral("elements and attributes")
                                                        : QStringLiteral("elements")));
    description.Append(LeftOutList(leftOut));
    description.Append("\n\n  Document: ");
    description.Append(fileName);
    m_Messages.Add(new CMessage(CMessage::ID_CONTENT_LEFT_OUT, CMessage::TYPE_WARNING,
                                "Content left out on saving", description));
}

// Reads all pages but hands out only the first; the others are deleted here, and the one returned
// passes to the caller. Null means that the read failed or gave no page, with the reason among the
// messages.
CDocumentLayout* CMsXmlDocLayoutReader::ReadDocLayout(const char* file)
{
    std::vector<CDocumentLayout*> layouts = ReadDocLayouts(file);
    if (layouts.empty())
        return nullptr;
    const int count = static_cast<int>(layouts.size());
    if (count > 1) {
        CUniString description("The document contains ");
        description.Append(count);
        description.Append(" pages.\nOnly the first page has been read.\n");
        // Of 3 pages "2 pages have been omitted.", of 2 pages "1 page has been omitted."
        description.Append(count - 1);
        description.Append(count - 1 > 1 ? " pages have been omitted." : " page has been omitted.");
        m_Messages.Add(new CMessage(CMessage::ID_PAGES_OMITTED, CMessage::TYPE_WARNING,
                                    "Omitted Pages", description));
        for (int i = 1; i < count; ++i)
            delete layouts[static_cast<std::size_t>(i)];
    }
    return layouts.front();
}

// Takes what follows the last slash of the root's namespace or, without a namespace, of its schema
// location. A namespace ending in "/pagecontent/2013-07-15" gives "2013-07-15"; for other formats
// the result can be a file name such as "FineReader10-schema-v1.xml".
CUniString CMsXmlDocLayoutReader::ExtractSchemaVersion(CMsXmlNode* root)
{
    QString text = NamespaceOf(root);
    if (text.isEmpty())
        text = root->GetAttribute("xsi:noNamespaceSchemaLocation");
    const int slash = text.lastIndexOf(QLatin1Char('/'));
    // A text without any slash names no version here, so a schema given as a bare file name gives
    // an empty one too.
    if (slash < 0)
        return {};
    return text.mid(slash + 1);
}

// A version the provider knows is never newer. For the rest, root name, namespace form and date
// form must all fit, so that a foreign format or a misspelt version is not read by the latest
// rules.
bool CMsXmlDocLayoutReader::IsNewerPageVersion(CMsXmlNode* root, const CUniString& version)
{
    static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!m_ValidatorProvider || m_ValidatorProvider->GetVersionNumber(version) >= 0)
        return false;
    if (LocalNameOf(root) != QLatin1String("PcGts")
        || PageVersionOfNamespace(NamespaceOf(root)) != version)
        return false;
    // Digits of fixed width with the year first sort as text in the order of time, so "2019-07-15"
    // comes after "2013-07-15". The date test has to hold for this comparison to mean anything.
    return date.match(version).hasMatch() && version > m_ValidatorProvider->GetLatestVersion();
}

// Needs m_SchemaVersion and m_VersionNumber as set for this document. The root's name decides, and
// null tells the caller that no format fits.
std::unique_ptr<CXmlHandler> CMsXmlDocLayoutReader::CreateHandler(CMsXmlNode* root,
                                                                  const CUniString& fileName)
{
    // A PAGE root may carry a prefix when it is bound to a PAGE namespace.
    const bool prefixed = root->GetName() != LocalNameOf(root);
    // A plain "PcGts" is taken with any namespace or none, whereas "pc:PcGts" also needs a
    // namespace of the PAGE form.
    if (LocalNameOf(root) == QLatin1String("PcGts")
        && (!prefixed || !PageVersionOfNamespace(NamespaceOf(root)).isEmpty()))
        return std::make_unique<CPageXmlHandler>(fileName, &m_Messages, m_VersionNumber,
                                                 m_ValidatorProvider);
    // "document" is too common a name to tell a format by, so the schema's file name has to match
    // as well.
    if (root->GetName() == QLatin1String("document")
        && m_SchemaVersion == QLatin1String("FineReader10-schema-v1.xml"))
        return std::make_unique<CFineReaderXmlHandler>(fileName, &m_Messages);
    if (root->GetName() == QLatin1String("alto"))
        return std::make_unique<CAltoXmlHandler>(fileName, &m_Messages);
    if (root->GetName() == QLatin1String("html"))
        return std::make_unique<CHocrXmlHandler>(fileName, &m_Messages);
    return nullptr;
}

std::unique_ptr<CUniString> CMsXmlDocLayoutReader::CheckPolygons(CDocumentLayout* layout,
                                                                 const CUniString& fileName)
{
    return CPageXmlHandler::CheckPolygons(layout, fileName);
}

// Converts a layout from its own unit to pixels; the resolutions are pixels per inch. It ends by
// setting the unit to PIXEL, so a second call returns early and does not scale twice.
void CMsXmlDocLayoutReader::PostProcessLayout(CDocumentLayout* layout, double resolutionX,
                                              double resolutionY)
{
    if (!layout)
        return;
    CMeasurementUnit* unit = layout->GetMeasurementUnit();
    // The last test also keeps the divisions below from dividing by 0.
    if (!unit || unit->Equals(&CMeasurementUnit::PIXEL) || unit->GetDiscreteValuesPerInch() == 0)
        return;
    ScaledPage page;
    // At 300 pixels per inch and 1200 units per inch the factor is 0.25. The axes have factors of
    // their own, as an image may have different resolutions.
    page.factorX = resolutionX / unit->GetDiscreteValuesPerInch();
    page.factorY = resolutionY / unit->GetDiscreteValuesPerInch();
    // Old and new sizes are kept side by side: ScaleOnPage needs the old side to tell whether a
    // point was on the page, and the layout's own size is overwritten next.
    page.width = layout->GetWidth();
    page.height = layout->GetHeight();
    page.scaledWidth = ScaleValue(page.factorX, page.width);
    page.scaledHeight = ScaleValue(page.factorY, page.height);
    // A negative size means "not known" and stays so.
    if (page.width >= 0)
        layout->SetWidth(page.scaledWidth);
    if (page.height >= 0)
        layout->SetHeight(page.scaledHeight);

    // Every outline of the page has to be scaled exactly once; one passed over would keep its old
    // unit on a page measured in pixels.
    const LayoutObjects objects = CollectLayoutObjects(layout);
    for (CLayoutRegion* region : objects.regions)
        ScalePolygon(region->GetCoords(), page);
    for (CTextLine* line : objects.lines) {
        ScalePolygon(line->GetCoords(), page);
        ScalePolygon(line->GetBaseline(), page);
    }
    for (CWord* word : objects.words)
        ScalePolygon(word->GetCoords(), page);
    for (CGlyph* glyph : objects.glyphs)
        ScalePolygon(glyph->GetCoords(), page);
    // Border and print space belong to the layout itself and are not among the collected objects.
    ScalePolygon(layout->GetBorder(), page);
    ScalePolygon(layout->GetPrintSpace(), page);
    layout->SetMeasurementUnit(&CMeasurementUnit::PIXEL);
}

void CMsXmlDocLayoutReader::ScalePolygon(CPointList* outline, const ScaledPage& page)
{
    // Objects may lack an outline and lines a baseline, so the calls above pass them on untested.
    if (!outline)
        return;
    for (CRegionPoint* p = outline->GetHeadPoint(); p; p = p->GetNextPoint())
        p->SetXY(ScaleOnPage(page.factorX, p->GetX(), page.width, page.scaledWidth),
                 ScaleOnPage(page.factorY, p->GetY(), page.height, page.scaledHeight));
    // The points were changed one by one without the outline taking part, so it is told once after
    // the last of them.
    outline->SetBBOutdated();
}

} // namespace Ostrel

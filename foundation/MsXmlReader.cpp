#include "foundation/MsXmlReader.h"

#include "platform/XmlLibrary.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <QFile>
#include <QFileInfo>

namespace Ostrel {

namespace {

// Internal entities are substituted while parsing, so that libxml2's amplification limits
// bound every expansion (no XML_PARSE_HUGE); external ones still meet the refusing loader.
// White space is kept while parsing and taken out of element-only content afterwards
// (StripLayoutBlanks): the parser's own blank removal guesses, and takes the white space that
// begins a text followed by a comment or a CDATA section as well.
constexpr int PARSE_OPTIONS =
    XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Removes the white-space-only texts of the elements that have child elements: the layout
// between them, which is no part of any text.
void StripLayoutBlanks(xmlNodePtr element)
{
    bool hasElements = false;
    for (xmlNodePtr child = element->children; child && !hasElements; child = child->next)
        hasElements = child->type == XML_ELEMENT_NODE;
    for (xmlNodePtr child = element->children; child;) {
        const xmlNodePtr next = child->next;
        if (child->type == XML_ELEMENT_NODE) {
            StripLayoutBlanks(child);
        } else if (hasElements && child->type == XML_TEXT_NODE && xmlIsBlankNode(child)) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        }
        child = next;
    }
}

// The first error of a parse: its cause. libxml2 goes on after a fatal error and its last
// error is then often a consequence ("Extra content at the end of the document").
struct FirstError
{
    int code = 0;
    int line = 0;
    QString message;
};

void KeepFirstError(void* userData, xmlErrorPtr error)
{
    auto* context = static_cast<xmlParserCtxtPtr>(userData);
    auto* first = static_cast<FirstError*>(context->_private);
    if (!first || !error || error->level < XML_ERR_ERROR || first->code != 0)
        return;
    first->code = error->code;
    first->line = error->line;
    first->message = error->message ? QString::fromUtf8(error->message) : QString();
}

QString ReasonOf(const FirstError& error)
{
    // libxml2 advises a parse option here that would lift every limit.
    if (error.code == XML_ERR_INTERNAL_ERROR
        && error.message.startsWith(QLatin1String("Excessive depth in document")))
        return QStringLiteral("The elements of the document are nested too deeply: more than %1 "
                              "levels.")
            .arg(xmlParserMaxDepth);
    // libxml2 names every refused expansion a loop, also a flat entity referenced too often.
    if (error.code == XML_ERR_ENTITY_LOOP)
        return QStringLiteral("The document's entities would expand far beyond the document's own "
                              "size; it is refused.");
    if (error.message.isEmpty())
        return QStringLiteral("The file is not well-formed XML.");
    return error.message;
}

// The first entity reference left in the tree below node (attribute values included), or null.
// Declared entities are substituted while parsing; one declared nowhere stays a reference when
// the document names an external DTD, which is never loaded.
xmlNodePtr FindEntityReference(xmlNodePtr node)
{
    for (; node; node = node->next) {
        if (node->type == XML_ENTITY_REF_NODE)
            return node;
        if (node->type != XML_ELEMENT_NODE)
            continue;
        for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
            if (xmlNodePtr found = FindEntityReference(attribute->children))
                return found;
        }
        if (xmlNodePtr found = FindEntityReference(node->children))
            return found;
    }
    return nullptr;
}

// The line of the node, or of its nearest ancestor that has one.
int LineOf(xmlNodePtr node)
{
    for (; node && node->type != XML_DOCUMENT_NODE; node = node->parent) {
        const long line = xmlGetLineNo(node);
        if (line > 0)
            return int(line);
    }
    return 0;
}

int ReadFromFile(void* context, char* buffer, int length)
{
    const qint64 read = static_cast<QFile*>(context)->read(buffer, length);
    return read < 0 ? -1 : static_cast<int>(read);
}

int KeepFileOpen(void*)
{
    return 0;
}

CUniString ErrorText(const QString& reason, int line)
{
    CUniString text(reason.trimmed());
    text.append(QLatin1String("\nLine: "));
    text.append(QString::number(line));
    return text;
}

} // namespace

CMsXmlReader::CMsXmlReader(CUniString fileName)
{
    CXmlLibrary::Init();

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_ParseError = ErrorText(file.errorString(), 0);
        return;
    }
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context) {
        m_ParseError = ErrorText(QStringLiteral("The XML parser could not be created."), 0);
        return;
    }
    FirstError firstError;
    context->_private = &firstError;
    context->sax->serror = KeepFirstError;
    // The absolute path is the document's base, against which schema includes resolve.
    const QByteArray url = QFileInfo(fileName).absoluteFilePath().toUtf8();
    m_Document = xmlCtxtReadIO(context, ReadFromFile, KeepFileOpen, &file, url.constData(), nullptr,
                               PARSE_OPTIONS);
    // Without a document type declaration an undeclared entity breaks well-formedness, so only
    // a document that has one can keep a reference (and only then is the tree walked).
    const bool mayKeepReferences =
        m_Document && context->wellFormed && (m_Document->intSubset || m_Document->extSubset);
    const xmlNodePtr reference =
        mayKeepReferences ? FindEntityReference(m_Document->children) : nullptr;
    if (reference) {
        m_ParseError = ErrorText(
            QStringLiteral("The document uses the entity \"&%1;\", which it does not declare; "
                           "an external DTD is never read.")
                .arg(QString::fromUtf8(reinterpret_cast<const char*>(reference->name))),
            LineOf(reference));
        xmlFreeDoc(m_Document);
        m_Document = nullptr;
    } else if (m_Document && context->wellFormed) {
        if (const xmlNodePtr root = xmlDocGetRootElement(m_Document))
            StripLayoutBlanks(root);
        m_Loaded = true;
    } else {
        if (firstError.code == 0) {
            if (const xmlError* last = xmlCtxtGetLastError(context)) {
                firstError.line = last->line;
                if (last->message)
                    firstError.message = QString::fromUtf8(last->message);
            }
        }
        m_ParseError = ErrorText(ReasonOf(firstError), firstError.line);
        m_EntitiesRefused = firstError.code == XML_ERR_ENTITY_LOOP;
        if (m_Document) {
            xmlFreeDoc(m_Document);
            m_Document = nullptr;
        }
    }
    xmlFreeParserCtxt(context);
}

CMsXmlReader::~CMsXmlReader()
{
    if (m_Document)
        xmlFreeDoc(m_Document);
}

xmlDocPtr CMsXmlReader::GetXmlDoc(bool detach)
{
    if (!m_Loaded)
        return nullptr;
    xmlDocPtr document = m_Document;
    if (detach) {
        m_Document = nullptr;
        m_Loaded = false;
    }
    return document;
}

CUniString CMsXmlReader::GetParseError()
{
    return m_ParseError;
}

} // namespace Ostrel

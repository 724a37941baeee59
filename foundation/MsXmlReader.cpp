#include "foundation/MsXmlReader.h"

#include "foundation/ReadableFile.h"
#include "platform/FileNameBytes.h"
#include "platform/FilePaths.h"
#include "platform/XmlLibrary.h"

#include <libxml/parser.h>
#include <libxml/SAX2.h>
#include <libxml/parserInternals.h>

#include <QFile>

#include <cstring>
#include <new>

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

bool IsBlankText(const xmlChar* text, int length)
{
    for (int i = 0; i < length; ++i) {
        if (!IS_BLANK_CH(text[i]))
            return false;
    }
    return true;
}

// Blank text in an element that holds elements is no part of the document's content
// (StripLayoutBlanks), and most of it goes while parsing, so that the parser makes no node only
// to free it after the parse: a run of blanks that follows an element and ends at a tag is
// dropped, and a blank text that stands last when an element starts is freed.
void DropLayoutBlanks(void* userData, const xmlChar* text, int length)
{
    auto* context = static_cast<xmlParserCtxtPtr>(userData);
    const xmlNodePtr last = context->node ? context->node->last : nullptr;
    const xmlChar* next = context->input ? context->input->cur : nullptr;
    if (last && last->type == XML_ELEMENT_NODE && next && *next == '<' && IsBlankText(text, length))
        return;
    xmlSAX2Characters(userData, text, length);
}

void StartElementAfterBlanks(void* userData, const xmlChar* localName, const xmlChar* prefix,
                             const xmlChar* uri, int namespaceCount, const xmlChar** namespaces,
                             int attributeCount, int defaultedCount, const xmlChar** attributes)
{
    auto* context = static_cast<xmlParserCtxtPtr>(userData);
    const xmlNodePtr last = context->node ? context->node->last : nullptr;
    if (last && last->type == XML_TEXT_NODE && last->name == xmlStringText
        && xmlIsBlankNode(last)) {
        xmlUnlinkNode(last);
        xmlFreeNode(last);
    }
    xmlSAX2StartElementNs(userData, localName, prefix, uri, namespaceCount, namespaces,
                          attributeCount, defaultedCount, attributes);
}

// The first error of a parse: its cause. libxml2 goes on after a fatal error and its last
// error is then often a consequence ("Extra content at the end of the document").
struct FirstError
{
    int code = 0;
    int line = 0;
    QString message;
    // For a value beyond the parser's size limit: the element that holds it (line is then where
    // the element starts, when its tag is still at hand).
    bool tooLarge = false;
    QString element;
};

// libxml2 refuses an attribute value or a text longer than its limit in words of its own, and
// a text as if memory had run out.
bool IsSizeLimit(const char* message)
{
    return message
           && (std::strstr(message, "AttValue length too long")
               || std::strstr(message, "Huge input lookup")
               || std::strstr(message, "huge text node"));
}

// The name of the element whose start tag or text holds the parser's position, and the line
// where it starts; an empty name when the tag is no longer in the parser's buffer.
void FindElementAtPosition(xmlParserCtxtPtr context, FirstError& first)
{
    const xmlParserInputPtr input = context->input;
    if (!input || !input->base || !input->cur)
        return;
    const xmlChar* tag = input->cur;
    int lines = 0;
    while (tag > input->base && *tag != '<') {
        --tag;
        lines += *tag == '\n';
    }
    if (*tag != '<')
        return;
    const xmlChar* end = ++tag;
    while (*end && !IS_BLANK_CH(*end) && *end != '>' && *end != '/')
        ++end;
    first.element = QString::fromUtf8(reinterpret_cast<const char*>(tag), int(end - tag));
    first.line -= lines;
}

// The first reference to an entity that names a file (declared SYSTEM or PUBLIC), and its line:
// such a file is never read, so the reference would stand for an empty text.
struct ExternalReference
{
    QString name;
    int line = 0;
};

struct ParseNotes
{
    FirstError firstError;
    ExternalReference external;
    // Not owned; null or empty for none.
    const std::function<void(xmlNodePtr)>* elementEnded = nullptr;
};

void EndElement(void* userData, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri)
{
    auto* context = static_cast<xmlParserCtxtPtr>(userData);
    auto* notes = static_cast<ParseNotes*>(context->_private);
    if (notes && notes->elementEnded && *notes->elementEnded && context->node)
        (*notes->elementEnded)(context->node);
    xmlSAX2EndElementNs(userData, localName, prefix, uri);
}

xmlEntityPtr NoteExternalEntity(void* userData, const xmlChar* name)
{
    auto* context = static_cast<xmlParserCtxtPtr>(userData);
    const xmlEntityPtr entity = xmlSAX2GetEntity(userData, name);
    auto* notes = static_cast<ParseNotes*>(context->_private);
    if (entity && notes && notes->external.name.isEmpty()
        && (entity->etype == XML_EXTERNAL_GENERAL_PARSED_ENTITY
            || entity->etype == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY)) {
        notes->external.line = context->input ? context->input->line : 0;
        // No exception may pass through the parser's C frames.
        try {
            notes->external.name = QString::fromUtf8(reinterpret_cast<const char*>(name));
        } catch (const std::bad_alloc&) {
            notes->external.name = QStringLiteral("?");
        }
    }
    return entity;
}

void KeepFirstError(void* userData, xmlErrorPtr error)
{
    auto* context = static_cast<xmlParserCtxtPtr>(userData);
    auto* notes = static_cast<ParseNotes*>(context->_private);
    FirstError* first = notes ? &notes->firstError : nullptr;
    if (!first || !error || error->level < XML_ERR_ERROR || first->code != 0)
        return;
    first->code = error->code;
    first->line = error->line;
    first->tooLarge = IsSizeLimit(error->message);
    // No exception may pass through the parser's C frames.
    try {
        first->message = error->message ? QString::fromUtf8(error->message) : QString();
        // A text is handed over in pieces, its start tag long gone from the buffer; its element
        // is the one open.
        if (first->tooLarge && std::strstr(error->message, "huge text node") && context->name)
            first->element = QString::fromUtf8(reinterpret_cast<const char*>(context->name));
        else if (first->tooLarge)
            FindElementAtPosition(context, *first);
    } catch (const std::bad_alloc&) {
        first->code = XML_ERR_NO_MEMORY;
        first->tooLarge = false;
    }
}

QString ReasonOf(const FirstError& error)
{
    if (error.tooLarge)
        return error.element.isEmpty()
                   ? QStringLiteral("The document holds a value too large to read: more than %1 "
                                    "characters.")
                         .arg(XML_MAX_TEXT_LENGTH)
                   : QStringLiteral("The element \"%1\" holds a value too large to read: more "
                                    "than %2 characters.")
                         .arg(error.element)
                         .arg(XML_MAX_TEXT_LENGTH);
    // libxml2 advises a parse option here that would lift every limit.
    if (error.code == XML_ERR_INTERNAL_ERROR
        && error.message.startsWith(QLatin1String("Excessive depth in document")))
        return CMsXmlReader::NestedTooDeeply();
    if (error.code == XML_ERR_NO_MEMORY)
        return QStringLiteral("There is not enough memory to read it.");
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
    return static_cast<CReadableFile*>(context)->Read(buffer, length);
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

CMsXmlReader::CMsXmlReader(const CUniString& fileName)
    : CMsXmlReader(fileName, FileNameToBytes(fileName))
{
}

CMsXmlReader::CMsXmlReader(const CUniString& fileName, const QByteArray& path)
    : CMsXmlReader(fileName, path, {})
{
}

CMsXmlReader::CMsXmlReader(const CUniString& fileName, const QByteArray& path,
                           const std::function<void(xmlNodePtr)>& elementEnded)
{
    CXmlLibrary::Init();

    CReadableFile file(path);
    if (!file.IsOpen()) {
        m_FileRefusal = file.GetRefusal();
        QString reason = QString::fromStdString(m_FileRefusal);
        reason[0] = reason[0].toUpper();
        m_ParseError = CUniString(reason + QLatin1Char('.'));
        return;
    }
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context) {
        m_OutOfMemory = true;
        m_ParseError = CUniString("There is not enough memory to read it.");
        return;
    }
    ParseNotes notes;
    FirstError& firstError = notes.firstError;
    notes.elementEnded = &elementEnded;
    context->_private = &notes;
    context->sax->serror = KeepFirstError;
    context->sax->getEntity = NoteExternalEntity;
    // Both, so that the parser hands every text to the one function.
    context->sax->characters = DropLayoutBlanks;
    context->sax->ignorableWhitespace = DropLayoutBlanks;
    context->sax->startElementNs = StartElementAfterBlanks;
    context->sax->endElementNs = EndElement;
    // The absolute path is the document's base, against which schema includes resolve.
    const QByteArray url = FileNameToBytes(AbsoluteFileName(fileName));
    // Some parts of the parser (its input buffers) tell a failed allocation only as the
    // thread's last error, not through the context.
    xmlResetLastError();
    m_Document = xmlCtxtReadIO(context, ReadFromFile, KeepFileOpen, &file, url.constData(), nullptr,
                               PARSE_OPTIONS);
    // Without a document type declaration an undeclared entity breaks well-formedness, so only
    // a document that has one can keep a reference (and only then is the tree walked).
    const bool mayKeepReferences =
        m_Document && context->wellFormed && (m_Document->intSubset || m_Document->extSubset);
    const xmlNodePtr reference =
        mayKeepReferences ? FindEntityReference(m_Document->children) : nullptr;
    if (m_Document && context->wellFormed && !notes.external.name.isEmpty()) {
        m_ParseError =
            ErrorText(QStringLiteral("The document uses the entity \"&%1;\", which names a file; "
                                     "an entity's file or an external DTD is never read.")
                          .arg(notes.external.name),
                      notes.external.line);
        xmlFreeDoc(m_Document);
        m_Document = nullptr;
    } else if (reference) {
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
                firstError.code = last->code;
                firstError.line = last->line;
                firstError.tooLarge = IsSizeLimit(last->message);
                if (last->message)
                    firstError.message = QString::fromUtf8(last->message);
            }
        }
        if (const xmlError* global = xmlGetLastError();
            firstError.code == 0 && global && global->code == XML_ERR_NO_MEMORY)
            firstError.code = XML_ERR_NO_MEMORY;
        m_ParseError = ErrorText(ReasonOf(firstError), firstError.line);
        m_EntitiesRefused = firstError.code == XML_ERR_ENTITY_LOOP;
        m_OutOfMemory = firstError.code == XML_ERR_NO_MEMORY && !firstError.tooLarge;
        if (m_Document) {
            xmlFreeDoc(m_Document);
            m_Document = nullptr;
        }
    }
    xmlFreeParserCtxt(context);
}

QString CMsXmlReader::NestedTooDeeply()
{
    return QStringLiteral("The elements of the document are nested too deeply: more than %1 "
                          "levels.")
        .arg(xmlParserMaxDepth);
}

bool CMsXmlReader::IsDepthError(const xmlError& error)
{
    return error.code == XML_ERR_INTERNAL_ERROR && error.message
           && std::strncmp(error.message, "Excessive depth in document", 27) == 0;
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

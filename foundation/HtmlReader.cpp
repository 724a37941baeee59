#include "foundation/HtmlReader.h"

#include "foundation/MsXmlReader.h"
#include "foundation/ReadableFile.h"
#include "platform/FileNameBytes.h"
#include "platform/FilePaths.h"
#include "platform/XmlLibrary.h"

#include <libxml/HTMLparser.h>

#include <QFile>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>

namespace Ostrel {

namespace {

constexpr int PARSE_OPTIONS =
    HTML_PARSE_NONET | HTML_PARSE_NOBLANKS | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;

// The HTML parser mends nearly every fault it meets and goes on; it stops only when the
// elements nest too deeply or memory runs out, and then closes what is open without a word. As
// it stops, that error is its last.
bool IsStop(const xmlError* error)
{
    return error && (error->code == XML_ERR_NO_MEMORY || CMsXmlReader::IsDepthError(*error));
}

// Faults that HTML allows and the parser mends without losing anything: an unknown tag (newer
// HTML), an end tag left out or one too many, a misplaced html, head or body tag (its attributes
// are kept), and a "&" that begins no reference (kept as it is).
bool IsLenient(const xmlError& error)
{
    switch (error.code) {
    case XML_HTML_UNKNOWN_TAG:
    case XML_HTML_STRUCURE_ERROR:
    case XML_ERR_TAG_NAME_MISMATCH:
    case XML_ERR_ENTITYREF_SEMICOL_MISSING:
        return true;
    case XML_ERR_NAME_REQUIRED:
        return error.message && std::strncmp(error.message, "htmlParseEntityRef", 18) == 0;
    default:
        return false;
    }
}

struct FirstRepair
{
    int line = 0;
    std::string message;
};

void KeepFirstRepair(void* userData, xmlErrorPtr error)
{
    auto* first = static_cast<FirstRepair*>(userData);
    if (!error || error->level < XML_ERR_ERROR || first->line > 0 || IsLenient(*error)
        || IsStop(error))
        return;
    first->line = std::max(error->line, 1);
    // No exception may pass through the parser's C frames.
    try {
        first->message = error->message ? error->message : "";
    } catch (const std::bad_alloc&) {
        first->message.clear();
    }
}

// Sends the parser's errors of this thread to KeepFirstRepair while it lives.
class CRepairWatch
{
public:
    explicit CRepairWatch(FirstRepair* first)
        : m_Handler(xmlStructuredError), m_Context(xmlStructuredErrorContext)
    {
        xmlSetStructuredErrorFunc(first, KeepFirstRepair);
    }
    ~CRepairWatch() { xmlSetStructuredErrorFunc(m_Context, m_Handler); }
    CRepairWatch(const CRepairWatch&) = delete;
    CRepairWatch& operator=(const CRepairWatch&) = delete;

private:
    xmlStructuredErrorFunc m_Handler;
    void* m_Context;
};

} // namespace

CHtmlReader::CHtmlReader(const CUniString& fileName) : CHtmlReader(fileName, FileNameToBytes(fileName))
{
}

CHtmlReader::CHtmlReader(const CUniString& fileName, const QByteArray& path)
{
    CXmlLibrary::Init();

    CReadableFile file(path);
    if (!file.IsOpen() || file.GetSize() > INT_MAX)
        return;
    QByteArray bytes(static_cast<qsizetype>(file.GetSize()), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const int read = file.Read(bytes.data() + filled, static_cast<int>(bytes.size() - filled));
        if (read <= 0)
            break;
        filled += read;
    }
    bytes.truncate(filled);
    // The parser ends the document at a NUL byte outside text, dropping all that follows
    // without a word: take it as the replacement character, as browsers do.
    bytes.replace('\0', "\xEF\xBF\xBD");
    if (bytes.size() > INT_MAX)
        return;
    const QByteArray lower = bytes.toLower();
    if (!lower.contains("<html"))
        return;
    m_CutOff = !lower.contains("</html");
    const QByteArray url = FileNameToBytes(AbsoluteFileName(fileName));
    htmlParserCtxtPtr context = htmlNewParserCtxt();
    if (!context)
        throw std::bad_alloc();
    FirstRepair repair;
    {
        const CRepairWatch watch(&repair);
        m_Document = htmlCtxtReadMemory(context, bytes.constData(), static_cast<int>(bytes.size()),
                                        url.constData(), "UTF-8", PARSE_OPTIONS);
    }
    m_RepairLine = repair.line;
    // Some messages go on with the text they are about, over several lines.
    m_Repair = CUniString(
        QString::fromStdString(repair.message).section(QLatin1Char('\n'), 0, 0).trimmed());
    const xmlError* last = xmlCtxtGetLastError(context);
    const bool stopped = IsStop(last);
    const bool outOfMemory = stopped && last->code == XML_ERR_NO_MEMORY;
    const int line = stopped ? last->line : 0;
    htmlFreeParserCtxt(context);
    if (stopped || (m_Document && !xmlDocGetRootElement(m_Document))) {
        if (m_Document)
            xmlFreeDoc(m_Document);
        m_Document = nullptr;
    }
    if (outOfMemory)
        throw std::bad_alloc();
    if (stopped)
        m_ParseError = CUniString(CMsXmlReader::NestedTooDeeply() + QStringLiteral("\nLine: ")
                                  + QString::number(line));
}

CHtmlReader::~CHtmlReader()
{
    if (m_Document)
        xmlFreeDoc(m_Document);
}

} // namespace Ostrel

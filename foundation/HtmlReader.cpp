#include "foundation/HtmlReader.h"

#include "foundation/MsXmlReader.h"
#include "foundation/ReadableFile.h"
#include "platform/FileNameBytes.h"
#include "platform/XmlLibrary.h"

#include <libxml/HTMLparser.h>

#include <QFile>
#include <QFileInfo>

#include <climits>
#include <new>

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
    const QByteArray url = QFileInfo(fileName).absoluteFilePath().toUtf8();
    htmlParserCtxtPtr context = htmlNewParserCtxt();
    if (!context)
        throw std::bad_alloc();
    m_Document = htmlCtxtReadMemory(context, bytes.constData(), static_cast<int>(bytes.size()),
                                    url.constData(), "UTF-8", PARSE_OPTIONS);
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

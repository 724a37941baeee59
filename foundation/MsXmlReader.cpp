#include "foundation/MsXmlReader.h"

#include "platform/XmlLibrary.h"

#include <libxml/parser.h>

#include <QFile>
#include <QFileInfo>

namespace Ostrel {

namespace {

constexpr int PARSE_OPTIONS = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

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
    // The absolute path is the document's base, against which schema includes resolve.
    const QByteArray url = QFileInfo(fileName).absoluteFilePath().toUtf8();
    m_Document = xmlCtxtReadIO(context, ReadFromFile, KeepFileOpen, &file, url.constData(), nullptr,
                               PARSE_OPTIONS);
    if (m_Document && context->wellFormed) {
        m_Loaded = true;
    } else {
        const xmlError* error = xmlCtxtGetLastError(context);
        const QString reason = error && error->message ? QString::fromUtf8(error->message)
                                                       : QStringLiteral("The file is not well-formed XML.");
        m_ParseError = ErrorText(reason, error ? error->line : 0);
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

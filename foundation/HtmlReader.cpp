#include "foundation/HtmlReader.h"

#include "platform/XmlLibrary.h"

#include <libxml/HTMLparser.h>

#include <QFile>
#include <QFileInfo>

#include <climits>

namespace Ostrel {

namespace {

constexpr int PARSE_OPTIONS =
    HTML_PARSE_NONET | HTML_PARSE_NOBLANKS | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;

} // namespace

CHtmlReader::CHtmlReader(const CUniString& fileName)
{
    CXmlLibrary::Init();

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > INT_MAX)
        return;
    QByteArray bytes = file.readAll();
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
    m_Document = htmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), url.constData(),
                                "UTF-8", PARSE_OPTIONS);
    if (m_Document && !xmlDocGetRootElement(m_Document)) {
        xmlFreeDoc(m_Document);
        m_Document = nullptr;
    }
}

CHtmlReader::~CHtmlReader()
{
    if (m_Document)
        xmlFreeDoc(m_Document);
}

} // namespace Ostrel

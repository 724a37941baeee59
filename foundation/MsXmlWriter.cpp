/*
 * Builds an XML tree with libxml2 and turns it into UTF-8 bytes for a file. CreateXmlDoc has to
 * come first, then CreateRoot, after which content is added through the root wrapper. Saving dumps
 * the tree to memory before the file is touched.
 */
#include "foundation/MsXmlWriter.h"

#include "platform/FileReplacement.h"
#include "platform/XmlLibrary.h"

namespace Ostrel {

namespace {

QByteArray Utf8(const char16_t* text)
{
    return text ? QString::fromUtf16(text).toUtf8() : QByteArray();
}

// The pointer is borrowed from text and ends with it. A temporary is enough inside a single
// library call, because libxml2 copies the strings it is given.
const xmlChar* Xml(const QByteArray& text)
{
    return reinterpret_cast<const xmlChar*>(text.constData());
}

} // namespace

CMsXmlWriter::CMsXmlWriter(CUniString fileName) : m_FileName(std::move(fileName))
{
    CXmlLibrary::Init();
}

CMsXmlWriter::~CMsXmlWriter()
{
    // The wrapper refers to a node of the document, so it goes before the tree is freed.
    delete m_Root;
    if (m_Document)
        xmlFreeDoc(m_Document);
}

xmlDocPtr CMsXmlWriter::CreateXmlDoc()
{
    if (!m_Document) {
        m_Document = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
        // Names and the indentation are interned in a dictionary, as in a parsed document,
        // instead of one copy per element and attribute; the document frees it.
        if (m_Document)
            m_Document->dict = xmlDictCreate();
    }
    return m_Document;
}

CMsXmlNode* CMsXmlWriter::CreateRoot(const char16_t* name)
{
    return CreateRoot(name, nullptr, nullptr, nullptr);
}

CMsXmlNode* CMsXmlWriter::CreateRoot(const char16_t* name, const char16_t* nameSpace,
                                     const char16_t* xsiNameSpace, const char16_t* schemaLocation)
{
    if (m_Root || !m_Document)
        return m_Root;
    const QByteArray rootName = Utf8(name);
    if (rootName.isEmpty())
        return nullptr;
    xmlNodePtr root = xmlNewDocNode(m_Document, nullptr, Xml(rootName), nullptr);
    if (!root)
        return nullptr;
    xmlDocSetRootElement(m_Document, root);
    m_Root = new CMsXmlNode(root, m_Document);

    // Without a namespace the xsi arguments are ignored and the root stays plain.
    const QByteArray href = Utf8(nameSpace);
    if (!href.isEmpty()) {
        // A null prefix declares the default namespace. The declaration alone would not put the
        // root into it; xmlSetNs does.
        xmlSetNs(root, xmlNewNs(root, Xml(href), nullptr));
        m_Root->m_NameSpace = CUniString(QString::fromUtf8(href));
        xmlNsPtr xsi =
            xmlNewNs(root, Xml(Utf8(xsiNameSpace)), reinterpret_cast<const xmlChar*>("xsi"));
        xmlNewNsProp(root, xsi, reinterpret_cast<const xmlChar*>("schemaLocation"),
                     Xml(Utf8(schemaLocation)));
    }
    return m_Root;
}

CUniString FileNotWrittenMessage(const QString& file, const QString& reason)
{
    // Both values go into one arg call, so a "%2" within a file name is not taken for the place of
    // the reason.
    return CUniString(
        reason.isEmpty()
            ? QStringLiteral("The file could not be written: %1").arg(file)
            : QStringLiteral("The file could not be written: %1 (%2)").arg(file, reason));
}

bool CMsXmlWriter::SaveDocument(QString* errorMessage)
{
    // This case and a missing document fail without setting errorMessage.
    if (m_FileName.isEmpty())
        return false;
    QByteArray bytes;
    return GetDocumentBytes(bytes) && WriteFileReplacing(m_FileName, bytes, errorMessage);
}

bool CMsXmlWriter::GetDocumentBytes(QByteArray& bytes)
{
    if (!m_Document)
        return false;
    xmlChar* text = nullptr;
    int length = 0;
    // The 0 asks for no added indentation. The buffer belongs to the library, so it is copied and
    // then released with xmlFree.
    xmlDocDumpFormatMemoryEnc(m_Document, &text, &length, "UTF-8", 0);
    if (!text)
        return false;
    bytes = QByteArray(reinterpret_cast<const char*>(text), length);
    xmlFree(text);
    return true;
}

} // namespace Ostrel

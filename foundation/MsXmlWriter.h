#pragma once
// CMsXmlWriter: builds one XML document in memory (declaration, root element, content added
// through CMsXmlNode) and saves it to one file.
//
// Saving replaces the file whole (platform/FileReplacement.h): a failed save leaves the previous
// file as it was. A writer is used by one thread.

#include "foundation/MsXmlNode.h"
#include "foundation/UniString.h"

#include <QByteArray>

#include <libxml/tree.h>

namespace Ostrel {

class CMsXmlWriter
{
public:
    explicit CMsXmlWriter(CUniString fileName);
    ~CMsXmlWriter();
    CMsXmlWriter(const CMsXmlWriter&) = delete;
    CMsXmlWriter& operator=(const CMsXmlWriter&) = delete;

    // Makes the document once (later calls return it); it is saved with the declaration of
    // version 1.0 and encoding UTF-8. The writer keeps owning it.
    xmlDocPtr CreateXmlDoc();

    // Makes the root element once; later calls return the existing root. Null before
    // CreateXmlDoc. The root wrapper belongs to the writer.
    CMsXmlNode* CreateRoot(const char16_t* name);
    // A root in the namespace nameSpace (copied; children made by AddChildNode get it), with
    // "xmlns:xsi" = xsiNameSpace and "xsi:schemaLocation" = schemaLocation.
    CMsXmlNode* CreateRoot(const char16_t* name, const char16_t* nameSpace,
                           const char16_t* xsiNameSpace, const char16_t* schemaLocation);

    // True when the whole document was written to the file; otherwise the system's reason goes
    // to errorMessage when one is given.
    bool SaveDocument(QString* errorMessage = nullptr);
    // The bytes SaveDocument writes, into bytes. False when there is no document or memory ran out.
    bool GetDocumentBytes(QByteArray& bytes);

private:
    CUniString m_FileName;
    xmlDocPtr m_Document = nullptr;
    CMsXmlNode* m_Root = nullptr;
};

// What the user is told of a file that could not be written: the file, then the system's reason
// when there is one.
CUniString FileNotWrittenMessage(const QString& file, const QString& reason);

} // namespace Ostrel

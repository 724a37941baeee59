#pragma once
// CMsXmlReader: loads one XML file into a document and tells why loading failed.
//
// The file is parsed without network access and without loading external entities or DTDs
// (an internal DTD subset is allowed). Internal entities are substituted while parsing, so the
// document holds no entity references and the XML library's size and amplification limits
// bound every expansion: a document whose entities would expand far beyond its own size is
// refused, whether they nest (billion laughs) or one is referenced very often. A document that
// refers to an entity naming a file is refused, as its text would silently be empty.
// Whitespace-only text between elements is dropped. Only a regular file is read (CReadableFile).
// Nothing throws: memory running out while parsing is told by IsOutOfMemory.

#include "foundation/UniString.h"

#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <QByteArray>
#include <QString>

#include <functional>
#include <string>

namespace Ostrel {

class CMsXmlReader
{
public:
    explicit CMsXmlReader(const CUniString& fileName);
    // The file at path, the system's bytes of fileName (which they need not be: a name that is
    // no valid UTF-8 is found by its bytes).
    CMsXmlReader(const CUniString& fileName, const QByteArray& path);
    // elementEnded, when given, is called with every element of the document as the parser
    // reaches its end tag, before the element's parent goes on; it may change the element's
    // content and attributes, not the element itself. It must not throw.
    CMsXmlReader(const CUniString& fileName, const QByteArray& path,
                 const std::function<void(xmlNodePtr)>& elementEnded);
    ~CMsXmlReader();
    CMsXmlReader(const CMsXmlReader&) = delete;
    CMsXmlReader& operator=(const CMsXmlReader&) = delete;

    // The document when the file was loaded and parsed, else null. With detach true the
    // reader forgets it and the caller owns it (free with xmlFreeDoc).
    xmlDocPtr GetXmlDoc(bool detach);
    // The reason of the load failure: the parser's first error, then "\nLine: " and the line;
    // for a file that could not be opened the reason it could not, as a sentence. Empty when the
    // file was loaded.
    CUniString GetParseError();
    // Why the file could not be opened (CReadableFile's words); empty when it was opened.
    const std::string& GetFileRefusal() const { return m_FileRefusal; }
    // Whether the parse stopped because memory ran out.
    bool IsOutOfMemory() const { return m_OutOfMemory; }

    // The reason given for a document nested deeper than the parser's limit, and whether a
    // parser's error is that refusal (the XML and the HTML parser stop at the same depth).
    static QString NestedTooDeeply();
    static bool IsDepthError(const xmlError& error);
    // Whether the file was refused because its entities would expand too far; such a file is
    // hostile and must not be read in any other way.
    bool WereEntitiesRefused() const { return m_EntitiesRefused; }

private:
    xmlDocPtr m_Document = nullptr;
    CUniString m_ParseError;
    bool m_Loaded = false;
    bool m_EntitiesRefused = false;
    bool m_OutOfMemory = false;
    std::string m_FileRefusal;
};

} // namespace Ostrel

#pragma once
// CMsXmlReader: loads one XML file into a document and tells why loading failed.
//
// The file is parsed without network access, without entity substitution and without
// loading external entities or DTDs (an internal DTD subset is allowed); whitespace-only
// text between elements is dropped; the XML library's size and expansion limits apply, so a
// document that expands entities without bound is refused. Nothing throws.

#include "foundation/UniString.h"

#include <libxml/tree.h>

namespace Ostrel {

class CMsXmlReader
{
public:
    explicit CMsXmlReader(CUniString fileName);
    ~CMsXmlReader();
    CMsXmlReader(const CMsXmlReader&) = delete;
    CMsXmlReader& operator=(const CMsXmlReader&) = delete;

    // The document when the file was loaded and parsed, else null. With detach true the
    // reader forgets it and the caller owns it (free with xmlFreeDoc).
    xmlDocPtr GetXmlDoc(bool detach);
    // The reason of the load failure, then "\nLine: " and the line (0 when the file could
    // not be opened); empty when the file was loaded.
    CUniString GetParseError();

private:
    xmlDocPtr m_Document = nullptr;
    CUniString m_ParseError;
    bool m_Loaded = false;
};

} // namespace Ostrel

#pragma once
// CMsXmlReader: loads one XML file into a document and tells why loading failed.
//
// The file is parsed without network access and without loading external entities or DTDs
// (an internal DTD subset is allowed). Internal entities are substituted while parsing, so the
// document holds no entity references and the XML library's size and amplification limits
// bound every expansion: a document whose entities would expand far beyond its own size is
// refused, whether they nest (billion laughs) or one is referenced very often. Whitespace-only
// text between elements is dropped. Nothing throws.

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
    // The reason of the load failure (the parser's first error), then "\nLine: " and the
    // line (0 when the file could not be opened); empty when the file was loaded.
    CUniString GetParseError();
    // Whether the file was refused because its entities would expand too far; such a file is
    // hostile and must not be read in any other way.
    bool WereEntitiesRefused() const { return m_EntitiesRefused; }

private:
    xmlDocPtr m_Document = nullptr;
    CUniString m_ParseError;
    bool m_Loaded = false;
    bool m_EntitiesRefused = false;
};

} // namespace Ostrel

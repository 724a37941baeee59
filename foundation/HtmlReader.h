#pragma once
// CHtmlReader: loads an HTML file into a document with the XML library's HTML parser, for
// files that engines write as HTML rather than XML (an unescaped "&", unclosed paragraphs, no
// XML declaration). The same rules as for XML apply: no network access, no external entities
// or DTDs, whitespace-only text between elements dropped. The text is read as UTF-8, a NUL
// byte as the replacement character. Only a file that holds an "<html" tag (in any case) is
// parsed. Nothing throws.

#include "foundation/UniString.h"

#include <libxml/tree.h>

namespace Ostrel {

class CHtmlReader
{
public:
    explicit CHtmlReader(const CUniString& fileName);
    ~CHtmlReader();
    CHtmlReader(const CHtmlReader&) = delete;
    CHtmlReader& operator=(const CHtmlReader&) = delete;

    // The document, still owned by the reader; null when the file is not HTML, could not be
    // read or gave no root element.
    xmlDocPtr GetXmlDoc() const { return m_Document; }
    // Whether the file ends without the closing tag of its "html" element: the parser closes
    // what is still open at the end, so a file cut off (a broken copy or download) reads
    // without complaint.
    bool IsCutOff() const { return m_CutOff; }

private:
    xmlDocPtr m_Document = nullptr;
    bool m_CutOff = false;
};

} // namespace Ostrel

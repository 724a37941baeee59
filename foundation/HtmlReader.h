#pragma once
// CHtmlReader: loads an HTML file into a document with the XML library's HTML parser, for
// files that engines write as HTML rather than XML (an unescaped "&", unclosed paragraphs, no
// XML declaration). The same rules as for XML apply: no network access, no external entities
// or DTDs, whitespace-only text between elements dropped. The text is read as UTF-8, a NUL
// byte as the replacement character. Only a regular file that holds an "<html" tag (in any case)
// is parsed. A document nested deeper than the XML parser's limit is refused as the XML reader
// refuses it. Only std::bad_alloc is thrown, when memory runs out.

#include "foundation/UniString.h"

#include <libxml/tree.h>

#include <QByteArray>

namespace Ostrel {

class CHtmlReader
{
public:
    explicit CHtmlReader(const CUniString& fileName);
    // The file at path, the system's bytes of fileName (see CMsXmlReader).
    CHtmlReader(const CUniString& fileName, const QByteArray& path);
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
    // Why the parse was refused, with "\nLine: " and the line, as CMsXmlReader tells it; empty
    // when it was not.
    const CUniString& GetParseError() const { return m_ParseError; }
    // The line of the first fault the parser repaired (a damaged byte, an attribute or a
    // comment it could not read), where it may have dropped or changed what followed; 0 when it
    // repaired none. What HTML allows anyway is no fault: an unknown tag, a bare "&", an end tag
    // left out or one too many.
    int GetFirstRepairLine() const { return m_RepairLine; }
    // The parser's own words for that fault; empty when there was none.
    const CUniString& GetFirstRepair() const { return m_Repair; }

private:
    xmlDocPtr m_Document = nullptr;
    bool m_CutOff = false;
    CUniString m_ParseError;
    int m_RepairLine = 0;
    CUniString m_Repair;
};

} // namespace Ostrel

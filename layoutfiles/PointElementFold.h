#pragma once
// CPointElementFold: the outlines of PAGE versions before 2013-07-15 are lists of Point
// elements, most of the elements of such a file. While such a file is parsed, each list of a
// Coords or Baseline element whose Points are all plain (in the document's namespace, with the
// integer attributes x and y of at most nine digits and nothing else, which the older schemas
// accept wherever they stand) is replaced, as its element ends, by one attribute of the reader's
// own namespace on that element: "x,y x,y ..." in the list's order. The verdict and messages of
// the older schemas stay the same (an attribute of any namespace is allowed there), and the
// handler reads the outline from the attribute (FoldedPoints) as it would have read the Points;
// a list with any other Point is left as it is. Validating, reading and freeing the document
// then touch a fraction of the nodes, and the parser reuses the folded Points' memory at once.
//
// Only a document that the layout reader validates with the schema of an older version and
// reads by its rules is folded. One fold serves one parse, on the parsing thread.

#include "foundation/UniString.h"

#include <libxml/tree.h>

namespace Ostrel {

class CXmlValidatorProvider;

class CPointElementFold
{
public:
    // provider: not owned, may be null (then nothing is folded).
    explicit CPointElementFold(CXmlValidatorProvider* provider);

    // For CMsXmlReader's end of an element.
    void ElementEnded(xmlNodePtr element);

    // The attribute a fold gave element, or null.
    static xmlAttrPtr FoldedPoints(xmlNodePtr element);

private:
    // Whether the document of root is of an older version that is validated and read by its
    // rules.
    bool IsFolded(xmlNodePtr root) const;

    CXmlValidatorProvider* m_Provider;
    xmlNodePtr m_Root = nullptr;
    // The reader's namespace, declared on m_Root when its lists are folded, else null.
    xmlNsPtr m_FoldSpace = nullptr;
};

} // namespace Ostrel

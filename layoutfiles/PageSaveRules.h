#pragma once
// What a PAGE save can write, by the same tests for the writer, which leaves the rest out, and
// for the reader, which names on opening what a save would leave out: an outline or baseline needs
// two distinct points, and kept user-defined content may name only objects that are written.

#include "foundation/UniString.h"

#include <libxml/tree.h>

#include <QString>

namespace Ostrel {

class CPointList;

// Prepares the outline as the writer does and tells whether it can then be written: one that was
// changed since it was read or saved is simplified in place first; one as read is left as it
// stands, so that a save gives back the points of the file. Either needs two distinct points
// (simplifying never takes a list below that).
bool HasWritableOutline(CPointList* outline);

// Whether a line's baseline can be written: a baseline of one point is first completed across
// the line, from the left to the right edge of the line's outline at the point's height.
bool HasWritableBaseline(CPointList* baseline, CPointList* lineOutline);

// The first id named by a "regionRef" or "region" attribute of an element of the namespace href,
// in nodes and below, that isWritten refuses; empty when there is none.
template <typename IsWritten>
QString UnwrittenReference(xmlNodePtr nodes, const xmlChar* href, const IsWritten& isWritten)
{
    for (xmlNodePtr node = nodes; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (node->ns && href && xmlStrEqual(node->ns->href, href)) {
            for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
                if (attribute->ns
                    || (!xmlStrEqual(attribute->name, BAD_CAST "regionRef")
                        && !xmlStrEqual(attribute->name, BAD_CAST "region")))
                    continue;
                xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attribute));
                const CUniString id(QString::fromUtf8(reinterpret_cast<const char*>(value)));
                xmlFree(value);
                if (!isWritten(id))
                    return id;
            }
        }
        const QString inner = UnwrittenReference(node->children, href, isWritten);
        if (!inner.isEmpty())
            return inner;
    }
    return QString();
}

} // namespace Ostrel

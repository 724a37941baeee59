#pragma once
// EveryXmlElement: visits root and every element below it in document order, without recursion
// (a document's depth is bounded only by the parser's limit). visit(xmlNodePtr) returns false to
// stop the walk; the walk then returns false.

#include <libxml/tree.h>

namespace Ostrel {

template <typename Visit>
bool EveryXmlElement(xmlNodePtr root, Visit visit)
{
    xmlNodePtr node = root;
    while (node) {
        if (node->type == XML_ELEMENT_NODE) {
            if (!visit(node))
                return false;
            if (node->children) {
                node = node->children;
                continue;
            }
        }
        while (node != root && !node->next)
            node = node->parent;
        node = node == root ? nullptr : node->next;
    }
    return true;
}

} // namespace Ostrel

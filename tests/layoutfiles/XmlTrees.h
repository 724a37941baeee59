#pragma once
// Test support: a libxml2 document freed at the end of its scope, and an element's attribute as
// text.

#include <libxml/tree.h>

#include <memory>
#include <string>

namespace XmlTrees {

struct DocDeleter
{
    void operator()(xmlDocPtr document) const { xmlFreeDoc(document); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocDeleter>;

// The attribute's value; empty when the element lacks it.
inline std::string Attribute(xmlNodePtr node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

} // namespace XmlTrees

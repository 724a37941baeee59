/*
 * Recognises, in a parsed schema, unique and reference constraints that can be tested in one pass
 * over a document, and runs that test. Read gathers constraints, element references and attribute
 * types in one walk, then turns each constraint into an entry with its field names and, for a
 * reference, the index of its unique constraint; a form it does not recognise gives null.
 * AreSurelyMet sorts the values of the document's id table by unique constraint and looks each
 * reference up in them, so validation must have filled that table first. Those values are views
 * into the document, which must not change meanwhile.
 */
#include "foundation/IdentityConstraints.h"

#include "foundation/XmlElementWalk.h"

#include <libxml/hash.h>
#include <libxml/valid.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace Ostrel {

namespace {

constexpr std::string_view SCHEMA_NAMESPACE = "http://www.w3.org/2001/XMLSchema";

std::string_view TextOf(const xmlChar* text)
{
    // A string_view must not be built from a null pointer, so null text becomes an empty view. The
    // view borrows the characters.
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

bool IsSchemaElement(xmlNodePtr node, std::string_view name)
{
    return node && node->type == XML_ELEMENT_NODE && node->ns
           && TextOf(node->ns->href) == SCHEMA_NAMESPACE && TextOf(node->name) == name;
}

std::string AttributeOf(xmlNodePtr node, const char* name)
{
    // The library returns an allocated copy, which is freed here. A missing attribute reads the
    // same as an empty one; HasAttribute tells them apart.
    xmlChar* value = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text(TextOf(value));
    xmlFree(value);
    return text;
}

bool HasAttribute(xmlNodePtr node, const char* name)
{
    return xmlHasNsProp(node, reinterpret_cast<const xmlChar*>(name), nullptr) != nullptr;
}

std::string WithoutSpaces(std::string text)
{
    // XPath allows white space between its parts: ". | .//p:*" becomes ".|.//p:*", which Read can
    // compare as plain text.
    text.erase(
        std::remove_if(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }),
        text.end());
    return text;
}

// The namespace and local name of a qualified name written at node; an empty pair when its
// prefix is declared nowhere.
std::pair<std::string, std::string> Resolve(xmlNodePtr node, const std::string& qualifiedName)
{
    const std::size_t colon = qualifiedName.find(':');
    const std::string prefix =
        colon == std::string::npos ? std::string() : qualifiedName.substr(0, colon);
    const std::string local =
        colon == std::string::npos ? qualifiedName : qualifiedName.substr(colon + 1);
    // A null prefix asks for the default namespace in force at node. With xs bound to the schema
    // namespace, "xs:ID" gives that namespace and "ID".
    xmlNsPtr ns =
        xmlSearchNs(node->doc, node,
                    prefix.empty() ? nullptr : reinterpret_cast<const xmlChar*>(prefix.c_str()));
    if (!ns)
        return prefix.empty() ? std::make_pair(std::string(), local)
                              : std::pair<std::string, std::string>();
    return {std::string(TextOf(ns->href)), local};
}

xmlNodePtr SchemaChild(xmlNodePtr parent, std::string_view name)
{
    for (xmlNodePtr child = parent->children; child; child = child->next) {
        if (IsSchemaElement(child, name))
            return child;
    }
    return nullptr;
}

int CountSchemaChildren(xmlNodePtr parent, std::string_view name)
{
    int count = 0;
    for (xmlNodePtr child = parent->children; child; child = child->next)
        count += IsSchemaElement(child, name) ? 1 : 0;
    return count;
}

bool IsBelow(xmlNodePtr node, xmlNodePtr root)
{
    for (node = node ? node->parent : nullptr; node; node = node->parent) {
        if (node == root)
            return true;
    }
    return false;
}

// The value of an attribute when it is one text; false for an attribute made of several nodes.
bool PlainValue(xmlAttrPtr attribute, std::string_view& value)
{
    if (!attribute->children) {
        value = std::string_view();
        return true;
    }
    // An entity reference can be a node of its own within the value. Such a value is not pieced
    // together; AreSurelyMet answers false for it.
    if (attribute->children->next || attribute->children->type != XML_TEXT_NODE)
        return false;
    value = TextOf(attribute->children->content);
    return true;
}

bool IsField(const xmlAttr* attribute, const std::vector<std::string>& fields)
{
    return !attribute->ns
           && std::find(fields.begin(), fields.end(), TextOf(attribute->name)) != fields.end();
}

} // namespace

bool CIdentityConstraints::InScope(xmlNodePtr element, xmlNodePtr root,
                                   const CConstraint& constraint) const
{
    // includesRoot alone decides for the root, whose namespace AreSurelyMet has already compared:
    // ".//p:*" leaves it out, ".|.//p:*" takes it in. Other elements must already be known to lie
    // below root.
    return element == root ? constraint.includesRoot
                           : element->ns && TextOf(element->ns->href) == m_NameSpace;
}

std::unique_ptr<CIdentityConstraints> CIdentityConstraints::Read(xmlDocPtr schemaDocument)
{
    xmlNodePtr schema = xmlDocGetRootElement(schemaDocument);
    if (!IsSchemaElement(schema, "schema"))
        return nullptr;
    auto read = std::make_unique<CIdentityConstraints>();
    read->m_NameSpace = AttributeOf(schema, "targetNamespace");

    std::vector<xmlNodePtr> constraints;
    std::vector<std::pair<std::string, std::string>> elementReferences;
    std::multimap<std::string, std::pair<std::string, std::string>> attributeTypes;
    xmlNodePtr constrained = nullptr;
    // The collections are judged only after the walk, since a reference or an attribute
    // declaration may come later in the schema than the constraint it affects.
    const bool known = EveryXmlElement(schema, [&](xmlNodePtr node) {
        if (!node->ns || TextOf(node->ns->href) != SCHEMA_NAMESPACE)
            return true;
        const std::string_view name = TextOf(node->name);
        if (name == "include" || name == "import" || name == "redefine" || name == "key"
            || HasAttribute(node, "substitutionGroup"))
            return false;
        if (name == "unique" || name == "keyref") {
            xmlNodePtr element = node->parent;
            // All constraints must sit on the same top-level element, because one m_Element is
            // kept and the check starts from the document's root.
            if (!IsSchemaElement(element, "element") || element->parent != schema
                || (constrained && constrained != element))
                return false;
            constrained = element;
            constraints.push_back(node);
        } else if (name == "element" && HasAttribute(node, "ref")) {
            elementReferences.push_back(Resolve(node, AttributeOf(node, "ref")));
        } else if (name == "attribute" && HasAttribute(node, "name")) {
            // Several elements may declare an attribute of the same name, hence the multimap. A
            // declaration without a type attribute gets an empty pair, which matches neither ID
            // nor IDREF, so a field of that name gives null.
            attributeTypes.emplace(AttributeOf(node, "name"),
                                   HasAttribute(node, "type")
                                       ? Resolve(node, AttributeOf(node, "type"))
                                       : std::pair<std::string, std::string>());
        }
        return true;
    });
    if (!known || !constrained)
        return nullptr;
    read->m_Element = AttributeOf(constrained, "name");
    // A reference would let the constrained element occur deeper in a document, with constraints
    // covering just its own subtree, while AreSurelyMet treats only the root.
    if (std::find(elementReferences.begin(), elementReferences.end(),
                  std::make_pair(read->m_NameSpace, read->m_Element))
        != elementReferences.end())
        return nullptr;

    const std::string everyElement = ".//";
    for (xmlNodePtr node : constraints) {
        xmlNodePtr selector = SchemaChild(node, "selector");
        xmlNodePtr field = SchemaChild(node, "field");
        if (!selector || !field || CountSchemaChildren(node, "field") != 1)
            return nullptr;
        CConstraint constraint;
        constraint.name = AttributeOf(node, "name");
        std::string path = WithoutSpaces(AttributeOf(selector, "xpath"));
        if (path.rfind(".|", 0) == 0) {
            constraint.includesRoot = true;
            path.erase(0, 2);
        }
        // The size test keeps ".//" and ":*" from overlapping and the length below from wrapping
        // round. ".//p:*" has 6 characters, so the prefix has 6 - 3 - 2 = 1, "p".
        if (path.rfind(everyElement, 0) != 0 || path.size() < everyElement.size() + 2
            || path.compare(path.size() - 2, 2, ":*") != 0)
            return nullptr;
        const std::string prefix =
            path.substr(everyElement.size(), path.size() - everyElement.size() - 2);
        // A second path leaves some of these characters in the prefix: ".//a:*|.//b:*" gives
        // "a:*|.//b". The local name x is a filler; only the namespace found for the prefix is
        // used.
        if (prefix.empty() || prefix.find_first_of(":/.|@") != std::string::npos
            || Resolve(selector, prefix + ":x").first != read->m_NameSpace)
            return nullptr;
        // The added bar ends the last alternative like the others: "@from|@to|" yields from and
        // to. An empty alternative is too short and gives null.
        const std::string fields = WithoutSpaces(AttributeOf(field, "xpath")) + "|";
        for (std::size_t begin = 0, end; (end = fields.find('|', begin)) != std::string::npos;
             begin = end + 1) {
            const std::string attribute = fields.substr(begin, end - begin);
            if (attribute.size() < 2 || attribute[0] != '@'
                || attribute.find_first_of(":/.*()[]", 1) != std::string::npos)
                return nullptr;
            constraint.fields.push_back(attribute.substr(1));
        }
        if (IsSchemaElement(node, "keyref")) {
            const auto refer = Resolve(node, AttributeOf(node, "refer"));
            // Only constraints already stored are searched, so a reference handled before its
            // unique constraint gives null. Entries are only appended, which keeps the index
            // valid; AreSurelyMet uses it for its value sets too.
            for (std::size_t i = 0; i < read->m_Constraints.size(); ++i) {
                if (read->m_Constraints[i].refers < 0 && refer.first == read->m_NameSpace
                    && refer.second == read->m_Constraints[i].name)
                    constraint.refers = int(i);
            }
            if (constraint.refers < 0)
                return nullptr;
        }
        // The values compare as the XML library compares them only for these types: strings
        // without white space, equal when they are the same.
        const std::pair<std::string, std::string> type(SCHEMA_NAMESPACE,
                                                       constraint.refers < 0 ? "ID" : "IDREF");
        for (const std::string& attribute : constraint.fields) {
            const auto declared = attributeTypes.equal_range(attribute);
            for (auto it = declared.first; it != declared.second; ++it) {
                if (it->second != type)
                    return nullptr;
            }
        }
        read->m_Constraints.push_back(std::move(constraint));
    }
    return read;
}

void CIdentityConstraints::RemoveFrom(xmlDocPtr schemaDocument)
{
    // The nodes are collected first and freed after the walk, which would otherwise have to step
    // on from a node that no longer exists.
    std::vector<xmlNodePtr> constraints;
    EveryXmlElement(xmlDocGetRootElement(schemaDocument), [&](xmlNodePtr node) {
        if (IsSchemaElement(node, "unique") || IsSchemaElement(node, "keyref")
            || IsSchemaElement(node, "key"))
            constraints.push_back(node);
        return true;
    });
    for (xmlNodePtr node : constraints) {
        xmlUnlinkNode(node);
        xmlFreeNode(node);
    }
}

bool CIdentityConstraints::AreSurelyMet(xmlDocPtr document) const
{
    xmlNodePtr root = xmlDocGetRootElement(document);
    // Read accepts only a top-level element that no ref names, so the constrained element is
    // looked for at the root alone. A document with another root, or none, has nothing to check
    // here.
    if (!root || TextOf(root->name) != m_Element || !root->ns
        || TextOf(root->ns->href) != m_NameSpace)
        return true;

    // The values of the unique constraints: the ids that validation registered, which are the
    // attributes it found declared as ids, and only those the constraints select. The id table
    // holds each value once: validation has refused a document that repeats one.
    struct CScan
    {
        const CIdentityConstraints* self;
        xmlNodePtr root;
        std::vector<std::unordered_set<std::string_view>> values;
    } scan{this, root, std::vector<std::unordered_set<std::string_view>>(m_Constraints.size())};
    // Without an id table the value sets stay empty, so any reference attribute in scope makes the
    // answer false.
    if (auto* ids = static_cast<xmlHashTablePtr>(document->ids)) {
        xmlHashScan(
            ids,
            [](void* payload, void* data, const xmlChar*) {
                auto* id = static_cast<xmlIDPtr>(payload);
                auto* scan = static_cast<CScan*>(data);
                xmlAttrPtr attribute = id->attr;
                // An id without an attribute, or on an element outside the tree under root, must
                // not vouch for a reference.
                if (!attribute || !attribute->parent
                    || (attribute->parent != scan->root && !IsBelow(attribute->parent, scan->root)))
                    return;
                const std::vector<CConstraint>& constraints = scan->self->m_Constraints;
                for (std::size_t i = 0; i < constraints.size(); ++i) {
                    // Each set has its constraint's index; those of references stay empty. When
                    // the root is not in scope, its own id is left out, so a reference to it gives
                    // false.
                    if (constraints[i].refers < 0 && IsField(attribute, constraints[i].fields)
                        && scan->self->InScope(attribute->parent, scan->root, constraints[i]))
                        scan->values[i].insert(TextOf(id->value));
                }
            },
            &scan);
    }
    return EveryXmlElement(root, [&](xmlNodePtr element) {
        for (const CConstraint& constraint : m_Constraints) {
            if (!InScope(element, root, constraint))
                continue;
            int present = 0;
            for (xmlAttrPtr attribute = element->properties; attribute;
                 attribute = attribute->next) {
                if (!IsField(attribute, constraint.fields))
                    continue;
                ++present;
                if (constraint.refers < 0)
                    continue;
                std::string_view value;
                // Validation ignores white space around a reference, but the look-up compares raw
                // characters, so a value containing any gives false. The value a7 passes only if
                // the set of the constraint referred to holds a7.
                if (!PlainValue(attribute, value) || value.empty()
                    || value.find_first_of(" \t\r\n") != std::string_view::npos
                    || !scan.values[std::size_t(constraint.refers)].count(value))
                    return false;
            }
            // A field may select at most one node per element: with "@from|@to", an element
            // carrying both gives false. One carrying neither passes.
            if (present > 1)
                return false;
        }
        return true;
    });
}

} // namespace Ostrel

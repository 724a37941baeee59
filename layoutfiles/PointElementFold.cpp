#include "layoutfiles/PointElementFold.h"

#include <string>

namespace Ostrel::PointElementFold {

namespace {

constexpr char FOLD_NAMESPACE[] = "urn:quillora:reader:folded-points";
constexpr char FOLD_PREFIX[] = "quillora-folded";
constexpr char FOLD_NAME[] = "points";

bool IsNamed(xmlNodePtr node, const char* name, const xmlChar* nameSpace)
{
    return node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST name) && node->ns
           && xmlStrEqual(node->ns->href, nameSpace);
}

// The value of a plain coordinate attribute: a sign and one to nine digits (leading zeros
// aside), nothing else; false for anything else.
bool ReadCoordinate(xmlAttrPtr attribute, int* value)
{
    const xmlNodePtr text = attribute->children;
    if (attribute->ns || !text || text->next || text->type != XML_TEXT_NODE || !text->content)
        return false;
    const xmlChar* c = text->content;
    const bool negative = *c == '-';
    if (*c == '-' || *c == '+')
        ++c;
    if (*c < '0' || *c > '9')
        return false;
    while (*c == '0')
        ++c;
    int number = 0;
    for (int digits = 0; *c >= '0' && *c <= '9'; ++c, ++digits) {
        if (digits == 9)
            return false;
        number = number * 10 + (*c - '0');
    }
    if (*c != '\0')
        return false;
    *value = negative ? -number : number;
    return true;
}

// The point of a plain Point element: no content, the attributes x and y and no other.
bool ReadPlainPoint(xmlNodePtr point, int* x, int* y)
{
    const xmlAttrPtr first = point->properties;
    const xmlAttrPtr second = first ? first->next : nullptr;
    if (point->children || !second || second->next)
        return false;
    const bool xFirst = xmlStrEqual(first->name, BAD_CAST "x");
    const xmlAttrPtr xAttribute = xFirst ? first : second;
    const xmlAttrPtr yAttribute = xFirst ? second : first;
    return xmlStrEqual(xAttribute->name, BAD_CAST "x") && xmlStrEqual(yAttribute->name, BAD_CAST "y")
           && ReadCoordinate(xAttribute, x) && ReadCoordinate(yAttribute, y);
}

void FoldList(xmlNodePtr outline, const xmlChar* nameSpace)
{
    std::string points;
    for (xmlNodePtr child = outline->children; child; child = child->next) {
        if (!IsNamed(child, "Point", nameSpace))
            continue;
        int x = 0;
        int y = 0;
        if (!ReadPlainPoint(child, &x, &y))
            return;
        if (!points.empty())
            points += ' ';
        points += std::to_string(x);
        points += ',';
        points += std::to_string(y);
    }
    if (points.empty())
        return;
    // A prefix the element declares already leaves the list as it is.
    const xmlNsPtr ns = xmlNewNs(outline, BAD_CAST FOLD_NAMESPACE, BAD_CAST FOLD_PREFIX);
    if (!ns || !xmlNewNsProp(outline, ns, BAD_CAST FOLD_NAME, BAD_CAST points.c_str()))
        return;
    for (xmlNodePtr child = outline->children; child;) {
        const xmlNodePtr next = child->next;
        if (IsNamed(child, "Point", nameSpace)) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        }
        child = next;
    }
}

void Fold(xmlNodePtr element, const xmlChar* nameSpace)
{
    for (xmlNodePtr child = element->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (IsNamed(child, "Coords", nameSpace) || IsNamed(child, "Baseline", nameSpace))
            FoldList(child, nameSpace);
        Fold(child, nameSpace);
    }
}

} // namespace

void FoldPointElements(xmlNodePtr root)
{
    if (root && root->ns && root->ns->href)
        Fold(root, root->ns->href);
}

xmlAttrPtr FoldedPoints(xmlNodePtr element)
{
    return element ? xmlHasNsProp(element, BAD_CAST FOLD_NAME, BAD_CAST FOLD_NAMESPACE) : nullptr;
}

} // namespace Ostrel::PointElementFold

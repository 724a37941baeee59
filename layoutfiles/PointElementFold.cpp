#include "layoutfiles/PointElementFold.h"

#include "foundation/XmlValidatorProvider.h"

#include <QString>

#include <charconv>
#include <exception>
#include <string>

namespace Ostrel {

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

void AppendNumber(std::string& text, int number)
{
    char digits[16];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

// foldSpace: the reader's namespace, declared on the root element.
void FoldList(xmlNodePtr outline, const xmlChar* nameSpace, xmlNsPtr foldSpace)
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
        AppendNumber(points, x);
        points += ',';
        AppendNumber(points, y);
    }
    if (points.empty()
        || !xmlNewNsProp(outline, foldSpace, BAD_CAST FOLD_NAME, BAD_CAST points.c_str()))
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

} // namespace

CPointElementFold::CPointElementFold(CXmlValidatorProvider* provider) : m_Provider(provider) {}

void CPointElementFold::ElementEnded(xmlNodePtr element)
{
    if (!element->ns
        || (!xmlStrEqual(element->name, BAD_CAST "Coords")
            && !xmlStrEqual(element->name, BAD_CAST "Baseline")))
        return;
    // Nothing may leave through the parser's C frames; a list not folded is read as it is.
    try {
        const xmlNodePtr root = xmlDocGetRootElement(element->doc);
        if (root != m_Root) {
            m_FoldSpace = nullptr;
            m_Root = root;
            // A root that declares the prefix already is read as it is.
            if (IsFolded(root))
                m_FoldSpace = xmlNewNs(root, BAD_CAST FOLD_NAMESPACE, BAD_CAST FOLD_PREFIX);
        }
        if (m_FoldSpace && xmlStrEqual(element->ns->href, root->ns->href))
            FoldList(element, root->ns->href, m_FoldSpace);
    } catch (const std::exception&) {
        m_FoldSpace = nullptr;
    }
}

bool CPointElementFold::IsFolded(xmlNodePtr root) const
{
    if (!m_Provider || !root || !xmlStrEqual(root->name, BAD_CAST "PcGts") || !root->ns
        || !root->ns->href)
        return false;
    // The reader takes the version from the end of the namespace.
    const QString nameSpace = QString::fromUtf8(reinterpret_cast<const char*>(root->ns->href));
    const CUniString version(nameSpace.mid(nameSpace.lastIndexOf(QLatin1Char('/')) + 1));
    const int number = m_Provider->GetVersionNumber(version);
    return number >= 0 && number < m_Provider->GetVersionNumber(CUniString("2013-07-15"))
           && m_Provider->GetValidator(version);
}

xmlAttrPtr CPointElementFold::FoldedPoints(xmlNodePtr element)
{
    return element ? xmlHasNsProp(element, BAD_CAST FOLD_NAME, BAD_CAST FOLD_NAMESPACE) : nullptr;
}

} // namespace Ostrel

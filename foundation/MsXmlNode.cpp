#include "foundation/MsXmlNode.h"

#include "foundation/ExtraString.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Ostrel {

namespace {

const xmlChar* Xml(const QByteArray& text)
{
    return reinterpret_cast<const xmlChar*>(text.constData());
}

// The UTF-8 form of a name or short value; ASCII text of under 64 characters is converted into
// the buffer, anything else into the fallback array.
QByteArrayView Utf8Of(const QString& text, char (&buffer)[64], QByteArray& fallback)
{
    const qsizetype length = text.size();
    if (length < qsizetype(sizeof buffer)
        && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
        std::transform(text.cbegin(), text.cend(), buffer,
                       [](QChar c) { return char(c.unicode()); });
        buffer[length] = '\0';
        return QByteArrayView(buffer, length);
    }
    fallback = text.toUtf8();
    return QByteArrayView(fallback);
}

CUniString FromXml(const xmlChar* text)
{
    return text ? CUniString(CUniString::FromUtf8Text(reinterpret_cast<const char*>(text)))
                : CUniString();
}

// Compares prefix:localName (or localName without prefix) with a qualified name.
bool QualifiedNameIs(const xmlChar* prefix, const xmlChar* localName, QByteArrayView name)
{
    if (!localName)
        return false;
    const QByteArrayView local(reinterpret_cast<const char*>(localName));
    if (!prefix)
        return name == local;
    const QByteArrayView pre(reinterpret_cast<const char*>(prefix));
    return name.size() > pre.size() && name.startsWith(pre) && name.at(pre.size()) == ':'
           && name.sliced(pre.size() + 1) == local;
}

// A text node of a line break and one tab. A document with a dictionary keeps one copy of that
// text for all of them, as the parser does with the white space it interns; the dictionary
// frees it with the document.
xmlNodePtr NewIndentation(xmlDocPtr document)
{
    static const xmlChar indentation[] = "\n\t";
    if (!document || !document->dict)
        return xmlNewDocText(document, indentation);
    const xmlChar* shared = xmlDictLookup(document->dict, indentation, -1);
    xmlNodePtr text = shared ? xmlNewDocText(document, nullptr) : nullptr;
    if (text)
        text->content = const_cast<xmlChar*>(shared);
    return text;
}

bool IsElement(xmlNodePtr node)
{
    return node && node->type == XML_ELEMENT_NODE;
}

xmlNodePtr NextElement(xmlNodePtr node)
{
    while (node && !IsElement(node))
        node = node->next;
    return node;
}

} // namespace

CMsXmlNode::CMsXmlNode() = default;

CMsXmlNode::CMsXmlNode(xmlNodePtr element, xmlDocPtr document)
    : m_Element(element), m_Document(document)
{
}

CMsXmlNode::~CMsXmlNode()
{
    if (m_CreatedChildren) {
        for (CMsXmlNode* child : *m_CreatedChildren)
            delete child;
        delete m_CreatedChildren;
    }
    DeleteNextSiblingChain();
    DeleteFirstChild();
    delete m_Name;
}

// Frees the chain of next-sibling wrappers one after the other, each cut from its successor
// first: a long sibling list never nests destructor calls, and nothing is allocated, for this
// runs in a destructor, which may be running because memory ran out.
void CMsXmlNode::DeleteNextSiblingChain()
{
    CMsXmlNode* next = m_NextSibling;
    m_NextSibling = nullptr;
    while (next) {
        CMsXmlNode* const after = next->m_NextSibling;
        next->m_NextSibling = nullptr;
        delete next;
        next = after;
    }
}

void CMsXmlNode::DeleteFirstChild()
{
    delete m_FirstChild;
    m_FirstChild = nullptr;
}

void CMsXmlNode::SetNodeObject(xmlNodePtr element, xmlDocPtr document)
{
    m_Element = element;
    m_Document = document;
}

CUniString CMsXmlNode::GetName()
{
    if (!m_Name) {
        if (!m_Element)
            return CUniString();
        CUniString name;
        if (m_Element->ns && m_Element->ns->prefix) {
            name = FromXml(m_Element->ns->prefix);
            name.append(QLatin1Char(':'));
        }
        name.append(FromXml(m_Element->name));
        m_Name = new CUniString(name);
    }
    return *m_Name;
}

CUniString CMsXmlNode::GetNameSpace()
{
    return m_NameSpace;
}

xmlAttrPtr CMsXmlNode::FindAttribute(const CUniString& name) const
{
    if (!m_Element || !m_Element->properties)
        return nullptr;
    // Attribute names are short and ASCII nearly always: those need no converted copy.
    char buffer[64];
    QByteArray fallback;
    return FindAttribute(Utf8Of(name, buffer, fallback));
}

namespace {

// Its address marks an attribute as asked for: nothing else in the program uses the
// application pointer of attributes.
char g_AskedMark = 0;

} // namespace

xmlAttrPtr CMsXmlNode::FindAttribute(QByteArrayView wanted) const
{
    if (!m_Element)
        return nullptr;
    for (xmlAttrPtr attribute = m_Element->properties; attribute; attribute = attribute->next) {
        if (QualifiedNameIs(attribute->ns ? attribute->ns->prefix : nullptr, attribute->name,
                            wanted)) {
            MarkAttributeAsked(attribute);
            return attribute;
        }
    }
    return nullptr;
}

bool CMsXmlNode::IsAttributeAsked(xmlAttrPtr attribute)
{
    return attribute && attribute->_private == &g_AskedMark;
}

void CMsXmlNode::MarkAttributeAsked(xmlAttrPtr attribute)
{
    if (attribute)
        attribute->_private = &g_AskedMark;
}

namespace {

// A namespace declaration looked up as the attribute "xmlns" or "xmlns:prefix".
xmlNsPtr FindNamespaceDeclaration(xmlNodePtr element, const CUniString& name)
{
    if (!element || !name.startsWith(QLatin1String("xmlns")))
        return nullptr;
    const QByteArray wanted = name.toUtf8();
    for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next) {
        if (ns->prefix
                ? QualifiedNameIs(reinterpret_cast<const xmlChar*>("xmlns"), ns->prefix, wanted)
                : wanted == "xmlns")
            return ns;
    }
    return nullptr;
}

} // namespace

bool CMsXmlNode::HasAttribute(const CUniString& name)
{
    return FindAttribute(name) || FindNamespaceDeclaration(m_Element, name);
}

bool CMsXmlNode::HasAttribute(const char* name)
{
    const QByteArrayView wanted(name);
    return FindAttribute(wanted)
           || (wanted.startsWith("xmlns") && FindNamespaceDeclaration(m_Element, CUniString(name)));
}

CUniString CMsXmlNode::GetAttribute(const char* name)
{
    if (xmlAttrPtr attribute = FindAttribute(QByteArrayView(name)))
        return ValueOf(attribute);
    return GetAttribute(CUniString(name));
}

CUniString CMsXmlNode::ValueOf(xmlAttrPtr attribute) const
{
    // A value of one text is that text: no joined copy is needed.
    const xmlNodePtr only = attribute->children;
    if (only && !only->next && only->type == XML_TEXT_NODE)
        return FromXml(only->content);
    xmlChar* value = xmlNodeListGetString(m_Element->doc, attribute->children, 1);
    CUniString text = FromXml(value);
    xmlFree(value);
    return text;
}

CUniString CMsXmlNode::GetAttribute(const CUniString& name)
{
    if (xmlAttrPtr attribute = FindAttribute(name))
        return ValueOf(attribute);
    if (xmlNsPtr ns = FindNamespaceDeclaration(m_Element, name))
        return FromXml(ns->href);
    return CUniString();
}

int CMsXmlNode::GetIntAttribute(const CUniString& name)
{
    return GetAttribute(name).ToInt();
}

double CMsXmlNode::GetDoubleAttribute(const CUniString& name)
{
    return GetAttribute(name).ToDouble();
}

bool CMsXmlNode::GetBoolAttribute(const CUniString& name)
{
    return GetAttribute(name) == QLatin1String("true");
}

bool CMsXmlNode::HasChildren()
{
    return m_Element && m_Element->children;
}

CMsXmlNode* CMsXmlNode::GetFirstChild()
{
    DeleteFirstChild();
    if (!m_Element)
        return nullptr;
    xmlNodePtr child = NextElement(m_Element->children);
    if (!child)
        return nullptr;
    m_FirstChild = new CMsXmlNode(child, m_Document);
    return m_FirstChild;
}

CMsXmlNode* CMsXmlNode::GetNextSibling()
{
    delete m_NextSibling;
    m_NextSibling = nullptr;
    if (!m_Element)
        return nullptr;
    xmlNodePtr sibling = NextElement(m_Element->next);
    if (!sibling)
        return nullptr;
    m_NextSibling = new CMsXmlNode(sibling, m_Document);
    return m_NextSibling;
}

CUniString CMsXmlNode::GetTextContent()
{
    CUniString result = GetTextAsWritten();
    CExtraString::ConvertLineEndings(result);
    return result;
}

CUniString CMsXmlNode::GetTextAsWritten()
{
    if (!m_Element)
        return CUniString();
    QByteArray text;
    for (xmlNodePtr child = m_Element->children; child; child = child->next) {
        if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)
            && child->content)
            text.append(reinterpret_cast<const char*>(child->content));
    }
    return CUniString(CUniString::FromUtf8Text(text));
}

void CMsXmlNode::AddAttribute(const CUniString& name, const CUniString& value)
{
    if (!m_Element)
        return;
    char nameBuffer[64];
    QByteArray nameFallback;
    const QByteArrayView utf8Name = Utf8Of(name, nameBuffer, nameFallback);
    char valueBuffer[64];
    QByteArray valueFallback;
    const QByteArrayView utf8Value = Utf8Of(value, valueBuffer, valueFallback);
    xmlSetProp(m_Element, reinterpret_cast<const xmlChar*>(utf8Name.data()),
               reinterpret_cast<const xmlChar*>(utf8Value.data()));
}

void CMsXmlNode::AddUtf8Attribute(const char* name, const char* value)
{
    if (m_Element)
        xmlSetProp(m_Element, reinterpret_cast<const xmlChar*>(name),
                   reinterpret_cast<const xmlChar*>(value));
}

void CMsXmlNode::AddAttribute(const CUniString& name, const char16_t* value)
{
    AddAttribute(name, CUniString(value));
}

void CMsXmlNode::AddAttribute(const CUniString& name, const char* value)
{
    AddAttribute(name, CUniString(value));
}

void CMsXmlNode::AddAttribute(const CUniString& name, int value)
{
    AddAttribute(name, CUniString(QString::number(value)));
}

void CMsXmlNode::AddAttribute(const CUniString& name, double value)
{
    // A value read from "NaN", "INF" or "-INF" goes back in that form: the formatted "nan" and
    // "inf" are no XML numbers, and a schema refuses the whole document for them.
    if (std::isnan(value)) {
        AddAttribute(name, "NaN");
        return;
    }
    if (std::isinf(value)) {
        AddAttribute(name, value < 0 ? "-INF" : "INF");
        return;
    }
    // Five decimals keep earlier files byte for byte; a value they would round goes out in full,
    // so that a save changes no number the user did not change.
    CUniString text;
    text.Append(value, 5);
    if (text.ToDouble() != value) {
        text.Clear();
        text.AppendShortest(value);
    }
    AddAttribute(name, text);
}

void CMsXmlNode::AddAttribute(const CUniString& name, bool value)
{
    AddAttribute(name, CUniString(QString::fromLatin1(value ? "true" : "false")));
}

xmlNodePtr CMsXmlNode::AppendChildElement(const CUniString& name, xmlNsPtr& childNs)
{
    childNs = nullptr;
    if (!m_Element || !m_Document || name.isEmpty())
        return nullptr;
    char buffer[64];
    QByteArray fallback;
    xmlNodePtr element = xmlNewDocNode(
        m_Document, nullptr,
        reinterpret_cast<const xmlChar*>(Utf8Of(name, buffer, fallback).data()), nullptr);
    if (!element)
        return nullptr;
    if (!m_NameSpace.isEmpty()) {
        childNs = m_ChildNs;
        if (!childNs) {
            const QByteArray href = m_NameSpace.toUtf8();
            // Children are mostly made under an element of the same namespace, which is in
            // scope.
            childNs = m_Element->ns && xmlStrEqual(m_Element->ns->href, Xml(href))
                          ? m_Element->ns
                          : xmlSearchNsByHref(m_Document, m_Element, Xml(href));
            if (!childNs)
                childNs = xmlNewNs(element, Xml(href), nullptr);
            // A declaration on the new element itself serves its own children only.
            else
                m_ChildNs = childNs;
        }
        xmlSetNs(element, childNs);
    }
    xmlNodePtr indentation = NewIndentation(m_Document);
    if (!indentation) {
        xmlFreeNode(element);
        return nullptr;
    }
    xmlAddChild(m_Element, indentation);
    xmlAddChild(m_Element, element);
    return element;
}

CMsXmlNode::CMsXmlNode(xmlNodePtr element, xmlDocPtr document, const CUniString& nameSpace,
                       xmlNsPtr childNs)
    : m_Element(element), m_Document(document), m_NameSpace(nameSpace), m_ChildNs(childNs)
{
}

CMsXmlNode* CMsXmlNode::AddChildNode(const CUniString& name)
{
    xmlNsPtr childNs = nullptr;
    const xmlNodePtr element = AppendChildElement(name, childNs);
    if (!element)
        return nullptr;
    // The declaration is in scope below the new element as well.
    auto* child = new CMsXmlNode(element, m_Document, m_NameSpace, childNs);
    if (!m_CreatedChildren)
        m_CreatedChildren = new std::vector<CMsXmlNode*>;
    m_CreatedChildren->push_back(child);
    return child;
}

CMsXmlNode CMsXmlNode::AddChildElement(const CUniString& name)
{
    xmlNsPtr childNs = nullptr;
    const xmlNodePtr element = AppendChildElement(name, childNs);
    return CMsXmlNode(element, m_Document, m_NameSpace, childNs);
}

void CMsXmlNode::DeleteChildElement(CMsXmlNode& child)
{
    const xmlNodePtr element = child.m_Element;
    if (!element || !m_Element || element->parent != m_Element)
        return;
    child.m_Element = nullptr;
    xmlUnlinkNode(element);
    xmlFreeNode(element);
}

void CMsXmlNode::AppendText(const CUniString& text)
{
    if (!m_Element || text.isEmpty())
        return;
    char buffer[64];
    QByteArray fallback;
    const QByteArrayView utf8 = Utf8Of(text, buffer, fallback);
    if (xmlNodePtr textNode = xmlNewDocTextLen(
            m_Document, reinterpret_cast<const xmlChar*>(utf8.data()), int(utf8.size())))
        xmlAddChild(m_Element, textNode);
}

CMsXmlNode* CMsXmlNode::AddTextNode(const CUniString& name, const CUniString& text)
{
    CMsXmlNode* child = AddChildNode(name);
    if (child)
        child->AppendText(text);
    return child;
}

void CMsXmlNode::DeleteChildNode(CMsXmlNode* child)
{
    if (!child || !m_CreatedChildren)
        return;
    auto it = std::find(m_CreatedChildren->begin(), m_CreatedChildren->end(), child);
    if (it == m_CreatedChildren->end())
        return;
    m_CreatedChildren->erase(it);
    xmlNodePtr element = child->m_Element;
    delete child;
    if (element) {
        xmlUnlinkNode(element);
        xmlFreeNode(element);
    }
}

qsizetype FindForbiddenCharacter(const QString& text)
{
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x20) {
            if (c != u'\t' && c != u'\n' && c != u'\r')
                return i;
        } else if (c == 0xFFFE || c == 0xFFFF) {
            return i;
        } else if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= length || !QChar::isLowSurrogate(text.at(i + 1).unicode()))
                return i;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return i;
        }
    }
    return -1;
}

} // namespace Ostrel

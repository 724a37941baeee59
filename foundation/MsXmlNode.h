#pragma once
// CMsXmlNode: one element of an XML document, with typed attribute access, a walk over its
// child elements, its text, and the creation and removal of child elements.
//
// Ownership follows the walk: a node owns the wrapper of its first child, each child owns
// the wrapper of its next sibling. Asking again for the first child (or a child again for its
// next sibling) frees the wrapper returned before, and everything hanging off it. Wrappers
// made by AddChildNode belong to their parent until it is destroyed or DeleteChildNode is
// called. No wrapper may outlive the document it came from. A node is used by one thread.

#include "foundation/UniString.h"

#include <libxml/tree.h>

#include <vector>

namespace Ostrel {

class CMsXmlNode
{
public:
    CMsXmlNode();
    // Borrows element and document; the document's owner frees them.
    CMsXmlNode(xmlNodePtr element, xmlDocPtr document);
    ~CMsXmlNode();
    CMsXmlNode(const CMsXmlNode&) = delete;
    CMsXmlNode& operator=(const CMsXmlNode&) = delete;

    void SetNodeObject(xmlNodePtr element, xmlDocPtr document);

    // The qualified name as written, prefix included ("pc:Page" is not "Page").
    CUniString GetName();
    // The namespace given to child elements made by AddChildNode, or empty.
    CUniString GetNameSpace();

    // Attributes are looked up by their qualified name as written; "xmlns" and "xmlns:p"
    // name namespace declarations. An attribute found is marked as asked for (IsAttributeAsked),
    // so that a reader can tell the attributes of a document that it never looked at.
    bool HasAttribute(const CUniString& name);
    CUniString GetAttribute(const CUniString& name);
    // The same for a name given as UTF-8 text, looked up without making a string of it.
    bool HasAttribute(const char* name);
    CUniString GetAttribute(const char* name);
    // Leading blanks, sign and digits; 0 when absent, empty or without digits.
    int GetIntAttribute(const CUniString& name);
    // '.' as the decimal point whatever the locale; 0.0 when absent, empty or not a number.
    double GetDoubleAttribute(const CUniString& name);
    // True only for the exact text "true".
    bool GetBoolAttribute(const CUniString& name);

    // True when the element has child nodes of any kind (text and comments included).
    bool HasChildren();
    // The first child element, skipping text, comments and processing instructions; null
    // when there is none.
    CMsXmlNode* GetFirstChild();
    // The next sibling element, skipping other nodes; null at the end.
    CMsXmlNode* GetNextSibling();
    // All text of the element's own text and CDATA children, in order, with line endings
    // normalised to CR LF. Text inside child elements is not included. Entity references are
    // not expanded here: the reader substitutes entities within the parser's limits, and a
    // reference left in a document names an undeclared entity without text.
    CUniString GetTextContent();
    // The same text as the parser gives it: line breaks as the document wrote them (a CR only
    // where a character reference wrote one).
    CUniString GetTextAsWritten();

    // Sets (or replaces) an attribute without namespace. Doubles are written as "%.5f" with
    // a point, or in the shortest fixed form that reads back the same when five decimals would
    // round them (not-a-number and the infinities as "NaN", "INF" and "-INF"); bools as "true"
    // or "false".
    void AddAttribute(const CUniString& name, const CUniString& value);
    // Text given as a literal is text, not a bool.
    void AddAttribute(const CUniString& name, const char16_t* value);
    void AddAttribute(const CUniString& name, const char* value);
    void AddAttribute(const CUniString& name, int value);
    void AddAttribute(const CUniString& name, double value);
    void AddAttribute(const CUniString& name, bool value);
    // Name and value given as UTF-8 text, set as they are.
    void AddUtf8Attribute(const char* name, const char* value);

    // Appends a line break and one tab, then a new element in this node's namespace.
    // Returns the new child's wrapper (owned by this node), or null when it cannot be made.
    CMsXmlNode* AddChildNode(const CUniString& name);
    // AddChildNode, then the text inside the new element (an empty text leaves it empty).
    CMsXmlNode* AddTextNode(const CUniString& name, const CUniString& text);
    // Removes a child made by AddChildNode and frees its wrapper; the indentation before it
    // stays. Nothing happens for a wrapper this node did not make.
    void DeleteChildNode(CMsXmlNode* child);
    // AddChildNode for writers that make elements by the thousand: the wrapper is the caller's
    // value, not kept by this node, and is used while the document lives. Its element is null
    // when none could be made.
    CMsXmlNode AddChildElement(const CUniString& name);
    // Removes an element made by AddChildElement (with everything in it) from the document;
    // the indentation before it stays and the wrapper is left without an element. Nothing
    // happens for an element that is not this node's child.
    void DeleteChildElement(CMsXmlNode& child);
    // Appends text inside the element (nothing for an empty text).
    void AppendText(const CUniString& text);

    xmlNodePtr GetNodeObject() const { return m_Element; }

    // Whether a wrapper has looked the attribute up since the document was loaded, or a reader
    // that read it directly marked it.
    static bool IsAttributeAsked(xmlAttrPtr attribute);
    static void MarkAttributeAsked(xmlAttrPtr attribute);

private:
    friend class CMsXmlWriter;

    CMsXmlNode(xmlNodePtr element, xmlDocPtr document, const CUniString& nameSpace,
               xmlNsPtr childNs);
    // Makes the element, in this node's namespace, and appends it behind a new indentation;
    // childNs is the declaration its own children take. Null when it cannot be made.
    xmlNodePtr AppendChildElement(const CUniString& name, xmlNsPtr& childNs);
    void DeleteFirstChild();
    void DeleteNextSiblingChain();
    xmlAttrPtr FindAttribute(const CUniString& name) const;
    // By the qualified name in UTF-8.
    xmlAttrPtr FindAttribute(QByteArrayView name) const;
    CUniString ValueOf(xmlAttrPtr attribute) const;

    xmlNodePtr m_Element = nullptr;
    CMsXmlNode* m_FirstChild = nullptr;
    CMsXmlNode* m_NextSibling = nullptr;
    CUniString* m_Name = nullptr;
    xmlDocPtr m_Document = nullptr;
    CUniString m_NameSpace;
    // The declaration of m_NameSpace that children made by AddChildNode take, once found.
    xmlNsPtr m_ChildNs = nullptr;
    std::vector<CMsXmlNode*>* m_CreatedChildren = nullptr;
};

// The position of the first code unit that does not belong to a character XML 1.0 allows
// (controls other than tab, line feed and carriage return; U+FFFE, U+FFFF; a surrogate
// without its partner), or -1. Written, such a character makes the file unreadable.
qsizetype FindForbiddenCharacter(const QString& text);

} // namespace Ostrel

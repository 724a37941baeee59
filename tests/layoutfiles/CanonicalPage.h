#pragma once
// Test support: a PAGE 2013-07-15 file as a canonical text that two files compare by, one element a
// line with its attributes sorted, so that a difference shows where it is. Differences that a save
// is meant to make are taken out of both sides: the time of the last change; the indentation; the
// order of attributes; booleans written "1"/"0"; reals in another number of decimals; outlines
// simplified as a save simplifies them; indices of the reading order renumbered in the same
// order; empty "custom", "comments" and "caption" attributes and elements that carry nothing.

#include "geometry/RegionPointList.h"

#include "LayoutDump.h"
#include "XmlTrees.h"

#include <libxml/parser.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace CanonicalPage {

struct Element
{
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text;
    bool hasText = false;
    std::vector<Element> children;

    bool IsEmpty() const { return attributes.empty() && !hasText && children.empty(); }

    Element* Find(const std::string& id)
    {
        auto found = attributes.find("id");
        if (found != attributes.end() && found->second == id)
            return this;
        for (Element& child : children)
            if (Element* inner = child.Find(id))
                return inner;
        return nullptr;
    }

    Element* Child(const std::string& childName)
    {
        for (Element& child : children)
            if (child.name == childName)
                return &child;
        return nullptr;
    }
};

inline Element Named(const std::string& name)
{
    Element element;
    element.name = name;
    return element;
}

inline bool IsTextElement(const std::string& name)
{
    static const std::set<std::string> TEXTS = {"Unicode",  "PlainText", "Creator",
                                                "Comments", "Created",   "LastChange"};
    return TEXTS.count(name) != 0;
}

inline std::string Value(const std::string& name, const std::string& value)
{
    static const std::set<std::string> BOOLEANS = {
        "serif",     "monospace",      "reverseVideo",  "bold",      "italic",       "underlined",
        "subscript", "superscript",    "strikethrough", "smallCaps", "letterSpaced", "indented",
        "embText",   "lineSeparators", "ligature",      "symbol"};
    static const std::set<std::string> REALS = {"orientation",      "readingOrientation",
                                                "fontSize",         "conf",
                                                "imageXResolution", "imageYResolution"};
    static const std::set<std::string> INTS = {"leading",    "kerning",    "rows",
                                               "columns",    "numColours", "zIndex",
                                               "imageWidth", "imageHeight"};
    if (INTS.count(name)) {
        bool ok = false;
        const long long number = QString::fromStdString(value).toLongLong(&ok);
        return ok ? std::to_string(number) : value;
    }
    if (BOOLEANS.count(name))
        return value == "1" || value == "true" ? "true" : "false";
    if (REALS.count(name)) {
        bool ok = false;
        const double number = QString::fromStdString(value).toDouble(&ok);
        return ok ? QString::number(number, 'f', 5).toStdString() : value;
    }
    if (name == "points") {
        Ostrel::CRegionPointList list;
        for (const QString& pair :
             QString::fromStdString(value).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            list.AddPoint(pair.section(QLatin1Char(','), 0, 0).toInt(),
                          pair.section(QLatin1Char(','), 1, 1).toInt());
        list.SimplifyPolygon();
        return LayoutDump::Points(&list);
    }
    return value;
}

inline Element Read(xmlNodePtr node)
{
    Element element;
    element.name = reinterpret_cast<const char*>(node->name);
    for (xmlAttrPtr a = node->properties; a; a = a->next) {
        if (a->ns)
            continue;
        const std::string name = reinterpret_cast<const char*>(a->name);
        const std::string value = XmlTrees::Attribute(node, name.c_str());
        if (value.empty() && (name == "custom" || name == "comments" || name == "caption"))
            continue;
        if (name == "index" && element.name == "TextEquiv")
            continue;
        element.attributes[name] = Value(name, value);
    }
    if (IsTextElement(element.name)) {
        for (xmlNodePtr child = node->children; child; child = child->next)
            if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)
                && child->content) {
                element.text += reinterpret_cast<const char*>(child->content);
                element.hasText = true;
            }
        element.hasText = !element.text.empty();
        return element;
    }
    std::vector<std::pair<long long, Element>> indexed;
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        Element inner = Read(child);
        if (inner.IsEmpty() || inner.name == "LastChange")
            continue;
        long long index = 0;
        auto found = inner.attributes.find("index");
        if (found != inner.attributes.end()) {
            index = std::stoll(found->second);
            inner.attributes.erase(found);
        }
        indexed.emplace_back(index, std::move(inner));
    }
    // The members of an ordered group come in the order of their indices.
    if (element.name == "OrderedGroup" || element.name == "OrderedGroupIndexed")
        std::stable_sort(indexed.begin(), indexed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [index, inner] : indexed)
        element.children.push_back(std::move(inner));
    // A text equivalent with nothing but an empty Unicode carries nothing.
    if (element.name == "TextEquiv" && element.attributes.empty() && !element.Child("PlainText")
        && !element.Child("Unicode"))
        element.children.clear();
    return element;
}

// The root element of the file's XML, or an element named "(unreadable)".
inline Element FromXml(const std::string& xml)
{
    XmlTrees::DocPtr document(
        xmlReadMemory(xml.data(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET));
    if (!document || !xmlDocGetRootElement(document.get()))
        return Named("(unreadable)");
    return Read(xmlDocGetRootElement(document.get()));
}

// Gives the element of the id the Unicode text, as a save of that object's new text writes it.
inline bool SetUnicode(Element& root, const std::string& id, const std::string& text)
{
    Element* element = root.Find(id);
    if (!element)
        return false;
    Element* equiv = element->Child("TextEquiv");
    if (!equiv) {
        // Before the text style, which comes last.
        auto at = element->children.end();
        if (!element->children.empty() && element->children.back().name == "TextStyle")
            --at;
        equiv = &*element->children.insert(at, Named("TextEquiv"));
    }
    Element* unicode = equiv->Child("Unicode");
    if (!unicode) {
        equiv->children.push_back(Named("Unicode"));
        unicode = &equiv->children.back();
    }
    unicode->text = text;
    unicode->hasText = !text.empty();
    return true;
}

inline void Print(const Element& element, const std::string& indent, std::string& out)
{
    out += indent + element.name;
    for (const auto& [name, value] : element.attributes)
        out += " " + name + "=[" + value + "]";
    if (element.hasText)
        out += " text=[" + element.text + "]";
    out += "\n";
    for (const Element& child : element.children)
        Print(child, indent + "  ", out);
}

inline std::string Text(const Element& element)
{
    std::string out;
    Print(element, "", out);
    return out;
}

} // namespace CanonicalPage

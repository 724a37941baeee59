/*
 * Builds a CParameterMap from XML, either from the children of a node given at construction or
 * from a file whose root element is "Parameters". Both ways end in ReadChildren, which turns each
 * "Parameter" child into a parameter object through ReadParameter and adds it to the map. The type
 * attribute picks the class; the other attributes are applied only when present, so an absent one
 * leaves what the constructor set. The file variant returns null on failure and leaves the reason
 * in m_Error and m_OutOfMemory.
 */
#include "foundation/MsXmlParameterReader.h"

#include "foundation/ExtraString.h"
#include "foundation/MsXmlNode.h"
#include "foundation/MsXmlReader.h"
#include "platform/FileNameBytes.h"

#include <memory>

namespace Ostrel {

using R = CMsXmlParameterReader;

namespace {

// The bounds, step and value of a number parameter, each read with read when present. Bounds
// come before the value, so that they clamp it.
template <typename Number, typename T>
void ReadNumber(CMsXmlNode* element, Number* number, T (CMsXmlNode::*read)(const CUniString& name))
{
    // Presence decides, not content: min="" still calls SetMin, with 0. Read as an int, "2.7"
    // gives 2.
    if (element->HasAttribute(R::ATTR_min))
        number->SetMin((element->*read)(R::ATTR_min));
    if (element->HasAttribute(R::ATTR_max))
        number->SetMax((element->*read)(R::ATTR_max));
    if (element->HasAttribute(R::ATTR_step))
        number->SetStep((element->*read)(R::ATTR_step));
    if (element->HasAttribute(R::ATTR_value))
        number->SetValue((element->*read)(R::ATTR_value));
}

} // namespace

CMsXmlParameterReader::CMsXmlParameterReader(CMsXmlNode* node) : m_Node(node) {}

// The caller owns the map. Neither the node's own name is checked nor its name attribute read,
// unlike in the file variant.
CParameterMap* CMsXmlParameterReader::ReadParameters()
{
    if (!m_Node)
        return nullptr;
    auto* map = new CParameterMap;
    ReadChildren(m_Node, map);
    return map;
}

CParameterMap* CMsXmlParameterReader::ReadParameters(const char* fileName)
{
    // Reset first, so that a failure reported by an earlier call does not linger after this one.
    m_Error.Clear();
    m_OutOfMemory = false;
    CMsXmlReader reader{CUniString(FileNameFromBytes(fileName))};
    xmlDocPtr document = reader.GetXmlDoc(false);
    if (!document) {
        m_Error = reader.GetParseError();
        m_OutOfMemory = reader.IsOutOfMemory();
        return nullptr;
    }
    xmlNodePtr rootElement = xmlDocGetRootElement(document);
    if (!rootElement) {
        m_Error = CUniString("The file holds no element.");
        return nullptr;
    }
    // Declared after the reader, so the root and the wrappers below it are destroyed before the
    // reader.
    CMsXmlNode root(rootElement, document);
    // GetName keeps the prefix, so a root written as "p:Parameters" is refused.
    if (root.GetName() != QStringView(R::ELEMENT_Parameters)) {
        m_Error = CUniString("The root element is \"");
        m_Error.Append(root.GetName());
        m_Error.Append("\", not \"Parameters\".");
        return nullptr;
    }
    auto* map = new CParameterMap;
    if (root.HasAttribute(R::ATTR_name))
        map->SetName(root.GetAttribute(R::ATTR_name));
    ReadChildren(&root, map);
    return map;
}

void CMsXmlParameterReader::ReadChildren(CMsXmlNode* node, CParameterMap* map)
{
    // The node owns the chain of wrappers walked here. Asking it for its first child again inside
    // the loop would free the one in hand; ReadParameter only walks the children of that child.
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (child->GetName() != QStringView(R::ELEMENT_Parameter))
            continue;
        map->Add(ReadParameter(child));
    }
}

// Returns a new parameter that the caller takes over, or null when the type is missing or matches
// no case.
CParameter* CMsXmlParameterReader::ReadParameter(CMsXmlNode* element)
{
    if (!element->HasAttribute(R::ATTR_type))
        return nullptr;
    std::unique_ptr<CParameter> parameter;
    // A type without digits reads as 0 and is matched like a written 0.
    switch (element->GetIntAttribute(R::ATTR_type)) {
    case CParameter::TYPE_DOUBLE:
        parameter = std::make_unique<CDoubleParameter>();
        break;
    case CParameter::TYPE_BOOL:
        parameter = std::make_unique<CBoolParameter>();
        break;
    case CParameter::TYPE_INT:
        parameter = std::make_unique<CIntParameter>();
        break;
    case CParameter::TYPE_STRING:
        parameter = std::make_unique<CStringParameter>();
        break;
    default:
        return nullptr;
    }

    if (element->HasAttribute(R::ATTR_id))
        parameter->SetId(element->GetIntAttribute(R::ATTR_id));
    if (element->HasAttribute(R::ATTR_version))
        parameter->SetVersion(element->GetIntAttribute(R::ATTR_version));
    if (element->HasAttribute(R::ATTR_sortIndex))
        parameter->SetSortIndex(element->GetIntAttribute(R::ATTR_sortIndex));
    if (element->HasAttribute(R::ATTR_name))
        parameter->SetName(element->GetAttribute(R::ATTR_name));
    // Only the exact text "true" counts: readOnly="1" calls SetReadOnly(false).
    if (element->HasAttribute(R::ATTR_readOnly))
        parameter->SetReadOnly(element->GetBoolAttribute(R::ATTR_readOnly));
    if (element->HasAttribute(R::ATTR_visible))
        parameter->SetVisible(element->GetBoolAttribute(R::ATTR_visible));

    const bool hasValue = element->HasAttribute(R::ATTR_value);
    if (auto* number = dynamic_cast<CDoubleParameter*>(parameter.get())) {
        ReadNumber(element, number, &CMsXmlNode::GetDoubleAttribute);
    } else if (auto* number = dynamic_cast<CIntParameter*>(parameter.get())) {
        ReadNumber(element, number, &CMsXmlNode::GetIntAttribute);
    } else if (auto* flag = dynamic_cast<CBoolParameter*>(parameter.get())) {
        if (hasValue)
            flag->SetValue(element->GetBoolAttribute(R::ATTR_value));
    } else if (auto* text = dynamic_cast<CStringParameter*>(parameter.get())) {
        if (element->HasAttribute(R::ATTR_textType))
            text->SetTextType(element->GetIntAttribute(R::ATTR_textType));
        if (hasValue)
            text->SetValue(element->GetAttribute(R::ATTR_value));
    }
    // Comes after the value, so that the document's flag has the last word over anything SetValue
    // may do to it.
    if (element->HasAttribute(R::ATTR_isSet))
        parameter->SetSet(element->GetBoolAttribute(R::ATTR_isSet));

    // Null for the other types, whose ValidValues elements are therefore skipped.
    auto* text = dynamic_cast<CStringParameter*>(parameter.get());
    for (CMsXmlNode* child = element->GetFirstChild(); child; child = child->GetNextSibling()) {
        const CUniString name = child->GetName();
        if (name == QStringView(R::ELEMENT_Description)) {
            CUniString description = child->GetTextContent();
            if (!description.isEmpty())
                parameter->SetDescription(ConvertText(description));
        } else if (text && name == QStringView(R::ELEMENT_ValidValues)) {
            for (CMsXmlNode* value = child->GetFirstChild(); value;
                 value = value->GetNextSibling()) {
                if (value->GetName() == QStringView(R::ELEMENT_Value)
                    && value->HasAttribute(R::ATTR_value))
                    text->GetValidValues()->insert(value->GetAttribute(R::ATTR_value));
            }
        }
    }
    return parameter.release();
}

// Changes the caller's string in place and also returns it, so the argument must be a named
// variable.
CUniString CMsXmlParameterReader::ConvertText(CUniString& text)
{
    // Holds the bytes that the constructor below reads through a bare pointer.
    const QByteArray narrow = text.toUtf8();
    text = CUniString(reinterpret_cast<const unsigned char*>(narrow.constData()), true);
    CExtraString::ConvertLineEndings(text);
    return text;
}

} // namespace Ostrel

#include "foundation/MsXmlParameterWriter.h"

#include "foundation/MsXmlNode.h"
#include "foundation/MsXmlParameterReader.h"
#include "foundation/MsXmlWriter.h"
#include "platform/FileNameBytes.h"

namespace Ostrel {

using R = CMsXmlParameterReader;

namespace {

template <typename Number>
void WriteNumber(CMsXmlNode* element, const Number* number)
{
    element->AddAttribute(R::ATTR_value, number->GetValue());
    element->AddAttribute(R::ATTR_min, number->GetMin());
    element->AddAttribute(R::ATTR_max, number->GetMax());
    element->AddAttribute(R::ATTR_step, number->GetStep());
}

// True when every text the map would write is one XML can hold.
bool XmlCanHold(CParameterMap& map)
{
    if (FindForbiddenCharacter(map.GetName()) >= 0)
        return false;
    for (int i = 0; i < map.GetSize(); ++i) {
        const CParameter* parameter = map.Get(i);
        if (!parameter)
            continue;
        if (FindForbiddenCharacter(parameter->GetName()) >= 0
            || FindForbiddenCharacter(parameter->GetDescription()) >= 0)
            return false;
        if (const auto* text = dynamic_cast<const CStringParameter*>(parameter)) {
            if (FindForbiddenCharacter(text->GetValue()) >= 0)
                return false;
            for (const CUniString& value : *text->GetValidValues())
                if (FindForbiddenCharacter(value) >= 0)
                    return false;
        }
    }
    return true;
}

} // namespace

CMsXmlParameterWriter::CMsXmlParameterWriter(CMsXmlNode* node) : m_Node(node) {}

bool CMsXmlParameterWriter::WriteParameters(CParameterMap* map, const char* fileName)
{
    const QString file = FileNameFromBytes(fileName);
    m_ErrorMsg.clear();
    if (!map) {
        m_ErrorMsg = CUniString(
            QStringLiteral("Nothing was saved to %1: no parameters were given.").arg(file));
        return false;
    }
    if (!XmlCanHold(*map)) {
        m_ErrorMsg = CUniString(
            QStringLiteral("Nothing was saved to %1: a text holds a character XML cannot hold.")
                .arg(file));
        return false;
    }
    CMsXmlWriter writer{CUniString(file)};
    CMsXmlNode* root = writer.CreateXmlDoc() ? writer.CreateRoot(R::ELEMENT_Parameters) : nullptr;
    if (!root) {
        m_ErrorMsg = CUniString(
            QStringLiteral("Nothing was saved to %1: the XML document could not be made.")
                .arg(file));
        return false;
    }
    if (!map->GetName().isEmpty())
        root->AddAttribute(R::ATTR_name, map->GetName());
    for (int i = 0; i < map->GetSize(); ++i)
        WriteParameter(root, map->Get(i));
    QString reason;
    if (writer.SaveDocument(&reason))
        return true;
    m_ErrorMsg = FileNotWrittenMessage(file, reason);
    return false;
}

void CMsXmlParameterWriter::AppendParameters(CParameterMap* map)
{
    if (!m_Node || !map)
        return;
    for (int i = 0; i < map->GetSize(); ++i)
        WriteParameter(m_Node, map->Get(i));
}

void CMsXmlParameterWriter::WriteParameter(CMsXmlNode* parent, CParameter* parameter)
{
    if (!parameter)
        return;
    CMsXmlNode* element = parent->AddChildNode(R::ELEMENT_Parameter);
    if (!element)
        return;
    element->AddAttribute(R::ATTR_type, parameter->GetType());
    element->AddAttribute(R::ATTR_id, parameter->GetId());
    element->AddAttribute(R::ATTR_sortIndex, parameter->GetSortIndex());
    element->AddAttribute(R::ATTR_version, parameter->GetVersion());
    element->AddAttribute(R::ATTR_name, parameter->GetName());
    element->AddAttribute(R::ATTR_readOnly, parameter->IsReadOnly());
    element->AddAttribute(R::ATTR_isSet, parameter->IsSet());
    element->AddAttribute(R::ATTR_visible, parameter->IsVisible());

    const CStringParameter* text = nullptr;
    if (auto* number = dynamic_cast<CDoubleParameter*>(parameter)) {
        WriteNumber(element, number);
    } else if (auto* number = dynamic_cast<CIntParameter*>(parameter)) {
        WriteNumber(element, number);
    } else if (auto* flag = dynamic_cast<CBoolParameter*>(parameter)) {
        element->AddAttribute(R::ATTR_value, flag->GetValue());
    } else if ((text = dynamic_cast<CStringParameter*>(parameter))) {
        element->AddAttribute(R::ATTR_value, text->GetValue());
        element->AddAttribute(R::ATTR_textType, text->GetTextType());
    }

    element->AddTextNode(R::ELEMENT_Description, parameter->GetDescription());

    if (text && !text->GetValidValues()->empty()) {
        CMsXmlNode* validValues = element->AddChildNode(R::ELEMENT_ValidValues);
        if (!validValues)
            return;
        for (const CUniString& value : *text->GetValidValues()) {
            if (CMsXmlNode* item = validValues->AddChildNode(R::ELEMENT_Value))
                item->AddAttribute(R::ATTR_value, value);
        }
    }
}

} // namespace Ostrel

#pragma once
// CMsXmlParameterReader: reads a parameter map from its XML form: a "Parameters" root (with
// an optional "name") holding one "Parameter" element per parameter. The element and
// attribute names below are shared with CMsXmlParameterWriter.
//
// Elements of a type other than 1 to 4 are skipped; missing attributes take their defaults;
// malformed numbers read as 0. The caller owns a returned map and its parameters (DeleteAll,
// then delete).

#include "foundation/ParameterMap.h"
#include "foundation/UniString.h"

namespace Ostrel {

class CMsXmlNode;

class CMsXmlParameterReader : public CParameterReader
{
public:
    static constexpr char16_t ELEMENT_Parameters[] = u"Parameters";
    static constexpr char16_t ELEMENT_Parameter[] = u"Parameter";
    static constexpr char16_t ELEMENT_Description[] = u"Description";
    static constexpr char16_t ELEMENT_ValidValues[] = u"ValidValues";
    static constexpr char16_t ELEMENT_Value[] = u"Value";
    static constexpr char16_t ATTR_id[] = u"id";
    static constexpr char16_t ATTR_type[] = u"type";
    static constexpr char16_t ATTR_name[] = u"name";
    static constexpr char16_t ATTR_sortIndex[] = u"sortIndex";
    static constexpr char16_t ATTR_readOnly[] = u"readOnly";
    static constexpr char16_t ATTR_isSet[] = u"isSet";
    static constexpr char16_t ATTR_version[] = u"version";
    static constexpr char16_t ATTR_visible[] = u"visible";
    static constexpr char16_t ATTR_value[] = u"value";
    static constexpr char16_t ATTR_min[] = u"min";
    static constexpr char16_t ATTR_max[] = u"max";
    static constexpr char16_t ATTR_step[] = u"step";
    static constexpr char16_t ATTR_textType[] = u"textType";

    // node (borrowed, may be null): the element whose "Parameter" children ReadParameters()
    // reads.
    explicit CMsXmlParameterReader(CMsXmlNode* node = nullptr);

    // A new map with the "Parameter" children of the node; null without a node.
    CParameterMap* ReadParameters() override;
    // The map of a parameter file (name UTF-8); null when the file cannot be loaded or parsed
    // or its root is not "Parameters", and GetError then tells why.
    CParameterMap* ReadParameters(const char* fileName) override;
    // Why the last ReadParameters of a file gave no map; empty after one that gave a map.
    const CUniString& GetError() const { return m_Error; }
    // Whether the last ReadParameters of a file gave no map for want of memory.
    bool RanOutOfMemory() const { return m_OutOfMemory; }

private:
    static void ReadChildren(CMsXmlNode* node, CParameterMap* map);
    static CParameter* ReadParameter(CMsXmlNode* element);
    // Decodes a description once more: its UTF-8 form, then XML entities, then line endings.
    static CUniString ConvertText(CUniString& text);

    CMsXmlNode* m_Node;
    CUniString m_Error;
    bool m_OutOfMemory = false;
};

} // namespace Ostrel

#pragma once
// CMsXmlParameterWriter: writes a parameter map in its XML form (see CMsXmlParameterReader):
// one "Parameter" element per parameter, in the map's order, with its attributes, a
// "Description" child and, for strings with valid values, a "ValidValues" child. A multi
// parameter is written without value and children and is not read back.

#include "foundation/ParameterMap.h"

namespace Ostrel {

class CMsXmlNode;

class CMsXmlParameterWriter : public CParameterWriter
{
public:
    // node (borrowed, may be null): the element AppendParameters writes under.
    explicit CMsXmlParameterWriter(CMsXmlNode* node = nullptr);

    // Writes the map as a new file (name UTF-8) with a "Parameters" root, replacing the file
    // only once it is completely written. False for a null map, for a map whose texts hold a
    // character XML cannot hold (the file could not be read back), or for a failed save; each
    // leaves any previous file as it was and says why in GetErrorMsg (the file and the system's
    // reason for a failed save).
    bool WriteParameters(CParameterMap* map, const char* fileName) override;
    CUniString GetErrorMsg() const { return m_ErrorMsg; }
    // Appends the map's "Parameter" elements under the node; nothing without a node or map.
    void AppendParameters(CParameterMap* map) override;

private:
    static void WriteParameter(CMsXmlNode* parent, CParameter* parameter);

    CMsXmlNode* m_Node;
    CUniString m_ErrorMsg;
};

} // namespace Ostrel

#pragma once
// CPropIdTypeMap: the name of the PAGE schema type that declares each attribute id of the layout
// model. Every attributes map of a layout object points at CRegion::m_PropIdTypeMap, so that a
// map without a schema type of its own can still name the type of an attribute.

#include "foundation/ParameterMap.h"

namespace Ostrel {

class CPropIdTypeMap : public CIdTypeMap
{
public:
    // Empty for ids of no schema type (900 and 901 among them).
    CUniString GetType(int id) override;
};

} // namespace Ostrel

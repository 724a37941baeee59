#pragma once
// CValidator and CXmlValidator: the interfaces of document validators. A validator checks a
// loaded document and keeps the text of its last failure; an XML validator also tells, from
// its schema, the types of attributes, the values of enumerated types and the documentation
// of attributes.

#include "foundation/UniString.h"

#include <map>

namespace Ostrel {

class CValidator
{
public:
    virtual ~CValidator() = default;
    // What validate answers when the validation could not run for want of memory.
    static constexpr int OUT_OF_MEMORY = -3;

    // 0 when the document is valid (or let through unvalidated), non-zero otherwise.
    virtual int validate(void* document) = 0;
    // The text of the last failure.
    virtual CUniString GetErrorMsg() = 0;
};

class CXmlValidator : public CValidator
{
public:
    virtual CUniString GetType(CUniString typeName, CUniString attributeName) = 0;
    // The maps belong to the validator; callers only read them. Null for an unknown type.
    virtual std::map<int, CUniString>* GetSimpleTypeValuesByIndex(CUniString typeName) = 0;
    virtual std::map<CUniString, int>* GetSimpleTypeValuesByName(CUniString typeName) = 0;
    virtual CUniString GetDocumentation(CUniString& typeName, CUniString& attributeName) = 0;
    virtual std::map<CUniString, CUniString>* GetDocumentationMap() = 0;
    virtual void SetErrorMsg(CUniString message) = 0;
};

} // namespace Ostrel

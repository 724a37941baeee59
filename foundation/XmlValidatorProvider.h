#pragma once
// CXmlValidatorProvider: hands out one validator per schema version, made on first request
// and kept, and maps version strings to version numbers.

#include "foundation/UniString.h"
#include "foundation/Validator.h"

namespace Ostrel {

class CXmlValidatorProvider
{
public:
    virtual ~CXmlValidatorProvider() = default;
    // The validator of that version (owned by the provider), or null when there is none.
    virtual CValidator* GetValidator(CUniString version) = 0;
    virtual CValidator* GetLatestValidator() = 0;
    // The position of the version in the provider's list, or -1.
    virtual int GetVersionNumber(CUniString version) = 0;
    // The version at that position, or empty.
    virtual CUniString GetVersionString(int number) = 0;
    virtual CUniString GetLatestVersion() = 0;

    CUniString GetLastErrorMessage() { return m_LastErrorMessage; }

protected:
    CUniString m_LastErrorMessage;
};

} // namespace Ostrel

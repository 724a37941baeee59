#pragma once
// The two exception types of the system. They are unrelated: handlers catch each by its own type.

#include "foundation/UniString.h"

namespace Ostrel {

// Holds the message pointer itself: the text must outlive the exception (throwers pass literals).
class CBaseException
{
public:
    explicit CBaseException(const char* message) : m_Message(message) {}
    const char* GetMsg() const { return m_Message; }

private:
    const char* m_Message;
};

class CXmlParseException
{
public:
    explicit CXmlParseException(const char* message) : m_Message(message) {}
    explicit CXmlParseException(CUniString message) : m_Message(std::move(message)) {}
    CUniString GetMsg() const { return m_Message; }

private:
    CUniString m_Message;
};

} // namespace Ostrel

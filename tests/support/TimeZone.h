#pragma once
// Test support: TZ set for the lifetime of the object and restored afterwards.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace TestSupport {

class TimeZone
{
public:
    explicit TimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_Old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone()
    {
        if (m_Old)
            setenv("TZ", m_Old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    std::optional<std::string> m_Old;
};

} // namespace TestSupport

#pragma once
// Test support: the name of a parameterised case written in words ("delete a region") as the
// test framework takes it, in camel case without spaces or other signs ("deleteARegion").

#include <cctype>
#include <string>

namespace TestSupport {

inline std::string CamelCaseName(const char* words)
{
    std::string name;
    for (const char* c = words; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += name.empty() || c[-1] != ' ' ? *c : static_cast<char>(std::toupper(*c));
    return name;
}

} // namespace TestSupport

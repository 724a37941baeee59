#pragma once
// Test support: a C locale whose decimal separator is a comma, set for the lifetime of the object
// and the previous one restored afterwards; numbers written or read must not follow it.

#include <clocale>
#include <string>

namespace TestSupport {

class CommaLocale
{
public:
    CommaLocale()
    {
        const char* previous = std::setlocale(LC_ALL, nullptr);
        m_Saved = previous ? previous : "C";
        m_Set = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~CommaLocale() { std::setlocale(LC_ALL, m_Saved.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // False when the system lacks the locale.
    bool IsSet() const { return m_Set; }

private:
    std::string m_Saved;
    bool m_Set = false;
};

} // namespace TestSupport

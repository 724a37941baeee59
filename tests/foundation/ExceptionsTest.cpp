/*
 * Checks how the two exception types hold their messages: one keeps the caller's pointer, the
 * other its own copy.
 */
#include "foundation/Exceptions.h"

#include <gtest/gtest.h>

#include <type_traits>

using Ostrel::CBaseException;
using Ostrel::CUniString;
using Ostrel::CXmlParseException;

// Neither type derives from the other, so a handler for one does not catch the other.
static_assert(!std::is_base_of_v<
                  CBaseException,
                  CXmlParseException> && !std::is_base_of_v<CXmlParseException, CBaseException>);

TEST(Exceptions, BaseExceptionKeepsThePointer)
{
    static const char message[] = "broken";
    try {
        throw CBaseException(message);
    } catch (const CBaseException& e) {
        // Compares addresses, not characters; the static array outlives the exception and its
        // copy.
        EXPECT_EQ(e.GetMsg(), message);
        const CBaseException copy = e;
        EXPECT_EQ(copy.GetMsg(), message);
    }
}

TEST(Exceptions, XmlParseExceptionOwnsItsMessage)
{
    try {
        throw CXmlParseException("Ungültiges Datum");
    } catch (const CXmlParseException& e) {
        EXPECT_EQ(e.GetMsg(), QStringLiteral("Ungültiges Datum"));
    }
    CUniString text("Invalid XML!");
    const CXmlParseException e(text);
    // Emptying the source must not change the exception's message.
    text.Clear();
    EXPECT_EQ(e.GetMsg(), QStringLiteral("Invalid XML!"));
}

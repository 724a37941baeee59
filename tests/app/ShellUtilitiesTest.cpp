/*
 * Checks two free helpers: the display mode picked for an object type number, and the text made
 * from a timestamp.
 */
#include "app/ShellUtilities.h"

#include "document/DisplayMode.h"

#include "support/TimeZone.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Ostrel;

TEST(ShellUtilities, ObjectTypesMapToTheirDisplayLevels)
{
    // 5, 0 and -3 have no mode of their own and expect DEFAULT.
    const struct
    {
        int type;
        const CDisplayMode* mode;
    } cases[] = {
        {1, &CDisplayMode::REGIONS}, {2, &CDisplayMode::TEXTLINES}, {3, &CDisplayMode::WORDS},
        {4, &CDisplayMode::GLYPHS},  {7, &CDisplayMode::BORDER},    {8, &CDisplayMode::PRINTSPACE},
        {5, &CDisplayMode::DEFAULT}, {0, &CDisplayMode::DEFAULT},   {-3, &CDisplayMode::DEFAULT}};
    // Addresses are compared, so an equal copy would fail.
    for (const auto& c : cases)
        EXPECT_EQ(&GetDisplayModeForObjectType(c.type), c.mode) << c.type;
}

TEST(ShellUtilities, TimestampsUseLocalTimeAndAnImpossibleTimeGivesNothing)
{
    // The expected text is 1700000000 read in UTC; another zone would shift the hour.
    TestSupport::TimeZone utc("UTC");
    EXPECT_EQ(FormatTimestamp(1700000000), QStringLiteral("14-11-2023_22-13-20"));
    EXPECT_EQ(FormatTimestamp(std::numeric_limits<std::int64_t>::max()), QString());
}

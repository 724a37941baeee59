/*
 * Checks that a font style keeps a flag's value apart from whether it was set, also through
 * copies, and that measurement units compare by name alone.
 */
#include "layout/FontStyle.h"
#include "layout/MeasurementUnit.h"

#include <gtest/gtest.h>

using namespace Ostrel;

TEST(FontStyleTest, FlagsInOrderStartUnsetAndAnySetFollowsTheSetFlagNotTheValue)
{
    CFontStyle style;
    // Both arrays are read with the same index, so flags and names must stay in step.
    const CBoolParameter* flags[] = {
        &style.m_Bold,        &style.m_Italic,        &style.m_Underlined, &style.m_Subscript,
        &style.m_Superscript, &style.m_Strikethrough, &style.m_SmallCaps,  &style.m_LetterSpaced};
    const char* names[] = {"bold",        "italic",        "underlined", "subscript",
                           "superscript", "strikethrough", "small-caps", "letter-spaced"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(flags[i]->GetName(), CUniString(names[i]));
        EXPECT_EQ(flags[i]->GetId(), 0);
        EXPECT_FALSE(flags[i]->IsSet());
        EXPECT_FALSE(flags[i]->GetValue());
    }
    EXPECT_FALSE(style.IsAnySet());

    // Marks the last of the eight flags without touching its value, which stays false. IsAnySet
    // has to look at all of them to find it.
    style.m_LetterSpaced.SetSet(true);
    EXPECT_TRUE(style.IsAnySet());
}

TEST(FontStyleTest, CopyToAndCopiesCarryValuesAndSetFlags)
{
    CFontStyle source;
    source.m_Italic.SetValue(true);
    // Setting false still marks the flag as set, which is what the copy must preserve.
    source.m_SmallCaps.SetValue(false);

    CFontStyle target;
    // Set beforehand to show that CopyTo overwrites: the source's unset flag clears it rather than
    // leaving it alone.
    target.m_Bold.SetValue(true);
    source.CopyTo(&target);
    EXPECT_FALSE(target.m_Bold.IsSet());
    EXPECT_FALSE(target.m_Bold.GetValue());
    EXPECT_TRUE(target.m_Italic.IsSet());
    EXPECT_TRUE(target.m_Italic.GetValue());
    EXPECT_TRUE(target.m_SmallCaps.IsSet());
    EXPECT_FALSE(target.m_SmallCaps.GetValue());

    CFontStyle copy(source);
    EXPECT_TRUE(copy.m_Italic.GetValue());
    EXPECT_TRUE(copy.IsAnySet());
}

TEST(MeasurementUnitTest, StaticUnitsAndEqualityByName)
{
    EXPECT_EQ(CMeasurementUnit::PIXEL.GetName(), CUniString("pixel"));
    EXPECT_EQ(CMeasurementUnit::PIXEL.GetDiscreteValuesPerInch(), 0.0);
    EXPECT_EQ(CMeasurementUnit::MM_BY_10.GetName(), CUniString("mm10"));
    EXPECT_EQ(CMeasurementUnit::MM_BY_10.GetDiscreteValuesPerInch(), 254.0);
    EXPECT_EQ(CMeasurementUnit::INCH_BY_1200.GetName(), CUniString("inch1200"));
    EXPECT_EQ(CMeasurementUnit::INCH_BY_1200.GetDiscreteValuesPerInch(), 1200.0);

    EXPECT_TRUE(CMeasurementUnit::PIXEL.Equals(&CMeasurementUnit::PIXEL));
    // The value 7.0 differs from 254.0 on purpose, so equality can only come from the name.
    const CMeasurementUnit mm("mm10", 7.0);
    EXPECT_TRUE(mm.Equals(&CMeasurementUnit::MM_BY_10));
    EXPECT_TRUE(CMeasurementUnit::MM_BY_10.Equals(&mm));
    // Same value but other letter case: names are compared case-sensitively.
    const CMeasurementUnit upper("MM10", 254.0);
    EXPECT_FALSE(upper.Equals(&CMeasurementUnit::MM_BY_10));
    EXPECT_FALSE(CMeasurementUnit::PIXEL.Equals(&CMeasurementUnit::INCH_BY_1200));
    // Null is a valid argument and equals no unit.
    EXPECT_FALSE(CMeasurementUnit::PIXEL.Equals(nullptr));

    // Begins with a different name and value, so both must have been assigned.
    CMeasurementUnit assigned("x", 1.0);
    assigned = CMeasurementUnit::INCH_BY_1200;
    EXPECT_TRUE(assigned.Equals(&CMeasurementUnit::INCH_BY_1200));
    EXPECT_EQ(assigned.GetDiscreteValuesPerInch(), 1200.0);
}

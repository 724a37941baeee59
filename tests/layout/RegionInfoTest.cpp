/*
 * Checks the region info classes, which fill their region's parameter map with the attributes of
 * one schema type and offer typed accessors to the same parameters. The tests cover the content
 * and order of each map, initial and default values, cloning, and what happens to the map when an
 * info is replaced or deleted. A region has one map, so a new info on the same region rebuilds it.
 * Default values and documentation are set through static functions and reach beyond one object,
 * so the fixture resets that state after each test.
 */
#include "layout/DocumentLayoutContext.h"
#include "layout/Region.h"
#include "layout/RegionInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace Ostrel;

namespace {

class RegionInfoTest : public testing::Test
{
protected:
    // Tests register the address of a local map as the default values. That map is already
    // destroyed when this runs, so the pointer has to be dropped before another test creates an
    // info.
    void TearDown() override
    {
        CDocumentLayoutContext::SetDefaultValues(nullptr);
        CRegion::DeleteMaps();
    }

    // Joins the parameter names in map order with single spaces, so one comparison covers names,
    // order and count. An empty map gives an empty string, as the noise type expects.
    CUniString MapNames()
    {
        CUniString names;
        CParameterMap* map = region.GetParameters();
        for (int i = 0; i < map->GetSize(); ++i) {
            if (i > 0)
                names.Append(" ");
            names.Append(map->Get(i)->GetName());
        }
        return names;
    }

    // Declared before the region, which is built on it and has to be destroyed first.
    CIdRegister<void*> ids;
    CRegion region{&ids};
};

// One row per region type. The constructor sits behind a function because the classes differ, and
// the noise info takes no second argument.
struct TypeCase
{
    const char* schemaType;
    std::function<CRegionInfo*(CRegion*)> make;
    const char* names; // the attributes map, in order
    // These follow the map order as well, not the numeric one: the maths type has orientation as
    // 1702 before bgColour as 1701.
    std::vector<int> ids;
};

} // namespace

TEST_F(RegionInfoTest, EachTypeFillsItsMapInOrderWithNothingSet)
{
    const TypeCase cases[] = {
        {"ChartRegionType",
         [](CRegion* r) { return new CChartRegionInfo(r, true); },
         "embText orientation numColours type bgColour",
         {1101, 1102, 1103, 1104, 1105}},
        {"GraphicRegionType",
         [](CRegion* r) { return new CGraphicRegionInfo(r, true); },
         "type embText orientation numColours",
         {1401, 1402, 1403, 1404}},
        {"ImageRegionType",
         [](CRegion* r) { return new CImageRegionInfo(r, true); },
         "colourDepth orientation embText bgColour",
         {1501, 1502, 1503, 1504}},
        {"LineDrawingRegionType",
         [](CRegion* r) { return new CLineDrawingRegionInfo(r, true); },
         "embText orientation penColour bgColour",
         {1601, 1602, 1603, 1604}},
        {"MathsRegionType",
         [](CRegion* r) { return new CMathsRegionInfo(r, true); },
         "orientation bgColour",
         {1702, 1701}},
        {"SeparatorRegionType",
         [](CRegion* r) { return new CSeparatorRegionInfo(r, true); },
         "orientation colour",
         {1801, 1802}},
        {"TableRegionType",
         [](CRegion* r) { return new CTableRegionInfo(r, true); },
         "rows columns lineColour orientation lineSeparators bgColour embText",
         {1901, 1902, 1903, 1904, 1905, 1906, 1907}},
        {"AdvertRegionType",
         [](CRegion* r) { return new CAdvertRegionInfo(r, true); },
         "orientation bgColour",
         {2002, 2001}},
        {"ChemRegionType",
         [](CRegion* r) { return new CChemRegionInfo(r, true); },
         "orientation bgColour",
         {2102, 2101}},
        {"MusicRegionType",
         [](CRegion* r) { return new CMusicRegionInfo(r, true); },
         "orientation bgColour",
         {2202, 2201}},
        {"NoiseRegionType", [](CRegion* r) { return new CNoiseRegionInfo(r); }, "", {}},
    };
    for (const TypeCase& test : cases) {
        // All types use the same region, one after the other. Each info is deleted at the end of
        // its round, so every row also starts from what the previous type left behind.
        std::unique_ptr<CRegionInfo> info(test.make(&region));
        CParameterMap* map = region.GetParameters();
        EXPECT_EQ(info->GetRegion(), &region);
        EXPECT_EQ(map->GetName(), CUniString(test.schemaType));
        EXPECT_EQ(map->GetSchemaType(0), CUniString(test.schemaType));
        EXPECT_EQ(MapNames(), CUniString(test.names)) << test.schemaType;
        // An ASSERT, because the loop below uses the map's index on the expected ids and would
        // read past their end if the sizes differed.
        ASSERT_EQ(map->GetSize(), static_cast<int>(test.ids.size()));
        for (int i = 0; i < map->GetSize(); ++i) {
            CParameter* parameter = map->Get(i);
            EXPECT_EQ(parameter->GetId(), test.ids[static_cast<std::size_t>(i)]);
            // The infos are made with the flag for default values, but none are registered, so no
            // parameter may count as set.
            EXPECT_FALSE(parameter->IsSet()) << test.schemaType << " " << i;
            EXPECT_EQ(parameter->GetSortIndex(),
                      CRegion::GetAttributeSortIndex(test.schemaType, parameter->GetName()));
        }
    }
}

// The infos live in separate blocks, so each one is gone before the next takes over the region's
// map.
TEST_F(RegionInfoTest, InitialValuesAndAccessors)
{
    {
        CTableRegionInfo table(&region, true);
        // An initial value is not a set value: the colour reads as white while its flag is still
        // false.
        EXPECT_EQ(table.GetBgColour(), CUniString("white"));
        EXPECT_FALSE(table.IsBgColourSet());
        EXPECT_EQ(table.GetRows(), 0);
        table.SetRows(-3);
        EXPECT_EQ(table.GetRows(), -3);
        EXPECT_TRUE(table.IsRowsSet());
        // Reads the row count through the map, which shows that the accessor and the map work on
        // the same parameter.
        auto* rows = static_cast<CIntParameter*>(region.GetParameters()->GetParamForId(1901));
        EXPECT_EQ(rows->GetValue(), -3);
        // Setting false still counts as setting, so the flag cannot be derived from the value.
        table.SetLineSeparators(false);
        EXPECT_TRUE(table.IsLineSeparatorsSet());
        EXPECT_FALSE(table.IsColumnsSet());
    }
    {
        CImageRegionInfo image(&region, true);
        // Initial colours depend on the type: the image has none, while table, line drawing and
        // chart start with white.
        EXPECT_TRUE(image.GetBgColour().isEmpty());
    }
    {
        CLineDrawingRegionInfo drawing(&region, true);
        EXPECT_EQ(drawing.GetPenColour(), CUniString("black"));
        EXPECT_EQ(drawing.GetBgColour(), CUniString("white"));
    }
    {
        CSeparatorRegionInfo separator(&region, true);
        EXPECT_EQ(separator.GetColour(), CUniString("black"));
        separator.SetOrientation(-12.5);
        EXPECT_EQ(separator.GetOrientation(), -12.5);
    }
    CChartRegionInfo chart(&region, false);
    EXPECT_EQ(chart.GetBgColour(), CUniString("white"));
    EXPECT_TRUE(chart.GetType().isEmpty());
    chart.SetNumberOfColours(256);
    chart.SetEmbeddedText(true);
    EXPECT_EQ(chart.GetNumberOfColours(), 256);
    EXPECT_TRUE(chart.GetEmbeddedText());
    EXPECT_TRUE(chart.IsEmbeddedTextSet());
    EXPECT_FALSE(chart.IsTypeSet());
    // In map order these belong to embText, orientation, numColours, type and bgColour. They do
    // not ascend, so the map keeps its own order and the sort index is separate information.
    const int expectedSortIndexes[] = {502, 100, 400, 202, 300};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(region.GetParameters()->Get(i)->GetSortIndex(), expectedSortIndexes[i]);
}

TEST_F(RegionInfoTest, DefaultValuesApplyOnlyWhenAskedAndPresent)
{
    {
        // Asking for default values without any registered keeps the initial value.
        CChartRegionInfo chart(&region, true);
        EXPECT_EQ(chart.GetBgColour(), CUniString("white"));
    }
    // Has the same id and name as the chart's own background parameter. It needs a value to act as
    // a default.
    CStringParameter background(1105, "bgColour", "", "");
    background.SetValue(CUniString("grey"));
    CParameterMap defaults;
    defaults.Add(&background);
    CDocumentLayoutContext::SetDefaultValues(&defaults);
    {
        CChartRegionInfo chart(&region, true);
        // A default that is applied also marks the parameter as set, unlike the initial value.
        EXPECT_EQ(chart.GetBgColour(), CUniString("grey"));
        EXPECT_TRUE(chart.IsBgColourSet());
    }
    // The defaults are still registered here, but this chart does not ask for them and stays at
    // white and unset.
    CChartRegionInfo chart(&region, false);
    EXPECT_EQ(chart.GetBgColour(), CUniString("white"));
    EXPECT_FALSE(chart.IsBgColourSet());
}

TEST_F(RegionInfoTest, CloneCopiesValuesAndSetFlagsWhateverTheDefaults)
{
    CGraphicRegionInfo graphic(&region, false);
    graphic.SetType("logo");
    graphic.SetOrientation(90.0);

    // A competing default for the very attribute that the source has set. If the clone applied
    // defaults over the copied values, it would read "decoration" instead of "logo".
    CStringParameter otherType(1401, "type", "", "");
    otherType.SetValue(CUniString("decoration"));
    CParameterMap defaults;
    defaults.Add(&otherType);
    CDocumentLayoutContext::SetDefaultValues(&defaults);

    CRegion copyOwner(&ids);
    std::unique_ptr<CRegionInfo> copy(graphic.Clone(&copyOwner, true));
    // Clone returns the base type, so the cast checks that the copy is of the same class as its
    // source.
    auto* clone = dynamic_cast<CGraphicRegionInfo*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetRegion(), &copyOwner);
    EXPECT_EQ(clone->GetType(), CUniString("logo"));
    EXPECT_TRUE(clone->IsTypeSet());
    EXPECT_EQ(clone->GetOrientation(), 90.0);
    // Attributes that are not set in the source stay that way in the copy; it takes over the flags
    // together with the values.
    EXPECT_FALSE(clone->IsNumberOfColoursSet());
    EXPECT_EQ(copyOwner.GetParameters()->GetName(), CUniString("GraphicRegionType"));
    EXPECT_EQ(copyOwner.GetParameters()->GetSize(), 4);
    // Each owner has its own map with four parameters, so cloning takes none away from the source.
    EXPECT_EQ(region.GetParameters()->GetSize(), 4);

    clone->SetType("changed");
    EXPECT_EQ(graphic.GetType(), CUniString("logo"));

    // The source is a temporary that ends with this statement, so the clone has to stand on its
    // own. It goes to an owner whose map still holds the graphic's four parameters, and these must
    // be gone afterwards.
    std::unique_ptr<CRegionInfo> noise(CNoiseRegionInfo(&region).Clone(&copyOwner, false));
    EXPECT_NE(dynamic_cast<CNoiseRegionInfo*>(noise.get()), nullptr);
    EXPECT_EQ(copyOwner.GetParameters()->GetSize(), 0);
}

// The owner makes the next region info before it deletes the previous one.
TEST_F(RegionInfoTest, ChangingTheTypeRebuildsTheMap)
{
    std::unique_ptr<CRegionInfo> info = std::make_unique<CChartRegionInfo>(&region, true);
    // make_unique finishes before the assignment deletes the old info. The chart is therefore
    // destroyed when the map already belongs to the noise info, and its end must not disturb the
    // new name or content.
    info = std::make_unique<CNoiseRegionInfo>(&region);
    EXPECT_EQ(region.GetParameters()->GetSize(), 0);
    EXPECT_EQ(region.GetParameters()->GetName(), CUniString("NoiseRegionType"));
    EXPECT_EQ(region.GetParameters()->GetSchemaType(0), CUniString("NoiseRegionType"));

    info = std::make_unique<CUnknownRegionInfo>(&region);
    EXPECT_EQ(region.GetParameters()->GetSize(), 0);
    EXPECT_EQ(region.GetParameters()->GetName(), CUniString("UnknownRegionType"));
    // The unknown type changes the map's name but not its schema type, which stays as the noise
    // info left it.
    EXPECT_EQ(region.GetParameters()->GetSchemaType(0), CUniString("NoiseRegionType"));

    // Music and maths have the same attribute names, so the names alone cannot show the change.
    // The ids do: 1702 is found in first place and 2202 is gone.
    info = std::make_unique<CMusicRegionInfo>(&region, true);
    info = std::make_unique<CMathsRegionInfo>(&region, true);
    EXPECT_EQ(MapNames(), CUniString("orientation bgColour"));
    EXPECT_EQ(region.GetParameters()->GetParamForId(1702), region.GetParameters()->Get(0));
    EXPECT_EQ(region.GetParameters()->GetParamForId(2202), nullptr);
}

// Deleting the current region info leaves no pointer to its parameters in the map.
TEST_F(RegionInfoTest, DeletedRegionInfoLeavesTheMapWithoutItsParameters)
{
    auto table = std::make_unique<CTableRegionInfo>(&region, true);
    // Without a successor the map must end up empty, both by position and by id; otherwise it
    // would lead to deleted parameters.
    table.reset();
    EXPECT_EQ(region.GetParameters()->GetSize(), 0);
    EXPECT_EQ(region.GetParameters()->GetParamForId(1901), nullptr);
}

TEST_F(RegionInfoTest, DocumentationBecomesTheDescription)
{
    // The key is the schema type and the attribute name joined by "::". An empty text is a valid
    // entry and gives an empty description.
    CRegion::SetDocumentation({{CUniString("ChartRegionType::bgColour"), CUniString("Background")},
                               {CUniString("ChartRegionType::type"), CUniString("")}});
    CChartRegionInfo chart(&region, false);
    EXPECT_EQ(region.GetParameters()->GetParamForId(1105)->GetDescription(),
              CUniString("Background"));
    EXPECT_TRUE(region.GetParameters()->GetParamForId(1104)->GetDescription().isEmpty());
}

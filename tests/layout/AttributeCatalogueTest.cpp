/*
 * Checks the static attribute catalogue of CRegion: titles and sort indexes by schema type and
 * attribute, schema types by numeric id, and the documentation that supplies parameter
 * descriptions. A lookup fills the title and sort index maps when they are empty, and DeleteMaps
 * empties them together with the documentation. MapRegion carries three parameters through the
 * Init calls, which write descriptions and sort indexes into them. The last test replaces the
 * documentation on a second thread while regions read it.
 */
#include "layout/Region.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Ostrel;

namespace {

// The catalogue is program-wide: every test starts and ends with empty maps.
class AttributeCatalogueTest : public testing::Test
{
protected:
    void SetUp() override { CRegion::DeleteMaps(); }
    void TearDown() override { CRegion::DeleteMaps(); }
};

// A region with an attributes map of a given schema type.
class MapRegion : public CRegion
{
public:
    MapRegion(CIdRegister<void*>* idRegister, const char* schemaType) : CRegion(idRegister)
    {
        // The schema type is the first half of the lookup key, as in "ChartRegionType::type".
        GetParameters()->SetSchemaType(schemaType);
        // The order of adding counts: fontSize comes second, and the sort index test expects it to
        // keep index 2.
        for (CStringParameter* parameter : {&type, &fontSize, &described})
            GetParameters()->Add(parameter);
    }

    CStringParameter type{1104, "type", "", ""};
    CStringParameter fontSize{1006, "fontSize", "", ""};
    // Starts with a description of its own, to show that neither the documentation nor a title
    // replaces it.
    CStringParameter described{1105, "bgColour", "kept", ""};
};

// Builds a map in which only the text for type varies. The fontSize entry is filed under
// TextStyleType, so a chart region must not pick it up.
std::map<CUniString, CUniString> Documentation(const char* text)
{
    return {{CUniString("ChartRegionType::type"), CUniString(text)},
            {CUniString("ChartRegionType::bgColour"), CUniString("replaced?")},
            {CUniString("TextStyleType::fontSize"), CUniString("size")}};
}

} // namespace

TEST_F(AttributeCatalogueTest, TitlesByTypeAndAttribute)
{
    struct Case
    {
        const char* schemaType;
        const char* attribute;
        const char* title; // null: none
    };
    // An empty attribute asks for the title of the type itself. An attribute is found only under
    // its own type, so fontSize has a title for TextStyleType and none for TextRegionType.
    // Spelling counts too: "textregiontype" gets no title for id, while "UnknownRegionType" still
    // does.
    const Case cases[] = {
        {"TextRegionType", "", "Text Region"},
        {"TextRegionType", "id", "ID"},
        {"TextRegionType", "fontSize", nullptr},
        {"TextStyleType", "fontSize", "Font size"},
        {"TextStyleType", "", nullptr},
        {"textregiontype", "id", nullptr},
        {"ChemRegionType", "", "Chemical Formula Region"},
        {"GraphicRegionType", "type", "Graphic type"},
        {"ChartRegionType", "type", "Chart type"},
        {"TextEquivType", "confidence", "OCR Confidence"},
        {"UnknownRegionType", "id", "ID"},
        {"UnknownRegionType", "orientation", nullptr},
    };
    for (const Case& test : cases) {
        const CUniString* title = CRegion::GetAttributeTitle(test.schemaType, test.attribute);
        const CUniString got = title != nullptr ? *title : CUniString("<none>");
        EXPECT_EQ(got, CUniString(test.title != nullptr ? test.title : "<none>"))
            << test.schemaType << "." << test.attribute;
    }
    // Pins the size of the whole table, so adding or removing a title means changing this number
    // too.
    EXPECT_EQ(CRegion::m_AttributeTitles.size(), 101u);
}

TEST_F(AttributeCatalogueTest, SortIndexesByTypeAndAttribute)
{
    struct Case
    {
        const char* schemaType;
        const char* attribute;
        int sortIndex;
    };
    // A missing key gives -1. Zero is a real index, the one of id, so a caller must not take it
    // for "not found".
    const Case cases[] = {
        {"ChartRegionType", "type", 202},       {"GraphicRegionType", "type", 201},
        {"NoiseRegionType", "orientation", -1}, {"NoiseRegionType", "id", 0},
        {"TextStyleType", "fontSize", 102},     {"TextRegionType", "fontSize", -1},
        {"TextEquivType", "confidence", 610},   {"TableRegionType", "columns", 404},
        {"chartregiontype", "type", -1},
    };
    for (const Case& test : cases)
        EXPECT_EQ(CRegion::GetAttributeSortIndex(test.schemaType, test.attribute), test.sortIndex)
            << test.schemaType << "." << test.attribute;
    EXPECT_EQ(CRegion::m_AttributeSortIndexes.size(), 80u);
}

TEST_F(AttributeCatalogueTest, DeleteMapsEmptiesAndTheNextLookupRefills)
{
    // Fills all three maps first; after SetUp they are empty, and the checks below would otherwise
    // prove nothing.
    ASSERT_NE(CRegion::GetAttributeTitle("WordType", "language"), nullptr);
    CRegion::GetAttributeSortIndex("WordType", "language");
    CRegion::SetDocumentation(Documentation("x"));
    CRegion::DeleteMaps();
    EXPECT_TRUE(CRegion::m_AttributeTitles.empty());
    EXPECT_TRUE(CRegion::m_AttributeSortIndexes.empty());
    EXPECT_TRUE(CRegion::GetDocumentationMap()->empty());

    const CUniString* title = CRegion::GetAttributeTitle("WordType", "language");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(*title, CUniString("Language"));
    EXPECT_EQ(CRegion::GetAttributeSortIndex("WordType", "language"), 601);
}

TEST_F(AttributeCatalogueTest, SchemaTypeOfAttributeIds)
{
    struct Case
    {
        int id;
        const char* schemaType;
    };
    // The hundreds of an id do not settle its type: 1300 and 1313 are GlyphType, but 1305 is
    // TextEquivType and 1306 is TextStyleType. An id without a type gives an empty string, even
    // 1013, which lies between the TextRegionType ids 1001 and 1024.
    const Case cases[] = {
        {1019, "TextEquivType"},
        {1305, "TextEquivType"},
        {2403, "TextEquivType"},
        {2503, "TextEquivType"},
        {1313, "GlyphType"},
        {1300, "GlyphType"},
        {1306, "TextStyleType"},
        {1312, "TextStyleType"},
        {2412, "TextLineType"},
        {2402, "TextLineType"},
        {2404, "TextStyleType"},
        {2511, "TextStyleType"},
        {2512, "WordType"},
        {1001, "TextRegionType"},
        {1024, "TextRegionType"},
        {1016, "TextStyleType"},
        {1100, "ChartRegionType"},
        {2299, "MusicRegionType"},
        {1013, ""},
        {1250, ""},
        {3001, ""},
        {900, ""},
        {1025, ""},
        {2350, ""},
    };
    for (const Case& test : cases)
        EXPECT_EQ(CRegion::GetRegionPropertyParentType(test.id), CUniString(test.schemaType))
            << test.id;
    EXPECT_EQ(CRegion::GetRegionPropertyParentTypeMap(), &CRegion::m_PropIdTypeMap);
}

TEST_F(AttributeCatalogueTest, DescriptionsComeFromTheDocumentationOfTheMapsOwnType)
{
    // Declared before the regions that take its address, so it is destroyed after them.
    CIdRegister<void*> ids;
    MapRegion region(&ids, "ChartRegionType");
    region.InitParameterDescriptions(true);
    // Without documentation the description stays empty; it does not fall back to the title.
    EXPECT_TRUE(region.type.GetDescription().isEmpty());

    CRegion::SetDocumentation(Documentation("Chart kind"));
    region.InitParameterDescriptions(true);
    EXPECT_EQ(region.type.GetDescription(), CUniString("Chart kind"));
    EXPECT_TRUE(region.fontSize.GetDescription().isEmpty());
    EXPECT_EQ(region.described.GetDescription(), CUniString("kept"));

    // Passing false takes the descriptions from the titles. This needs a new region, because a
    // description that is already set is kept.
    MapRegion titled(&ids, "ChartRegionType");
    titled.InitParameterDescriptions(false);
    EXPECT_EQ(titled.type.GetDescription(), CUniString("Chart type"));
    EXPECT_TRUE(titled.fontSize.GetDescription().isEmpty());
    EXPECT_EQ(titled.described.GetDescription(), CUniString("kept"));

    titled.InitParameterSortIndexes();
    EXPECT_EQ(titled.type.GetSortIndex(), 202);
    EXPECT_EQ(titled.fontSize.GetSortIndex(), 2); // no key: keeps the index the map gave it
    EXPECT_EQ(titled.described.GetSortIndex(), 300);
}

// A loading thread may replace the documentation while another thread reads it: every
// description then is one whole text, never a torn map.
TEST_F(AttributeCatalogueTest, DocumentationIsReplacedInOneStepUnderItsLock)
{
    std::atomic<bool> stop{false};
    std::thread writer([&stop] {
        for (int i = 0; !stop; ++i)
            CRegion::SetDocumentation(Documentation(i % 2 == 0 ? "even" : "odd"));
    });
    CIdRegister<void*> ids;
    // Each round makes a new region, since one that already has a description would not take
    // another. Empty text is allowed because the writer may not have stored anything yet.
    for (int i = 0; i < 2000; ++i) {
        MapRegion region(&ids, "ChartRegionType");
        region.InitParameterDescriptions(true);
        const CUniString text = region.type.GetDescription();
        ASSERT_TRUE(text == CUniString("even") || text == CUniString("odd") || text.isEmpty());
    }
    // Must come before join: the writer loops until it sees the flag.
    stop = true;
    writer.join();
}

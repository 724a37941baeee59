// Regions nested in regions (a table's cells) are checked like the page's own regions: their
// outlines, texts, lines and overlaps with each other, but not their overlap with the table that
// holds them. A cell belongs to the table's layer and its place in the reading order unless it
// is named itself.

#include "ValidationTestSupport.h"

#include "layout/Layer.h"
#include "layout/ReadingOrder.h"

using namespace Ostrel;
using namespace Ostrel::ValidationTest;

namespace {

using V = CDocLayoutValidator;

// A paragraph above a table of three cells: c1 with a line that leaves the cell and two spaces
// in its text, c2 overlapping c1 with a replacement character, c3 without text and reaching past
// the page's right edge; c3 holds a table of its own whose cell c4 has no text either.
std::unique_ptr<CDocumentLayout> ReadTablePage(const std::string& order)
{
    return ReadPage(Page(order + "<TextRegion id=\"r1\" type=\"paragraph\">" + Box(0, 0, 400, 100)
                         + "<TextEquiv><Unicode>top</Unicode></TextEquiv></TextRegion>"
                           "<TableRegion id=\"t1\">"
                         + Box(0, 200, 990, 700) + "<TextRegion id=\"c1\" type=\"paragraph\">"
                         + Box(10, 210, 490, 400) + "<TextLine id=\"l1\">" + Box(20, 220, 600, 260)
                         + "<TextEquiv><Unicode>a  b</Unicode></TextEquiv></TextLine>"
                           "<TextEquiv><Unicode>a  b</Unicode></TextEquiv></TextRegion>"
                           "<TextRegion id=\"c2\" type=\"paragraph\">"
                         + Box(480, 210, 980, 400)
                         + "<TextEquiv><Unicode>\xEF\xBF\xBD</Unicode></TextEquiv></TextRegion>"
                           "<TextRegion id=\"c3\" type=\"paragraph\">"
                         + Box(10, 410, 1010, 690) + "<TableRegion id=\"t2\">"
                         + Box(20, 420, 500, 680) + "<TextRegion id=\"c4\" type=\"paragraph\">"
                         + Box(30, 430, 490, 670)
                         + "</TextRegion></TableRegion></TextRegion></TableRegion>"),
                    CMessage::ID_POLYGON_OUT_OF_BOUNDS);
}

} // namespace

TEST(NestedRegionsRulesTest, CellsGetTheFindingsOfTheirOutlinesTextsAndLines)
{
    auto layout = ReadTablePage("");
    const struct
    {
        int check;
        const char* findings;
    } cases[] = {
        {V::VALIDATE_REGIONS_WITHIN_DOCUMENT_BOUNDARIES,
         "Errors\n  Polygon out of document boundaries | One or more points of a polygon are "
         "out of the document's boundaries.\n    Region c3 -> c3\n"},
        {V::VALIDATE_REGIONS_DONT_OVERLAP, "Warnings\n  Overlapping regions | Some regions "
                                           "overlap each other\n    Region c1 overlaps Region "
                                           "c2 -> c1\n    Region c2 overlaps Region c1 -> c2\n"},
        {V::VALIDATE_REGION_WITHIN_PARENT_REGION,
         "Warnings\n  Regions not within parent | Some text regions are partly or completely "
         "outside their parent region\n    Text line l1 not within Region c1 -> l1\n"},
        {V::VALIDATE_TEXT_DEFINED,
         "Notes\n  No text | Some text regions have no text ground-truth.\n    Region c3 -> c3\n"
         "    Region c4 -> c4\n"},
        {V::VALIDATE_REPLACEMENT_CHARACTER,
         "Notes\n  Replacement Character | Some text elements contain the replacement "
         "character (Unicode U+FFFD).\n    Region c2 | "
         "Replacement character(s) found.\\n -> c2\n"},
        {V::VALIDATE_TEXT_CONTENT, "Warnings\n  Text content | Some text elements have suspicious "
                                   "content.\n    Region c1 has multiple spaces"
                                   " | Multiple spaces found in text content -> c1\n"
                                   "    Text line l1 has multiple spaces | Multiple spaces found"
                                   " in text content -> l1\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Findings(layout.get(), c.check), c.findings) << std::hex << c.check;
}

TEST(NestedRegionsRulesTest, CellsBelongToTheTablesLayerAndPlaceInTheReadingOrder)
{
    const int checks = V::VALIDATE_READING_ORDER_COMPLETE | V::VALIDATE_LAYERS;
    // The table named: its cells are read at its place; c4 is named itself.
    auto layout = ReadTablePage("<ReadingOrder><OrderedGroup id=\"ro\">"
                                "<RegionRefIndexed regionRef=\"r1\" index=\"0\"/>"
                                "<RegionRefIndexed regionRef=\"t1\" index=\"1\"/>"
                                "<RegionRefIndexed regionRef=\"c4\" index=\"2\"/>"
                                "</OrderedGroup></ReadingOrder>"
                                "<Layers><Layer id=\"la\" zIndex=\"0\">"
                                "<RegionRef regionRef=\"t1\"/></Layer>"
                                "<Layer id=\"lb\" zIndex=\"1\">"
                                "<RegionRef regionRef=\"c2\"/></Layer></Layers>");
    EXPECT_EQ(Findings(layout.get(), checks),
              "Notes\n  Layers incomplete | Not all regions are assigned to a layer. All regions "
              "not assigned to a specific layer are assumed to be in the default layer (lowest "
              "level).\n    Region r1 -> r1\n");
    // c2, in a layer of its own, no longer overlaps c1, which is in the table's layer.
    EXPECT_EQ(Findings(layout.get(), V::VALIDATE_REGIONS_DONT_OVERLAP), "");

    // Named on its own, a cell's table is not read at the cell's place.
    layout->GetReadingOrder()->RemoveRegionRef(CUniString("t1"));
    EXPECT_EQ(Findings(layout.get(), V::VALIDATE_READING_ORDER_COMPLETE),
              "Warnings\n  Not in reading order | Some text regions are missing in the reading "
              "order.\n    Region c1 -> c1\n    Region c2 -> c2\n    Region c3 -> c3\n");
}

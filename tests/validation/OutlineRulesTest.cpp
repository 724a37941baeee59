// The outline and position rules: points outside the page, objects outside the border or their
// parent, self-intersecting outlines, objects without an outline and marginal text regions in
// the print space.

#include "ValidationTestSupport.h"

#include "layout/PageBuilderSupport.h"

using namespace Ostrel;
using namespace Ostrel::ValidationTest;

namespace {

using V = CDocLayoutValidator;

} // namespace

TEST(OutlineRulesTest, PolygonsWithinDocumentBoundaries)
{
    // r1 reaches x = width, one past the last column; r2 reaches the last column; l1 leaves the
    // page at the top; the border reaches past the bottom.
    auto layout =
        ReadPage(Page("<Border>" + Box(0, 0, 999, 800)
                      + "</Border>"
                        "<PrintSpace>"
                      + Box(10, 10, 990, 790)
                      + "</PrintSpace>"
                        "<TextRegion id=\"r1\">"
                      + Box(900, 0, 1000, 100)
                      + "</TextRegion>"
                        "<TextRegion id=\"r2\">"
                      + Box(0, 200, 999, 799) + "<TextLine id=\"l1\">" + Box(0, -1, 10, 10)
                      + "</TextLine>"
                        "</TextRegion>"),
                 CMessage::ID_POLYGON_OUT_OF_BOUNDS);
    const char* message = "Polygon out of document boundaries | One or more points of a polygon "
                          "are out of the document's boundaries.\n";
    EXPECT_EQ(Findings(layout.get(), V::VALIDATE_REGIONS_WITHIN_DOCUMENT_BOUNDARIES),
              std::string("Errors\n  ") + message
                  + "    Region r1 -> r1\n    Text line l1 -> l1\n    Border\n");
    // The page outlines are checked whatever the filter.
    EXPECT_EQ(
        Findings(layout.get(), V::VALIDATE_REGIONS_WITHIN_DOCUMENT_BOUNDARIES, V::FILTER_WORD),
        std::string("Errors\n  ") + message + "    Border\n");
}

TEST(OutlineRulesTest, RegionsWithinBorder)
{
    auto layout = ReadPage(Page("<Border>" + Box(10, 10, 990, 790)
                                + "</Border>"
                                  "<PrintSpace>"
                                + Box(5, 20, 900, 700)
                                + "</PrintSpace>"
                                  "<TextRegion id=\"r1\">"
                                + Box(10, 10, 500, 790)
                                + "</TextRegion>"
                                  "<SeparatorRegion id=\"r2\">"
                                + Box(600, 100, 995, 110) + "</SeparatorRegion>"));
    const CValidationMessageTree result = Validate(layout.get(), V::VALIDATE_REGIONS_WITHIN_BORDER);
    EXPECT_EQ(Dump(result.get()),
              "Warnings\n  Regions out of border | Some regions are partly outside the specified "
              "document border\n    Region r2 -> r2\n    Print Space\n");
    const CValidationMessage* printSpace = result->GetChild(0)->GetChild(0)->GetChild(1);
    EXPECT_EQ(printSpace->GetType(), CValidationMessage::TYPE_PRINTSPACE);
    EXPECT_EQ(printSpace->GetMessageId(), V::VALIDATE_REGIONS_WITHIN_BORDER);

    // Without a border the rule says nothing, nor with one whose points the user deleted, which
    // is no border (a save leaves it out): every region would lie outside it.
    layout->GetBorder()->DeletePoints();
    EXPECT_EQ(Findings(layout.get(), V::VALIDATE_REGIONS_WITHIN_BORDER), "");
    layout->SetBorder(nullptr);
    EXPECT_EQ(Findings(layout.get(), V::VALIDATE_REGIONS_WITHIN_BORDER), "");
}

TEST(OutlineRulesTest, RegionsWithinTheirParent)
{
    // l1 lies on its region's outline; l2 sticks out of r1 and w1 out of l2.
    auto layout =
        ReadPage(Page("<TextRegion id=\"r1\">" + Box(0, 0, 100, 100) + "<TextLine id=\"l1\">"
                      + Box(0, 0, 100, 100) + "</TextLine>" + "<TextLine id=\"l2\">"
                      + Box(10, 50, 120, 60) + "<Word id=\"w1\">" + Box(10, 40, 20, 60)
                      + "</Word>"
                        "</TextLine></TextRegion>"));
    const char* message = "Regions not within parent | Some text regions are partly or completely "
                          "outside their parent region\n";
    EXPECT_EQ(Findings(layout.get(), V::VALIDATE_REGION_WITHIN_PARENT_REGION),
              std::string("Warnings\n  ") + message
                  + "    Text line l2 not within Region r1 -> l2\n"
                    "    Word w1 not within Text line l2 -> w1\n");
    EXPECT_EQ(Findings(layout.get(), V::VALIDATE_REGION_WITHIN_PARENT_REGION,
                       V::FILTER_LAYOUT_REGION | V::FILTER_WORD),
              std::string("Warnings\n  ") + message
                  + "    Word w1 not within Text line l2 -> w1\n");

    // A word of the temporary line is not tested against that line.
    CDocumentLayout built;
    CWord* pending = PageBuilder::AddWord(built.GetTempTextLine(), "w2", 500, 500, 510, 510);
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(Findings(&built, V::VALIDATE_REGION_WITHIN_PARENT_REGION), "");
}

TEST(OutlineRulesTest, IntersectingPolygonLines)
{
    // r1 is a bow tie; r2 a rectangle with a repeated point and the middle point of a straight
    // run, which are no loops; the border is a bow tie too.
    auto layout = ReadPage(Page("<Border><Coords points=\"0,0 999,799 999,0 0,799\"/></Border>"
                                "<TextRegion id=\"r1\"><Coords points=\"0,0 100,100 100,0 "
                                "0,100\"/></TextRegion>"
                                "<TextRegion id=\"r2\"><Coords points=\"200,0 250,0 300,0 300,0 "
                                "300,100 200,100\"/></TextRegion>"));
    EXPECT_EQ(Findings(layout.get(), V::VALIDATE_NO_INTERSECTING_POLYGON_LINES),
              "Errors\n  Intersecting Polygon Lines | One ore more polygons have intersecting "
              "lines and therefore contain loops.\n    Region r1 -> r1\n    Border\n");
    // The objects' own outlines are left as they were.
    EXPECT_EQ(layout->GetRegion(1)->GetCoords()->GetNoPoints(), 6);
}

TEST(OutlineRulesTest, GhostRegionsAndEmptyOutlines)
{
    CDocumentLayout layout;
    layout.SetWidth(1000);
    layout.SetHeight(800);
    auto* border = new CRegionPointList();
    border->AddPoint(5, 5);
    layout.SetBorder(border);
    auto* printSpace = new CRegionPointList();
    layout.SetPrintSpace(printSpace);
    CLayoutRegion* empty = PageBuilder::AddRegion(&layout, "r1", 0, 0, 10, 10);
    empty->SetCoords(new CRegionPointList());
    CLayoutRegion* point = PageBuilder::AddRegion(&layout, "r2", 0, 0, 10, 10);
    point->GetCoords()->DeletePoints();
    point->GetCoords()->AddPoint(3, 3);
    CTextLine* line = PageBuilder::AddLine(point, "l1");
    line->GetCoords()->AddPoint(0, 0);
    line->GetCoords()->AddPoint(1, 1);

    EXPECT_EQ(Findings(&layout, V::VALIDATE_GHOST_REGIONS),
              "Errors\n  Regions without outline | One ore more regions have no outline (ghost "
              "regions).\n    Region r1 -> r1\n    Region r2 -> r2\n    Border\n");
    // A print space of one point is a ghost; one whose points were all deleted is none.
    printSpace->AddPoint(7, 7);
    EXPECT_NE(Findings(&layout, V::VALIDATE_GHOST_REGIONS).find("    Print space\n"),
              std::string::npos);
    // An outline without points passes the boundary, parent and print-space rules.
    layout.SetBorder(nullptr);
    layout.SetPrintSpace(nullptr);
    CTextLine* emptyLine = PageBuilder::AddLine(empty, "l2");
    ASSERT_EQ(emptyLine->GetCoords()->GetNoPoints(), 0);
    EXPECT_EQ(Findings(&layout, V::VALIDATE_REGIONS_WITHIN_DOCUMENT_BOUNDARIES
                                    | V::VALIDATE_REGION_WITHIN_PARENT_REGION
                                    | V::VALIDATE_PRINTSPACE),
              "Warnings\n  Regions not within parent | Some text regions are partly or "
              "completely outside their parent region\n    Text line l1 not within Region r2 -> "
              "l1\n");
}

TEST(OutlineRulesTest, MarginalRegionsInsideThePrintSpace)
{
    // r1 touches the print space with one corner; r2 lies wholly outside it; r3 is inside but a
    // paragraph; r4 is inside.
    auto layout = ReadPage(Page("<PrintSpace>" + Box(100, 100, 900, 700)
                                + "</PrintSpace>"
                                  "<TextRegion id=\"r1\" type=\"marginalia\">"
                                + Box(900, 700, 990, 790)
                                + "</TextRegion>"
                                  "<TextRegion id=\"r2\" type=\"page-number\">"
                                + Box(10, 10, 50, 50)
                                + "</TextRegion>"
                                  "<TextRegion id=\"r3\" type=\"paragraph\">"
                                + Box(200, 200, 300, 300)
                                + "</TextRegion>"
                                  "<TextRegion id=\"r4\" type=\"catch-word\">"
                                + Box(200, 650, 300, 720) + "</TextRegion>"));
    EXPECT_EQ(Findings(layout.get(), V::VALIDATE_PRINTSPACE, 0),
              "Warnings\n  Print Space | There are problems regarding the print space.\n"
              "    A marginalia region is inside the print space! -> r1\n"
              "    A catch-word region is inside the print space! -> r4\n");
}

// Pages that are odd but legal, or damaged at the ends of the int range: outlines with repeated,
// collinear or coinciding points, closed rings, both turning directions, self-touching and
// self-crossing outlines, texts in other scripts. The rules give the findings these outlines
// call for and no others, and a run of every rule leaves the layout exactly as it was read.

#include "ValidationTestSupport.h"

#include "analysis/TextHierarchy.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "foundation/TextFilter.h"
#include "imaging/OpenCvImage.h"
#include "layout/RegionIterator.h"
#include "layout/TextContent.h"
#include "layoutfiles/WrittenPage.h"

#include <climits>

using namespace Ostrel;
using namespace Ostrel::ValidationTest;

namespace {

using V = CDocLayoutValidator;

struct OddOutline
{
    const char* id;
    const char* points;
};

// Each lies apart from the others. Only the crossed one has a loop; none is without outline.
const OddOutline ODD_OUTLINES[] = {
    {"repeated", "100,100 200,100 200,100 200,200 100,200"},
    {"closed", "300,100 400,100 400,200 300,200 300,100"},
    {"collinear", "500,100 550,100 600,100 600,200 500,200"},
    {"clockwise", "700,100 800,100 800,200 700,200"},
    {"anticlockwise", "700,250 700,290 800,290 800,250"},
    {"flat", "100,300 200,300"},
    {"coinciding", "300,300 300,300 300,300 300,300"},
    {"crossed", "500,300 600,400 600,300 500,400"},
    {"touching", "700,300 800,300 800,400 750,300 700,400"},
};

std::string OddRegions()
{
    std::string body;
    for (const OddOutline& outline : ODD_OUTLINES)
        body += std::string("<TextRegion id=\"") + outline.id + "\"><Coords points=\""
                + outline.points + "\"/></TextRegion>";
    return body;
}

// Every point of the page's outlines and every text of its objects, level by level.
std::string Contents(CDocumentLayout* layout)
{
    std::string text;
    const auto points = [&text](const CRegionPointList* outline) {
        for (const CRegionPoint* p = outline ? outline->GetHeadPoint() : nullptr; p != nullptr;
             p = p->GetNextPoint())
            text += " " + std::to_string(p->x) + "," + std::to_string(p->y);
        text += "\n";
    };
    points(layout->GetBorder());
    points(layout->GetPrintSpace());
    for (int level = CRegion::TYPE_LAYOUT_REGION; level <= CRegion::TYPE_GLYPH; ++level) {
        std::unique_ptr<CRegionIterator> objects(
            CRegionIterator::GetRegionIterator(layout, level, -1, nullptr));
        while (objects->HasNext()) {
            CRegion* object = objects->Next();
            text += object->GetId().toStdString();
            if (const CTextContent* content = TextHierarchy::TextContentOf(object))
                text += " [" + content->GetTextUnicodeRef().toStdString() + "]";
            points(object->GetCoords());
        }
    }
    return text;
}

} // namespace

TEST(OddPagesTest, OddOutlinesGetOnlyTheFindingsTheyCallFor)
{
    // The reader warns that a save leaves out the region whose points all coincide.
    auto layout = ReadPage(Page(OddRegions()), CMessage::ID_CONTENT_LEFT_OUT);
    EXPECT_EQ(Findings(layout.get(), V::VALIDATE_NO_INTERSECTING_POLYGON_LINES
                                         | V::VALIDATE_GHOST_REGIONS
                                         | V::VALIDATE_REGIONS_WITHIN_DOCUMENT_BOUNDARIES),
              "Errors\n  Intersecting Polygon Lines | One ore more polygons have intersecting "
              "lines and therefore contain loops.\n    Region crossed -> crossed\n");
}

TEST(OddPagesTest, ARunOfEveryRuleLeavesTheLayoutAsItWasRead)
{
    // Besides the odd outlines: outlines at the ends of the int range, texts in other scripts
    // and empty ones, a region in two layers, a reading order that misses regions.
    const std::string extreme = "-2147483648,-2147483648 2147483647,-2147483648 "
                                "2147483647,2147483647 -2147483648,2147483647";
    auto layout = ReadPage(
        Page("<Border><Coords points=\"" + extreme
             + "\"/></Border>"
               "<PrintSpace><Coords points=\"-2147483648,-2147483648 2147483647,2147483647 "
               "2147483647,-2147483648 -2147483648,2147483647\"/></PrintSpace>"
               "<ReadingOrder><OrderedGroup id=\"g\"><RegionRefIndexed index=\"0\" "
               "regionRef=\"repeated\"/></OrderedGroup></ReadingOrder>"
               "<Layers><Layer id=\"a\" zIndex=\"1\"><RegionRef regionRef=\"closed\"/></Layer>"
               "<Layer id=\"b\" zIndex=\"2\"><RegionRef regionRef=\"closed\"/>"
               "<RegionRef regionRef=\"crossed\"/></Layer></Layers>"
             + OddRegions() + "<TextRegion id=\"far\" type=\"marginalia\"><Coords points=\""
             + extreme + "\"/><TextLine id=\"l1\"><Coords points=\"10,600 2147483647,600 "
             + "2147483647,640 10,640 10,600\"/><Word id=\"w1\">" + Box(10, 600, 60, 640)
             + "<Glyph id=\"g1\">" + Box(10, 600, 30, 640)
             + "<TextEquiv><Unicode>e\xcc\x81</Unicode></TextEquiv></Glyph>"
               "<TextEquiv><Unicode>e\xcc\x81</Unicode></TextEquiv></Word>"
               "<Word id=\"w2\">"
             + Box(70, 600, 120, 640)
             + "<TextEquiv><Unicode>\xf0\x9d\x94\x84</Unicode></TextEquiv></Word>"
               "<Word id=\"w3\">"
             + Box(130, 600, 180, 640)
             + "<TextEquiv><Unicode>\xd7\xa9\xd7\x9c</Unicode></TextEquiv></Word>"
               "<Word id=\"w4\">"
             + Box(190, 600, 240, 640)
             + "<TextEquiv><PlainText>x</PlainText><Unicode></Unicode></TextEquiv></Word>"
               "<TextEquiv><Unicode>e\xcc\x81 \xf0\x9d\x94\x84 \xd7\xa9\xd7\x9c  "
               "</Unicode></TextEquiv></TextLine>"
               "<TextEquiv><Unicode>\xef\xbf\xbd\xef\x94\x9c\xc2\xa0\r\n</Unicode></TextEquiv>"
               "</TextRegion>"),
        {CMessage::ID_POLYGON_OUT_OF_BOUNDS, CMessage::ID_CONTENT_LEFT_OUT});
    ASSERT_TRUE(layout);
    std::unique_ptr<COpenCvBiLevelImage> image(
        COpenCvBiLevelImage::Create(1000, 800, RGBCOLOUR_WHITE));
    for (int y = 90; y < 320; ++y) {
        for (int x = 90; x < 820; ++x)
            image->SetBlack(x, y);
    }
    auto* rules = new CParameterMap();
    rules->Add(new CStringParameter("rule", "", CUniString("00A0:=0020")));
    CTextFilter textFilter(rules);

    TestSupport::TempFolder folder;
    const std::string contents = Contents(layout.get());
    const std::string written = WrittenPage(layout.get(), folder, "before.xml");
    const int checks = V::VALIDATE_EVERYTHING | V::CALCULATE_REGION_OVERLAP_AREA;
    const std::string findings =
        Findings(layout.get(), checks, V::FILTER_EVERYTHING, image.get(), &textFilter);
    EXPECT_EQ(Contents(layout.get()), contents);
    EXPECT_EQ(WrittenPage(layout.get(), folder, "after.xml"), written);
    // Nor does a run leave anything behind that a second one would find otherwise.
    EXPECT_EQ(Findings(layout.get(), checks, V::FILTER_EVERYTHING, image.get(), &textFilter),
              findings);
}

TEST(OddPagesTest, OverlapAreaOfOutlinesThatReachTheEndsOfTheIntRange)
{
    // a and b overlap from x = 10 to the last int, c and d from the first int to x = 20.
    auto layout =
        ReadPage(Page("<TextRegion id=\"a\"><Coords points=\"0,10 2147483647,10 2147483647,20 "
                      "0,20\"/></TextRegion>"
                      "<TextRegion id=\"b\"><Coords points=\"10,10 2147483647,10 2147483647,20 "
                      "10,20\"/></TextRegion>"
                      "<TextRegion id=\"c\"><Coords points=\"-2147483648,200 20,200 20,220 "
                      "-2147483648,220\"/></TextRegion>"
                      "<TextRegion id=\"d\"><Coords points=\"-2147483648,200 30,200 30,220 "
                      "-2147483648,220\"/></TextRegion>"),
                 CMessage::ID_POLYGON_OUT_OF_BOUNDS);
    const std::int64_t right = (std::int64_t(INT_MAX) - 10 + 1) * 11;
    const std::int64_t left = (20 - std::int64_t(INT_MIN) + 1) * 21;
    const auto entry = [](const char* a, const char* b, std::int64_t area) {
        return std::string("    Region ") + a + " overlaps Region " + b + " | "
               + std::to_string(area) + " -> " + a + " {0x4}\n";
    };
    EXPECT_EQ(
        Findings(layout.get(), V::VALIDATE_REGIONS_DONT_OVERLAP | V::CALCULATE_REGION_OVERLAP_AREA),
        "Notes\n  Region overlap area | Calculated region overlap area\n" + entry("a", "b", right)
            + entry("b", "a", right) + entry("c", "d", left) + entry("d", "c", left)
            + "Warnings\n  Overlapping regions | Some regions overlap each other\n"
              "    Region a overlaps Region b -> a\n    Region b overlaps Region a -> b\n"
              "    Region c overlaps Region d -> c\n    Region d overlaps Region c -> d\n");
}

// Rows one beyond the first or last int: two regions as tall as the int range overlap fully.
TEST(OddPagesTest, OverlapAreaOfOutlinesAsTallAsTheIntRange)
{
    const std::string tall = "<Coords points=\"0,-2147483648 9,-2147483648 9,2147483647 "
                             "0,2147483647\"/>";
    auto layout = ReadPage(Page("<TextRegion id=\"e\">" + tall + "</TextRegion><TextRegion id=\"f\">"
                                + tall + "</TextRegion>"),
                           CMessage::ID_POLYGON_OUT_OF_BOUNDS);
    const std::string area = std::to_string(std::int64_t(10) << 32);
    EXPECT_EQ(
        Findings(layout.get(), V::VALIDATE_REGIONS_DONT_OVERLAP | V::CALCULATE_REGION_OVERLAP_AREA),
        "Notes\n  Region overlap area | Calculated region overlap area\n"
        "    Region e overlaps Region f | "
            + area + " -> e {0x4}\n    Region f overlaps Region e | " + area
            + " -> f {0x4}\nWarnings\n  Overlapping regions | Some regions overlap each other\n"
              "    Region e overlaps Region f -> e\n    Region f overlaps Region e -> f\n");
}

TEST(OddPagesTest, ARegionThatSeveralLayersNameIsInTheFirstOfThem)
{
    // x is named twice by la and once by lb; it overlaps y (lb) and z (la).
    auto layout = ReadPage(Page("<Layers><Layer id=\"la\" zIndex=\"1\"><RegionRef regionRef=\"x\"/>"
                                "<RegionRef regionRef=\"x\"/><RegionRef regionRef=\"z\"/></Layer>"
                                "<Layer id=\"lb\" zIndex=\"2\"><RegionRef regionRef=\"y\"/>"
                                "<RegionRef regionRef=\"x\"/></Layer></Layers>"
                                "<TextRegion id=\"x\">"
                                + Box(0, 0, 100, 100) + "</TextRegion><TextRegion id=\"y\">"
                                + Box(50, 0, 150, 100) + "</TextRegion><TextRegion id=\"z\">"
                                + Box(0, 50, 100, 150) + "</TextRegion>"));
    EXPECT_EQ(Findings(layout.get(), V::VALIDATE_REGIONS_DONT_OVERLAP | V::VALIDATE_LAYERS),
              "Warnings\n  Overlapping regions | Some regions overlap each other\n"
              "    Region x overlaps Region z -> x\n    Region z overlaps Region x -> z\n");
}

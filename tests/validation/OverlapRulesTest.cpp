// The overlap rule (with and without the overlap area) and the rule of components partly outside
// their region.

#include "ValidationTestSupport.h"

#include "imaging/OpenCvImage.h"
#include "layout/Layer.h"
#include "layout/PageBuilderSupport.h"

#include <random>

using namespace Ostrel;
using namespace Ostrel::ValidationTest;

namespace {

using V = CDocLayoutValidator;

const char* const OVERLAP = "Overlapping regions | Some regions overlap each other\n";

} // namespace

TEST(OverlapRulesTest, OverlappingObjectsOfOneLevelAndLayer)
{
    // r1 and r2 share one corner point; r3 lies inside r4 without touching its edges; r5 and r6
    // overlap but lie in different layers, while their lines overlap in no layer.
    auto layout =
        ReadPage(Page("<Layers><Layer id=\"a\" zIndex=\"1\"><RegionRef regionRef=\"r5\"/></Layer>"
                      "<Layer id=\"b\" zIndex=\"2\"><RegionRef regionRef=\"r6\"/></Layer></Layers>"
                      "<TextRegion id=\"r1\">"
                      + Box(0, 0, 50, 50)
                      + "</TextRegion>"
                        "<TextRegion id=\"r2\">"
                      + Box(50, 50, 90, 90)
                      + "</TextRegion>"
                        "<TextRegion id=\"r3\">"
                      + Box(210, 10, 240, 40)
                      + "</TextRegion>"
                        "<TextRegion id=\"r4\">"
                      + Box(200, 0, 300, 100)
                      + "</TextRegion>"
                        "<TextRegion id=\"r5\">"
                      + Box(400, 0, 500, 100) + "<TextLine id=\"l5\">" + Box(400, 0, 500, 50)
                      + "</TextLine></TextRegion>"
                        "<TextRegion id=\"r6\">"
                      + Box(450, 0, 550, 100) + "<TextLine id=\"l6\">" + Box(450, 0, 550, 50)
                      + "</TextLine></TextRegion>"));
    EXPECT_EQ(Findings(layout.get(), V::VALIDATE_REGIONS_DONT_OVERLAP),
              std::string("Warnings\n  ") + OVERLAP
                  + "    Region r1 overlaps Region r2 -> r1\n"
                    "    Region r2 overlaps Region r1 -> r2\n"
                    "    Region r3 overlaps Region r4 -> r3\n"
                    "    Text line l5 overlaps Text line l6 -> l5\n"
                    "    Text line l6 overlaps Text line l5 -> l6\n");
    EXPECT_EQ(Findings(layout.get(), V::VALIDATE_REGIONS_DONT_OVERLAP, V::FILTER_GLYPH), "");
}

TEST(OverlapRulesTest, CrossingBarsOverlap)
{
    // No corner of either bounding box lies in the other; the edges cross.
    CDocumentLayout layout;
    PageBuilder::AddRegion(&layout, "h", 0, 40, 100, 60);
    PageBuilder::AddRegion(&layout, "v", 40, 0, 60, 100);
    EXPECT_EQ(Findings(&layout, V::VALIDATE_REGIONS_DONT_OVERLAP),
              std::string("Warnings\n  ") + OVERLAP
                  + "    Region h overlaps Region v -> h\n    Region v overlaps Region h -> v\n");
}

TEST(OverlapRulesTest, OverlapAreaOnceFromEachSide)
{
    CDocumentLayout layout;
    PageBuilder::AddRegion(&layout, "r1", 0, 0, 9, 3);
    PageBuilder::AddRegion(&layout, "r2", 5, 0, 14, 3);
    PageBuilder::AddRegion(&layout, "r3", 100, 100, 120, 120);
    EXPECT_EQ(
        Findings(&layout, V::VALIDATE_REGIONS_DONT_OVERLAP | V::CALCULATE_REGION_OVERLAP_AREA),
        "Notes\n  Region overlap area | Calculated region overlap area\n"
        "    Region r1 overlaps Region r2 | 20 -> r1 {0x4}\n"
        "    Region r2 overlaps Region r1 | 20 -> r2 {0x4}\n"
        "Warnings\n  Overlapping regions | Some regions overlap each other\n"
        "    Region r1 overlaps Region r2 -> r1\n    Region r2 overlaps Region r1 -> r2\n");
    // The outlines that the area was computed from are unchanged.
    EXPECT_EQ(layout.GetRegion(0)->GetCoords()->GetNoPoints(), 4);
}

TEST(OverlapRulesTest, AreasOfManyObjectsPiledOnOnePlace)
{
    // Each object's outline is turned into rows once, not once for each of its pairs: a page of
    // objects piled up (an engine's duplicates) is validated in moments, with every area.
    CDocumentLayout layout;
    const int count = 40;
    for (int i = 0; i < count; ++i)
        PageBuilder::AddRegion(&layout, ("r" + std::to_string(i)).c_str(), 0, 0, 1999, 2999);
    const std::string findings =
        Findings(&layout, V::VALIDATE_REGIONS_DONT_OVERLAP | V::CALCULATE_REGION_OVERLAP_AREA);
    std::size_t areas = 0;
    for (std::size_t at = findings.find(" | 6000000 -> "); at != std::string::npos;
         at = findings.find(" | 6000000 -> ", at + 1))
        ++areas;
    EXPECT_EQ(areas, std::size_t(count * (count - 1)));
}

TEST(OverlapRulesTest, EntriesComeInTheOrderOfAllPairs)
{
    // Many squares of one size: each of two such squares holds a corner of the other exactly
    // when their boxes meet, so every pair in layout order gives the expected list.
    CDocumentLayout layout;
    std::mt19937 random(11);
    std::uniform_int_distribution<int> position(0, 900);
    std::vector<QRect> boxes;
    for (int i = 0; i < 120; ++i) {
        const int left = position(random);
        const int top = position(random);
        boxes.emplace_back(QPoint(left, top), QPoint(left + 40, top + 40));
        PageBuilder::AddRegion(&layout, ("r" + std::to_string(i)).c_str(), boxes.back().left(),
                               boxes.back().top(), boxes.back().right(), boxes.back().bottom());
    }
    std::string expected;
    for (std::size_t a = 0; a < boxes.size(); ++a) {
        for (std::size_t b = 0; b < boxes.size(); ++b) {
            if (a != b && boxes[a].intersects(boxes[b]))
                expected += "    Region r" + std::to_string(a) + " overlaps Region r"
                            + std::to_string(b) + " -> r" + std::to_string(a) + "\n";
        }
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Findings(&layout, V::VALIDATE_REGIONS_DONT_OVERLAP),
              std::string("Warnings\n  ") + OVERLAP + expected);
}

namespace {

void Fill(COpenCvBiLevelImage* image, int left, int top, int right, int bottom)
{
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x)
            image->SetBlack(x, y);
    }
}

} // namespace

TEST(OverlapRulesTest, ComponentsPartlyOutsideTheirRegion)
{
    CDocumentLayout layout;
    PageBuilder::AddRegion(&layout, "r1", 10, 10, 40, 40);
    PageBuilder::AddRegion(&layout, "r2", 50, 40, 90, 58);
    PageBuilder::AddRegion(&layout, "r3", 0, 0, 5, 5, CLayoutRegion::TYPE_IMAGE);
    std::unique_ptr<COpenCvBiLevelImage> image(
        COpenCvBiLevelImage::Create(100, 60, RGBCOLOUR_WHITE));
    ASSERT_NE(image, nullptr);
    Fill(image.get(), 35, 20, 44, 22); // 4 x 3 pixels outside r1
    Fill(image.get(), 5, 30, 12, 31);  // 5 x 2 pixels outside r1
    Fill(image.get(), 15, 15, 20, 20); // inside r1
    Fill(image.get(), 60, 10, 70, 20); // outside every region
    Fill(image.get(), 1, 45, 2, 46);   // too small to count
    Fill(image.get(), 48, 42, 52, 43); // 2 x 2 pixels outside r2
    Fill(image.get(), 48, 50, 52, 51); // 2 x 2 pixels outside r2
    const char* message = "Notes\n  Components partly outside region | One ore more regions "
                          "contain connected components that are partly outside the region.\n";
    EXPECT_EQ(Findings(&layout, V::VALIDATE_COMPONENTS_INSIDE_REGIONS, V::FILTER_LAYOUT_REGION,
                       image.get()),
              std::string(message)
                  + "    Region r1 | 12 pixels outside for one component; 22 pixels outside in "
                    "total -> r1\n");

    // The limits can be changed before the run.
    V validator(&layout, image.get(), V::VALIDATE_COMPONENTS_INSIDE_REGIONS,
                V::FILTER_LAYOUT_REGION, nullptr);
    validator.SetMinOutsideAreaForComponentOutOfRegionCheck(4);
    validator.SetMinComponentSizeForComponentOutOfRegionCheck(30);
    validator.Run();
    const CValidationMessageTree result(validator.TakeResult());
    EXPECT_EQ(Dump(result.get()),
              std::string(message)
                  + "    Region r1 | 12 pixels outside for one component; 12 pixels outside in "
                    "total -> r1\n");

    // No image, or no region level in the filter: nothing.
    EXPECT_EQ(Findings(&layout, V::VALIDATE_COMPONENTS_INSIDE_REGIONS), "");
    EXPECT_EQ(
        Findings(&layout, V::VALIDATE_COMPONENTS_INSIDE_REGIONS, V::FILTER_TEXT_LINE, image.get()),
        "");
}

/*
 * Runs the border detection on small synthetic scans and checks what it leaves in the document
 * layout. Each round starts with a layout that already holds a triangular border, so a successful
 * run shows as a different border pointer and a failed one as the same pointer with its three
 * points. The image and the layout are created before the algorithm and outlive it.
 */
#include "analysis/BorderDetectionAlg.h"
#include "geometry/RegionPointList.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "support/DiagnosticsCapture.h"

#include "BorderScans.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Ostrel;
using BorderScans::GreyRows;
using BorderScans::PageScan;
using BorderScans::Repeat;

TEST(BorderDetectionAlg, RunSetsTheBorderOrKeepsTheOldOne)
{
    struct Case
    {
        std::string name;
        std::unique_ptr<COpenCvImage> image;
        bool success;
    };
    std::vector<Case> cases;
    // With margins 20, 15, 25 and 18 in a 300 x 200 scan, the page covers columns 20 to 274 and
    // rows 15 to 181. So (150, 100) lies on the page and (5, 5) on the background.
    cases.push_back(
        {"page on a darker background", PageScan(300, 200, {20, 15, 25, 18}, true), true});
    cases.push_back({"uniform scan: no page area",
                     GreyRows(std::vector<std::vector<int>>(50, Repeat(60, 90))), false});
    cases.push_back({"too small to reduce", GreyRows({{90}}), false});
    for (Case& c : cases) {
        // The document's image and layout: the run must neither free nor keep them.
        CDocumentLayout layout;
        auto* oldBorder = new CRegionPointList;
        oldBorder->AddPoint(3, 3);
        oldBorder->AddPoint(9, 3);
        oldBorder->AddPoint(9, 9);
        layout.SetBorder(oldBorder);

        CBorderDetectionAlg algorithm(c.image.get(), &layout);
        EXPECT_EQ(algorithm.GetLogMessage(), CUniString(u"GreyLevelBorderDetector"));
        EXPECT_FALSE(algorithm.IsStoppable());
        {
            TestSupport::DiagnosticsCapture quiet;
            algorithm.Run();
        }

        EXPECT_EQ(algorithm.IsSuccess(), c.success) << c.name;
        ASSERT_NE(layout.GetBorder(), nullptr) << c.name;
        if (c.success) {
            // Compares addresses and reads no points of the old border, which has been replaced by
            // now; its points are read in the failure branch, where it is still the layout's
            // border.
            EXPECT_NE(layout.GetBorder(), oldBorder) << c.name;
            // The page, not the scanner background; the precision is the detector's test.
            EXPECT_TRUE(layout.GetBorder()->IsPointInside(150, 100, false)) << c.name;
            EXPECT_FALSE(layout.GetBorder()->IsPointInside(5, 5, true)) << c.name;
            EXPECT_EQ(algorithm.GetProgress(), 100) << c.name;
        } else {
            EXPECT_EQ(layout.GetBorder(), oldBorder) << c.name;
            EXPECT_EQ(oldBorder->GetNoPoints(), 3) << c.name;
        }
        EXPECT_GT(c.image->GetWidth(), 0) << c.name;
    }
}

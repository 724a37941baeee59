// The resolution that converts a page in physical units to pixels: what the image states wins;
// without it the page's own size against the image's pixels gives it, when both have the same
// proportions; only then 300 dots per inch.

#include "layout/DocumentLayout.h"
#include "layout/MeasurementUnit.h"
#include "layoutfiles/ConversionResolution.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"

#include <gtest/gtest.h>

using namespace Ostrel;

TEST(ConversionResolutionTest, StatedThenPageSizeThenCustomary)
{
    const struct
    {
        const char* name;
        CMeasurementUnit* unit;
        int pageWidth, pageHeight;
        int imageWidth, imageHeight;
        double statedX, statedY;
        double x, y;
    } cases[] = {
        {"stated wins over the page", &CMeasurementUnit::MM_BY_10, 254, 254, 600, 600, 150, 150,
         150, 150},
        {"one stated axis serves both", &CMeasurementUnit::MM_BY_10, 254, 254, 600, 600, 0, 200,
         200, 200},
        {"inch page on 600 pixels", &CMeasurementUnit::MM_BY_10, 254, 254, 600, 600, 0, 0, 600,
         600},
        {"A4 in tenths of mm", &CMeasurementUnit::MM_BY_10, 2100, 2970, 2480, 3508, 0, 0,
         2480 * 254.0 / 2100, 3508 * 254.0 / 2970},
        {"1200ths of an inch", &CMeasurementUnit::INCH_BY_1200, 1200, 2400, 400, 800, 0, 0, 400,
         400},
        {"other proportions", &CMeasurementUnit::MM_BY_10, 254, 254, 600, 300, 0, 0, 300, 300},
        {"no page width", &CMeasurementUnit::MM_BY_10, -1, 254, 600, 600, 0, 0, 300, 300},
        {"no page height", &CMeasurementUnit::INCH_BY_1200, 1200, 0, 600, 600, 0, 0, 300, 300},
        {"no image", &CMeasurementUnit::MM_BY_10, 254, 254, 0, 0, 0, 0, 300, 300},
        {"pixels", &CMeasurementUnit::PIXEL, 600, 600, 600, 600, 0, 0, 300, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDocumentLayout layout;
        layout.SetMeasurementUnit(c.unit);
        layout.SetWidth(c.pageWidth);
        layout.SetHeight(c.pageHeight);
        const ConversionResolution resolution =
            ResolutionForConversion(layout, c.imageWidth, c.imageHeight, c.statedX, c.statedY);
        EXPECT_DOUBLE_EQ(resolution.x, c.x);
        EXPECT_DOUBLE_EQ(resolution.y, c.y);
    }
}

// With the resolution its own size gives, a page converts to exactly its image's size.
TEST(ConversionResolutionTest, PageSizeResolutionCoversTheImage)
{
    CDocumentLayout layout;
    layout.SetMeasurementUnit(&CMeasurementUnit::MM_BY_10);
    layout.SetWidth(2101);
    layout.SetHeight(2969);
    const ConversionResolution resolution = ResolutionForConversion(layout, 4961, 7016, 0, 0);
    CMsXmlDocLayoutReader(nullptr).PostProcessLayout(&layout, resolution.x, resolution.y);
    EXPECT_EQ(layout.GetWidth(), 4961);
    EXPECT_EQ(layout.GetHeight(), 7016);
}

// The parts of the engine run and the conversion that need no engine: page segmentation modes,
// outlines from boxes and masks, the shipped text filter and language list, moving a layout.

#include "foundation/MsXmlParameterReader.h"
#include "foundation/ParameterMap.h"
#include "foundation/TextFilter.h"
#include "geometry/CreateRegionFromPixelMap.h"
#include "geometry/RegionMap.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "ocrbridge/EngineOutlines.h"
#include "ocrbridge/PageExporter.h"
#include "ocrbridge/ResultConversion.h"

#include <allheaders.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Ostrel;

namespace {

using Points = std::vector<std::pair<int, int>>;

// Walks the linked list from its head, so comparing two results checks the starting corner and the
// order of the points as well as the set. An empty list gives an empty vector. The list itself is
// dereferenced at once, so a result that may be null is asserted first.
Points PointsOf(const CPointList* list)
{
    Points points;
    for (const CRegionPoint* p = list->GetHeadPoint(); p != nullptr; p = p->GetNextPoint())
        points.emplace_back(p->x, p->y);
    return points;
}

TEST(ConversionTest, PageSegModesByNameAndRecognitionMode)
{
    // Expected mode number for one name, once for a text recognition mode and once for "layout".
    // Under "layout" only 2, 3, 4 and 6 come through and every other mode falls back to 3:
    // SINGLE_LINE is 7 with "ocr-words" but 3 with "layout".
    struct Case
    {
        const char* name;
        int ocr;
        int layout;
    };
    // The last two rows pin the fallback: names match by exact case, so "single_line" is unknown
    // and, like an empty name, gives 3 (AUTO).
    const Case cases[] = {
        {"AUTO", 3, 3},
        {"AUTO_OSD", 1, 3},
        {"AUTO_ONLY", 2, 2},
        {"OSD_ONLY", 0, 3},
        {"SINGLE_COLUMN", 4, 4},
        {"SINGLE_BLOCK_VERT_TEXT", 5, 3},
        {"SINGLE_BLOCK", 6, 6},
        {"SINGLE_LINE", 7, 3},
        {"SINGLE_WORD", 8, 3},
        {"CIRCLE_WORD", 9, 3},
        {"SINGLE_CHAR", 10, 3},
        {"single_line", 3, 3},
        {"", 3, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParsePageSegMode(CUniString(c.name), CUniString("ocr-words")), c.ocr) << c.name;
        EXPECT_EQ(ParsePageSegMode(CUniString(c.name), CUniString("layout")), c.layout) << c.name;
    }
}

struct PixDeleter
{
    // pixDestroy takes the address of a pointer and sets that pointer to null; here this is the
    // by-value parameter, so the unique_ptr's own pointer is not touched.
    void operator()(Pix* image) const { pixDestroy(&image); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

TEST(ConversionTest, OutlinesFromBoxesAndMasks)
{
    std::unique_ptr<CRegionPointList> box(CreateRectangleOutline(1, 2, 30, 40));
    // The corners run from the given first corner along x, then along y, and the coordinates are
    // used as passed, with nothing added for the pixel width.
    EXPECT_EQ(PointsOf(box.get()), (Points{{1, 2}, {30, 2}, {30, 40}, {1, 40}}));

    // A one-bit mask reads 0 and 1 alike as black: the whole mask is traced, moved to its place,
    // whatever its pixels.
    PixPtr bits(pixCreate(5, 4, 1));
    // Corners are the outermost pixels themselves, not the edge beyond them: 5 columns from 100
    // end at 104, 4 rows from 200 end at 203. The trace starts at the top right.
    const Points whole{{104, 200}, {104, 203}, {100, 203}, {100, 200}};
    std::unique_ptr<CRegionPointList> traced(CreateOutlineFromMask(bits.get(), 100, 200));
    ASSERT_NE(traced, nullptr);
    EXPECT_EQ(PointsOf(traced.get()), whole);
    // Sets every third pixel in reading order, so i = 9 is column 4, row 1. The mix of 0 and 1
    // must leave the outline as it was for the empty mask.
    for (int i = 0; i < 20; i += 3)
        pixSetPixel(bits.get(), i % 5, i / 5, 1);
    traced.reset(CreateOutlineFromMask(bits.get(), 100, 200));
    ASSERT_NE(traced, nullptr);
    EXPECT_EQ(PointsOf(traced.get()), whole);

    // A one-bit mask's outline is the trace of a map set whole, for any size.
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 5}, {5, 1},    {2, 2},
                                         {2, 7}, {7, 2}, {300, 120}};
    // The sizes include a single pixel and strips one pixel wide or high, where the trace has no
    // interior to go round.
    for (const auto& [width, height] : sizes) {
        PixPtr mask(pixCreate(width, height, 1));
        CRegionMap map;
        ASSERT_TRUE(map.Create(width, height, 0, 0));
        map.SetAll(true);
        CRegionPointList expected;
        // Both sides get the same offset, with a negative x, so the comparison also covers a mask
        // placed left of the origin.
        CCreateRegionFromPixelMap(&map, &expected, -3, 9).Run();
        std::unique_ptr<CRegionPointList> outline(CreateOutlineFromMask(mask.get(), -3, 9));
        ASSERT_NE(outline, nullptr);
        EXPECT_EQ(PointsOf(outline.get()), PointsOf(&expected)) << width << " x " << height;
    }

    // Grey and colour masks: white is background; below a tenth of foreground there is none.
    PixPtr grey(pixCreate(10, 10, 8));
    // pixCreate clears the pixels to 0, which is black at 8 bits, so the mask has to be filled
    // with white first.
    pixSetAllArbitrary(grey.get(), 255);
    // One black pixel of 100 is one percent, under the tenth that is needed, so no outline comes
    // back.
    pixSetPixel(grey.get(), 3, 3, 0);
    EXPECT_EQ(CreateOutlineFromMask(grey.get(), 0, 0), nullptr);
    // Cleared again so that the row below makes exactly 10 of 100 pixels: a tenth itself is
    // enough.
    pixSetPixel(grey.get(), 3, 3, 255);
    for (int x = 0; x < 10; ++x)
        pixSetPixel(grey.get(), x, 5, 0);
    std::unique_ptr<CRegionPointList> band(CreateOutlineFromMask(grey.get(), 0, 0));
    ASSERT_NE(band, nullptr);
    // The box bounds are inclusive: ten columns give 0 to 9, and a band one pixel high has the
    // same top and bottom.
    EXPECT_EQ(band->GetBBX1(), 0);
    EXPECT_EQ(band->GetBBX2(), 9);
    EXPECT_EQ(band->GetBBY1(), 5);
    EXPECT_EQ(band->GetBBY2(), 5);
    PixPtr colour(pixCreate(4, 4, 32));
    // Leptonica keeps red, green and blue in the upper three bytes, so this is white with a zero
    // low byte, which must not count as foreground.
    pixSetAllArbitrary(colour.get(), 0xffffff00);
    EXPECT_EQ(CreateOutlineFromMask(colour.get(), 0, 0), nullptr);
    EXPECT_EQ(CreateOutlineFromMask(nullptr, 0, 0), nullptr);
}

TEST(ConversionTest, TheShippedFilterReplacesLigaturesOnEveryLevel)
{
    CMsXmlParameterReader reader;
    CTextFilter filter(
        reader.ReadParameters(OSTREL_PROGRAM_DIR "/data/tesseract/implicit_text_filter.xml"));
    // Each escape is a single ligature character that becomes two or three letters, so the
    // filtered text is longer than the input.
    const CUniString ligatures(u"\uFB01ne \uFB02ow o\uFB00 a\uFB03x wa\uFB04e");
    const CUniString letters("fine flow off affix waffle");

    CDocumentLayout layout;
    auto* region = new CLayoutRegion(&layout, false);
    region->SetType(CLayoutRegion::TYPE_TEXT, true);
    layout.AddRegion(region);
    CTextRegionInfo* info = TextRegionInfoOf(region);
    CTextLine* line = info->AddTextLine();
    CWord* word = line->AddWord();
    CGlyph* glyph = word->AddGlyph();
    // Every level is given its own text, so a level that the filter passed over would still hold
    // ligatures and fail its own check below.
    info->SetTextUnicode(ligatures);
    line->SetTextUnicode(ligatures);
    word->SetTextUnicode(ligatures);
    glyph->SetTextUnicode(CUniString(u"\uFB01"));
    ApplyTextFilter(&layout, &filter);
    EXPECT_EQ(info->GetTextUnicode(), letters);
    EXPECT_EQ(line->GetTextUnicode(), letters);
    EXPECT_EQ(word->GetTextUnicode(), letters);
    EXPECT_EQ(glyph->GetTextUnicode(), CUniString("fi"));
}

TEST(ConversionTest, TheShippedLanguageListNamesTheInstalledLanguage)
{
    CMsXmlParameterReader reader;
    std::unique_ptr<CParameterMap> languages(
        reader.ReadParameters(OSTREL_PROGRAM_DIR "/data/tesseract/languages.xml"));
    ASSERT_NE(languages, nullptr);
    // The count is exact: adding a language to the shipped list means changing this test too.
    ASSERT_EQ(languages->GetSize(), 1);
    CParameter* english = languages->Get(0);
    EXPECT_EQ(english->GetName(), CUniString("English"));
    EXPECT_EQ(english->GetDescription(), CUniString("English"));
    // Checks the dynamic type before the static_cast below relies on it.
    ASSERT_NE(dynamic_cast<CStringParameter*>(english), nullptr);
    EXPECT_EQ(static_cast<CStringParameter*>(english)->GetValue(), CUniString("eng"));
    languages->DeleteAll();
}

TEST(ConversionTest, ShiftingMovesEveryOutlineOfEveryLevel)
{
    std::unique_ptr<CDocumentLayout> layout(CreatePage(300, 200, CUniString("page.tif")));
    EXPECT_EQ(layout->GetWidth(), 300);
    EXPECT_EQ(layout->GetHeight(), 200);
    EXPECT_STREQ(layout->GetImageFileNameCol(), "page.tif");
    auto* region = new CLayoutRegion(layout.get(), false);
    region->SetType(CLayoutRegion::TYPE_TEXT, true);
    layout->AddRegion(region);
    // The outline is passed as a raw pointer and the test keeps no owner for it, unlike the
    // outlines held in unique_ptr above.
    region->SetCoords(CreateRectangleOutline(0, 0, 10, 10));
    CTextLine* line = TextRegionInfoOf(region)->AddTextLine();
    line->SetCoords(CreateRectangleOutline(1, 1, 9, 3));
    CWord* word = line->AddWord();
    word->SetCoords(CreateRectangleOutline(1, 1, 4, 3));
    CGlyph* glyph = word->AddGlyph();
    glyph->SetCoords(CreateRectangleOutline(1, 1, 2, 3));
    ShiftLayoutByOrigin(layout.get(), 100, 200);
    // A null layout must be accepted; the call has no expectation of its own and passes by
    // returning.
    ShiftLayoutByOrigin(nullptr, 1, 1);
    // Each check reads a different edge on a different level: 0 + 100, 1 + 200, 4 + 100 and 3 +
    // 200. A level left out would keep its small value, and one moved twice, once through its
    // parent and once itself, would be too large, such as 401 for the line.
    EXPECT_EQ(region->GetCoords()->GetBBX1(), 100);
    EXPECT_EQ(line->GetCoords()->GetBBY1(), 201);
    EXPECT_EQ(word->GetCoords()->GetBBX2(), 104);
    EXPECT_EQ(glyph->GetCoords()->GetBBY2(), 203);
}

} // namespace

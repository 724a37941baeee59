// The reading-order, layer and structure rules.

#include "ValidationTestSupport.h"

#include "layout/Layer.h"
#include "layout/PageBuilderSupport.h"
#include "layout/ReadingOrder.h"

using namespace Ostrel;
using namespace Ostrel::ValidationTest;

namespace {

using V = CDocLayoutValidator;

// Builds a region for the checks that look at types and membership, not geometry, so all of these
// regions can share one 10 by 10 box at the origin. No region type is passed, and the text info is
// used straight away, so the helper relies on AddRegion making a text region by default.
CLayoutRegion* AddTextRegion(CDocumentLayout* layout, const char* id, const char* textType)
{
    CLayoutRegion* region = PageBuilder::AddRegion(layout, id, 0, 0, 10, 10);
    // A null type leaves the region untyped, which the reading-order rules treat differently from
    // a paragraph.
    if (textType != nullptr)
        TextRegionInfoOf(region)->SetTextType(textType);
    return region;
}

} // namespace

// The group that directly holds a reference decides the severity: an ordered group gives a
// warning, an unordered one a note. The unordered group is nested in the ordered one here, yet
// sep2 and untyped are reported only as notes.
TEST(StructureRulesTest, RegionsThatDoNotBelongInTheReadingOrder)
{
    auto layout = ReadPage(Page("<ReadingOrder><OrderedGroup id=\"ro\" caption=\"order\">"
                                "<RegionRefIndexed regionRef=\"sep\" index=\"0\"/>"
                                "<RegionRefIndexed regionRef=\"pn\" index=\"1\"/>"
                                "<RegionRefIndexed regionRef=\"para\" index=\"2\"/>"
                                "<UnorderedGroupIndexed id=\"g\" caption=\"side\" index=\"3\">"
                                "<RegionRef regionRef=\"sep2\"/><RegionRef regionRef=\"untyped\"/>"
                                "<RegionRef regionRef=\"toc\"/></UnorderedGroupIndexed>"
                                "</OrderedGroup></ReadingOrder>"
                                "<SeparatorRegion id=\"sep\">"
                                + Box(0, 0, 10, 10)
                                + "</SeparatorRegion>"
                                  "<SeparatorRegion id=\"sep2\">"
                                + Box(0, 0, 10, 10)
                                + "</SeparatorRegion>"
                                  "<TextRegion id=\"pn\" type=\"page-number\">"
                                + Box(0, 0, 10, 10)
                                + "</TextRegion>"
                                  "<TextRegion id=\"para\" type=\"paragraph\">"
                                + Box(0, 0, 10, 10)
                                + "</TextRegion>"
                                  "<TextRegion id=\"toc\" type=\"TOC-entry\">"
                                + Box(0, 0, 10, 10)
                                + "</TextRegion>"
                                  "<TextRegion id=\"untyped\">"
                                + Box(0, 0, 10, 10) + "</TextRegion>"));
    // The paragraph and the TOC entry pass, while separators, the page number and the untyped
    // region do not. Notes come before warnings in the dump, although the ordered group's
    // references come first in the page.
    EXPECT_EQ(Findings(layout.get(), V::VALIDATE_TYPE_OF_REGIONS_IN_READING_ORDER),
              "Notes\n  Suspicious regions in reading order | There are one or more regions "
              "within unordered groups that are not supposed to be in the reading order.\n"
              "    Region sep2 (Separator) -> sep2\n    Text Region untyped () -> untyped\n"
              "Warnings\n  Suspicious regions in reading order | There are one or more regions "
              "within ordered groups that are not supposed to be in the reading order.\n"
              "    Region sep (Separator) -> sep\n    Text Region pn (page-number) -> pn\n");
    // The offending objects are regions, so a filter for text lines drops them, and their headings
    // go with them.
    EXPECT_EQ(
        Findings(layout.get(), V::VALIDATE_TYPE_OF_REGIONS_IN_READING_ORDER, V::FILTER_TEXT_LINE),
        "");
    // An untyped region missing from the reading order is not reported.
    layout->GetReadingOrder()->RemoveRegionRef(CUniString("untyped"));
    // The paragraph and the TOC entry are still referenced, so the result depends on the untyped
    // region alone.
    EXPECT_EQ(Findings(layout.get(), V::VALIDATE_READING_ORDER_COMPLETE), "");
}

TEST(StructureRulesTest, ReadingOrderDefinedAndComplete)
{
    // Both checks run together, so the expected texts also show that one missing reading order is
    // not reported twice.
    const int checks = V::VALIDATE_READING_ORDER_DEFINED | V::VALIDATE_READING_ORDER_COMPLETE;
    CDocumentLayout layout;
    layout.SetGtsId("page-1");
    // With no regions there is nothing to order, so a missing reading order is not worth a note.
    EXPECT_EQ(Findings(&layout, checks), "");

    // Only the paragraph and the heading must be in the reading order. The page number and the
    // untyped region are there to show that their absence is accepted.
    AddTextRegion(&layout, "p1", "paragraph");
    AddTextRegion(&layout, "h1", "heading");
    AddTextRegion(&layout, "pn", "page-number");
    AddTextRegion(&layout, "n1", nullptr);
    const char* noOrder =
        "Notes\n  No reading order | No reading order is defined for the document.\n";
    // While no order exists, only the note appears. The list of missing regions is held back until
    // there is an order to miss them from.
    EXPECT_EQ(Findings(&layout, checks), noOrder);

    // A reading order that holds only an empty group is defined, and lacks every paragraph.
    CReadingOrderGroup* root = layout.GetReadingOrder()->GetRoot();
    auto* group = new CReadingOrderGroup(root, layout.GetIdRegister(), nullptr);
    // The steps below need the group to be part of the tree, so a failure here ends the test.
    ASSERT_TRUE(root->AddElement(group));
    const char* missing = "Warnings\n  Not in reading order | Some text regions are missing in "
                          "the reading order.\n";
    EXPECT_EQ(Findings(&layout, checks),
              std::string(missing) + "    Region p1 -> p1\n    Region h1 -> h1\n");
    ASSERT_TRUE(group->AddElement(new CReadingOrderRegionRef(group, CUniString("p1"))));
    // The reference to p1 sits one level below the root and still counts, so nested groups are
    // searched too.
    EXPECT_EQ(Findings(&layout, checks), std::string(missing) + "    Region h1 -> h1\n");
}

TEST(StructureRulesTest, PageId)
{
    CDocumentLayout layout;
    EXPECT_EQ(Findings(&layout, V::VALIDATE_GTSID_DEFINED),
              "Warnings\n  No GTS ID defined | The Ground-Truthing and Storage (GTS) ID is not "
              "defined in the document meta data.\n");
    layout.SetGtsId("page-1");
    EXPECT_EQ(Findings(&layout, V::VALIDATE_GTSID_DEFINED), "");
}

// Objects without a parent live in the layout's temporary region, line and word. The rule reports
// what those three hold and leaves properly nested objects alone.
TEST(StructureRulesTest, PendingObjects)
{
    CDocumentLayout layout;
    CLayoutRegion* region = PageBuilder::AddRegion(&layout, "r1", 0, 0, 100, 100);
    // The calls nest from the inside out: line l0 in r1, word w0 in l0, glyph g0 in w0. None of
    // them may show up in the findings.
    PageBuilder::AddGlyph(PageBuilder::AddWord(PageBuilder::AddLine(region, "l0"), "w0"), "g0");
    PageBuilder::AddLine(layout.GetTempTextRegion(), "l1");
    // The word goes into the temporary line, not into l1, so it is an orphan in its own right and
    // gets its own entry.
    PageBuilder::AddWord(layout.GetTempTextLine(), "w1");
    PageBuilder::AddGlyph(layout.GetTempWord(), "g1");
    const char* message = "Errors\n  Pending Regions | There are text regions without parent "
                          "(e.g. word without text line).\n";
    EXPECT_EQ(Findings(&layout, V::VALIDATE_PENDING_REGIONS),
              std::string(message)
                  + "    Text line l1 without parent text region -> l1\n"
                    "    Word w1 without parent text line -> w1\n"
                    "    Glyph g1 without parent word -> g1\n");
    // The filter picks by the type of the orphan itself, so only the word stays under the heading.
    EXPECT_EQ(Findings(&layout, V::VALIDATE_PENDING_REGIONS, V::FILTER_WORD),
              std::string(message) + "    Word w1 without parent text line -> w1\n");
}

TEST(StructureRulesTest, RegionsInNoLayer)
{
    CDocumentLayout layout;
    AddTextRegion(&layout, "r1", "paragraph");
    AddTextRegion(&layout, "r2", "paragraph");
    // A page without layers is complete; regions can only be left out once a layer exists.
    EXPECT_EQ(Findings(&layout, V::VALIDATE_LAYERS), "");
    auto* layer = new CLayer(layout.GetIdRegister());
    layout.AddLayer(layer);
    layer->AddRegionRef(CUniString("r1"));
    // The new layer refers to r1 by its ID, which leaves r2 as the only unassigned region.
    EXPECT_EQ(Findings(&layout, V::VALIDATE_LAYERS),
              "Notes\n  Layers incomplete | Not all regions are assigned to a layer. All regions "
              "not assigned to a specific layer are assumed to be in the default layer (lowest "
              "level).\n    Region r2 -> r2\n");
}

// A missing child is reported only if another object of the same kind has such children. Each
// level therefore has one object with children and one without: r1 and r2, l1 and l2, w1 and w2.
// The separator has no lines either, but is not a text region and is not reported.
TEST(StructureRulesTest, MissingChildElements)
{
    auto layout = ReadPage(Page("<TextRegion id=\"r1\">" + Box(0, 0, 500, 500)
                                + "<TextLine id=\"l1\">" + Box(0, 0, 500, 100) + "<Word id=\"w1\">"
                                + Box(0, 0, 100, 100) + "<Glyph id=\"g1\">" + Box(0, 0, 50, 100)
                                + "</Glyph></Word><Word id=\"w2\">" + Box(200, 0, 300, 100)
                                + "</Word></TextLine><TextLine id=\"l2\">" + Box(0, 200, 500, 300)
                                + "</TextLine>"
                                  "</TextRegion><TextRegion id=\"r2\">"
                                + Box(600, 0, 700, 100)
                                + "</TextRegion>"
                                  "<SeparatorRegion id=\"s1\">"
                                + Box(800, 0, 810, 100) + "</SeparatorRegion>"));
    const char* message =
        "Notes\n  Missing child elements | Some text elements have no child elements.\n";
    const char* lines = "    Region r2 has no lines | The text region has no text lines although "
                        "other regions of the document contain line objects. -> r2\n";
    const char* words = "    Text line l2 has no words | The text line has no words although "
                        "other lines of the document contain word objects. -> l2\n";
    const char* glyphs = "    Word w2 has no glyphs | The word has no glyphs although other "
                         "words of the document contain glyph objects. -> w2\n";
    // Only the first missing level is reported for a branch: r2 is listed for its lines, not for
    // words or glyphs as well.
    EXPECT_EQ(Findings(layout.get(), V::VALIDATE_MISSING_ELEMENTS),
              std::string(message) + lines + words + glyphs);
    // The filter applies to the object that lacks children, not to the kind of child. Text lines
    // therefore keep the entry of l2, which lacks words, and lose that of r2, which lacks lines.
    EXPECT_EQ(Findings(layout.get(), V::VALIDATE_MISSING_ELEMENTS, V::FILTER_TEXT_LINE),
              std::string(message) + words);

    // Text regions that all lack lines are not told to have some.
    CDocumentLayout page;
    AddTextRegion(&page, "r1", "paragraph");
    // The temporary regions exist during this check and must not count as other regions that have
    // lines.
    page.CreateTempRegions();
    EXPECT_EQ(Findings(&page, V::VALIDATE_MISSING_ELEMENTS), "");
}

// The outline adjuster: fitting objects to their children, its warnings and its levels.

#include "analysis/TextRegionAdjuster.h"
#include "geometry/RegionPointList.h"
#include "layout/PageBuilderSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Ostrel;
using namespace Ostrel::PageBuilder;

namespace {

// Runs the work directly, so that a stop signal sent before it is not cleared by Run.
class StoppedAdjuster : public CTextRegionAdjuster
{
public:
    using CTextRegionAdjuster::CTextRegionAdjuster;
    void RunStopped()
    {
        SendStopSignal();
        DoRun();
    }
};

std::unique_ptr<std::vector<CRegion*>> Objects(std::vector<CRegion*> objects)
{
    return std::make_unique<std::vector<CRegion*>>(std::move(objects));
}

// Gives the bounding box as "left,top right,bottom". A notch inside the box does not show in it,
// so the tests that care about the shape also ask whether single points lie inside.
std::string Box(const CRegion* object)
{
    const CRegionPointList* outline = object->GetCoords();
    return std::to_string(outline->GetBBX1()) + "," + std::to_string(outline->GetBBY1()) + " "
           + std::to_string(outline->GetBBX2()) + "," + std::to_string(outline->GetBBY2());
}

std::string Message(const CTextRegionAdjuster& adjuster)
{
    return adjuster.GetMessageW().toStdString();
}

TEST(TextRegionAdjuster, FitsTextRegionsAndWarnsOfOtherTypes)
{
    CDocumentLayout layout;
    CLayoutRegion* a = AddRegion(&layout, "a", 0, 0, 500, 100);
    AddLine(a, "a1", 10, 10, 200, 30);
    AddLine(a, "a2", 10, 50, 150, 70);
    CLayoutRegion* image = AddRegion(&layout, "img", 0, 200, 500, 300, CLayoutRegion::TYPE_IMAGE);
    CLayoutRegion* b = AddRegion(&layout, "b", 0, 400, 500, 500);
    AddLine(b, "b1", 100, 420, 300, 440);
    // Taken before the run, so that the comparison afterwards can tell a changed outline from an
    // exchanged one.
    CRegionPointList* outlineOfA = a->GetCoords();

    // The image stands between the two text regions, so that b being fitted shows that a warning
    // does not end the run. Region a takes the box around its two lines: the right edge 200 comes
    // from a1, the bottom 70 from a2.
    CTextRegionAdjuster adjuster(Objects({a, image, b}), &layout, false);
    adjuster.Run();
    EXPECT_TRUE(adjuster.IsSuccess());
    EXPECT_EQ(Message(adjuster), "Region img is not a text region.");
    EXPECT_EQ(Box(a), "10,10 200,70");
    // The points are replaced; the outline object stays.
    EXPECT_EQ(a->GetCoords(), outlineOfA);
    EXPECT_EQ(Box(image), "0,200 500,300");
    EXPECT_EQ(Box(b), "100,420 300,440");
}

TEST(TextRegionAdjuster, KeepsSixWarningsAndCountsTheRest)
{
    struct Case
    {
        int linesWithoutWords;
        const char* tail;
    };
    // The tail appears as soon as six warnings are reached, even with none left to count: nine
    // give six texts and "3 more", six give "0 more", and five give no tail.
    const Case cases[] = {{9, "\n3 more warnings."}, {6, "\n0 more warnings."}, {5, ""}};
    for (const Case& c : cases) {
        CDocumentLayout layout;
        CLayoutRegion* region = AddRegion(&layout, "r", 0, 0, 500, 1000);
        std::vector<CRegion*> lines;
        // The one line that can be fitted. It makes the run a success despite the warnings, and
        // its box shrinks from 100 to 50 wide, to its word.
        CTextLine* withWords = AddLine(region, "w", 0, 0, 100, 20);
        AddWord(withWords, "word", 0, 0, 50, 20);
        lines.push_back(withWords);
        std::string expected;
        for (int i = 0; i < c.linesWithoutWords; ++i) {
            const std::string id = "e" + std::to_string(i);
            lines.push_back(AddLine(region, id.c_str(), 0, 50 * i + 50, 100, 50 * i + 70));
            // Only the first six texts are expected in the message, with a line break between them
            // but none before the first.
            if (i < 6)
                expected +=
                    (i > 0 ? "\n" : "") + ("The text line " + id) + " has no words to adjust to.";
        }
        CTextRegionAdjuster adjuster(Objects(lines), &layout, false);
        adjuster.Run();
        EXPECT_EQ(Message(adjuster), expected + c.tail) << c.linesWithoutWords;
        EXPECT_TRUE(adjuster.IsSuccess()) << c.linesWithoutWords;
        EXPECT_EQ(Box(withWords), "0,0 50,20");
    }
}

TEST(TextRegionAdjuster, FailsWhenEveryObjectGivesAWarning)
{
    CDocumentLayout layout;
    CLayoutRegion* region = AddRegion(&layout, "r", 0, 0, 500, 100);
    // The only object gives a warning, so nothing was fitted and the run counts as failed, though
    // the message is the same kind of warning that a successful run may leave.
    CTextRegionAdjuster adjuster(Objects({region}), &layout, false);
    adjuster.Run();
    EXPECT_FALSE(adjuster.IsSuccess());
    EXPECT_EQ(Message(adjuster), "Text region r has no text lines to adjust to.");

    // An empty list gives nothing to fit either, and the run fails too.
    CTextRegionAdjuster empty(Objects({}), &layout, false);
    empty.Run();
    EXPECT_FALSE(empty.IsSuccess());
}

TEST(TextRegionAdjuster, KeepsClearOfTheLinesOfOtherRegions)
{
    // Region a's two lines; region b's line reaches into a's box between them, from the right
    // (a notch) or across a's whole width (a cut, after which only the larger lower part is
    // kept).
    struct Case
    {
        const char* name;
        int intruderLeft;
        int intruderRight;
        const char* warning;
        const char* box;
        // Whether the point (75, 40) is expected inside a's outline. It lies within the intruding
        // line in both cases, so it must be outside in both.
        bool notchInside;
    };
    // In the first case the strip left of x = 50 still joins a's two lines, so the box stays
    // whole. In the second, rows 30 to 50 are taken across the full width: rows 0 to 29 above are
    // fewer than rows 51 to 90 below, so the lower part stays and the box starts at 51.
    const Case cases[] = {
        {"notch", 50, 150, "", "0,0 100,90", false},
        {"cut", -50, 100, "Outline of text region a could not be adjusted completely.",
         "0,51 100,90", false},
    };
    for (const Case& c : cases) {
        CDocumentLayout layout;
        CLayoutRegion* a = AddRegion(&layout, "a", 0, 0, 100, 100);
        AddLine(a, "a1", 0, 0, 100, 20);
        AddLine(a, "a2", 0, 60, 100, 90);
        CLayoutRegion* b = AddRegion(&layout, "b", c.intruderLeft, 30, c.intruderRight, 50);
        AddLine(b, "b1", c.intruderLeft, 30, c.intruderRight, 50);
        CTextRegionAdjuster adjuster(Objects({a}), &layout, false);
        adjuster.Run();
        EXPECT_EQ(Message(adjuster), c.warning) << c.name;
        EXPECT_EQ(Box(a), c.box) << c.name;
        EXPECT_EQ(a->GetCoords()->IsPointInside(75, 40, true), c.notchInside) << c.name;
    }
}

TEST(TextRegionAdjuster, KeepsLinesClearOfTheWordsOfTheRegionsOtherLines)
{
    // Line a1's two words are joined across a gap into which a word of another line reaches
    // from below: of a line of the same region (a notch), or of another region (no notch). Lines
    // whose words lie far from a1 come before and after the intruding one.
    for (const bool sameRegion : {true, false}) {
        CDocumentLayout layout;
        CLayoutRegion* a = AddRegion(&layout, "a", 0, 0, 1000, 1000);
        AddWord(AddLine(a, "far1", 0, 800, 300, 900), "f1", 0, 800, 300, 900);
        CTextLine* line = AddLine(a, "a1", 0, 0, 300, 100);
        AddWord(line, "w1", 0, 0, 100, 100);
        AddWord(line, "w2", 200, 0, 300, 100);
        CLayoutRegion* owner = sameRegion ? a : AddRegion(&layout, "b", 110, 300, 190, 400);
        // The outline of this line begins at y = 300, well below a1. Only its word x, from y = 30
        // to 150, reaches into the gap, so a notch can come only from looking at the words and not
        // at the line's outline.
        CTextLine* other = AddLine(owner, "o", 110, 300, 190, 400);
        AddWord(other, "x", 120, 30, 180, 150);
        AddWord(other, "y", 110, 300, 190, 400);
        AddWord(AddLine(a, "far2", 500, 0, 900, 100), "f2", 500, 0, 900, 100);
        CTextRegionAdjuster adjuster(Objects({line}), &layout, false);
        adjuster.Run();
        EXPECT_EQ(Box(line), "0,0 300,100") << sameRegion;
        // The point lies in the gap between w1 and w2 and inside x, so it is cut out only when x
        // belongs to a line of the same region.
        EXPECT_EQ(line->GetCoords()->IsPointInside(150, 60, true), !sameRegion) << sameRegion;
        // Above x's top edge at 30 a strip still joins the two words, which keeps the line in one
        // piece and its box at full width.
        EXPECT_TRUE(line->GetCoords()->IsPointInside(150, 10, true)) << sameRegion;
    }
}

TEST(TextRegionAdjuster, AllLevelsWorkBottomUp)
{
    CDocumentLayout layout;
    CLayoutRegion* text = AddRegion(&layout, "t", 0, 0, 1000, 1000);
    CTextLine* full = AddLine(text, "full", 0, 0, 1000, 100);
    CWord* word = AddWord(full, "w", 0, 0, 500, 100);
    AddGlyph(word, "g1", 10, 20, 40, 60);
    AddGlyph(word, "g2", 50, 20, 80, 60);
    // Without glyphs this word gives a warning and keeps its box, which still counts when the line
    // is fitted: it supplies the line's top 0, right 900 and bottom 100.
    AddWord(full, "bare", 600, 0, 900, 100);
    AddLine(text, "empty", 100, 150, 800, 180);
    CLayoutRegion* image = AddRegion(&layout, "img", 0, 2000, 100, 2100, CLayoutRegion::TYPE_IMAGE);

    CTextRegionAdjuster adjuster(Objects({text, image}), &layout, true);
    adjuster.Run();
    EXPECT_TRUE(adjuster.IsSuccess());
    // The warnings come level by level, words first, then lines, then regions, with a blank line
    // between the levels.
    EXPECT_EQ(Message(adjuster), "The word bare has no glyphs to adjust to."
                                 "\n\nThe text line empty has no words to adjust to."
                                 "\n\nRegion img is not a text region.");
    EXPECT_EQ(Box(word), "10,20 80,60");
    // The left edge 10 comes from the word's new box; fitted before its words, the line would
    // still start at 0. The region in turn takes its bottom 180 from the line "empty", which kept
    // its own box.
    EXPECT_EQ(Box(full), "10,0 900,100");
    EXPECT_EQ(Box(text), "10,0 900,180");
}

TEST(TextRegionAdjuster, AllLevelsOnLinesWithoutWordsGiveNoWarnings)
{
    CDocumentLayout layout;
    CLayoutRegion* text = AddRegion(&layout, "t", 0, 0, 1000, 1000);
    CTextLine* a = AddLine(text, "a", 0, 0, 100, 20);
    CTextLine* b = AddLine(text, "b", 0, 50, 100, 70);
    // The lines themselves are handed in here, with all levels switched on. Neither has words, yet
    // the run succeeds with an empty message, unlike a run with the last argument false, where
    // each such line gives a warning.
    CTextRegionAdjuster adjuster(Objects({a, b}), &layout, true);
    adjuster.Run();
    EXPECT_TRUE(adjuster.IsSuccess());
    EXPECT_EQ(Message(adjuster), "");
}

TEST(TextRegionAdjuster, AStoppedRunNotesTheStopOnEveryLevel)
{
    CDocumentLayout layout;
    CLayoutRegion* text = AddRegion(&layout, "t", 0, 0, 1000, 1000);
    CWord* word = AddWord(AddLine(text, "l", 0, 0, 500, 100), "w", 0, 0, 500, 100);
    AddGlyph(word, "g", 10, 10, 40, 40);
    // With the stop already signalled, each of the three levels still adds its own note. Every
    // note ends in a line break, and the blank line between levels follows it.
    StoppedAdjuster adjuster(Objects({text}), &layout, true);
    adjuster.RunStopped();
    EXPECT_EQ(Message(adjuster),
              "Operation stopped by user. Not all words have been processed\n"
              "\n\nOperation stopped by user. Not all text lines have been processed\n"
              "\n\nOperation stopped by user. Not all regions have been processed\n");
    // Fitted to its glyph, the word would have shrunk to 10,10 40,40; the old box shows that
    // nothing was changed after the stop.
    EXPECT_EQ(Box(word), "0,0 500,100");
}

} // namespace

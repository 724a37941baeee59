// Text propagation from regions, lines and words down to glyphs.

#include "analysis/TextPropagator.h"
#include "layout/PageBuilderSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Ostrel;
using namespace Ostrel::PageBuilder;

namespace {

// Checks that text set on a region, line or word is split and handed down to the glyphs, and which
// message a run leaves when text, children or matching counts are lacking. Each test starts from a
// freshly built page without text, sets text at one level and runs a propagator on a list of
// objects. It then reads the texts of the lower levels back, so a failed run also shows how far it
// got. The message must be read after the run, from the same propagator.
std::unique_ptr<std::vector<CRegion*>> Objects(std::vector<CRegion*> objects)
{
    return std::make_unique<std::vector<CRegion*>>(std::move(objects));
}

std::string Text(const CTextContent* content)
{
    return content->GetTextUnicode().toStdString();
}

// A text region with an upper line of two words ("ab", "c") and a lower line of one word
// ("de"), each word with one glyph per character; no text anywhere yet.
class PropagationPage : public testing::Test
{
protected:
    void SetUp() override
    {
        region = AddRegion(&layout, "r", 0, 0, 300, 200);
        upper = AddLine(region, "upper", 0, 0, 300, 50);
        lower = AddLine(region, "lower", 0, 100, 300, 150);
        ab = AddWord(upper, "ab", 0, 0, 100, 50);
        c = AddWord(upper, "c", 150, 0, 200, 50);
        de = AddWord(lower, "de", 0, 100, 100, 150);
        glyphs = {AddGlyph(ab, "a", 0, 0, 40, 50), AddGlyph(ab, "b", 50, 0, 90, 50),
                  AddGlyph(c, "gc", 150, 0, 190, 50), AddGlyph(de, "d", 0, 100, 40, 150),
                  AddGlyph(de, "e", 50, 100, 90, 150)};
    }

    CTextRegionInfo* Info() { return TextRegionInfoOf(region); }

    // Joins the glyph texts in page order, with "_" for a glyph without text, so that the position
    // of each gap shows: "ab___" means that only the two glyphs of the first word were reached.
    std::string GlyphTexts()
    {
        std::string texts;
        for (CGlyph* glyph : glyphs)
            texts += Text(glyph).empty() ? "_" : Text(glyph);
        return texts;
    }

    CDocumentLayout layout;
    CLayoutRegion* region = nullptr;
    CTextLine* upper = nullptr;
    CTextLine* lower = nullptr;
    CWord* ab = nullptr;
    CWord* c = nullptr;
    CWord* de = nullptr;
    std::vector<CGlyph*> glyphs;
};

TEST_F(PropagationPage, ARegionsTextReachesEveryLevel)
{
    // The line break parts the text into two lines for the two line objects, the space parts "ab
    // c" into two words, and each character goes to one glyph, so the counts agree at every level.
    Info()->SetTextUnicode("ab c\r\nde");
    CTextPropagator propagator(Objects({region}));
    EXPECT_TRUE(propagator.Run());
    EXPECT_EQ(propagator.GetMessage().toStdString(), "");
    EXPECT_EQ(Text(upper), "ab c");
    EXPECT_EQ(Text(lower), "de");
    EXPECT_EQ(Text(ab), "ab");
    EXPECT_EQ(Text(c), "c");
    EXPECT_EQ(Text(de), "de");
    EXPECT_EQ(GlyphTexts(), "abcde");
}

TEST_F(PropagationPage, ALineCountMismatchChangesNothingOfTheRegion)
{
    // Three lines of text meet two line objects. The upper line staying empty shows that the
    // counts are compared before any line is written.
    Info()->SetTextUnicode("ab c\r\nde\r\nf");
    CTextPropagator propagator(Objects({region}));
    EXPECT_FALSE(propagator.Run());
    EXPECT_EQ(propagator.GetMessage().toStdString(),
              "Region r could not be processed:\n"
              "The number of lines in the text content of the parent region (3)\n"
              "doesn't equal the number of text line objects (2).\n");
    EXPECT_EQ(Text(upper), "");
    EXPECT_EQ(GlyphTexts(), "_____");
}

TEST_F(PropagationPage, AGlyphCountMismatchStopsAfterTheFirstWord)
{
    // The upper line's text gives "ab" two glyphs, but "cx" two characters for c's one glyph.
    upper->SetTextUnicode("ab cx");
    // The run starts at the line, so the region needs no text. Both words get theirs, and only
    // then do c's two characters fail against its one glyph; the lower line is not in the list,
    // which leaves d and e empty as well.
    CTextPropagator propagator(Objects({upper}));
    EXPECT_FALSE(propagator.Run());
    EXPECT_EQ(propagator.GetMessage().toStdString(),
              "Word c could not be processed:\n"
              "The number of glyphs in the text content of the parent word (2)\n"
              "doesn't equal the number of glyph objects (1).\n");
    // What was set before the failure stays.
    EXPECT_EQ(Text(ab), "ab");
    EXPECT_EQ(Text(c), "cx");
    EXPECT_EQ(GlyphTexts(), "ab___");
}

TEST_F(PropagationPage, AFailingObjectEndsTheRun)
{
    // This text fits the word's two glyphs and would reach them if the run went on after the
    // region, so the empty glyphs prove that it ended there.
    de->SetTextUnicode("de");
    CTextPropagator propagator(Objects({region, de}));
    EXPECT_FALSE(propagator.Run());
    EXPECT_EQ(propagator.GetMessage().toStdString(), "Region r has no text.\n");
    EXPECT_EQ(GlyphTexts(), "_____");
}

TEST_F(PropagationPage, MissingTexts)
{
    CLayoutRegion* bare = AddRegion(&layout, "bare", 500, 0, 600, 100);
    // With text present, the check for text passes and the missing lines are what gets reported.
    TextRegionInfoOf(bare)->SetTextUnicode("text");
    // This line lacks both words and text. The expected message names the text; with text set, a
    // line without words is no failure, as the next test shows.
    CTextLine* wordless = AddLine(region, "wordless", 0, 160, 300, 190);
    struct Case
    {
        CRegion* object;
        bool success;
        const char* message;
    };
    const Case cases[] = {
        {region, false, "Region r has no text.\n"},
        {bare, false, "Region bare has no text lines.\n"},
        {upper, false, "Text line upper has no text.\n"},
        {wordless, false, "Text line wordless has no text.\n"},
        {ab, false, "Word ab has no text.\n"},
    };
    // The loop variable hides the fixture's word c. A new propagator for each case keeps the
    // messages apart.
    for (const Case& c : cases) {
        CTextPropagator propagator(Objects({c.object}));
        EXPECT_EQ(propagator.Run(), c.success) << c.message;
        EXPECT_EQ(propagator.GetMessage().toStdString(), c.message);
    }
}

TEST_F(PropagationPage, ObjectsThatNeedNothing)
{
    CLayoutRegion* image = AddRegion(&layout, "img", 500, 0, 600, 100, CLayoutRegion::TYPE_IMAGE);
    CTextLine* wordless = AddLine(region, "wordless", 0, 160, 300, 190);
    wordless->SetTextUnicode("alone");
    CWord* glyphless = AddWord(lower, "glyphless", 200, 100, 250, 150);
    glyphless->SetTextUnicode("x");
    // One failing object would make the whole run fail, so success here holds for all four: an
    // image region, a line with text but no words, a word with text but no glyphs, and a glyph,
    // which has no level below it.
    CTextPropagator propagator(Objects({image, wordless, glyphless, glyphs[0]}));
    EXPECT_TRUE(propagator.Run());
    EXPECT_EQ(Text(wordless), "alone");

    // A null list makes the run fail rather than count as having nothing to do.
    CTextPropagator none(nullptr);
    EXPECT_FALSE(none.Run());
}

} // namespace

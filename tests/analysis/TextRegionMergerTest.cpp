// The text region merger's two modes on a small page.

#include "analysis/TextRegionMerger.h"
#include "geometry/RegionPointList.h"
#include "layout/PageBuilderSupport.h"
#include "layout/Relation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Ostrel;
using namespace Ostrel::PageBuilder;

namespace {

// Runs the work directly, so that a stop signal sent before it is not cleared by Run.
class StoppedMerger : public CTextRegionMerger
{
public:
    using CTextRegionMerger::CTextRegionMerger;
    // The signal is already set when DoRun starts, so the stop does not depend on a second thread
    // or on timing.
    void RunStopped()
    {
        SendStopSignal();
        DoRun();
    }
};

// The merger takes the list itself by unique_ptr, while the regions in it remain plain pointers
// into the page. The order given here is the order of selection, which many tests reverse on
// purpose to show that the result doesn't follow it.
std::unique_ptr<std::vector<CRegion*>> Objects(std::vector<CRegion*> objects)
{
    return std::make_unique<std::vector<CRegion*>>(std::move(objects));
}

std::string Text(const CTextContent* content)
{
    return content->GetTextUnicode().toStdString();
}

// Gives the bounding box as "x1,y1 x2,y2", for instance "10,10 190,40" for the line left. Two
// outlines of different shape can have the same box, so a comparison checks the extent only. The
// object must have an outline.
std::string Box(const CRegion* object)
{
    const CRegionPointList* outline = object->GetCoords();
    return std::to_string(outline->GetBBX1()) + "," + std::to_string(outline->GetBBY1()) + " "
           + std::to_string(outline->GetBBX2()) + "," + std::to_string(outline->GetBBY2());
}

// A text region r1 with two lines side by side, "left" (words "le", "ft") and "right" (one word
// with the glyphs r, i, g, h, t), and a second region r2 further down with one line.
class MergerPage : public testing::Test
{
protected:
    // The texts are set on each level separately, so a test can tell a text that was joined from
    // one that was assembled from the level below. The two lines are 20 px apart, from 190 to 210,
    // and have the same top and bottom, so they stand in one row.
    void SetUp() override
    {
        r1 = AddRegion(&layout, "r1", 0, 0, 400, 100);
        left = AddLine(r1, "left", 10, 10, 190, 40);
        left->SetTextUnicode("left");
        le = AddWord(left, "le", 10, 10, 90, 40);
        le->SetTextUnicode("le");
        ft = AddWord(left, "ft", 110, 10, 190, 40);
        ft->SetTextUnicode("ft");
        right = AddLine(r1, "right", 210, 10, 390, 40);
        right->SetTextUnicode("right");
        rightWord = AddWord(right, "rw", 210, 10, 390, 40);
        rightWord->SetTextUnicode("right");
        const char* letters[] = {"r", "i", "g", "h", "t"};
        for (int i = 0; i < 5; ++i) {
            // Each glyph is 30 px wide with 6 px to the next: r covers 210 to 240, i 246 to 276, g
            // 282 to 312, and t ends at 384. The word itself reaches to 390, which lets a test see
            // when its outline has been shrunk to its glyphs.
            glyphs.push_back(AddGlyph(rightWord, letters[i], 210 + 36 * i, 10, 240 + 36 * i, 40));
            glyphs.back()->SetTextUnicode(letters[i]);
        }
        r2 = AddRegion(&layout, "r2", 0, 200, 400, 300);
        lower = AddLine(r2, "lower", 10, 210, 390, 240);
        lower->SetTextUnicode("lower");
    }

    CTextRegionInfo* Info(CLayoutRegion* region) { return TextRegionInfoOf(region); }

    CDocumentLayout layout;
    // These point into layout. A merge or a deletion can take an object out of it, so a test must
    // not use the pointer to a merged object after Finish.
    CLayoutRegion* r1 = nullptr;
    CLayoutRegion* r2 = nullptr;
    CTextLine* left = nullptr;
    CTextLine* right = nullptr;
    CTextLine* lower = nullptr;
    CWord* le = nullptr;
    CWord* ft = nullptr;
    CWord* rightWord = nullptr;
    std::vector<CGlyph*> glyphs;
};

TEST_F(MergerPage, SameLevelMergeOfTwoLinesKeepsTheLeftOne)
{
    // The constructor with two arguments selects the mode that merges objects of one level into
    // one of them. The right line is selected first, yet the left one must be the result.
    CTextRegionMerger merger(&layout, Objects({right, left}));
    merger.Run();
    EXPECT_TRUE(merger.IsSuccess());
    EXPECT_FALSE(merger.IsMergeModeCreateParent());
    ASSERT_EQ(merger.GetResultRegion(), left);
    EXPECT_EQ(Text(left), "left right");
    // The outline already covers both lines after Run: 10 to 190 and 210 to 390 give 10 to 390.
    // Texts and outline are thus changed before Finish, the number of lines only by it.
    EXPECT_EQ(Box(left), "10,10 390,40");
    // The right line goes only when the document finishes the merge.
    EXPECT_EQ(Info(r1)->GetTextLineCount(), 2);

    merger.Finish();
    ASSERT_EQ(Info(r1)->GetTextLineCount(), 1);
    EXPECT_EQ(Info(r1)->GetTextLine(0), left);
    // The words le and ft stay in front and the word of the right line follows them at index 2,
    // with its parent switched to the kept line.
    ASSERT_EQ(left->GetWordCount(), 3);
    EXPECT_EQ(left->GetWord(2), rightWord);
    EXPECT_EQ(rightWord->GetParent(), left);
    EXPECT_EQ(layout.FindRegion(CRegion::TYPE_TEXT_LINE, "right"), nullptr);
}

// The kept line takes the links and joins of the line merged into it, but none with itself and
// none it has already.
TEST_F(MergerPage, SameLevelMergeHandsTheRelationsOfTheMergedLineOn)
{
    // The test holds on to this pointer because it reads the same object again after Finish.
    auto* relations = new CRelations;
    const auto add = [relations](CRegion* first, CRegion* second, int type, const char* id) {
        auto* relation = new CRelation(CRegionIdentifier(first), CRegionIdentifier(second), type);
        relation->SetId(id);
        relations->AddRelation(relation);
    };
    // Each relation stands for one outcome once right is replaced by left. "kept" does not involve
    // right and stays. "repeated" would become lower with left, a pair that "kept" already links,
    // and goes although its order and type differ. "between" would join left with itself and goes.
    // "passed" becomes left with r2 and stays.
    add(left, lower, CRelation::TYPE_LINK, "kept");
    add(lower, right, CRelation::TYPE_JOIN, "repeated");
    add(right, left, CRelation::TYPE_JOIN, "between");
    add(right, r2, CRelation::TYPE_LINK, "passed");
    layout.SetRelations(relations);

    CTextRegionMerger merger(&layout, Objects({right, left}));
    merger.Run();
    ASSERT_EQ(merger.GetResultRegion(), left);
    merger.Finish();
    // Two of the four are left, in their old order, so the indices 0 and 1 below are fixed. The
    // one passed on keeps its id and type, and only its first region changes.
    ASSERT_EQ(relations->GetSize(), 2);
    const CRelation* kept = relations->GetRelation(0);
    EXPECT_EQ(kept->GetId().toStdString(), "kept");
    EXPECT_EQ(kept->GetRegion1(), CRegionIdentifier(left));
    EXPECT_EQ(kept->GetRegion2(), CRegionIdentifier(lower));
    const CRelation* passed = relations->GetRelation(1);
    EXPECT_EQ(passed->GetId().toStdString(), "passed");
    EXPECT_EQ(passed->GetRegion1(), CRegionIdentifier(left));
    EXPECT_EQ(passed->GetRegion2(), CRegionIdentifier(r2));
    EXPECT_EQ(passed->GetType(), CRelation::TYPE_LINK);
}

TEST_F(MergerPage, SameLevelMergeOfWordsJoinsTheirTextsWithoutSpace)
{
    // The word ft is selected first but le stands further left, so le is kept and the text is "le"
    // followed by "ft". Lines get a space between their texts, words don't.
    CTextRegionMerger merger(&layout, Objects({ft, le}));
    merger.Run();
    merger.Finish();
    EXPECT_EQ(merger.GetResultRegion(), le);
    EXPECT_EQ(Text(le), "left");
    EXPECT_EQ(left->GetWordCount(), 1);
    // The request for a check comes from merging glyphs in the cases below; joining two words does
    // not raise it.
    EXPECT_FALSE(merger.ShouldReseultBeCheckedByUser());
}

TEST_F(MergerPage, SameLevelGlyphMergesThatTheUserShouldCheck)
{
    struct Case
    {
        const char* name;
        const char* secondText;
        // With -1 the setter is not called at all, which leaves the attribute unset. That is a
        // state of its own, apart from false.
        int firstSymbol; // -1 unset, 0 false, 1 true
        int secondSymbol;
        int secondLigature;
        bool check;
    };
    // The first glyph has the text "r". Adding "i" makes "ri", two characters in a single glyph,
    // which the user should look at. An empty second text leaves one character, so the flags alone
    // decide: true against false needs a check, while agreement or a value on only one of the
    // glyphs does not.
    const Case cases[] = {
        {"two characters", "i", -1, -1, -1, true},
        {"one character, flags agree", "", 1, 1, -1, false},
        {"symbol true and false", "", 1, 0, -1, true},
        {"symbol set on one glyph only", "", -1, 1, 0, false},
    };
    for (const Case& c : cases) {
        // A merge changes the page, so each case builds its own.
        CDocumentLayout page;
        CLayoutRegion* region = AddRegion(&page, "r", 0, 0, 100, 50);
        CWord* word = AddWord(AddLine(region, "l", 0, 0, 100, 50), "w", 0, 0, 100, 50);
        CGlyph* first = AddGlyph(word, "g1", 0, 0, 20, 50);
        CGlyph* second = AddGlyph(word, "g2", 30, 0, 50, 50);
        first->SetTextUnicode("r");
        second->SetTextUnicode(c.secondText);
        if (c.firstSymbol >= 0)
            first->SetSymbol(c.firstSymbol == 1);
        if (c.secondSymbol >= 0)
            second->SetSymbol(c.secondSymbol == 1);
        if (c.secondLigature >= 0)
            second->SetLigature(c.secondLigature == 1);
        CTextRegionMerger merger(&page, Objects({second, first}));
        merger.Run();
        // There is no call of Finish here: both the answer and the kept glyph are known after Run.
        EXPECT_EQ(merger.ShouldReseultBeCheckedByUser(), c.check) << c.name;
        EXPECT_EQ(merger.GetResultRegion(), first) << c.name;
    }
}

// In a right-to-left region the rightmost object's text comes first, as the text retrieval reads
// the words and glyphs: the merged word assembles from its glyphs to its own text.
TEST(SameLevelMerge, JoinsTextsInTheReadingOrderOfARightToLeftRegion)
{
    struct Case
    {
        const char* name;
        bool glyphs; // merge the glyphs of one word, else two words
        const char* direction;
        const char* merged;
    };
    // The word on the right holds the letters 05D0 and 05D1, the one on the left 05D2 and 05D3.
    // Read from the right that gives 05D0 to 05D3 in sequence. Read from the left, the left word
    // comes first and the text starts with 05D2. The glyph case merges the two letters of the
    // right word only.
    const Case cases[] = {
        {"words, right to left", false, "right-to-left", "\u05D0\u05D1\u05D2\u05D3"},
        {"glyphs, right to left", true, "right-to-left", "\u05D0\u05D1"},
        {"words, left to right", false, "left-to-right", "\u05D2\u05D3\u05D0\u05D1"},
    };
    for (const Case& c : cases) {
        CDocumentLayout page;
        CLayoutRegion* region = AddRegion(&page, "r", 0, 0, 400, 100);
        TextRegionInfoOf(region)->SetReadingDirection(CUniString(c.direction));
        CTextLine* line = AddLine(region, "l", 10, 10, 390, 60);
        // The first word in reading order stands on the right; so do its first glyphs.
        CWord* first = AddWord(line, "first", 210, 10, 390, 60);
        CWord* second = AddWord(line, "second", 10, 10, 190, 60);
        first->SetTextUnicode(CUniString("\u05D0\u05D1"));
        second->SetTextUnicode(CUniString("\u05D2\u05D3"));
        const char* const letters[] = {"\u05D0", "\u05D1", "\u05D2", "\u05D3"};
        std::vector<CGlyph*> glyphs;
        for (int i = 0; i < 4; ++i) {
            CWord* word = i < 2 ? first : second;
            // The glyphs are laid out from the right edge of their word. In the right word they
            // cover 310 to 390 and then 220 to 300, in the left word 110 to 190 and then 20 to
            // 100. Index order is therefore reading order from right to left.
            const int right = (i < 2 ? 390 : 190) - 90 * (i % 2);
            glyphs.push_back(AddGlyph(word, letters[i], right - 80, 10, right, 60));
            glyphs.back()->SetTextUnicode(CUniString(letters[i]));
        }
        // The selection follows the right-to-left order in each case, so the left-to-right case
        // shows that the page position counts and not the order of selection.
        std::unique_ptr<std::vector<CRegion*>> objects =
            c.glyphs ? Objects({glyphs[0], glyphs[1]}) : Objects({first, second});
        CTextRegionMerger merger(&page, std::move(objects));
        merger.Run();
        merger.Finish();
        // The first in reading order is kept: the rightmost in a right-to-left region.
        const bool rightToLeft = std::string(c.direction) == "right-to-left";
        CRegion* result = merger.GetResultRegion();
        // For glyphs the choice is between the two of the right word: glyphs[0] is the one further
        // right. The cast is needed because both branches must have the same pointer type.
        CRegion* expected = c.glyphs ? static_cast<CRegion*>(glyphs[rightToLeft ? 0 : 1])
                                     : (rightToLeft ? first : second);
        ASSERT_EQ(result, expected) << c.name;
        const auto* content = dynamic_cast<const CTextContent*>(result);
        EXPECT_EQ(content->GetTextUnicode(), QString::fromUtf8(c.merged)) << c.name;
        // After this merge the kept word holds all four glyphs. Reading its text from them must
        // give the same string as the text that was joined during the merge, or the two levels
        // would contradict each other.
        if (!c.glyphs && rightToLeft) {
            EXPECT_EQ(first->RetrieveText(true, false, true, false, nullptr, false),
                      first->GetTextUnicode())
                << c.name;
        }
    }
}

// Digits in a right-to-left region read from the left, within a word and across two: merged
// glyphs and merged words give the number in its order, as the merged word's glyphs read.
TEST(SameLevelMerge, KeepsTheOrderOfNumbersInARightToLeftRegion)
{
    // Both levels use the same page, which is built anew in each round because the merge alters
    // it.
    for (const bool mergeGlyphs : {true, false}) {
        CDocumentLayout page;
        CLayoutRegion* region = AddRegion(&page, "r", 0, 0, 400, 100);
        TextRegionInfoOf(region)->SetReadingDirection(CUniString("right-to-left"));
        CTextLine* line = AddLine(region, "l", 10, 10, 390, 60);
        // "12" on the left and "34" on the right, the glyphs in that order on the page.
        CWord* left = AddWord(line, "left", 10, 10, 190, 60);
        CWord* right = AddWord(line, "right", 210, 10, 390, 60);
        left->SetTextUnicode(CUniString("12"));
        right->SetTextUnicode(CUniString("34"));
        const char* const digits[] = {"1", "2", "3", "4"};
        std::vector<CGlyph*> glyphs;
        for (int i = 0; i < 4; ++i) {
            // The digits run from left to right: 1 at 10, 2 at 100, 3 at 210 and 4 at 300, each 80
            // px wide. Plain right-to-left reading would give 4321.
            const int x = (i < 2 ? 10 : 210) + 90 * (i % 2);
            glyphs.push_back(AddGlyph(i < 2 ? left : right, digits[i], x, 10, x + 80, 60));
            glyphs.back()->SetTextUnicode(CUniString(digits[i]));
        }
        // Both selections start with the object on the right, the one that comes first in the
        // region's direction.
        CTextRegionMerger merger(&page, mergeGlyphs ? Objects({glyphs[1], glyphs[0]})
                                                    : Objects({right, left}));
        merger.Run();
        merger.Finish();
        const auto* content = dynamic_cast<const CTextContent*>(merger.GetResultRegion());
        ASSERT_NE(content, nullptr);
        // The glyph 2 stands to the right of 1, and still the text is "12" and not "21". For the
        // words it is "1234" and not "3412".
        EXPECT_EQ(content->GetTextUnicode(), mergeGlyphs ? "12" : "1234") << mergeGlyphs;
        if (!mergeGlyphs) {
            // Which object is kept and how its text is ordered are separate matters. The right
            // word is first in the region's direction and is kept, while its text begins with the
            // digits of the left word.
            EXPECT_EQ(merger.GetResultRegion(), right);
            EXPECT_EQ(right->RetrieveText(true, false, true, false, nullptr, false), "1234");
        }
    }
}

// Merged lines, words and glyphs read in the order of the page: line by line (rows of
// horizontal text, columns of vertical text) in the text line order of their region, and within a
// line in the reading direction of the line or region. The first in that order keeps its id and
// its baseline. Each case is merged once for every order in which its objects can be selected:
// the result must not depend on that order.
TEST(SameLevelMerge, FollowsTheReadingOrderOfWhatIsMerged)
{
    enum Level { LINES, WORDS, GLYPHS };
    // The id is also used as the text. Words need ids of two letters and glyphs of one, because
    // the expected id of the kept object is cut from the merged text by these lengths.
    struct Piece
    {
        const char* id;
        int x1, y1, x2, y2;
        // Lines only: in the second region.
        bool second = false;
    };
    // The table rows fill the members by position, so a new member belongs at the end with a
    // default. Rows that need no line order or second region simply stop early. A null leaves the
    // attribute unset, and its absence is one of the situations tested.
    struct Case
    {
        const char* name;
        Level level;
        const char* regionDirection; // null: not set
        const char* lineDirection;
        std::vector<Piece> pieces; // their ids are their texts
        const char* merged;
        const char* lineOrder = nullptr; // the region's text line order; null: not set
        // The second region's reading direction and text line order; null: not set.
        const char* secondDirection = nullptr;
        const char* secondLineOrder = nullptr;
    };
    // In "two pieces of a line and a line below", first covers y 12 to 42 and second 10 to 40, so
    // they form one row read from the left, and below at 60 to 90 comes last. A small overlap does
    // not make a row: 20 of 60 px leaves upper and lower apart. For a small piece, 5 of its 7 px
    // suffice. Vertical columns without a line order read from the right. Lines side by side from
    // two regions read from the right only if both regions do.
    const Case cases[] = {
        {"lines stacked, the lower begins further left", LINES, nullptr, nullptr,
         {{"lower", 20, 70, 800, 120}, {"upper", 100, 10, 900, 60}}, "upper lower"},
        {"lines stacked, their boxes reaching into each other", LINES, nullptr, nullptr,
         {{"lower", 20, 50, 800, 110}, {"upper", 100, 10, 900, 70}}, "upper lower"},
        {"pieces of one line side by side, the right one higher", LINES, nullptr, nullptr,
         {{"right", 210, 5, 390, 40}, {"left", 10, 10, 190, 45}}, "left right"},
        {"two pieces of a line and a line below beginning further left", LINES, nullptr, nullptr,
         {{"below", 5, 60, 390, 90}, {"second", 210, 10, 390, 40}, {"first", 10, 12, 190, 42}},
         "first second below"},
        {"pieces side by side in a right-to-left region", LINES, "right-to-left", nullptr,
         {{"left", 10, 10, 190, 40}, {"right", 210, 10, 390, 40}}, "right left"},
        {"lines stacked in a right-to-left region", LINES, "right-to-left", nullptr,
         {{"lower", 10, 70, 390, 100}, {"upper", 10, 10, 300, 40}}, "upper lower"},
        {"pieces of lines that say right to left", LINES, nullptr, "right-to-left",
         {{"left", 10, 10, 190, 40}, {"right", 210, 10, 390, 40}}, "right left"},
        {"pieces of lines that say left to right in a right-to-left region", LINES,
         "right-to-left", "left-to-right",
         {{"right", 210, 10, 390, 40}, {"left", 10, 10, 190, 40}}, "left right"},
        {"lines stacked, read from the bottom", LINES, nullptr, nullptr,
         {{"upper", 10, 10, 390, 40}, {"lower", 20, 70, 390, 100}}, "lower upper",
         "bottom-to-top"},
        {"pieces of a line side by side, lines read from the bottom", LINES, nullptr, nullptr,
         {{"right", 210, 5, 390, 40}, {"left", 10, 10, 190, 45}}, "left right", "bottom-to-top"},
        // Columns of vertical text: tops a few pixels apart either way decide nothing.
        {"columns, the left one 3 px higher, read from the right", LINES, "top-to-bottom",
         nullptr, {{"left", 10, 7, 50, 400}, {"right", 70, 10, 110, 400}}, "right left",
         "right-to-left"},
        {"columns, the right one 3 px higher, read from the right", LINES, "top-to-bottom",
         nullptr, {{"left", 10, 10, 50, 400}, {"right", 70, 7, 110, 400}}, "right left",
         "right-to-left"},
        {"columns, the left one 3 px higher, read from the left", LINES, "top-to-bottom",
         nullptr, {{"right", 70, 10, 110, 400}, {"left", 10, 7, 50, 400}}, "left right",
         "left-to-right"},
        {"columns, the right one 3 px higher, read from the left", LINES, "top-to-bottom",
         nullptr, {{"right", 70, 7, 110, 400}, {"left", 10, 10, 50, 400}}, "left right",
         "left-to-right"},
        {"columns without a line order, the left one higher", LINES, "top-to-bottom", nullptr,
         {{"left", 10, 7, 50, 400}, {"right", 70, 10, 110, 400}}, "right left"},
        {"columns whose line order runs along them", LINES, "top-to-bottom", nullptr,
         {{"left", 10, 7, 50, 400}, {"right", 70, 10, 110, 400}}, "right left", "top-to-bottom"},
        {"columns of lines that say top to bottom", LINES, nullptr, "top-to-bottom",
         {{"left", 10, 7, 50, 400}, {"right", 70, 10, 110, 400}}, "right left",
         "right-to-left"},
        {"three columns and a piece of the middle one below it", LINES, "top-to-bottom", nullptr,
         {{"c", 12, 10, 50, 400},
          {"b2", 72, 420, 108, 600},
          {"a", 130, 14, 170, 400},
          {"b1", 68, 8, 110, 400}},
         "a b1 b2 c", "right-to-left"},
        {"pieces of a column, the lower further left", LINES, "top-to-bottom", nullptr,
         {{"lower", 5, 420, 45, 600}, {"upper", 10, 10, 50, 400}}, "upper lower",
         "right-to-left"},
        {"pieces of a column read from the bottom", LINES, "bottom-to-top", nullptr,
         {{"upper", 10, 10, 50, 400}, {"lower", 5, 420, 45, 600}}, "lower upper",
         "left-to-right"},
        {"columns read from the bottom, from the left", LINES, "bottom-to-top", nullptr,
         {{"right", 70, 7, 110, 400}, {"left", 10, 10, 50, 400}}, "left right", "left-to-right"},
        // Lines of regions that read differently: one rule whichever is selected first.
        {"side by side, right-to-left region on the right", LINES, "left-to-right", nullptr,
         {{"left", 10, 10, 190, 40}, {"right", 210, 10, 390, 40, true}}, "left right", nullptr,
         "right-to-left"},
        {"side by side, right-to-left region on the left", LINES, "left-to-right", nullptr,
         {{"right", 210, 10, 390, 40}, {"left", 10, 10, 190, 40, true}}, "left right", nullptr,
         "right-to-left"},
        {"side by side, both regions right to left", LINES, "right-to-left", nullptr,
         {{"left", 10, 10, 190, 40}, {"right", 210, 10, 390, 40, true}}, "right left", nullptr,
         "right-to-left"},
        {"stacked, right-to-left region below", LINES, "left-to-right", nullptr,
         {{"upper", 10, 10, 390, 40}, {"lower", 10, 70, 390, 100, true}}, "upper lower",
         nullptr, "right-to-left"},
        {"columns of a vertical and a horizontal region", LINES, "top-to-bottom", nullptr,
         {{"right", 70, 10, 110, 400}, {"left", 10, 7, 50, 400, true}}, "left right",
         "right-to-left"},
        {"columns of regions with different line orders", LINES, "top-to-bottom", nullptr,
         {{"left", 10, 7, 50, 400}, {"right", 70, 10, 110, 400, true}}, "right left",
         "left-to-right", "top-to-bottom", "right-to-left"},
        {"columns of regions that agree on reading from the left", LINES, "top-to-bottom",
         nullptr, {{"right", 70, 10, 110, 400}, {"left", 10, 7, 50, 400, true}}, "left right",
         "left-to-right", "top-to-bottom", "left-to-right"},
        {"words overlapping side by side", WORDS, nullptr, nullptr,
         {{"cd", 90, 5, 190, 55}, {"ab", 10, 20, 100, 50}}, "abcd"},
        {"words of two rows", WORDS, nullptr, nullptr,
         {{"ef", 10, 70, 90, 100}, {"cd", 110, 10, 190, 40}, {"ab", 20, 10, 100, 40}}, "abcdef"},
        {"words of a line that says right to left", WORDS, nullptr, "right-to-left",
         {{"ab", 10, 10, 90, 40}, {"cd", 110, 10, 190, 40}}, "cdab"},
        {"words of a column, the lower further left", WORDS, "top-to-bottom", nullptr,
         {{"cd", 7, 60, 47, 100}, {"ab", 10, 10, 50, 50}}, "abcd", "right-to-left"},
        {"words of two columns, the left one higher", WORDS, "top-to-bottom", nullptr,
         {{"cd", 10, 7, 50, 100}, {"ab", 70, 10, 110, 100}}, "abcd", "right-to-left"},
        {"words of a column read from the bottom", WORDS, nullptr, "bottom-to-top",
         {{"cd", 10, 10, 50, 50}, {"ab", 7, 60, 47, 100}}, "abcd"},
        {"glyphs stacked in vertical text", GLYPHS, "top-to-bottom", nullptr,
         {{"b", 5, 60, 45, 100}, {"a", 10, 10, 50, 50}}, "ab"},
        {"glyphs side by side in vertical text, the lower further left", GLYPHS, "top-to-bottom",
         nullptr, {{"b", 0, 30, 30, 70}, {"a", 10, 10, 50, 50}}, "ab"},
        {"glyphs of two columns, the left one higher", GLYPHS, "top-to-bottom", nullptr,
         {{"b", 10, 7, 50, 47}, {"a", 70, 10, 110, 50}}, "ab", "right-to-left"},
        {"glyphs side by side", GLYPHS, nullptr, nullptr,
         {{"b", 60, 10, 100, 50}, {"a", 10, 12, 50, 52}}, "ab"},
        // Sharing a row is not transitive: objects that share it through others are pieces of
        // one row all the same. Here x and a share no row, b shares one with each, and x, a and b
        // are one row, read from the left.
        {"three lines in a row through the smallest", LINES, nullptr, nullptr,
         {{"x", 200, 0, 300, 20}, {"a", 100, 15, 190, 40}, {"b", 50, 15, 90, 22}}, "b a x"},
        {"three words in a row through the smallest", WORDS, nullptr, nullptr,
         {{"xx", 200, 0, 300, 20}, {"aa", 100, 15, 190, 40}, {"bb", 50, 15, 90, 22}},
         "bbaaxx"},
        {"three glyphs in a row through the smallest", GLYPHS, nullptr, nullptr,
         {{"x", 200, 0, 300, 20}, {"a", 100, 15, 190, 40}, {"b", 50, 15, 90, 22}}, "bax"},
        {"three lines in a column through the narrowest", LINES, "top-to-bottom", nullptr,
         {{"x", 0, 200, 20, 300}, {"a", 15, 100, 40, 190}, {"b", 15, 50, 22, 90}}, "b a x",
         "left-to-right"},
        {"three lines in a right-to-left row through the smallest", LINES, "right-to-left",
         nullptr, {{"x", 50, 0, 150, 20}, {"a", 160, 15, 250, 40}, {"b", 260, 15, 300, 22}},
         "b a x"},
        {"two words of one row, a low mark beside a tall word", WORDS, nullptr, nullptr,
         {{"cd", 105, 40, 115, 52}, {"ab", 10, 10, 100, 50}}, "abcd"},
        // Two rows that touch through m only, its top below that of the lower row.
        {"five lines, two rows that touch through one", LINES, nullptr, nullptr,
         {{"a1", 300, 0, 390, 20},
          {"a2", 400, 0, 490, 20},
          {"b1", 0, 14, 90, 60},
          {"b2", 100, 14, 190, 60},
          {"m", 200, 16, 290, 22}},
         "b1 b2 m a1 a2"},
        {"five words, two rows that touch through one", WORDS, nullptr, nullptr,
         {{"a1", 300, 0, 390, 20},
          {"a2", 400, 0, 490, 20},
          {"b1", 0, 14, 90, 60},
          {"b2", 100, 14, 190, 60},
          {"mm", 200, 16, 290, 22}},
         "b1b2mma1a2"},
        {"five glyphs, two rows that touch through one", GLYPHS, nullptr, nullptr,
         {{"p", 300, 0, 390, 20},
          {"q", 400, 0, 490, 20},
          {"s", 0, 14, 90, 60},
          {"t", 100, 14, 190, 60},
          {"m", 200, 16, 290, 22}},
         "stmpq"},
        // A chain of five, each sharing a row with its neighbours only.
        {"five lines in steps, each sharing a row with the next", LINES, nullptr, nullptr,
         {{"e", 400, 0, 490, 20},
          {"d", 300, 8, 390, 28},
          {"c", 200, 8, 290, 28},
          {"b", 100, 16, 190, 36},
          {"a", 0, 24, 90, 44}},
         "a b c d e"},
        // Rows that do not touch stay apart, also with a piece of the lower one reaching up.
        {"five words of two rows that do not touch", WORDS, nullptr, nullptr,
         {{"ef", 10, 60, 90, 90},
          {"gh", 100, 52, 190, 90},
          {"cd", 110, 10, 190, 40},
          {"ab", 20, 10, 100, 40},
          {"ij", 200, 62, 290, 88}},
         "abcdefghij"},
    };
    for (const Case& c : cases) {
        // The indices start in ascending order, which is the first permutation, so
        // next_permutation below passes through all of them: 2 for two pieces, 24 for four, 120
        // for five. Starting from another order would miss some.
        std::vector<std::size_t> selection(c.pieces.size());
        for (std::size_t i = 0; i < selection.size(); ++i)
            selection[i] = i;
        do {
            // The name lists the selected ids in order, so a failure message tells which
            // permutation of which case went wrong.
            std::string name = std::string(c.name) + ", selected";
            for (const std::size_t i : selection)
                name += std::string(" ") + c.pieces[i].id;
            CDocumentLayout page;
            CLayoutRegion* region = AddRegion(&page, "r", 0, 0, 1000, 1000);
            // The second region exists in every case but gets lines only from pieces marked for
            // it. Both regions cover the same area, so their position cannot influence the order
            // of the lines.
            CLayoutRegion* second = AddRegion(&page, "r2", 0, 0, 1000, 1000);
            // An attribute is set only when the case names a value; setting an empty string
            // instead would be a different input.
            const auto set = [](CLayoutRegion* target, const char* direction, const char* order) {
                if (direction != nullptr)
                    TextRegionInfoOf(target)->SetReadingDirection(CUniString(direction));
                if (order != nullptr)
                    TextRegionInfoOf(target)->SetTextLineOrder(CUniString(order));
            };
            set(region, c.regionDirection, c.lineOrder);
            set(second, c.secondDirection, c.secondLineOrder);
            CTextLine* line = nullptr;
            CWord* word = nullptr;
            // Words and glyphs share one parent that covers the whole area, and the direction of a
            // line goes to that parent. In the line cases each merged line gets it instead,
            // further down.
            if (c.level != LINES) {
                line = AddLine(region, "l", 0, 0, 1000, 1000);
                if (c.lineDirection != nullptr)
                    line->SetReadingDirection(CUniString(c.lineDirection));
                if (c.level == GLYPHS)
                    word = AddWord(line, "w", 0, 0, 1000, 1000);
            }
            std::vector<CRegion*> objects;
            for (const Piece& piece : c.pieces) {
                CRegion* object = nullptr;
                if (c.level == LINES) {
                    CTextLine* added = AddLine(piece.second ? second : region, piece.id, piece.x1,
                                               piece.y1, piece.x2, piece.y2);
                    if (c.lineDirection != nullptr)
                        added->SetReadingDirection(CUniString(c.lineDirection));
                    // The baseline runs 5 px above the bottom of the piece and as wide as the
                    // piece. The line upper from 100,10 to 900,60 gets one from 100,55 to 900,55.
                    // Since it follows from the piece's own box, it shows later whose baseline
                    // survived.
                    auto* baseline = new CPointList;
                    baseline->AddPoint(piece.x1, piece.y2 - 5);
                    baseline->AddPoint(piece.x2, piece.y2 - 5);
                    added->SetBaseline(baseline);
                    object = added;
                } else if (c.level == WORDS) {
                    object = AddWord(line, piece.id, piece.x1, piece.y1, piece.x2, piece.y2);
                } else {
                    object = AddGlyph(word, piece.id, piece.x1, piece.y1, piece.x2, piece.y2);
                }
                dynamic_cast<CTextContent*>(object)->SetTextUnicode(CUniString(piece.id));
                objects.push_back(object);
            }
            // The objects are created in table order in each round, and just the order of
            // selection varies. Whatever changes between two rounds of a case must therefore come
            // from the selection.
            std::vector<CRegion*> selected;
            for (const std::size_t i : selection)
                selected.push_back(objects[i]);
            CTextRegionMerger merger(&page, Objects(selected));
            merger.Run();
            merger.Finish();
            const CRegion* kept = merger.GetResultRegion();
            ASSERT_NE(kept, nullptr) << name;
            // The kept object must be the one whose text comes first. From "abcdef" the words give
            // "ab", from "bax" the glyphs give "b", and from "first second below" the lines give
            // "first", the part up to the first space.
            const std::string merged = c.merged;
            const std::string keptId = c.level == WORDS || c.level == GLYPHS
                                           ? merged.substr(0, c.level == WORDS ? 2 : 1)
                                           : merged.substr(0, merged.find(' '));
            EXPECT_EQ(kept->GetId().toStdString(), keptId) << name;
            EXPECT_EQ(Text(dynamic_cast<const CTextContent*>(kept)), merged) << name;
            if (c.level == LINES) {
                // The result of the search is used without a check for the end, so the merged text
                // of a line case must begin with the id of one of its pieces.
                const Piece& own = *std::find_if(c.pieces.begin(), c.pieces.end(),
                                                 [&](const Piece& p) { return keptId == p.id; });
                const CPointList* baseline = static_cast<const CTextLine*>(kept)->GetBaseline();
                ASSERT_NE(baseline, nullptr) << name;
                // The start point identifies the baseline as the kept line's own: it was neither
                // replaced by that of another piece nor extended to the left.
                EXPECT_EQ(baseline->GetHeadPoint()->x, own.x1) << name;
                EXPECT_EQ(baseline->GetHeadPoint()->y, own.y2 - 5) << name;
                // The kept line stays in its own region, also when lines of two regions are
                // merged. Counting both regions together shows that the other lines are gone,
                // wherever they were.
                EXPECT_EQ(kept->GetParent(), own.second ? second : region) << name;
                EXPECT_EQ(TextRegionInfoOf(region)->GetTextLineCount()
                              + TextRegionInfoOf(second)->GetTextLineCount(),
                          1)
                    << name;
            }
        } while (std::next_permutation(selection.begin(), selection.end()));
    }
}

TEST_F(MergerPage, AStoppedSameLevelMergeChangesNothing)
{
    // The box is taken before the merge, because the outline is one of the things that a completed
    // Run would have changed.
    const std::string box = Box(left);
    StoppedMerger merger(&layout, Objects({left, right}));
    merger.RunStopped();
    EXPECT_FALSE(merger.IsSuccess());
    // Finish is called after the stopped run as well, since it is the step that moves words and
    // removes lines. After a run without success it must leave the page alone, so all four levels
    // of evidence are checked: outline, text, words and lines.
    merger.Finish();
    EXPECT_EQ(Box(left), box);
    EXPECT_EQ(Text(left), "left");
    EXPECT_EQ(left->GetWordCount(), 2);
    EXPECT_EQ(right->GetWordCount(), 1);
    EXPECT_EQ(Info(r1)->GetTextLineCount(), 2);
}

TEST_F(MergerPage, CreateParentOfTheOnlyLinesOfARegion)
{
    // Both settings run on a page of their own, since the first merge already empties the region.
    for (bool deleteEmptied : {false, true}) {
        CDocumentLayout page;
        CLayoutRegion* old = AddRegion(&page, "old", 0, 0, 400, 100);
        // The line a is created and selected first but lies lower on the page, from 50 to 80, than
        // b, from 10 to 40. Its text "second" tells where it belongs in the reading.
        CTextLine* a = AddLine(old, "a", 10, 50, 190, 80);
        CTextLine* b = AddLine(old, "b", 10, 10, 190, 40);
        a->SetTextUnicode("second");
        b->SetTextUnicode("first");
        // The longer argument list selects the mode that puts the objects under a new parent. The
        // last argument decides whether a region left without lines is removed from the page.
        CTextRegionMerger merger(&page, Objects({a, b}), false, false, deleteEmptied);
        // In this mode the page is complete after Run, and the checks below need no Finish.
        merger.Run();
        ASSERT_TRUE(merger.IsSuccess());
        EXPECT_TRUE(merger.IsMergeModeCreateParent());

        // The new region is added behind the existing ones, so the last index finds it whether or
        // not the old region was deleted.
        CLayoutRegion* created = page.GetRegion(page.GetRegionCount() - 1);
        ASSERT_NE(created, old);
        ASSERT_NE(Info(created), nullptr);
        EXPECT_EQ(Box(created), "10,10 190,80");
        ASSERT_EQ(Info(created)->GetTextLineCount(), 2);
        // The lines are stored as a, b, but the text of the region reads b first because it stands
        // higher. Storage order and reading order need not agree.
        EXPECT_EQ(Info(created)->GetTextLine(0), a);
        EXPECT_EQ(a->GetParent(), created);
        EXPECT_EQ(Text(Info(created)), "first\r\nsecond");
        // A deleted region is no longer there to report. One that stays is left empty, and the
        // merger then gives its id so that the caller can deal with it.
        if (deleteEmptied) {
            EXPECT_EQ(page.GetRegionById("old"), nullptr);
            EXPECT_FALSE(merger.HasEmptyParentRegions());
        } else {
            EXPECT_EQ(page.GetRegionById("old"), old);
            EXPECT_EQ(Info(old)->GetTextLineCount(), 0);
            EXPECT_TRUE(merger.HasEmptyParentRegions());
            EXPECT_EQ(merger.GetEmptyParentRegionIds().toStdString(), "old");
        }
    }
}

TEST_F(MergerPage, CreateParentOfWordsOutsideEveryRegionGoesToTheTemporaryRegion)
{
    // These two hold objects that have no proper parent. Both are fetched before the merge so that
    // the new line can be told apart from the temporary one.
    CLayoutRegion* temporary = layout.GetTempTextRegion();
    CTextLine* holder = layout.GetTempTextLine();
    CWord* a = AddWord(holder, "a", 500, 500, 540, 520);
    CWord* b = AddWord(holder, "b", 560, 500, 600, 520);
    CTextRegionMerger merger(&layout, Objects({a, b}), false, false, false);
    merger.Run();
    ASSERT_TRUE(merger.IsSuccess());
    CTextLine* created = dynamic_cast<CTextLine*>(a->GetParent());
    // The words must end up in a new line and not simply stay where they were. That line needs a
    // parent too, and since the words belong to no regular region, it is the temporary one. Its
    // box joins 500 to 540 and 560 to 600.
    ASSERT_NE(created, nullptr);
    EXPECT_NE(created, holder);
    EXPECT_EQ(created->GetParent(), temporary);
    EXPECT_EQ(Box(created), "500,500 600,520");
    // The temporary line is no parent to report.
    EXPECT_FALSE(merger.HasEmptyParentRegions());
}

// The temporary line that holds the words of a deleted line is selectable like any line, but it
// stays where it is: in a regular region it would read back as the temporary line again.
TEST_F(MergerPage, TheTemporaryLineStaysOutOfBothModes)
{
    CLayoutRegion* temporary = layout.GetTempTextRegion();
    CTextLine* holder = layout.GetTempTextLine();
    // Deleting the line with this setting does not delete its words but moves them to the
    // temporary line, as the next check makes sure. The pointer left must not be used from here
    // on.
    layout.DeleteRegion(left, true);
    ASSERT_EQ(le->GetParent(), holder);
    // The number is kept to show at the end that neither merge took a word out of the temporary
    // line.
    const int held = holder->GetWordCount();

    // Although it is selected, the temporary line is passed over: only lower moves to a new
    // region, whose box is exactly that of lower. The merge as a whole still succeeds.
    CTextRegionMerger parent(&layout, Objects({holder, lower}), false, false, false);
    parent.Run();
    ASSERT_TRUE(parent.IsSuccess());
    EXPECT_EQ(holder->GetParent(), temporary);
    EXPECT_NE(lower->GetParent(), r2);
    EXPECT_EQ(Box(lower->GetParent()), Box(lower));

    // The same holds for merging on one level. With the temporary line left out, right remains as
    // the only object, becomes the result and keeps its box.
    CTextRegionMerger sameLevel(&layout, Objects({holder, right}));
    sameLevel.Run();
    sameLevel.Finish();
    EXPECT_EQ(sameLevel.GetResultRegion(), right);
    EXPECT_EQ(Box(right), "210,10 390,40");
    EXPECT_EQ(holder->GetParent(), temporary);
    EXPECT_EQ(holder->GetWordCount(), held);
}

TEST_F(MergerPage, CreateParentOfGlyphsAdjustsTheOldParent)
{
    // The last glyph loses its text so that the text of the old word cannot be put together from
    // its glyphs after the merge, which is what leads to the warning checked at the end.
    glyphs[4]->SetTextUnicode("");
    CTextRegionMerger merger(&layout, Objects({glyphs[0], glyphs[1]}), true, true, true);
    merger.Run();
    ASSERT_TRUE(merger.IsSuccess());
    CWord* created = dynamic_cast<CWord*>(glyphs[0]->GetParent());
    ASSERT_NE(created, nullptr);
    // The new word becomes a sibling of the old one in the same line. It covers r and i, from 210
    // to 276, and its text "ri" comes from these two glyphs.
    EXPECT_EQ(created->GetParent(), right);
    EXPECT_EQ(Text(created), "ri");
    EXPECT_EQ(Box(created), "210,10 276,40");
    // The old word keeps g, h and t: its outline shrinks to them; its text cannot be assembled
    // since t has none.
    EXPECT_EQ(rightWord->GetGlyphCount(), 3);
    // The left edge is that of g at 210 + 72 = 282, the right edge that of t at 384. Before the
    // merge the word reached from 210 to 390.
    EXPECT_EQ(Box(rightWord), "282,10 384,40");
    EXPECT_EQ(Text(rightWord), "right");
    // The message is compared literally, with the line break in front and the id of the word. A
    // change to its wording or layout in the merger has to be repeated here.
    EXPECT_EQ(merger.GetWarning().toStdString(),
              "\nWord rw:\nAt least one glyph of the word has no text content.");
}

TEST_F(MergerPage, MergesWithoutAParentLevelOutlineOrCommonLevelFail)
{
    // There is no level above a region that could hold a new parent, so the merge fails and the
    // page still has its two regions.
    CTextRegionMerger regions(&layout, Objects({r1, r2}), false, false, false);
    regions.Run();
    EXPECT_FALSE(regions.IsSuccess());
    EXPECT_EQ(layout.GetRegionCount(), 2);

    // A word and a glyph need parents of different kinds, and neither can be merged into the
    // other. Both modes must refuse them.
    CTextRegionMerger mixed(&layout, Objects({ft, glyphs[0]}), false, false, false);
    mixed.Run();
    EXPECT_FALSE(mixed.IsSuccess());
    CTextRegionMerger mixedSameLevel(&layout, Objects({ft, glyphs[0]}));
    mixedSameLevel.Run();
    mixedSameLevel.Finish();
    EXPECT_FALSE(mixedSameLevel.IsSuccess());
    // The checks follow both failed merges, so they also cover the call of Finish after the second
    // one: parents and outline are as they were in SetUp.
    EXPECT_EQ(ft->GetParent(), left);
    EXPECT_EQ(glyphs[0]->GetParent(), rightWord);
    EXPECT_EQ(Box(ft), "110,10 190,40");

    // Here the objects would be a valid choice, which leaves the stop signal as the only reason to
    // fail. The line must still belong to its old region, as this mode would otherwise have moved
    // it during the run.
    StoppedMerger stopped(&layout, Objects({left, right}), false, false, false);
    stopped.RunStopped();
    EXPECT_FALSE(stopped.IsSuccess());
    EXPECT_EQ(left->GetParent(), r1);
}

} // namespace

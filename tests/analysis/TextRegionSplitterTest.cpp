// The text region splitter and its follow-up step on a small page with ink: splits of a line, a
// word and a glyph, with whole components and with the page's pixels, and the splits that must
// leave the page as it was.

#include "analysis/TextRegionSplitter.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentChangeListener.h"
#include "layout/PageBuilderSupport.h"
#include "layout/Relation.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

using namespace Ostrel;
using namespace Ostrel::PageBuilder;

namespace {

// Cuts a text line, word or glyph in two with CTextRegionSplitter and checks what
// ReassignChildRegionsAfterSplit makes of the result. The SplitPage fixture builds a small layout
// tree and the ink under it, and gtest makes a fresh one for each test. A test gives a splitter a
// level and a cut, calls Run() and then hands the same splitter to the follow-up step, after a
// failed run too, because that step also puts the page back. Successful splits are checked piece
// by piece through Box, Children and Text; unsuccessful ones by comparing Snapshot strings taken
// before and after.
const char* const LINE_NOT_SPLIT = "The textline has not been split. This can happen if one split "
                                   "part contains no connected components.";
// The three messages are compared in full with GetMessage(), so a change of wording in the
// splitter has to be made here as well. They differ from one another only in the noun.
const char* const WORD_NOT_SPLIT = "The word has not been split. This can happen if one split "
                                   "part contains no connected components.";
const char* const GLYPH_NOT_SPLIT = "The glyph has not been split. This can happen if one split "
                                    "part contains no connected components.";

// A vertical split line at x from y1 down to y2.
std::unique_ptr<std::vector<CRegionPoint>> Cut(int x, int y1, int y2)
{
    // The splitter takes the line over, so a test that runs two splitters makes a cut for each.
    auto line = std::make_unique<std::vector<CRegionPoint>>();
    line->emplace_back(x, y1);
    line->emplace_back(x, y2);
    return line;
}

// The corners of the bounding box as "x1,y1 x2,y2", so that an expected box can be written as one
// literal and a mismatch is readable in the test output.
std::string Box(const CRegion* object)
{
    const CRegionPointList* outline = object->GetCoords();
    return std::to_string(outline->GetBBX1()) + "," + std::to_string(outline->GetBBY1()) + " "
           + std::to_string(outline->GetBBX2()) + "," + std::to_string(outline->GetBBY2());
}

// The direct children in page order: lines of a text region, words of a line, glyphs of a word. An
// object of another kind, such as a glyph or an image region, gives an empty list, which ends the
// recursion in Snapshot. Temporary children are not filtered out here. The pointers are borrowed
// and must not be used once the object has been removed from the page.
std::vector<CRegion*> Children(CRegion* object)
{
    std::vector<CRegion*> children;
    if (CTextRegionInfo* info = TextRegionInfoOf(object)) {
        for (int i = 0; i < info->GetTextLineCount(); ++i)
            children.push_back(info->GetTextLine(i));
    } else if (auto* line = dynamic_cast<CTextLine*>(object)) {
        for (int i = 0; i < line->GetWordCount(); ++i)
            children.push_back(line->GetWord(i));
    } else if (auto* word = dynamic_cast<CWord*>(object)) {
        for (int i = 0; i < word->GetGlyphCount(); ++i)
            children.push_back(word->GetGlyph(i));
    }
    return children;
}

std::vector<std::string> ChildIds(CRegion* object)
{
    std::vector<std::string> ids;
    for (CRegion* child : Children(object))
        ids.push_back(Name(child));
    return ids;
}

// A region's text is reached through its text region info, that of lines, words and glyphs through
// CTextContent. An object with neither gives an empty string, so Snapshot can also pass over an
// image region.
std::string Text(CRegion* object)
{
    if (CTextRegionInfo* info = TextRegionInfoOf(object))
        return info->GetTextUnicode().toStdString();
    const auto* content = dynamic_cast<CTextContent*>(object);
    return content != nullptr ? content->GetTextUnicode().toStdString() : "";
}

// Every object of the page but the temporary ones: id, box, text and children, depth first.
std::string Snapshot(CRegion* object)
{
    // Glyph g1 of the fixture, for example, becomes g1[20,15 70,45]'a'(). Outlines enter by their
    // bounding box alone, and custom fields and relations are not part of the string.
    std::string text = Name(object) + "[" + Box(object) + "]'" + Text(object) + "'(";
    for (CRegion* child : Children(object)) {
        // A run may leave temporary objects behind, such as the layout's temporary text line. They
        // are no part of the page's content, and counting them would make a page that was properly
        // put back look changed.
        if (!child->IsTemporary())
            text += Snapshot(child) + " ";
    }
    return text + ")";
}

std::string Snapshot(const CDocumentLayout& layout)
{
    std::string text;
    for (int i = 0; i < layout.GetRegionCount(); ++i) {
        if (!layout.GetRegion(i)->IsTemporary())
            text += Snapshot(layout.GetRegion(i)) + "\n";
    }
    return text;
}

// A page of 300 x 200 pixels. Text region r1 (0,0)-(299,99) holds line "L" (10,10)-(289,50)
// with the words "w1" (glyphs "g1", "g2") and "w2" (one glyph "g3"). Ink: a under g1, b under
// g2, c1 and c2 under g3. Text region "empty" (0,100)-(299,199) has no lines; its ink is e1 and
// e2.
class SplitPage : public testing::Test
{
protected:
    void SetUp() override
    {
        // The outlines are wider than the ink under them: g1 spans x 20 to 70, its ink 25 to 60.
        // An expected box therefore shows whether a piece was fitted to the ink or merely cut from
        // the old outline.
        r1 = AddRegion(&layout, "r1", 0, 0, 299, 99);
        line = AddLine(r1, "L", 10, 10, 289, 50);
        line->SetTextUnicode("ab cd");
        w1 = AddWord(line, "w1", 20, 15, 130, 45);
        w1->SetTextUnicode("ab");
        AddGlyph(w1, "g1", 20, 15, 70, 45)->SetTextUnicode("a");
        AddGlyph(w1, "g2", 75, 15, 130, 45)->SetTextUnicode("b");
        w2 = AddWord(line, "w2", 160, 15, 270, 45);
        w2->SetTextUnicode("cd");
        AddGlyph(w2, "g3", 160, 15, 270, 45)->SetTextUnicode("cd");
        empty = AddRegion(&layout, "empty", 0, 100, 299, 199);

        std::unique_ptr<COpenCvBiLevelImage> page(
            COpenCvBiLevelImage::Create(300, 200, RGBCOLOUR_WHITE));
        // Corners x1, y1, x2, y2, both ends included. Blank columns or rows separate the blobs, so
        // that each becomes one connected component. The first four lie in r1, the last two in the
        // region without lines.
        const int ink[][4] = {{25, 20, 60, 40},   {85, 20, 120, 40},  {165, 20, 205, 40},
                              {225, 20, 265, 40}, {25, 130, 60, 150}, {225, 130, 265, 150}};
        for (const auto& box : ink)
            for (int y = box[1]; y <= box[3]; ++y)
                page->DrawLine(box[0], y, box[2], y, true, false);
        // A fatal failure here keeps gtest from running the test body. The splitter is never given
        // the image itself: even the runs that use pixels have just these components to work from.
        ASSERT_TRUE(components.CreateFromImage(page.get(), false, true, 0, nullptr, nullptr));
        // The expected boxes rest on six separate blobs; if two of them merged, the splits would
        // fail for reasons that have nothing to do with the splitter.
        ASSERT_EQ(components.GetCcCount(), 6);
    }

    CDocumentLayout layout;
    CConnectedComponents components;
    CLayoutRegion* r1 = nullptr;
    CLayoutRegion* empty = nullptr;
    CTextLine* line = nullptr;
    CWord* w1 = nullptr;
    CWord* w2 = nullptr;
};

// One successful split. The splitter is not told splitId: it has to find the object from the level
// and the cut, and the test uses the id to look the object up beforehand and to see that it is
// gone afterwards.
struct SplitCase
{
    const char* name;
    int level;
    const char* splitId;
    int cutX;
    // The container's children that stay and the place of the two new ones among them, which is
    // that of the split object; then the boxes of the new ones and their children.
    std::vector<std::string> kept;
    // Index of the first new piece; the second follows directly. For the word case it is 0 with w2
    // kept, so the line's children must be first piece, second piece, w2.
    std::size_t place;
    std::string boxes[2];
    std::vector<std::string> children[2];
    // The full text of the split object, expected in both pieces, since the text is copied and not
    // divided.
    const char* text;
};

// gtest finds this overload when it prints a parameter; without it, the raw bytes of the struct
// would appear in the output.
void PrintTo(const SplitCase& split, std::ostream* out)
{
    *out << split.name;
}

// The bool of the parameter chooses between whole components (true) and the page's pixels (false).
// The cuts of these cases run between blobs, so both ways must give the same pieces.
class SplitLevel : public SplitPage, public testing::WithParamInterface<std::tuple<SplitCase, bool>>
{
protected:
    // The parent of the object to be split. It survives the split, unlike the object itself, so it
    // can still be read afterwards; the default branch serves the glyph level, where g3 sits in
    // w2.
    CRegion* Container(int level)
    {
        switch (level) {
        case CRegion::TYPE_TEXT_LINE:
            return r1;
        case CRegion::TYPE_WORD:
            return line;
        default:
            return w2;
        }
    }
};

// The two pieces stand where the split object stood among its siblings (w1 before w2) and keep
// what the user gave it besides its text.
TEST_P(SplitLevel, MakesTwoObjectsAroundTheInkAndMovesTheChildrenIntoThem)
{
    const auto& [split, useComponents] = GetParam();
    CRegion* container = Container(split.level);
    CRegion* object = layout.FindRegion(split.level, split.splitId);
    object->SetCustomField("structure {type:heading;}");
    auto* relations = new CRelations;
    // The split object is the second end of the link, so that is the end that must be turned
    // towards the pieces, while the first end stays at the empty region.
    auto* link =
        new CRelation(CRegionIdentifier(empty), CRegionIdentifier(object), CRelation::TYPE_LINK);
    link->SetId("rel1");
    link->SetCustom("caption");
    relations->AddRelation(link);
    // The layout holds the relations from here on, and the test keeps the pointer: it is read
    // again after the split, so the splitter has to change this very object and not put another in
    // its place.
    layout.SetRelations(relations);
    CTextRegionSplitter splitter(split.level, useComponents, Cut(split.cutX, 0, 99), &layout,
                                 &components);
    splitter.Run();
    ASSERT_TRUE(splitter.IsSuccess()) << splitter.GetMessage().toStdString();
    // Run() makes the pieces; this step moves the children into them. The checks of ids, children
    // and text below hold only after both.
    ReassignChildRegionsAfterSplit(&splitter);
    EXPECT_EQ(splitter.GetMessage().toStdString(), "");
    EXPECT_TRUE(splitter.IsTextCopied());
    EXPECT_FALSE(splitter.IsNotAllChildrenReassigned());
    EXPECT_EQ(layout.FindRegion(split.level, split.splitId), nullptr);

    const std::vector<CRegion*> children = Children(container);
    ASSERT_EQ(children.size(), split.kept.size() + 2);
    std::vector<std::string> kept;
    // Leaves out the two places taken by the new pieces and collects the siblings around them, in
    // order.
    for (std::size_t i = 0; i < children.size(); ++i)
        if (i < split.place || i >= split.place + 2)
            kept.push_back(Name(children[i]));
    EXPECT_EQ(kept, split.kept);
    for (int i = 0; i < 2; ++i) {
        CRegion* made = children[split.place + std::size_t(i)];
        EXPECT_EQ(Box(made), split.boxes[i]);
        EXPECT_EQ(ChildIds(made), split.children[i]);
        EXPECT_EQ(Text(made), split.text);
        EXPECT_EQ(made->GetCustomField(), "structure {type:heading;}");
        EXPECT_FALSE(made->GetCoords()->IsSynchronized());
    }
    // Which piece the link was meant for cannot be told: each keeps it, the first with its id.
    ASSERT_EQ(relations->GetSize(), 2);
    for (int i = 0; i < 2; ++i) {
        const CRelation* relation = relations->GetRelation(i);
        EXPECT_EQ(relation->GetRegion1().m_Id.toStdString(), "empty");
        EXPECT_EQ(relation->GetRegion2(),
                  CRegionIdentifier(children[split.place + std::size_t(i)]));
        EXPECT_EQ(relation->GetId().toStdString(), i == 0 ? "rel1" : "");
        EXPECT_EQ(relation->GetCustom().toStdString(), "caption");
    }
}

// Three cases times two modes give six tests. In the line case the cut at 140 passes between b,
// which ends at 120, and c1, which starts at 165, so the boxes run from 25 to 120 and from 165 to
// 265.
INSTANTIATE_TEST_SUITE_P(Levels, SplitLevel,
                         testing::Combine(testing::Values(
                                              // Between the two words of the line.
                                              SplitCase{"Line",
                                                        CRegion::TYPE_TEXT_LINE,
                                                        "L",
                                                        140,
                                                        {},
                                                        0,
                                                        {"25,20 120,40", "165,20 265,40"},
                                                        {{"w1"}, {"w2"}},
                                                        "ab cd"},
                                              // Between the two glyphs of w1.
                                              SplitCase{"Word",
                                                        CRegion::TYPE_WORD,
                                                        "w1",
                                                        72,
                                                        {"w2"},
                                                        0,
                                                        {"25,20 60,40", "85,20 120,40"},
                                                        {{"g1"}, {"g2"}},
                                                        "ab"},
                                              // Between the two blobs of ink under g3.
                                              SplitCase{"Glyph",
                                                        CRegion::TYPE_GLYPH,
                                                        "g3",
                                                        215,
                                                        {},
                                                        0,
                                                        {"165,20 205,40", "225,20 265,40"},
                                                        {{}, {}},
                                                        "cd"}),
                                          testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<SplitCase, bool>>& info) {
                             // Test names must be unique within the suite, and each case occurs
                             // twice, so the mode is added: LineWithComponents and LineWithPixels.
                             return std::string(std::get<0>(info.param).name)
                                    + (std::get<1>(info.param) ? "WithComponents" : "WithPixels");
                         });

// A cut that finds an object but does not yield two pieces with ink. Here the splitter must report
// a message, unlike the runs that end early without one.
struct FailedCase
{
    const char* name;
    int level;
    int cutX;
    int cutTop;
    int cutBottom;
    const char* message;
};

void PrintTo(const FailedCase& failed, std::ostream* out)
{
    *out << failed.name;
}

class SplitFailure : public SplitPage,
                     public testing::WithParamInterface<std::tuple<FailedCase, bool>>
{
};

// The object keeps its id, outline, text and children; the objects the run made are gone.
TEST_P(SplitFailure, LeavesThePageAsItWas)
{
    const auto& [failed, useComponents] = GetParam();
    const std::string before = Snapshot(layout);
    CTextRegionSplitter splitter(failed.level, useComponents,
                                 Cut(failed.cutX, failed.cutTop, failed.cutBottom), &layout,
                                 &components);
    splitter.Run();
    EXPECT_FALSE(splitter.IsSuccess());
    EXPECT_EQ(splitter.GetMessage().toStdString(), failed.message);
    // The follow-up step is needed after a failure as well; the page is compared only once it has
    // run.
    ReassignChildRegionsAfterSplit(&splitter);
    EXPECT_EQ(Snapshot(layout), before);
    EXPECT_FALSE(splitter.IsTextCopied());
}

// The cuts on the right lie between the last ink and the edge of the object. For the line, 280 is
// past the ink's end at 265 but short of the outline's end at 289, so the line is hit and its
// right part stays blank.
INSTANTIATE_TEST_SUITE_P(
    Cuts, SplitFailure,
    testing::Combine(
        testing::Values(
            // The piece right of the cut holds no ink.
            FailedCase{"LineSideWithoutInk", CRegion::TYPE_TEXT_LINE, 280, 0, 99, LINE_NOT_SPLIT},
            FailedCase{"WordSideWithoutInk", CRegion::TYPE_WORD, 126, 0, 99, WORD_NOT_SPLIT},
            FailedCase{"GlyphSideWithoutInk", CRegion::TYPE_GLYPH, 268, 0, 99, GLYPH_NOT_SPLIT},
            // The cut ends inside the line: one piece.
            FailedCase{"LineNotCutThrough", CRegion::TYPE_TEXT_LINE, 140, 0, 30, LINE_NOT_SPLIT},
            // The empty region gets a first line, which goes again with the failure.
            FailedCase{"EmptyRegionSideWithoutInk", CRegion::TYPE_TEXT_LINE, 290, 100, 199,
                       LINE_NOT_SPLIT}),
        testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<FailedCase, bool>>& info) {
        return std::string(std::get<0>(info.param).name)
               + (std::get<1>(info.param) ? "WithComponents" : "WithPixels");
    });

// A cut through a blob of ink: whole components cannot share it, so the glyph stays; the page's
// pixels sever it, and each piece gets the ink on its side.
TEST_F(SplitPage, CutThroughInkSeversItOnlyWithPixels)
{
    const std::string before = Snapshot(layout);
    // Blob a spans x 25 to 60, so the cut at 42 runs through it and leaves no whole component for
    // a second piece.
    CTextRegionSplitter whole(CRegion::TYPE_GLYPH, true, Cut(42, 0, 99), &layout, &components);
    whole.Run();
    EXPECT_FALSE(whole.IsSuccess());
    ReassignChildRegionsAfterSplit(&whole);
    EXPECT_EQ(Snapshot(layout), before);

    // The same page serves again, since the snapshot has just shown that the first attempt left no
    // trace.
    CTextRegionSplitter severed(CRegion::TYPE_GLYPH, false, Cut(42, 0, 99), &layout, &components);
    severed.Run();
    ASSERT_TRUE(severed.IsSuccess()) << severed.GetMessage().toStdString();
    ReassignChildRegionsAfterSplit(&severed);
    const std::vector<CRegion*> glyphs = Children(w1);
    ASSERT_EQ(glyphs.size(), 3u);
    // The column of the cut belongs to neither piece: the left one ends at 41, the right one
    // starts at 43. The pieces take the place of g1, and g2 stays last.
    EXPECT_EQ(Box(glyphs[0]), "25,20 41,40");
    EXPECT_EQ(Box(glyphs[1]), "43,20 60,40");
    EXPECT_EQ(ChildIds(w1).back(), "g2");
}

TEST_F(SplitPage, RegionWithoutLinesGetsAFirstLineThatIsSplit)
{
    // The cut runs from y 100 to 199 and so lies in the region without lines. The line made for it
    // covers e1 and e2, and the cut at 140 parts them.
    CTextRegionSplitter splitter(CRegion::TYPE_TEXT_LINE, true, Cut(140, 100, 199), &layout,
                                 &components);
    splitter.Run();
    ASSERT_TRUE(splitter.IsSuccess());
    ReassignChildRegionsAfterSplit(&splitter);
    const std::vector<CRegion*> lines = Children(empty);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Box(lines[0]), "25,130 60,150");
    EXPECT_EQ(Box(lines[1]), "225,130 265,150");
    // The region has no text, so there is none to copy to the pieces.
    EXPECT_FALSE(splitter.IsTextCopied());
}

TEST_F(SplitPage, WordWhoseCentreLiesOnTheCutStaysInTheTemporaryLine)
{
    // Its centre is (135 + 145) / 2 = 140, exactly on the cut, and no ink lies under it. The
    // centres of w1 and w2, 75 and 215, are clearly on one side.
    CWord* gap = AddWord(line, "gap", 135, 15, 145, 45);
    CTextRegionSplitter splitter(CRegion::TYPE_TEXT_LINE, true, Cut(140, 0, 99), &layout,
                                 &components);
    splitter.Run();
    ASSERT_TRUE(splitter.IsSuccess());
    ReassignChildRegionsAfterSplit(&splitter);
    EXPECT_TRUE(splitter.IsNotAllChildrenReassigned());
    // The word is not lost: it waits in the layout's temporary line, and
    // IsNotAllChildrenReassigned() tells the caller that something was left over.
    EXPECT_EQ(gap->GetParent(), layout.GetTempTextLine());
    EXPECT_EQ(w1->GetParent(), Children(r1)[0]);
    EXPECT_EQ(w2->GetParent(), Children(r1)[1]);
}

// Sends the stop signal when the first new text line is added.
class StopOnNewLine : public CDocumentChangeListener
{
public:
    explicit StopOnNewLine(CAlgorithm* algorithm) : m_Algorithm(algorithm) {}
    void DocumentRegionRemoved(CRegion*) override {}
    void DocumentLayoutDeleted(CDocumentLayout*) override {}
    void DocumentRegionAdded(CRegion* object) override
    {
        // Temporary lines are passed over, so that the signal comes with the first real piece and
        // the counter counts pieces alone.
        if (object->GetTypeId() == CRegion::TYPE_TEXT_LINE && !object->IsTemporary()) {
            ++added;
            m_Algorithm->SendStopSignal();
        }
    }
    int added = 0;

private:
    CAlgorithm* m_Algorithm;
};

TEST_F(SplitPage, StopDuringThePiecesRemovesTheLinesAlreadyMade)
{
    const std::string before = Snapshot(layout);
    CTextRegionSplitter splitter(CRegion::TYPE_TEXT_LINE, true, Cut(140, 0, 99), &layout,
                                 &components);
    // Needs the splitter's address, so it is created after it. It is taken off the layout again
    // before it goes out of scope, because the layout lives longer.
    StopOnNewLine stopper(&splitter);
    layout.AddListener(&stopper);
    splitter.Run();
    layout.RemoveListener(&stopper);
    // One added line shows that the run obeyed the signal before making the second piece. The
    // region started with one line, so two now mean that the piece is still there until the
    // follow-up step removes it.
    EXPECT_EQ(stopper.added, 1);
    EXPECT_EQ(Children(r1).size(), 2u);
    EXPECT_FALSE(splitter.IsSuccess());
    // Being stopped is no failed split, so no message is set.
    EXPECT_EQ(splitter.GetMessage().toStdString(), "");
    ReassignChildRegionsAfterSplit(&splitter);
    EXPECT_EQ(Snapshot(layout), before);
}

TEST_F(SplitPage, FollowUpStepActsOnlyOnce)
{
    CTextRegionSplitter splitter(CRegion::TYPE_TEXT_LINE, true, Cut(140, 0, 99), &layout,
                                 &components);
    splitter.Run();
    ASSERT_TRUE(splitter.IsSuccess());
    ReassignChildRegionsAfterSplit(&splitter);
    const std::string after = Snapshot(layout);
    // The same splitter still reports success; a second call must neither move children again nor
    // remove the finished pieces.
    ReassignChildRegionsAfterSplit(&splitter);
    EXPECT_EQ(Snapshot(layout), after);
}

TEST_F(SplitPage, RunsThatEndEarlySayNothingAndChangeNothing)
{
    // Added before the snapshot, so that it belongs to the page the runs must leave alone. It lies
    // right of the other regions, where the cut at 350 hits it.
    AddRegion(&layout, "image", 300, 0, 399, 99, CLayoutRegion::TYPE_IMAGE);
    const std::string before = Snapshot(layout);
    struct
    {
        const char* name;
        int level;
        int x;
        CConnectedComponents* components;
    } cases[] = {
        {"not a text region", CRegion::TYPE_TEXT_LINE, 350, &components},
        {"no word under the line", CRegion::TYPE_WORD, 150, &components},
        {"no glyph under the line", CRegion::TYPE_GLYPH, 73, &components},
        {"no components", CRegion::TYPE_TEXT_LINE, 140, nullptr},
        {"unknown level", CRegion::TYPE_LAYOUT_REGION, 140, &components},
    };
    // The cases share one layout and one snapshot. The cut at 150 falls between w1, which ends at
    // 130, and w2, which starts at 160; the one at 73 falls between g1 (to 70) and g2 (from 75).
    for (const auto& early : cases) {
        SCOPED_TRACE(early.name);
        CTextRegionSplitter splitter(early.level, true, Cut(early.x, 0, 99), &layout,
                                     early.components);
        splitter.Run();
        EXPECT_FALSE(splitter.IsSuccess());
        // An empty message sets these runs apart from a split that was tried and failed.
        EXPECT_EQ(splitter.GetMessage().toStdString(), "");
        ReassignChildRegionsAfterSplit(&splitter);
        EXPECT_EQ(Snapshot(layout), before);
    }
}

} // namespace

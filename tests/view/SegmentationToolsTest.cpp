// The detection tools: their questions, the overwritten lines or words, the cached parameter
// file, the tool that stays, the old lines that come back after a stopped run, and regions or
// lines whose outlines reach beyond the image or hold no area.

#include "EditingFixture.h"

#include "analysis/HybridTextLineSegmenter.h"
#include "document/undo/OperationHistory.h"
#include "foundation/Algorithm.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "imaging/OpenCvImage.h"
#include "view/SegmentationTools.h"

#include "geometry/RegionPointList.h"
#include "layoutfiles/WrittenPage.h"
#include "support/PointLists.h"
#include "support/TempFolder.h"

#include <QDir>

#include <future>
#include <memory>
#include <optional>

using namespace Ostrel;
using namespace Ostrel::PageBuilder;

namespace {

// Id of a boolean user setting. With the setting missing or true the detection tool stays selected
// after a run; with false the tool mode goes back to 0.
constexpr int PARAM_KEEP_DETECTION_TOOL = 13006;

// The fixture object is built anew for every test, so m_Tools starts without cached parameters.
// m_Region points at the region made in SetUp. It is stale once a test deletes that region or a
// stopped run is rolled back, so such tests look the region up in m_Layout again.
class SegmentationTools : public EditingFixture
{
protected:
    void SetUp() override
    {
        EditingFixture::SetUp();
        m_Document.SetBiLevelImage(COpenCvBiLevelImage::Create(200, 100, RGBCOLOUR_WHITE));
        // The region ends at (190, 90) inside a 200 x 100 image: a click at (100, 50) hits it, one
        // at (195, 95) misses it but is still on the image.
        m_Region = AddRegion(m_Layout, "r", 10, 10, 190, 90);
        m_View.toolMode = CSegmentationTools::TOOL_DETECT_TEXT_LINES;
    }

    CTextRegionInfo* Info() { return dynamic_cast<CTextRegionInfo*>(m_Region->GetRegionInfo()); }

    // May be called twice in one test: mkpath also succeeds when the folder is already there, and
    // the second call puts new content under the same path.
    void WriteLineParameters(const QByteArray& maxThreads)
    {
        QDir().mkpath(m_Folder.Program() + QStringLiteral("data/parameters/linesegmenter"));
        m_Folder.Write(QStringLiteral("data/parameters/linesegmenter/parameters.ini"),
                       "[main]\nMaxThreads=" + maxThreads + "\n");
    }

    // Gives -1 when no parameter has that name, which cannot be mistaken for the 1 or 2 the tests
    // write.
    static int MaxThreads(const CParameterMap* map)
    {
        for (int i = 0; i < map->GetSize(); ++i)
            if (map->Get(i)->GetName() == QStringLiteral("MaxThreads"))
                return dynamic_cast<CIntParameter*>(map->Get(i))->GetValue();
        return -1;
    }

    CSegmentationTools m_Tools{m_View, m_Document};
    CLayoutRegion* m_Region = nullptr;
};

} // namespace

TEST_F(SegmentationTools, ARegionWithoutLinesIsSegmentedWithoutAQuestion)
{
    // The call returns with the run still going, so its results can be checked only after
    // WaitIdle.
    m_Tools.OnDetectTextLines(QPoint(100, 50));
    ASSERT_TRUE(m_Document.IsAlgorithmRunning());
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(m_Prompts.Asked().empty());
    EXPECT_TRUE(m_Document.IsModified());
    EXPECT_EQ(m_Document.GetOperationHistory()->GetSize(), 1);
    // Setting 13006 true keeps the tool.
    EXPECT_EQ(m_View.toolMode, CSegmentationTools::TOOL_DETECT_TEXT_LINES);
}

TEST_F(SegmentationTools, CancellingTheOverwriteKeepsTheLinesAndRecordsNothing)
{
    AddLine(m_Region, "l1", 10, 10, 190, 40);
    // The answer has to be queued before the click, because the question is asked and answered
    // inside OnDetectTextLines.
    m_Prompts.ExpectMessage(PromptAnswer::Cancel);
    m_Tools.OnDetectTextLines(QPoint(100, 50));
    ASSERT_EQ(m_Prompts.Asked().size(), 1u);
    EXPECT_EQ(m_Prompts.Asked()[0].caption, QStringLiteral("Confirm"));
    EXPECT_EQ(m_Prompts.Asked()[0].text,
              QStringLiteral("This will overwrite the existing lines of the region.\nContinue?"));
    EXPECT_FALSE(m_Document.IsAlgorithmRunning());
    EXPECT_EQ(Info()->GetTextLineCount(), 1);
    EXPECT_EQ(m_Document.GetOperationHistory()->GetSize(), 0);

    // Outside every region nothing happens.
    m_Tools.OnDetectTextLines(QPoint(195, 95));
    EXPECT_FALSE(m_Document.IsAlgorithmRunning());
}

TEST_F(SegmentationTools, AStoppedRunBringsTheOldLinesOrWordsBack)
{
    CTextLine* first = AddLine(m_Region, "l1", 10, 10, 190, 40);
    AddLine(m_Region, "l2", 10, 50, 190, 80);
    AddWord(first, "w1", 10, 10, 90, 40);
    AddWord(first, "w2", 100, 10, 190, 40);
    // Each run removes what it replaces before it starts; the stop must put it back.
    const auto ids = [this] {
        // Lists each line's id followed by the ids of its words, so a lost, added or reordered
        // object changes the list.
        QStringList found;
        // Looked up by id on every call: the rollback of a stopped run makes the region anew, and
        // m_Region or first would then point at the old objects.
        auto* info = dynamic_cast<CTextRegionInfo*>(
            m_Layout->GetRegionById(CUniString("r"))->GetRegionInfo());
        for (int l = 0; l < info->GetTextLineCount(); ++l) {
            found << info->GetTextLine(l)->GetId();
            for (int w = 0; w < info->GetTextLine(l)->GetWordCount(); ++w)
                found << info->GetTextLine(l)->GetWord(w)->GetId();
        }
        return found;
    };
    const QStringList before = ids();
    for (const bool words : {false, true}) {
        SCOPED_TRACE(words ? "words" : "lines");
        // Both passes need an answer. The words pass finds its words only because the rollback of
        // the lines pass has put them back.
        m_Prompts.ExpectMessage(PromptAnswer::Ok);
        if (words)
            m_Tools.OnDetectWords(QPoint(100, 50));
        else
            m_Tools.OnDetectTextLines(QPoint(100, 50));
        ASSERT_TRUE(m_Document.IsAlgorithmRunning());
        // The signal only asks the run to end; the old objects can be compared once WaitIdle has
        // seen it finish.
        m_Document.GetRunningAlgorithm()->SendStopSignal();
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(ids(), before);
        EXPECT_EQ(m_Document.GetOperationHistory()->GetSize(), 0);
        EXPECT_FALSE(m_Document.IsModified());
    }
}

// The lines or words a run replaces are removed before it starts: from then on no other thread
// may read the page until the run owns it, or the backup worker could copy the region without
// them, the copy a death during the run would leave to recover.
TEST_F(SegmentationTools, ThePageIsNeverFreeWithoutWhatTheRunReplaces)
{
    CTextLine* line = AddLine(m_Region, "l1", 10, 10, 190, 40);
    AddWord(line, "w1", 10, 10, 90, 40);
    for (const bool words : {false, true}) {
        SCOPED_TRACE(words ? "words" : "lines");
        // Three states: empty means the hook never saw the start of a run, true that another
        // thread got the document, false that it was refused. The comparison with false at the end
        // therefore also fails when the hook was not reached.
        std::optional<bool> freeAtStart;
        CQuilloraDoc* document = &m_Document;
        m_Host.SetLogHook([&](const CUniString& text) {
            if (!text.startsWith(QStringLiteral("Run Algorithm")))
                return;
            // The stopped run before was rolled back, which made the page's region anew.
            auto* info = dynamic_cast<CTextRegionInfo*>(m_Layout->GetRegion(0)->GetRegionInfo());
            ASSERT_NE(info, nullptr);
            // What is gone at this moment depends on the tool: for words the line is still there
            // with 0 words, for lines the region itself has 0 lines.
            EXPECT_EQ(words ? info->GetTextLine(0)->GetWordCount() : info->GetTextLineCount(), 0);
            // The lock is tried from a second thread because the question is whether others can
            // get in. get() holds the hook until the answer is there, and a lock that was obtained
            // is given up again inside the task.
            freeAtStart =
                std::async(std::launch::async, [document] {
                    return std::unique_ptr<CSingleLock>(CQuilloraDoc::TryLockDocument(document))
                           != nullptr;
                }).get();
        });
        m_Prompts.ExpectMessage(PromptAnswer::Ok);
        if (words)
            m_Tools.OnDetectWords(QPoint(100, 50));
        else
            m_Tools.OnDetectTextLines(QPoint(100, 50));
        // The hook refers to locals of this pass, so it is taken off before they go out of scope.
        // The start has already been logged by now, within the call above.
        m_Host.SetLogHook({});
        ASSERT_TRUE(m_Document.IsAlgorithmRunning());
        m_Document.GetRunningAlgorithm()->SendStopSignal();
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(freeAtStart, false);
    }
}

TEST_F(SegmentationTools, TheParameterFileIsReadOnceAndThenCached)
{
    // Has to be written before the first detection, which is when the file is read.
    WriteLineParameters("2");
    m_Tools.OnDetectTextLines(QPoint(100, 50));
    ASSERT_TRUE(WaitIdle());
    ASSERT_NE(m_Tools.GetLineParameters(), nullptr);
    EXPECT_EQ(MaxThreads(m_Tools.GetLineParameters()), 2);

    // The file now says 1. A map that still answers 2 after another run shows that the file was
    // not read again.
    WriteLineParameters("1");
    m_Tools.OnDetectTextLines(QPoint(100, 50));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(MaxThreads(m_Tools.GetLineParameters()), 2);
}

TEST_F(SegmentationTools, TheToolStaysUnlessTheSettingIsFalse)
{
    // A missing setting is tried apart from a false one, as a missing one must count as "keep".
    m_Host.GetUserSettings()->RemoveParamWithId(PARAM_KEEP_DETECTION_TOOL, true);
    m_Tools.OnDetectTextLines(QPoint(100, 50));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(m_View.toolMode, CSegmentationTools::TOOL_DETECT_TEXT_LINES);

    m_Host.SetBoolGuiParam(PARAM_KEEP_DETECTION_TOOL, false);
    m_Tools.OnDetectWords(QPoint(100, 50));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(m_View.toolMode, 0);
}

// Page files may hold outlines beyond the image, or too thin to hold a pixel. Detection on such a
// region, or on lines of such outlines, ends, and its step gives back the page exactly.
TEST_F(SegmentationTools, OutlinesBeyondTheImageOrWithoutAreaAreSegmentedAndUndoneExactly)
{
    TestSupport::TempFolder files;
    // The written page is the measure of "exactly": two states are equal when their files have the
    // same content.
    const auto page = [this, &files] { return WrittenPage(m_Layout, files, "page.xml"); };
    // Without the fixture's region, "odd" is the one region a click can hit. m_Region must not be
    // used from here on.
    m_Layout->DeleteRegion(0, false);
    // Two rows of 14 black blocks, 8 wide and 15 high with gaps of 4: x starts at 20, 32, up to
    // 176, y at 20 and 50. This gives the segmenter ink to work on.
    for (int y = 20; y < 80; y += 30)
        for (int x = 20; x < 180; x += 12)
            for (int dy = 0; dy < 15; ++dy)
                for (int dx = 0; dx < 8; ++dx)
                    m_Document.GetBiLevelImage()->SetBlack(x + dx, y + dy);
    struct OutlineCase
    {
        const char* name;
        TestSupport::Points points;
    };
    // In the int range case each coordinate fits a 32-bit int but the width, 4000000000, does not.
    // The line and the repeated point hold no area, yet (30, 30) lies on both.
    const OutlineCase outlines[] = {
        {"beyond the right and bottom", {{150, 50}, {400, 50}, {400, 300}, {150, 300}}},
        {"beyond the left and top", {{-50, -50}, {60, -50}, {60, 60}, {-50, 60}}},
        {"over the whole int range",
         {{-2000000000, -2000000000},
          {2000000000, -2000000000},
          {2000000000, 2000000000},
          {-2000000000, 2000000000}}},
        {"a line", {{15, 30}, {185, 30}}},
        {"one point repeated", {{30, 30}, {30, 30}, {30, 30}}},
        {"crossing itself", {{15, 15}, {185, 85}, {185, 15}, {15, 85}}},
    };
    for (const OutlineCase& c : outlines) {
        for (const bool words : {false, true}) {
            for (const bool ofRegion : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (words ? ", words" : ", lines")
                             + (ofRegion ? " of the region" : " of its line"));
                // Made afresh for every pass, with a line and a word, so that both tools have
                // something to overwrite and must ask.
                CLayoutRegion* region = AddRegion(m_Layout, "odd", 10, 10, 190, 90);
                CTextLine* line = AddLine(region, "oddl", 10, 10, 190, 90);
                AddWord(line, "oddw", 20, 20, 60, 40);
                auto* outline = new CRegionPointList();
                TestSupport::Fill(*outline, c.points);
                (ofRegion ? static_cast<CRegion*>(region) : line)->SetCoords(outline);
                // Asked of the outline instead of fixed per case. When the first outline is the
                // region's, x starts at 150 and (30, 30) misses: no question, no step. When it is
                // the line's, the region keeps 10..190 and the click hits.
                const std::string before = page();
                // The click lands in the region whenever its outline holds (30, 30).
                const bool hit = region->GetCoords()->IsPointInside(30, 30, true);
                if (hit)
                    m_Prompts.ExpectMessage(PromptAnswer::Ok);
                if (words)
                    m_Tools.OnDetectWords(QPoint(30, 30));
                else
                    m_Tools.OnDetectTextLines(QPoint(30, 30));
                ASSERT_TRUE(WaitIdle());
                // Earlier passes have undone their own step, so something to undo can come only
                // from this run.
                EXPECT_EQ(m_Document.GetOperationHistory()->CanUndo(), hit);
                if (hit) {
                    ASSERT_TRUE(m_Document.GetOperationHistory()->Undo());
                }
                EXPECT_EQ(page(), before);
                // Removed by index, since the undo may have replaced the object that the local
                // pointer names.
                m_Layout->DeleteRegion(m_Layout->GetRegionCount() - 1, false);
            }
        }
    }
}

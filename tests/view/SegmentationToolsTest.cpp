// The detection tools: their questions, the overwritten lines or words, the cached parameter
// file, the tool that stays, and the old lines that come back after a stopped run.

#include "EditingFixture.h"

#include "analysis/HybridTextLineSegmenter.h"
#include "document/undo/OperationHistory.h"
#include "foundation/Algorithm.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "imaging/OpenCvImage.h"
#include "view/SegmentationTools.h"

#include <QDir>

#include <future>
#include <memory>
#include <optional>

using namespace Ostrel;
using namespace Ostrel::PageBuilder;

namespace {

constexpr int PARAM_KEEP_DETECTION_TOOL = 13006;

class SegmentationTools : public EditingFixture
{
protected:
    void SetUp() override
    {
        EditingFixture::SetUp();
        m_Document.SetBiLevelImage(COpenCvBiLevelImage::Create(200, 100, RGBCOLOUR_WHITE));
        m_Region = AddRegion(m_Layout, "r", 10, 10, 190, 90);
        m_View.toolMode = CSegmentationTools::TOOL_DETECT_TEXT_LINES;
    }

    CTextRegionInfo* Info() { return dynamic_cast<CTextRegionInfo*>(m_Region->GetRegionInfo()); }

    void WriteLineParameters(const QByteArray& maxThreads)
    {
        QDir().mkpath(m_Folder.Program() + QStringLiteral("data/parameters/linesegmenter"));
        m_Folder.Write(QStringLiteral("data/parameters/linesegmenter/parameters.ini"),
                       "[main]\nMaxThreads=" + maxThreads + "\n");
    }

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
        QStringList found;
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
        m_Prompts.ExpectMessage(PromptAnswer::Ok);
        if (words)
            m_Tools.OnDetectWords(QPoint(100, 50));
        else
            m_Tools.OnDetectTextLines(QPoint(100, 50));
        ASSERT_TRUE(m_Document.IsAlgorithmRunning());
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
        std::optional<bool> freeAtStart;
        CQuilloraDoc* document = &m_Document;
        m_Host.SetLogHook([&](const CUniString& text) {
            if (!text.startsWith(QStringLiteral("Run Algorithm")))
                return;
            EXPECT_EQ(words ? Info()->GetTextLine(0)->GetWordCount() : Info()->GetTextLineCount(),
                      0);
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
        m_Host.SetLogHook({});
        ASSERT_TRUE(m_Document.IsAlgorithmRunning());
        m_Document.GetRunningAlgorithm()->SendStopSignal();
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(freeAtStart, false);
    }
}

TEST_F(SegmentationTools, TheParameterFileIsReadOnceAndThenCached)
{
    WriteLineParameters("2");
    m_Tools.OnDetectTextLines(QPoint(100, 50));
    ASSERT_TRUE(WaitIdle());
    ASSERT_NE(m_Tools.GetLineParameters(), nullptr);
    EXPECT_EQ(MaxThreads(m_Tools.GetLineParameters()), 2);

    WriteLineParameters("1");
    m_Tools.OnDetectTextLines(QPoint(100, 50));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(MaxThreads(m_Tools.GetLineParameters()), 2);
}

TEST_F(SegmentationTools, TheToolStaysUnlessTheSettingIsFalse)
{
    m_Host.GetUserSettings()->RemoveParamWithId(PARAM_KEEP_DETECTION_TOOL, true);
    m_Tools.OnDetectTextLines(QPoint(100, 50));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(m_View.toolMode, CSegmentationTools::TOOL_DETECT_TEXT_LINES);

    m_Host.SetBoolGuiParam(PARAM_KEEP_DETECTION_TOOL, false);
    m_Tools.OnDetectWords(QPoint(100, 50));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(m_View.toolMode, 0);
}

// Whole-layout undo steps on a page that does not fit into memory any more: a copy that runs out
// is reported, and the page and its history stay as they were and usable.

#include "FailingAllocation.h"
#include "UndoFixture.h"

#include "document/undo/GenericOperation.h"

using namespace Ostrel;

namespace {

class SnapshotOutOfMemory : public UndoFixture
{
protected:
    void SetUp() override
    {
        UndoFixture::SetUp();
        for (int i = 0; i < 6; ++i)
            AddTextRegion(i * 60, 8);
    }
    void TearDown() override
    {
        FailingAllocation::FailAfter(-1);
        UndoFixture::TearDown();
    }

    // Identifiers and outlines of every region and line, in order.
    QString Signature()
    {
        QStringList parts;
        for (int i = 0; i < Layout()->GetRegionCount(); ++i) {
            CLayoutRegion* region = Layout()->GetRegion(i);
            parts << region->GetId() + QLatin1Char(':') + Points(region->GetCoords());
            CTextRegionInfo* info = TextRegionInfoOf(region);
            for (int j = 0; info && j < info->GetTextLineCount(); ++j)
                parts << info->GetTextLine(j)->GetId() + QLatin1Char(':')
                             + Points(info->GetTextLine(j)->GetCoords());
        }
        return parts.join(QLatin1Char('|'));
    }
    // A whole-layout step that deletes the first region.
    void DeleteFirstRegion()
    {
        SmartPtr<COperation> step = History()->CreateGenericOperation(CUniString("Delete"));
        Layout()->DeleteRegion(0, false);
        History()->AddOperation(step);
    }
    long AllocationsOfACopy()
    {
        return FailingAllocation::Count([this] { delete Layout()->Clone(); });
    }
    QString LastMessage() const
    {
        return m_View.messages.empty() ? QString() : QString(m_View.messages.back().text);
    }
};

// Where in the copy memory runs out, as a share of the copy's allocations.
class SnapshotRecordingOutOfMemory : public SnapshotOutOfMemory,
                                     public ::testing::WithParamInterface<double>
{
};

} // namespace

TEST_P(SnapshotRecordingOutOfMemory, IsReportedAndLeavesTheHistoryUsable)
{
    const QString untouched = Signature();
    DeleteFirstRegion();
    const CUniString description("Merge regions");
    const long recording =
        FailingAllocation::Count([&] { History()->CreateGenericOperation(description); });

    FailingAllocation::FailAfter(static_cast<long>(recording * GetParam()));
    SmartPtr<COperation> step;
    ASSERT_NO_THROW(step = History()->CreateGenericOperation(description));
    FailingAllocation::FailAfter(-1);
    EXPECT_FALSE(step->IsRecorded());
    Layout()->DeleteRegion(0, false);
    History()->AddOperation(step);
    const QString unrecorded = Signature();

    EXPECT_EQ(History()->GetSize(), 1);
    EXPECT_EQ(LastMessage(),
              "Not enough memory to record the step: Merge regions cannot be undone");
    EXPECT_EQ(m_View.messages.back().alarm, MessageAlarm::Yes);
    EXPECT_TRUE(History()->IsLayoutChangedSinceSave());
    // The earlier step still goes back, and its redo brings back the page as it was.
    ASSERT_TRUE(History()->Undo());
    EXPECT_EQ(Signature(), untouched);
    ASSERT_TRUE(History()->Redo());
    EXPECT_EQ(Signature(), unrecorded);
}

INSTANTIATE_TEST_SUITE_P(EarlyHalfWayAndLate, SnapshotRecordingOutOfMemory,
                         ::testing::Values(0.05, 0.3, 0.5, 0.95));

TEST_F(SnapshotOutOfMemory, AnUndoThatCannotCopyThePageChangesNothingAndCanBeTriedAgain)
{
    const QString before = Signature();
    DeleteFirstRegion();
    const QString after = Signature();

    FailingAllocation::FailAfter(AllocationsOfACopy() / 2);
    EXPECT_FALSE(History()->Undo());
    FailingAllocation::FailAfter(-1);
    EXPECT_EQ(Signature(), after);
    EXPECT_EQ(LastMessage(), "Not enough memory to undo: Delete");
    EXPECT_TRUE(History()->CanUndo());

    ASSERT_TRUE(History()->Undo());
    EXPECT_EQ(Signature(), before);
    ASSERT_TRUE(History()->Redo());
    EXPECT_EQ(Signature(), after);
}

TEST_F(SnapshotOutOfMemory, RunningOutWhileRestoringPutsBackThePageOfBefore)
{
    const QString before = Signature();
    DeleteFirstRegion();
    const QString after = Signature();
    // The allocations of an undo and of a redo, measured on the same states.
    const long copy = AllocationsOfACopy();
    const long undo = FailingAllocation::Count([this] { ASSERT_TRUE(History()->Undo()); });
    const long redo = FailingAllocation::Count([this] { ASSERT_TRUE(History()->Redo()); });
    ASSERT_GT(undo, copy);

    // Past the copy of the current page: inside the restore.
    FailingAllocation::FailAfter(copy + (undo - copy) / 2);
    EXPECT_FALSE(History()->Undo());
    FailingAllocation::FailAfter(-1);
    EXPECT_EQ(Signature(), after);
    EXPECT_EQ(LastMessage(), "Not enough memory to undo: Delete");
    ASSERT_TRUE(History()->Undo());
    EXPECT_EQ(Signature(), before);

    FailingAllocation::FailAfter(redo / 2);
    EXPECT_FALSE(History()->Redo());
    FailingAllocation::FailAfter(-1);
    EXPECT_EQ(Signature(), before);
    EXPECT_EQ(LastMessage(), "Not enough memory to redo: Delete");
    ASSERT_TRUE(History()->Redo());
    EXPECT_EQ(Signature(), after);
    ASSERT_TRUE(History()->Undo());
    EXPECT_EQ(Signature(), before);
}

// A copy into a page that runs out at any point frees what it made: the page can be emptied and
// filled again, and the second copy keeps every identifier.
TEST_F(SnapshotOutOfMemory, AHalfCopyCanBeEmptiedAndFilledAgain)
{
    CDocumentLayout measured;
    const long copy = FailingAllocation::Count([&] { measured.CopyFrom(Layout()); });
    for (long failing = 0; failing < copy; ++failing) {
        SCOPED_TRACE(failing);
        CDocumentLayout target;
        bool ranOut = false;
        FailingAllocation::FailAfter(failing);
        try {
            target.CopyFrom(Layout());
        } catch (const std::bad_alloc&) {
            ranOut = true;
        }
        FailingAllocation::FailAfter(-1);
        ASSERT_TRUE(ranOut);
        CGenericOperation::EmptyLayout(&target);
        target.CopyFrom(Layout());
        ASSERT_EQ(target.GetRegionCount(), Layout()->GetRegionCount());
        for (int i = 0; i < Layout()->GetRegionCount(); ++i) {
            CTextRegionInfo* info = TextRegionInfoOf(Layout()->GetRegion(i));
            CTextRegionInfo* copied = TextRegionInfoOf(target.GetRegion(i));
            ASSERT_EQ(target.GetRegion(i)->GetId(), Layout()->GetRegion(i)->GetId());
            for (int j = 0; j < info->GetTextLineCount(); ++j)
                ASSERT_EQ(copied->GetTextLine(j)->GetId(), info->GetTextLine(j)->GetId());
        }
    }
}

// Black-and-white image steps on an image that no longer fits into memory twice: the image
// library tells that with its own exception, which must not end the program. Recording is refused
// with the note of a layout step; an undo or redo that runs out at any of its copies is refused,
// leaves the image as it was and can be tried again.
TEST_F(SnapshotOutOfMemory, ImageStepsThatRunOutAreRefusedAndLeaveTheImage)
{
    m_Document.SetBiLevelImage(COpenCvBiLevelImage::Create(64, 32, RGBCOLOUR_WHITE));
    History()->MarkBiLevelImageSaved();
    const auto pixels = [this] { return m_Document.GetBiLevelImage()->GetMat().clone(); };
    const auto same = [](const cv::Mat& a, const cv::Mat& b) {
        return a.size() == b.size() && cv::countNonZero(a != b) == 0;
    };

    FailingAllocation::FailImageAfter(0);
    SmartPtr<COperation> unrecorded;
    ASSERT_NO_THROW(unrecorded = History()->CreateModifyBinaryImageOperation());
    FailingAllocation::FailImageAfter(-1);
    EXPECT_FALSE(unrecorded->IsRecorded());
    m_Document.GetBiLevelImage()->SetBlack(1, 1);
    History()->AddOperation(unrecorded);
    EXPECT_EQ(History()->GetSize(), 0);
    EXPECT_EQ(LastMessage(), "Not enough memory to record the step: Modified black-and-white "
                             "image cannot be undone");
    EXPECT_TRUE(History()->IsBiLevelImageChangedSinceSave());

    const cv::Mat before = pixels();
    History()->AddModifyBinaryImageOperation();
    m_Document.GetBiLevelImage()->SetBlack(2, 2);
    const cv::Mat after = pixels();
    const long undo = FailingAllocation::CountImages([this] { ASSERT_TRUE(History()->Undo()); });
    const long redo = FailingAllocation::CountImages([this] { ASSERT_TRUE(History()->Redo()); });
    ASSERT_GE(undo, 2); // the state to redo to and the image put back
    ASSERT_GE(redo, 1);
    for (const bool undoing : {true, false}) {
        for (long failing = 0; failing < (undoing ? undo : redo); ++failing) {
            SCOPED_TRACE(testing::Message() << (undoing ? "undo " : "redo ") << failing);
            const COpenCvImage* shown = m_Document.GetBiLevelImage();
            FailingAllocation::FailImageAfter(failing);
            EXPECT_FALSE(undoing ? History()->Undo() : History()->Redo());
            FailingAllocation::FailImageAfter(-1);
            EXPECT_EQ(m_Document.GetBiLevelImage(), shown);
            EXPECT_TRUE(same(pixels(), undoing ? after : before));
            EXPECT_EQ(LastMessage(), undoing ? "Not enough memory to undo: Modified "
                                               "black-and-white image"
                                             : "Not enough memory to redo: Modified "
                                               "black-and-white image");
        }
        if (undoing) {
            ASSERT_TRUE(History()->Undo());
            EXPECT_TRUE(same(pixels(), before));
        }
    }
    ASSERT_TRUE(History()->Redo());
    EXPECT_TRUE(same(pixels(), after));
}

// A redone image step lets go of the copy its redo was made from: the next undo copies the image
// of that moment again, so that a page undone and redone step by step keeps one copy per step.
TEST_F(SnapshotOutOfMemory, ARedoneImageStepKeepsNoSecondCopy)
{
    m_Document.SetBiLevelImage(COpenCvBiLevelImage::Create(64, 32, RGBCOLOUR_WHITE));
    History()->AddModifyBinaryImageOperation();
    COperation* step = History()->GetCurrentOperation();
    m_Document.GetBiLevelImage()->SetBlack(2, 2);

    const auto pixel = [this] { return m_Document.GetBiLevelImage()->GetMat().at<uchar>(2, 2); };
    const uchar drawn = pixel();

    ASSERT_TRUE(History()->Undo());
    EXPECT_NE(step->GetCounterpart(), nullptr);
    const uchar blank = pixel();
    ASSERT_NE(blank, drawn);
    ASSERT_TRUE(History()->Redo());
    EXPECT_EQ(step->GetCounterpart(), nullptr);
    EXPECT_EQ(pixel(), drawn);
    ASSERT_TRUE(History()->Undo());
    EXPECT_EQ(pixel(), blank);
    ASSERT_TRUE(History()->Redo());
    EXPECT_EQ(pixel(), drawn);
}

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

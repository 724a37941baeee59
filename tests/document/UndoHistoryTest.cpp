// The undo history: order, bound, merging of drags, failed steps, messages and listeners.

#include "document/undo/BaselineOperation.h"
#include "document/undo/Operation.h"
#include "document/undo/PolygonOperation.h"
#include "document/undo/UndoRedoListener.h"

#include "UndoFixture.h"

using namespace Ostrel;

namespace {

// A step that only records its undos and redos in a shared journal.
class JournalOperation : public COperation
{
public:
    JournalOperation(COperationHistory* history, QString name, QStringList* journal)
        : COperation(history, false), m_Name(std::move(name)), m_Journal(journal)
    {
    }
    bool Undo() override
    {
        *m_Journal << QStringLiteral("undo ") + m_Name;
        return true;
    }
    bool Redo() override
    {
        *m_Journal << QStringLiteral("redo ") + m_Name;
        return true;
    }
    CUniString GetDescription() const override { return CUniString(m_Name); }

private:
    QString m_Name;
    QStringList* m_Journal;
};

class CountingListener : public CUndoRedoListener
{
public:
    void UndoRedoPerformed(COperation* operation) override { seen.push_back(operation); }
    std::vector<COperation*> seen;
};

} // namespace

class UndoHistoryTest : public UndoFixture
{
protected:
    void Add(COperationHistory& history, const QString& name)
    {
        history.AddOperation(
            SmartPtr<COperation>(new JournalOperation(&history, name, &m_Journal)));
    }
    static QString Current(const COperationHistory& history)
    {
        COperation* current = history.GetCurrentOperation();
        return current ? QString(current->GetDescription()) : QStringLiteral("-");
    }
    QStringList m_Journal;
};

TEST_F(UndoHistoryTest, LimitThreeKeepsTheNewestAndAddingDropsTheRedoPart)
{
    COperationHistory history(3, &m_Document);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_FALSE(history.Undo());
    EXPECT_FALSE(history.Redo());

    for (const char* name : {"A", "B", "C", "D"})
        Add(history, name);
    EXPECT_EQ(history.GetSize(), 3);
    EXPECT_EQ(Current(history), "D");

    ASSERT_TRUE(history.Undo());
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(Current(history), "B");
    EXPECT_EQ(m_Journal, QStringList({"undo D", "undo C"}));

    Add(history, "E");
    EXPECT_EQ(history.GetSize(), 2);
    EXPECT_EQ(Current(history), "E");
    EXPECT_FALSE(history.CanRedo());

    ASSERT_TRUE(history.Undo());
    ASSERT_TRUE(history.Undo());
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.Undo());
    EXPECT_TRUE(history.CanRedo());
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(m_Journal.last(), "redo B");
    ASSERT_TRUE(history.Undo());

    Add(history, "F");
    EXPECT_EQ(history.GetSize(), 1);
    EXPECT_EQ(Current(history), "F");
}

TEST_F(UndoHistoryTest, DepthZeroRecordsNothing)
{
    COperationHistory history(0, &m_Document);
    Add(history, "A");
    EXPECT_EQ(history.GetSize(), 0);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.Undo());
    EXPECT_TRUE(m_Journal.isEmpty());
}

TEST_F(UndoHistoryTest, DragsMergeOnlyWithTheSameNonZeroActionIdAndClass)
{
    CLayoutRegion* region = AddTextRegion(0, 1);
    CTextLine* line = TextRegionInfoOf(region)->GetTextLine(0);
    struct Case
    {
        const char* name;
        int firstId;
        bool secondIsBaseline;
        int secondId;
        int steps;
    };
    const Case cases[] = {
        {"same id", 7, false, 7, 1},
        {"id 0", 0, false, 0, 2},
        {"other id", 7, false, 8, 2},
        {"baseline after polygon", 7, true, 7, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COperationHistory history(10, &m_Document);
        history.AddPolygonOperation(region, c.firstId, CUniString("Move polygon point"));
        if (c.secondIsBaseline)
            history.AddBaselineOperation(line, c.secondId, CUniString("Move baseline point"));
        else
            history.AddPolygonOperation(region, c.secondId, CUniString("Move polygon point"));
        EXPECT_EQ(history.GetSize(), c.steps);
    }
}

TEST_F(UndoHistoryTest, OneDragIsOneStepThatRestoresTheOutlineFromBeforeTheDrag)
{
    CLayoutRegion* region = AddTextRegion(0, 0);
    const QString before = Points(region->GetCoords());
    for (int move = 1; move <= 5; ++move) {
        History()->AddPolygonOperation(region, 42, CUniString("Move polygon point"));
        region->GetCoords()->GetHeadPoint()->SetXY(move, move);
    }
    EXPECT_EQ(History()->GetSize(), 1);
    ASSERT_TRUE(History()->Undo());
    EXPECT_EQ(Points(region->GetCoords()), before);
    ASSERT_TRUE(History()->Redo());
    EXPECT_EQ(Points(region->GetCoords()).left(3), "5,5");
}

TEST_F(UndoHistoryTest, UndoShowsItsMessageAndTellsListenersOnce)
{
    CountingListener listener;
    History()->AddListener(&listener);
    History()->AddListener(&listener);
    CLayoutRegion* region = AddTextRegion(0, 0);
    History()->AddCreateRegionOperation(region);

    ASSERT_TRUE(History()->Undo());
    ASSERT_EQ(m_View.messages.size(), 1u);
    EXPECT_EQ(m_View.messages[0].text, "Undo successful: Creation of region");
    EXPECT_EQ(m_View.messages[0].seconds, 5);
    EXPECT_EQ(m_View.messages[0].alarm, MessageAlarm::No);
    ASSERT_TRUE(History()->Redo());
    EXPECT_EQ(m_View.messages[1].text, "Redo successful: Creation of region");
    EXPECT_EQ(listener.seen.size(), 2u);

    History()->RemoveListener(&listener);
    ASSERT_TRUE(History()->Undo());
    EXPECT_EQ(listener.seen.size(), 2u);
}

TEST_F(UndoHistoryTest, AFailedUndoStaysCurrentWithoutMessageButRepaints)
{
    CLayoutRegion* region = AddTextRegion(0, 0);
    const CUniString id = region->GetId();
    History()->AddCreateRegionOperation(region);
    Layout()->DeleteRegion(region, false);
    const int repaintsBefore = m_View.invalidations;

    EXPECT_FALSE(History()->Undo());
    EXPECT_TRUE(History()->CanUndo());
    EXPECT_TRUE(m_View.messages.empty());
    EXPECT_GT(m_View.invalidations, repaintsBefore);

    // Once the object is back, the same step can be undone.
    Layout()->AddRegion(true);
    Layout()->GetRegion(0)->SetId(id, true);
    EXPECT_TRUE(History()->Undo());
    EXPECT_EQ(Layout()->FindRegion(1, id), nullptr);
}

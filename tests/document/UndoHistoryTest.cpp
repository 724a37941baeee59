// The undo history: order, bound, merging of drags, failed steps, messages and listeners, and the
// save marks of the layout and of the black-and-white image through all of them.

#include "document/undo/BaselineOperation.h"
#include "document/undo/Operation.h"
#include "document/undo/PolygonOperation.h"
#include "document/undo/UndoRedoListener.h"

#include "UndoFixture.h"

#include <random>
#include <string>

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

// A step of the layout or of the black-and-white image that touches nothing; the steps of one
// drag (the same non-zero drag number) make one step.
class KindStep : public COperation
{
public:
    KindStep(COperationHistory* history, bool image, int drag)
        : COperation(history, false), m_Image(image), m_Drag(drag)
    {
    }
    bool Undo() override { return true; }
    bool Redo() override { return true; }
    CUniString GetDescription() const override { return CUniString("Step"); }
    bool ChangesBiLevelImage() const override { return m_Image; }
    bool IsContinuationOf(SmartPtr<COperation> previous) override
    {
        const auto* step = dynamic_cast<KindStep*>(previous._UnsafeGetConventionalPointer());
        return m_Drag != 0 && step && step->m_Drag == m_Drag;
    }

private:
    bool m_Image;
    int m_Drag;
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

namespace {

// Runs a script on a history of the given depth, beside a model that gives every state of the
// layout and of the image a number of its own, and checks after each letter that the history
// calls changed exactly what differs from the state last saved. Letters: L, I a step of the
// layout, of the image; D, P a drag step of the layout, of the image (one step with the drag
// step before it); S, B the layout, the image saved; U, R undo, redo; u, r undo, redo as far as
// the history goes; "L*" (any step letter with a star) depth + 3 of those steps. Returns whether
// the layout and the image count as changed at the end.
std::pair<bool, bool> RunMarkScript(CQuilloraDoc& document, int depth, const std::string& script)
{
    COperationHistory history(depth, &document);
    struct State
    {
        int layout;
        int image;
    };
    std::vector<State> states = {{0, 0}};
    std::size_t current = 0;
    int made = 0;
    State saved = states[0];
    const auto step = [&](char letter) {
        const bool image = letter == 'I' || letter == 'P';
        const int drag = letter == 'D' ? 1 : letter == 'P' ? 2 : 0;
        auto* before = dynamic_cast<KindStep*>(history.GetCurrentOperation());
        const bool merges =
            drag != 0 && before
            && before->IsContinuationOf(SmartPtr<COperation>(new KindStep(nullptr, image, drag)));
        states.resize(current + 1);
        State next = states[current];
        (image ? next.image : next.layout) = ++made;
        if (merges) {
            states[current] = next;
        } else {
            states.push_back(next);
            ++current;
        }
        history.AddOperation(SmartPtr<COperation>(new KindStep(&history, image, drag)));
    };
    for (std::size_t i = 0; i < script.size(); ++i) {
        const char letter = script[i];
        const bool repeated = i + 1 < script.size() && script[i + 1] == '*';
        for (int n = repeated ? depth + 3 : 1; n > 0; --n) {
            switch (letter) {
            case 'S':
                history.MarkLayoutSaved();
                saved.layout = states[current].layout;
                break;
            case 'B':
                history.MarkBiLevelImageSaved();
                saved.image = states[current].image;
                break;
            case 'U':
            case 'u':
                while (history.Undo() && (--current, letter == 'u')) {
                }
                break;
            case 'R':
            case 'r':
                while (history.Redo() && (++current, letter == 'r')) {
                }
                break;
            default:
                step(letter);
            }
        }
        if (repeated)
            ++i;
        EXPECT_EQ(history.IsLayoutChangedSinceSave(), states[current].layout != saved.layout)
            << "layout after \"" << script.substr(0, i + 1) << "\"";
        EXPECT_EQ(history.IsBiLevelImageChangedSinceSave(), states[current].image != saved.image)
            << "image after \"" << script.substr(0, i + 1) << "\"";
    }
    return {history.IsLayoutChangedSinceSave(), history.IsBiLevelImageChangedSinceSave()};
}

} // namespace

// A mark leaves with the oldest steps, or with steps that could be redone, only when one of them
// changed what it marks: steps of the layout keep the image as saved, and the other way round,
// while a change that left the history still counts.
TEST_F(UndoHistoryTest, ASaveMarkIsLostOnlyWithAStepThatChangedWhatItMarks)
{
    struct Row
    {
        const char* script;
        bool layoutChanged;
        bool imageChanged;
    };
    const Row rows[] = {
        // Layout steps beyond the depth, saved after them, undone as far as possible, saved.
        {"L*SuS", false, false},
        {"L*Su", true, false},
        {"L*u", true, false},
        {"SL*uS", false, false},
        // An image step among them that left the history, saved before or after it.
        {"IL*uS", false, true},
        {"IBL*uS", false, false},
        {"BIL*SuS", false, true},
        {"L*IuS", false, false},
        {"L*IS", false, true},
        // Image steps beyond the depth: the layout stays saved.
        {"SI*u", false, true},
        {"SI*Bu", false, true},
        {"SI*BuSr", false, false},
        {"LSI*u", false, true},
        // A new step after undos drops the steps that could be redone.
        {"LLSBUUI", true, true},
        {"IIBLSUL", true, false},
        {"LLBSUULu", true, false},
        {"LLIBSUUUL", true, true},
        // A drag that goes on changes the state its mark was set at.
        {"DSD", true, false},
        {"DBD", true, false},
        {"PSP", false, true},
        {"DSDU", true, false},
        {"D*SuS", false, false},
    };
    for (const int depth : {1, 10, 100})
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string("depth ") + std::to_string(depth) + ", " + row.script);
            const auto [layout, image] = RunMarkScript(m_Document, depth, row.script);
            EXPECT_EQ(layout, row.layoutChanged);
            EXPECT_EQ(image, row.imageChanged);
        }
}

TEST_F(UndoHistoryTest, SaveMarksFollowTheStatesThroughRandomScripts)
{
    const std::string letters = "LLLIIDPSBUURru";
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        std::string script;
        for (int i = 0; i < 40; ++i)
            script +=
                letters[std::uniform_int_distribution<std::size_t>(0, letters.size() - 1)(random)];
        const int depth = 1 + static_cast<int>(seed % 5);
        SCOPED_TRACE("depth " + std::to_string(depth) + ", " + script);
        RunMarkScript(m_Document, depth, script);
        if (HasFailure())
            break;
    }
}

// The delete command: the level's question with one or two choices, the children kept in the
// temporary objects, one undo step for one object and a snapshot for several, the references
// to what went (reading order, layers, relations) and the border.

#include "ToolFixture.h"

#include "document/ToolModes.h"
#include "layout/Layer.h"
#include "layout/ReadingOrder.h"
#include "layout/Relation.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "view/SelectionHandler.h"

#include <functional>

namespace {

using namespace Ostrel;
using Kind = TestSupport::ScriptedPromptService::Kind;

// The tests that run command 32795 set the display mode first, then select, and queue the scripted
// answer before the command, because the question is asked while the command runs. The layout, the
// selection and the undo history are read afterwards.
class DeleteCommandTest : public ToolFixture
{
protected:
    // t1 with a line of three words, t2 without lines.
    CDocumentView* OpenTwoRegions()
    {
        // The seven boxes fill %1 to %7 in order: border, t1, l1, the three words, t2. The regions
        // leave a gap between x 180 and x 250, which the border test needs for its click at x 200.
        return Open(QStringLiteral(
                        "<Border>%1</Border>"
                        "<TextRegion id=\"t1\">%2<TextLine id=\"l1\">%3<Word id=\"w1\">%4</Word>"
                        "<Word id=\"w2\">%5</Word><Word id=\"w3\">%6</Word></TextLine></TextRegion>"
                        "<TextRegion id=\"t2\">%7</TextRegion>")
                        .arg(Box(5, 5, 395, 295), Box(20, 20, 180, 140), Box(30, 30, 170, 60),
                             Box(30, 30, 70, 60), Box(80, 30, 120, 60), Box(130, 30, 170, 60),
                             Box(250, 20, 350, 200)));
    }
};

TEST_F(DeleteCommandTest, RegionsOnlyMovesTheLinesToTheTemporaryRegion)
{
    CDocumentView* view = OpenTwoRegions();
    ASSERT_NE(view, nullptr);
    // The level decides what SelectAll picks, so it has to be set first: here the two regions, at
    // the word level the three words.
    view->SetDisplayMode(CDisplayMode::REGIONS);
    view->SelectAll(true);
    // The number is the position of the answer in the list checked below, so 2 is "Delete
    // region(s) only". The next test uses 0 to cancel.
    m_Prompts.ExpectDeleteChoice(2);
    view->RunViewCommand(32795);
    const auto question = m_Prompts.Asked().back();
    EXPECT_EQ(question.kind, Kind::DeleteChoice);
    EXPECT_EQ(question.caption, QStringLiteral("Delete Regions"));
    EXPECT_EQ(question.text, QStringLiteral("Delete selected region(s)?"));
    EXPECT_EQ(m_Prompts.LastDeleteChoices(),
              (QStringList{QStringLiteral("Delete with child lines"),
                           QStringLiteral("Delete region(s) only")}));
    EXPECT_EQ(Layout(view)->GetRegionById(CUniString("t1")), nullptr);
    EXPECT_EQ(Layout(view)->GetRegionById(CUniString("t2")), nullptr);
    auto* temp = static_cast<CTextRegionInfo*>(Layout(view)->GetTempTextRegion()->GetRegionInfo());
    // Having a temporary region proves nothing by itself. Its parent t1 is gone, so l1 has to be
    // found in here by its id.
    bool found = false;
    for (int i = 0; i < temp->GetTextLineCount(); ++i)
        found = found || temp->GetTextLine(i)->GetId() == QStringLiteral("l1");
    EXPECT_TRUE(found);
    EXPECT_EQ(UndoText(view), QStringLiteral("Delete Regions"));
    EXPECT_TRUE(view->GetDocument()->IsModified());
    EXPECT_TRUE(Selected(view).isEmpty());
}

// The three deletions share one line, and each part builds on the one before: 3 words after the
// cancel, 2 after the single deletion, 3 again after the undo and 0 at the end. The cancel must
// leave nothing selected, or selecting word 0 would not be a selection of one.
TEST_F(DeleteCommandTest, OneWordOneStepThreeWordsOneSnapshotCancelKeepsAll)
{
    CDocumentView* view = OpenTwoRegions();
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(CDisplayMode::WORDS);
    // This pointer is used again after the undo below, so undoing a single deletion has to put the
    // word back into the same line object.
    auto* line = static_cast<CTextLine*>(Layout(view)->FindRegion(2, CUniString("l1")));
    ASSERT_NE(line, nullptr);

    view->SelectAll(true);
    m_Prompts.ExpectDeleteChoice(0);
    view->RunViewCommand(32795);
    EXPECT_EQ(line->GetWordCount(), 3);
    EXPECT_TRUE(Selected(view).isEmpty()) << "a cancelled deletion leaves nothing selected";
    // Words without glyphs: one choice, reading "Delete".
    EXPECT_EQ(m_Prompts.LastDeleteChoices(), (QStringList{QStringLiteral("Delete"), QString()}));

    view->SetObjectSelected(line->GetWord(0), true);
    m_Prompts.ExpectDeleteChoice(1);
    // Read before the command, so that the difference of one shows that deleting one word adds
    // exactly one step.
    const int steps = History(view)->GetSize();
    view->RunViewCommand(32795);
    EXPECT_EQ(line->GetWordCount(), 2);
    EXPECT_EQ(History(view)->GetSize(), steps + 1);
    // "Delete Words" is the text of the snapshot taken for several words, as the last check shows.
    // A different text here tells that the single word went through a step of its own.
    EXPECT_NE(UndoText(view), QStringLiteral("Delete Words"));
    ASSERT_TRUE(History(view)->Undo());
    EXPECT_EQ(line->GetWordCount(), 3);

    view->SelectAll(true);
    m_Prompts.ExpectDeleteChoice(1);
    view->RunViewCommand(32795);
    EXPECT_EQ(line->GetWordCount(), 0);
    EXPECT_EQ(UndoText(view), QStringLiteral("Delete Words"));
}

// The reading order (groups with their flags), the layers and the relations, as one text.
QString References(CDocumentLayout* layout)
{
    QString text;
    // A named std::function, because the lambda calls itself for nested groups, which a lambda
    // held in an auto variable could not do by its own name. Sorted groups print in square
    // brackets, unsorted ones in braces, and an empty group still prints "{} ", so a group that
    // lost its members differs from one that was removed.
    const std::function<void(const CReadingOrderGroup*)> group = [&](const CReadingOrderGroup* g) {
        text += (g->IsSorted() ? QStringLiteral("[") : QStringLiteral("{"));
        for (int i = 0; i < g->GetSize(); ++i) {
            const CReadingOrderElement* element = g->GetElement(i);
            if (element->GetType() == CReadingOrderElement::TYPE_GROUP)
                group(static_cast<const CReadingOrderGroup*>(element));
            else
                text += element->GetId() + QLatin1Char(' ');
        }
        text += (g->IsSorted() ? QStringLiteral("] ") : QStringLiteral("} "));
    };
    group(layout->GetReadingOrder()->GetRoot());
    for (int l = 0; l < layout->GetLayerCount(); ++l) {
        const CLayer* layer = layout->GetLayer(l);
        // No space goes before the bar: the root group already ends in one, and a second layer
        // follows directly, as in "| 1: t2 t4| 2: t1 t3".
        text += QStringLiteral("| %1:").arg(layer->GetZIndex());
        for (int i = 0; i < layer->GetRegionRefCount(); ++i)
            text += QLatin1Char(' ') + layer->GetRegionRef(i);
    }
    for (int i = 0; i < layout->GetRelations()->GetSize(); ++i) {
        const CRelation* relation = layout->GetRelations()->GetRelation(i);
        text += QStringLiteral(" | ") + relation->GetRegion1().m_Id + QLatin1Char('-')
                + relation->GetRegion2().m_Id;
    }
    return text;
}

// Several regions at once, some of them in a group, in both layers and in relations, a line of
// one of them in the order too: what names a deleted object goes, what names a kept one stays
// in its place, and undo and redo give back each state exactly.
TEST_F(DeleteCommandTest, ManyRegionsTakeTheirReferencesAlongAndUndoPutsThemBack)
{
    // One answer to the question, and the text that References must give after the deletion and
    // again after the redo.
    struct Case
    {
        int choice;
        const char* after;
    };
    // With choice 1, l1 goes along with t1, and the group stays as an empty "{}". With choice 2
    // the line is kept, and so is its reference in the group. Layer 2 loses both of its regions
    // but stays as "| 2:", and no relation is left, since each one names a deleted region.
    const Case cases[] = {
        {1, "[{} t4 ] | 1: t4| 2:"},
        {2, "[{l1 } t4 ] | 1: t4| 2:"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.choice);
        CDocumentView* view =
            Open(QStringLiteral("<TextRegion id=\"t1\">%1<TextLine id=\"l1\">%2"
                                "</TextLine></TextRegion>"
                                "<TextRegion id=\"t2\">%3</TextRegion>"
                                "<TextRegion id=\"t3\">%4</TextRegion>"
                                "<TextRegion id=\"t4\">%5</TextRegion>")
                     .arg(Box(20, 20, 180, 140), Box(30, 30, 170, 60), Box(200, 20, 380, 80),
                          Box(200, 100, 380, 140), Box(20, 200, 380, 280)));
        ASSERT_NE(view, nullptr);
        CDocumentLayout* layout = Layout(view);
        // Looks the region up anew on each call, so the same lambda serves to build the
        // references, to select, and to check that t4 is still there.
        auto region = [layout](const char* id) { return layout->GetRegionById(CUniString(id)); };
        CReadingOrderGroup* root = layout->GetReadingOrder()->GetRoot();
        // The unsorted group goes between t1 and t4, so the test also shows that a nested group
        // keeps its place when the element before it is removed.
        auto* group = new CReadingOrderGroup(root, layout->GetIdRegister(), nullptr);
        group->SetSorted(false);
        ASSERT_TRUE(root->AddElement(new CReadingOrderRegionRef(root, CUniString("t1"))));
        ASSERT_TRUE(root->AddElement(group));
        for (const char* id : {"t2", "l1", "t3"})
            ASSERT_TRUE(group->AddElement(new CReadingOrderRegionRef(group, CUniString(id))));
        ASSERT_TRUE(root->AddElement(new CReadingOrderRegionRef(root, CUniString("t4"))));
        // Layer 1 gets t2 and t4 and so keeps one region, while layer 2 gets t1 and t3 and loses
        // both. The vector types are spelled out because bare braced lists cannot be the operands
        // of a conditional expression.
        for (int z : {1, 2}) {
            auto* layer = new CLayer(layout->GetIdRegister());
            layer->SetZIndex(z);
            layout->AddLayer(layer);
            for (const char* id : z == 1 ? std::vector<const char*>{"t2", "t4"}
                                         : std::vector<const char*>{"t1", "t3"})
                ASSERT_TRUE(layer->AddRegionRef(CUniString(id)));
        }
        // The first relation has one kept end, t4, and the second has none. Losing one end is
        // enough for a relation to go.
        layout->GetRelations()->AddRelation(CRegionIdentifier(region("t1")),
                                            CRegionIdentifier(region("t4")), CRelation::TYPE_LINK);
        layout->GetRelations()->AddRelation(CRegionIdentifier(region("t2")),
                                            CRegionIdentifier(region("t3")), CRelation::TYPE_LINK);
        const QString before = References(layout);
        // Stops here if the setup is wrong, since the undo is later compared with this same text.
        ASSERT_EQ(before, QStringLiteral("[t1 {t2 l1 t3 } t4 ] | 1: t2 t4| 2: t1 t3 | t1-t4 "
                                         "| t2-t3"));

        view->SetDisplayMode(CDisplayMode::REGIONS);
        // The regions are selected out of page order, so the result must not depend on the order
        // of selection.
        for (const char* id : {"t3", "t1", "t2"})
            view->SetObjectSelected(region(id), true);
        m_Prompts.ExpectDeleteChoice(test.choice);
        view->RunViewCommand(32795);
        EXPECT_EQ(References(layout), QString::fromLatin1(test.after));
        EXPECT_NE(region("t4"), nullptr);
        ASSERT_TRUE(History(view)->Undo());
        // From the undo on, the layout is asked from the view again, so the test does not rely on
        // the earlier pointer outliving the restored snapshot.
        EXPECT_EQ(References(Layout(view)), before);
        ASSERT_TRUE(History(view)->Redo());
        EXPECT_EQ(References(Layout(view)), QString::fromLatin1(test.after));
    }
}

TEST_F(DeleteCommandTest, BorderAskedThenUndoRestoresIt)
{
    CDocumentView* view = OpenTwoRegions();
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(CDisplayMode::BORDER);
    // A vector of its own, so the corners can still be compared after the layout's border has been
    // emptied.
    const std::vector<QPoint> border = Points(Layout(view)->GetBorder());
    ASSERT_EQ(border.size(), 4u);
    // The point lies inside the border but in neither region, as t1 ends at x 180 and t2 starts at
    // x 250.
    Click(view, 200, 150);
    ASSERT_TRUE(view->GetToolState().m_BorderSelected);

    // Answering No must keep the border selected as well: the second command runs without another
    // click and still has to ask and delete. A cancelled deletion of words, in contrast, clears
    // the selection.
    m_Prompts.ExpectMessage(PromptAnswer::No);
    view->RunViewCommand(32795);
    EXPECT_EQ(Points(Layout(view)->GetBorder()), border);

    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    view->RunViewCommand(32795);
    const auto question = m_Prompts.Asked().back();
    EXPECT_EQ(question.caption, QStringLiteral("Delete Border"));
    EXPECT_EQ(question.defaultButton, PromptAnswer::No);
    EXPECT_EQ(question.text, QStringLiteral("Delete document border?"));
    EXPECT_EQ(question.buttons, PromptButtons::YesNoCancel);
    EXPECT_TRUE(Points(Layout(view)->GetBorder()).empty());
    ASSERT_TRUE(History(view)->Undo());
    EXPECT_EQ(Points(Layout(view)->GetBorder()), border);
}

TEST_F(DeleteCommandTest, ImageLevelWithoutComponentsDoesNothing)
{
    CDocumentView* view = OpenTwoRegions();
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(CDisplayMode::IMAGE);
    for (int mode : {TOOL_MODE_SELECT, TOOL_MODE_EDIT}) {
        view->SetToolMode(mode, true);
        // Counted after the tool mode is set, so that only a question raised by OnDelete itself
        // could change the number.
        const std::size_t asked = m_Prompts.Asked().size();
        view->GetMouseHandler().OnDelete();
        EXPECT_EQ(m_Prompts.Asked().size(), asked);
        EXPECT_FALSE(view->GetDocument()->IsModified());
    }
}

} // namespace

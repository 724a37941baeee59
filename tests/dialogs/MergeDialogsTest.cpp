// The merge dialogs: the region merge with its background outline, order, master and text, and
// the options asked before a parent object is made.

#include "dialogs/objects/MergeRegionsDialog.h"
#include "dialogs/objects/MergerParamsDialog.h"
#include "document/QuilloraDoc.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "layout/Layer.h"
#include "layout/PageBuilderSupport.h"
#include "layout/ReadingOrder.h"
#include "layout/Relation.h"
#include "layoutfiles/WrittenPage.h"
#include "support/PageLines.h"
#include "support/Screens.h"
#include "support/StandInHost.h"
#include "support/TempFolder.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

using namespace Ostrel;
using namespace Ostrel::PageBuilder;

namespace {

class MergeDialogs : public ::testing::Test
{
protected:
    // The layout is fetched after OnNewDocument, so the pointer belongs to the document the test
    // works on.
    void SetUp() override
    {
        m_Document = std::make_unique<CQuilloraDoc>(&m_Host);
        m_Document->OnNewDocument();
        m_Layout = m_Document->GetDocumentLayout();
    }

    // The text is set on the region itself and the lines get ids alone, so merged text and merged
    // lines can be checked apart. All lines share the strip from 0 to 10 at the top of the region.
    // It relies on AddRegion making a text region when no type is given; for another type the cast
    // would give null.
    CLayoutRegion* AddText(const char* id, int left, int right, const QString& text,
                           std::vector<const char*> lines)
    {
        CLayoutRegion* region = AddRegion(m_Layout, id, left, 0, right, 99);
        dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo())->SetTextUnicode(CUniString(text));
        for (const char* line : lines)
            AddLine(region, line, left, 0, right, 10);
        return region;
    }

    // Runs after every test, so a test that expects a message, as the one with the failed outline
    // does, also fails when the message never comes.
    void TearDown() override { EXPECT_TRUE(m_Host.Prompts().AllAnswered()); }

    // Keeps the order given, and with it the choice of the master. The dialog takes the vector
    // over; the regions in it stay with the layout.
    static std::unique_ptr<std::vector<CRegion*>> Selection(std::vector<CRegion*> regions)
    {
        return std::make_unique<std::vector<CRegion*>>(std::move(regions));
    }

    // Cancel is disabled while the outline is calculated and enabled again whether that works or
    // fails. Merge stays disabled after a failure and so cannot serve as the sign. The wait keeps
    // the event loop running, and gives false after ten seconds.
    static bool WaitForOutline(CMergeRegionsDialog& dialog)
    {
        auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("cancel"));
        return QTest::qWaitFor([cancel] { return cancel->isEnabled(); }, 10000);
    }

    // Reads the ids from the visible list from top to bottom, which is the order the merged text
    // follows.
    static QStringList Order(CMergeRegionsDialog& dialog)
    {
        QStringList ids;
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("order"));
        for (int i = 0; i < list->count(); ++i)
            ids << list->item(i)->text();
        return ids;
    }

    // Declared before the document, which holds a pointer to it: members are destroyed in reverse
    // order, so the host outlives the document.
    TestSupport::StandInHost m_Host;
    std::unique_ptr<CQuilloraDoc> m_Document;
    CDocumentLayout* m_Layout = nullptr;
};

} // namespace

TEST_F(MergeDialogs, TheListIsSortedTheFirstSelectedIsMasterAndTheTextFollowsTheList)
{
    CLayoutRegion* r2 = AddText("r2", 100, 199, QStringLiteral("two"), {"l2a", "l2b"});
    CLayoutRegion* r1 = AddText("r1", 0, 99, QStringLiteral("one"), {"l1a", "l1b"});
    // The selection starts with r2 while the list shows r1 first. This keeps the two rules apart:
    // the master comes from the selection, the text "one", "two" from the list.
    CMergeRegionsDialog dialog(nullptr, m_Document.get(), Selection({r2, r1}));
    EXPECT_EQ(Order(dialog), (QStringList{QStringLiteral("r1"), QStringLiteral("r2")}));
    EXPECT_EQ(dialog.GetMaster(), r2);
    EXPECT_EQ(dialog.GetMergedText(), QStringLiteral("one\r\ntwo"));
    ASSERT_TRUE(WaitForOutline(dialog));
    auto* merge = dialog.findChild<QPushButton*>(QStringLiteral("merge"));
    EXPECT_TRUE(merge->isEnabled());
    dialog.show();
    TestSupport::SaveGrab(&dialog, QStringLiteral("MergeRegionsDialog"));

    // Moving r2 up changes only the text.
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("order"));
    // Row 1 is r2. After the move it is at the top, so there is nowhere further up to go and the
    // button is disabled.
    list->setCurrentRow(1);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("moveUp")), Qt::LeftButton);
    EXPECT_EQ(dialog.GetMergedText(), QStringLiteral("two\r\none"));
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("moveUp"))->isEnabled());

    QTest::mouseClick(merge, Qt::LeftButton);
    ASSERT_EQ(m_Layout->GetRegionCount(), 1);
    CLayoutRegion* merged = m_Layout->GetRegion(0);
    EXPECT_EQ(merged->GetId(), QStringLiteral("r2"));
    // The id must lead to the merged region and not to the master as it was before.
    EXPECT_EQ(m_Layout->GetRegionById(CUniString("r2")), merged);
    auto* info = dynamic_cast<CTextRegionInfo*>(merged->GetRegionInfo());
    // The merged region takes the text as the list stood when Merge was pressed.
    EXPECT_EQ(info->GetTextUnicode(), QStringLiteral("two\r\none"));
    // Region after region in the order of the selection, each keeping its lines' order.
    QStringList lines;
    for (int i = 0; i < info->GetTextLineCount(); ++i) {
        lines << info->GetTextLine(i)->GetId();
        // The lines change their owner with the merge; a line that still named its old region
        // would point to one that is gone.
        EXPECT_EQ(info->GetTextLine(i)->GetParent(), merged);
    }
    EXPECT_EQ(lines, (QStringList{QStringLiteral("l2a"), QStringLiteral("l2b"),
                                  QStringLiteral("l1a"), QStringLiteral("l1b")}));
    EXPECT_TRUE(m_Document->IsModified());
    EXPECT_EQ(m_Host.RegionsRefills(), 1) << "the regions window drops the master's item";

    // One undo brings every merged region back.
    m_Document->OnEditUndo();
    ASSERT_EQ(m_Layout->GetRegionCount(), 2);
    EXPECT_NE(m_Layout->GetRegionById(CUniString("r1")), nullptr);
    // Two lines, not four: the undo must also take the lines of r1 out of the master again.
    EXPECT_EQ(
        dynamic_cast<CTextRegionInfo*>(m_Layout->GetRegionById(CUniString("r2"))->GetRegionInfo())
            ->GetTextLineCount(),
        2);
}

TEST_F(MergeDialogs, AnImageMasterTakesNoTextAndNoLines)
{
    CLayoutRegion* text = AddText("t", 0, 99, QStringLiteral("words"), {"l1"});
    CLayoutRegion* image = AddRegion(m_Layout, "i", 99, 0, 199, 99, CLayoutRegion::TYPE_IMAGE);
    // The image comes first and is therefore the master. Its type decides for the merged region,
    // so the text "words" is dropped and the merged text is empty from the start.
    CMergeRegionsDialog dialog(nullptr, m_Document.get(), Selection({image, text}));
    EXPECT_EQ(dialog.GetMergedText(), QString());
    ASSERT_TRUE(WaitForOutline(dialog));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("merge")), Qt::LeftButton);
    ASSERT_EQ(m_Layout->GetRegionCount(), 1);
    EXPECT_EQ(m_Layout->GetRegion(0)->GetType(), CLayoutRegion::TYPE_IMAGE);
}

TEST_F(MergeDialogs, TheMergedRegionKeepsTheNestedRegionsOfEveryRegionAndUndoesExactly)
{
    // Gives the nested region its id as custom field too and a line named after it, such as
    // "cellLine" in "cell". This lets the test tell whether the region came over whole or just its
    // outline and id.
    const auto nest = [this](CLayoutRegion* parent, const char* id, int left, int right) {
        auto* nested = new CLayoutRegion(m_Layout, CUniString(id), false);
        nested->SetId(CUniString(id), true);
        SetRectangle(nested, left, 10, right, 90);
        nested->SetCustomField(CUniString(id));
        AddLine(nested, QByteArray(id).append("Line").constData(), left, 20, right, 30);
        parent->AddRegion(nested);
    };
    CLayoutRegion* table = AddRegion(m_Layout, "table", 0, 0, 99, 99, CLayoutRegion::TYPE_TABLE);
    nest(table, "cell", 10, 90);
    CLayoutRegion* text = AddText("text", 99, 199, QStringLiteral("words"), {"line"});
    nest(text, "inner", 110, 190);
    // A stamp of its own: one of the time of writing would differ between two writes.
    m_Layout->SetCreated(1767225600);
    TestSupport::TempFolder files;
    // The page is compared as written text, which catches a difference in anything that is saved,
    // not merely in the fields this test looks at.
    const std::string before = WrittenPage(m_Layout, files, "page.xml");

    CMergeRegionsDialog dialog(nullptr, m_Document.get(), Selection({table, text}));
    ASSERT_TRUE(WaitForOutline(dialog));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("merge")), Qt::LeftButton);
    ASSERT_EQ(m_Layout->GetRegionCount(), 1);
    CLayoutRegion* merged = m_Layout->GetRegion(0);
    EXPECT_EQ(merged->GetId(), QStringLiteral("table"));
    ASSERT_EQ(merged->GetRegionCount(), 2);
    // The master's nested region comes first, then that of the other region, each with its custom
    // field and its line.
    for (const auto& [index, id] : {std::pair(0, "cell"), std::pair(1, "inner")}) {
        CLayoutRegion* nested = merged->GetRegion(index);
        EXPECT_EQ(nested->GetId(), QLatin1String(id));
        EXPECT_EQ(nested->GetCustomField(), QLatin1String(id));
        // The register must know the very object that now hangs in the merged region. An entry
        // left on an earlier object would still give the right id but the wrong pointer.
        EXPECT_EQ(m_Layout->GetIdRegister()->GetRegion(nested->GetId()),
                  static_cast<void*>(nested));
        ASSERT_EQ(TextRegionInfoOf(nested)->GetTextLineCount(), 1);
    }
    // Taken before the undo, as the state the redo has to reproduce exactly.
    const std::string after = WrittenPage(m_Layout, files, "page.xml");

    m_Document->OnEditUndo();
    const std::string undone = WrittenPage(m_Layout, files, "page.xml");
    EXPECT_EQ(undone, before) << TestSupport::LinesDiff(QString::fromStdString(undone),
                                                        QString::fromStdString(before));
    m_Document->OnEditRedo();
    EXPECT_EQ(WrittenPage(m_Layout, files, "page.xml"), after);
}

// The merged region goes on under the master's id with the master's place in the reading order,
// its layer and its relations; what named only the other region goes with it.
// The relations of the other regions go over to the merged region, unless the master has one to
// the same region already.
TEST_F(MergeDialogs, TheMergedRegionKeepsTheMastersReferencesAndTheOthersRelations)
{
    CLayoutRegion* a = AddText("a", 0, 99, QStringLiteral("A"), {"la"});
    CLayoutRegion* b = AddText("b", 99, 199, QStringLiteral("B"), {"lb"});
    CLayoutRegion* c = AddRegion(m_Layout, "c", 0, 200, 199, 299);
    CLayoutRegion* d = AddRegion(m_Layout, "d", 0, 300, 199, 399);
    // The reading order is c, a, b. After the merge it must be c, a: the master keeps its place
    // and the entry for b goes.
    CReadingOrderGroup* root = m_Layout->GetReadingOrder()->GetRoot();
    for (const char* id : {"c", "a", "b"})
        root->AddElement(new CReadingOrderRegionRef(root, CUniString(id)));
    m_Layout->SetLayers(new CLayerCollection(m_Layout->GetIdRegister()));
    auto* layer = new CLayer(m_Layout->GetIdRegister());
    m_Layout->AddLayer(layer);
    layer->AddRegionRef("a");
    layer->AddRegionRef("b");
    m_Layout->SetRelations(new CRelations());
    // Three relations are set up: a to c as a link, b to c as a join, and d to b as a join. After
    // the merge of b into a, the second would run from a to c, where the master already has one,
    // and is dropped although its type differs. The third has no such rival and becomes d to a.
    m_Layout->GetRelations()->AddRelation(CRegionIdentifier(a), CRegionIdentifier(c),
                                          CRelation::TYPE_LINK);
    m_Layout->GetRelations()->AddRelation(CRegionIdentifier(b), CRegionIdentifier(c),
                                          CRelation::TYPE_JOIN);
    m_Layout->GetRelations()->AddRelation(CRegionIdentifier(d), CRegionIdentifier(b),
                                          CRelation::TYPE_JOIN);

    CMergeRegionsDialog dialog(nullptr, m_Document.get(), Selection({a, b}));
    ASSERT_TRUE(WaitForOutline(dialog));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("merge")), Qt::LeftButton);
    ASSERT_EQ(m_Layout->GetRegionCount(), 3);
    CRegion* merged = m_Layout->FindRegion(CRegion::TYPE_LAYOUT_REGION, "a");
    ASSERT_NE(merged, nullptr);
    ASSERT_EQ(root->GetSize(), 2);
    EXPECT_EQ(root->GetElement(0)->GetId(), QStringLiteral("c"));
    EXPECT_EQ(root->GetElement(1)->GetId(), QStringLiteral("a"));
    // Both regions were in the layer; the merged one must be there once, not twice.
    EXPECT_EQ(layer->GetRegionRefCount(), 1);
    EXPECT_TRUE(layer->ContainsRegionRef("a"));
    ASSERT_EQ(m_Layout->GetRelations()->GetSize(), 2);
    const CRelation* relation = m_Layout->GetRelations()->GetRelation(0);
    EXPECT_EQ(relation->GetRegion1().m_Id, QStringLiteral("a"));
    EXPECT_EQ(relation->GetType(), CRelation::TYPE_LINK);
    const CRelation* passed = m_Layout->GetRelations()->GetRelation(1);
    // Passing a relation on changes just the end that named b. The other end, the direction and
    // the type stay as they were.
    EXPECT_EQ(passed->GetRegion1().m_Id, QStringLiteral("d"));
    EXPECT_EQ(passed->GetRegion2().m_Id, QStringLiteral("a"));
    EXPECT_EQ(passed->GetType(), CRelation::TYPE_JOIN);
}

TEST_F(MergeDialogs, AFailedOutlineSaysSoAndLeavesMergeDisabled)
{
    // The two regions lie far apart, one ending at 99, 49 and the other starting at 300, 300, and
    // no common outline is found for them.
    CLayoutRegion* a = AddRegion(m_Layout, "a", 0, 0, 99, 49);
    CLayoutRegion* far = AddRegion(m_Layout, "far", 300, 300, 399, 399);
    // Announced before the dialog is made, because making the dialog starts the calculation that
    // ends in this message.
    m_Host.Prompts().ExpectMessage();
    CMergeRegionsDialog dialog(nullptr, m_Document.get(), Selection({far, a}));
    // The wait succeeds here too: it tells that the calculation has ended, not that it found an
    // outline.
    ASSERT_TRUE(WaitForOutline(dialog));
    ASSERT_EQ(m_Host.Prompts().Asked().size(), 1u);
    EXPECT_EQ(m_Host.Prompts().Asked()[0].text, QStringLiteral("Outline could not be calculated."));
    EXPECT_EQ(m_Host.Prompts().Asked()[0].caption, QStringLiteral("Error"));
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("merge"))->isEnabled());
    // Leaving after the failure changes nothing: both regions stay and the document does not count
    // as modified.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
    EXPECT_EQ(m_Layout->GetRegionCount(), 2);
    EXPECT_FALSE(m_Document->IsModified());
}

TEST_F(MergeDialogs, ClosingDuringTheCalculationWaitsForTheMerger)
{
    // Forty squares stand 50 apart and by turns at height 0 and 400, such as 0, 0 to 20, 20 and
    // then 50, 400 to 70, 420. None touches another, which gives the merger work to do while the
    // dialog closes.
    std::vector<CRegion*> regions;
    for (int i = 0; i < 40; ++i)
        regions.push_back(AddRegion(m_Layout, QByteArray::number(i).prepend('r').constData(),
                                    i * 50, (i % 2) * 400, i * 50 + 20, (i % 2) * 400 + 20));
    {
        // The block ends the dialog's life before the regions are deleted. Once it is gone no
        // calculation may be running, or the merger would read freed regions.
        CMergeRegionsDialog dialog(nullptr, m_Document.get(), Selection(regions));
        // Called at once, without WaitForOutline, so the dialog is closed while the calculation
        // may still be under way.
        dialog.reject();
    }
    // The merger read these regions: they may go only now.
    while (m_Layout->GetRegionCount() > 0)
        m_Layout->DeleteRegion(0, false);
}

TEST_F(MergeDialogs, TheOptionsStartAsLastConfirmedAndCancelStoresNothing)
{
    {
        // Nothing is stored on the new host yet, so this shows the state of a first start. Two of
        // the three options are then ticked, and adjustTexts is left alone to show that each
        // option is read on its own.
        CMergerParamsDialog dialog(&m_Host);
        EXPECT_FALSE(dialog.findChild<QCheckBox*>(QStringLiteral("adjustOutlines"))->isChecked());
        dialog.findChild<QCheckBox*>(QStringLiteral("adjustOutlines"))->setChecked(true);
        dialog.findChild<QCheckBox*>(QStringLiteral("deleteEmptyParents"))->setChecked(true);
        dialog.accept();
        EXPECT_TRUE(dialog.GetAdjustOutlines());
        EXPECT_FALSE(dialog.GetAdjustTexts());
        EXPECT_TRUE(dialog.GetDeleteEmptyParents());
    }
    {
        // A new dialog on the same host: what it shows can come from the host's settings alone,
        // not from the first dialog.
        CMergerParamsDialog dialog(&m_Host);
        EXPECT_TRUE(dialog.findChild<QCheckBox*>(QStringLiteral("adjustOutlines"))->isChecked());
        EXPECT_TRUE(
            dialog.findChild<QCheckBox*>(QStringLiteral("deleteEmptyParents"))->isChecked());
        dialog.findChild<QCheckBox*>(QStringLiteral("adjustOutlines"))->setChecked(false);
        dialog.reject();
        // The getter gives false after the rejected change, while the stored setting checked below
        // is still true.
        EXPECT_FALSE(dialog.GetAdjustOutlines());
    }
    const auto* stored =
        dynamic_cast<CBoolParameter*>(m_Host.GetUserSettings()->GetParamForId(4031));
    // The cast gives null when the setting is missing or is no bool, so this has to stop the test
    // before the value is read.
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->GetValue());
}

// The reading order and layers window and the regions window, both shown, while the view's Delete
// takes several regions at once: the items of the deleted ones leave every tree, the others stay
// in their order and expansion, and undo and redo bring the trees back and take them out again.

#include "dialogs/objects/KeyboardLayoutStore.h"
#include "dialogs/objects/ReadingOrderWindow.h"
#include "dialogs/objects/RegionsWindow.h"
#include "document/undo/OperationHistory.h"
#include "layout/Layer.h"
#include "layout/ReadingOrder.h"
#include "support/RecordingDialogHost.h"
#include "support/TempFolder.h"
#include "view/ViewMouseHandler.h"

#include "ObjectWindowFixture.h"

#include <QCoreApplication>

#include <memory>

using namespace Ostrel;
using namespace Ostrel::PageBuilder;

namespace {

// Drives one multi-region deletion through the view and compares the trees of both windows with
// expected caption lists. SetUp fills the page, its reading order and a layer before the windows
// are initialised. Both windows are registered with the host, whose refresh calls reach them only
// while they are registered and visible. The test then takes a snapshot, deletes, undoes and
// redoes, reading the trees again after each step.
class ObjectWindowsDeletionTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        // Region i covers y from i * 100 to i * 100 + 50 and is stored at index i - 1, so t2 is
        // m_Regions[1] at 200 to 250 and its line l2, at 200 to 220, lies inside it.
        for (int i = 1; i <= 5; ++i)
            m_Regions.push_back(AddRegion(Layout(), ("t" + std::to_string(i)).c_str(), 0,
                                          i * 100, 400, i * 100 + 50));
        AddLine(m_Regions[1], "l2", 0, 200, 400, 220);
        AddLine(m_Regions[2], "l3", 0, 300, 400, 320);
        CReadingOrderGroup* root = Layout()->GetReadingOrder()->GetRoot();
        // This sequence differs from the page order t1 to t5, so the captions reveal which of the
        // two a tree follows.
        for (const char* id : {"t5", "t2", "t1", "t4", "t3"})
            ASSERT_TRUE(root->AddElement(new CReadingOrderRegionRef(root, CUniString(id))));
        auto* layer = new CLayer(Layout()->GetIdRegister());
        layer->SetZIndex(1);
        // t1 and t5 are left out, which puts them under "Unassigned Regions" in the layer tree.
        for (const char* id : {"t4", "t3", "t2"})
            layer->AddRegionRef(CUniString(id));
        Layout()->AddLayer(layer);

        m_ReadingOrder = std::make_unique<CReadingOrderWindow>(&m_Frame, m_Host);
        m_Host.readingOrder = m_ReadingOrder.get();
        m_ReadingOrder->show();
        m_ReadingOrder->Init(m_Document, true);
        m_Dialogs.textWindow = nullptr;
        m_RegionsWindow = std::make_unique<CRegionsWindow>(&m_Frame, m_Host, m_Dialogs, &m_Store);
        m_Host.regions = m_RegionsWindow.get();
        m_RegionsWindow->show();
        m_RegionsWindow->Init(m_Document);
    }
    void TearDown() override
    {
        // The host holds plain pointers and tests them only for null, so they are cleared before
        // the windows are destroyed; the base class clears them too, but that would come after the
        // resets.
        m_Host.readingOrder = nullptr;
        m_Host.regions = nullptr;
        m_RegionsWindow.reset();
        m_ReadingOrder.reset();
        ObjectWindowFixture::TearDown();
    }

    // Every tree's captions, after the queued renumbering.
    QStringList Trees() const
    {
        QCoreApplication::processEvents();
        return TestSupport::TreeCaptions(m_ReadingOrder->GetReadingOrderTree()->topLevelItem(0))
               + TestSupport::TreeCaptions(m_ReadingOrder->GetLayerTree()->topLevelItem(0))
               + TestSupport::TreeCaptions(m_RegionsWindow->GetTree()->topLevelItem(0));
    }
    CTreeItem* RegionsItem(const char* id) const
    {
        return m_RegionsWindow->GetTree()->FindItem(CUniString(id));
    }

    TestSupport::RecordingDialogHost m_Dialogs;
    // Declared before m_Store, whose initialiser already asks this folder for a path.
    TestSupport::TempFolder m_Settings;
    CKeyboardLayoutStore m_Store{CUniString(OSTREL_PROGRAM_DIR "/"),
                                 CUniString(m_Settings.QPath("settings/"))};
    std::vector<CLayoutRegion*> m_Regions;
    std::unique_ptr<CReadingOrderWindow> m_ReadingOrder;
    std::unique_ptr<CRegionsWindow> m_RegionsWindow;
};

} // namespace

TEST_F(ObjectWindowsDeletionTest, RegionsDeletedTogetherLeaveEveryTreeAlsoAfterUndoAndRedo)
{
    const QStringList before = Trees();
    ASSERT_EQ(before,
              QStringList({"Reading Order", "  Group (ordered)", "    1: Region t5",
                           "    2: Region t2", "    3: Region t1", "    4: Region t4",
                           "    5: Region t3", "Layers", "  Layer (1)", "    Region t4",
                           "    Region t3", "    Region t2", "  Unassigned Regions",
                           "    Region t1", "    Region t5", "Regions", "  Text Region t1",
                           "  Text Region t2", "    Text Line l2", "  Text Region t3",
                           "    Text Line l3", "  Text Region t4", "  Text Region t5"}));
    // t3 survives the deletion and has its expansion checked afterwards; t2 is expanded too, but
    // is deleted.
    RegionsItem("t3")->setExpanded(true);
    RegionsItem("t2")->setExpanded(true);

    // Regions of both layers' lists, the first and the last of the page, one with a line.
    for (CLayoutRegion* region : {m_Regions[0], m_Regions[1], m_Regions[3], m_Regions[4]})
        m_View->SetObjectSelected(region, true);
    // The answer has to be queued before OnDelete asks, and the base TearDown fails the test if it
    // was never used.
    m_Host.Prompts().ExpectDeleteChoice(1);
    m_View->GetMouseHandler().OnDelete();
    // t3 moves from number 5 to 1, l2 goes with its region t2, and "Unassigned Regions" stays
    // although it is now empty.
    const QStringList after({"Reading Order", "  Group (ordered)", "    1: Region t3", "Layers",
                             "  Layer (1)", "    Region t3", "  Unassigned Regions", "Regions",
                             "  Text Region t3", "    Text Line l3"});
    EXPECT_EQ(Trees(), after);
    // Lookup by id is checked apart from the captions, and includes l2, which was never selected
    // itself.
    for (const char* id : {"t1", "t2", "l2", "t4", "t5"}) {
        EXPECT_EQ(RegionsItem(id), nullptr) << id;
        EXPECT_EQ(m_ReadingOrder->GetReadingOrderTree()->FindItem(CUniString(id)), nullptr) << id;
        EXPECT_EQ(m_ReadingOrder->GetLayerTree()->FindItem(CUniString(id)), nullptr) << id;
    }
    EXPECT_TRUE(RegionsItem("t3")->isExpanded());

    // A single undo has to restore all four regions, with their old places in the reading order
    // and the layer.
    m_Document->OnEditUndo();
    EXPECT_EQ(Trees(), before);
    m_Document->OnEditRedo();
    EXPECT_EQ(Trees(), after);
    EXPECT_EQ(RegionsItem("t2"), nullptr);
}

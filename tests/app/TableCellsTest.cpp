// A table whose cells hold text (text regions nested in the table region, with lines, words and
// glyphs) edited through the main window as a user making ground truth of tables does: the cells
// are drawn, clicked, stepped to and reached from the tool windows like the page's own regions,
// and every step on the table (delete, a change of its type) keeps the cells with all their text,
// undoes to exactly the page before, redoes, and once undone a save writes back the file that was
// read.

#include "DocumentFixture.h"
#include "support/Screens.h"

#include "dialogs/objects/ObjectTree.h"
#include "dialogs/objects/ReadingOrderWindow.h"
#include "dialogs/objects/RegionPropertiesDialog.h"
#include "dialogs/objects/RegionsWindow.h"
#include "document/DisplayMode.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <memory>
#include <string>

using namespace Ostrel;

namespace {

class TableCells : public DocumentFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartApp());
        InstallToolWindows();
    }

    // A text region beside a table of two cells; the first cell holds a line with a word and a
    // glyph, each with text, the second only its own text. The reading order has the text region
    // and a group of the cells; one layer has the cells around the text region, another the table.
    CDocumentView* OpenTable(const char* cell1 = "c1", const char* cell2 = "c2")
    {
        QString body =
            QStringLiteral("<ReadingOrder><OrderedGroup id=\"ro0\" caption=\"Main\">"
                           "<RegionRefIndexed index=\"0\" regionRef=\"r1\"/>"
                           "<OrderedGroupIndexed id=\"ro1\" index=\"1\">"
                           "<RegionRefIndexed index=\"0\" regionRef=\"c1\"/>"
                           "<RegionRefIndexed index=\"1\" regionRef=\"c2\"/>"
                           "</OrderedGroupIndexed></OrderedGroup></ReadingOrder>"
                           "<Layers><Layer id=\"l1\" zIndex=\"0\"><RegionRef regionRef=\"c1\"/>"
                           "<RegionRef regionRef=\"r1\"/><RegionRef regionRef=\"c2\"/></Layer>"
                           "<Layer id=\"l2\" zIndex=\"1\"><RegionRef regionRef=\"t1\"/>"
                           "</Layer></Layers>")
            + QStringLiteral("<TextRegion id=\"r1\">") + Box(20, 20, 480, 300) + TextEquiv("a")
            + QStringLiteral("</TextRegion><TableRegion id=\"t1\" rows=\"2\" columns=\"1\">")
            + Box(520, 20, 980, 650) + QStringLiteral("<TextRegion id=\"c1\">")
            + Box(530, 30, 970, 300) + QStringLiteral("<TextLine id=\"cl1\">")
            + Box(540, 40, 960, 100) + QStringLiteral("<Word id=\"cw1\">") + Box(545, 45, 700, 95)
            + QStringLiteral("<Glyph id=\"cg1\">") + Box(545, 45, 600, 95) + TextEquiv("E")
            + QStringLiteral("</Glyph>") + TextEquiv("Ein") + QStringLiteral("</Word>")
            + TextEquiv("Ein") + QStringLiteral("</TextLine>") + TextEquiv("Ein")
            + QStringLiteral("</TextRegion><TextRegion id=\"c2\">") + Box(530, 320, 970, 640)
            + TextEquiv("f") + QStringLiteral("</TextRegion></TableRegion>");
        body.replace(QStringLiteral("\"c1\""),
                     QLatin1Char('"') + QLatin1String(cell1) + QLatin1Char('"'));
        body.replace(QStringLiteral("\"c2\""),
                     QLatin1Char('"') + QLatin1String(cell2) + QLatin1Char('"'));
        CDocumentView* view = OpenPage(QStringLiteral("page"), 1000, 700, body);
        return view && Idle() ? ShownForEditing(view) : nullptr;
    }

    // The table clicked at the region level, between its cells: a click inside a cell reaches
    // the cell.
    void SelectTable()
    {
        Key(Qt::Key_F6);
        ClickAt(750, 310);
    }

    // The reading-order window (F12) shown on the reading-order or the layers tab.
    CReadingOrderWindow* OrderWindow(bool layers)
    {
        // The trees are filled at the region level.
        Key(Qt::Key_F6);
        Command(layers ? 32808 : 32806);
        auto* window = Window()->findChild<CReadingOrderWindow*>();
        return window && window->isVisible() && window->IsReadingOrderTabShown() != layers
                   ? window
                   : nullptr;
    }

    std::vector<CRegion*> Selected() const { return *ActiveView()->GetSelectedRegions(); }
    CRegion* Region(const char* id) const
    {
        return Document()->GetDocumentLayout()->GetRegionById(CUniString(id));
    }
    // An object of the level, in a cell or not.
    CRegion* Object(int level, const char* id) const
    {
        return Document()->GetDocumentLayout()->FindRegionOrNested(level, CUniString(id));
    }
};

TEST_F(TableCells, ADeletedTableComesBackWithItsCellsAndTheirText)
{
    ASSERT_NE(OpenTable(), nullptr);
    const QStringList read = Saved();
    const std::string before = Page();
    ASSERT_NE(before.find("<Unicode>E</Unicode>"), std::string::npos);

    SelectTable();
    ASSERT_EQ(ActiveView()->GetSelectedRegions()->size(), 1u);
    ASSERT_EQ(ActiveView()->GetSelectedRegions()->front()->GetId(), "t1");
    m_Prompts.ExpectDeleteChoice(1);
    Key(Qt::Key_Delete);
    const std::string deleted = Page();
    for (const char* id : {"t1", "c1", "cl1", "cw1", "cg1", "c2"})
        EXPECT_EQ(deleted.find("id=\"" + std::string(id) + "\""), std::string::npos) << id;
    TestSupport::SaveGrab(Window(), QStringLiteral("table-cells-deleted"));
    ExpectUndoRedo(read, before, deleted);
}

// The type list of the properties window: the cells stay in the region of the new type, and one
// undo gives the table back.
TEST_F(TableCells, ATableRetypedKeepsItsCellsAndUndoesToTheTable)
{
    ASSERT_NE(OpenTable(), nullptr);
    const QStringList read = Saved();
    const std::string before = Page();

    SelectTable();
    Key(Qt::Key_F10);
    auto* properties = Window()->findChild<CRegionPropertiesDialog*>();
    ASSERT_NE(properties, nullptr);
    QPointer<QComboBox> types = properties->findChild<QComboBox*>(QStringLiteral("value1"));
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->currentText(), "Table region");
    const int graphic = types->findText(QStringLiteral("Graphic region"));
    ASSERT_GE(graphic, 0);
    types->setFocus(Qt::TabFocusReason);
    // The entry just above the table's: one choice, one step.
    ASSERT_EQ(graphic, types->currentIndex() - 1);
    QTest::keyClick(types, Qt::Key_Up);
    ASSERT_TRUE(QTest::qWaitFor(
        [properties, &types] {
            auto* list = properties->findChild<QComboBox*>(QStringLiteral("value1"));
            return !types && list && list->currentText() == QLatin1String("Graphic region");
        },
        3000));
    const std::string retyped = Page();
    EXPECT_NE(retyped.find("<GraphicRegion id=\"t1\""), std::string::npos);
    EXPECT_NE(retyped.find("<Unicode>E</Unicode>"), std::string::npos);
    EXPECT_NE(retyped.find("id=\"c2\""), std::string::npos);
    TestSupport::SaveGrab(Window(), QStringLiteral("table-cells-retyped"));
    ExpectUndoRedo(read, before, retyped);
}

// The cells' references in the reading order and the layers go with the table: left behind, the
// next region given a cell's id (ids of deleted objects are given again) joined the table's group
// or the cell's layer, and undoing that region took the reference, so that undoing the deletion
// lost it.
TEST_F(TableCells, ARegionDrawnAfterTheTableIsDeletedTakesNoCellsPlace)
{
    // Ids that the program gives to new regions of this page soon.
    ASSERT_NE(OpenTable("r12", "r13"), nullptr);
    const QStringList read = Saved();
    const std::string before = Page();
    SelectTable();
    m_Prompts.ExpectDeleteChoice(1);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Page().find("r12"), std::string::npos);
    EXPECT_EQ(Page().find("r13"), std::string::npos);

    // Regions drawn until one is given a cell's id.
    CDocumentLayout* layout = Document()->GetDocumentLayout();
    const int kept = layout->GetRegionCount();
    int drawn = 0;
    const auto lastId = [layout] {
        return QString(layout->GetRegion(layout->GetRegionCount() - 1)->GetId());
    };
    while (drawn < 12 && (drawn == 0 || (lastId() != "r12" && lastId() != "r13"))) {
        const int x = 530 + drawn * 35;
        Key(Qt::Key_F6);
        Command(32834);
        ClickAt(x, 400);
        DoubleClickAt(x + 25, 450);
        ASSERT_EQ(layout->GetRegionCount(), kept + drawn + 1);
        ++drawn;
    }
    ASSERT_TRUE(lastId() == "r12" || lastId() == "r13") << lastId().toStdString();
    const std::string withRegion = Page();
    EXPECT_EQ(withRegion.find("regionRef=\"" + lastId().toStdString() + "\""), std::string::npos)
        << withRegion;

    for (int i = 0; i < drawn; ++i)
        Key(Qt::Key_Z, Qt::ControlModifier);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Page(), before);
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Saved(), read);
}

// The cells' references in the reading order and the layers are edited in the window like any
// region's: each move, drop and removal is one step that undoes and redoes exactly.
TEST_F(TableCells, CellReferencesAreEditedInTheReadingOrderWindowAndUndoExactly)
{
    ASSERT_NE(OpenTable(), nullptr);
    const QStringList read = Saved();
    const std::string before = Page();
    CReadingOrderWindow* window = OrderWindow(false);
    ASSERT_NE(window, nullptr);
    CObjectTree* order = window->GetReadingOrderTree();
    ASSERT_NE(order->FindItem("c1"), nullptr);

    order->setCurrentItem(order->FindItem("c1"));
    window->RunCommand(CReadingOrderWindow::ID_MOVE_DOWN);
    const std::string moved = Page();
    EXPECT_LT(moved.find("regionRef=\"c2\""), moved.find("regionRef=\"c1\""));
    ExpectUndoRedo(read, before, moved);

    window->DropOnReadingOrder(order->FindItem("c2"), order->FindItem("ro0"));
    const std::string dropped = Page();
    EXPECT_NE(dropped.find("regionRef=\"c2\" index=\"2\""), std::string::npos);
    ExpectUndoRedo(read, before, dropped);

    CReadingOrderWindow* layers = OrderWindow(true);
    ASSERT_EQ(layers, window);
    CObjectTree* tree = window->GetLayerTree();
    ASSERT_NE(tree->FindItem("c2"), nullptr);
    tree->setCurrentItem(tree->FindItem("c2"));
    window->RunCommand(CReadingOrderWindow::ID_REMOVE_LAYER_ELEMENT);
    const std::string removed = Page();
    EXPECT_EQ(removed.find("<RegionRef regionRef=\"c2\""), std::string::npos);
    ExpectUndoRedo(read, before, removed);
    TestSupport::SaveGrab(window, QStringLiteral("table-cells-reading-order"));
}

// With the window open, deleting the table takes its cells out of both trees: the items left
// behind named the freed references, which a move or a drop of one then changed.
TEST_F(TableCells, DeletingATableTakesItsCellsOutOfTheOpenReadingOrderWindow)
{
    ASSERT_NE(OpenTable(), nullptr);
    const QStringList read = Saved();
    const std::string before = Page();
    ASSERT_NE(OrderWindow(false), nullptr);
    CReadingOrderWindow* window = OrderWindow(true);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetReadingOrderTree()->FindItem("c1"), nullptr);
    ASSERT_NE(window->GetLayerTree()->FindItem("c1"), nullptr);

    SelectTable();
    m_Prompts.ExpectDeleteChoice(1);
    Key(Qt::Key_Delete);
    const std::string deleted = Page();
    ASSERT_EQ(deleted.find("c1"), std::string::npos);
    for (const char* id : {"c1", "c2", "t1"}) {
        EXPECT_EQ(window->GetLayerTree()->FindItem(id), nullptr) << id;
        EXPECT_EQ(window->GetReadingOrderTree()->FindItem(id), nullptr) << id;
    }

    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Page(), before);
    QCoreApplication::processEvents();
    EXPECT_NE(window->GetLayerTree()->FindItem("c1"), nullptr);
    ASSERT_EQ(OrderWindow(false), window);
    EXPECT_NE(window->GetReadingOrderTree()->FindItem("c1"), nullptr);
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Saved(), read);
}

// Merged with a region, the table's cells go into the merged region with their references in
// the reading order and the layers: the deletion of the merged regions, which takes out the
// references of the cells it deletes, finds none in them.
TEST_F(TableCells, MergedWithARegionTheCellsKeepTheirPlacesInTheReadingOrderAndLayers)
{
    ASSERT_NE(OpenTable(), nullptr);
    const QStringList read = Saved();
    const std::string before = Page();
    Select(Qt::Key_F6, {QPoint(100, 100), QPoint(750, 310)});
    ASSERT_EQ(ActiveView()->GetSelectedRegions()->size(), 2u);

    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&answer] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* merge = dialog && dialog->objectName() == QLatin1String("mergeRegionsDialog")
                          ? dialog->findChild<QPushButton*>(QStringLiteral("merge"))
                          : nullptr;
        if (!merge || !merge->isEnabled())
            return;
        answer.stop();
        QTest::mouseClick(merge, Qt::LeftButton);
    });
    answer.start(10);
    Command(33236);
    ASSERT_FALSE(answer.isActive());
    const std::string merged = Page();
    ASSERT_EQ(Document()->GetDocumentLayout()->GetRegionCount(), 1);
    for (const char* reference :
         {"<RegionRefIndexed regionRef=\"c1\" index=\"0\"/>",
          "<RegionRefIndexed regionRef=\"c2\" index=\"1\"/>", "<RegionRef regionRef=\"c1\"/>",
          "<RegionRef regionRef=\"c2\"/>", "<Unicode>E</Unicode>", "<TextRegion id=\"c2\">"})
        EXPECT_NE(merged.find(reference), std::string::npos) << reference;
    TestSupport::SaveGrab(Window(), QStringLiteral("table-cells-merged"));
    ExpectUndoRedo(read, before, merged);
}

// Picking a cell, or a line, word or glyph in it, in the regions window selects that object at
// its level and keeps the picked item, as for the page's own regions; a click on the table in
// the view picks the table's item.
TEST_F(TableCells, TheRegionsWindowLeadsToACellAndWhatItHolds)
{
    CDocumentView* view = OpenTable();
    ASSERT_NE(view, nullptr);
    const std::string before = Page();
    Command(32807);
    auto* window = Window()->findChild<CRegionsWindow*>();
    ASSERT_NE(window, nullptr);
    CObjectTree* tree = window->GetTree();
    const struct
    {
        const char* id;
        const CDisplayMode* level;
    } picks[] = {{"c1", &CDisplayMode::REGIONS},
                 {"cl1", &CDisplayMode::TEXTLINES},
                 {"cw1", &CDisplayMode::WORDS},
                 {"cg1", &CDisplayMode::GLYPHS},
                 {"c2", &CDisplayMode::REGIONS}};
    for (const auto& pick : picks) {
        SCOPED_TRACE(pick.id);
        view->SetDisplayMode(CDisplayMode::WORDS);
        view->SelectAll(false);
        CTreeItem* item = tree->FindItem(CUniString(pick.id));
        ASSERT_NE(item, nullptr);
        tree->setCurrentItem(item);
        EXPECT_EQ(&view->GetDisplayMode(), pick.level);
        EXPECT_EQ(Selected(), std::vector<CRegion*>{Object(pick.level->GetObjectType(), pick.id)});
        EXPECT_EQ(tree->CurrentItem(), item);
    }
    TestSupport::SaveGrab(window, QStringLiteral("table-cells-regions-window"));
    SelectTable();
    EXPECT_EQ(tree->CurrentItem(), tree->FindItem("t1"));
    for (const char* id : {"t1", "r1"}) {
        tree->setCurrentItem(tree->FindItem(CUniString(id)));
        EXPECT_EQ(Selected(), std::vector<CRegion*>{Region(id)}) << id;
        EXPECT_EQ(tree->CurrentItem(), tree->FindItem(CUniString(id))) << id;
    }
    EXPECT_EQ(Page(), before);
    EXPECT_FALSE(Document()->IsModified());
}

// The table deleted after a word of a cell was picked in the regions window takes all its items;
// Ctrl+Z in the window brings them back, and they lead to their objects again.
TEST_F(TableCells, ATableDeletedAfterItsCellWasPickedComesBackInTheRegionsWindow)
{
    ASSERT_NE(OpenTable(), nullptr);
    const QStringList read = Saved();
    const std::string before = Page();
    Command(32807);
    auto* window = Window()->findChild<CRegionsWindow*>();
    ASSERT_NE(window, nullptr);
    CObjectTree* tree = window->GetTree();
    tree->setCurrentItem(tree->FindItem("cw1"));
    ASSERT_EQ(Selected(), std::vector<CRegion*>{Object(CRegion::TYPE_WORD, "cw1")});

    SelectTable();
    ASSERT_EQ(Selected(), std::vector<CRegion*>{Region("t1")});
    m_Prompts.ExpectDeleteChoice(1);
    Key(Qt::Key_Delete);
    ASSERT_EQ(Page().find("id=\"c1\""), std::string::npos);
    for (const char* id : {"t1", "c1", "cl1", "cw1", "cg1", "c2"})
        EXPECT_EQ(tree->FindItem(CUniString(id)), nullptr) << id;

    QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Page(), before);
    QCoreApplication::processEvents();
    CTreeItem* word = tree->FindItem("cw1");
    ASSERT_NE(word, nullptr);
    tree->setCurrentItem(word);
    EXPECT_EQ(Selected(), std::vector<CRegion*>{Object(CRegion::TYPE_WORD, "cw1")});
    EXPECT_EQ(tree->CurrentItem(), word);
    EXPECT_EQ(Page(), before);
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Saved(), read);
}

// A cell's reference picked in either tree selects the cell and stays picked: the window's
// commands then act on the cell, not on its group or the table.
TEST_F(TableCells, ACellsReferencePickedInTheReadingOrderWindowSelectsTheCellAndStaysPicked)
{
    ASSERT_NE(OpenTable(), nullptr);
    const QStringList read = Saved();
    const std::string before = Page();
    CReadingOrderWindow* window = OrderWindow(false);
    ASSERT_NE(window, nullptr);
    CObjectTree* order = window->GetReadingOrderTree();
    CTreeItem* c2 = order->FindItem("c2");
    ASSERT_NE(c2, nullptr);
    order->setCurrentItem(c2);
    EXPECT_EQ(Selected(), std::vector<CRegion*>{Object(CRegion::TYPE_LAYOUT_REGION, "c2")});
    ASSERT_EQ(order->CurrentItem(), c2);
    window->RunCommand(CReadingOrderWindow::ID_MOVE_UP);
    const std::string moved = Page();
    EXPECT_LT(moved.find("regionRef=\"c2\""), moved.find("regionRef=\"c1\""));
    EXPECT_LT(moved.find("regionRef=\"r1\""), moved.find("id=\"ro1\""));
    ExpectUndoRedo(read, before, moved);

    ASSERT_EQ(OrderWindow(true), window);
    CObjectTree* layers = window->GetLayerTree();
    CTreeItem* inLayer = layers->FindItem("c1");
    ASSERT_NE(inLayer, nullptr);
    layers->setCurrentItem(inLayer);
    EXPECT_EQ(Selected(), std::vector<CRegion*>{Object(CRegion::TYPE_LAYOUT_REGION, "c1")});
    ASSERT_EQ(layers->CurrentItem(), inLayer);
    ClickAt(750, 310);
    EXPECT_EQ(layers->CurrentItem(), layers->FindItem("t1"));
    layers->setCurrentItem(inLayer);
    window->RunCommand(CReadingOrderWindow::ID_REMOVE_LAYER_ELEMENT);
    const std::string removed = Page();
    EXPECT_EQ(removed.find("<RegionRef regionRef=\"c1\""), std::string::npos);
    EXPECT_NE(removed.find("<RegionRef regionRef=\"t1\""), std::string::npos);
    EXPECT_NE(removed.find("<TextRegion id=\"c1\">"), std::string::npos);
    TestSupport::SaveGrab(window, QStringLiteral("table-cells-layer-reference"));
    ExpectUndoRedo(read, before, removed);
}

// The statistics count the cells with their text, and the text export gives their text at the
// table's place: both looked at the page's own regions only, so a table's text went missing.
TEST_F(TableCells, TheStatisticsAndTheTextExportTakeTheCellsText)
{
    ASSERT_NE(OpenTable(), nullptr);
    const std::string before = Page();
    m_Prompts.ExpectLongMessage();
    Command(33265);
    ASSERT_FALSE(m_Prompts.Asked().empty());
    const QString statistics = m_Prompts.Asked().back().text;
    EXPECT_TRUE(statistics.contains(QStringLiteral("   4 regions\n        including 3 text regions "
                                                   "with content:\n            characters: 5\n")))
        << statistics.toStdString();
    EXPECT_TRUE(statistics.contains(QStringLiteral("   1 glyphs (text content: 1 characters)")))
        << statistics.toStdString();

    QString preview;
    QTimer read;
    QObject::connect(&read, &QTimer::timeout, [&read, &preview] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* text = dialog && dialog->objectName() == QLatin1String("dialog_566")
                         ? dialog->findChild<QPlainTextEdit*>(QStringLiteral("edit_1028"))
                         : nullptr;
        if (!text)
            return;
        read.stop();
        preview = text->toPlainText();
        TestSupport::SaveGrab(dialog, QStringLiteral("table-cells-text-export"));
        dialog->reject();
    });
    read.start(10);
    Command(33385);
    ASSERT_FALSE(read.isActive());
    // The reading order names r1, then the cells.
    EXPECT_EQ(preview, QStringLiteral("a\n\nEin\n\nf"));
    EXPECT_EQ(Page(), before);
    EXPECT_FALSE(Document()->IsModified());
}

} // namespace

// The cells are drawn inside the table, a click inside a cell selects the cell (and one between
// the cells the table), at the text-lines level a click selects a cell's line, and the
// properties window's Next steps from the table through its cells: the view drew, hit and
// stepped through the page's own regions only. A cell alone cannot be deleted, and says so.
TEST_F(TableCells, TheCellsAreDrawnClickedAndSteppedToLikeThePagesOwnRegions)
{
    CDocumentView* view = OpenTable();
    ASSERT_NE(view, nullptr);
    const std::string before = Page();
    Key(Qt::Key_F6);
    // The first cell's bottom edge, between its outline's corners, against the table's inside
    // just below it.
    const QImage shown = view->viewport()->grab().toImage();
    TestSupport::SaveGrab(Window(), QStringLiteral("table-cells-drawn"));
    const QPoint inside = view->PageToClient(QPoint(750, 310));
    bool edgeDrawn = false;
    for (int dy = -2; dy <= 2; ++dy) {
        const QPoint edge = view->PageToClient(QPoint(750, 300)) + QPoint(0, dy);
        edgeDrawn = edgeDrawn || shown.pixelColor(edge) != shown.pixelColor(inside);
    }
    EXPECT_TRUE(edgeDrawn);

    ClickAt(750, 200);
    EXPECT_EQ(Selected(), std::vector<CRegion*>{Object(CRegion::TYPE_LAYOUT_REGION, "c1")});
    ClickAt(750, 310);
    EXPECT_EQ(Selected(), std::vector<CRegion*>{Region("t1")});
    Key(Qt::Key_F7);
    ClickAt(750, 70);
    EXPECT_EQ(Selected(), std::vector<CRegion*>{Object(CRegion::TYPE_TEXT_LINE, "cl1")});

    // Next from the text region: the table, its cells, and round to the text region.
    Select(Qt::Key_F6, {QPoint(100, 100)});
    Key(Qt::Key_F10);
    auto* properties = Window()->findChild<CRegionPropertiesDialog*>();
    ASSERT_NE(properties, nullptr);
    auto* next = properties->findChild<QPushButton*>(QStringLiteral("generic1"));
    ASSERT_NE(next, nullptr);
    for (const char* id : {"t1", "c1", "c2", "r1"}) {
        next->click();
        EXPECT_EQ(Selected(), std::vector<CRegion*>{Object(CRegion::TYPE_LAYOUT_REGION, id)}) << id;
    }

    // A cell alone is refused; with its table it goes with the table.
    Select(Qt::Key_F6, {QPoint(750, 200)});
    m_Prompts.ExpectMessage();
    Key(Qt::Key_Delete);
    EXPECT_EQ(m_Prompts.Asked().back().caption, QStringLiteral("Delete Regions"));
    EXPECT_EQ(Page(), before);
    EXPECT_FALSE(Document()->IsModified());
    Select(Qt::Key_F6, {QPoint(750, 310), QPoint(750, 500)});
    ASSERT_EQ(Selected().size(), 2u);
    m_Prompts.ExpectDeleteChoice(1);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Page().find("id=\"c2\""), std::string::npos);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Page(), before);
}

/*
 * Shows a document's reading order and layers as two trees and turns tool-bar commands, keys and
 * drops into changes of its layout. Init and Refresh follow a document and build the items. Items
 * borrow model pointers, so m_Rebuild, IsStale and IsRunning tell when those must not be read and
 * the trees wait for a rebuild. An editing command records an undo step, changes the model under
 * the document lock, adjusts the items and marks the document modified. The view's selection and
 * the current item follow each other, with m_Picking breaking the loop.
 */
#include "dialogs/objects/ReadingOrderWindow.h"

#include "dialogs/objects/FrameKeyHandOver.h"
#include "document/DisplayMode.h"
#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "document/undo/OperationHistory.h"
#include "layout/DocumentLayout.h"
#include "layout/Layer.h"
#include "layout/LayoutRegion.h"
#include "layout/ReadingOrder.h"
#include "platform/CriticalSection.h"
#include "platform/gui/DialogUnits.h"
#include "platform/gui/KeyboardHandOver.h"
#include "platform/gui/ThemeIcon.h"
#include "platform/gui/PromptService.h"
#include "view/DocumentView.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace Ostrel {

namespace {

// The keys the window hands to the main window.
bool IsReadingOrderFrameKey(int key, Qt::KeyboardModifiers modifiers)
{
    return CFrameKeyHandOver::IsFrameKey(key, modifiers,
                                         {Qt::Key_N, Qt::Key_O, Qt::Key_Q, Qt::Key_S, Qt::Key_F,
                                          Qt::Key_Z, Qt::Key_Y, Qt::Key_A, Qt::Key_B, Qt::Key_F1},
                                         {Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Asterisk,
                                          Qt::Key_Slash, Qt::Key_Period, Qt::Key_Comma});
}

// Theme icon names with the label of each icon's letter tile; a null name for an index no item
// shows.
QList<QIcon> Icons(std::initializer_list<std::pair<const char*, const char*>> names)
{
    QList<QIcon> icons;
    for (const auto& [name, label] : names)
        icons.append(name ? ThemeIcon(name, QString::fromUtf8(label)) : QIcon());
    return icons;
}

CUniString RegionText(const CUniString& id)
{
    return CUniString(QStringLiteral("Region ") + id);
}

} // namespace

// The window starts without a document: the widgets are made first, the signals are connected once
// the widgets are filled, and ShowActiveTab and DisableToolBar then bring bars and trees into the
// state of the active tab.
CReadingOrderWindow::CReadingOrderWindow(QWidget* parent, CEditorHost& editor)
    : QWidget(parent, Qt::Tool), m_Editor(editor)
{
    setObjectName(QStringLiteral("readingOrderWindow"));
    setWindowTitle(QStringLiteral("Reading Order and Layers"));
    resize(CDialogUnits::ToPixels(273, 349));

    auto* layout = new QVBoxLayout(this);
    MakeToolBars();
    layout->addWidget(m_ReadingOrderBar);
    layout->addWidget(m_LayerBar);
    m_Tabs = new QTabBar(this);
    m_Tabs->setObjectName(QStringLiteral("tabs"));
    m_Tabs->addTab(QStringLiteral("Reading Order"));
    m_Tabs->addTab(QStringLiteral("Layers"));
    layout->addWidget(m_Tabs);

    m_ReadingOrderTree = new CObjectTree(this, [this](CTreeItem* dragged, CTreeItem* target) {
        DropOnReadingOrder(dragged, target);
    });
    m_ReadingOrderTree->setObjectName(QStringLiteral("readingOrderTree"));
    // The place in this list is the icon index that items use: BuildReadingOrderTree asks for 0
    // for the static root, so a new icon belongs at the end.
    m_ReadingOrderTree->SetIcons(Icons({{"view-list-tree", "Reading Order"},
                                        {"draw-rectangle", "Region"},
                                        {"format-list-ordered", "Ordered"},
                                        {"format-list-unordered", "Unordered"}}));
    m_LayerTree = new CObjectTree(
        this, [this](CTreeItem* dragged, CTreeItem* target) { DropOnLayers(dragged, target); });
    m_LayerTree->setObjectName(QStringLiteral("layerTree"));
    // BuildLayerTree asks for index 3 for the root and 5 for the unassigned regions. The null
    // first entry only holds place 0, so that the others keep their indexes.
    m_LayerTree->SetIcons(Icons({{nullptr, nullptr},
                                 {"draw-rectangle", "Region"},
                                 {"layer-visible-on", "Layer"},
                                 {"dialog-layers", "Layers"},
                                 {"layer-next", "Active Layer"},
                                 {"edit-select-none", "Unassigned Regions"}}));
    m_LayerTree->hide();
    // The filter lets this window see Enter before the tree does; eventFilter turns it into the
    // same step as a double-click.
    m_ReadingOrderTree->installEventFilter(this);
    m_LayerTree->installEventFilter(this);
    layout->addWidget(m_ReadingOrderTree, 1);
    layout->addWidget(m_LayerTree, 1);

    m_Hint = new QLabel(this);
    m_Hint->setObjectName(QStringLiteral("hint"));
    m_Hint->setWordWrap(true);
    m_Hint->setMinimumHeight(CDialogUnits::ToPixelsY(19));
    layout->addWidget(m_Hint);

    auto* buttons = new QHBoxLayout();
    m_RenameButton = new QPushButton(QStringLiteral("Rename"), this);
    m_RenameButton->setObjectName(QStringLiteral("rename"));
    m_RenameButton->setEnabled(false);
    auto* refresh = new QPushButton(QStringLiteral("Refresh"), this);
    refresh->setObjectName(QStringLiteral("refresh"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setDefault(true);
    buttons->addWidget(m_RenameButton);
    buttons->addStretch(1);
    buttons->addWidget(refresh);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // Connected after the tabs were added: a QTabBar emits currentChanged when its first tab goes
    // in, which would run OnTabChanged while the trees do not exist yet.
    connect(m_Tabs, &QTabBar::currentChanged, this, &CReadingOrderWindow::OnTabChanged);
    connect(m_ReadingOrderTree, &QTreeWidget::currentItemChanged, this,
            &CReadingOrderWindow::OnReadingOrderSelection);
    connect(m_LayerTree, &QTreeWidget::currentItemChanged, this,
            &CReadingOrderWindow::OnLayerSelection);
    connect(m_ReadingOrderTree, &QTreeWidget::itemDoubleClicked, this,
            &CReadingOrderWindow::GoToRegion);
    connect(m_LayerTree, &QTreeWidget::itemDoubleClicked, this, &CReadingOrderWindow::GoToRegion);
    connect(m_RenameButton, &QPushButton::clicked, this, &CReadingOrderWindow::Rename);
    // Without m_Rebuild, Init for the same document and tab would keep the items and merely select
    // the one of the view's selected region.
    connect(refresh, &QPushButton::clicked, this, [this] {
        m_Rebuild = true;
        Init(Document(), m_ReadingOrderTab);
    });
    // Hiding by hide() sends no close event, so the work of closeEvent is done here by calling
    // Detach first. Escape does the same in keyPressEvent.
    connect(close, &QPushButton::clicked, this, [this] {
        Detach();
        hide();
    });

    m_Keys = new CFrameKeyHandOver(this, IsReadingOrderFrameKey);
    m_Keys->Watch(this);
    ShowActiveTab();
    DisableToolBar();
}

// The trees are child widgets, which the QWidget base destructor deletes after this class's
// members are gone. The items' callbacks and the handlers of the trees' signals use those members,
// so the items are deleted here while they still exist.
CReadingOrderWindow::~CReadingOrderWindow()
{
    m_Followed.Leave();
    // The trees' items go before the members they use.
    m_ReadingOrderTree->DeleteAll();
    m_LayerTree->DeleteAll();
}

// Each entry's id is what RunCommand switches on and the key of its action in m_Actions. A command
// needs its entry here, its case there and its enabling in one of the two tool-bar updates.
void CReadingOrderWindow::MakeToolBars()
{
    m_ReadingOrderBar =
        MakeToolBar("readingOrderToolBar",
                    {{ID_ADD_GROUP, "folder-new", "Add new group"},
                     {ID_TOGGLE_ORDERED, "view-sort", "Toggle ordered / unordered"},
                     {ID_ADD_REGIONS, "list-add", "Add selected regions to group"},
                     {ID_REMOVE_ELEMENT, "list-remove", "Remove element [Del]"},
                     {ID_MOVE_UP, "go-up", "Move element one up"},
                     {ID_MOVE_DOWN, "go-down", "Move element one down"},
                     {ID_TOP_TO_BOTTOM, "view-sort-ascending", "Create top-to-bottom reading order"},
                     {ID_AS_IN_LIST, "dialog-xml-editor",
                      "Create reading order from internal region list (as in XML)"},
                     {ID_LABELS, "tag", "Show/hide labels"}});
    m_LayerBar = MakeToolBar(
        "layerToolBar",
        {{ID_CREATE_LAYER, "layer-new", "Create layer"},
         {ID_ADD_TO_LAYER, "selection-move-to-layer-below", "Add selected regions to layer"},
         {ID_REMOVE_LAYER_ELEMENT, "list-remove", "Remove element [Del]"},
         {ID_LAYER_UP, "layer-raise", "Move layer up"},
         {ID_LAYER_DOWN, "layer-lower", "Move layer down"},
         {ID_ACTIVATE_LAYER, "dialog-ok-apply", "Activate layer"}});
    // A checkable action flips its own mark when clicked, before the command runs. The commands
    // therefore set the mark again from the model or the view once they are done.
    m_Actions.at(ID_TOGGLE_ORDERED)->setCheckable(true);
    m_Actions.at(ID_LABELS)->setCheckable(true);
}

QToolBar* CReadingOrderWindow::MakeToolBar(const char* name,
                                           std::initializer_list<CToolButton> buttons)
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setIconSize(QSize(24, 24));
    for (const CToolButton& button : buttons) {
        const QString text = QString::fromUtf8(button.tip);
        QAction* action = bar->addAction(ThemeIcon(button.icon, text), text);
        action->setObjectName(QString::number(button.id));
        // Cuts the tip to 79 characters; a shorter one stays as it is. The action's text keeps the
        // full length.
        action->setToolTip(text.left(79));
        // The id is captured by value, because the button entries live in an initializer list that
        // ends with the call while the action stays.
        connect(action, &QAction::triggered, this, [this, id = button.id] { RunCommand(id); });
        m_Actions.emplace(button.id, action);
    }
    return bar;
}

// Null for an id that no tool bar has, where m_Actions.at would throw.
QAction* CReadingOrderWindow::GetAction(int id) const
{
    const auto found = m_Actions.find(id);
    return found == m_Actions.end() ? nullptr : found->second;
}

// The trees are emptied as well as the document left, so no item naming model objects outlives
// this step. It cannot be refused: the commands change the model directly, and there are no
// pending edits to ask about.
bool CReadingOrderWindow::CloseStep()
{
    Detach();
    DeleteTrees(true);
    Repaint();
    hide();
    return true;
}

CDocumentView* CReadingOrderWindow::View() const
{
    return m_Followed.GetView();
}

// Null without a followed view. A layout that is not null therefore implies a view and a document,
// which is why several commands test the layout alone and then use the other two unchecked.
CDocumentLayout* CReadingOrderWindow::Layout() const
{
    return View() ? Document()->GetDocumentLayout() : nullptr;
}

void CReadingOrderWindow::Log(const char* text)
{
    // The title is passed only when a document is followed; otherwise the entry carries none.
    if (m_Editor.IsLogging())
        m_Editor.Log(Document() ? std::optional<CUniString>(Document()->GetTitle()) : std::nullopt,
                     CUniString(text));
}

void CReadingOrderWindow::Changed()
{
    // Commands call this last, after model and items agree, since the repaint can read the layout
    // again.
    if (!Document())
        return;
    Document()->SetModifiedFlag(true);
    Repaint();
}

void CReadingOrderWindow::Repaint()
{
    if (CDocumentView* view = View())
        view->Invalidate();
}

void CReadingOrderWindow::RepaintPages()
{
    // While this window shows its reading-order tab the graph lies over every page at the region
    // level, not only over the page it follows.
    if (QWidget* frame = parentWidget())
        for (CDocumentView* view : frame->findChildren<CDocumentView*>())
            view->Invalidate();
}

// False without a view. The layer items hold this test as a callback, so their captions ask for
// the present state each time and store no mark of their own.
bool CReadingOrderWindow::IsActiveLayer(const CLayer* layer) const
{
    CDocumentView* view = View();
    return view && view->GetCurrentLayer() == layer;
}

// Lifecycle ---------------------------------------------------------------------------------

void CReadingOrderWindow::Init(CQuilloraDoc* document, bool readingOrderTab)
{
    if (m_Editor.IsLogging())
        m_Editor.Log(
            document ? std::optional<CUniString>(document->GetTitle()) : std::nullopt,
            CUniString(readingOrderTab ? "Init Reading Order Dialogue" : "Init Layers Dialogue"));
    // A change of tab forces a rebuild, because a rebuild on the layers tab can leave the
    // reading-order tree as it was. When the tab bar itself made the change, OnTabChanged has
    // already set the member and this block is skipped.
    if (readingOrderTab != m_ReadingOrderTab) {
        m_ReadingOrderTab = readingOrderTab;
        m_Rebuild = true;
        // Setting the index would otherwise emit currentChanged and come back into Init through
        // OnTabChanged before this call has shown the tab or refreshed.
        const QSignalBlocker blocker(m_Tabs);
        m_Tabs->setCurrentIndex(readingOrderTab ? 0 : 1);
    }
    ShowActiveTab();
    Refresh(document);
}

void CReadingOrderWindow::ShowActiveTab()
{
    // The keys stay in a tree when the other tab shows (F12 turns the window to it).
    CObjectTree* shown = m_ReadingOrderTab ? m_ReadingOrderTree : m_LayerTree;
    CObjectTree* hidden = m_ReadingOrderTab ? m_LayerTree : m_ReadingOrderTree;
    // Read before the visibility changes: hiding the widget that has the focus takes the focus
    // from it, and the answer would then be false.
    const bool treeHadKeys = focusWidget() == hidden;
    m_ReadingOrderTree->setVisible(m_ReadingOrderTab);
    m_LayerTree->setVisible(!m_ReadingOrderTab);
    m_ReadingOrderBar->setVisible(m_ReadingOrderTab);
    m_LayerBar->setVisible(!m_ReadingOrderTab);
    if (treeHadKeys)
        shown->setFocus();
    m_Hint->clear();
    RepaintPages();
}

// The member is set before Init, so Init sees no difference and does not force the rebuild; it has
// to be asked for here. Document() may be null, in which case Refresh decides through ViewToShow
// whether there is anything to show.
void CReadingOrderWindow::OnTabChanged(int index)
{
    m_ReadingOrderTab = index == 0;
    m_Rebuild = true;
    Init(Document(), m_ReadingOrderTab);
}

// Puts the bar of the active tab into the state for no current item. The updates that follow a
// selection enable again what fits the item, so this has to run before them and not after.
void CReadingOrderWindow::DisableToolBar()
{
    for (const auto& [id, action] : m_Actions) {
        // The test relies on the numbering of the ids: those of the reading-order bar start at
        // ID_ADD_GROUP and those of the layer bar lie below it. A new id has to keep to its side.
        const bool readingOrder = id >= ID_ADD_GROUP;
        if (readingOrder != m_ReadingOrderTab)
            continue;
        // These three do not depend on the current item, so they are not switched off with the
        // others.
        if (id == ID_LABELS || id == ID_TOP_TO_BOTTOM || id == ID_AS_IN_LIST)
            continue;
        action->setEnabled(false);
    }
    if (m_ReadingOrderTab)
        m_Actions.at(ID_TOGGLE_ORDERED)->setChecked(false);
}

void CReadingOrderWindow::UpdateTitle()
{
    setWindowTitle(Document()
                       ? QStringLiteral("Reading Order and Layers for ") + Document()->GetTitle()
                       : QStringLiteral("Reading Order and Layers"));
}

void CReadingOrderWindow::Refresh(CQuilloraDoc* document)
{
    // Held by ConfirmNewReadingOrder: a rebuild already due for the same document waits, because
    // the caller makes the trees itself after the answer. m_Rebuild stays set, so the work is
    // postponed and not lost.
    if (m_RebuildHeld && m_Rebuild && document == Document())
        return;
    DisableToolBar();
    CDocumentView* view = m_Followed.ViewToShow(document);
    // Nothing to show: the tool bar has been disabled, while the trees and the followed document
    // are left as they are.
    if (!view)
        return;
    m_Actions.at(ID_LABELS)->setChecked(view->IsShowReadingOrderLabels());
    // A run's worker owns the layout and may have freed what the items name: the trees are left
    // alone, and a page switched to during its run shows none, until the take-over rebuilds them.
    if (document->IsAlgorithmRunning()) {
        // Makes the first Refresh after the run take the rebuild branch, even when the document is
        // the same.
        m_Rebuild = true;
        if (document != Document()) {
            m_Followed.Follow(document);
            UpdateTitle();
            DeleteTrees(true);
        }
        return;
    }
    if (document != Document() || m_Rebuild) {
        m_Rebuild = false;
        // The layers tab leaves the reading-order tree, unless it shows another reading order.
        const bool readingOrderToo = m_ReadingOrderTab || document != Document() || IsStale();
        // readingOrderToo had to be worked out above this call: Document() and IsStale speak of
        // the document followed until now, and after Follow both would already describe the new
        // one.
        m_Followed.Follow(document);
        UpdateTitle();
        DeleteTrees(readingOrderToo);
        // At the level of lines, words or glyphs the trees stay empty, so the roots are null. Code
        // that uses a root outside a build has to test it first.
        if (&view->GetDisplayMode() != &CDisplayMode::REGIONS)
            return;
        // DeleteTrees has removed the layer tree in either case, so it is built on both tabs,
        // while the reading order is built only on its own. Built items start collapsed and are
        // expanded here.
        if (m_ReadingOrderTab) {
            BuildReadingOrderTree();
            BuildLayerTree();
            CObjectTree::ExpandAll(m_ReadingOrderRoot);
            // Making the root current emits currentItemChanged, whose handler sets the tool bar
            // for it. That is why this branch can return without the updates at the end.
            m_ReadingOrderTree->setCurrentItem(m_ReadingOrderRoot);
        } else {
            BuildLayerTree();
            CObjectTree::ExpandAll(m_LayersRoot);
            m_LayerTree->setCurrentItem(m_LayersRoot);
        }
        return;
    }
    // Only a single selected region has a clear item; with none or several the current item stays.
    if (auto selected = view->GetSelectedRegions(); selected && selected->size() == 1)
        SelectItemOfRegion(selected->front());
    // False, because here the tree follows the view: selecting the item's region in the view again
    // would turn the direction round.
    if (m_ReadingOrderTab)
        UpdateReadingOrderToolBar(false);
    else
        UpdateLayerToolBar();
}

// The steps needed before a document is let go, whichever way the window closes. The current layer
// is cleared first, since View() is needed for it and Leave ends the following.
void CReadingOrderWindow::Detach()
{
    Log("Close Reading Order and Layers Dialogue");
    if (CDocumentView* view = View(); view && view->GetCurrentLayer()) {
        view->SetCurrentLayer(nullptr);
        // Takes the active mark off the layer item, which may still be shown or be shown again
        // without a rebuild.
        RefreshLayerCaptions();
    }
    RepaintPages();
    m_Followed.Leave();
}

void CReadingOrderWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Opened, the window has the keys in the tree it shows, not on its first tool button or tab.
    (m_ReadingOrderTab ? m_ReadingOrderTree : m_LayerTree)->setFocus();
}

void CReadingOrderWindow::closeEvent(QCloseEvent* event)
{
    Detach();
    QWidget::closeEvent(event);
}

bool CReadingOrderWindow::event(QEvent* event)
{
    // Delete is the window's own key: as the frame's shortcut it would delete the view's selected
    // regions themselves instead of the tree's element.
    if (event->type() == QEvent::ShortcutOverride
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // Accepting a ShortcutOverride tells Qt to deliver the key as an ordinary key press
        // instead of triggering a shortcut. It then reaches keyPressEvent, which runs the remove
        // command of the active tab.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool CReadingOrderWindow::eventFilter(QObject* watched, QEvent* event)
{
    auto* tree = qobject_cast<CObjectTree*>(watched);
    if (tree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The current item may be null; GoToRegion then does nothing. The key is consumed in
            // either case and does not reach the tree.
            GoToRegion(tree->CurrentItem());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CReadingOrderWindow::keyPressEvent(QKeyEvent* event)
{
    // The command differs by tab, but both go through RunCommand, so Delete obeys the same
    // conditions as the buttons: a view and no running algorithm.
    if (event->key() == Qt::Key_Delete) {
        RunCommand(m_ReadingOrderTab ? ID_REMOVE_ELEMENT : ID_REMOVE_LAYER_ELEMENT);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        Detach();
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Every pointer to an item kept outside the trees is cleared together with its tree. The null
// roots are what IsStale, RefreshLayerCaptions and SelectionChanged test, so a new member that
// points to an item has to be cleared here as well.
void CReadingOrderWindow::DeleteTrees(bool readingOrderToo)
{
    if (readingOrderToo) {
        m_ReadingOrderTree->DeleteAll();
        m_ReadingOrderRoot = nullptr;
        // Cleared with the items, as it is the mark IsStale compares for them. It is only ever
        // compared and not dereferenced, so the order it names may already be freed.
        m_BuiltOrder = nullptr;
    }
    m_LayerTree->DeleteAll();
    m_LayersRoot = nullptr;
    m_UnassignedItem = nullptr;
}

// Building ----------------------------------------------------------------------------------

void CReadingOrderWindow::BuildReadingOrderTree()
{
    // Built outside the tree and put in at once, so that the view hears of it once.
    m_ReadingOrderRoot = new CTreeItem(m_ReadingOrderTree, nullptr, TreeItemKind::Static,
                                       CUniString("Reading Order"));
    m_ReadingOrderRoot->SetIconIndex(0);
    // Needs a followed document, since the layout is used unchecked; Refresh calls this after
    // Follow with a view at the region level.
    CReadingOrder* order = Layout()->GetReadingOrder();
    m_BuiltOrder = order;
    // Without a reading order the tree shows just its static root. SelectedGroupItem then finds no
    // group, and the group commands stay disabled.
    if (order) {
        CReadingOrderGroup* root = order->GetRoot();
        auto* rootItem = new CElementTreeItem(m_ReadingOrderTree, m_ReadingOrderRoot,
                                              CElementTreeItem::TextOf(root), root);
        // Each item goes in as its parent's last child, so walking the elements by index gives the
        // items the order of the model.
        for (int i = 0; i < root->GetSize(); ++i)
            AddElementItems(rootItem, root->GetElement(i));
    }
    m_ReadingOrderTree->addTopLevelItem(m_ReadingOrderRoot);
}

// Adds the item of the element and, for a group, calls itself for each member, so that a whole
// subtree is made with one call. MoveElement uses it too, to make the items of one group again.
// The items borrow the elements, which stay owned by the reading order.
void CReadingOrderWindow::AddElementItems(CTreeItem* parent, CReadingOrderElement* element)
{
    auto* item = new CElementTreeItem(m_ReadingOrderTree, parent, CElementTreeItem::TextOf(element),
                                      element);
    if (element->GetType() != CReadingOrderElement::TYPE_GROUP)
        return;
    auto* group = static_cast<CReadingOrderGroup*>(element);
    for (int i = 0; i < group->GetSize(); ++i)
        AddElementItems(item, group->GetElement(i));
}

void CReadingOrderWindow::BuildLayerTree()
{
    // Built outside the tree and put in at once, as the reading order's.
    m_LayersRoot = new CTreeItem(m_LayerTree, nullptr, TreeItemKind::Static, CUniString("Layers"));
    m_LayersRoot->SetIconIndex(3);
    // Made before the layers. A layer item goes in as its parent's first child, so each one pushes
    // this item down and it ends as the last child, which UpdateLayerToolBar and MoveLayer count
    // on.
    m_UnassignedItem = new CTreeItem(m_LayerTree, m_LayersRoot, TreeItemKind::DefaultLayer,
                                     CUniString("Unassigned Regions"));
    m_UnassignedItem->SetIconIndex(5);
    CDocumentLayout* layout = Layout();
    std::vector<CLayer*> layers;
    for (int i = 0; i < layout->GetLayerCount(); ++i)
        layers.push_back(layout->GetLayer(i));
    // Ascending order with each layer put in front gives a list with the highest on top: z-indexes
    // 1, 4 and 2 are sorted to 1, 2, 4 and end as 4, 2, 1. The sort is stable, so of two equal
    // layers the later one in the layout is listed above.
    std::stable_sort(layers.begin(), layers.end(), [](const CLayer* a, const CLayer* b) {
        return a->GetZIndex() < b->GetZIndex();
    });
    // Kept by every layer item and called when its caption is made, so it captures the window and
    // not the active layer of this moment.
    const auto isActive = [this](const CLayer* layer) { return IsActiveLayer(layer); };
    for (CLayer* layer : layers) {
        auto* layerItem = new CLayerTreeItem(m_LayerTree, m_LayersRoot, layer, isActive);
        // The references are read by id alone; no region is looked up, so an item can be made for
        // each reference a layer holds.
        for (int i = 0; i < layer->GetRegionRefCount(); ++i)
            new CTreeItem(m_LayerTree, layerItem, TreeItemKind::RegionRef,
                          RegionText(layer->GetRegionRef(i)), layer->GetRegionRef(i));
    }
    const auto unassigned = layout->GetRegionsWithoutLayer();
    for (CRegion* region : *unassigned)
        new CTreeItem(m_LayerTree, m_UnassignedItem, TreeItemKind::RegionRef,
                      RegionText(region->GetId()), region->GetId());
    // The root enters the tree last, with all its children below it, so that the view is not told
    // of each item.
    m_LayerTree->addTopLevelItem(m_LayersRoot);
}

// For changes that concern layers only: the reading-order items are kept. All layer items are
// deleted, so a caller must not use an item pointer from before this call and has to find its item
// again by position or id.
void CReadingOrderWindow::RebuildLayerTree()
{
    DeleteTrees(false);
    BuildLayerTree();
    CObjectTree::ExpandAll(m_LayersRoot);
}

// During a run the worker may free what the items name. The commands, drops and listener calls
// that would read elements or layers ask this first.
bool CReadingOrderWindow::IsRunning() const
{
    return Document() && Document()->IsAlgorithmRunning();
}

bool CReadingOrderWindow::IsStale() const
{
    CDocumentLayout* layout = Layout();
    // Compares addresses only. A layout that is gone or has another order makes the items stale,
    // while a tree that was never built has nothing to be stale. Undo can exchange the order
    // object, which then shows here without any call to the window.
    return m_ReadingOrderRoot && (!layout || layout->GetReadingOrder() != m_BuiltOrder);
}

void CReadingOrderWindow::RefreshLayerCaptions()
{
    // The layers of a hidden window waiting for its rebuild may be gone, as may those of a run.
    if (!m_LayersRoot || (m_Rebuild && !isVisible()) || IsRunning() || IsStale())
        return;
    // The loop also reaches the item of the unassigned regions, for which UpdateCaption is called
    // like for any other child; only the layer items add the active mark.
    for (int i = 0; i < m_LayersRoot->childCount(); ++i)
        m_LayersRoot->ChildItem(i)->UpdateCaption();
}

// Tool bars and selection -------------------------------------------------------------------

CElementTreeItem* CReadingOrderWindow::SelectedGroupItem() const
{
    // Null when nothing, the static root or a region reference is current. The group commands use
    // this as their precondition, so they do nothing unless a group is picked.
    auto* item = dynamic_cast<CElementTreeItem*>(m_ReadingOrderTree->CurrentItem());
    return item && item->GetGroup() ? item : nullptr;
}

// The cast alone decides: the root, the unassigned item and the region references are plain tree
// items and give null.
CLayerTreeItem* CReadingOrderWindow::SelectedLayerItem() const
{
    return dynamic_cast<CLayerTreeItem*>(m_LayerTree->CurrentItem());
}

// Sets the actions to what the current item allows. With selectInView a region reference is also
// selected in the view, which is right when the user picked the item and wrong when the view's
// selection caused the update.
void CReadingOrderWindow::UpdateReadingOrderToolBar(bool selectInView)
{
    CTreeItem* item = m_ReadingOrderTree->CurrentItem();
    if (!item)
        return;
    auto* element = dynamic_cast<CElementTreeItem*>(item);
    // The root group's parent is the static root, which is no element item, so this is null for
    // it. Remove is thereby disabled for the root group, and so are the two moves.
    auto* parentElement =
        element ? dynamic_cast<CElementTreeItem*>(element->GetParentItem()) : nullptr;
    m_Actions.at(ID_REMOVE_ELEMENT)->setEnabled(parentElement != nullptr);
    CReadingOrderGroup* group = element ? element->GetGroup() : nullptr;
    for (int id : {ID_ADD_GROUP, ID_ADD_REGIONS, ID_TOGGLE_ORDERED})
        m_Actions.at(id)->setEnabled(group != nullptr);
    m_Actions.at(ID_TOGGLE_ORDERED)->setChecked(group && group->IsSorted());
    m_RenameButton->setEnabled(group != nullptr);
    m_Hint->setText(group ? QStringLiteral("Double-click a region within the image to add it to "
                                           "the current reading order group.")
                          : QString());
    // Moving changes a place in the order, which has a meaning only in an ordered parent. The
    // element's own kind does not matter: a group inside an ordered group can be moved too.
    const bool ordered =
        parentElement && parentElement->GetGroup() && parentElement->GetGroup()->IsSorted();
    m_Actions.at(ID_MOVE_UP)->setEnabled(ordered);
    m_Actions.at(ID_MOVE_DOWN)->setEnabled(ordered);
    m_Actions.at(ID_TOP_TO_BOTTOM)->setEnabled(true);
    m_Actions.at(ID_AS_IN_LIST)->setEnabled(true);
    if (element && !group && selectInView && View()) {
        SelectInView(element->GetId(), false);
        m_Editor.UpdatePropertiesDialog();
    }
}

void CReadingOrderWindow::SelectInView(const CUniString& id, bool flash)
{
    CDocumentView* view = View();
    CDocumentLayout* layout = Layout();
    // Looks for the id at the level the view shows. A reference to an object of another level, or
    // to one that no longer exists, finds nothing, and the view's selection is left alone.
    CRegion* shown =
        layout ? layout->FindRegionOrNested(view->GetDisplayMode().GetObjectType(), id) : nullptr;
    if (!shown)
        return;
    // The view's selection that follows must not move the pick off the reference.
    const QScopedValueRollback<bool> picking(m_Picking, true);
    view->SelectObjectById(shown->GetId(), true, flash);
}

void CReadingOrderWindow::OnReadingOrderSelection()
{
    // A worker may have freed the elements the items name; its take-over rebuilds the tree.
    if (IsRunning())
        return;
    UpdateReadingOrderToolBar(true);
    auto* element = dynamic_cast<CElementTreeItem*>(m_ReadingOrderTree->CurrentItem());
    if (element && !element->GetGroup() && View())
        SelectInView(element->GetId(), true);
}

void CReadingOrderWindow::GoToRegion(QTreeWidgetItem* item)
{
    const auto* element = dynamic_cast<CElementTreeItem*>(item);
    const auto* layerItem = dynamic_cast<CTreeItem*>(item);
    // An element item counts when it is no group; any other item counts when its kind is a region
    // reference. A null item or a root gives false, so a double-click on it moves no keys.
    const bool region = element ? !element->GetGroup()
                                : layerItem && layerItem->GetKind() == TreeItemKind::RegionRef;
    if (region && View())
        HandKeyboardTo(*View());
}

void CReadingOrderWindow::UpdateLayerToolBar()
{
    const bool document = View() != nullptr;
    CTreeItem* item = m_LayerTree->CurrentItem();
    auto* layerItem = dynamic_cast<CLayerTreeItem*>(item);
    m_Hint->setText(layerItem ? QStringLiteral("Double-click a region within the image to add it "
                                               "to the current layer.")
                              : QString());
    m_Actions.at(ID_CREATE_LAYER)->setEnabled(document);
    const bool layer = document && layerItem;
    m_Actions.at(ID_ADD_TO_LAYER)->setEnabled(layer);
    m_Actions.at(ID_ACTIVATE_LAYER)->setEnabled(layer);
    m_RenameButton->setEnabled(layer);
    // The same kind of item is used for the unassigned regions. Only one whose parent is a layer
    // can be removed, as there is nothing to take an unassigned region out of.
    const bool refInLayer = item && item->GetKind() == TreeItemKind::RegionRef
                            && item->GetParentItem()->GetKind() == TreeItemKind::Layer;
    m_Actions.at(ID_REMOVE_LAYER_ELEMENT)->setEnabled(layer || (document && refInLayer));
    // Layers are listed highest first, above "Unassigned Regions".
    const int position = layer ? m_LayersRoot->indexOfChild(layerItem) : -1;
    m_Actions.at(ID_LAYER_UP)->setEnabled(layer && position > 0);
    // The last child is the unassigned item, hence minus 2. With three layers there are four
    // children at 0 to 3; the lowest layer is at 2, and only positions 0 and 1 can still go down.
    m_Actions.at(ID_LAYER_DOWN)->setEnabled(layer && position < m_LayersRoot->childCount() - 2);
}

void CReadingOrderWindow::OnLayerSelection()
{
    if (IsRunning())
        return;
    CTreeItem* item = m_LayerTree->CurrentItem();
    // The view is updated before the tool bar. SelectInView sets m_Picking, so the selection
    // change it causes does not come back and move the current item.
    if (item && item->GetKind() == TreeItemKind::RegionRef && View())
        SelectInView(item->GetId(), true);
    UpdateLayerToolBar();
}

// Moves the current item to the region selected in the view. A region without an item must not
// leave another region's item current, so the pick then goes up to that item's parent; a group or
// layer that is current stays.
void CReadingOrderWindow::SelectItemOfRegion(CRegion* region)
{
    if (m_ReadingOrderTab) {
        CTreeItem* selected = m_ReadingOrderTree->CurrentItem();
        if (CTreeItem* item = m_ReadingOrderTree->FindItem(region->GetId()))
            m_ReadingOrderTree->setCurrentItem(item);
        else if (auto* element = dynamic_cast<CElementTreeItem*>(selected);
                 element && !element->GetGroup())
            m_ReadingOrderTree->setCurrentItem(element->GetParentItem());
        return;
    }
    CTreeItem* selected = m_LayerTree->CurrentItem();
    CTreeItem* item = m_LayerTree->FindItem(region->GetId());
    if (item) {
        // While a layer is current, a click on an unassigned region keeps the layer picked.
        // Otherwise the pick would jump to the region's item and the region could no longer be
        // added to that layer.
        const bool unassigned = item->GetParentItem() == m_UnassignedItem;
        if (!(unassigned && selected && selected->GetKind() == TreeItemKind::Layer))
            m_LayerTree->setCurrentItem(item);
    } else if (selected && selected->GetKind() == TreeItemKind::RegionRef) {
        m_LayerTree->setCurrentItem(selected->GetParentItem());
    }
}

// The common gate of the buttons and the Delete key. The commands called from here rely on it and
// use View() or Document() without a test of their own, so another caller has to check the same
// two conditions.
void CReadingOrderWindow::RunCommand(int id)
{
    if (!View() || IsRunning())
        return;
    switch (id) {
    case ID_ADD_GROUP:
        AddGroup();
        break;
    case ID_TOGGLE_ORDERED:
        ToggleOrdered();
        break;
    case ID_ADD_REGIONS:
        AddSelectedRegions();
        break;
    case ID_REMOVE_ELEMENT:
        RemoveElement();
        break;
    case ID_MOVE_UP:
    case ID_MOVE_DOWN:
        MoveElement(id == ID_MOVE_UP);
        break;
    case ID_LABELS: {
        CDocumentView* view = View();
        // Changes the view only, not the document: no undo step, no modified flag, just a repaint.
        // The check mark is then read back from the view.
        view->SetShowReadingOrderLabels(!view->IsShowReadingOrderLabels());
        m_Actions.at(ID_LABELS)->setChecked(view->IsShowReadingOrderLabels());
        Repaint();
        break;
    }
    case ID_TOP_TO_BOTTOM:
    case ID_AS_IN_LIST:
        CreateReadingOrder(id == ID_TOP_TO_BOTTOM);
        break;
    case ID_CREATE_LAYER:
        CreateLayer();
        break;
    case ID_ADD_TO_LAYER:
        AddToLayer();
        break;
    case ID_REMOVE_LAYER_ELEMENT:
        RemoveLayerElement();
        break;
    case ID_LAYER_UP:
    case ID_LAYER_DOWN:
        MoveLayer(id == ID_LAYER_UP);
        break;
    case ID_ACTIVATE_LAYER:
        ActivateLayer();
        break;
    default:
        break;
    }
}

// Listeners ---------------------------------------------------------------------------------

void CReadingOrderWindow::SelectionChanged(CSelectionHandler* handler)
{
    CDocumentView* view = View();
    // A hidden window's items may name freed model objects until it is shown and rebuilt; during
    // a run until the take-over's rebuild.
    if (!view || !handler || !isVisible() || IsRunning() || IsStale() || m_Picking)
        return;
    // The trees name regions, lines, words and glyphs, so a single selected object of these levels
    // can have an item. For any other level or number of objects the root becomes current, which
    // says that nothing in particular is picked.
    const int level = view->GetDisplayMode().GetObjectType();
    auto selected = view->GetSelectedRegions();
    if (level >= CRegion::TYPE_LAYOUT_REGION && level <= CRegion::TYPE_GLYPH && selected
        && selected->size() == 1)
        SelectItemOfRegion(selected->front());
    else if (m_ReadingOrderTab && m_ReadingOrderRoot)
        m_ReadingOrderTree->setCurrentItem(m_ReadingOrderRoot);
    else if (!m_ReadingOrderTab && m_LayersRoot)
        m_LayerTree->setCurrentItem(m_LayersRoot);
}

void CReadingOrderWindow::DocumentRegionRemoved(CRegion* object)
{
    // Text lines, words and glyphs can be in the reading order too.
    if (!object)
        return;
    // A take-over's removal: the worker's own were not told, and the captions of the items
    // next to this one may name elements it freed. The take-over's end rebuilds the trees.
    if (!isVisible() || IsRunning()) {
        // Postponed rather than handled: the next Refresh that is able to build makes the trees
        // from the layout as it is then.
        m_Rebuild = true;
        return;
    }
    // A whole-layout step drops the reading order before it deletes the regions: the items go
    // without touching what they named, and the step's end rebuilds them.
    if (IsStale()) {
        m_Rebuild = true;
        DeleteTrees(true);
        return;
    }
    // The deletion took the references to the objects below it (a table's cells, a region's
    // lines) out as well: their items would name freed elements. All go before any caption is
    // made again, as a caption of an item left could read a sibling's freed element.
    bool removed = false;
    // Covers the object and everything below it. For a region with two lines referenced in the
    // reading order, the items of both lines go along with its own.
    for (const CUniString& id : CDocumentLayout::GetObjectTreeIds(object)) {
        if (CTreeItem* item = m_ReadingOrderTree->FindItem(id);
            item && item->GetKind() == TreeItemKind::Element) {
            m_ReadingOrderTree->RemoveItem(item);
            removed = true;
        }
        // The item is found by id, whether it stands below a layer or among the unassigned
        // regions. Null when the layer tree shows no such object, as for a line or word.
        if (CTreeItem* item = m_LayerTree->FindItem(id))
            m_LayerTree->RemoveItem(item);
    }
    if (removed)
        QueueCaptionRefresh();
}

// The items of a deletion of many regions leave together once all were announced. Meanwhile the
// reading-order items of the announced ones name freed elements: nothing reads them, as the
// captions are made again only after the change.
void CReadingOrderWindow::DocumentRemovalsBegun()
{
    // The holds are counted by the trees, so each begin needs its end. RemoveItem may be called in
    // between and leaves the items standing until the last hold is released.
    m_ReadingOrderTree->HoldRemovals();
    m_LayerTree->HoldRemovals();
}

void CReadingOrderWindow::DocumentRemovalsEnded()
{
    m_ReadingOrderTree->ReleaseRemovals();
    m_LayerTree->ReleaseRemovals();
}

// A deletion of many regions removes them one at a time: numbering the siblings again after each
// took minutes on a page of thousands of regions. The captions are made once the change is done.
void CReadingOrderWindow::QueueCaptionRefresh()
{
    // Any number of calls before the event loop runs give one refresh: a thousand removals in one
    // step number the items once and not a thousand times.
    if (m_CaptionsRefreshQueued)
        return;
    m_CaptionsRefreshQueued = true;
    // Queued, so it runs from the event loop after the whole change. With the window as context
    // object Qt drops the call if the window is destroyed before that.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the tests below: if this refresh is skipped, a later removal must
            // still be able to queue a new one.
            m_CaptionsRefreshQueued = false;
            // The state is tested again, since between queueing and running the window may have
            // been hidden, a run started or the order replaced. The captions would then read
            // elements that may be freed.
            if (!isVisible() || IsRunning() || IsStale())
                return;
            std::vector<CTreeItem*> pending;
            for (int i = 0; i < m_ReadingOrderTree->topLevelItemCount(); ++i)
                pending.push_back(static_cast<CTreeItem*>(m_ReadingOrderTree->topLevelItem(i)));
            // Walks the tree with a list of its own instead of recursion. Every parent renews the
            // captions of its children, and only children that have children themselves are added,
            // so leaves cost nothing further.
            while (!pending.empty()) {
                CTreeItem* item = pending.back();
                pending.pop_back();
                item->UpdateChildCaptions();
                for (int i = 0; i < item->childCount(); ++i)
                    if (item->ChildItem(i)->childCount() > 0)
                        pending.push_back(item->ChildItem(i));
            }
        },
        Qt::QueuedConnection);
}

void CReadingOrderWindow::DocumentLayoutDeleted(CDocumentLayout* layout)
{
    // Done for any layout, before asking whose it was: the items go first, so that none can be
    // read while the document is being let go.
    DeleteTrees(true);
    // A null layout counts as the followed document's own. The deletion of another document's
    // layout does not end the following.
    if (Document() && (!layout || Document()->GetDocumentLayout() == layout))
        m_Followed.Forget();
    setWindowTitle(QStringLiteral("Reading Order and Layers"));
}

void CReadingOrderWindow::DocumentRegionAdded(CRegion* object)
{
    if (!object || object->GetTypeId() != CRegion::TYPE_LAYOUT_REGION)
        return;
    // Set on either tab and also for a hidden window, so that its next Refresh builds the new
    // region's item. Lines, words and glyphs were ruled out above, as the layers hold whole
    // regions.
    m_Rebuild = true;
    // Which layer holds the region is settled after this call: the view puts it into its current
    // layer as another listener, an undone deletion takes it out again. The layers tab is
    // refreshed once the change is done.
    if (isVisible() && !m_ReadingOrderTab && !m_LayersRefreshQueued) {
        m_LayersRefreshQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_LayersRefreshQueued = false;
                // The rebuild may have been done by another Refresh in the meantime, or the tab or
                // the visibility changed; then there is nothing left to do.
                if (m_Rebuild && isVisible() && !m_ReadingOrderTab)
                    Refresh(Document());
            },
            Qt::QueuedConnection);
    }
}

// Reading-order commands --------------------------------------------------------------------

void CReadingOrderWindow::AddSelectedRegions()
{
    CDocumentView* view = View();
    // Tested here as well, because this is also called from outside the window and not only
    // through RunCommand.
    if (!view || IsRunning())
        return;
    auto regions = view->GetSelectedRegions();
    const bool any = regions && !regions->empty();
    if (m_ReadingOrderTab) {
        // The regions go into the group that is current in the tree; without one nothing is added.
        // An empty selection brings a message on this tab, while on the layers tab it is passed
        // over in silence.
        CElementTreeItem* groupItem = SelectedGroupItem();
        if (!groupItem)
            return;
        if (!any) {
            m_Editor.GetPrompts().ShowMessage(
                {QStringLiteral("Message"), QStringLiteral("No regions selected.")});
            return;
        }
        Document()->GetOperationHistory()->AddReadingOrderOperation();
        AddRegionsToGroup(*regions, groupItem->GetGroup());
        return;
    }
    CLayerTreeItem* layerItem = SelectedLayerItem();
    if (!layerItem || !any)
        return;
    AddRegionsToLayer(layerItem, *regions);
}

// The vector is taken by value, because it is sorted below and the caller's selection must keep
// its order.
void CReadingOrderWindow::AddRegionsToGroup(std::vector<CRegion*> regions,
                                            CReadingOrderGroup* group)
{
    // The group's item is looked up by id and not passed in, so the two cannot disagree. Without
    // an item nothing is added to the model either, which keeps tree and order in step.
    CTreeItem* groupItem = m_ReadingOrderTree->FindItem(group->GetId());
    if (!groupItem)
        return;
    CRegion::SortByPosition(&regions, false, true);
    // One at a time, in sorted order, each with its own questions: a region that is refused or
    // already assigned does not stop those after it.
    for (CRegion* region : regions)
        AddRegionToGroup(region, groupItem, group);
}

void CReadingOrderWindow::AddRegionToGroup(CRegion* region, CTreeItem* groupItem,
                                           CReadingOrderGroup* group)
{
    // Held by the unique_ptr until the group has taken it. On every early return, a declined
    // question or a refused element, the reference is freed here.
    auto reference = std::make_unique<CReadingOrderRegionRef>(group, region->GetId());
    // Only layout regions are asked about. A line, word or glyph fails the cast and is added
    // without the question.
    if (auto* layoutRegion = dynamic_cast<CLayoutRegion*>(region);
        layoutRegion && layoutRegion->GetType() != CLayoutRegion::TYPE_TEXT) {
        const PromptAnswer answer = m_Editor.GetPrompts().ShowMessage(
            {QStringLiteral("No Text Region"),
             QStringLiteral("Region ") + region->GetId()
                 + QStringLiteral(" is not a text region. Add it anyway?"),
             PromptButtons::YesNoCancel, PromptIcon::Warning});
        if (answer != PromptAnswer::Yes)
            return;
    }
    bool added = false;
    {
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(Document()));
        added = group->AddElement(reference.get());
    }
    if (!added) {
        ShowAlreadyAssigned(region->GetId(), "group");
        return;
    }
    // From here on the group owns the reference and the item borrows it. Releasing it before the
    // group accepted would lose it on a refusal.
    CReadingOrderRegionRef* element = reference.release();
    new CElementTreeItem(m_ReadingOrderTree, groupItem, CElementTreeItem::TextOf(element), element);
    groupItem->setExpanded(true);
    Changed();
}

void CReadingOrderWindow::ShowAlreadyAssigned(const CUniString& id, const char* container)
{
    m_Editor.GetPrompts().ShowMessage(
        {QStringLiteral("Already Assigend"),
         QStringLiteral("Region ") + id
             + QStringLiteral(" is already assigned to a %1.").arg(QLatin1String(container)),
         PromptButtons::Ok, PromptIcon::Warning});
}

void CReadingOrderWindow::AddGroup()
{
    CElementTreeItem* groupItem = SelectedGroupItem();
    if (!groupItem)
        return;
    Document()->GetOperationHistory()->AddReadingOrderOperation();
    CReadingOrderGroup* parent = groupItem->GetGroup();
    CReadingOrderGroup* group = nullptr;
    {
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(Document()));
        // Made under the lock because the constructor is given the layout's id register, which
        // belongs to the document's data.
        group = new CReadingOrderGroup(parent, Layout()->GetIdRegister(), nullptr);
        // The parent owns the group once it accepts. If it refuses, the new group is disposed of
        // and deleted here, and neither an item is made nor the document marked as modified.
        if (!parent->AddElement(group)) {
            group->dispose();
            delete group;
            return;
        }
    }
    new CElementTreeItem(m_ReadingOrderTree, groupItem, CElementTreeItem::TextOf(group), group);
    groupItem->setExpanded(true);
    Changed();
}

void CReadingOrderWindow::ToggleOrdered()
{
    CElementTreeItem* groupItem = SelectedGroupItem();
    if (!groupItem)
        return;
    // Recorded before the change: the step keeps a copy of the order as it is now, which undo puts
    // back. The other reading-order commands keep to this sequence too.
    Document()->GetOperationHistory()->AddReadingOrderOperation();
    CReadingOrderGroup* group = groupItem->GetGroup();
    {
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(Document()));
        group->SetSorted(!group->IsSorted());
    }
    groupItem->UpdateCaption();
    m_Actions.at(ID_TOGGLE_ORDERED)->setChecked(group->IsSorted());
    // The children carry numbers in an ordered group and none in an unordered one, so all their
    // captions change along with the group's own.
    groupItem->UpdateChildCaptions();
    Changed();
}

void CReadingOrderWindow::RemoveElement()
{
    auto* item = dynamic_cast<CElementTreeItem*>(m_ReadingOrderTree->CurrentItem());
    // The static root is no element item, so the root group has no parent here and cannot be
    // removed, even when Delete is pressed on it.
    auto* parentItem = item ? dynamic_cast<CElementTreeItem*>(item->GetParentItem()) : nullptr;
    if (!parentItem || !parentItem->GetGroup())
        return;
    // Only a group with members is asked about. An empty group or a region reference is removed
    // straight away, as undo brings it back.
    if (CReadingOrderGroup* group = item->GetGroup(); group && group->GetSize() > 0) {
        const PromptAnswer answer = m_Editor.GetPrompts().ShowMessage(
            {QStringLiteral("Delete Group"),
             QStringLiteral("Delete reading order group ") + group->GetId()
                 + QStringLiteral(" along with all subelements?"),
             PromptButtons::YesNoCancel, PromptIcon::Question, PromptAnswer::No});
        if (answer != PromptAnswer::Yes)
            return;
    }
    Document()->GetOperationHistory()->AddReadingOrderOperation();
    {
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(Document()));
        parentItem->GetGroup()->RemoveElement(item->GetElement());
    }
    // The item goes after its element has left the model. The captions are renewed only then, so
    // the numbers close up: of 1, 2, 3 without the second, the third becomes 2.
    delete item;
    parentItem->UpdateChildCaptions();
    Changed();
}

void CReadingOrderWindow::MoveElement(bool up)
{
    auto* item = dynamic_cast<CElementTreeItem*>(m_ReadingOrderTree->CurrentItem());
    auto* parentItem = item ? dynamic_cast<CElementTreeItem*>(item->GetParentItem()) : nullptr;
    CReadingOrderGroup* parent = parentItem ? parentItem->GetGroup() : nullptr;
    if (!parent || !parent->IsSorted())
        return;
    CReadingOrderElement* element = item->GetElement();
    // A place from 0 to size minus 1, or negative when the element is not in the group. In a group
    // of three, moving down stops at 2 and moving up at 0.
    const int index = parent->GetIndexOfElement(element);
    // At the end it can go no further: nothing changes, so nothing is recorded.
    if (index < 0 || (up && index == 0) || (!up && index == parent->GetSize() - 1))
        return;
    Document()->GetOperationHistory()->AddReadingOrderOperation();
    // Copied now, since DeleteChildren below deletes the item. The id is then the way to find the
    // item made anew for the same element.
    const CUniString id = item->GetId();
    bool moved = false;
    {
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(Document()));
        moved = up ? parent->MoveElementUp(element) : parent->MoveElementDown(element);
    }
    if (!moved)
        return;
    // The group is made current while its items are made again: otherwise each deleted current
    // item passed the pick to its neighbour, selecting every region of the group in the view one
    // after another (a minute on a group of thousands).
    m_ReadingOrderTree->setCurrentItem(parentItem);
    parentItem->DeleteChildren();
    for (int i = 0; i < parent->GetSize(); ++i)
        AddElementItems(parentItem, parent->GetElement(i));
    CObjectTree::ExpandAll(parentItem);
    if (CTreeItem* again = m_ReadingOrderTree->FindItem(id))
        m_ReadingOrderTree->setCurrentItem(again);
    Changed();
}

// Prepares for a new order and returns true only if one may be made. The view is brought to the
// region level first, as the trees are filled at that level alone and would stay empty after the
// command.
bool CReadingOrderWindow::ConfirmNewReadingOrder()
{
    CDocumentView* view = View();
    CDocumentLayout* layout = Layout();
    if (!layout || !view->IsReady())
        return false;
    {
        // When the level stays, the trees its setting would make again are the ones shown: they
        // are made once, after the new order or the answer.
        const QScopedValueRollback<bool> held(m_RebuildHeld,
                                              &view->GetDisplayMode() == &CDisplayMode::REGIONS);
        view->SetDisplayMode(CDisplayMode::REGIONS);
    }
    CReadingOrder* order = layout->GetReadingOrder();
    // An order whose root has no members holds nothing to lose, so no question is asked for it.
    if (order && order->GetRoot()->GetSize() > 0) {
        const PromptAnswer answer = m_Editor.GetPrompts().ShowMessage(
            {QStringLiteral("Replace Reading Order"),
             QStringLiteral("This will replace the existing reading order.\nContinue?"),
             PromptButtons::YesNoCancel, PromptIcon::Warning, PromptAnswer::No});
        if (answer != PromptAnswer::Yes) {
            // The hold may have kept back a rebuild that was due. When the user declines, no new
            // order will cause it, so it is made up for here.
            if (m_Rebuild)
                Refresh(Document());
            return false;
        }
    }
    return true;
}

// Replaces the whole order by one ordered root group with a reference to each text region, either
// sorted by position or in the order of the region list. Regions of other types are left out
// without a question.
void CReadingOrderWindow::CreateReadingOrder(bool topToBottom)
{
    if (!ConfirmNewReadingOrder())
        return;
    // The level change above may have refilled the trees.
    CDocumentLayout* layout = Layout();
    Document()->GetOperationHistory()->AddReadingOrderOperation();
    {
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(Document()));
        // The order object is reused if there is one and merely cleared. Its address may therefore
        // stay the same, so IsStale would not notice the change; the trees are deleted explicitly
        // below.
        if (!layout->GetReadingOrder())
            layout->SetReadingOrder(new CReadingOrder(layout->GetIdRegister()));
        layout->GetReadingOrder()->Clear();
        layout->GetReadingOrder()->GetRoot()->SetSorted(true);
    }
    // The items now name freed elements. The references go into the model alone and the trees
    // are made once at the end: items made for each reference were thrown away by that rebuild.
    DeleteTrees(true);
    CReadingOrderGroup* root = layout->GetReadingOrder()->GetRoot();
    // The text regions nested in the page's regions (a table's cells) are text regions of the
    // page too, each after the region that holds it in list order.
    std::vector<CRegion*> regions;
    for (int i = 0; i < layout->GetRegionCount(); ++i) {
        for (CLayoutRegion* region : layout->GetRegion(i)->GetRegionTree()) {
            if (region->GetType() == CLayoutRegion::TYPE_TEXT && !region->IsTemporary())
                regions.push_back(region);
        }
    }
    if (topToBottom)
        CRegion::SortByPosition(&regions, false, true);
    // Each reference is freed again if the root refuses it. The root takes ownership only when
    // AddElement returns true, as in AddRegionToGroup.
    for (CRegion* region : regions) {
        auto reference = std::make_unique<CReadingOrderRegionRef>(root, region->GetId());
        bool added = false;
        {
            std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(Document()));
            added = root->AddElement(reference.get());
        }
        if (added)
            reference.release();
        else
            ShowAlreadyAssigned(region->GetId(), "group");
    }
    Changed();
    // The trees are empty at this point and the document is the same, so without the flag Refresh
    // would not fill them.
    m_Rebuild = true;
    Refresh(Document());
}

// Layer commands ----------------------------------------------------------------------------

void CReadingOrderWindow::CreateLayer()
{
    CDocumentLayout* layout = Layout();
    if (!layout || !m_LayersRoot)
        return;
    // Starting from 0 means the first layer gets z-index 1, as does one added when all the others
    // are negative. With layers at 2 and 5 the new one gets 6.
    int zIndex = 0;
    for (int i = 0; i < layout->GetLayerCount(); ++i)
        zIndex = std::max(zIndex, layout->GetLayer(i)->GetZIndex());
    auto* layer = new CLayer(layout->GetIdRegister());
    // Above the highest z-index an int can hold there is none: the new layer shares it and, added
    // last, is still listed on top.
    layer->SetZIndex(zIndex < std::numeric_limits<int>::max() ? zIndex + 1 : zIndex);
    Document()->GetOperationHistory()->AddModifyLayersOperation(CUniString("Create layer"));
    {
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(Document()));
        layout->AddLayer(layer);
    }
    // A layer item goes in as the first child, which is the right place here, since no other layer
    // has a higher z-index. No rebuild or sorting is needed.
    new CLayerTreeItem(m_LayerTree, m_LayersRoot, layer,
                       [this](const CLayer* candidate) { return IsActiveLayer(candidate); });
    m_LayersRoot->setExpanded(true);
    Changed();
}

void CReadingOrderWindow::AddToLayer()
{
    CDocumentView* view = View();
    // The step's command update looks the selection up again.
    const CSelectionHandler::CKeptLookUp kept(view->GetSelectionHandler());
    auto regions = view->GetSelectedRegions();
    if (!Layout() || !regions || regions->empty()) {
        m_Editor.GetPrompts().ShowMessage(
            {QStringLiteral("Message"), QStringLiteral("No regions selected.")});
        return;
    }
    // The display modes are single objects, so their addresses are compared. At another level the
    // selection holds lines, words or glyphs, whose ids must not enter a layer.
    if (&view->GetDisplayMode() != &CDisplayMode::REGIONS) {
        m_Editor.GetPrompts().ShowMessage(
            {QStringLiteral("Message"),
             QStringLiteral("Only regions can be added to a layer.\nText lines, words and glyphs "
                            "implicitly belong to the same layer as their parent region."),
             PromptButtons::Ok, PromptIcon::Warning});
        return;
    }
    CLayerTreeItem* layerItem = SelectedLayerItem();
    if (!layerItem)
        return;
    AddRegionsToLayer(layerItem, *regions);
}

// Shared by the tool-bar command and AddSelectedRegions. The model changes region by region, but
// the items are collected first and put below the layer together at the end.
void CReadingOrderWindow::AddRegionsToLayer(CLayerTreeItem* layerItem,
                                            const std::vector<CRegion*>& regions)
{
    Document()->GetOperationHistory()->AddModifyLayersOperation(
        CUniString("Add region(s) to layer"));
    std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(Document()));
    // An item of "Unassigned Regions" shows what the layer's item of the region would: it moves
    // there, where making a new one and deleting the old one cost more than the rest of the
    // step. Sized at once, for the same reason as the layer's references.
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(regions.size()));
    std::vector<QTreeWidgetItem*> unassigned;
    unassigned.reserve(regions.size());
    layerItem->GetLayer()->ReserveRegionRefs(regions.size());
    for (CRegion* region : regions) {
        const CUniString id = region->GetId();
        // False when the region is already assigned: it is reported and skipped, and the remaining
        // regions are still added.
        if (!Layout()->GetLayers()->AddRegionRefToLayer(id, layerItem->GetLayer())) {
            ShowAlreadyAssigned(id, "layer");
            continue;
        }
        CTreeItem* item = m_LayerTree->FindItem(id);
        if (item && item->parent() == m_UnassignedItem) {
            unassigned.push_back(item);
            items.append(item);
            // The item itself is kept and only noted for the move. It stays in its old place until
            // TakeChildrenAmong, so FindItem goes on finding it during the loop.
            continue;
        }
        // Reached with an item somewhere other than the unassigned regions, or with none; deleting
        // null does nothing. The new item is made without a parent, so it is owned here until
        // addChildren takes it.
        delete item;
        items.append(
            new CTreeItem(m_LayerTree, nullptr, TreeItemKind::RegionRef, RegionText(id), id));
    }
    // No region was accepted, so nothing changed and the document is not marked as modified.
    if (items.empty())
        return;
    // All in one step, for one taken out on its own looks itself up among thousands of siblings.
    m_UnassignedItem->TakeChildrenAmong(std::move(unassigned));
    // Must come after the items were taken from their old parent: QTreeWidgetItem does not add a
    // child that still has one. The order is that of the selection, with moved and new items
    // mixed.
    layerItem->addChildren(items);
    layerItem->setExpanded(true);
    Changed();
}

// Removes a whole layer or a single reference, by the kind of the current item. The root, the
// unassigned item and references that are in no layer fall through without a change.
void CReadingOrderWindow::RemoveLayerElement()
{
    CDocumentLayout* layout = Layout();
    CTreeItem* item = m_LayerTree->CurrentItem();
    if (!layout || !item)
        return;
    if (auto* layerItem = dynamic_cast<CLayerTreeItem*>(item)) {
        CLayer* layer = layerItem->GetLayer();
        // The question comes only for a layer that holds regions. An empty one is deleted at once.
        if (layer->GetRegionRefCount() > 0
            && m_Editor.GetPrompts().ShowMessage(
                   {QStringLiteral("Delete Layer"), QStringLiteral("Delete selected layer?"),
                    PromptButtons::YesNoCancel, PromptIcon::Warning, PromptAnswer::No})
                   != PromptAnswer::Yes)
            return;
        Document()->GetOperationHistory()->AddModifyLayersOperation(CUniString("Delete layer"));
        {
            std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(Document()));
            layout->GetLayers()->RemoveLayer(layer, true);
        }
        // The view would otherwise keep a pointer to the layer deleted below. It has to happen
        // before that deletion.
        if (IsActiveLayer(layer))
            View()->SetCurrentLayer(nullptr);
        delete layerItem;
        // The layer has left the collection but is still alive, because its references are read
        // here to make the unassigned items. That is why the object is deleted only after this
        // loop.
        for (int i = 0; i < layer->GetRegionRefCount(); ++i)
            new CTreeItem(m_LayerTree, m_UnassignedItem, TreeItemKind::RegionRef,
                          RegionText(layer->GetRegionRef(i)), layer->GetRegionRef(i));
        delete layer;
        Changed();
        return;
    }
    if (item->GetKind() != TreeItemKind::RegionRef
        || item->GetParentItem()->GetKind() != TreeItemKind::Layer)
        return;
    auto* layerItem = static_cast<CLayerTreeItem*>(item->GetParentItem());
    // A copy, needed after the item is deleted: the new item below the unassigned regions is made
    // from it.
    const CUniString id = item->GetId();
    Document()->GetOperationHistory()->AddModifyLayersOperation(
        CUniString("Remove region(s) from layer"));
    {
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(Document()));
        layerItem->GetLayer()->RemoveRegionRef(id);
    }
    delete item;
    new CTreeItem(m_LayerTree, m_UnassignedItem, TreeItemKind::RegionRef, RegionText(id), id);
    Changed();
}

void CReadingOrderWindow::MoveLayer(bool up)
{
    CLayerTreeItem* layerItem = SelectedLayerItem();
    if (!layerItem)
        return;
    // Layers are listed highest first: the next higher one is above.
    const int position = m_LayersRoot->indexOfChild(layerItem);
    const int neighbourPosition = up ? position - 1 : position + 1;
    // Position 0 cannot go up, and the last layer cannot go down because the unassigned item
    // follows it. With three layers the valid neighbours are 0 to 2, as childCount is 4.
    if (neighbourPosition < 0 || neighbourPosition > m_LayersRoot->childCount() - 2)
        return;
    auto* neighbour = dynamic_cast<CLayerTreeItem*>(m_LayersRoot->child(neighbourPosition));
    if (!neighbour)
        return;
    Document()->GetOperationHistory()->AddModifyLayersOperation(
        CUniString(up ? "Mover layer up" : "Mover layer down"));
    {
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(Document()));
        CLayer* layer = layerItem->GetLayer();
        CLayer* other = neighbour->GetLayer();
        // Only the two z-indexes are exchanged, so the other layers keep theirs: layers at 7 and 3
        // become 3 and 7. If both are equal, the exchange has no effect and their places in the
        // collection are exchanged instead.
        const int zIndex = layer->GetZIndex();
        layer->SetZIndex(other->GetZIndex());
        other->SetZIndex(zIndex);
        if (layer->GetZIndex() == other->GetZIndex())
            SwapListPlaces(Layout()->GetLayers(), layer, other);
    }
    // The items follow from the new z-indexes. This deletes layerItem and neighbour, so the pick
    // is restored by position and not through those pointers.
    RebuildLayerTree();
    if (QTreeWidgetItem* moved = m_LayersRoot->child(neighbourPosition))
        m_LayerTree->setCurrentItem(moved);
    Changed();
}

// Layers of one z-index are listed in the collection's order, so exchanging their z-indexes moves
// neither: they change places in the collection instead.
void CReadingOrderWindow::SwapListPlaces(CLayerCollection* layers, CLayer* first, CLayer* second)
{
    // A copy of the sequence, because the collection is emptied and filled again below and cannot
    // be walked meanwhile.
    std::vector<CLayer*> order;
    for (int i = 0; i < layers->GetSize(); ++i)
        order.push_back(layers->GetLayer(i));
    // Both layers must be in the collection: for a missing one std::find returns the end, which
    // must not be swapped.
    std::iter_swap(std::find(order.begin(), order.end(), first),
                   std::find(order.begin(), order.end(), second));
    // All layers are taken out before the first goes back, so they return in exactly the sequence
    // of the copy: A, B, C with A and B exchanged returns as B, A, C. The layer objects are the
    // same throughout, and other pointers to them stay valid.
    for (CLayer* layer : order)
        layers->RemoveLayer(layer, false);
    for (CLayer* layer : order)
        layers->AddLayer(layer);
}

void CReadingOrderWindow::ActivateLayer()
{
    CLayerTreeItem* layerItem = SelectedLayerItem();
    if (!layerItem)
        return;
    CDocumentView* view = View();
    // Works as a switch: activating the layer that is active already leaves the view without a
    // current layer. This is a state of the view, so no undo step is recorded.
    view->SetCurrentLayer(IsActiveLayer(layerItem->GetLayer()) ? nullptr : layerItem->GetLayer());
    // Two captions can change, that of the layer left and that of the new one, so all are renewed.
    RefreshLayerCaptions();
}

void CReadingOrderWindow::Rename()
{
    // The button is connected directly and does not pass through RunCommand, hence the same two
    // tests here.
    if (!View() || IsRunning())
        return;
    // Only the item of the shown tab counts. The hidden tree can have a current item too, and that
    // one must not be renamed. At most one of the two pointers is set.
    CElementTreeItem* groupItem = m_ReadingOrderTab ? SelectedGroupItem() : nullptr;
    CLayerTreeItem* layerItem = m_ReadingOrderTab ? nullptr : SelectedLayerItem();
    if (!groupItem && !layerItem)
        return;
    const QString caption =
        groupItem ? groupItem->GetGroup()->GetCaption() : layerItem->GetLayer()->GetCaption();
    const QString text = m_Editor.GetPrompts().AskText(QStringLiteral("Add or change caption"),
                                                       QStringLiteral("New caption:"), caption);
    // An unchanged caption ends the command before anything is recorded, so no empty undo step
    // appears.
    if (text == caption)
        return;
    // A step of its own: without it, undoing an earlier step of the reading order or the layers
    // put back the copy taken before it, and with it the old caption.
    if (groupItem)
        Document()->GetOperationHistory()->AddReadingOrderOperation();
    else
        Document()->GetOperationHistory()->AddModifyLayersOperation(CUniString("Rename layer"));
    {
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(Document()));
        if (groupItem)
            groupItem->GetGroup()->SetCaption(CUniString(text));
        else
            layerItem->GetLayer()->SetCaption(CUniString(text));
    }
    Document()->SetModifiedFlag(true);
    m_Rebuild = true;
    // The rebuild replaces all items, so groupItem and layerItem must not be used after this line.
    Refresh(Document());
}

// Drops -------------------------------------------------------------------------------------

void CReadingOrderWindow::DropOnReadingOrder(CTreeItem* dragged, CTreeItem* target)
{
    auto* draggedItem = dynamic_cast<CElementTreeItem*>(dragged);
    auto* targetItem = dynamic_cast<CElementTreeItem*>(target);
    // Tested before anything is recorded. IsValidDrop also rejects a group dropped onto itself or
    // below itself, which would cut that part of the order off from the root.
    if (!View() || IsRunning() || !CObjectTree::IsValidDrop(dragged, target) || !draggedItem
        || !targetItem || !targetItem->GetGroup())
        return;
    // Read before the move, after which GetParentItem would give the target.
    auto* oldParent = dynamic_cast<CElementTreeItem*>(draggedItem->GetParentItem());
    CReadingOrderElement* element = draggedItem->GetElement();
    CReadingOrderGroup* targetGroup = targetItem->GetGroup();
    Document()->GetOperationHistory()->AddReadingOrderOperation();
    {
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(Document()));
        // The element is cut and pasted as the same object, not copied, so the pointers held by
        // the dragged item and the items below it remain valid and the items can be moved along.
        element->GetParentGroup()->CutElement(element);
        targetGroup->PasteElement(element);
    }
    // Puts the item at the end of the target's children, together with its subtree. Dropping an
    // element on its present group thus makes it the last one there.
    draggedItem->MoveTo(targetItem);
    if (oldParent)
        oldParent->UpdateChildCaptions();
    // Both groups have to be numbered again: the old one closes the gap and the target counts the
    // new member. When they are the same group this just runs twice.
    targetItem->UpdateChildCaptions();
    CObjectTree::ExpandAll(draggedItem);
    targetItem->setExpanded(true);
    m_ReadingOrderTree->setCurrentItem(draggedItem);
    Changed();
}

void CReadingOrderWindow::DropOnLayers(CTreeItem* dragged, CTreeItem* target)
{
    CDocumentLayout* layout = Layout();
    if (!layout || IsRunning() || !CObjectTree::IsValidDrop(dragged, target)
        || dragged->GetKind() != TreeItemKind::RegionRef)
        return;
    // Copied, because RebuildLayerTree below may delete the dragged item, while the id is still
    // needed to find the region's new item.
    const CUniString id = dragged->GetId();
    CLayerCollection* layers = layout->GetLayers();
    // The layer of the reference that was dragged: a file may have put the region into a second
    // layer as well, which keeps it.
    auto* presentItem = dynamic_cast<CLayerTreeItem*>(dragged->GetParentItem());
    // Null when the region was dragged from the unassigned ones; then there is nothing to take
    // out, and the undo step is named as an attachment.
    CLayer* present = presentItem ? presentItem->GetLayer() : nullptr;
    auto* layerItem = dynamic_cast<CLayerTreeItem*>(target);
    if (layerItem) {
        Document()->GetOperationHistory()->AddModifyLayersOperation(
            CUniString(present ? "Move region to another layer" : "Attach region to layer"));
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(Document()));
        if (present)
            present->RemoveRegionRef(id);
        // The old reference is removed first, since a region that is already assigned can be
        // refused.
        layers->AddRegionRefToLayer(id, layerItem->GetLayer());
    } else if (target->GetKind() == TreeItemKind::DefaultLayer) {
        Document()->GetOperationHistory()->AddModifyLayersOperation(
            CUniString("Remove region from layer"));
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(Document()));
        if (present)
            present->RemoveRegionRef(id);
    } else {
        return;
    }
    // The item moves where the region now is in exactly the target's place; otherwise (a second
    // layer holds it, or the target held it already) the tree is built again from the layers.
    int holders = 0;
    // Example: a region in layers A and B is dragged from A to the unassigned item. B still holds
    // it, so holders is 1 and not the required 0; the item must not move there, and the tree is
    // rebuilt.
    for (int i = 0; i < layers->GetSize(); ++i)
        holders += layers->GetLayer(i)->ContainsRegionRef(id) ? 1 : 0;
    if (layerItem ? holders == 1 && layerItem->GetLayer()->ContainsRegionRef(id) : holders == 0) {
        dragged->MoveTo(target);
        target->setExpanded(true);
        m_LayerTree->setCurrentItem(dragged);
    } else {
        RebuildLayerTree();
        // dragged and target were deleted by the rebuild. The pick goes to the item found for the
        // id, the first one made if several layers show the region.
        m_LayerTree->setCurrentItem(m_LayerTree->FindItem(id));
    }
    Changed();
}

} // namespace Ostrel

#pragma once
// CReadingOrderWindow: the reading order and layers window. Two tabs, each a tree with its tool
// bar: the reading order's groups and region references, and the layers with their regions and
// the regions of no layer. It follows the active document (Init), listens to its layout and its
// view's selection, and makes every change of the reading order and the layers under the
// document lock, each one undo step, except renaming, which records none.
//
// Tree items point into the reading order and the layers; an undo that replaces them marks the
// window for a rebuild (MarkForRebuild), which the next Init performs. GUI thread only.

#include "dialogs/objects/FollowedDocument.h"
#include "dialogs/objects/ObjectTree.h"
#include "dialogs/objects/ReadingOrderDialog.h"
#include "layout/DocumentChangeListener.h"
#include "view/SelectionChangeListener.h"

#include <QWidget>

#include <map>
#include <vector>

class QAction;
class QLabel;
class QPushButton;
class QTabBar;
class QTreeWidgetItem;
class QToolBar;

namespace Ostrel {

class CDocumentView;
class CEditorHost;
class CFrameKeyHandOver;
class CLayer;
class CLayerCollection;
class CReadingOrder;
class CReadingOrderGroup;
class CRegion;

class CReadingOrderWindow : public QWidget,
                            public CReadingOrderDialog,
                            public CDocumentChangeListener,
                            public CSelectionChangeListener
{
    Q_OBJECT
public:
    // Tool-bar commands.
    static constexpr int ID_ADD_GROUP = 33170;
    static constexpr int ID_TOGGLE_ORDERED = 33171;
    static constexpr int ID_ADD_REGIONS = 33172;
    static constexpr int ID_REMOVE_ELEMENT = 33173;
    static constexpr int ID_MOVE_UP = 33174;
    static constexpr int ID_MOVE_DOWN = 33175;
    static constexpr int ID_LABELS = 33176;
    static constexpr int ID_TOP_TO_BOTTOM = 33177;
    static constexpr int ID_AS_IN_LIST = 33178;
    static constexpr int ID_CREATE_LAYER = 1039;
    static constexpr int ID_REMOVE_LAYER_ELEMENT = 1040;
    static constexpr int ID_ADD_TO_LAYER = 1041;
    static constexpr int ID_LAYER_UP = 1042;
    static constexpr int ID_LAYER_DOWN = 1043;
    static constexpr int ID_ACTIVATE_LAYER = 1044;

    // editor: the program around the documents, for prompts and the log; outlives the window.
    CReadingOrderWindow(QWidget* parent, CEditorHost& editor);
    ~CReadingOrderWindow() override;

    // CToolWindow
    QWidget* GetWindow() override { return this; }
    bool CloseStep() override;
    void UpdateTitle() override;
    // CReadingOrderDialog
    void Init(CQuilloraDoc* document, bool readingOrderTab) override;
    void MarkForRebuild() override { m_Rebuild = true; }
    bool IsReadingOrderTabShown() const override { return m_ReadingOrderTab; }
    void AddSelectedRegions() override;

    // The tool-bar command of the id (enabled or not, it checks its own conditions).
    void RunCommand(int id);
    // The tool-bar action of the id; null for another id.
    QAction* GetAction(int id) const;
    // A drop of dragged onto target in the reading-order or the layer tree.
    void DropOnReadingOrder(CTreeItem* dragged, CTreeItem* target);
    void DropOnLayers(CTreeItem* dragged, CTreeItem* target);
    CObjectTree* GetReadingOrderTree() const { return m_ReadingOrderTree; }
    CObjectTree* GetLayerTree() const { return m_LayerTree; }
    // "Rename" (both tabs).
    void Rename();
    // Leaves the document: for "Close", Escape and the window's close.
    void Detach();

    // CDocumentChangeListener
    void DocumentRegionRemoved(CRegion* object) override;
    void DocumentLayoutDeleted(CDocumentLayout* layout) override;
    void DocumentRegionAdded(CRegion* object) override;
    void DocumentRemovalsBegun() override;
    void DocumentRemovalsEnded() override;
    // CSelectionChangeListener
    void SelectionChanged(CSelectionHandler* handler) override;

protected:
    bool event(QEvent* event) override;
    // Enter in either tree goes to the chosen region.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A toolbar button: its command, the theme name of its icon and its tool tip.
    struct CToolButton
    {
        int id;
        const char* icon;
        const char* tip;
    };

    void MakeToolBars();
    QToolBar* MakeToolBar(const char* name, std::initializer_list<CToolButton> buttons);
    void ShowActiveTab();
    void Refresh(CQuilloraDoc* document);
    void BuildReadingOrderTree();
    void BuildLayerTree();
    // The layer tree made anew from the layers, expanded.
    void RebuildLayerTree();
    void AddElementItems(CTreeItem* parent, CReadingOrderElement* element);
    void DeleteTrees(bool readingOrderToo);
    void DisableToolBar();
    void UpdateReadingOrderToolBar(bool selectInView);
    void UpdateLayerToolBar();
    void SelectItemOfRegion(CRegion* region);
    // The view (there must be one) selects the page's own object that shows the referenced one
    // of its level: a table for its cell.
    void SelectInView(const CUniString& id, bool flash);
    void OnTabChanged(int index);
    void OnReadingOrderSelection();
    void OnLayerSelection();
    // A double click or Enter on a region of either tree goes to it: the view that shows it takes
    // the keyboard, so that Delete acts there, not on the tree's element.
    void GoToRegion(QTreeWidgetItem* item);

    // Reading-order commands.
    void AddGroup();
    void ToggleOrdered();
    void RemoveElement();
    void MoveElement(bool up);
    void CreateReadingOrder(bool topToBottom);
    bool ConfirmNewReadingOrder();
    void AddRegionsToGroup(std::vector<CRegion*> regions, CReadingOrderGroup* group);
    void AddRegionToGroup(CRegion* region, CTreeItem* groupItem, CReadingOrderGroup* group);
    // container: "group" or "layer".
    void ShowAlreadyAssigned(const CUniString& id, const char* container);
    // Layer commands.
    void CreateLayer();
    void AddToLayer();
    void RemoveLayerElement();
    void MoveLayer(bool up);
    static void SwapListPlaces(CLayerCollection* layers, CLayer* first, CLayer* second);
    void ActivateLayer();
    // One undo step for all; the document stays locked while they go in.
    void AddRegionsToLayer(CLayerTreeItem* layerItem, const std::vector<CRegion*>& regions);
    void RefreshLayerCaptions();
    void QueueCaptionRefresh();
    // Whether the reading order the tree was built from is no longer the layout's.
    bool IsStale() const;
    // Whether a worker owns the layout: the window then leaves it alone until the take-over.
    bool IsRunning() const;

    // The attached document and its view; null when detached or when the view has gone.
    CQuilloraDoc* Document() const { return m_Followed.GetDocument(); }
    CDocumentView* View() const;
    CDocumentLayout* Layout() const;
    bool IsActiveLayer(const CLayer* layer) const;
    // The selected element item when it is a group's (else null).
    CElementTreeItem* SelectedGroupItem() const;
    CLayerTreeItem* SelectedLayerItem() const;
    // Marks the document modified and repaints the view.
    void Changed();
    // The followed page, after a change of its order or layers.
    void Repaint();
    // Every page, after the graph was shown or hidden.
    void RepaintPages();
    void Log(const char* text);

    CEditorHost& m_Editor;
    CObjectTree* m_ReadingOrderTree = nullptr;
    CObjectTree* m_LayerTree = nullptr;
    CTreeItem* m_ReadingOrderRoot = nullptr;
    CTreeItem* m_LayersRoot = nullptr;
    CTreeItem* m_UnassignedItem = nullptr;
    // The reading order the tree shows (null for none); compared only, never followed.
    CReadingOrder* m_BuiltOrder = nullptr;
    CFollowedDocument m_Followed{this, this};
    QToolBar* m_ReadingOrderBar = nullptr;
    QToolBar* m_LayerBar = nullptr;
    std::map<int, QAction*> m_Actions;
    bool m_Rebuild = false;
    // While set, a rebuild of the followed page's trees waits for the command that set it.
    bool m_RebuildHeld = false;
    // True while a picked reference has the view select what shows it.
    bool m_Picking = false;
    // A refresh of the layers tab after an added region is waiting in the event queue.
    bool m_LayersRefreshQueued = false;
    // The reading order's captions are to be made again once the current change is done.
    bool m_CaptionsRefreshQueued = false;
    QPushButton* m_RenameButton = nullptr;
    QLabel* m_Hint = nullptr;
    QTabBar* m_Tabs = nullptr;
    bool m_ReadingOrderTab = true;
    CFrameKeyHandOver* m_Keys = nullptr;
};

} // namespace Ostrel

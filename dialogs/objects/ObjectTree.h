#pragma once
// CObjectTree: the tree control of the reading order, layers and regions windows, and the items
// that mirror model objects in it. Items hold model objects by pointer and id only, never own
// them; the window rebuilds the items when the model changes under them. The tree keeps an
// index from id to item, so that a listener call finds its item without walking the tree.
//
// A drag within the tree never moves items by itself: a drop goes to the window's drop handler,
// which changes the model and then moves the items. GUI thread only.

#include "foundation/UniString.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <functional>
#include <unordered_set>
#include <vector>

namespace Ostrel {

class CLayer;
class CReadingOrderElement;
class CRegion;
class CObjectTree;

// The kinds of items.
enum class TreeItemKind {
    Static = 1,       // a root ("Reading Order", "Layers", "Regions")
    Element = 2,      // a reading-order group or region reference; a page element
    Layer = 3,        // a layer
    RegionRef = 4,    // a region reference of the layer tree
    DefaultLayer = 5, // "Unassigned Regions"
};

class CTreeItem : public QTreeWidgetItem
{
public:
    // Inserted as parent's last child (a layer item as its first). Without a parent the item
    // stays out of the tree, owned by the caller, until it goes in (QTreeWidget::addTopLevelItem,
    // QTreeWidgetItem::addChildren) with what was built below it meanwhile: an item in a tree
    // tells the view of each change on its own. The id, when not empty, enters the tree's index.
    CTreeItem(CObjectTree* tree, CTreeItem* parent, TreeItemKind kind, const CUniString& text,
              const CUniString& id = CUniString());
    ~CTreeItem() override;

    CObjectTree* GetTree() const { return m_Tree; }
    TreeItemKind GetKind() const { return m_Kind; }
    CTreeItem* GetParentItem() const { return static_cast<CTreeItem*>(parent()); }
    CUniString GetText() const { return m_Text; }
    void SetText(const CUniString& text) { m_Text = text; }
    CUniString GetId() const { return m_Id; }
    bool IsDraggable() const { return m_Draggable; }
    bool AcceptsDrop() const { return m_AcceptsDrop; }
    CTreeItem* ChildItem(int index) const { return static_cast<CTreeItem*>(child(index)); }

    // Sets the shown caption and icon from the text and the model object.
    virtual void UpdateCaption();
    // The captions of the children, after their numbers changed.
    void UpdateChildCaptions();
    // Deletes every child item.
    void DeleteChildren();
    // Takes the child items among leaving out of the tree, in their order; the caller owns them.
    // The others are put back in their order, neither selected nor expanded.
    QList<QTreeWidgetItem*> TakeChildrenAmong(std::vector<QTreeWidgetItem*> leaving);
    // Moves this item with its subtree to the end of newParent's children.
    void MoveTo(CTreeItem* newParent);
    // The icon of a static item (an index into its tree's icon list).
    void SetIconIndex(int icon) { SetCaption(text(0), icon); }

protected:
    void SetDraggable(bool draggable);
    void SetAcceptsDrop(bool accepts);
    void SetCaption(const QString& caption, int icon);

private:
    CObjectTree* m_Tree;
    TreeItemKind m_Kind;
    CUniString m_Text;
    CUniString m_Id;
    bool m_Draggable = false;
    bool m_AcceptsDrop = false;
};

// A reading-order element: a group (with a number in an ordered parent group) or a region
// reference. The item of the root group cannot be dragged.
class CElementTreeItem : public CTreeItem
{
public:
    // element: borrowed from the reading order.
    CElementTreeItem(CObjectTree* tree, CTreeItem* parent, const CUniString& text,
                     CReadingOrderElement* element);
    CReadingOrderElement* GetElement() const { return m_Element; }
    // The element as a group; null for a region reference.
    class CReadingOrderGroup* GetGroup() const;
    void UpdateCaption() override;
    // "Group " and the caption (or the id), "Region " and the id; "Group" for the root group.
    static CUniString TextOf(CReadingOrderElement* element);

private:
    CReadingOrderElement* m_Element;
};

// A layer: "Layer", its caption, its z-index, and " [active]" while it is the view's layer.
class CLayerTreeItem : public CTreeItem
{
public:
    // layer: borrowed from the layout; activeLayer tells whether a layer is the view's current.
    CLayerTreeItem(CObjectTree* tree, CTreeItem* parent, CLayer* layer,
                   std::function<bool(const CLayer*)> isActive);
    CLayer* GetLayer() const { return m_Layer; }
    void UpdateCaption() override;

private:
    CLayer* m_Layer;
    std::function<bool(const CLayer*)> m_IsActive;
};

// An object of the regions window: a layout region, text line, word or glyph. It keeps the
// object's id and level only, so that an item left behind by a change it was not told of names
// nothing freed.
class CPageElementTreeItem : public CTreeItem
{
public:
    CPageElementTreeItem(CObjectTree* tree, CTreeItem* parent, const CUniString& text,
                         const CRegion* object);
    // The object's CRegion type id (its level).
    int GetObjectType() const { return m_ObjectType; }

private:
    int m_ObjectType;
};

class CObjectTree : public QTreeWidget
{
    Q_OBJECT
public:
    // The handler of a drop of dragged onto target (target accepts drops; dragged is draggable).
    using DropHandler = std::function<void(CTreeItem* dragged, CTreeItem* target)>;

    // With a drop handler items can be dragged onto items that accept drops.
    explicit CObjectTree(QWidget* parent, DropHandler onDrop = {});
    ~CObjectTree() override;

    // The item of the id (the first one made while several share it); null when none.
    CTreeItem* FindItem(const CUniString& id) const;
    CTreeItem* CurrentItem() const { return static_cast<CTreeItem*>(currentItem()); }
    // Expands item and everything below it.
    static void ExpandAll(QTreeWidgetItem* item);
    // Deletes every item.
    void DeleteAll();
    // Deletes item. While removals are held it stays in place, naming nothing to be read, until
    // the last hold ends; then the held ones leave together, each parent's at once. Deleted one
    // at a time, each looked itself up among its siblings, quadratic for many of one parent.
    void RemoveItem(CTreeItem* item);
    void HoldRemovals() { ++m_RemovalHolds; }
    void ReleaseRemovals();
    // The icons the items' icon indexes name.
    void SetIcons(QList<QIcon> icons);
    QIcon GetIcon(int index) const;

    // Whether dragged may be dropped on target: it must accept drops and must not be dragged
    // itself or lie below dragged.
    static bool IsValidDrop(const CTreeItem* dragged, const CTreeItem* target);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class CTreeItem;
    void Register(CTreeItem* item);
    void Unregister(CTreeItem* item);
    // Takes out and deletes the children of parent among leaving, the last first: the others
    // keep their places, selection and expansion.
    static void DeleteHeldChildren(QTreeWidgetItem* parent,
                                   const std::unordered_set<QTreeWidgetItem*>& leaving);

    DropHandler m_OnDrop;
    CTreeItem* m_Dragged = nullptr;
    QList<QIcon> m_Icons;
    QHash<QString, CTreeItem*> m_Index;
    int m_RemovalHolds = 0;
    // The items held for removal; one deleted meanwhile leaves this set on its own.
    std::unordered_set<QTreeWidgetItem*> m_Leaving;
};

} // namespace Ostrel

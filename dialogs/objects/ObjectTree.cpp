#include "dialogs/objects/ObjectTree.h"

#include "layout/Layer.h"
#include "layout/ReadingOrder.h"
#include "layout/Region.h"

#include <QDragMoveEvent>
#include <QDropEvent>

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <utility>

namespace Ostrel {

namespace {

// Where an item keeps the index of its icon in its tree's icon list.
constexpr int ICON_ROLE = Qt::UserRole + 1;

} // namespace

CTreeItem::CTreeItem(CObjectTree* tree, CTreeItem* parent, TreeItemKind kind,
                     const CUniString& text, const CUniString& id)
    : m_Tree(tree), m_Kind(kind), m_Text(text), m_Id(id)
{
    // Set up before it goes in, where each change would be a signal to the view.
    setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // A layer's region moves between layers; "Unassigned Regions" takes regions out of them.
    SetDraggable(kind == TreeItemKind::RegionRef);
    SetAcceptsDrop(kind == TreeItemKind::DefaultLayer);
    SetCaption(m_Text, 1);
    if (parent && kind == TreeItemKind::Layer)
        // Layers are listed highest first: each new one goes on top.
        parent->insertChild(0, this);
    else if (parent)
        parent->addChild(this);
    if (!m_Id.isEmpty())
        tree->Register(this);
}

CTreeItem::~CTreeItem()
{
    // Children go first, while this item is still registered as their parent.
    DeleteChildren();
    if (!m_Id.isEmpty())
        m_Tree->Unregister(this);
    m_Tree->m_Leaving.erase(this);
}

void CTreeItem::UpdateCaption()
{
    SetCaption(m_Text, data(0, ICON_ROLE).isValid() ? data(0, ICON_ROLE).toInt() : 1);
}

void CTreeItem::UpdateChildCaptions()
{
    for (int i = 0; i < childCount(); ++i)
        ChildItem(i)->UpdateCaption();
}

void CTreeItem::DeleteChildren()
{
    // Taken out in one step first: a child deleted while still attached looks itself up among
    // its siblings and has its row removed on its own, which made clearing a big group quadratic.
    const QList<QTreeWidgetItem*> children = takeChildren();
    qDeleteAll(children);
}

QList<QTreeWidgetItem*> CTreeItem::TakeChildrenAmong(std::vector<QTreeWidgetItem*> leaving)
{
    if (leaving.empty())
        return {};
    // Sorted, for a look-up among thousands that makes no node for each.
    std::sort(leaving.begin(), leaving.end(), std::less<QTreeWidgetItem*>());
    leaving.erase(std::unique(leaving.begin(), leaving.end()), leaving.end());
    // As above: taken out in one step, the others put back in one. The items are the children's
    // own, so when there are as many, every child leaves, and none needs looking up.
    QList<QTreeWidgetItem*> staying = takeChildren();
    if (std::cmp_equal(leaving.size(), staying.size()))
        return staying;
    const auto gone = std::stable_partition(
        staying.begin(), staying.end(), [&](QTreeWidgetItem* child) {
            return !std::binary_search(leaving.begin(), leaving.end(), child,
                                       std::less<QTreeWidgetItem*>());
        });
    QList<QTreeWidgetItem*> taken(gone, staying.end());
    staying.erase(gone, staying.end());
    addChildren(staying);
    return taken;
}

void CTreeItem::MoveTo(CTreeItem* newParent)
{
    if (QTreeWidgetItem* oldParent = parent())
        oldParent->removeChild(this);
    newParent->addChild(this);
}

void CTreeItem::SetDraggable(bool draggable)
{
    m_Draggable = draggable;
    setFlags(draggable ? flags() | Qt::ItemIsDragEnabled : flags() & ~Qt::ItemIsDragEnabled);
}

void CTreeItem::SetAcceptsDrop(bool accepts)
{
    m_AcceptsDrop = accepts;
    setFlags(accepts ? flags() | Qt::ItemIsDropEnabled : flags() & ~Qt::ItemIsDropEnabled);
}

void CTreeItem::SetCaption(const QString& caption, int icon)
{
    setText(0, caption);
    setData(0, ICON_ROLE, icon);
    setIcon(0, m_Tree->GetIcon(icon));
}

CElementTreeItem::CElementTreeItem(CObjectTree* tree, CTreeItem* parent, const CUniString& text,
                                   CReadingOrderElement* element)
    : CTreeItem(tree, parent, TreeItemKind::Element, text, element->GetId()), m_Element(element)
{
    SetDraggable(element->GetParentGroup() != nullptr);
    SetAcceptsDrop(element->GetType() == CReadingOrderElement::TYPE_GROUP);
    UpdateCaption();
}

CReadingOrderGroup* CElementTreeItem::GetGroup() const
{
    return m_Element->GetType() == CReadingOrderElement::TYPE_GROUP
               ? static_cast<CReadingOrderGroup*>(m_Element)
               : nullptr;
}

CUniString CElementTreeItem::TextOf(CReadingOrderElement* element)
{
    if (element->GetType() != CReadingOrderElement::TYPE_GROUP)
        return CUniString(QStringLiteral("Region ") + element->GetId());
    auto* group = static_cast<CReadingOrderGroup*>(element);
    const QString caption = group->GetCaption();
    if (!group->GetParentGroup())
        return CUniString(caption.isEmpty() ? QStringLiteral("Group")
                                            : QStringLiteral("Group ") + caption);
    return CUniString(QStringLiteral("Group ") + (caption.isEmpty() ? group->GetId() : caption));
}

void CElementTreeItem::UpdateCaption()
{
    QString caption;
    auto* parentItem = dynamic_cast<CElementTreeItem*>(GetParentItem());
    if (CReadingOrderGroup* parentGroup = parentItem ? parentItem->GetGroup() : nullptr;
        parentGroup && parentGroup->IsSorted())
        caption =
            QString::number(parentGroup->GetIndexOfElement(m_Element) + 1) + QStringLiteral(": ");
    caption += GetText();
    int icon = 1;
    if (CReadingOrderGroup* group = GetGroup()) {
        caption +=
            group->IsSorted() ? QStringLiteral(" (ordered)") : QStringLiteral(" (unordered)");
        icon = group->IsSorted() ? 2 : 3;
    }
    SetCaption(caption, icon);
}

CLayerTreeItem::CLayerTreeItem(CObjectTree* tree, CTreeItem* parent, CLayer* layer,
                               std::function<bool(const CLayer*)> isActive)
    : CTreeItem(tree, parent, TreeItemKind::Layer, CUniString()),
      m_Layer(layer),
      m_IsActive(std::move(isActive))
{
    SetAcceptsDrop(true);
    UpdateCaption();
}

void CLayerTreeItem::UpdateCaption()
{
    QString text = QStringLiteral("Layer");
    if (!m_Layer->GetCaption().isEmpty())
        text += QLatin1Char(' ') + m_Layer->GetCaption();
    text += QStringLiteral(" (%1)").arg(m_Layer->GetZIndex());
    SetText(CUniString(text));
    const bool active = m_IsActive && m_IsActive(m_Layer);
    SetCaption(active ? text + QStringLiteral(" [active]") : text, active ? 4 : 2);
}

CPageElementTreeItem::CPageElementTreeItem(CObjectTree* tree, CTreeItem* parent,
                                           const CUniString& text, const CRegion* object)
    : CTreeItem(tree, parent, TreeItemKind::Element, text, object->GetId()),
      m_ObjectType(object->GetTypeId())
{
}

CObjectTree::CObjectTree(QWidget* parent, DropHandler onDrop)
    : QTreeWidget(parent), m_OnDrop(std::move(onDrop))
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    if (m_OnDrop) {
        setDragEnabled(true);
        setAcceptDrops(true);
        setDropIndicatorShown(true);
        setDragDropMode(QAbstractItemView::InternalMove);
    }
}

CObjectTree::~CObjectTree()
{
    // The items unregister themselves, so they go while the index still exists.
    DeleteAll();
}

void CObjectTree::SetIcons(QList<QIcon> icons)
{
    m_Icons = std::move(icons);
}

QIcon CObjectTree::GetIcon(int index) const
{
    return index >= 0 && index < m_Icons.size() ? m_Icons[index] : QIcon();
}

CTreeItem* CObjectTree::FindItem(const CUniString& id) const
{
    return m_Index.value(id, nullptr);
}

void CObjectTree::ExpandAll(QTreeWidgetItem* item)
{
    if (!item || item->childCount() == 0)
        return;
    item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i)
        ExpandAll(item->child(i));
}

void CObjectTree::DeleteAll()
{
    // No selection signal while the items go: the model objects they name may be gone already.
    const QSignalBlocker blocker(this);
    while (topLevelItemCount() > 0)
        delete topLevelItem(topLevelItemCount() - 1);
}

void CObjectTree::RemoveItem(CTreeItem* item)
{
    if (!item)
        return;
    if (m_RemovalHolds == 0)
        delete item;
    else
        m_Leaving.insert(item);
}

void CObjectTree::ReleaseRemovals()
{
    if (m_RemovalHolds == 0 || --m_RemovalHolds > 0)
        return;
    // One below another held item goes with it.
    std::unordered_map<QTreeWidgetItem*, std::unordered_set<QTreeWidgetItem*>> byParent;
    for (QTreeWidgetItem* item : m_Leaving) {
        bool below = false;
        for (QTreeWidgetItem* above = item->parent(); above && !below; above = above->parent())
            below = m_Leaving.count(above) != 0;
        if (!below)
            byParent[item->parent() ? item->parent() : invisibleRootItem()].insert(item);
    }
    m_Leaving.clear();
    for (const auto& [parent, leaving] : byParent)
        DeleteHeldChildren(parent, leaving);
}

void CObjectTree::DeleteHeldChildren(QTreeWidgetItem* parent,
                                     const std::unordered_set<QTreeWidgetItem*>& leaving)
{
    // Taken out at their rows from the last up: a row taken at the end moves no sibling, and
    // none is looked up among its siblings.
    for (int i = parent->childCount() - 1; i >= 0; --i)
        if (leaving.count(parent->child(i)) != 0)
            delete parent->takeChild(i);
}

bool CObjectTree::IsValidDrop(const CTreeItem* dragged, const CTreeItem* target)
{
    if (!dragged || !target || dragged == target || !dragged->IsDraggable()
        || !target->AcceptsDrop())
        return false;
    for (const QTreeWidgetItem* up = target->parent(); up; up = up->parent())
        if (up == dragged)
            return false;
    return true;
}

void CObjectTree::Register(CTreeItem* item)
{
    if (!m_Index.contains(item->GetId()))
        m_Index.insert(item->GetId(), item);
}

void CObjectTree::Unregister(CTreeItem* item)
{
    const auto found = m_Index.find(item->GetId());
    if (found != m_Index.end() && found.value() == item)
        m_Index.erase(found);
}

void CObjectTree::startDrag(Qt::DropActions supportedActions)
{
    auto* item = CurrentItem();
    if (!item || !item->IsDraggable())
        return;
    m_Dragged = item;
    QTreeWidget::startDrag(supportedActions);
    m_Dragged = nullptr;
}

void CObjectTree::dragMoveEvent(QDragMoveEvent* event)
{
    auto* target = static_cast<CTreeItem*>(itemAt(event->position().toPoint()));
    QTreeWidget::dragMoveEvent(event);
    if (event->source() == this && IsValidDrop(m_Dragged, target))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CObjectTree::dropEvent(QDropEvent* event)
{
    auto* target = static_cast<CTreeItem*>(itemAt(event->position().toPoint()));
    CTreeItem* dragged = m_Dragged;
    // The items move only through the handler, after the model.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (event->source() == this && IsValidDrop(dragged, target) && m_OnDrop)
        m_OnDrop(dragged, target);
}

} // namespace Ostrel

/*
 * Keeps the tree of groups and region references that gives the reading order of a layout, and
 * works out how two regions relate in it. A group owns its elements, and the groups of an order
 * share one set of ids: adding or inserting goes through AdoptIds, which refuses an id already in
 * the set, while RemoveElement and CutRegionRefs give ids back through ForgetIds. CutElement and
 * PasteElement leave the set alone, for moves within one order. CalculateRelation compares the
 * paths of two references from their lowest common group downwards.
 */
#include "layout/ReadingOrder.h"

#include <algorithm>
#include <array>
#include <memory>

namespace Ostrel {

CReadingOrderRegionRef::CReadingOrderRegionRef(CReadingOrderGroup* parent, const CUniString& idRef)
    : CReadingOrderElement(parent, TYPE_REGION_REF), m_IdRef(idRef)
{
}

CReadingOrderElement* CReadingOrderRegionRef::Clone(CReadingOrderGroup* newParent,
                                                    std::set<CUniString>* idList)
{
    auto* copy = new CReadingOrderRegionRef(newParent, m_IdRef);
    copy->SetIdList(idList);
    return copy;
}

CReadingOrderGroup::CReadingOrderGroup() : CReadingOrderElement(nullptr, TYPE_GROUP) {}

CReadingOrderGroup::CReadingOrderGroup(CReadingOrderGroup* parent, CIdRegister<void*>* idRegister,
                                       const CUniString* id)
    : CReadingOrderElement(parent, TYPE_GROUP), m_GroupIdRegister(idRegister)
{
    // A given id is used without asking the register for a new one. The register keeps void
    // pointers, so the group is passed as its CRegion part, here and in Clone alike.
    if (id != nullptr)
        init(idRegister, *id);
    else if (idRegister != nullptr)
        init(idRegister, idRegister->CreateId(static_cast<CRegion*>(this)));
}

CReadingOrderGroup::~CReadingOrderGroup()
{
    dispose();
}

// Frees the whole subtree; deleting a child group runs dispose again, which then finds its list
// empty. The ids stay in the order's id set, so RemoveElement forgets them before it deletes.
void CReadingOrderGroup::dispose()
{
    for (CReadingOrderElement* element : m_Elements) {
        element->dispose();
        delete element;
    }
    m_Elements.clear();
    // Only a registration of this group is released: a group made with a given id may share it
    // with nothing in the register, or the register may hold it for another object.
    ReleaseId();
}

CReadingOrderElement* CReadingOrderGroup::Clone(CReadingOrderGroup* newParent,
                                                std::set<CUniString>* idList)
{
    CIdRegister<void*>* idRegister =
        newParent != nullptr ? newParent->GetIdRegister() : m_GroupIdRegister;
    const CUniString id = CRegion::GetId();
    // Memory that runs out half-way frees the part copied and its ids.
    std::unique_ptr<CReadingOrderGroup> copy(new CReadingOrderGroup(newParent, idRegister, &id));
    // Registered so that the register cannot give the id to a new object of the target layout;
    // an id the register holds already (the original, when cloning into its own register) is
    // kept without registering.
    if (idRegister != nullptr && !id.isEmpty() && !idRegister->HasId(id))
        idRegister->RegisterId(id, static_cast<CRegion*>(copy.get()));
    copy->CopyPropertiesFrom(*this);
    // The subtree is built without an id set; adding the copy to its parent records all its ids.
    for (CReadingOrderElement* element : m_Elements)
        AddClone(copy.get(), element);
    copy->SetIdList(idList);
    return copy.release();
}

void CReadingOrderGroup::AddClone(CReadingOrderGroup* group, CReadingOrderElement* element,
                                  std::set<CUniString>* idList)
{
    // The copy is owned here until the group accepts it: one whose id is refused is freed, and the
    // copied order goes on without it.
    std::unique_ptr<CReadingOrderElement> elementCopy(element->Clone(group, idList));
    if (group->AddElement(elementCopy.get()))
        elementCopy.release();
}

void CReadingOrderGroup::CopyPropertiesFrom(const CReadingOrderGroup& group)
{
    m_Sorted = group.m_Sorted;
    m_Caption = group.m_Caption;
    m_OtherAttributes = group.m_OtherAttributes;
    m_UserDefined = group.m_UserDefined;
}

// Checks and records the ids of an element about to join this group. On false nothing has changed
// and the caller still owns the element. Without an id set a single reference passes unchecked,
// but a group's subtree must still have distinct ids.
bool CReadingOrderGroup::AdoptIds(CReadingOrderElement* element)
{
    // A reference, the element added by the thousand, has its one id looked up once.
    if (element->GetType() != TYPE_GROUP) {
        if (m_IdList != nullptr && !m_IdList->insert(element->GetId()).second)
            return false;
        element->SetIdList(m_IdList);
        return true;
    }
    // First make sure that no id of the subtree is taken, then record them all.
    std::vector<CReadingOrderElement*> subtree{element};
    // The list grows while it is walked, so it is walked by index: an append may reallocate it and
    // would invalidate iterators.
    for (std::size_t i = 0; i < subtree.size(); ++i) {
        if (subtree[i]->GetType() != TYPE_GROUP)
            continue;
        auto* group = static_cast<CReadingOrderGroup*>(subtree[i]);
        subtree.insert(subtree.end(), group->m_Elements.begin(), group->m_Elements.end());
    }
    std::set<CUniString> ids;
    for (CReadingOrderElement* node : subtree) {
        const CUniString id = node->GetId();
        if (!ids.insert(id).second || (m_IdList != nullptr && m_IdList->count(id) != 0))
            return false;
    }
    for (CReadingOrderElement* node : subtree)
        node->SetIdList(m_IdList);
    if (m_IdList != nullptr)
        m_IdList->insert(ids.begin(), ids.end());
    return true;
}

void CReadingOrderGroup::ForgetIds(CReadingOrderElement* element)
{
    if (m_IdList == nullptr)
        return;
    m_IdList->erase(element->GetId());
    if (element->GetType() != TYPE_GROUP)
        return;
    for (CReadingOrderElement* child : static_cast<CReadingOrderGroup*>(element)->m_Elements)
        ForgetIds(child);
}

// True means that the group now owns the element. The parent is not set here, so the element has
// to be made with this group as its parent; RemoveRegionRef and GetPathToRoot go by that link.
bool CReadingOrderGroup::AddElement(CReadingOrderElement* element)
{
    if (element == nullptr || !AdoptIds(element))
        return false;
    m_Elements.push_back(element);
    element->m_IndexHint.store(GetSize() - 1, std::memory_order_relaxed);
    return true;
}

bool CReadingOrderGroup::InsertElement(CReadingOrderElement* element)
{
    if (element == nullptr || !AdoptIds(element))
        return false;
    // Stops at the first element with a greater original index, so equal ones keep their order of
    // arrival: with 0, 2, 2, 5 in the group, a new 2 goes to position 3, before the 5.
    const auto position =
        std::find_if(m_Elements.begin(), m_Elements.end(), [element](const auto* other) {
            return other->GetOriginalIndex() > element->GetOriginalIndex();
        });
    element->m_IndexHint.store(int(position - m_Elements.begin()), std::memory_order_relaxed);
    m_Elements.insert(position, element);
    return true;
}

bool CReadingOrderGroup::InsertElementAt(CReadingOrderElement* element, int index)
{
    if (element == nullptr || !AdoptIds(element))
        return false;
    // An index outside the list appends: with three elements, -1 and 3 both put the new one at
    // position 3.
    const bool inList = index >= 0 && index < GetSize();
    m_Elements.insert(inList ? m_Elements.begin() + index : m_Elements.end(), element);
    element->m_IndexHint.store(inList ? index : GetSize() - 1, std::memory_order_relaxed);
    return true;
}

void CReadingOrderGroup::RemoveElement(CReadingOrderElement* element)
{
    const auto position = std::find(m_Elements.begin(), m_Elements.end(), element);
    if (position == m_Elements.end())
        return;
    m_Elements.erase(position);
    ForgetIds(element);
    delete element;
}

// Hands the element to the caller without freeing it. Its ids stay in the set, so PasteElement
// needs no check, and until then another element with such an id is refused.
void CReadingOrderGroup::CutElement(CReadingOrderElement* element)
{
    const auto position = std::find(m_Elements.begin(), m_Elements.end(), element);
    if (position != m_Elements.end())
        m_Elements.erase(position);
}

// Takes ownership and sets the parent, but neither checks nor records ids. That fits an element
// from CutElement of the same order, not one from CutRegionRefs, whose id has been forgotten.
void CReadingOrderGroup::PasteElement(CReadingOrderElement* element)
{
    if (element == nullptr)
        return;
    m_Elements.push_back(element);
    element->m_IndexHint.store(GetSize() - 1, std::memory_order_relaxed);
    element->SetParentGroup(this);
}

// False for an unsorted group, for the first element and for one not in the group, whose index is
// -1. The swap leaves both index hints off by one, which GetIndexOfElement allows for.
bool CReadingOrderGroup::MoveElementUp(CReadingOrderElement* element)
{
    const int index = GetIndexOfElement(element);
    if (!m_Sorted || m_Elements.size() < 2 || index <= 0)
        return false;
    std::swap(m_Elements[static_cast<std::size_t>(index)],
              m_Elements[static_cast<std::size_t>(index - 1)]);
    return true;
}

bool CReadingOrderGroup::MoveElementDown(CReadingOrderElement* element)
{
    const int index = GetIndexOfElement(element);
    if (!m_Sorted || m_Elements.size() < 2 || index < 0 || index >= GetSize() - 1)
        return false;
    std::swap(m_Elements[static_cast<std::size_t>(index)],
              m_Elements[static_cast<std::size_t>(index + 1)]);
    return true;
}

void CReadingOrderGroup::RemoveEmptyGroups()
{
    std::vector<CReadingOrderElement*> empty;
    for (CReadingOrderElement* element : m_Elements) {
        if (element->GetType() != TYPE_GROUP)
            continue;
        auto* group = static_cast<CReadingOrderGroup*>(element);
        // Inner groups go first, so that a group holding only empty groups becomes empty itself
        // and is removed too. The group on which the call is made stays.
        group->RemoveEmptyGroups();
        if (group->m_Elements.empty())
            empty.push_back(group);
    }
    // Done after the walk, since RemoveElement changes the list being walked.
    for (CReadingOrderElement* group : empty)
        RemoveElement(group);
}

int CReadingOrderGroup::GetIndexOfElement(const CReadingOrderElement* element) const
{
    if (element == nullptr)
        return -1;
    // The trees of the reading order ask for every element of a group in turn: where it stood at
    // the last look, or beside it once an element before it came, went or swapped places.
    const int hint = element->m_IndexHint.load(std::memory_order_relaxed);
    // A guess counts only if the element really stands there, so a stale hint costs time but gives
    // no wrong index, and relaxed atomics are enough. If the hint is 5 and an element before it
    // was removed, the guess 4 finds it.
    for (const int guess : {hint, hint - 1, hint + 1}) {
        if (guess >= 0 && guess < GetSize() && m_Elements[std::size_t(guess)] == element) {
            element->m_IndexHint.store(guess, std::memory_order_relaxed);
            return guess;
        }
    }
    const auto position = std::find(m_Elements.begin(), m_Elements.end(), element);
    if (position == m_Elements.end())
        return -1;
    const int index = static_cast<int>(position - m_Elements.begin());
    element->m_IndexHint.store(index, std::memory_order_relaxed);
    return index;
}

// Matches references only, not a group's own id. Whatever is not a reference is cast to a group,
// so a further element type would need handling here and in FindRegionRef.
bool CReadingOrderGroup::ContainsRegionRef(const CUniString& id, bool recursive) const
{
    for (const CReadingOrderElement* element : m_Elements) {
        if (element->GetType() == TYPE_REGION_REF) {
            if (element->GetId() == id)
                return true;
        } else if (recursive) {
            if (static_cast<const CReadingOrderGroup*>(element)->ContainsRegionRef(id, true))
                return true;
        }
    }
    return false;
}

CReadingOrderRegionRef* CReadingOrderGroup::FindRegionRef(const CUniString& id) const
{
    for (CReadingOrderElement* element : m_Elements) {
        if (element->GetType() == TYPE_REGION_REF) {
            if (element->GetId() == id)
                return static_cast<CReadingOrderRegionRef*>(element);
        } else if (CReadingOrderRegionRef* found =
                       static_cast<CReadingOrderGroup*>(element)->FindRegionRef(id)) {
            return found;
        }
    }
    return nullptr;
}

// Searches below the group passed in, not below this one. The reference may lie deeper, so its own
// parent removes and frees it; a group left empty stays until RemoveEmptyGroups.
bool CReadingOrderGroup::RemoveRegionRef(const CUniString& id, CReadingOrderGroup* group)
{
    if (group == nullptr)
        return false;
    CReadingOrderRegionRef* reference = group->FindRegionRef(id);
    if (reference == nullptr)
        return false;
    reference->GetParentGroup()->RemoveElement(reference);
    return true;
}

void CReadingOrderGroup::CutRegionRefs(const std::set<QString>& ids,
                                       std::vector<std::unique_ptr<CReadingOrderElement>>& cut)
{
    // Room for all is made before anything is cut: memory that runs out leaves the order whole.
    cut.reserve(cut.size() + CountRegionRefs(ids));
    CutCountedRegionRefs(ids, cut);
}

std::size_t CReadingOrderGroup::CountRegionRefs(const std::set<QString>& ids) const
{
    std::size_t count = 0;
    for (const CReadingOrderElement* element : m_Elements) {
        if (element->GetType() == TYPE_GROUP)
            count += static_cast<const CReadingOrderGroup*>(element)->CountRegionRefs(ids);
        else if (ids.contains(element->GetId()))
            ++count;
    }
    return count;
}

void CReadingOrderGroup::CutCountedRegionRefs(
    const std::set<QString>& ids, std::vector<std::unique_ptr<CReadingOrderElement>>& cut)
{
    // Cuts as a side effect of the test: remove_if applies it once to each element, so ownership
    // passes to cut once. The room reserved beforehand matters because a failing emplace_back
    // would leave elements already cut owned by the group as well.
    const auto taken = [this, &ids, &cut](CReadingOrderElement* element) {
        if (element->GetType() == TYPE_GROUP) {
            static_cast<CReadingOrderGroup*>(element)->CutCountedRegionRefs(ids, cut);
            return false;
        }
        if (!ids.contains(element->GetId()))
            return false;
        ForgetIds(element);
        cut.emplace_back(element);
        return true;
    };
    m_Elements.erase(std::remove_if(m_Elements.begin(), m_Elements.end(), taken), m_Elements.end());
}

CReadingOrder::CReadingOrder(CIdRegister<void*>* idRegister)
{
    // Held until it is named: memory that runs out on the way frees it.
    auto root = std::make_unique<CReadingOrderGroup>(nullptr, idRegister, nullptr);
    root->SetId(ROOT_GROUP_ID, true);
    // Elements take the id set from the group they join, so the root needs it before the first one
    // is added.
    root->SetIdList(&m_IdList);
    m_Root = root.release();
}

CReadingOrder::~CReadingOrder()
{
    delete m_Root;
}

bool CReadingOrder::ContainsRegionRef(const CUniString& id) const
{
    return m_Root != nullptr && m_Root->ContainsRegionRef(id, true);
}

void CReadingOrder::RemoveRegionRef(const CUniString& id)
{
    if (m_Root != nullptr)
        m_Root->RemoveRegionRef(id, m_Root);
}

// Takes elements from the end, so that each erase moves nothing; the root stays, and the forgotten
// ids can be added again.
void CReadingOrder::Clear()
{
    while (m_Root->GetSize() > 0)
        m_Root->RemoveElement(m_Root->GetElement(m_Root->GetSize() - 1));
}

CReadingOrder* CReadingOrder::Clone(CIdRegister<void*>* idRegister) const
{
    std::unique_ptr<CReadingOrder> copy(new CReadingOrder(idRegister));
    CReadingOrderGroup* root = copy->m_Root;
    // A root read from a file keeps the file's id, in every copy as in the original. Where another
    // order's root holds the fixed id in the register, the copy's root has a substitute and
    // stands for the fixed id, which a copy made from it gives the root again.
    const CUniString rootId = m_RootStandsFor.isEmpty() ? m_Root->GetId() : m_RootStandsFor;
    if (rootId != CUniString(ROOT_GROUP_ID))
        root->SetId(rootId, true);
    else if (root->GetId() != rootId)
        copy->m_RootStandsFor = rootId;
    root->CopyPropertiesFrom(*m_Root);
    for (int i = 0; i < m_Root->GetSize(); ++i)
        CReadingOrderGroup::AddClone(root, m_Root->GetElement(i), &copy->m_IdList);
    return copy.release();
}

// Runs from the reference up to the root, so each entry after the first is the group holding the
// entry before it; CalculateRelation builds on this. An id without a reference gives an empty
// path.
std::vector<CReadingOrderElement*> CReadingOrder::GetPathToRoot(const CUniString& id) const
{
    std::vector<CReadingOrderElement*> path;
    if (m_Root == nullptr)
        return path;
    CReadingOrderElement* element = m_Root->FindRegionRef(id);
    while (element != nullptr) {
        path.push_back(element);
        element = element->GetParentGroup();
    }
    return path;
}

namespace {

// The values are both indexes into the flags of CalculateRelation and the numbers it returns, so
// each must stay below the array's size of 9, and changing one changes what callers get.
enum Flag { PREDECESSOR = 1, SUCCESSOR = 2, UNORDERED = 3, UNRELATED = 5, BEFORE = 7, AFTER = 8 };

} // namespace

// Narrows down the relations still possible by one level of the two paths; flags are only cleared,
// not set. Returns whether an unsorted group leaves room for other elements in between. A group is
// null once its path has reached the reference.
bool CReadingOrder::SortOutRelations(const CReadingOrderGroup* g1, const CReadingOrderGroup* g2,
                                     int index1, int index2, bool* flags)
{
    bool unordered = false;
    if (g1 != nullptr) {
        const int size1 = g1->GetSize();
        if (g1->IsSorted() && g1 == g2) {
            // The order rules out the reverse direction, and a gap above 1 rules out direct
            // neighbours too: indexes 0 and 1 keep PREDECESSOR and BEFORE, while 0 and 2 clear all
            // four flags.
            if (index1 < index2) {
                flags[SUCCESSOR] = flags[AFTER] = false;
                if (index2 - index1 > 1)
                    flags[PREDECESSOR] = flags[BEFORE] = false;
            } else if (index1 > index2) {
                flags[PREDECESSOR] = flags[BEFORE] = false;
                if (index1 - index2 > 1)
                    flags[SUCCESSOR] = flags[AFTER] = false;
            }
        } else if (g1->IsSorted()) {
            // Below the common group the regions can only touch at the edges: the first directly
            // precedes the second only from the last place of its group, and directly follows it
            // only from the first place. For g2 the ends are reversed.
            if ((flags[PREDECESSOR] || flags[BEFORE]) && index1 < size1 - 1)
                flags[PREDECESSOR] = flags[BEFORE] = false;
            if ((flags[SUCCESSOR] || flags[AFTER]) && index1 > 0)
                flags[SUCCESSOR] = flags[AFTER] = false;
        } else if (g1 == g2 && index1 != index2) {
            // In a group of two nothing can stand between the elements; from three on something
            // can.
            unordered = size1 > 2;
        } else {
            unordered = size1 > 1;
        }
    }
    if (g2 != nullptr && g2 != g1) {
        if (g2->IsSorted()) {
            if ((flags[PREDECESSOR] || flags[BEFORE]) && index2 > 0)
                flags[PREDECESSOR] = flags[BEFORE] = false;
            if ((flags[SUCCESSOR] || flags[AFTER]) && index2 < g2->GetSize() - 1)
                flags[SUCCESSOR] = flags[AFTER] = false;
        } else if (g2->GetSize() > 1) {
            unordered = true;
        }
    }
    // UNORDERED needs both directions open, so a single sorted level that rules one out ends it.
    if (!((flags[SUCCESSOR] || flags[AFTER]) && (flags[PREDECESSOR] || flags[BEFORE])))
        flags[UNORDERED] = false;
    return unordered;
}

// In a sorted root of a, b and c, the pair a, b gives PREDECESSOR and the pair a, c gives
// UNRELATED. If the root holds a and then an unsorted group of b and c, the pair a, b gives
// PREDECESSOR, UNRELATED and BEFORE, as c may come between. Two references directly in the same
// unsorted group give UNORDERED alone.
std::set<int> CReadingOrder::CalculateRelation(const CUniString& id1, const CUniString& id2) const
{
    if (id1 == id2)
        return {RELATION_UNKNOWN};
    if (!ContainsRegionRef(id1) || !ContainsRegionRef(id2))
        return {RELATION_NOT_DEFINED};

    const std::vector<CReadingOrderElement*> path1 = GetPathToRoot(id1);
    const std::vector<CReadingOrderElement*> path2 = GetPathToRoot(id2);
    const int size1 = static_cast<int>(path1.size());
    const int size2 = static_cast<int>(path2.size());
    int common1 = -1;
    int common2 = -1;
    // Starts at 1 to skip the references themselves; as the paths run upwards, the first match is
    // the lowest common group.
    for (int i = 1; i < size1 && common1 < 0; ++i) {
        for (int j = 1; j < size2; ++j) {
            if (path1[static_cast<std::size_t>(i)] == path2[static_cast<std::size_t>(j)]) {
                common1 = i;
                common2 = j;
                break;
            }
        }
    }
    if (common1 < 0)
        return {};

    // A path entry above the reference is always a group; the level's index is the position of
    // the entry below it.
    const auto level = [](const std::vector<CReadingOrderElement*>& path, int at, int* index) {
        if (at < 1) {
            *index = -2;
            return static_cast<const CReadingOrderGroup*>(nullptr);
        }
        const auto* group =
            static_cast<const CReadingOrderGroup*>(path[static_cast<std::size_t>(at)]);
        *index = group->GetIndexOfElement(path[static_cast<std::size_t>(at - 1)]);
        return group;
    };

    std::array<bool, 9> flags;
    flags.fill(true);
    bool unordered = false;
    // Walks down from the common group until both paths have reached their references; the shorter
    // one yields null groups from then on.
    for (int t = 0; common1 - t >= 1 || common2 - t >= 1; ++t) {
        int index1 = 0;
        int index2 = 0;
        const CReadingOrderGroup* g1 = level(path1, common1 - t, &index1);
        const CReadingOrderGroup* g2 = level(path2, common2 - t, &index2);
        if (SortOutRelations(g1, g2, index1, index2, flags.data()))
            unordered = true;
    }
    // Without an unsorted group that leaves room in between, BEFORE and AFTER are dropped, and
    // UNRELATED remains only if the two cannot be direct neighbours.
    if (!unordered) {
        flags[BEFORE] = flags[AFTER] = false;
        if (flags[PREDECESSOR] || flags[SUCCESSOR])
            flags[UNRELATED] = false;
    }
    // Still set only if no level ruled out a direction; it then replaces all the other relations.
    if (flags[UNORDERED])
        flags[AFTER] = flags[BEFORE] = flags[PREDECESSOR] = flags[SUCCESSOR] = flags[UNRELATED] =
            false;

    std::set<int> result;
    for (int value : {PREDECESSOR, SUCCESSOR, UNORDERED, UNRELATED, BEFORE, AFTER}) {
        if (flags[static_cast<std::size_t>(value)])
            result.insert(value);
    }
    return result;
}

} // namespace Ostrel

#pragma once
// The list operations that the text levels share for the children they own: a text region info
// its lines, a line its words, a word its glyphs. Each level keeps its children in insertion
// order as a std::vector<std::unique_ptr<>>, and an index outside the list is no error: it
// finds nothing and changes nothing. The caller holds the document lock.

#include "layout/DocumentLayout.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace Ostrel::ChildList {

template <typename T>
using Owned = std::vector<std::unique_ptr<T>>;

// Null for an index outside the list.
template <typename T>
T* At(const Owned<T>& children, int index)
{
    if (index < 0 || index >= static_cast<int>(children.size()))
        return nullptr;
    return children[static_cast<std::size_t>(index)].get();
}

// -1 when child is not in the list.
template <typename T>
int IndexOf(const Owned<T>& children, const CRegion* child)
{
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (children[i].get() == child)
            return static_cast<int>(i);
    }
    return -1;
}

// Inserts child before index (appends it for an index outside the list), makes parent its parent
// and announces it to layout's listeners; the list takes ownership. Null is ignored.
template <typename T>
void Add(Owned<T>& children, T* child, CRegion* parent, CDocumentLayout* layout, int index = -1)
{
    if (child == nullptr)
        return;
    // Owned before the list grows: a child the list has no room for is freed, not leaked.
    std::unique_ptr<T> owned(child);
    if (index >= 0 && index < static_cast<int>(children.size()))
        children.insert(children.begin() + index, std::move(owned));
    else
        children.push_back(std::move(owned));
    child->SetParent(parent);
    layout->NotifyAddedRegion(child);
}

// Announces the removal to layout's listeners while the child is whole, then deletes it.
template <typename T>
void Delete(Owned<T>& children, int index, CDocumentLayout* layout)
{
    T* child = At(children, index);
    if (child == nullptr)
        return;
    layout->NotifyRemoveRegion(child);
    // Out of the list before it goes, so that no listener of the child finds it there.
    std::unique_ptr<T> deleted = std::move(children[static_cast<std::size_t>(index)]);
    children.erase(children.begin() + index);
}

// Takes the child out without deleting it, announcing it or changing its parent; the caller owns
// it from then on.
template <typename T>
void Remove(Owned<T>& children, int index)
{
    if (At(children, index) == nullptr)
        return;
    static_cast<void>(children[static_cast<std::size_t>(index)].release());
    children.erase(children.begin() + index);
}

// True without children, and with one temporary child that is empty itself.
template <typename T>
bool IsEmpty(const Owned<T>& children)
{
    if (children.empty())
        return true;
    return children.size() == 1 && children.front()->IsTemporary() && children.front()->IsEmpty();
}

} // namespace Ostrel::ChildList

#pragma once
// CValidationMessage: one node of the tree a validation run produces: the root, a group
// (errors, warnings, notes), one message per rule that found something, or one entry per
// offending object. The tree is built on the validator's thread, handed over whole and not
// changed afterwards.
//
// Ownership: a node never owns its children; whoever holds a tree frees every node of it
// (DeleteTree does that for a whole subtree). The object is a borrowed reference to a layout
// object (a CRegion), which the holder clears when that object is destroyed.

#include "foundation/UniString.h"

#include <memory>
#include <vector>

namespace Ostrel {

class CValidationMessage
{
public:
    static constexpr int TYPE_ROOT = 1;
    static constexpr int TYPE_WARNINGS = 2;
    static constexpr int TYPE_ERRORS = 3;
    static constexpr int TYPE_MESSAGE = 4;
    static constexpr int TYPE_REGION = 5;
    static constexpr int TYPE_BORDER = 6;
    static constexpr int TYPE_PRINTSPACE = 7;
    static constexpr int TYPE_NOTES = 8;

    // Empty description, no object, no parent, no children.
    CValidationMessage(int type, const CUniString& caption, int messageId);
    // Member-wise: the copy refers to the same children, parent and object.
    CValidationMessage(const CValidationMessage&) = default;
    CValidationMessage& operator=(const CValidationMessage&) = default;
    // Releases the node's own fields only; the children stay intact.
    ~CValidationMessage() = default;

    // Appends child (not taken over) and makes this node its parent.
    void AddChild(CValidationMessage* child);
    int GetChildCount() const { return static_cast<int>(m_Children.size()); }
    // 0 <= index < GetChildCount().
    CValidationMessage* GetChild(int index) const
    {
        return m_Children[static_cast<std::size_t>(index)];
    }
    bool IsEmpty() const { return m_Children.empty(); }

    int GetType() const { return m_Type; }
    CUniString GetCaption() const { return m_Caption; }
    CUniString GetDescription() const { return m_Description; }
    void SetDescription(const CUniString& description) { m_Description = description; }
    int GetMessageId() const { return m_MessageId; }
    void* GetMsgObject() const { return m_Object; }
    void SetMsgObject(void* object) { m_Object = object; }
    CValidationMessage* GetParent() const { return m_Parent; }

    // Deletes node and every node below it; null does nothing.
    static void DeleteTree(CValidationMessage* node);

private:
    int m_Type;
    CUniString m_Caption;
    CUniString m_Description;
    void* m_Object = nullptr;
    int m_MessageId;
    CValidationMessage* m_Parent = nullptr;
    std::vector<CValidationMessage*> m_Children;
};

// Frees a whole subtree when it goes out of scope: for trees still being built.
struct CValidationMessageTreeDeleter
{
    void operator()(CValidationMessage* node) const { CValidationMessage::DeleteTree(node); }
};
using CValidationMessageTree = std::unique_ptr<CValidationMessage, CValidationMessageTreeDeleter>;

} // namespace Ostrel

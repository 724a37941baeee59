#include "validation/ValidationMessage.h"

namespace Ostrel {

CValidationMessage::CValidationMessage(int type, const CUniString& caption, int messageId)
    : m_Type(type), m_Caption(caption), m_MessageId(messageId)
{
}

void CValidationMessage::AddChild(CValidationMessage* child)
{
    m_Children.push_back(child);
    child->m_Parent = this;
}

void CValidationMessage::DeleteTree(CValidationMessage* node)
{
    // Trees are freed when a run ends because memory ran out, so the walk takes none: it goes
    // down through the last child, taken off its parent's list, and back up through the parent.
    CValidationMessage* current = node;
    while (current != nullptr) {
        if (!current->m_Children.empty()) {
            CValidationMessage* child = current->m_Children.back();
            current->m_Children.pop_back();
            if (child != nullptr) {
                child->m_Parent = current;
                current = child;
            }
            continue;
        }
        CValidationMessage* parent = current == node ? nullptr : current->m_Parent;
        delete current;
        current = parent;
    }
}

} // namespace Ostrel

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
    if (node == nullptr)
        return;
    std::vector<CValidationMessage*> pending{node};
    while (!pending.empty()) {
        CValidationMessage* current = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), current->m_Children.begin(), current->m_Children.end());
        delete current;
    }
}

} // namespace Ostrel

/*
 * Holds the messages of a read in the order they were added and turns those of one type into a
 * single numbered text. Add takes ownership of each message, and Clear deletes them, so pointers
 * got from GetMessage end with it.
 */
#include "layoutfiles/Message.h"

#include <algorithm>

namespace Ostrel {

CMessage::CMessage(int id, int type, CUniString caption, CUniString description)
    : m_Id(id), m_Type(type), m_Caption(std::move(caption)), m_Description(std::move(description))
{
}

void CMessages::Add(CMessage* message)
{
    if (!message)
        return;
    m_Messages.emplace_back(message);
}

void CMessages::Clear()
{
    m_Messages.clear();
}

bool CMessages::HasMessagesOfType(int type) const
{
    return std::any_of(m_Messages.begin(), m_Messages.end(),
                       [type](const auto& message) { return message->m_Type == type; });
}

int CMessages::GetWarningCount() const
{
    int count = 0;
    for (const auto& message : m_Messages)
        if (message->m_Type == CMessage::TYPE_WARNING)
            ++count;
    return count;
}

namespace {

const char* TypePrefix(int type)
{
    switch (type) {
    case CMessage::TYPE_INFO:
        return "INFO: ";
    case CMessage::TYPE_WARNING:
        return "WARNING: ";
    case CMessage::TYPE_ERROR:
        return "ERROR: ";
    default:
        return "";
    }
}

} // namespace

CUniString CMessages::GetMessagesText(int type) const
{
    // Numbers count within the type: the second warning is "(2) WARNING: ..." even when errors
    // stand between the two.
    CUniString text;
    int count = 0;
    for (const auto& message : m_Messages) {
        if (message->m_Type != type)
            continue;
        ++count;
        if (!text.isEmpty())
            text.Append("\n\n");
        text.Append("(");
        text.Append(count);
        text.Append(") ");
        text.Append(TypePrefix(type));
        text.Append(message->GetCaption());
        text.Append("\n\n");
        text.Append(message->GetDescription());
    }
    // The count is known only after the loop, so its line is put in front of the finished text. A
    // single message keeps its "(1)" but gets no count line.
    if (count > 1) {
        CUniString withCount;
        withCount.Append(count);
        withCount.Append(" messages:\n\n");
        withCount.Append(text);
        return withCount;
    }
    return text;
}

} // namespace Ostrel

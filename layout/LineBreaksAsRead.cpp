/*
 * Remembers texts by their content, and turns to owner and element only where one content was read
 * with differing line breaks.
 */
#include "layout/LineBreaksAsRead.h"

#include <QStringView>

namespace Ostrel {

void CLineBreaksAsRead::Note(const void* owner, const char16_t* element, const CUniString& text,
                             const CUniString& asRead)
{
    if (!asRead.contains(QLatin1Char('\n')))
        return;
    Readings& entry = m_ByText[text];
    // Comparing with the first reading is enough: while all equal it, they equal each other, and
    // the flag is never cleared.
    if (!entry.readings.empty() && entry.readings.front().asRead != asRead)
        entry.ambiguous = true;
    entry.readings.push_back({owner, element, asRead});
}

const CUniString* CLineBreaksAsRead::Find(const void* owner, const char16_t* element,
                                          const CUniString& text) const
{
    // Every noted text has a line break; most texts have none and need no lookup.
    if (m_ByText.isEmpty() || !text.contains(QLatin1Char('\n')))
        return nullptr;
    const auto found = m_ByText.constFind(text);
    if (found == m_ByText.cend())
        return nullptr;
    if (!found->ambiguous)
        return &found->readings.front().asRead;
    // Element names are compared by their characters, as equal literals may have different
    // addresses.
    for (const Reading& reading : found->readings)
        if (reading.owner == owner && QStringView(reading.element) == QStringView(element))
            return &reading.asRead;
    return nullptr;
}

} // namespace Ostrel

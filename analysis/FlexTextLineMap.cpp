/*
 * Implements the edits of a region's line list that remove, merge or reorder its entries.
 */
#include "analysis/FlexTextLineMap.h"

#include <algorithm>

namespace Ostrel {

void CFlexTextLineMap::RemoveLine(int i)
{
    m_Lines.erase(m_Lines.begin() + i);
}

int CFlexTextLineMap::MergeLines(int i, int j)
{
    if (i == j)
        return i;
    const int keep = std::min(i, j);
    const int drop = std::max(i, j);
    // Holds a reference so that the line outlives its erasure until MergeWith has read it. Erasing
    // the larger index leaves the smaller one valid.
    SmartPtr<CFlexTextLine> dropped = m_Lines[std::size_t(drop)];
    m_Lines.erase(m_Lines.begin() + drop);
    m_Lines[std::size_t(keep)]->MergeWith(dropped);
    return keep;
}

void CFlexTextLineMap::SortByY()
{
    std::stable_sort(m_Lines.begin(), m_Lines.end(),
                     [](const SmartPtr<CFlexTextLine>& a, const SmartPtr<CFlexTextLine>& b) {
                         return a->GetTop() < b->GetTop();
                     });
}

} // namespace Ostrel

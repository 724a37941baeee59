#pragma once
// CFlexTextLineMap: the flexible text lines of one region, in order, with the region's mean
// component width and height. Copies share the lines.

#include "analysis/FlexTextLine.h"
#include "foundation/SmartPtr.h"

#include <vector>

namespace Ostrel {

class CFlexTextLineMap
{
public:
    CFlexTextLineMap(double avgWidth, double avgHeight)
        : m_AvgWidth(avgWidth), m_AvgHeight(avgHeight)
    {
    }

    void AddLine(const SmartPtr<CFlexTextLine>& line) { m_Lines.push_back(line); }
    int GetLineCount() const { return int(m_Lines.size()); }
    const SmartPtr<CFlexTextLine>& GetLine(int i) const { return m_Lines[std::size_t(i)]; }
    void RemoveLine(int i);
    // Merges the line at the larger index into the one at the smaller, removes the former and
    // returns the smaller index; the other lines keep their order.
    int MergeLines(int i, int j);
    // Stable, by ascending top.
    void SortByY();

    double GetAverageComponentWidthOfRegion() const { return m_AvgWidth; }
    double GetAverageComponentHeightOfRegion() const { return m_AvgHeight; }

private:
    std::vector<SmartPtr<CFlexTextLine>> m_Lines;
    double m_AvgWidth;
    double m_AvgHeight;
};

} // namespace Ostrel

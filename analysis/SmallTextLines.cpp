#include "analysis/SmallTextLines.h"

#include "analysis/FlexTextLine.h"
#include "analysis/NonTextComponents.h"
#include "analysis/TextJudge.h"
#include "imaging/ConnectedComponent.h"
#include "imaging/ConnectedComponents.h"

#include <algorithm>

namespace Ostrel {

namespace {

// The widest gap, in the small line's heights, across which small text joins larger text: wider
// than the gaps between its words, and than those that handwriting leaves between the pieces of
// its words of the x-height and the rest of its line.
constexpr int GAP_HEIGHTS = 3;
// Larger text is at least this many times as tall as the small text's line: words of the
// x-height alone stand beside entry numbers of that height.
constexpr double TALLER = 1.5;

} // namespace

CSmallTextLines::CSmallTextLines(const CConnectedComponents& components,
                                 const CTextMeasures& measures)
{
    const CTextJudge judge(components, measures);
    for (int i = 0; i < components.GetCcCount(); ++i) {
        const CConnectedComponent* c = components.GetCC(i);
        if (judge.IsSmallText(*c))
            m_SmallText.insert(c);
        if (judge.IsPairedStroke(*c))
            m_PiecesOfWriting.insert(c);
    }
}

bool CSmallTextLines::AllSmallText(const CFlexTextLine& line, bool piecesOfWriting) const
{
    bool any = false;
    for (int k = 0; k < line.GetComponentCount(); ++k) {
        const CConnectedComponent* c = line.GetComponent(k);
        if (m_SmallText.contains(c) || (piecesOfWriting && m_PiecesOfWriting.contains(c)))
            any = true;
        else if (2 * c->GetHeight() > line.GetHeight())
            return false;
    }
    return any;
}

bool CSmallTextLines::HasSmallText(const CFlexTextLine& line) const
{
    for (int k = 0; k < line.GetComponentCount(); ++k)
        if (m_SmallText.contains(line.GetComponent(k)))
            return true;
    return false;
}

bool CSmallTextLines::HasPiecesOfWriting(const CFlexTextLine& line) const
{
    int pieces = 0;
    for (int k = 0; k < line.GetComponentCount() && pieces < 2; ++k)
        pieces += m_PiecesOfWriting.contains(line.GetComponent(k)) ? 1 : 0;
    return pieces >= 2;
}

bool CSmallTextLines::Separate(const CFlexTextLine& a, const CFlexTextLine& b) const
{
    const CFlexTextLine& small = a.GetHeight() <= b.GetHeight() ? a : b;
    const CFlexTextLine& large = &small == &a ? b : a;
    if (TALLER * small.GetHeight() > large.GetHeight() || m_SmallText.empty())
        return false;
    const int gap =
        std::max(small.GetLeft() - large.GetRight(), large.GetLeft() - small.GetRight());
    return gap > GAP_HEIGHTS * small.GetHeight() && AllSmallText(small);
}

bool CSmallTextLines::FarFromSmallText(const CFlexTextLine& mark, const CFlexTextLine& line) const
{
    const int gap = std::max(mark.GetLeft() - line.GetRight(), line.GetLeft() - mark.GetRight());
    return gap > line.GetHeight() && AllSmallText(line, true);
}

} // namespace Ostrel

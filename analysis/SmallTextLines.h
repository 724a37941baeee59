#pragma once
// CSmallTextLines: tells whether two text lines are small text and larger text set apart, which
// are not to be joined into one line. The score that joins lines tolerates horizontal gaps in
// proportion to the heights of both, so beside script three times as tall, a column of entry
// numbers lies within reach of the script's words several of the numbers' heights away. Small
// text (analysis/TextJudge.h) keeps its word gaps within its own height.
//
// Built from a region's components, which it borrows for its life; read-only afterwards.

#include <unordered_set>

namespace Ostrel {

class CConnectedComponent;
class CConnectedComponents;
class CFlexTextLine;
struct CTextMeasures;

class CSmallTextLines
{
public:
    CSmallTextLines(const CConnectedComponents& components, const CTextMeasures& measures);

    // True when one line is small text alone (dots aside), the other at least one and a half times
    // as tall, and the gap between their boxes wider than three times the small line's height.
    bool Separate(const CFlexTextLine& a, const CFlexTextLine& b) const;

    // True when the line holds small text.
    bool HasSmallText(const CFlexTextLine& line) const;
    // True when the line holds two pieces of writing among others of their size (TextJudge.h),
    // which blobs nearby do not make less so: the digits of an entry number written with a broad
    // pen, some of whose parts are solid.
    bool HasPiecesOfWriting(const CFlexTextLine& line) const;

    // True when the line is small text alone (pieces of writing count, dots aside) and the mark
    // lies beyond its box farther than the line's height: a dot or a stray mark farther than the
    // gap between the digits of an entry number belongs to no entry number.
    bool FarFromSmallText(const CFlexTextLine& mark, const CFlexTextLine& line) const;

private:
    // True when the line holds small text, or pieces of writing too when asked, and nothing else
    // but marks lower than half the line: the full stop after an entry number, a comma.
    bool AllSmallText(const CFlexTextLine& line, bool piecesOfWriting = false) const;

    std::unordered_set<const CConnectedComponent*> m_SmallText;
    std::unordered_set<const CConnectedComponent*> m_PiecesOfWriting;
};

} // namespace Ostrel

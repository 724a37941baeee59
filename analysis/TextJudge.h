#pragma once
// Whether a component of a region is text: the one answer that the text-line segmenter's filters
// of specks, of a scan's edges and dark borders and of lines without text all ask, and its
// clustering of small text apart from larger text (analysis/SmallTextLines.h). A component is
// judged by what text is, not by the page's measures alone, so that small text near an edge is
// not taken for the edge nor for specks: text is drawn with strokes of about the text's stroke
// width, and small text (page and entry numbers, footnotes, corrections) has pieces of its own
// size beside it in its row and white around it. A scan's edge is ink blobs or slivers: long
// dense runs without white inside.

#include "analysis/CellIndex.h"
#include "analysis/NonTextComponents.h"

#include <vector>

namespace Ostrel {

class CConnectedComponent;
class CConnectedComponents;

// True when the component's black runs are mostly this many stroke widths long or longer: a blob,
// solid where text is drawn with strokes (a dark border broken up by a binariser, a blot).
constexpr double BLOB_STROKES = 2.5;
bool IsBlob(const CConnectedComponent& component, double strokeWidth);

// True when at least a quarter of the component's rows hold more than one black run: white
// between strokes, as letters and digits have and a scan's edge, its slivers and blobs, has not.
bool HasWhiteInside(const CConnectedComponent& component);

// True when the component may be a large letter (a drop capital, an initial spanning several
// lines): about as wide as tall, no taller than twenty text heights, with white inside, as dense
// with ink as print is but not solid, and with few of the components (those of its region) lying
// within its box: the pieces of an ornament, not a photograph's grain. The strokes of handwriting
// crossing lines, rules, an edge's slivers and the outlines in a picture are sparse or thin, a
// blot solid; a picture is taller.
bool IsLargeLetter(const CConnectedComponent& component, const CConnectedComponents& components,
                   const CTextMeasures& measures);

// True when less than half the component's box is black: a stroke drawn with a broad pen curves
// through its box, runs long enough to count as a blob though it is; a blob fills its box.
bool IsOpenStroke(const CConnectedComponent& component);

// True when the two components are of a size (neither twice as tall as the other) side by side
// in a row: sharing half the rows of the lower, at most the taller one's height apart.
bool OfASizeInARow(const CConnectedComponent& a, const CConnectedComponent& b);

class CTextJudge
{
public:
    // Judges components by what they are and by their neighbours among these components, which
    // are borrowed for the judge's life.
    CTextJudge(const std::vector<const CConnectedComponent*>& components,
               const CTextMeasures& measures);
    CTextJudge(const CConnectedComponents& components, const CTextMeasures& measures);

    // Small text: stroked, lower than the text height, with a stroked neighbour of its size in
    // its row; no blob lower than the text height lies within two of their heights around
    // either, nor within three around one of them.
    bool IsSmallText(const CConnectedComponent& component) const;

    // A piece of writing among others of its size: lower than twice the text height (capitals
    // and digits stand above the median ink's height), at least two strokes tall, no more than
    // three times as tall as wide (no sliver of an edge), stroked, with white inside or an open
    // stroke, with a neighbour of its size in its row, no sliver either. Blobs nearby do not count
    // against it, and the neighbour may be one: a broad pen leaves digits solid in parts or whole,
    // which would otherwise hide their partners.
    bool IsPairedStroke(const CConnectedComponent& component) const;

private:
    // How many of its heights around the component are free of blobs, up to three.
    int ClearHeights(const CConnectedComponent& component) const;
    // Drawn with strokes: no blob, and at least two strokes tall.
    bool IsStroked(const CConnectedComponent& component) const;
    bool MayBeWriting(const CConnectedComponent& component) const;
    void Index(const CConnectedComponent* component);

    CTextMeasures m_Measures;
    // The stroked components lower than the text height: the neighbours small text may have.
    CCellIndex m_Small;
    // The blobs lower than the text height, at least two strokes long: a border's texture.
    CCellIndex m_Blobs;
    // The pieces that may be writing (IsPairedStroke) but for a neighbour.
    CCellIndex m_Writing;
};

} // namespace Ostrel

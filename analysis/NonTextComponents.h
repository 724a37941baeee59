#pragma once
// The components of a region that cannot be text, for the text-line segmenter: specks far from
// any text and without a component of their size beside them in their row or, smaller than a
// stroke, touching no text; the pieces of a scan's dark edge or a page's gutter (narrow pieces
// stacked into a chain far taller than the text) and, beside such an edge near the region's side,
// what lies beyond it (the scanner's margin, the facing page). Such components would each make a
// line of their own, or gather text beside them into one.
//
// The measures come from the region's own ink: the stroke width is the median length of the
// black runs, the text height the height of the component holding the median black pixel.

namespace Ostrel {

class CConnectedComponent;
class CConnectedComponents;

struct CTextMeasures
{
    double strokeWidth = 1.0;
    double textHeight = 1.0;
};

// The stroke width and text height of the components no taller than tallLimit (pixels); 1.0 each
// for a set without such components.
CTextMeasures MeasureText(const CConnectedComponents& components, double tallLimit);

// True when the component's black runs are mostly this many stroke widths long or longer: a blob,
// solid where text is drawn with strokes (a dark border broken up by a binariser, a blot).
constexpr double BLOB_STROKES = 2.5;
bool IsBlob(const CConnectedComponent& component, double strokeWidth);

// True when the two components are of a size (neither twice as tall as the other) side by side
// in a row: sharing half the rows of the lower, at most the taller one's height apart. Small text
// has such neighbours, specks have none.
bool OfASizeInARow(const CConnectedComponent& a, const CConnectedComponent& b);

// Deletes the components that cannot be text from the set; the number deleted. tallHeights: a
// chain of pieces taller than this many text heights is an edge; tallLimit: a component taller
// than this (pixels) may be a piece of one; left and right: the region's sides.
int RemoveNonTextComponents(CConnectedComponents& components, const CTextMeasures& measures,
                            double tallHeights, double tallLimit, int left, int right);

} // namespace Ostrel

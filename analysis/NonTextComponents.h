#pragma once
// The components of a region that cannot be text, for the text-line segmenter: specks far from
// any text that are no small text nor pieces of writing among others of their size
// (analysis/TextJudge.h) or, smaller than a stroke, touch no text; the pieces of a scan's dark edge
// or a page's gutter (narrow pieces stacked into a chain far taller than the text, mostly no small
// text) and, beside such an edge near the region's side, what lies beyond it and in its columns
// (the scanner's margin, the facing page); a dark border along the region's side with what lies in
// it (analysis/DarkBorder.h); and solid blobs of text size at the region's side (a dark corner of
// the scan). Such components would each make a line of their own, or gather text beside them into
// one.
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

// The sides of a region's part of the image, pixels.
struct CSides
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// True when the component is taller than tallLimit (pixels) and four times as tall as wide: a
// sliver of a scan's edge or gutter.
bool IsTallSliver(const CConnectedComponent& component, double tallLimit);

// Deletes the components that cannot be text from the set; the number deleted. tallHeights: a
// chain of pieces taller than this many text heights is an edge; tallLimit: a component taller
// than this (pixels) may be a piece of one; sides: those of the region's part of the image.
int RemoveNonTextComponents(CConnectedComponents& components, const CTextMeasures& measures,
                            double tallHeights, double tallLimit, const CSides& sides);

} // namespace Ostrel

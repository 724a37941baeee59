#pragma once
// A scan's dark border for the text-line segmenter: the scanner's lid or the table beyond the
// page, dark on the scan, comes out of a binariser as a black band or, under a local threshold,
// a texture of blobs along the region's side, dense or scattered. Each blob would make a line of
// its own. The band is told from text by its ink: its area holds several times the black of the
// text's, or much black in runs far longer than the text's strokes (blobs are solid), and it
// reaches the region's side.

namespace Ostrel {

class CConnectedComponents;
struct CTextMeasures;

// Deletes the components lying in a dark border of the region (left, top, right, bottom: its
// box, pixels), and those within a text height inside its inner edge that are no small text
// (analysis/TextJudge.h); the number deleted.
int RemoveDarkBorder(CConnectedComponents& components, const CTextMeasures& measures, int left,
                     int top, int right, int bottom);

} // namespace Ostrel

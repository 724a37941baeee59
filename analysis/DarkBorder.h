#pragma once
// A scan's dark border for the text-line segmenter: the scanner's lid or the table beyond the
// page, dark on the scan, comes out of a binariser as a black band or, under a local threshold,
// a texture of blobs along the region's side, dense or scattered. Each blob would make a line of
// its own. The band is told from text by its ink: its area holds several times the black of the
// text's, or much black in runs far longer than the text's strokes (blobs are solid), and it
// reaches the region's side. A band reaching across more than a third of the region, or whose
// inside and margin would hold most of the region's text-sized pieces of writing, is none: dark
// text joined to a frame round the page.

#include <vector>

namespace Ostrel {

class CConnectedComponents;
class CTextJudge;
struct CSides;
struct CTextMeasures;

// Marks the components lying in a dark border of the region (sides: its part of the image), and
// those within a text height inside its inner edge that the judge finds no small text. The ink of
// the components left out does not count for finding a border.
void MarkDarkBorder(const CConnectedComponents& components, const CTextMeasures& measures,
                    const CTextJudge& judge, const CSides& sides, const std::vector<bool>& leftOut,
                    std::vector<bool>& inBorder);

} // namespace Ostrel

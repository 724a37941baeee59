#pragma once
// The pages of the line-segmentation benchmark: printed pages rendered at 300 dpi, a
// handwriting-like page drawn with its line boxes known, the marks a scan adds to a page (its
// dark edge broken into pieces, specks, a stamp, the facing page's edge), and real pages of the
// shared corpus read where they lie, with the text lines of their ground truth where they have
// one. Every page is held as 8-bit pixels, 0 black and 255 white.

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace LinePages {

struct CBox
{
    int x1;
    int y1;
    int x2;
    int y2;
};

struct CPage
{
    std::string name;
    cv::Mat pixels;
    // The text columns of a rendered printed page, segmented also one region a column; empty
    // for a page segmented as one region around the whole page.
    std::vector<CBox> columns;
    // The printed lines of a rendered page; 0 when not known.
    int printedLines = 0;
    // The boxes of the page's text lines where the page has a ground truth, else empty.
    std::vector<CBox> truth;
    // The lines of the truth in small type or small writing beside larger text: numbers, a
    // footnote; also in the truth.
    std::vector<CBox> smallLines;
};

struct CLayoutSpec
{
    int columns;
    int pixelSize;
    int pitch;
    int gap;
    // How far each column's first baseline lies below the one before.
    int offset;
};

// Justified paragraphs of pseudo prose in serif type; needs a GUI application object.
CPage RenderPrinted(const std::string& name, const CLayoutSpec& spec, unsigned seed);

// A 1-bit page of cursive-like writing: slanted strokes on wavy, sloping base lines, words broken
// into pieces where the pen skipped, dots over some letters; the truth is the box of each line's
// ink.
CPage RenderHandwriting(const std::string& name, unsigned seed);

// What a scan adds outside the text: the dark edge down the right margin broken into pieces 1 to
// 12 pixels wide and up to about 130 tall, isolated specks of 1 to 3 pixels and a few blots over
// the page, a stamp (a ring round short strokes) and, when facingPage, the facing page's text cut
// by the left margin. The page becomes a whole-page case (its columns are dropped).
void AddScanMarks(CPage& page, bool facingPage, unsigned seed);

// feyn.tif, bi-level; false with a note printed when it cannot be read.
bool ReadFeyn(CPage& page);

// Appends the boxes of the text lines of a PAGE file to truth, lines of a pixel or two left out;
// false with a note printed when the file cannot be read or holds no line.
bool ReadTruthLines(const std::string& path, std::vector<CBox>& truth);

// The handwritten page of the corpus with the line boxes of its ground truth, binarised by Otsu's
// global threshold or (sauvola) Sauvola's local one with the editor's defaults; false with a note
// printed when it cannot be read.
bool ReadHandwritten(CPage& page, bool sauvola);

} // namespace LinePages

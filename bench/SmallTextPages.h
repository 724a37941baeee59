#pragma once
// Generated pages of small text beside larger text, and of a scan's border broken into scattered
// blobs, with the boxes of their text lines: a column of two-digit entry numbers beside large
// cursive writing, a page number above such writing, a footnote at 60 % of the text's height,
// and a left border of scattered blobs beside printed text; and pages where small text meets the
// marks of a scan's edge: a column of entry numbers between a border of scattered blobs and
// script three times their height, a page number near a dark corner, a footnote above a broken
// bottom edge, and a marginal column of single digits beside a dense border; and a register's
// page, entry numbers between a border of scattered blobs and script written with a broad pen
// three times their height, its border of large blobs or of smaller ones. Each page is drawn
// at a scale of a 300 dpi page (1.0: 2550 x 3300 pixels), so that tests can make small ones.
// Pixels are 8-bit, 0 black and 255 white; the truth is the box of each line's ink.

#include "bench/CursiveWriting.h"
#include "bench/LinePages.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace LinePages {

enum class ESmallTextShape {
    EntryNumbers,
    PageNumber,
    Footnote,
    BlobBorder,
    NumbersBesideBlobBorder,
    PageNumberByDarkCorner,
    FootnoteAboveBrokenEdge,
    DigitsBesideDenseBorder,
    NumbersBesideLargeBlobs,
    NumbersBesideSmallerBlobs
};

// The shapes of small text beside larger text alone, and where it meets the marks of an edge.
constexpr ESmallTextShape SMALL_TEXT_SHAPES[] = {
    ESmallTextShape::EntryNumbers, ESmallTextShape::PageNumber, ESmallTextShape::Footnote,
    ESmallTextShape::BlobBorder};
constexpr ESmallTextShape SMALL_TEXT_BY_EDGE_SHAPES[] = {
    ESmallTextShape::NumbersBesideBlobBorder, ESmallTextShape::PageNumberByDarkCorner,
    ESmallTextShape::FootnoteAboveBrokenEdge, ESmallTextShape::DigitsBesideDenseBorder,
    ESmallTextShape::NumbersBesideLargeBlobs, ESmallTextShape::NumbersBesideSmallerBlobs};

inline const char* ShapeName(ESmallTextShape shape)
{
    switch (shape) {
    case ESmallTextShape::EntryNumbers:
        return "entry numbers beside large script";
    case ESmallTextShape::PageNumber:
        return "page number above large script";
    case ESmallTextShape::Footnote:
        return "footnote at 60 % of the text height";
    case ESmallTextShape::BlobBorder:
        return "left border of scattered blobs";
    case ESmallTextShape::NumbersBesideBlobBorder:
        return "entry numbers by a blob border";
    case ESmallTextShape::PageNumberByDarkCorner:
        return "page number near a dark corner";
    case ESmallTextShape::FootnoteAboveBrokenEdge:
        return "footnote above a broken bottom edge";
    case ESmallTextShape::DigitsBesideDenseBorder:
        return "single digits beside a dense border";
    case ESmallTextShape::NumbersBesideLargeBlobs:
        return "register page, border of large blobs";
    case ESmallTextShape::NumbersBesideSmallerBlobs:
        return "register page, border of smaller blobs";
    }
    return "";
}

// Prints the text with the left end of its base line at (x, y) in the sans-serif vector font,
// its capitals height pixels tall; returns the box of its ink.
inline CBox PrintText(cv::Mat& page, const std::string& text, int x, int y, double height,
                      int thickness)
{
    // The font's capitals are 22 pixels tall at scale 1.
    const double scale = height / 22.0;
    int baseline = 0;
    const cv::Size size =
        cv::getTextSize(text, cv::FONT_HERSHEY_SIMPLEX, scale, thickness, &baseline);
    // Drawn alone on a white strip to find its ink.
    const int margin = thickness + 2;
    cv::Mat strip(size.height + baseline + 2 * margin, size.width + 2 * margin, CV_8UC1,
                  cv::Scalar(255));
    cv::putText(strip, text, cv::Point(margin, margin + size.height), cv::FONT_HERSHEY_SIMPLEX,
                scale, cv::Scalar(0), thickness, cv::LINE_8);
    cv::Mat ink;
    cv::findNonZero(255 - strip, ink);
    if (ink.empty())
        return CBox{0, 0, -1, -1};
    const cv::Rect r = cv::boundingRect(ink);
    const int dx = x - margin;
    const int dy = y - margin - size.height;
    // Onto the page, clipped to it.
    const cv::Rect onPage =
        cv::Rect(dx, dy, strip.cols, strip.rows) & cv::Rect(0, 0, page.cols, page.rows);
    if (onPage.empty())
        return CBox{0, 0, -1, -1};
    cv::Mat target = page(onPage);
    cv::min(target, strip(cv::Rect(onPage.x - dx, onPage.y - dy, onPage.width, onPage.height)),
            target);
    return CBox{std::max(r.x + dx, 0), std::max(r.y + dy, 0),
                std::min(r.x + r.width - 1 + dx, page.cols - 1),
                std::min(r.y + r.height - 1 + dy, page.rows - 1)};
}

// Words of pseudo prose filling the width at the height given; the printed line's box.
inline CBox PrintProse(cv::Mat& page, int left, int right, int baseline, double height,
                       int thickness, std::mt19937& random)
{
    static const char* const words[] = {"the",     "of",     "and",     "harbour", "merchant",
                                        "voyage",  "island", "letters", "winter",  "council",
                                        "printed", "river",  "ledger",  "quietly", "measure",
                                        "company", "bridge", "weather", "journey", "market"};
    std::uniform_int_distribution<int> pick(0, int(std::size(words)) - 1);
    const double scale = height / 22.0;
    std::string text;
    for (;;) {
        const std::string next =
            text.empty() ? words[pick(random)] : text + " " + words[pick(random)];
        int baseLine = 0;
        if (left
                + cv::getTextSize(next, cv::FONT_HERSHEY_SIMPLEX, scale, thickness, &baseLine).width
            > right)
            break;
        text = next;
    }
    return PrintText(page, text, left, baseline, height, thickness);
}

// A scanner's lid beyond the page's left edge, binarised into scattered blobs down the whole
// side: a band this wide, blobs from a few pixels across up to twice the largest radius (pixels
// at scale 1), covering this share of the band's area, denser towards the side or spread evenly
// across the band.
struct CBlobBorder
{
    int band = 160;
    double cover = 1.0 / 3.0;
    double largest = 18.0;
    bool even = false;
};

inline void ScatterBlobs(cv::Mat& pixels, const CBlobBorder& border, double scale,
                         std::mt19937& random)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto at = [scale](double pixels) { return int(std::lround(pixels * scale)); };
    const int band = at(border.band);
    const double area = double(band) * pixels.rows;
    double covered = 0.0;
    while (covered < area * border.cover) {
        const double spread = border.largest - 2.0;
        const int rx = std::max(1, at(2.0 + spread * unit(random) * unit(random)));
        const int ry = std::max(1, at(2.0 + spread * unit(random) * unit(random)));
        const double across = unit(random);
        const int x = int(band * across * (border.even ? 1.0 : unit(random)));
        const int y = int(pixels.rows * unit(random));
        cv::ellipse(pixels, cv::Point(x, y), cv::Size(rx, ry), 180.0 * unit(random), 0, 360,
                    cv::Scalar(0), cv::FILLED);
        covered += PI * rx * ry;
    }
}

// Adds the box of a line to the page's truth, and to its small lines when it is small text; an
// empty box (nothing drawn) is no line.
inline void Keep(CPage& page, const CBox& box, bool small)
{
    if (box.x2 < box.x1)
        return;
    page.truth.push_back(box);
    if (small)
        page.smallLines.push_back(box);
}

// A register's page: a border of scattered blobs down the left side; a heading and lines of
// script; between them, about 200 pixels right of a band of 280 pixels, a column of ten two-digit
// entry numbers 60 pixels tall, stacked at 70 pixels under the heading. Lengths are pixels at
// scale 1.
struct CRegister
{
    CBlobBorder border;
    double xHeight = 50.0;
    // The pen of the script, 0 for 3 or 4 pixels at random (unscaled).
    CHand hand;
    double numberPen = 8.0;
    int lines = 12;
    double pitch = 220.0;
};

inline void WriteRegister(CPage& page, const CRegister& layout, double scale, std::mt19937& random)
{
    cv::Mat& pixels = page.pixels;
    const auto at = [scale](double pixels) { return int(std::lround(pixels * scale)); };
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    ScatterBlobs(pixels, layout.border, scale, random);
    const int xHeight = at(layout.xHeight);
    CHand hand = layout.hand;
    hand.pen = hand.pen > 0 ? std::max(at(hand.pen), 2) : 0;
    Keep(page, WriteLine(pixels, at(480), pixels.cols - at(400), at(330), xHeight, random, hand),
         false);
    int entry = 10 + int(unit(random) * 80);
    for (int k = 0; k < 10; ++k)
        Keep(page,
             PrintText(pixels, std::to_string(entry++), at(480), at(560) + k * at(70), 60.0 * scale,
                       std::max(at(layout.numberPen), 2)),
             true);
    for (int line = 0; line < layout.lines; ++line)
        Keep(page,
             WriteLine(pixels, at(900), pixels.cols - at(150), at(700) + line * at(layout.pitch),
                       xHeight, random, hand),
             false);
}

// A register's page written with a broad pen (8 pixels), words joined up and seldom broken,
// most with a letter above the x-height and one below, so that the words that hold most of the
// ink, about 180 pixels tall, set the page's text height; the entry numbers written with the
// same pen; twelve lines of script.
inline CRegister BroadPenRegister(const CBlobBorder& border)
{
    CRegister layout;
    layout.border = border;
    layout.hand.skip = 0.002;
    layout.hand.pen = 8;
    layout.hand.ascenders = 0.4;
    layout.hand.descenders = 0.35;
    return layout;
}

// A two-digit page number 60 pixels tall at the top, its left end this far from the page's
// right side (pixels at scale 1), a line's pitch above twenty lines of cursive writing whose
// words are up to about 130 pixels tall.
inline void WritePageNumberAboveScript(CPage& page, double fromRight, double scale, int stroke,
                                       std::mt19937& random)
{
    cv::Mat& pixels = page.pixels;
    const auto at = [scale](double pixels) { return int(std::lround(pixels * scale)); };
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Keep(page,
         PrintText(pixels, std::to_string(10 + int(unit(random) * 90)), pixels.cols - at(fromRight),
                   at(200), 60.0 * scale, stroke),
         true);
    for (int line = 0; line < 20; ++line)
        Keep(page,
             WriteLine(pixels, at(300), pixels.cols - at(250), at(350) + line * at(150), at(36),
                       random),
             false);
}

// A page of the shape at the scale; the seed varies the text.
inline CPage RenderSmallText(ESmallTextShape shape, double scale, unsigned seed)
{
    CPage page;
    page.name = ShapeName(shape);
    const auto at = [scale](double pixels) { return int(std::lround(pixels * scale)); };
    page.pixels = cv::Mat(at(3300), at(2550), CV_8UC1, cv::Scalar(255));
    cv::Mat& pixels = page.pixels;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto keep = [&page](const CBox& box, bool small) { Keep(page, box, small); };
    // Printed body text: capitals 40 pixels tall at 1.0, strokes of 4.
    const double capitals = 40.0 * scale;
    const int stroke = std::max(at(4.0), 2);
    switch (shape) {
    case ESmallTextShape::EntryNumbers: {
        // Cursive writing whose words, loops above and below, are up to about 130 pixels tall,
        // and in the margin an entry's two-digit number, 60 pixels tall, at every second line.
        const int pitch = at(150);
        int entry = 10 + int(unit(random) * 60);
        for (int line = 0; line < 20; ++line) {
            const int baseline = at(330) + line * pitch;
            keep(WriteLine(pixels, at(560), pixels.cols - at(180), baseline, at(36), random),
                 false);
            if (line % 2 == 0)
                keep(PrintText(pixels, std::to_string(entry++), at(240), baseline, 60.0 * scale,
                               stroke),
                     true);
        }
        break;
    }
    case ESmallTextShape::PageNumber:
        WritePageNumberAboveScript(page, 330.0, scale, stroke, random);
        break;
    case ESmallTextShape::Footnote: {
        // Body text with a footnote mark, and below it a footnote in type at 60 % of the body's,
        // set closer.
        int baseline = at(250);
        for (int line = 0; line < 34; ++line, baseline += at(72)) {
            CBox box = PrintProse(pixels, at(250), pixels.cols - at(300), baseline, capitals,
                                  stroke, random);
            if (line == 10) {
                // A superscript mark after the line's last word.
                const CBox mark = PrintText(pixels, "1", box.x2 + at(12),
                                            baseline - int(0.5 * capitals), 0.6 * capitals, stroke);
                box = Unite(box, mark);
            }
            keep(box, false);
        }
        baseline += at(60);
        for (int line = 0; line < 5; ++line, baseline += at(46)) {
            CBox box = PrintProse(pixels, at(250), pixels.cols - at(300), baseline, 0.6 * capitals,
                                  std::max(at(3.0), 2), random);
            keep(box, true);
        }
        break;
    }
    case ESmallTextShape::BlobBorder: {
        // A border of scattered blobs 160 pixels wide; text beside it.
        ScatterBlobs(pixels, CBlobBorder{160}, scale, random);
        for (int line = 0; line < 40; ++line)
            keep(PrintProse(pixels, at(330), pixels.cols - at(250), at(300) + line * at(72),
                            capitals, stroke, random),
                 false);
        break;
    }
    case ESmallTextShape::NumbersBesideBlobBorder: {
        // A border of blobs 280 pixels wide, denser towards the side; eight lines of script
        // whose words, seldom broken by the pen, reach about 180 pixels, three times the entry
        // numbers' height; the numbers printed with the body text's stroke.
        CRegister layout;
        layout.border = CBlobBorder{280};
        layout.xHeight = 58.0;
        layout.hand.skip = 0.004;
        layout.numberPen = 4.0;
        layout.lines = 8;
        layout.pitch = 320.0;
        WriteRegister(page, layout, scale, random);
        break;
    }
    case ESmallTextShape::PageNumberByDarkCorner: {
        // The scanner's table showing in the top right corner, a black triangle with legs of 450
        // pixels and a ragged edge of blobs; the page number, 60 pixels tall, about 80 pixels from
        // it, above cursive writing whose words are up to about 130 pixels tall.
        const int leg = at(450);
        const std::vector<cv::Point> corner{cv::Point(pixels.cols - leg, 0),
                                            cv::Point(pixels.cols - 1, 0),
                                            cv::Point(pixels.cols - 1, leg)};
        cv::fillConvexPoly(pixels, corner, cv::Scalar(0));
        for (int k = 0; k < 60; ++k) {
            const double t = unit(random);
            const cv::Point on(pixels.cols - leg + int(t * leg), int(t * leg));
            const int r = std::max(1, at(3.0 + 12.0 * unit(random)));
            cv::circle(pixels, on, r, cv::Scalar(0), cv::FILLED);
        }
        WritePageNumberAboveScript(page, 490.0, scale, stroke, random);
        break;
    }
    case ESmallTextShape::FootnoteAboveBrokenEdge: {
        // Body text and a footnote at 60 % of its height, and 50 pixels below the footnote the
        // scan's bottom edge: pieces of a dark band 1 to 12 pixels tall and up to 130 wide along
        // the whole side, broken where the scanner's light caught it.
        int baseline = at(400);
        for (int line = 0; line < 30; ++line, baseline += at(72))
            keep(PrintProse(pixels, at(250), pixels.cols - at(300), baseline, capitals, stroke,
                            random),
                 false);
        baseline += at(60);
        CBox footnote{0, 0, -1, -1};
        for (int line = 0; line < 5; ++line, baseline += at(46)) {
            footnote = PrintProse(pixels, at(250), pixels.cols - at(300), baseline, 0.6 * capitals,
                                  std::max(at(3.0), 2), random);
            keep(footnote, true);
        }
        const int edge = footnote.y2 + at(50);
        for (int x = 0; x < pixels.cols;) {
            const int width = std::max(1, at(2.0 + 128.0 * unit(random)));
            const int y = edge + at(8.0 * (unit(random) - 0.5));
            const int height = std::max(1, at(1.0 + 11.0 * unit(random)));
            cv::rectangle(pixels, cv::Point(x, y), cv::Point(x + width - 1, y + height - 1),
                          cv::Scalar(0), cv::FILLED);
            x += width + std::max(1, at(1.0 + 5.0 * unit(random)));
        }
        break;
    }
    case ESmallTextShape::NumbersBesideLargeBlobs:
        // Blobs up to 80 pixels across covering 70 % of the band: the border is dark, and the
        // numbers stand within a text height of its inner edge.
        WriteRegister(page, BroadPenRegister(CBlobBorder{280, 0.7, 40.0, true}), scale, random);
        break;
    case ESmallTextShape::NumbersBesideSmallerBlobs:
        // Blobs up to 60 pixels across covering 60 % of the band: lighter, some of them joined
        // into clumps wider than the text height.
        WriteRegister(page, BroadPenRegister(CBlobBorder{280, 0.6, 30.0, true}), scale, random);
        break;
    case ESmallTextShape::DigitsBesideDenseBorder: {
        // A dense dark border 120 pixels wide down the left side, its inner edge ragged; 150 pixels
        // right of it a marginal column of the single digits 1 to 9, 28 pixels tall, one beside
        // each of the first nine lines of printed text.
        const int border = at(120);
        for (int y = 0; y < pixels.rows; y += std::max(at(8), 1)) {
            const int reach = border + at(20.0 * (unit(random) - 0.5));
            cv::rectangle(pixels, cv::Point(0, y), cv::Point(reach, y + std::max(at(8), 1) - 1),
                          cv::Scalar(0), cv::FILLED);
        }
        for (int line = 0; line < 40; ++line) {
            const int baseline = at(300) + line * at(72);
            if (line < 9)
                keep(PrintText(pixels, std::to_string(line + 1), border + at(150), baseline,
                               0.7 * capitals, stroke),
                     true);
            keep(PrintProse(pixels, at(480), pixels.cols - at(250), baseline, capitals, stroke,
                            random),
                 false);
        }
        break;
    }
    }
    return page;
}

} // namespace LinePages

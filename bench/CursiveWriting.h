#pragma once
// Cursive-like writing for generated pages: slanted strokes on wavy, sloping base lines, words
// broken into pieces where the pen skipped, dots over some letters. Pixels are 8-bit, 0 black.

#include "bench/LinePages.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace LinePages {

constexpr double PI = 3.14159265358979;

inline CBox Unite(const CBox& a, const CBox& b)
{
    return CBox{std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2),
                std::max(a.y2, b.y2)};
}

// The pen's path through one word of cursive-like letters, in the word's own frame: x to the
// right from the word's start, y down from the base line, in x-heights.
inline std::vector<cv::Point2d> WordPath(int letters, std::mt19937& random, double ascenders = 0.2,
                                         double descenders = 0.12)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<cv::Point2d> path;
    double x = 0.0;
    for (int letter = 0; letter < letters; ++letter) {
        const double kind = unit(random);
        // Most letters are humps and loops of an x-height; some rise above it, some fall below.
        const bool ascender = kind < ascenders;
        const bool descender = !ascender && kind < ascenders + descenders;
        const double height = ascender ? -2.1 : descender ? 1.3 : -1.0 + 0.15 * unit(random);
        const double width = 0.7 + 0.4 * unit(random);
        const double loop = ascender || descender ? 0.25 : 0.12 * unit(random);
        for (int step = 0; step <= 12; ++step) {
            const double s = step / 12.0;
            path.emplace_back(x + width * s + loop * std::sin(2 * PI * s),
                              height * std::sin(PI * s));
        }
        x += width;
    }
    return path;
}

// How a hand writes: the chance at a point of the pen's path that the pen skips there, the pen's
// width (0: 3 or 4 pixels at random), and the shares of letters that rise above the x-height and
// that fall below the base line.
struct CHand
{
    double skip = 0.025;
    int pen = 0;
    double ascenders = 0.2;
    double descenders = 0.12;
};

// A line of words along a wavy, sloping base line from left to right; each polyline drawn and
// its box returned. Pen skips break a word into pieces.
inline CBox WriteLine(cv::Mat& page, int left, int right, int baseline, int xHeight,
                      std::mt19937& random, const CHand& hand = {})
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double slope = (unit(random) - 0.5) * 0.03;
    const double wave = 4.0 + 6.0 * unit(random);
    const double period = 500.0 + 700.0 * unit(random);
    const double phase = 2 * PI * unit(random);
    const double slant = 0.25 + 0.2 * unit(random);
    const int anyPen = 3 + int(unit(random) * 2.0);
    const int pen = hand.pen > 0 ? hand.pen : anyPen;
    CBox box{page.cols, page.rows, -1, -1};
    const auto draw = [&](const std::vector<cv::Point>& piece) {
        if (piece.size() < 2)
            return;
        cv::polylines(page, piece, false, cv::Scalar(0), pen, cv::LINE_8);
        const cv::Rect r = cv::boundingRect(piece);
        box = Unite(box, CBox{r.x - pen / 2, r.y - pen / 2, r.x + r.width - 1 + pen / 2,
                              r.y + r.height - 1 + pen / 2});
    };
    double x = left + xHeight * 2.0 * unit(random);
    while (true) {
        const int letters = 2 + int(unit(random) * 7.0);
        const std::vector<cv::Point2d> path =
            WordPath(letters, random, hand.ascenders, hand.descenders);
        const double width = path.back().x * xHeight;
        if (x + width > right)
            break;
        std::vector<cv::Point> piece;
        for (const cv::Point2d& p : path) {
            const double px = x + p.x * xHeight - slant * p.y * xHeight;
            const double base =
                baseline + slope * (px - left) + wave * std::sin(px / period * 2 * PI + phase);
            piece.emplace_back(int(std::lround(px)), int(std::lround(base + p.y * xHeight)));
            // The pen skips now and then: the stroke goes on after a short gap.
            if (unit(random) < hand.skip) {
                draw(piece);
                piece.clear();
            }
        }
        draw(piece);
        // Dots over a few letters.
        for (int letter = 0; letter < letters; ++letter) {
            if (unit(random) < 0.12) {
                const double px = x + (letter + 0.5) * xHeight * 0.9 + slant * 1.6 * xHeight;
                const double base =
                    baseline + slope * (px - left) + wave * std::sin(px / period * 2 * PI + phase);
                const cv::Point dot(int(px), int(base - 1.6 * xHeight));
                cv::circle(page, dot, pen / 2 + 1, cv::Scalar(0), cv::FILLED);
                box = Unite(box, CBox{dot.x - pen, dot.y - pen, dot.x + pen, dot.y + pen});
            }
        }
        x += width + xHeight * (0.9 + 0.9 * unit(random));
    }
    return box;
}

} // namespace LinePages

#include "analysis/ColumnGaps.h"

#include "analysis/FlexTextLine.h"
#include "imaging/OpenCvImage.h"

#include <algorithm>
#include <cmath>

namespace Ostrel {

namespace {

// A column of the gap may hold this many black pixels (specks) and still count as white.
constexpr int SPECK_PIXELS = 2;
// Rows per block of the column sums.
constexpr int BLOCK = 16;

} // namespace

CColumnGaps::CColumnGaps(const COpenCvBiLevelImage& image, int x1, int y1, int x2, int y2,
                         double minWidth)
    : m_MinWidth(minWidth)
{
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, image.GetWidth() - 1);
    y2 = std::min(y2, image.GetHeight() - 1);
    const cv::Mat pixels = image.GetMat();
    if (x2 < x1 || y2 < y1 || pixels.type() != CV_8UC1)
        return;
    m_Left = x1;
    m_Top = y1;
    m_Black = pixels(cv::Rect(x1, y1, x2 - x1 + 1, y2 - y1 + 1));
    const int width = m_Black.cols;
    const int blocks = m_Black.rows / BLOCK;
    m_Sums.create(blocks + 1, width, CV_32S);
    std::fill_n(m_Sums.ptr<int>(0), width, 0);
    for (int b = 0; b < blocks; ++b) {
        const int* above = m_Sums.ptr<int>(b);
        int* sums = m_Sums.ptr<int>(b + 1);
        std::copy_n(above, width, sums);
        for (int y = b * BLOCK; y < (b + 1) * BLOCK; ++y) {
            const uchar* row = m_Black.ptr<uchar>(y);
            for (int x = 0; x < width; ++x)
                sums[x] += row[x] == 0 ? 1 : 0;
        }
    }
}

int CColumnGaps::BlackInColumn(int x, int y1, int y2) const
{
    const int column = x - m_Left;
    if (column < 0 || column >= m_Black.cols)
        return 0;
    const int top = std::max(y1 - m_Top, 0);
    const int bottom = std::min(y2 - m_Top, m_Black.rows - 1);
    if (bottom < top)
        return 0;
    // Whole blocks from the sums, the rows before and after them from the pixels.
    const int firstBlock = (top + BLOCK - 1) / BLOCK;
    const int endBlock = (bottom + 1) / BLOCK;
    const auto pixelsBlack = [&](int from, int to) {
        int count = 0;
        for (int y = from; y <= to; ++y)
            count += m_Black.at<uchar>(y, column) == 0 ? 1 : 0;
        return count;
    };
    if (endBlock <= firstBlock)
        return pixelsBlack(top, bottom);
    return m_Sums.at<int>(endBlock, column) - m_Sums.at<int>(firstBlock, column)
           + pixelsBlack(top, firstBlock * BLOCK - 1) + pixelsBlack(endBlock * BLOCK, bottom);
}

bool CColumnGaps::Separate(const CFlexTextLine& a, const CFlexTextLine& b) const
{
    if (m_Black.empty())
        return false;
    const CFlexTextLine* left = &a;
    const CFlexTextLine* right = &b;
    if (b.GetRight() < a.GetLeft())
        std::swap(left, right);
    else if (!(a.GetRight() < b.GetLeft()))
        return false;
    const int from = left->GetRight() + 1;
    const int to = right->GetLeft() - 1;
    if (to - from + 1 < m_MinWidth)
        return false;
    // The rows of both lines and twice the taller one's height above and below: a gap between
    // words rarely stays white through the neighbouring lines, a gutter does.
    const int margin = 2 * std::max(a.GetHeight(), b.GetHeight());
    const int top = std::min(a.GetTop(), b.GetTop()) - margin;
    const int bottom = std::max(a.GetBottom(), b.GetBottom()) + margin;
    // A gap starting at a column holds the column a gap's width further on: the window's columns
    // are read from its far end back, and a black one moves the window past it, so that most
    // columns between lines apart by words are never read.
    const int width = std::max(int(std::ceil(m_MinWidth)), 1);
    for (int start = from; start + width - 1 <= to;) {
        int x = start + width - 1;
        while (x >= start && BlackInColumn(x, top, bottom) <= SPECK_PIXELS)
            --x;
        if (x < start)
            return true;
        start = x + 1;
    }
    return false;
}

} // namespace Ostrel

#include "analysis/ColumnGaps.h"

#include "analysis/FlexTextLine.h"
#include "imaging/OpenCvImage.h"

#include <algorithm>

namespace Ostrel {

namespace {

// A column of the gap may hold this many black pixels (specks) and still count as white.
constexpr int SPECK_PIXELS = 2;

} // namespace

CColumnGaps::CColumnGaps(const COpenCvBiLevelImage& image, int x1, int y1, int x2, int y2,
                         double minWidth)
    : m_MinWidth(minWidth)
{
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, image.GetWidth() - 1);
    y2 = std::min(y2, image.GetHeight() - 1);
    if (x2 < x1 || y2 < y1)
        return;
    m_Left = x1;
    m_Top = y1;
    const int width = x2 - x1 + 1;
    const int height = y2 - y1 + 1;
    m_Sums = cv::Mat::zeros(height + 1, width, CV_32S);
    const cv::Mat pixels = image.GetMat();
    const bool bytes = pixels.type() == CV_8UC1;
    for (int y = 0; y < height; ++y) {
        const int* above = m_Sums.ptr<int>(y);
        int* row = m_Sums.ptr<int>(y + 1);
        const uchar* source = bytes ? pixels.ptr<uchar>(y1 + y) + x1 : nullptr;
        for (int x = 0; x < width; ++x) {
            const bool black = bytes ? source[x] == 0 : image.IsBlack(x1 + x, y1 + y);
            row[x] = above[x] + (black ? 1 : 0);
        }
    }
}

int CColumnGaps::BlackInColumn(int x, int y1, int y2) const
{
    const int column = x - m_Left;
    if (column < 0 || column >= m_Sums.cols)
        return 0;
    const int top = std::clamp(y1 - m_Top, 0, m_Sums.rows - 1);
    const int bottom = std::clamp(y2 - m_Top + 1, 0, m_Sums.rows - 1);
    if (bottom <= top)
        return 0;
    return m_Sums.at<int>(bottom, column) - m_Sums.at<int>(top, column);
}

bool CColumnGaps::Separate(const CFlexTextLine& a, const CFlexTextLine& b) const
{
    if (m_Sums.empty())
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
    int run = 0;
    for (int x = from; x <= to; ++x) {
        run = BlackInColumn(x, top, bottom) <= SPECK_PIXELS ? run + 1 : 0;
        if (run >= m_MinWidth)
            return true;
    }
    return false;
}

} // namespace Ostrel

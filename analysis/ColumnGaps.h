#pragma once
// CColumnGaps: tells whether two text lines lie on either side of a column gap, a channel of
// white at least a minimum width wide that runs down through the rows around both lines. Lines
// are not to grow across such a gap: the distance term of the match score tolerates gaps several
// times as wide as a column gutter, and a line joined across one spans two columns.
//
// Built from the black pixels of a region image, whose pixels it shares; read-only afterwards.

#include <opencv2/core.hpp>

namespace Ostrel {

class CFlexTextLine;
class COpenCvBiLevelImage;

class CColumnGaps
{
public:
    // The black pixels of the image within the rectangle (clipped to the image); a gap must be
    // at least minWidth pixels wide.
    CColumnGaps(const COpenCvBiLevelImage& image, int x1, int y1, int x2, int y2, double minWidth);

    // True when the lines are apart horizontally and a column gap lies between them.
    bool Separate(const CFlexTextLine& a, const CFlexTextLine& b) const;

private:
    // Black pixels in column x between the rows y1 and y2, clipped to the rectangle.
    int BlackInColumn(int x, int y1, int y2) const;

    // Black pixels of the rectangle (0 black), shared with the image.
    cv::Mat m_Black;
    // Summed black pixels down each column by blocks of rows: m_Sums(b, x) counts the rows
    // 0 .. b * BLOCK - 1 of column x; the rows of a partial block are counted in m_Black.
    cv::Mat m_Sums;
    int m_Left = 0;
    int m_Top = 0;
    double m_MinWidth;
};

} // namespace Ostrel

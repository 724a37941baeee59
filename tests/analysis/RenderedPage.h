/*
 * Draws black ink, as text or filled rectangles, into one white bi-level image and reports the
 * pixel boxes that ink covers. Components works on the image as it stands at the call, so a test
 * draws first and asks for the components afterwards. The layout is separate: drawing adds no
 * region to it and adding a region paints nothing, so a test keeps the two in step itself.
 */
#pragma once
// Test support: a black-and-white page with printed text lines whose boxes are known, and a
// layout with regions over it.

#include "foundation/SmartPtr.h"
#include "geometry/RegionPointList.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layout/PageBuilderSupport.h"

#include <opencv2/imgproc.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Ostrel::TestPage {

// The edges are inclusive: a single pixel at (5, 7) is {5, 7, 5, 7}, and a width is right - left +
// 1.
struct Box
{
    int left;
    int top;
    int right;
    int bottom;
};

class CRenderedPage
{
public:
    CRenderedPage(int width, int height)
        : image(COpenCvBiLevelImage::Create(width, height, RGBCOLOUR_WHITE)),
          layout(new CDocumentLayout())
    {
    }

    // The connected components of the page's black pixels, as the segmenter labels them.
    std::unique_ptr<CConnectedComponents> Components() const
    {
        auto components = std::make_unique<CConnectedComponents>();
        components->CreateFromImage(image._UnsafeGetConventionalPointer(), true, true, 0, nullptr,
                                    nullptr);
        return components;
    }

    // Prints the text with its left end of the base line at (x, y) and returns its ink box.
    Box Print(const std::string& text, int x, int y, double scale = 1.0, int thickness = 2)
    {
        cv::Mat mat = image->GetMat();
        // The text goes onto a blank sheet of its own first, so that the box found below covers
        // this text alone and not ink printed earlier.
        cv::Mat alone(mat.size(), mat.type(), cv::Scalar(255));
        cv::putText(alone, text, cv::Point(x, y), cv::FONT_HERSHEY_SIMPLEX, scale, cv::Scalar(0),
                    thickness, cv::LINE_8);
        // The darker pixel wins, so ink from either sheet stays black; mat shares its pixels with
        // the image, which is how the text reaches the page.
        cv::min(mat, alone, mat);
        cv::Mat ink;
        cv::findNonZero(255 - alone, ink);
        const cv::Rect r = cv::boundingRect(ink);
        return Box{r.x, r.y, r.x + r.width - 1, r.y + r.height - 1};
    }

    // The box of the black pixels within the rectangle; {0, 0, -1, -1} when there are none.
    Box InkBox(int left, int top, int right, int bottom) const
    {
        Box box{0, 0, -1, -1};
        bool any = false;
        for (int y = std::max(top, 0); y <= std::min(bottom, image->GetHeight() - 1); ++y) {
            for (int x = std::max(left, 0); x <= std::min(right, image->GetWidth() - 1); ++x) {
                if (!image->IsBlack(x, y))
                    continue;
                // The first black pixel starts the box, because joining it with {0, 0, -1, -1}
                // would pull left and top to 0.
                box = any ? Box{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                                std::max(box.bottom, y)}
                          : Box{x, y, x, y};
                any = true;
            }
        }
        return box;
    }

    void FillRect(int left, int top, int right, int bottom)
    {
        cv::Mat mat = image->GetMat();
        // Both corner points are painted, so FillRect(20, 10, 23, 90) is 4 pixels wide and 81
        // tall.
        cv::rectangle(mat, cv::Point(left, top), cv::Point(right, bottom), cv::Scalar(0),
                      cv::FILLED);
    }

    CLayoutRegion* AddRegion(const char* id, int left, int top, int right, int bottom,
                             int type = CLayoutRegion::TYPE_TEXT)
    {
        return PageBuilder::AddRegion(layout._UnsafeGetConventionalPointer(), id, left, top, right,
                                      bottom, type);
    }

    SmartPtr<COpenCvBiLevelImage> image;
    SmartPtr<CDocumentLayout> layout;
};

inline Box BoxOf(const CRegion* object)
{
    CRegionPointList* outline = object->GetCoords();
    outline->RecalculateBoundingBox();
    return Box{outline->GetBBX1(), outline->GetBBY1(), outline->GetBBX2(), outline->GetBBY2()};
}

// Shared edges count as contained. The empty box {0, 0, -1, -1} lies in a box from (0, 0) to (9,
// 9) but not in one that starts at (10, 10).
inline bool Contains(const Box& outer, const Box& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right
           && outer.bottom >= inner.bottom;
}

inline std::string ToString(const Box& b)
{
    return "(" + std::to_string(b.left) + ", " + std::to_string(b.top) + ", "
           + std::to_string(b.right) + ", " + std::to_string(b.bottom) + ")";
}

} // namespace Ostrel::TestPage

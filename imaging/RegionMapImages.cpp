// The region map as a black-and-white image.

#include "geometry/RegionMap.h"
#include "imaging/OpenCvImage.h"

namespace Ostrel {

// Paints the map into a new image of the same size, which starts white and gets 0 at each set
// pixel. Gives null when the image cannot be created.
COpenCvBiLevelImage* CRegionMap::CreateImage() const
{
    COpenCvBiLevelImage* image = COpenCvBiLevelImage::Create(m_Width, m_Height, RGBCOLOUR_WHITE);
    if (image == nullptr)
        return nullptr;
    cv::Mat mat = image->GetMat();
    for (int y = 0; y < m_Height; ++y) {
        unsigned char* pixels = mat.ptr<unsigned char>(y);
        for (int x = 0; x < m_Width; ++x) {
            if (GetValueDirect(x, y))
                pixels[x] = 0;
        }
    }
    return image;
}

} // namespace Ostrel

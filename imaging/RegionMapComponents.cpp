// The region map's set pixels as connected components, run by run; kept apart from the map's
// image so that building outlines does not need the image library.

#include "geometry/RegionMap.h"
#include "imaging/ConnectedComponents.h"

#include <algorithm>
#include <memory>

namespace Ostrel {

CConnectedComponents* CRegionMap::ExtractComponents() const
{
    auto components = std::make_unique<CConnectedComponents>();
    if (!components->SetSize(m_Width, m_Height))
        return nullptr;
    for (int y = 0; y < m_Height; ++y) {
        const std::uint8_t* row = m_Bits.data() + std::size_t(y) * m_BytesPerRow;
        // Whole clear or whole set bytes are passed at once; a run is closed at the last column,
        // since the bits of the last byte beyond it are not part of the map.
        int x = 0;
        while (x < m_Width) {
            if ((x & 7) == 0 && row[x >> 3] == 0) {
                x += 8;
                continue;
            }
            if ((row[x >> 3] & Mask(x)) == 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < m_Width) {
                if ((x & 7) == 0 && row[x >> 3] == 0xFF)
                    x += 8;
                else if ((row[x >> 3] & Mask(x)) != 0)
                    ++x;
                else
                    break;
            }
            const int end = std::min(x, m_Width) - 1;
            if (!components->AddRun(y, start, end, false))
                return nullptr;
            x = end + 1;
        }
    }
    return components.release();
}

} // namespace Ostrel

// CBiLevelImage::DetectBaselineDist.

#include "imaging/BiLevelImage.h"
#include "imaging/Histogram.h"

#include <chrono>
#include <memory>
#include <random>

namespace Ostrel {

// Each strip's profile yields its own histogram of baseline distances; the first starts the total
// and the others are added to it. The generator is seeded from the clock, so two calls on one
// image may pick different strips.
bool CBiLevelImage::DetectBaselineDist()
{
    auto result = std::make_unique<CHistogram>();
    std::mt19937 random(static_cast<std::mt19937::result_type>(
        std::chrono::system_clock::now().time_since_epoch().count()));
    const int stripWidth = static_cast<int>(GetXRes() / 3);
    if (stripWidth > m_Width || stripWidth < 1)
        return false;
    m_BaselineDist = 0;
    for (int strip = 0; strip < 3; ++strip) {
        // The modulus keeps the strip inside the image: with a width of 1000 and a strip of 100, x
        // runs from 0 to 900 and the last column is 999 at most.
        const int x = static_cast<int>(random() % static_cast<unsigned>(m_Width - stripWidth + 1));
        CHistogram profile;
        if (!profile.CreateHorzProjProfVertStrip(this, x, x + stripWidth - 1))
            return false;
        if (!profile.FindValleys() || !profile.FindMetaValleys())
            return false;
        profile.BreakProfile();
        profile.FindBaseLines();
        if (strip == 0) {
            result->CreateBaselines(&profile);
        } else {
            CHistogram distances;
            distances.CreateBaselines(&profile);
            result->Add(&distances);
        }
    }
    if (result->GetNoBins() < 2 || result->GetMaxIndex() < 3)
        return false;
    m_BaselineDist = result->GetMaxIndex();
    return true;
}

} // namespace Ostrel

#pragma once
// CIntrusionProfile: for one side of a grey working image, how far the grey found at the image
// edge reaches inwards, row by row (left, right) or column by column (top, bottom), grouped
// into sections of alike edge grey. The border detector cleans, splits and rates the sections,
// then paints the accepted ones as scanner background.

#include "analysis/IntrusionProfileSection.h"
#include "foundation/SmartPtr.h"

#include <vector>

namespace Ostrel {

class COpenCvImage;
class CRegionMap;

class CIntrusionProfile
{
public:
    static constexpr int SIDE_TOP = 1;
    static constexpr int SIDE_BOTTOM = 2;
    static constexpr int SIDE_LEFT = 3;
    static constexpr int SIDE_RIGHT = 4;

    // Walks every row or column of the image (channel 0) inwards from the side's edge. An edge
    // pixel more than newSectionGreyLevelDiff from the current section's grey starts a new
    // section; a walk stops at the first pixel more than stopIntrusionGreyLevelDiff from its
    // running mean. The maximum intrusion is the width (left, right) or height (top, bottom) x
    // maxIntrusionCoeff, truncated. A null image or an unknown side gives an empty profile.
    CIntrusionProfile(const COpenCvImage* workingImage, int newSectionGreyLevelDiff,
                      int stopIntrusionGreyLevelDiff, double maxIntrusionCoeff, int side);
    // Sections point back to their profile, so a profile is not copied.
    CIntrusionProfile(const CIntrusionProfile&) = delete;
    CIntrusionProfile& operator=(const CIntrusionProfile&) = delete;

    int GetMaxIntrusion() const { return m_MaxIntrusion; }
    // In order of position along the side.
    std::vector<SmartPtr<CIntrusionProfileSection>>& GetSections() { return m_Sections; }
    const std::vector<SmartPtr<CIntrusionProfileSection>>& GetSections() const
    {
        return m_Sections;
    }

    // Merges each section with fewer than `minimum` values into the neighbour of nearer grey
    // (the following one on a tie). A lone section has no neighbour and stays.
    void RemoveShortSections(int minimum);
    // Gives every section without smoothed values its moving average.
    void SmoothSections(int window);
    // Splits a leading run of the first section and a trailing run of the last section whose
    // smoothed values reach the section mean x coefficient off as plateau sections.
    void SplitOffPlateaus(int window, double coefficient);
    void ClassifySections(double shareThreshold, double ratioThreshold);
    void RemoveOutliers(int window, double coefficient);

    // Clears the scanner background of this profile, taken as the given side, in the map of the
    // working image: plateau and edge sections clear their depth (at most depthLimit) from the
    // edge inwards, one pixel more on the right and bottom sides; other sections clear the edge
    // pixel only. Pixels outside the map are skipped.
    void PaintBackground(CRegionMap& map, int side, int depthLimit) const;

private:
    int m_MaxIntrusion = 0;
    std::vector<SmartPtr<CIntrusionProfileSection>> m_Sections;
};

} // namespace Ostrel

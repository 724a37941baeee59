/*
 * Runs the detection as a chain in which each step feeds the next through members: grey image,
 * reduced and filtered working image, four side profiles, background grey level, border. A step
 * that yields no image ends the chain with false before the layout is reached. The profiles are
 * cleaned and classified one by one, but the vote on the background level needs all four, and its
 * result then decides which of their sections stay accepted for the border step.
 */
#include "analysis/GreyLevelBorderDetector.h"

#include "analysis/BorderImageFunctions.h"
#include "foundation/Diagnostics.h"

#include <cstdlib>

namespace Ostrel {

bool CGreyLevelBorderDetector::DetectBorder()
{
    // Results of an earlier run are cleared before the first exit, so a failed run reports -1 and
    // holds no old images or profiles.
    m_BackgroundGreyLevel = -1;
    m_GreyImage = SmartPtr<COpenCvGreyScaleImage>();
    m_WorkingImage = SmartPtr<COpenCvGreyScaleImage>();
    m_LeftProfile = m_RightProfile = m_TopProfile = m_BottomProfile = SmartPtr<CIntrusionProfile>();
    if (m_Image.IsNull() || m_Layout.IsNull())
        return false;
    SetProgress(5);

    COpenCvImage* image = m_Image._UnsafeGetConventionalPointer();
    // An image that is already grey is shared rather than converted, so writing to m_GreyImage
    // would change the input image too.
    if (dynamic_cast<COpenCvGreyScaleImage*>(image) != nullptr)
        m_GreyImage = m_Image;
    else
        m_GreyImage = SmartPtr<COpenCvGreyScaleImage>(ConvertToGreyScale(image));
    if (m_GreyImage.IsNull()) {
        if (IS_DEBUG)
            CDiagnostics::Print(CDiagnostics::Stream::Output, "Could not convert to grey scale\n");
        return false;
    }

    SetProgress(10);
    const int factor = m_ImageDownsamplingFactor;
    COpenCvImage* reduced = nullptr;
    // A factor below 1 skips the division and leaves reduced null, which ends in the error exit
    // below. With factor 2, a height of 3001 becomes 1500.
    if (factor >= 1)
        reduced =
            DownsampleImage(m_GreyImage._UnsafeGetConventionalPointer(),
                            m_GreyImage->GetHeight() / factor, m_GreyImage->GetWidth() / factor);
    auto* working = dynamic_cast<COpenCvGreyScaleImage*>(reduced);
    if (working == nullptr) {
        delete reduced;
        if (IS_DEBUG)
            CDiagnostics::Print(CDiagnostics::Stream::Output, "Error resizing image\n");
        return false;
    }
    m_WorkingImage = SmartPtr<COpenCvGreyScaleImage>(working);

    SetProgress(15);
    // Minimum passes come first so that small bright specks vanish; as many maximum passes then
    // bring the surviving bright areas back to about their size. The opposite order would remove
    // small dark specks instead.
    for (int i = 0; i < m_NoiseRemovalIterations; ++i)
        m_WorkingImage = SmartPtr<COpenCvGreyScaleImage>(
            MinimumFilter(m_WorkingImage._UnsafeGetConventionalPointer()));
    SetProgress(20);
    for (int i = 0; i < m_NoiseRemovalIterations; ++i)
        m_WorkingImage = SmartPtr<COpenCvGreyScaleImage>(
            MaximumFilter(m_WorkingImage._UnsafeGetConventionalPointer()));

    SetProgress(25);
    DetectScannerBackground();
    return CreateBorderFromScannerBackground();
}

std::vector<CIntrusionProfile*> CGreyLevelBorderDetector::ProfilesInVoteOrder() const
{
    return {m_TopProfile._UnsafeGetConventionalPointer(),
            m_RightProfile._UnsafeGetConventionalPointer(),
            m_BottomProfile._UnsafeGetConventionalPointer(),
            m_LeftProfile._UnsafeGetConventionalPointer()};
}

void CGreyLevelBorderDetector::DetectScannerBackground()
{
    const COpenCvImage* working = m_WorkingImage._UnsafeGetConventionalPointer();
    auto build = [&](int side) {
        return SmartPtr<CIntrusionProfile>(new CIntrusionProfile(working, m_NewSectionGreyLevelDiff,
                                                                 m_StopIntrusionGreyLevelDiff,
                                                                 m_MaxIntrusionCoeff, side));
    };
    m_LeftProfile = build(CIntrusionProfile::SIDE_LEFT);
    m_RightProfile = build(CIntrusionProfile::SIDE_RIGHT);
    m_TopProfile = build(CIntrusionProfile::SIDE_TOP);
    m_BottomProfile = build(CIntrusionProfile::SIDE_BOTTOM);
    SetProgress(30);

    const std::vector<CIntrusionProfile*> profiles = ProfilesInVoteOrder();
    // Classes must be set before the vote, which reads them to choose the sign of each section's
    // weight.
    for (CIntrusionProfile* profile : profiles) {
        profile->RemoveShortSections(m_MinIntrusionProfileSectionLength);
        profile->SplitOffPlateaus(m_PlateauDetectionSmoothingWindowSize, m_SplitOffPlateauCoeff);
        profile->ClassifySections(m_PercentageOfMaximumValuesThreshold,
                                  m_ProfileLenghtToMinimalLenghtRatioThreshold);
        profile->RemoveOutliers(m_ProfileOutlierRemovalWindowSize, m_ProfileOutlierRemovalCoeff);
    }
    SetProgress(40);
    m_BackgroundGreyLevel = FindBackgroundGreyLevel(profiles, m_GreyLevelRangeOfClass);
    SetProgress(45);
    // Has to follow the vote: it overwrites the classes that the vote counts.
    RejectForeignSections(profiles, m_BackgroundGreyLevel, m_GreyLevelRangeOfClass);
    SetProgress(50);
}

// Classes are founded in reading order and their levels never move, so the order of the profiles
// can change the result. With a range of 60, levels 20, 70, 90 give classes 20 and 90, as 70 joins
// 20 and 90 is 70 away from it; read as 70, 20, 90 they all fall into class 70.
int CGreyLevelBorderDetector::FindBackgroundGreyLevel(
    const std::vector<CIntrusionProfile*>& profiles, int rangeOfClass)
{
    std::vector<int> levels;
    std::vector<double> weights;
    for (const CIntrusionProfile* profile : profiles) {
        for (const auto& section : profile->GetSections()) {
            const int grey = section->GetGreyLevel();
            int nearest = -1;
            int nearestDistance = 256;
            for (std::size_t c = 0; c < levels.size(); ++c) {
                const int distance = std::abs(grey - levels[c]);
                if (distance < nearestDistance) {
                    nearest = static_cast<int>(c);
                    nearestDistance = distance;
                }
            }
            const double weight = section->GetValueCount() * section->GetConfidence();
            // An edge section of 200 values at confidence 0.8 adds 160, while a plateau of the
            // same size takes 160 away, so a level seen mostly in plateaus cannot win.
            const double vote =
                section->GetClass() == CIntrusionProfileSection::CLASS_EDGE ? weight : -weight;
            if (nearest >= 0 && nearestDistance < rangeOfClass) {
                weights[std::size_t(nearest)] += vote;
            } else {
                levels.push_back(grey);
                weights.push_back(vote);
            }
        }
    }
    int heaviest = -1;
    double heaviestWeight = -99999999.0;
    for (std::size_t c = 0; c < weights.size(); ++c) {
        if (weights[c] > heaviestWeight) {
            heaviest = static_cast<int>(c);
            heaviestWeight = weights[c];
        }
    }
    return heaviest >= 0 && heaviestWeight > 0.0 ? levels[std::size_t(heaviest)] : -1;
}

void CGreyLevelBorderDetector::RejectForeignSections(
    const std::vector<CIntrusionProfile*>& profiles, int backgroundGreyLevel, int rangeOfClass)
{
    for (CIntrusionProfile* profile : profiles) {
        for (const auto& section : profile->GetSections()) {
            const int sectionClass = section->GetClass();
            if (sectionClass != CIntrusionProfileSection::CLASS_PLATEAU
                && sectionClass != CIntrusionProfileSection::CLASS_EDGE)
                continue;
            // The bound matches the one in the vote: with background 20 and range 60, level 79
            // stays and 80 is rejected. Only the distance to the background counts, so a section
            // that voted for another class can still stay.
            if (backgroundGreyLevel < 0
                || std::abs(section->GetGreyLevel() - backgroundGreyLevel) >= rangeOfClass)
                section->SetClass(CIntrusionProfileSection::CLASS_REJECTED);
        }
    }
}

} // namespace Ostrel

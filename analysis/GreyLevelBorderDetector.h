#pragma once
// CGreyLevelBorderDetector: finds the page on a scan that shows the scanner's background around
// it. On a reduced, filtered grey copy of the image it measures from each side how far the edge
// grey reaches inwards (CIntrusionProfile), rates the profile sections, votes for the grey level
// of the scanner background, paints the accepted background into a pixel map and traces the
// page's outline as the layout's border (GreyLevelBorderDetectorPolygon.cpp).
//
// A detector is made with the default settings and used once; a second DetectBorder rebuilds
// everything. Copies take the settings and the background grey level and share the images and
// profiles. There is no stop signal: every step runs to its end.

#include "analysis/BorderDetector.h"
#include "analysis/IntrusionProfile.h"

#include <vector>

namespace Ostrel {

class CPointList;

class CGreyLevelBorderDetector : public CBorderDetector
{
public:
    CGreyLevelBorderDetector() = default;

    // True when the layout's border was replaced: by the traced page outline, or by the whole
    // image rectangle when no grey level stands out as scanner background. No image or layout,
    // an image too small to reduce, or a painting that leaves no page area with at least three
    // outline points ends the detection with the layout untouched.
    bool DetectBorder() override;

    // The grey level chosen as scanner background; -1 for none.
    int GetBackgroundGreyLevel() const { return m_BackgroundGreyLevel; }

    // Votes the sections of the profiles, in the order given, into grey classes: a section joins
    // the class of nearest level when nearer than rangeOfClass (levels stay put) and otherwise
    // founds one; edge sections add their count x confidence to its weight, all others subtract
    // it. The level of the heaviest class (the earliest on a tie) when its weight is above 0,
    // else -1.
    static int FindBackgroundGreyLevel(const std::vector<CIntrusionProfile*>& profiles,
                                       int rangeOfClass);
    // Plateau and edge sections whose grey level is rangeOfClass or more from the background
    // (all of them when there is no background) become rejected.
    static void RejectForeignSections(const std::vector<CIntrusionProfile*>& profiles,
                                      int backgroundGreyLevel, int rangeOfClass);
    // Walks the outline once: where a point's second successor shares its x or y, the successor
    // between them (the tip of an out-and-back excursion) goes and the walk goes on behind the
    // second successor. Then simplifies the outline.
    static void RemoveExcursionTips(CPointList& outline);

    int GetMinIntrusionProfileSectionLength() const { return m_MinIntrusionProfileSectionLength; }
    void SetMinIntrusionProfileSectionLength(int value)
    {
        m_MinIntrusionProfileSectionLength = value;
    }
    int GetFinalValleyRemovalThreshold() const { return m_FinalValleyRemovalThreshold; }
    void SetFinalValleyRemovalThreshold(int value) { m_FinalValleyRemovalThreshold = value; }
    int GetFinalPeakRemovalThreshold() const { return m_FinalPeakRemovalThreshold; }
    void SetFinalPeakRemovalThreshold(int value) { m_FinalPeakRemovalThreshold = value; }
    int GetNoiseRemovalIterations() const { return m_NoiseRemovalIterations; }
    void SetNoiseRemovalIterations(int value) { m_NoiseRemovalIterations = value; }
    int GetImageDownsamplingFactor() const { return m_ImageDownsamplingFactor; }
    void SetImageDownsamplingFactor(int value) { m_ImageDownsamplingFactor = value; }
    double GetMaxIntrusionCoeff() const { return m_MaxIntrusionCoeff; }
    void SetMaxIntrusionCoeff(double value) { m_MaxIntrusionCoeff = value; }
    int GetProfileOutlierRemovalWindowSize() const { return m_ProfileOutlierRemovalWindowSize; }
    void SetProfileOutlierRemovalWindowSize(int value)
    {
        m_ProfileOutlierRemovalWindowSize = value;
    }
    double GetProfileOutlierRemovalCoeff() const { return m_ProfileOutlierRemovalCoeff; }
    void SetProfileOutlierRemovalCoeff(double value) { m_ProfileOutlierRemovalCoeff = value; }
    int GetGreyLevelRangeOfClass() const { return m_GreyLevelRangeOfClass; }
    void SetGreyLevelRangeOfClass(int value) { m_GreyLevelRangeOfClass = value; }
    int GetMaxProfileValueFactor() const { return m_MaxProfileValueFactor; }
    void SetMaxProfileValueFactor(int value) { m_MaxProfileValueFactor = value; }
    double GetSplitOffPlateauCoeff() const { return m_SplitOffPlateauCoeff; }
    void SetSplitOffPlateauCoeff(double value) { m_SplitOffPlateauCoeff = value; }
    int GetPlateauDetectionSmoothingWindowSize() const
    {
        return m_PlateauDetectionSmoothingWindowSize;
    }
    void SetPlateauDetectionSmoothingWindowSize(int value)
    {
        m_PlateauDetectionSmoothingWindowSize = value;
    }
    double GetPercentageOfMaximumValuesThreshold() const
    {
        return m_PercentageOfMaximumValuesThreshold;
    }
    void SetPercentageOfMaximumValuesThreshold(double value)
    {
        m_PercentageOfMaximumValuesThreshold = value;
    }
    double GetProfileLenghtToMinimalLenghtRatioThreshold() const
    {
        return m_ProfileLenghtToMinimalLenghtRatioThreshold;
    }
    void SetProfileLenghtToMinimalLenghtRatioThreshold(double value)
    {
        m_ProfileLenghtToMinimalLenghtRatioThreshold = value;
    }
    int GetNewSectionGreyLevelDiff() const { return m_NewSectionGreyLevelDiff; }
    void SetNewSectionGreyLevelDiff(int value) { m_NewSectionGreyLevelDiff = value; }
    int GetStopIntrusionGreyLevelDiff() const { return m_StopIntrusionGreyLevelDiff; }
    void SetStopIntrusionGreyLevelDiff(int value) { m_StopIntrusionGreyLevelDiff = value; }

private:
    // Builds, cleans and rates the four profiles and chooses the background grey level.
    void DetectScannerBackground();
    // Paints, keeps the largest page area, smooths, traces, scales and sets the border; true
    // when it did.
    bool CreateBorderFromScannerBackground();
    // Top, right, bottom, left: the order of the cleaning and the vote.
    std::vector<CIntrusionProfile*> ProfilesInVoteOrder() const;

    int m_MinIntrusionProfileSectionLength = 8;
    int m_FinalValleyRemovalThreshold = 15;
    int m_FinalPeakRemovalThreshold = 30;
    int m_NoiseRemovalIterations = 2;
    int m_ImageDownsamplingFactor = 2;
    double m_MaxIntrusionCoeff = 0.55;
    int m_ProfileOutlierRemovalWindowSize = 13;
    double m_ProfileOutlierRemovalCoeff = 0.5;
    int m_GreyLevelRangeOfClass = 60;
    int m_MaxProfileValueFactor = 2;
    double m_SplitOffPlateauCoeff = 1.35;
    int m_PlateauDetectionSmoothingWindowSize = 7;
    double m_PercentageOfMaximumValuesThreshold = 1.0;
    double m_ProfileLenghtToMinimalLenghtRatioThreshold = 0.35;
    int m_NewSectionGreyLevelDiff = 10;
    int m_StopIntrusionGreyLevelDiff = 15;

    int m_BackgroundGreyLevel = -1;
    // The full-size grey version of the image, and its reduced and filtered copy.
    SmartPtr<COpenCvGreyScaleImage> m_GreyImage;
    SmartPtr<COpenCvGreyScaleImage> m_WorkingImage;
    SmartPtr<CIntrusionProfile> m_LeftProfile;
    SmartPtr<CIntrusionProfile> m_RightProfile;
    SmartPtr<CIntrusionProfile> m_TopProfile;
    SmartPtr<CIntrusionProfile> m_BottomProfile;
};

} // namespace Ostrel

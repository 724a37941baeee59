#pragma once
// CIntrusionProfileSection: a run of neighbouring rows or columns of one side of a scan whose
// edge grey is alike. It holds one intrusion depth per row or column (how far the edge grey
// reaches into the image) and the shape measures that rate it as page edge, plateau of
// scanner background, or rejected.

#include "foundation/SmartPtr.h"

#include <vector>

namespace Ostrel {

class CIntrusionProfile;

class CIntrusionProfileSection
{
public:
    static constexpr int CLASS_UNRATED = 0;
    static constexpr int CLASS_PLATEAU = 1;
    static constexpr int CLASS_EDGE = 2;
    static constexpr int CLASS_REJECTED = 3;

    // An empty section whose first value belongs to row or column `start`. The owner is not
    // owned; its maximum intrusion is read by ComputeShape.
    CIntrusionProfileSection(CIntrusionProfile* owner, int start);

    CIntrusionProfile* GetOwner() const { return m_Owner; }
    int GetStart() const { return m_Start; }
    int GetGreyLevel() const { return m_GreyLevel; }
    void SetGreyLevel(int greyLevel) { m_GreyLevel = greyLevel; }
    int GetClass() const { return m_Class; }
    void SetClass(int sectionClass) { m_Class = sectionClass; }
    double GetConfidence() const { return m_Confidence; }
    int GetValueCount() const { return static_cast<int>(m_Values.size()); }
    const std::vector<int>& GetValues() const { return m_Values; }
    // Replaces the values; the smoothed values and the cached mean are dropped.
    void SetValues(std::vector<int> values);
    const std::vector<int>& GetSmoothedValues() const { return m_SmoothedValues; }
    void SetSmoothedValues(std::vector<int> smoothed) { m_SmoothedValues = std::move(smoothed); }
    double GetSlope() const { return m_Slope; }
    double GetIntercept() const { return m_Intercept; }
    double GetShareAtMaximum() const { return m_ShareAtMaximum; }
    double GetLineLength() const { return m_LineLength; }
    double GetPolylineLength() const { return m_PolylineLength; }

    // Appends the depth of the next row or column; `walkMean` is the running grey mean of its
    // intrusion walk, which pulls the section's grey level towards it.
    void AddIntrusion(int depth, int walkMean);

    // Takes the other section's values in front (when it starts earlier) or behind, and a grey
    // level weighted by the value counts.
    void Absorb(const CIntrusionProfileSection& other);
    // Splits the section in two. Leading: the new section holds the first `index` values
    // (0 < index < count) and this one the rest. Otherwise the new section holds the values after
    // `index` (index < count - 1) and this one values 0 ... index. The new section has this
    // one's grey level; null for an index out of range.
    SmartPtr<CIntrusionProfileSection> SplitAt(int index, bool leading);

    // The truncated mean of the values, cached until the values are replaced (0 without values).
    int GetMeanValue();
    // The truncated moving average over window / 2 values on either side (those that exist),
    // one result per value.
    std::vector<int> Smooth(int window) const;

    // Least-squares line through (index, value); not a number for fewer than two values.
    void FitLine();
    // FitLine, then the lengths of that line and of the values' polyline and the share of values
    // at (or one below) the owner's maximum intrusion.
    void ComputeShape();
    // Rates an unrated section as edge or rejected by its share at the maximum and the
    // straightness ratio; a section with a class keeps it. Sets the confidence.
    void Classify(double shareThreshold, double ratioThreshold);
    // Replaces each value further than mean x coefficient from its moving average by that
    // average. The cached mean stays as it was.
    void RemoveOutliers(int window, double coefficient);

private:
    void DropCaches();

    CIntrusionProfile* m_Owner;
    int m_Start;
    int m_GreyLevel = 0;
    std::vector<int> m_Values;
    std::vector<int> m_SmoothedValues;
    double m_Slope = 0.0;
    double m_Intercept = 0.0;
    int m_MeanValue = -1;
    int m_Class = CLASS_UNRATED;
    double m_Confidence = 1.0;
    double m_ShareAtMaximum = 0.0;
    double m_LineLength = 0.0;
    double m_PolylineLength = 0.0;
};

} // namespace Ostrel

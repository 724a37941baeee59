#include "analysis/IntrusionProfileSection.h"

#include "analysis/IntrusionProfile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace Ostrel {

CIntrusionProfileSection::CIntrusionProfileSection(CIntrusionProfile* owner, int start)
    : m_Owner(owner), m_Start(start)
{
}

void CIntrusionProfileSection::SetValues(std::vector<int> values)
{
    m_Values = std::move(values);
    DropCaches();
}

void CIntrusionProfileSection::DropCaches()
{
    m_SmoothedValues.clear();
    m_MeanValue = -1;
}

void CIntrusionProfileSection::AddIntrusion(int depth, int walkMean)
{
    const std::int64_t n = static_cast<std::int64_t>(m_Values.size());
    m_GreyLevel = static_cast<int>((walkMean + n * m_GreyLevel) / (n + 1));
    m_Values.push_back(depth);
    DropCaches();
}

void CIntrusionProfileSection::Absorb(const CIntrusionProfileSection& other)
{
    if (other.m_Start < m_Start) {
        m_Start = other.m_Start;
        m_Values.insert(m_Values.begin(), other.m_Values.begin(), other.m_Values.end());
    } else {
        m_Values.insert(m_Values.end(), other.m_Values.begin(), other.m_Values.end());
    }
    // The own count already includes the absorbed values: the own grey level weighs in with
    // the combined count.
    const std::int64_t otherCount = static_cast<std::int64_t>(other.m_Values.size());
    const std::int64_t ownCount = static_cast<std::int64_t>(m_Values.size());
    m_GreyLevel = static_cast<int>((other.m_GreyLevel * otherCount + m_GreyLevel * ownCount)
                                   / (otherCount + ownCount));
    DropCaches();
}

SmartPtr<CIntrusionProfileSection> CIntrusionProfileSection::SplitAt(int index, bool leading)
{
    const int count = GetValueCount();
    if (leading ? (index <= 0 || index >= count) : (index < 0 || index >= count - 1))
        return SmartPtr<CIntrusionProfileSection>();
    const auto cut = m_Values.begin() + index + (leading ? 0 : 1);
    SmartPtr<CIntrusionProfileSection> split;
    if (leading) {
        split = SmartPtr<CIntrusionProfileSection>(new CIntrusionProfileSection(m_Owner, m_Start));
        split->m_Values.assign(m_Values.begin(), cut);
        m_Values.erase(m_Values.begin(), cut);
        m_Start += index;
    } else {
        split = SmartPtr<CIntrusionProfileSection>(
            new CIntrusionProfileSection(m_Owner, m_Start + index + 1));
        split->m_Values.assign(cut, m_Values.end());
        m_Values.erase(cut, m_Values.end());
    }
    split->m_GreyLevel = m_GreyLevel;
    DropCaches();
    return split;
}

int CIntrusionProfileSection::GetMeanValue()
{
    if (m_MeanValue >= 0)
        return m_MeanValue;
    if (m_Values.empty())
        return 0;
    std::int64_t sum = 0;
    for (int value : m_Values)
        sum += value;
    m_MeanValue = static_cast<int>(sum / static_cast<std::int64_t>(m_Values.size()));
    return m_MeanValue;
}

std::vector<int> CIntrusionProfileSection::Smooth(int window) const
{
    const int count = GetValueCount();
    const int half = std::max(window / 2, 0);
    std::vector<int> smoothed(m_Values.size());
    for (int c = 0; c < count; ++c) {
        const int first = std::max(c - half, 0);
        const int last = std::min(c + half, count - 1);
        std::int64_t sum = 0;
        for (int i = first; i <= last; ++i)
            sum += m_Values[std::size_t(i)];
        smoothed[std::size_t(c)] = static_cast<int>(sum / (last - first + 1));
    }
    return smoothed;
}

void CIntrusionProfileSection::FitLine()
{
    const int n = GetValueCount();
    double meanIndex = 0.0;
    double meanValue = 0.0;
    for (int i = 0; i < n; ++i) {
        meanIndex += i;
        meanValue += m_Values[std::size_t(i)];
    }
    meanIndex /= n;
    meanValue /= n;
    double covariance = 0.0;
    double variance = 0.0;
    for (int i = 0; i < n; ++i) {
        covariance += (i - meanIndex) * (m_Values[std::size_t(i)] - meanValue);
        variance += (i - meanIndex) * (i - meanIndex);
    }
    m_Slope = variance > 0.0 ? covariance / variance : std::numeric_limits<double>::quiet_NaN();
    m_Intercept = meanValue - meanIndex * m_Slope;
}

void CIntrusionProfileSection::ComputeShape()
{
    FitLine();
    const int n = GetValueCount();
    m_LineLength = std::sqrt(double(n) * n + (m_Slope * n) * (m_Slope * n));
    m_PolylineLength = 0.0;
    for (int i = 1; i < n; ++i) {
        const double step = m_Values[std::size_t(i)] - m_Values[std::size_t(i - 1)];
        m_PolylineLength += std::sqrt(step * step + 1.0);
    }
    const int maximum = m_Owner != nullptr ? m_Owner->GetMaxIntrusion() : 0;
    const auto atMaximum = std::count_if(m_Values.begin(), m_Values.end(),
                                         [maximum](int value) { return value >= maximum - 1; });
    m_ShareAtMaximum = n > 0 ? double(atMaximum) / n : 0.0;
}

void CIntrusionProfileSection::Classify(double shareThreshold, double ratioThreshold)
{
    m_Confidence = 1.0;
    if (m_Class != CLASS_UNRATED)
        return;
    ComputeShape();
    if (m_ShareAtMaximum > shareThreshold) {
        m_Class = CLASS_REJECTED;
        m_Confidence = std::min(2.0 * m_ShareAtMaximum, 1.0);
        return;
    }
    const double ratio = m_LineLength / m_PolylineLength;
    if (ratio < ratioThreshold) {
        m_Class = CLASS_REJECTED;
        m_Confidence = 1.0 - ratio;
    } else {
        // A single value has no line: its ratio is not a number and counts as a straight edge.
        m_Class = CLASS_EDGE;
        m_Confidence = std::isnan(ratio) ? 1.0 : std::min(ratio, 1.0);
    }
}

void CIntrusionProfileSection::RemoveOutliers(int window, double coefficient)
{
    const std::vector<int> smoothed = Smooth(window);
    const int limit = static_cast<int>(GetMeanValue() * coefficient);
    for (std::size_t i = 0; i < m_Values.size(); ++i) {
        if (std::abs(m_Values[i] - smoothed[i]) > limit) {
            m_Values[i] = smoothed[i];
            m_SmoothedValues.clear();
        }
    }
}

} // namespace Ostrel

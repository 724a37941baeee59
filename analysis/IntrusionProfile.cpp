#include "analysis/IntrusionProfile.h"

#include "geometry/RegionMap.h"
#include "imaging/OpenCvImage.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace Ostrel {

namespace {

// How the walks of one side see the image: row or column i, k pixels in from the edge.
struct SideWalk
{
    const COpenCvImage* image;
    int side;
    int width;
    int height;

    bool AlongRows() const
    {
        return side == CIntrusionProfile::SIDE_LEFT || side == CIntrusionProfile::SIDE_RIGHT;
    }
    // Left and top walk towards growing coordinates.
    bool FromNearEdge() const
    {
        return side == CIntrusionProfile::SIDE_LEFT || side == CIntrusionProfile::SIDE_TOP;
    }
    int Count() const { return AlongRows() ? height : width; }
    int Length() const { return AlongRows() ? width : height; }
    int Value(int i, int k) const
    {
        const int inward = FromNearEdge() ? k : Length() - 1 - k;
        return AlongRows() ? image->GetValue(inward, i) : image->GetValue(i, inward);
    }
};

} // namespace

CIntrusionProfile::CIntrusionProfile(const COpenCvImage* workingImage, int newSectionGreyLevelDiff,
                                     int stopIntrusionGreyLevelDiff, double maxIntrusionCoeff,
                                     int side)
{
    if (workingImage == nullptr || side < SIDE_TOP || side > SIDE_RIGHT)
        return;
    const SideWalk walk{workingImage, side, workingImage->GetWidth(), workingImage->GetHeight()};
    const int length = walk.Length();
    m_MaxIntrusion = static_cast<int>(length * maxIntrusionCoeff);
    // The walks from the near edge stop before the pixel M in from the edge, those from the far
    // edge at the pixel with the absolute coordinate M, so they test fewer pixels; both record M
    // when they reach their limit. A coefficient above 1 must not lead off the image.
    const int lastStep = std::min(
        walk.FromNearEdge() ? m_MaxIntrusion - 1 : length - 1 - m_MaxIntrusion, length - 1);
    CIntrusionProfileSection* current = nullptr;
    for (int i = 0; i < walk.Count(); ++i) {
        const int edge = walk.Value(i, 0);
        if (current == nullptr
            || std::abs(edge - current->GetGreyLevel()) > newSectionGreyLevelDiff) {
            m_Sections.emplace_back(new CIntrusionProfileSection(this, i));
            current = m_Sections.back()._UnsafeGetConventionalPointer();
        }
        std::int64_t mean = edge;
        int depth = m_MaxIntrusion;
        for (int k = 1; k <= lastStep; ++k) {
            const int value = walk.Value(i, k);
            if (std::abs(value - mean) > stopIntrusionGreyLevelDiff) {
                depth = walk.FromNearEdge() ? k - 1 : k;
                break;
            }
            mean = (value + k * mean) / (k + 1);
        }
        current->AddIntrusion(depth, static_cast<int>(mean));
    }
}

void CIntrusionProfile::RemoveShortSections(int minimum)
{
    std::size_t i = 0;
    while (i < m_Sections.size()) {
        const SmartPtr<CIntrusionProfileSection> section = m_Sections[i];
        if (section->GetValueCount() >= minimum || m_Sections.size() < 2) {
            ++i;
            continue;
        }
        // A missing neighbour counts with a grey level no section has.
        constexpr int missingGrey = 1000;
        const bool hasPrevious = i > 0;
        const bool hasNext = i + 1 < m_Sections.size();
        const int grey = section->GetGreyLevel();
        const int toPrevious =
            std::abs(grey - (hasPrevious ? m_Sections[i - 1]->GetGreyLevel() : missingGrey));
        const int toNext =
            std::abs(grey - (hasNext ? m_Sections[i + 1]->GetGreyLevel() : missingGrey));
        // With deep (16-bit) grey levels the missing neighbour can seem nearer; it never absorbs.
        const bool intoPrevious = hasPrevious && (toPrevious < toNext || !hasNext);
        m_Sections[intoPrevious ? i - 1 : i + 1]->Absorb(*section._UnsafeGetConventionalPointer());
        m_Sections.erase(m_Sections.begin() + std::ptrdiff_t(i));
    }
}

void CIntrusionProfile::SmoothSections(int window)
{
    for (const auto& section : m_Sections)
        if (section->GetSmoothedValues().empty())
            section->SetSmoothedValues(section->Smooth(window));
}

void CIntrusionProfile::SplitOffPlateaus(int window, double coefficient)
{
    if (m_Sections.empty())
        return;
    SmoothSections(window);

    const SmartPtr<CIntrusionProfileSection> first = m_Sections.front();
    const SmartPtr<CIntrusionProfileSection> last = m_Sections.back();
    int head = -1;
    {
        const double threshold = first->GetMeanValue() * coefficient;
        const std::vector<int>& smoothed = first->GetSmoothedValues();
        for (std::size_t i = 0; i < smoothed.size(); ++i) {
            if (smoothed[i] < threshold) {
                if (i > 0)
                    head = static_cast<int>(i);
                break;
            }
        }
    }
    int tail = -1;
    {
        const double threshold = last->GetMeanValue() * coefficient;
        const std::vector<int>& smoothed = last->GetSmoothedValues();
        const int count = static_cast<int>(smoothed.size());
        for (int i = count - 1; i >= 0; --i) {
            if (smoothed[std::size_t(i)] < threshold) {
                if (i < count - 2)
                    tail = i;
                break;
            }
        }
    }

    // Both splits are in range: 0 < head < count, tail <= count - 3, and in one section the
    // head (the first value below the threshold) comes no later than the tail (the last one).
    if (head >= 0) {
        SmartPtr<CIntrusionProfileSection> plateau = first->SplitAt(head, true);
        plateau->SetClass(CIntrusionProfileSection::CLASS_PLATEAU);
        m_Sections.insert(m_Sections.begin(), plateau);
    }
    if (tail >= 0) {
        if (last == first && head >= 0)
            tail -= head;
        SmartPtr<CIntrusionProfileSection> plateau = last->SplitAt(tail, false);
        plateau->SetClass(CIntrusionProfileSection::CLASS_PLATEAU);
        m_Sections.push_back(plateau);
    }
}

void CIntrusionProfile::ClassifySections(double shareThreshold, double ratioThreshold)
{
    for (const auto& section : m_Sections)
        section->Classify(shareThreshold, ratioThreshold);
}

void CIntrusionProfile::RemoveOutliers(int window, double coefficient)
{
    for (const auto& section : m_Sections)
        section->RemoveOutliers(window, coefficient);
}

void CIntrusionProfile::PaintBackground(CRegionMap& map, int side, int depthLimit) const
{
    const int width = map.GetWidth();
    const int height = map.GetHeight();
    for (const auto& section : m_Sections) {
        const int sectionClass = section->GetClass();
        const bool accepted = sectionClass == CIntrusionProfileSection::CLASS_PLATEAU
                              || sectionClass == CIntrusionProfileSection::CLASS_EDGE;
        const std::vector<int>& values = section->GetValues();
        for (std::size_t j = 0; j < values.size(); ++j) {
            const int p = section->GetStart() + static_cast<int>(j);
            const int depth = std::min(values[j], depthLimit);
            switch (side) {
            case SIDE_TOP:
                for (int y = 0; y < (accepted ? depth : 1); ++y)
                    map.SetValueOffsetSave(p, y, false);
                break;
            case SIDE_RIGHT:
                for (int x = accepted ? width - depth - 1 : width - 1; x < width; ++x)
                    map.SetValueOffsetSave(x, p, false);
                break;
            case SIDE_BOTTOM:
                for (int y = accepted ? height - depth - 1 : height - 1; y < height; ++y)
                    map.SetValueOffsetSave(p, y, false);
                break;
            case SIDE_LEFT:
                for (int x = 0; x < (accepted ? depth : 1); ++x)
                    map.SetValueOffsetSave(x, p, false);
                break;
            default:
                return;
            }
        }
    }
}

} // namespace Ostrel

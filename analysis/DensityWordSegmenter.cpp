/*
 * Works from the layout down to single words: each region's text lines are visited in turn, and a
 * line's masked image is turned into a column profile whose thin stretches become cuts. Two
 * neighbouring cuts bound an interval, components are dealt out to the intervals, and consecutive
 * intervals are merged into a word until a wide enough gap comes between them. Measuring and
 * generating happen in coordinates of the cut-out line image, so outlines are shifted on the way
 * in and shifted back before they stay in the layout. A stop signal ends the work between steps,
 * leaving the words already added in place.
 */
#include "analysis/DensityWordSegmenter.h"

#include "analysis/FlexTextLine.h"
#include "foundation/ParameterMap.h"
#include "geometry/RegionPointList.h"
#include "imaging/ComponentOutlineGenerator.h"
#include "imaging/ConnCompCollection.h"
#include "imaging/ConnectedComponent.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/Histogram.h"
#include "imaging/IntervalRepresentation.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"

#include <algorithm>
#include <memory>

namespace Ostrel {

void CDensityWordSegmenter::AddDefaultParameters(CParameterMap& map)
{
    // These values repeat the initial values of the fields in the header, and the names are
    // matched again in ApplyParametersFromMap, so a change to either belongs in both places.
    map.Add(new CDoubleParameter("WhiteSpaceCoeff", "", 0.2, 0, 0, 0));
    map.Add(new CDoubleParameter("GapWidthCoeff", "", 2.0, 0, 0, 0));
    map.Add(new CDoubleParameter("MinGapWidthCoeff", "", 0.2, 0, 0, 0));
}

void CDensityWordSegmenter::ApplyParametersFromMap()
{
    // Without a map the fields keep what they hold, whether built-in values or ones set through
    // the setters.
    CParameterMap* map = GetParameterMapIfMade();
    if (map == nullptr)
        return;
    for (int i = 0; i < map->GetSize(); ++i) {
        const CParameter* parameter = map->Get(i);
        const CUniString name = parameter->GetName();
        if (name == QStringLiteral("WhiteSpaceCoeff"))
            ReadValue(parameter, m_WhiteSpaceCoeff);
        else if (name == QStringLiteral("GapWidthCoeff"))
            ReadValue(parameter, m_GapWidthCoeff);
        else if (name == QStringLiteral("MinGapWidthCoeff"))
            ReadValue(parameter, m_MinGapWidthCoeff);
    }
}

void CDensityWordSegmenter::AddProgress(double value)
{
    // The sum is kept as a double because a single step can be below one: with 200 regions a share
    // is 0.425, which would vanish if each step were truncated by itself.
    m_ProgressAccumulator += value;
    SetProgress(int(m_ProgressAccumulator));
}

void CDensityWordSegmenter::Segment()
{
    SmartPtr<CDocumentLayout> layout = GetDocumentLayout();
    if (layout.IsNull())
        return;
    // The run starts at 5 and the regions share 85 between them, so the loop ends near 90.
    m_ProgressAccumulator = 5.0;
    SetProgress(5);
    const int regionCount = layout->GetRegionCount();
    CRegion* only = GetRegionToProcess();
    const double share = only != nullptr ? 85.0 : 85.0 / double(regionCount);

    std::vector<CRegion*> regions;
    if (only != nullptr) {
        regions.push_back(only);
    } else {
        for (int i = 0; i < regionCount; ++i)
            regions.push_back(layout->GetRegion(i));
    }
    for (CRegion* object : regions) {
        // The number serves the debug message alone, and stays 0 when the region to process is not
        // among the layout's own regions.
        int number = 0;
        for (int i = 0; i < regionCount; ++i) {
            if (layout->GetRegion(i) == object)
                number = i + 1;
        }
        CUniString id = object->GetId();
        Debug("Region %d of %d (id %s)\n", number, regionCount, id.ToC_Str());
        CTextRegionInfo* info = TextRegionInfoOf(object);
        if (info == nullptr || info->GetTextLineCount() == 0) {
            // A region without lines still uses up its share, so that progress does not depend on
            // how many regions hold text.
            AddProgress(share);
            continue;
        }
        const int lines = info->GetTextLineCount();
        for (int l = 0; l < lines; ++l) {
            if (HasStopSignal())
                return;
            AddProgress(share / lines);
            SegmentLine(info->GetTextLine(l));
            if (HasStopSignal())
                return;
        }
    }
}

std::vector<CDensityWordSegmenter::CGap>
CDensityWordSegmenter::FindGaps(const std::vector<int>& profile, int threshold)
{
    // With threshold 2 the profile 0 0 5 1 1 5 0 gives three gaps: cut 0 with width 0, cut 3 with
    // width 2, and cut 6 with width 0. A threshold of 0 finds none, as black counts are not
    // negative.
    std::vector<CGap> gaps;
    const int width = int(profile.size());
    bool inGap = false;
    int gapStart = 0;
    int lowest = 0;
    std::vector<int> candidates;
    for (int j = 0; j < width; ++j) {
        const int v = profile[std::size_t(j)];
        if (v < threshold) {
            if (!inGap) {
                inGap = true;
                gapStart = j;
                lowest = v;
                // A new minimum discards the earlier candidates, so the list holds just the
                // columns that share the lowest value of this gap.
                candidates.assign(1, j);
            } else if (v < lowest) {
                lowest = v;
                candidates.assign(1, j);
            } else if (v == lowest) {
                candidates.push_back(j);
            }
            // A gap still open at the last column has no ink after it to close it, so it is
            // recorded here, cut at its rightmost lowest column. A line that is one single gap
            // yields just this entry.
            if (j == width - 1)
                gaps.push_back(CGap{candidates.back(), 0});
        } else if (inGap) {
            inGap = false;
            const std::size_t n = candidates.size();
            const int cut = n <= 6 ? candidates.front() : candidates[n / 3];
            gaps.push_back(CGap{cut, gapStart == 0 ? 0 : j - gapStart});
        }
    }
    return gaps;
}

void CDensityWordSegmenter::SegmentLine(CTextLine* line)
{
    CRegionPointList* outline = line->GetCoords();
    SmartPtr<COpenCvBiLevelImage> page = GetImage();
    if (outline == nullptr || outline->GetNoPoints() == 0 || page.IsNull())
        return;
    // The box positions both the line image and the mask below, so it has to match the current
    // points.
    outline->RecalculateBoundingBox();
    // The line image is cut at the outline's box, clipped to the page.
    const int x1 = std::max(outline->GetBBX1(), 0);
    const int y1 = std::max(outline->GetBBY1(), 0);
    const int x2 = std::min(outline->GetBBX2(), page->GetWidth() - 1);
    const int y2 = std::min(outline->GetBBY2(), page->GetHeight() - 1);
    if (x2 < x1 || y2 < y1)
        return;
    std::unique_ptr<COpenCvBiLevelImage> image(
        page->CreateSubImage(x1, y1, x2 - x1 + 1, y2 - y1 + 1));
    std::unique_ptr<COpenCvBiLevelImage> fullMask(outline->CreateMap());
    if (image == nullptr || fullMask == nullptr)
        return;
    // The full mask starts at the corner of the outline's box, not of the clipped one. If the box
    // starts at x = -5, x1 is 0 and the mask is read from its column 5, which keeps it aligned
    // with the image.
    std::unique_ptr<COpenCvBiLevelImage> mask(fullMask->CreateSubImage(
        x1 - outline->GetBBX1(), y1 - outline->GetBBY1(), image->GetWidth(), image->GetHeight()));
    fullMask.reset();
    if (mask == nullptr)
        return;
    // This comes before components, profile and black count are taken, so that all three describe
    // the same masked pixels.
    image->BitwiseOr(mask.get());
    mask.reset();
    if (HasStopSignal())
        return;

    CConnCompCollection components;
    components.ExtractComponentsFromImage(image.get(), true, true);

    CHistogram profile;
    profile.CreateVertProjProf(image.get());
    profile.SmoothHistogram(3);
    if (HasStopSignal())
        return;

    // Gathers the components only to measure them: the area feeds the ink density, the mean
    // segment height the smallest word gap.
    CFlexTextLine flexLine(0.0, 0.0, nullptr);
    for (int i = 0; i < components.GetSize(); ++i)
        flexLine.AddComponent(components.GetComponent(i), true);
    const int area = flexLine.GetArea();
    if (area == 0)
        return;
    const double black = image->CountBlackPixels();
    // For 3000 black pixels in an area of 10000, height 40 and coefficient 0.2, this is 0.3 x 8 =
    // 2.4, truncated to 2: columns with a smoothed count of 0 or 1 are whitespace.
    const int threshold = int((black / area) * (image->GetHeight() * m_WhiteSpaceCoeff));

    std::vector<int> values(std::size_t(profile.GetNoBins()));
    for (int j = 0; j < profile.GetNoBins(); ++j)
        values[std::size_t(j)] = profile.GetValue(j);
    const std::vector<CGap> gaps = FindGaps(values, threshold);

    // Each component goes to the interval between two cuts it overlaps most.
    const int intervals = int(gaps.size()) - 1;
    // No gaps at all would make the interval count -1, hence the lower limit of 0.
    std::vector<std::vector<CConnectedComponent*>> members(std::size_t(std::max(intervals, 0)));
    for (int i = 0; i < components.GetSize(); ++i) {
        CConnectedComponent* c = components.GetComponent(i);
        int best = 0;
        int chosen = -1;
        for (int k = 0; k < intervals; ++k) {
            // Both ends are inclusive. With cuts at 10, 20 and 30, a component from 18 to 25
            // overlaps the first interval by 3 columns and the second by 6, so it joins the
            // second. On a tie the left interval keeps it, and a component overlapping none is
            // left out.
            const int overlap = std::min(c->GetX2(), gaps[std::size_t(k + 1)].cut)
                                - std::max(c->GetX1(), gaps[std::size_t(k)].cut) + 1;
            if (overlap > best) {
                best = overlap;
                chosen = k;
            }
        }
        if (chosen >= 0)
            members[std::size_t(chosen)].push_back(c);
    }

    CHistogram widths;
    for (const CGap& gap : gaps) {
        // Gaps at the line's ends carry width 0 and would distort the most frequent width.
        if (gap.width <= 0)
            continue;
        if (gap.width >= widths.GetNoBins())
            widths.Resize(gap.width + 1);
        widths.Increment(gap.width);
    }
    widths.SmoothHistogram(3);
    const int p = widths.GetNoBins() == 0 ? 0 : widths.GetMaxIndex();
    // With a most frequent width of 4, a mean height of 30 and the default coefficients, this is
    // max(8, 6) = 8: a gap of 9 parts two words, one of 8 does not. The height term takes over
    // when the most frequent width is very small or no inner gap exists.
    const int wordGap = std::max(int(p * m_GapWidthCoeff + 0.5),
                                 int(flexLine.GetAverageSegmentHeight() * m_MinGapWidthCoeff));
    if (HasStopSignal())
        return;

    // A clone is moved, because the line's own outline must stay in page coordinates.
    std::unique_ptr<CRegionPointList> areaOutline(static_cast<CRegionPointList*>(outline->Clone()));
    areaOutline->Move(-x1, -y1);
    CIntervalRepresentation lineArea(areaOutline.get(), true);
    areaOutline.reset();

    if (gaps.size() < 2)
        return;
    CConnectedComponents word;
    // The word is added to the line first, so that the outline is generated straight into it, and
    // is removed again if no outline can be made. The component set is then cleared for the next
    // word.
    const auto finishWord = [&](bool last) {
        CWord* newWord = line->AddWord();
        CRegionPointList* wordOutline = newWord->GetCoords();
        if (wordOutline == nullptr) {
            newWord->SetCoords(new CRegionPointList());
            wordOutline = newWord->GetCoords();
        }
        wordOutline->SetSynchronized(true);
        CComponentOutlineGenerator generator;
        const bool made =
            last ? generator.Generate(&word, wordOutline, nullptr, nullptr, 100, 100, true, nullptr)
                 : generator.Generate(&word, wordOutline, &lineArea, nullptr, nullptr, nullptr, 100,
                                      100, true, true, nullptr);
        if (made) {
            wordOutline->Move(x1, y1);
            wordOutline->SetSynchronized(false);
        } else {
            wordOutline->SetSynchronized(false);
            line->DeleteWord(newWord, false);
        }
        word.DeleteArrays(true);
    };
    bool started = false;
    for (int k = 0; k < intervals; ++k) {
        // The gap tested is the one at the interval's left cut. The first interval opens a word
        // whatever its gap.
        if (!started || gaps[std::size_t(k)].width > wordGap) {
            if (started)
                finishWord(false);
            word.SetSize(image->GetWidth(), image->GetHeight());
            started = true;
        }
        for (CConnectedComponent* c : members[std::size_t(k)])
            word.AddCC(c);
    }
    // Words are otherwise finished when the next one starts, so the last one is still open here.
    if (started)
        finishWord(true);
}

} // namespace Ostrel

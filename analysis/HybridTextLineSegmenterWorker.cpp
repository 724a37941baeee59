#include "analysis/HybridTextLineSegmenterWorker.h"

#include "analysis/ColumnGaps.h"
#include "analysis/FlexLineClusterAlgorithm.h"
#include "analysis/FlexTextLine.h"
#include "analysis/FlexTextLineMap.h"
#include "analysis/HybridTextLineSegmenter.h"
#include "analysis/NonTextComponents.h"
#include "analysis/SmallTextLines.h"
#include "analysis/TextJudge.h"
#include "foundation/ExtraMath.h"
#include "geometry/RegionPointList.h"
#include "imaging/ComponentOutlineGenerator.h"
#include "imaging/ConnectedComponent.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/IntervalRepresentation.h"
#include "imaging/OpenCvImage.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"

#include <algorithm>

namespace Ostrel {

namespace {

// The narrowest column gap, in mean component heights of the region.
constexpr double GAP_HEIGHTS = 1.5;
// A component taller than this many mean component heights of the region is no part of a text
// line: drop capitals span three to five lines, headings set in the same region a few heights.
constexpr double TALL_HEIGHTS = 10.0;
// A line needs a component of at least this share of the region's text height: dots, specks,
// fragments of strokes and bleed-through alone make no line. Letters of the x-height reach it.
constexpr double TEXT_HEIGHT_SHARE = 0.8;
// Unless it holds more components than this that are no blobs, or small text: a line of small
// type beside larger text, a page or entry number.
constexpr int FEW_COMPONENTS = 5;
// A component lower than this many stroke widths, and than the text, is a speck or a fragment of a
// stroke, and counts for none of them.
constexpr double SPECK_STROKES = 2.0;
// Nor is a line whose strokes are thinner than this share of the region's stroke width: the
// thin print of a stamp or the traces of the back of the leaf showing through, however many.
constexpr double THIN_STROKE_SHARE = 0.5;
// A line lying for at least this share of its box within the box of a line twice as wide is a
// piece of that line that clustering left apart: a word set off by a wide gap, a flourish.
constexpr double CONTAINED_SHARE = 0.5;

// A line made of one component.
SmartPtr<CFlexTextLine> SingleLine(const CFlexTextLineMap& map, CConnectedComponent* component,
                                   CHybridTextLineSegmenter* segmenter)
{
    SmartPtr<CFlexTextLine> line(new CFlexTextLine(map.GetAverageComponentWidthOfRegion(),
                                                   map.GetAverageComponentHeightOfRegion(),
                                                   segmenter));
    line->AddComponent(component, true);
    return line;
}

// The median length of the line's black runs: its stroke width.
int MedianRun(const SmartPtr<CFlexTextLine>& line)
{
    std::vector<int> runs;
    for (int k = 0; k < line->GetComponentCount(); ++k) {
        const CConnectedComponent* c = line->GetComponent(k);
        for (int r = 0; r < c->GetRunCount(); ++r)
            runs.push_back(c->GetRun(r)->GetX2() - c->GetRun(r)->GetX1() + 1);
    }
    if (runs.empty())
        return 0;
    const auto middle = runs.begin() + std::ptrdiff_t(runs.size() / 2);
    std::nth_element(runs.begin(), middle, runs.end());
    return *middle;
}

} // namespace

struct CHybridTextLineSegmenterWorker::CRunData
{
    // The work is done in the frame of the region's box on the page, whose origin on the page
    // is (left, top): the region's outline and its image are moved into it, the text lines made
    // moved back out.
    int left = 0;
    int top = 0;
    std::unique_ptr<CRegionPointList> frameOutline;
    CRegionPointList* outline = nullptr;
    std::unique_ptr<COpenCvBiLevelImage> mask;
    std::unique_ptr<COpenCvBiLevelImage> image;
    // The runs of the pieces made by splitting; they outlive the components that use them.
    std::vector<std::unique_ptr<CRun>> pieceRuns;
    SmartPtr<CConnectedComponents> components;
    double w = 1.0;
    double h = 1.0;
    std::unique_ptr<CFlexTextLineMap> map;
    // The column gaps of the region image, which lines do not grow across.
    std::unique_ptr<CColumnGaps> gaps;
    // The small text among the components, which does not join larger text set apart.
    std::unique_ptr<CSmallTextLines> smallText;
    // The components too tall for a line that may be large letters: kept out of the clustering,
    // where their height would let them gather the lines beside them, and made lines of their
    // own.
    std::vector<CConnectedComponent*> largeLetters;
    CTextMeasures measures;

    ~CRunData()
    {
        // The components go before the runs they point to.
        components = SmartPtr<CConnectedComponents>();
    }
};

CHybridTextLineSegmenterWorker::CHybridTextLineSegmenterWorker(CHybridTextLineSegmenter* segmenter,
                                                               CLayoutRegion* region, double share)
    : m_Segmenter(segmenter),
      m_Region(region),
      m_WhitespaceCoeff(segmenter->GetParamProjectionWhitespaceCoeff()),
      m_TextCoeff(segmenter->GetParamProjectionTextCoeff()),
      m_MinWhitespaceHeightCoeff(segmenter->GetParamProjectionMinWhitespaceHeightCoeff()),
      m_Share(share)
{
}

CHybridTextLineSegmenterWorker::~CHybridTextLineSegmenterWorker() = default;

bool CHybridTextLineSegmenterWorker::Stopped() const
{
    return m_Segmenter->HasStopSignal();
}

void CHybridTextLineSegmenterWorker::Progress(double fraction)
{
    m_Segmenter->IncProgress(m_Share * fraction);
}

void CHybridTextLineSegmenterWorker::DoRun()
{
    m_Started = true;
    // The segmenter learns of the end also when the work throws.
    struct CEndReport
    {
        CHybridTextLineSegmenterWorker& worker;
        ~CEndReport()
        {
            if (worker.m_ReportEnd)
                worker.m_Segmenter->ReportWorkerEnded(&worker);
        }
    } endReport{*this};
    Work();
}

void CHybridTextLineSegmenterWorker::RunAsyncReportingEnd()
{
    m_ReportEnd = true;
    RunAsync();
}

void CHybridTextLineSegmenterWorker::Work()
{
    CTextRegionInfo* info = TextRegionInfoOf(m_Region);
    SmartPtr<COpenCvBiLevelImage> pageImage = m_Segmenter->GetImage();
    CRunData data;
    CRegionPointList* pageOutline = m_Region->GetCoords();
    if (info == nullptr || pageImage.IsNull() || pageOutline == nullptr
        || pageOutline->GetHeadPoint() == nullptr)
        return;
    // Only the region's box of the page is copied, so that a small region costs what it holds
    // and workers side by side do not each copy the page. The frame starts on a sample column of
    // the lines' profiles, so that the profiles sample the ink as on the page.
    pageOutline->RecalculateBoundingBox();
    constexpr int D = CFlexTextLine::DIST_LINE_SEGMENTS;
    data.left = std::max(pageOutline->GetBBX1(), 0) / D * D;
    data.top = std::max(pageOutline->GetBBY1(), 0);
    const int right = std::min(pageOutline->GetBBX2(), pageImage->GetWidth() - 1);
    const int bottom = std::min(pageOutline->GetBBY2(), pageImage->GetHeight() - 1);
    if (right < data.left || bottom < data.top) {
        // The region lies off the image: it holds no ink.
        SetSuccess(true);
        return;
    }
    data.frameOutline.reset(static_cast<CRegionPointList*>(pageOutline->Clone()));
    data.frameOutline->Move(-data.left, -data.top);
    data.frameOutline->RecalculateBoundingBox();
    data.outline = data.frameOutline.get();

    data.mask.reset(data.outline->CreateMap());
    if (data.mask == nullptr || Stopped())
        return;

    data.image.reset(pageImage->CreateSubImage(data.left, data.top, right - data.left + 1,
                                               bottom - data.top + 1));
    if (data.image == nullptr)
        return;
    data.image->ApplyMask(data.mask.get(), data.outline->GetBBX1(), data.outline->GetBBY1());
    Progress(0.05);
    if (Stopped())
        return;

    data.components = SmartPtr<CConnectedComponents>(new CConnectedComponents());
    data.components->CreateFromImage(data.image.get(), true, true, 0, nullptr, nullptr);
    Progress(0.05);
    if (Stopped())
        return;

    data.w = data.components->GetAverageWidth(3);
    data.h = data.components->GetAverageHeight(3);
    data.map = std::make_unique<CFlexTextLineMap>(data.w, data.h);

    if (info->GetTextType() == QStringLiteral("drop-capital")) {
        SmartPtr<CFlexTextLine> line(new CFlexTextLine(data.w, data.h, m_Segmenter));
        for (int i = 0; i < data.components->GetCcCount(); ++i)
            line->AddComponent(data.components->GetCC(i), true);
        data.map->AddLine(line);
        Progress(0.7);
    } else {
        CSegmenter::Debug("  %d components\n", data.components->GetCcCount());
        const int filtered = FilterNoise(data.components._UnsafeGetConventionalPointer());
        if (filtered > 0)
            CSegmenter::Debug("  Filtered %d noise components\n", filtered);
        if (Stopped())
            return;
        // The edges are found before the components too tall for a line go, as these may be
        // pieces of an edge.
        const double tallLimit = TALL_HEIGHTS * data.h;
        data.measures = MeasureText(*data.components._UnsafeGetConventionalPointer(), tallLimit);
        // The region's part of the image, in the frame.
        const CSides sides{std::max(data.outline->GetBBX1(), 0),
                           std::max(data.outline->GetBBY1(), 0),
                           std::min(data.outline->GetBBX2(), data.image->GetWidth() - 1),
                           std::min(data.outline->GetBBY2(), data.image->GetHeight() - 1)};
        const bool filter = !m_Segmenter->IsNoiseFilterOnly();
        const int nonText =
            filter ? RemoveNonTextComponents(*data.components._UnsafeGetConventionalPointer(),
                                             data.measures, TALL_HEIGHTS, tallLimit, sides)
                   : 0;
        if (nonText > 0)
            CSegmenter::Debug("  Removed %d components that cannot be text\n", nonText);
        const int tall = filter ? RemoveTallComponents(data) : 0;
        if (tall > 0)
            CSegmenter::Debug("  Removed %d components too tall for a text line\n", tall);
        if (Stopped())
            return;

        Cluster(data);
        Progress(0.5);
        if (Stopped())
            return;

        Split(data);
        Progress(0.1);
        if (Stopped())
            return;

        AttachNoiseLines(data);
        Progress(0.1);
        if (Stopped())
            return;

        AttachDotsAndCommas(data);
        if (Stopped())
            return;
        const int joined = JoinContainedLines(data);
        if (joined > 0)
            CSegmenter::Debug("  Joined %d lines lying within wider lines\n", joined);
        if (Stopped())
            return;
        const int dropped = filter ? RemoveLinesWithoutText(data) : 0;
        if (dropped > 0)
            CSegmenter::Debug("  Dropped %d lines that are no text\n", dropped);
        // Judged already: their strokes may be solid as a blob's.
        AddLargeLetters(data);
        Progress(0.1);
    }
    if (Stopped())
        return;
    CreateTextLines(data, info);
    SetSuccess(true);
}

int CHybridTextLineSegmenterWorker::FilterNoise(CConnectedComponents* components)
{
    components->FindNearestNeighbours(4);
    std::vector<int> noise;
    for (int i = 0; i < components->GetCcCount(); ++i) {
        const CConnectedComponent* c = components->GetCC(i);
        if (c->GetArea() > 3)
            continue;
        bool keep = false;
        for (int k = 0; k < 4 && k < c->GetNeighbourCount(); ++k) {
            const CConnectedComponent* neighbour = c->GetNeighbour(k);
            if (neighbour == nullptr || neighbour->GetArea() <= 3)
                continue;
            keep = CExtraMath::DistanceTwoPoints(c->GetCenterX(), c->GetCenterY(),
                                                 neighbour->GetCenterX(), neighbour->GetCenterY())
                   < 15.0;
            break;
        }
        if (!keep)
            noise.push_back(i);
    }
    for (auto it = noise.rbegin(); it != noise.rend(); ++it)
        components->DeleteCC(*it);
    return int(noise.size());
}

int CHybridTextLineSegmenterWorker::RemoveTallComponents(CRunData& data)
{
    // Such a component would gather every line beside it: a short segment within its rows
    // scores half a match, and the score tolerates horizontal distances in proportion to the
    // segments' heights, so a page-tall edge reaches across the page.
    CConnectedComponents& components = *data.components._UnsafeGetConventionalPointer();
    const double limit = TALL_HEIGHTS * data.h;
    int removed = 0;
    for (int i = components.GetCcCount() - 1; i >= 0; --i) {
        CConnectedComponent* c = components.GetCC(i);
        if (!(c->GetHeight() > limit))
            continue;
        if (IsLargeLetter(*c, components, data.measures)) {
            data.largeLetters.push_back(c);
        } else {
            components.DeleteCC(i);
            ++removed;
        }
    }
    return removed;
}

void CHybridTextLineSegmenterWorker::AddLargeLetters(CRunData& data)
{
    for (CConnectedComponent* letter : data.largeLetters)
        data.map->AddLine(SingleLine(*data.map, letter, m_Segmenter));
}

void CHybridTextLineSegmenterWorker::Cluster(CRunData& data)
{
    CConnectedComponents& components = *data.components._UnsafeGetConventionalPointer();
    const int count = components.GetCcCount();
    // A gutter is far wider than the space between words, which stays below a letter's height.
    data.gaps = std::make_unique<CColumnGaps>(*data.image, data.outline->GetBBX1(),
                                              data.outline->GetBBY1(), data.outline->GetBBX2(),
                                              data.outline->GetBBY2(), GAP_HEIGHTS * data.h);
    // One clustering on this thread: with the score's index it is a small part of the region's
    // work, and clustering two halves apart and then joining them can merge differently.
    data.smallText = std::make_unique<CSmallTextLines>(components, data.measures);
    for (int i = 0; i < count; ++i) {
        CConnectedComponent* c = components.GetCC(i);
        if (std::find(data.largeLetters.begin(), data.largeLetters.end(), c)
            == data.largeLetters.end())
            data.map->AddLine(SingleLine(*data.map, c, m_Segmenter));
    }
    CFlexLineClusterAlgorithm clustering(data.map.get(), m_Segmenter);
    clustering.SetColumnGaps(data.gaps.get());
    clustering.SetSmallTextLines(data.smallText.get());
    clustering.Run();
}

void CHybridTextLineSegmenterWorker::Split(CRunData& data)
{
    m_WhitespaceCoeff = m_Segmenter->GetParamProjectionWhitespaceCoeff();
    m_TextCoeff = m_Segmenter->GetParamProjectionTextCoeff();
    m_MinWhitespaceHeightCoeff = m_Segmenter->GetParamProjectionMinWhitespaceHeightCoeff();
    const int passes = m_Segmenter->GetParamSplitIterations();
    const int minCount = m_Segmenter->GetParamMinComponentCountForSplit();
    const double undersegmentation = m_Segmenter->GetParamUndersegmentationCoeff();
    CFlexTextLineMap& map = *data.map;
    for (int pass = 0; pass < passes; ++pass) {
        if (pass > 0) {
            CSegmenter::Debug("    Adjusted split parameters\n");
            CSegmenter::Debug("      ProjectionWhitespaceThreshold = %f\n", m_WhitespaceCoeff);
            CSegmenter::Debug("      ProjectionMinWithespaceHeight = %f\n",
                              m_MinWhitespaceHeightCoeff);
        }
        bool found = false;
        std::vector<SmartPtr<CFlexTextLine>> setAside;
        for (int i = 0; i < map.GetLineCount();) {
            if (Stopped())
                return;
            SmartPtr<CFlexTextLine> line = map.GetLine(i);
            if (line->GetComponentCount() <= minCount
                || !(line->GetAverageSegmentHeight() * undersegmentation
                     > line->GetAverageComponentHeight())) {
                ++i;
                continue;
            }
            found = true;
            CSegmenter::Debug("Found undersegmented line\n");
            std::vector<SmartPtr<CFlexTextLine>> parts =
                SplitLine(data, *line._UnsafeGetConventionalPointer());
            if (parts.empty()) {
                CSegmenter::Debug("  Could not split\n");
                ++i;
                continue;
            }
            map.RemoveLine(i);
            setAside.insert(setAside.end(), parts.begin(), parts.end());
            CSegmenter::Debug("  Split into %d new lines\n", int(parts.size()));
        }
        for (const SmartPtr<CFlexTextLine>& part : setAside)
            map.AddLine(part);
        if (!found)
            break;
        m_WhitespaceCoeff *= 1.2;
        m_MinWhitespaceHeightCoeff *= 0.8;
    }
}

std::vector<SmartPtr<CFlexTextLine>> CHybridTextLineSegmenterWorker::SplitLine(CRunData& data,
                                                                               CFlexTextLine& line)
{
    const double averageHeight = line.GetAverageComponentHeight();
    const double large = averageHeight * m_Segmenter->GetParamSplitComponentCoeff();
    std::vector<CConnectedComponent*> original;
    for (int i = 0; i < line.GetComponentCount(); ++i)
        original.push_back(line.GetComponent(i));

    bool piecesMade = false;
    for (CConnectedComponent* c : original) {
        if (!(c->GetHeight() > large))
            continue;
        int index = 0;
        while (line.GetComponent(index) != c)
            ++index;
        CSegmenter::Debug("    large component %d\n", index);
        std::vector<int> points = FindSplitPoints(*c, line, *data.image, *data.outline);
        if (points.empty())
            continue;
        CSegmenter::Debug("      found %d split points\n", int(points.size()));
        std::vector<int> bounds;
        bounds.push_back(c->GetY1());
        for (int p : points) {
            bounds.push_back(p);
            bounds.push_back(p + 1);
        }
        bounds.push_back(c->GetY2());
        for (std::size_t r = 0; r + 1 < bounds.size(); r += 2) {
            const int top = bounds[r];
            const int bottom = bounds[r + 1];
            if (bottom <= top)
                continue;
            auto piece = std::make_unique<CConnectedComponent>();
            for (int k = 0; k < c->GetRunCount(); ++k) {
                const CRun* run = c->GetRun(k);
                if (run->GetY() < top || run->GetY() > bottom)
                    continue;
                auto copy = std::make_unique<CRun>();
                copy->Create(run->GetY(), run->GetX1(), run->GetX2());
                piece->AddRun(copy.get(), true);
                data.pieceRuns.push_back(std::move(copy));
            }
            if (piece->GetRunCount() == 0)
                continue;
            CConnectedComponent* added = piece.get();
            if (!data.components->AddCC(added))
                continue;
            piece.release();
            line.AddComponent(added, false);
            piecesMade = true;
        }
        line.RemoveComponent(index);
    }
    if (!piecesMade)
        return {};

    CSegmenter::Debug("    reprocessing components of line\n");
    CFlexTextLineMap map(data.map->GetAverageComponentWidthOfRegion(),
                         data.map->GetAverageComponentHeightOfRegion());
    for (int i = 0; i < line.GetComponentCount(); ++i)
        map.AddLine(SingleLine(map, line.GetComponent(i), m_Segmenter));
    CFlexLineClusterAlgorithm clustering(&map, m_Segmenter);
    clustering.SetColumnGaps(data.gaps.get());
    clustering.SetSmallTextLines(data.smallText.get());
    clustering.Run();
    if (map.GetLineCount() <= 1)
        return {};
    CSegmenter::Debug("      found %d new lines\n", map.GetLineCount());
    std::vector<SmartPtr<CFlexTextLine>> lines;
    for (int i = 0; i < map.GetLineCount(); ++i)
        lines.push_back(map.GetLine(i));
    return lines;
}

std::vector<int> CHybridTextLineSegmenterWorker::FindSplitPoints(
    const CConnectedComponent& component, CFlexTextLine& line, const COpenCvBiLevelImage& image,
    const CRegionPointList& outline) const
{
    const int w =
        int(line.GetAverageComponentWidth() * m_Segmenter->GetParamProjectionWidthCoeff());
    // The window stays within the region's box and the image.
    const int left = std::max({outline.GetBBX1(), component.GetX1() - w, 0});
    const int right = std::min({outline.GetBBX2(), component.GetX2() + w, image.GetWidth() - 1});
    const int top = component.GetY1();
    const int rows = component.GetY2() - top + 1;
    std::vector<int> counts(std::size_t(rows), 0);
    long long sum = 0;
    for (int r = 0; r < rows; ++r) {
        const int y = top + r;
        if (y < 0 || y >= image.GetHeight())
            continue;
        int count = 0;
        for (int x = left; x <= right; ++x) {
            if (image.IsBlack(x, y))
                ++count;
        }
        counts[std::size_t(r)] = count;
        sum += count;
    }
    const int mean = int(sum / rows);
    const int whitespace = int(mean * m_WhitespaceCoeff);
    const int text = int(mean * m_TextCoeff);
    const int minRun = int(line.GetAverageComponentHeight() * m_MinWhitespaceHeightCoeff);

    std::vector<int> points;
    int run = 0;
    int minimum = -1;
    for (int r = 0; r < rows; ++r) {
        const int count = counts[std::size_t(r)];
        if (count < whitespace) {
            ++run;
            if (minimum < 0 || count < counts[std::size_t(minimum)])
                minimum = r;
        }
        if (count > text || r == rows - 1) {
            // Without a whitespace row the run's minimum is the row just above the component.
            if (run >= minRun)
                points.push_back(top + minimum);
            run = 0;
            minimum = -1;
        }
    }
    std::sort(points.begin(), points.end());
    return points;
}

int CHybridTextLineSegmenterWorker::FindNearestLine(CFlexTextLineMap& map, int i, int lower,
                                                    int upper, double limit) const
{
    const SmartPtr<CFlexTextLine>& line = map.GetLine(i);
    double best = 9999999.9;
    int winner = -1;
    for (int k = 0; k < map.GetLineCount(); ++k) {
        if (k == i)
            continue;
        const SmartPtr<CFlexTextLine>& other = map.GetLine(k);
        if (other->GetTop() > lower || other->GetBottom() < upper)
            continue;
        // The bound rules out lines that could not beat the best or the limit.
        if (line->MinDistLowerBound(*other._UnsafeGetConventionalPointer())
            >= std::min(best, limit))
            continue;
        const double distance = line->CalculateMinDist(other);
        if (distance < best && distance < limit) {
            best = distance;
            winner = k;
        }
    }
    return winner;
}

void CHybridTextLineSegmenterWorker::AttachNoiseLines(CRunData& data)
{
    CFlexTextLineMap& map = *data.map;
    const double h = data.h;
    const double threshold = m_Segmenter->GetParamSmallComponentAreaThreshold();
    const double maxDist = m_Segmenter->GetParamMaxDotDistCoeff();
    for (int i = 0; i < map.GetLineCount() && !Stopped();) {
        SmartPtr<CFlexTextLine> line = map.GetLine(i);
        if (!(line->GetAverageComponentArea() < threshold)) {
            ++i;
            continue;
        }
        const int lower = int(line->GetBottom() + h);
        const int upper = int(line->GetTop() - h);
        const int winner = FindNearestLine(map, i, lower, upper, h * maxDist);
        if (winner >= 0) {
            const int r = map.MergeLines(i, winner);
            CSegmenter::Debug("  Merged 'noise' line with nearest neighbour\n");
            i = std::max(r - 1, 0) + 1;
        } else if (line->GetComponentCount() <= 4) {
            map.RemoveLine(i);
        } else {
            ++i;
        }
    }
}

void CHybridTextLineSegmenterWorker::AttachDotsAndCommas(CRunData& data)
{
    CFlexTextLineMap& map = *data.map;
    const double h = data.h;
    const double maxDist = m_Segmenter->GetParamMaxDotDistCoeff();
    const double dotHeight = m_Segmenter->GetParamDotHeightCoeff();
    const double heightDiff = m_Segmenter->GetParamDotLineHeightDiffCoeff();
    const double commaThreshold = m_Segmenter->GetParamMinMergeThreshold()
                                  * m_Segmenter->GetParamCommaMinMergeThresholdFact();
    for (int i = 0; i < map.GetLineCount() && !Stopped();) {
        SmartPtr<CFlexTextLine> line = map.GetLine(i);
        if (!(line->GetComponentCount() <= 2 || line->GetAverageSegmentHeight() < dotHeight * h)) {
            ++i;
            continue;
        }
        // Small text set apart from larger text is no dot or comma of it, nor is a mark far
        // beyond small text one of its.
        const auto tallEnough = [&](int k) {
            CFlexTextLine& other = *map.GetLine(k)._UnsafeGetConventionalPointer();
            return other.GetAverageComponentHeight() * heightDiff
                       > line->GetAverageComponentHeight()
                   && !data.smallText->Separate(*line._UnsafeGetConventionalPointer(), other)
                   && !data.smallText->FarFromSmallText(*line._UnsafeGetConventionalPointer(),
                                                        other);
        };
        const int lower = int(line->GetBottom() + maxDist * h);
        const int upper = int(line->GetTop() - maxDist * h);
        const int nearest = FindNearestLine(map, i, lower, upper, h * maxDist);
        if (nearest >= 0) {
            if (tallEnough(nearest)) {
                const int r = map.MergeLines(i, nearest);
                CSegmenter::Debug("  Merged line with nearest neighbour\n");
                i = std::max(r - 1, 0) + 1;
            } else {
                ++i;
            }
            continue;
        }
        double best = 0.0;
        int match = -1;
        for (int k = 0; k < map.GetLineCount(); ++k) {
            if (k == i)
                continue;
            const SmartPtr<CFlexTextLine>& other = map.GetLine(k);
            if (line->CannotMatch(*other._UnsafeGetConventionalPointer())
                || (data.gaps != nullptr
                    && data.gaps->Separate(*line._UnsafeGetConventionalPointer(),
                                           *other._UnsafeGetConventionalPointer())))
                continue;
            const double score = line->CalculateMatchScore(other);
            if (score > best && score > commaThreshold) {
                best = score;
                match = k;
            }
        }
        if (match >= 0 && tallEnough(match)) {
            const int r = map.MergeLines(i, match);
            CSegmenter::Debug("  Merged comma or similar object to line\n");
            i = std::max(r - 1, 0) + 1;
        } else {
            ++i;
        }
    }
}

int CHybridTextLineSegmenterWorker::JoinContainedLines(CRunData& data)
{
    CFlexTextLineMap& map = *data.map;
    const auto width = [](const CFlexTextLine& l) { return l.GetRight() - l.GetLeft() + 1; };
    int joined = 0;
    for (int i = map.GetLineCount() - 1; i >= 0 && !Stopped(); --i) {
        const CFlexTextLine& line = *map.GetLine(i)._UnsafeGetConventionalPointer();
        double best = CONTAINED_SHARE * double(width(line)) * line.GetHeight();
        int into = -1;
        for (int j = 0; j < map.GetLineCount(); ++j) {
            const CFlexTextLine& other = *map.GetLine(j)._UnsafeGetConventionalPointer();
            if (j == i || 2 * width(line) > width(other))
                continue;
            const int w = std::min(line.GetRight(), other.GetRight())
                          - std::max(line.GetLeft(), other.GetLeft()) + 1;
            const int h = std::min(line.GetBottom(), other.GetBottom())
                          - std::max(line.GetTop(), other.GetTop()) + 1;
            if (w > 0 && h > 0 && double(w) * h >= best) {
                best = double(w) * h;
                into = j;
            }
        }
        if (into >= 0) {
            map.MergeLines(i, into);
            ++joined;
        }
    }
    return joined;
}

int CHybridTextLineSegmenterWorker::RemoveLinesWithoutText(CRunData& data)
{
    const double least = TEXT_HEIGHT_SHARE * data.measures.textHeight;
    const double stroked = SPECK_STROKES * data.measures.strokeWidth;
    CFlexTextLineMap& map = *data.map;
    int dropped = 0;
    for (int i = map.GetLineCount() - 1; i >= 0; --i) {
        SmartPtr<CFlexTextLine> line = map.GetLine(i);
        // Blobs count for nothing: each piece of a dark border would keep its line; nor do
        // specks: the grit of a margin gathers into lines of many.
        int strokes = 0;
        bool text = false;
        for (int k = 0; k < line->GetComponentCount() && !text; ++k) {
            const CConnectedComponent* c = line->GetComponent(k);
            if (IsBlob(*c, data.measures.strokeWidth)
                || (c->GetHeight() < stroked && c->GetHeight() < least))
                continue;
            ++strokes;
            text = c->GetHeight() >= least;
        }
        text = text || strokes > FEW_COMPONENTS
               || data.smallText->HasSmallText(*line._UnsafeGetConventionalPointer())
               || data.smallText->HasPiecesOfWriting(*line._UnsafeGetConventionalPointer());
        text = text && MedianRun(line) >= THIN_STROKE_SHARE * data.measures.strokeWidth;
        if (!text) {
            map.RemoveLine(i);
            ++dropped;
        }
    }
    return dropped;
}

void CHybridTextLineSegmenterWorker::CreateTextLines(CRunData& data, CTextRegionInfo* info)
{
    std::unique_ptr<CRegionPointList> areaOutline(
        static_cast<CRegionPointList*>(data.outline->Clone()));
    CIntervalRepresentation area(areaOutline.get(), true);
    areaOutline.reset();

    CFlexTextLineMap& map = *data.map;
    CSegmenter::Debug("Creating final text lines (%d)", map.GetLineCount());
    std::vector<std::unique_ptr<CIntervalRepresentation>> madeLines;
    std::vector<CIntervalRepresentation*> madeAreas;
    std::vector<CTextLine*> added;
    for (int i = 0; i < map.GetLineCount(); ++i) {
        if (Stopped()) {
            // A stopped run leaves the region's lines as they were.
            SmartPtr<CSingleLock> deletion = m_Segmenter->LockDocument();
            for (CTextLine* textLine : added)
                info->DeleteTextLine(textLine, false);
            m_Segmenter->ReleaseDocument(deletion);
            CSegmenter::Debug("\n");
            return;
        }
        SmartPtr<CFlexTextLine> line = map.GetLine(i);
        SmartPtr<CSingleLock> lock = m_Segmenter->LockDocument();
        CTextLine* textLine = info->AddTextLine();
        m_Segmenter->ReleaseDocument(lock);

        // Borrowed components only, which the outline reads one by one: the set needs no rows.
        CConnectedComponents own;
        for (int k = 0; k < line->GetComponentCount(); ++k)
            own.AddCC(line->GetComponent(k));
        std::vector<CConnectedComponent*> excluded;
        for (int j = 0; j < map.GetLineCount(); ++j) {
            SmartPtr<CFlexTextLine> other = map.GetLine(j);
            if (j == i || !line->DoBoundingBoxesOverlap(other))
                continue;
            for (int k = 0; k < other->GetComponentCount(); ++k)
                excluded.push_back(other->GetComponent(k));
        }

        CRegionPointList* outline = textLine->GetCoords();
        if (outline == nullptr) {
            textLine->SetCoords(new CRegionPointList());
            outline = textLine->GetCoords();
        }
        outline->SetSynchronized(true);
        CComponentOutlineGenerator generator;
        const bool made = generator.Generate(&own, outline, &area, &excluded, &madeAreas, nullptr,
                                             100, 100, true, true, nullptr);
        if (made) {
            // Built from a copy in the frame: the representation simplifies the outline it is
            // given.
            std::unique_ptr<CRegionPointList> copy(
                static_cast<CRegionPointList*>(outline->Clone()));
            madeLines.push_back(std::make_unique<CIntervalRepresentation>(copy.get(), false));
            madeAreas.push_back(madeLines.back().get());
            // Onto the page before others may read the outline.
            outline->Move(data.left, data.top);
            outline->SetSynchronized(false);
            added.push_back(textLine);
        } else {
            SmartPtr<CSingleLock> deletion = m_Segmenter->LockDocument();
            info->DeleteTextLine(textLine, false);
            m_Segmenter->ReleaseDocument(deletion);
        }
        own.DeleteArrays(true);
        CSegmenter::Debug(".");
    }
    RemoveNestedTextLines(info);
    Progress(0.2);
    CSegmenter::Debug("\n");
}

void CHybridTextLineSegmenterWorker::RemoveNestedTextLines(CTextRegionInfo* info)
{
    std::vector<CTextLine*> nested;
    for (int i = 0; i < info->GetTextLineCount(); ++i) {
        CTextLine* line = info->GetTextLine(i);
        CRegionPointList* outline = line->GetCoords();
        if (outline == nullptr || outline->GetNoPoints() == 0)
            continue;
        outline->RecalculateBoundingBox();
        for (int j = 0; j < info->GetTextLineCount(); ++j) {
            CRegionPointList* other = j == i ? nullptr : info->GetTextLine(j)->GetCoords();
            if (other == nullptr || other->GetNoPoints() == 0)
                continue;
            other->RecalculateBoundingBox();
            // A point strictly inside lies within the box: most lines fail on the boxes.
            if (outline->GetBBX1() < other->GetBBX1() || outline->GetBBX2() > other->GetBBX2()
                || outline->GetBBY1() < other->GetBBY1() || outline->GetBBY2() > other->GetBBY2())
                continue;
            bool inside = true;
            for (const CRegionPoint* p = outline->GetHeadPoint(); p != nullptr && inside;
                 p = p->GetNextPoint())
                inside = other->IsPointInside(p->x, p->y, false);
            if (inside) {
                nested.push_back(line);
                break;
            }
        }
    }
    if (nested.empty())
        return;
    SmartPtr<CSingleLock> lock = m_Segmenter->LockDocument();
    for (CTextLine* line : nested)
        info->DeleteTextLine(line, false);
    m_Segmenter->ReleaseDocument(lock);
}

} // namespace Ostrel

/*
 * Builds one outline around a set of connected components with two pixel maps of the same size and
 * offset. The shorter overloads fill in defaults and end in the longest Generate, which paints the
 * runs into the smear map and has JoinBySmearing close the gaps. It then fills, cuts and trims the
 * area map and traces what is left. The smear map tells where the joined shape is, the area map
 * which pixels may be enclosed. m_LastError is the only state kept in the object, and it can hold
 * an error although the call returned true.
 */
#include "imaging/ComponentOutlineGenerator.h"

#include "foundation/Algorithm.h"
#include "geometry/CreateRegionFromPixelMap.h"
#include "geometry/RegionMap.h"
#include "geometry/RegionPointList.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/IntervalRepresentation.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

namespace Ostrel {

namespace {

// The component with the largest box area, the first of equal ones; null for an empty set.
CConnectedComponent* Largest(const CConnectedComponents& components)
{
    // The result points into the given collection, so callers keep that collection alive while
    // they compare its components with it.
    CConnectedComponent* largest = nullptr;
    for (int i = 0; i < components.GetCcCount(); ++i) {
        CConnectedComponent* c = components.GetCC(i);
        if (largest == nullptr || c->GetArea() > largest->GetArea())
            largest = c;
    }
    return largest;
}

// Clears the map under every run of the component (direct coordinates shifted by (dx, dy));
// pixels outside the map are skipped.
void ClearRuns(CRegionMap& map, const CConnectedComponent* component, int dx, int dy)
{
    for (int r = 0; r < component->GetRunCount(); ++r) {
        const CRun* run = component->GetRun(r);
        // The shift is added in 64 bits, so a run near the limits of int cannot wrap round into
        // the map.
        const std::int64_t y = std::int64_t(run->GetY()) + dy;
        if (y < 0 || y >= map.GetHeight())
            continue;
        // Both ends are clipped before the loop: a run from 3 to 9 with dx -5 becomes -2 to 4 and
        // clears columns 0 to 4. A run wholly outside gives x1 > x2 and clears nothing.
        const std::int64_t x1 = std::max<std::int64_t>(0, std::int64_t(run->GetX1()) + dx);
        const std::int64_t x2 =
            std::min<std::int64_t>(map.GetWidth() - 1, std::int64_t(run->GetX2()) + dx);
        for (std::int64_t x = x1; x <= x2; ++x)
            map.SetValueDirect(int(x), int(y), false);
    }
}

// Sets or clears the map over the intervals of one band, clipped to the map; the band and its
// x values are page coordinates.
void ApplyBand(CRegionMap& map, const CInterval& band, bool value)
{
    // The x values are read in pairs, both ends included. With values 10, 20, 30, 40 and a map
    // offset of 5, the direct columns 5 to 15 and 25 to 35 are written.
    const std::vector<int>& xs = band.GetXValues();
    const std::int64_t top =
        std::max<std::int64_t>(0, std::int64_t(band.GetTopY()) - map.GetOffsetY());
    const std::int64_t bottom = std::min<std::int64_t>(
        map.GetHeight() - 1, std::int64_t(band.GetBottomY()) - map.GetOffsetY());
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
        const std::int64_t x1 = std::max<std::int64_t>(0, std::int64_t(xs[i]) - map.GetOffsetX());
        const std::int64_t x2 =
            std::min<std::int64_t>(map.GetWidth() - 1, std::int64_t(xs[i + 1]) - map.GetOffsetX());
        for (std::int64_t y = top; y <= bottom; ++y)
            for (std::int64_t x = x1; x <= x2; ++x)
                map.SetValueDirect(int(x), int(y), value);
    }
}

// Gives -1 when the components could not be extracted, so that callers can tell a failure from an
// empty map, which gives 0.
int ComponentCount(const CRegionMap& map)
{
    std::unique_ptr<CConnectedComponents> components(map.ExtractComponents());
    return components ? components->GetCcCount() : -1;
}

} // namespace

bool CComponentOutlineGenerator::Generate(CConnectedComponents* components,
                                          CRegionPointList* outline, bool onOutline)
{
    return Generate(components, outline, nullptr, nullptr, 100, 100, onOutline, nullptr);
}

bool CComponentOutlineGenerator::Generate(CConnectedComponents* components,
                                          CRegionPointList* outline,
                                          const ComponentVector* excluded, bool onOutline)
{
    return Generate(components, outline, excluded, nullptr, 100, 100, onOutline, nullptr);
}

bool CComponentOutlineGenerator::Generate(CConnectedComponents* components,
                                          CRegionPointList* outline, CProgressMonitor* monitor,
                                          int smearStart, int smearIncrement, bool onOutline,
                                          CAlgorithm* stop)
{
    return Generate(components, outline, nullptr, monitor, smearStart, smearIncrement, onOutline,
                    stop);
}

// Derives the shrinking area from the outline's present points before the outline is replaced. The
// representation is owned here and lives until the full form returns, its second pass included;
// without points it stays null and the full form starts from a completely set area.
bool CComponentOutlineGenerator::Generate(CConnectedComponents* components,
                                          CRegionPointList* outline,
                                          const ComponentVector* excluded,
                                          CProgressMonitor* monitor, int smearStart,
                                          int smearIncrement, bool onOutline, CAlgorithm* stop)
{
    // Without components nothing is generated, so the outline is not made isothetic either.
    if (components == nullptr || components->GetCcCount() == 0) {
        m_LastError = ERROR_NO_CONNECTED_COMPONENTS;
        return false;
    }
    std::unique_ptr<CIntervalRepresentation> area;
    if (outline != nullptr && outline->GetNoPoints() > 0)
        area = std::make_unique<CIntervalRepresentation>(outline, true);
    return Generate(components, outline, area.get(), excluded, monitor, smearStart, smearIncrement,
                    onOutline, true, stop);
}

bool CComponentOutlineGenerator::Generate(CConnectedComponents* components,
                                          CRegionPointList* outline, CIntervalRepresentation* area,
                                          const ComponentVector* excluded,
                                          CProgressMonitor* monitor, int smearStart,
                                          int smearIncrement, bool onOutline,
                                          bool secondPassAllowed, CAlgorithm* stop)
{
    return Generate(components, outline, area, excluded, nullptr, monitor, smearStart,
                    smearIncrement, onOutline, secondPassAllowed, stop);
}

// The steps run in a fixed order on the two maps, with the stop signal polled between them. The
// old outline is left alone until the area map is final, so an early return before the trace costs
// the caller nothing.
bool CComponentOutlineGenerator::Generate(
    CConnectedComponents* components, CRegionPointList* outline, CIntervalRepresentation* area,
    const ComponentVector* excluded, const AreaVector* excludedAreas, CProgressMonitor* monitor,
    int smearStart, int smearIncrement, bool onOutline, bool secondPassAllowed, CAlgorithm* stop)
{
    const auto progress = [monitor](int value) {
        if (monitor != nullptr)
            monitor->SetProgress(value);
    };
    const auto stopped = [stop]() { return stop != nullptr && stop->HasStopSignal(); };

    // Reset first, so the error always belongs to this call. A null outline or a stop returns
    // false with ERROR_NONE, which means that the return value and the error have to be read
    // together.
    m_LastError = ERROR_NONE;
    if (components == nullptr || components->GetCcCount() == 0) {
        m_LastError = ERROR_NO_CONNECTED_COMPONENTS;
        return false;
    }
    if (outline == nullptr)
        return false;
    progress(10);
    if (stopped())
        return false;

    // The common box of all components. The extreme start values make the first component set all
    // four sides, and the check above guarantees that there is one.
    int x1 = INT_MAX;
    int y1 = INT_MAX;
    int x2 = INT_MIN;
    int y2 = INT_MIN;
    for (int i = 0; i < components->GetCcCount(); ++i) {
        const CConnectedComponent* c = components->GetCC(i);
        x1 = std::min(x1, c->GetX1());
        y1 = std::min(y1, c->GetY1());
        x2 = std::max(x2, c->GetX2());
        y2 = std::max(y2, c->GetY2());
    }
    progress(15);
    if (stopped())
        return false;

    // Both ends of the box count, so columns 10 to 19 give a width of 10. The sizes are computed
    // in 64 bits and checked before they are narrowed to int for Create.
    const std::int64_t width = std::int64_t(x2) - x1 + 1;
    const std::int64_t height = std::int64_t(y2) - y1 + 1;
    if (!CRegionMap::IsSizeAllowed(width, height))
        return false;
    CRegionMap smear;
    CRegionMap areaMap;
    // Both maps get the same size and the same offset. RemoveBackground and FillArea depend on
    // this when they use one pair of direct coordinates for both maps.
    if (!smear.Create(int(width), int(height), x1, y1)
        || !areaMap.Create(int(width), int(height), x1, y1))
        return false;
    smear.SetAll(false);
    // The whole box may be enclosed only when there is neither an outline with points nor an area;
    // otherwise the map starts empty and FillArea sets what is allowed.
    areaMap.SetAll(outline->GetNoPoints() == 0 && area == nullptr);
    for (int i = 0; i < components->GetCcCount(); ++i) {
        const CConnectedComponent* c = components->GetCC(i);
        for (int r = 0; r < c->GetRunCount(); ++r) {
            const CRun* run = c->GetRun(r);
            // Runs hold page coordinates, so they are written through the offset; the later steps
            // use direct coordinates that start at 0.
            for (int x = run->GetX1(); x <= run->GetX2(); ++x)
                smear.SetValueOffset(x, run->GetY(), true);
        }
    }
    progress(20);
    if (stopped())
        return false;

    bool joined = false;
    bool directed = false;
    if (!JoinBySmearing(smear, smearStart, smearIncrement, joined, directed))
        return false;
    if (stopped())
        return false;

    // Keeps only the largest part of the shape and goes on. The error stays set while the call may
    // still return true, so a caller that needs every component enclosed has to look at
    // GetLastError as well.
    if (!joined) {
        m_LastError = ERROR_SMEARING_NOT_SUCCESSFUL;
        // These parts come from the map itself and are already in direct coordinates, hence the
        // shift of 0.
        std::unique_ptr<CConnectedComponents> parts(smear.ExtractComponents());
        if (!parts)
            return false;
        const CConnectedComponent* largest = Largest(*parts);
        for (int i = 0; i < parts->GetCcCount(); ++i)
            if (parts->GetCC(i) != largest)
                ClearRuns(smear, parts->GetCC(i), 0, 0);
    }
    progress(25);
    if (stopped())
        return false;

    if (area != nullptr)
        FillArea(areaMap, smear, area, outline, onOutline, monitor);
    if (stopped())
        return false;
    // Cutting follows filling, since a fill would set the cut pixels again. It comes before the
    // background is removed because that step also spreads from pixels unset here.
    CutExcluded(areaMap, excluded, excludedAreas);
    progress(45);
    if (stopped())
        return false;

    RemoveBackground(areaMap, smear);
    progress(46);
    if (stopped())
        return false;

    bool secondPass = false;
    // Smearing towards the largest part stops counting after its first success, so other parts may
    // still stand apart. Their pixels are taken out of the area, which leaves one shape to trace.
    if (directed) {
        std::unique_ptr<CConnectedComponents> parts(smear.ExtractComponents());
        if (!parts)
            return false;
        if (parts->GetCcCount() >= 2) {
            const CConnectedComponent* largest = Largest(*parts);
            for (int i = 0; i < parts->GetCcCount(); ++i)
                if (parts->GetCC(i) != largest)
                    ClearRuns(areaMap, parts->GetCC(i), 0, 0);
            secondPass = true;
        }
    }
    if (stopped())
        return false;
    progress(87);

    // The trace writes into the caller's outline, so the old points are copied first and can be
    // put back if the trace finds no usable shape.
    std::unique_ptr<CPointList> previous(outline->Clone());
    outline->DeletePoints();
    CCreateRegionFromPixelMap(&areaMap, outline, 0, 0).Run();
    if (stopped())
        return false;
    progress(95);

    // Fewer than two points enclose nothing. The former points return, and the outline is still
    // marked as not synchronized because its points were deleted and copied back.
    if (outline->GetNoPoints() < 2) {
        outline->CopyPoints(previous.get());
        outline->SetSynchronized(false);
        return false;
    }
    outline->SetBBOutdated();
    progress(100);
    outline->SetSynchronized(false);

    // Outlines again just the components that lie entirely inside the first result. Passing false
    // for secondPassAllowed limits the recursion to one level. The result is ignored: if the
    // second trace yields fewer than two points, it restores the first outline itself, so the call
    // has succeeded either way. The separate generator also keeps its error out of m_LastError.
    if (secondPass && secondPassAllowed) {
        CConnectedComponents inside;
        if (inside.CreateSubSet(components, outline, 0, true)) {
            CComponentOutlineGenerator second;
            second.Generate(&inside, outline, area, excluded, nullptr, nullptr, smearStart,
                            smearIncrement, onOutline, false, nullptr);
        }
    }
    return true;
}

// Works in two stages on the same map, so the smears add up. The first treats the whole map alike
// with a growing threshold; the second, reached only when several parts remain, aims each of them
// at the largest. A true return means only that no extraction failed; whether the parts met is
// told by joined.
bool CComponentOutlineGenerator::JoinBySmearing(CRegionMap& smear, int smearStart,
                                                int smearIncrement, bool& joined, bool& directed)
{
    // A threshold that never grows would never reach the limit.
    const int increment = std::max(1, smearIncrement);
    const int longerSide = std::max(smear.GetWidth(), smear.GetHeight());

    // With start 100, increment 100 and a longer side of 250, thresholds 100 and 200 are tried and
    // 300 ends the loop. The first round runs even when the start value exceeds the side. The
    // 64-bit type lets the sum grow past INT_MAX, and the gap is clamped for the call.
    std::int64_t threshold = smearStart;
    do {
        const int gap = int(std::min<std::int64_t>(threshold, INT_MAX));
        smear.Smear(gap, CRegionMap::SMEAR_VERTICAL, true);
        smear.Smear(gap, CRegionMap::SMEAR_HORIZONTAL, true);
        smear.Smear(gap, CRegionMap::SMEAR_VERTICAL, true);
        const int count = ComponentCount(smear);
        if (count < 0)
            return false;
        // An empty map counts as joined too, so the second stage always has at least two parts to
        // work with.
        if (count <= 1) {
            joined = true;
            return true;
        }
        threshold += increment;
    } while (threshold < longerSide);

    // A snapshot of the parts. The smears below change the map but not these components, so c and
    // largest keep the shapes they had before the directed stage.
    std::unique_ptr<CConnectedComponents> parts(smear.ExtractComponents());
    if (!parts)
        return false;
    const CConnectedComponent* largest = Largest(*parts);
    int countBefore = parts->GetCcCount();
    // One increment beyond the longer side: with side 250, start 100 and increment 100 the limit
    // is 350, so each part is tried with 100, 200 and 300.
    const std::int64_t limit = std::int64_t(longerSide) + increment;
    for (int i = 0; i < parts->GetCcCount(); ++i) {
        const CConnectedComponent* c = parts->GetCC(i);
        if (c == largest)
            continue;
        // Once one part has been joined, each remaining one gets a single smear with the start
        // value and no count. Generate therefore looks for leftover parts when directed is set.
        if (joined) {
            smear.Smear(smearStart, c, largest);
            continue;
        }
        std::int64_t value = smearStart;
        do {
            smear.Smear(int(std::min<std::int64_t>(value, INT_MAX)), c, largest);
            const int count = ComponentCount(smear);
            if (count < 0)
                return false;
            // A drop in the number of components is the sign that a gap was closed. The count is
            // carried over to the next part, because the map keeps what earlier smears added.
            if (count < countBefore)
                joined = true;
            else
                value += increment;
            countBefore = count;
        } while (value < limit && !joined);
    }
    directed = true;
    return true;
}

void CComponentOutlineGenerator::FillArea(CRegionMap& area, const CRegionMap& smear,
                                          CIntervalRepresentation* representation,
                                          const CRegionPointList* outline, bool onOutline,
                                          CProgressMonitor* monitor)
{
    // Without outline points the point test has nothing to go by, so in broken bands the pixels of
    // the smeared shape count as inside.
    const bool noPoints = outline->GetNoPoints() == 0;
    // A band with an odd number of x values is broken; its rows are tested pixel by pixel
    // against the outline, every other band is filled from its intervals.
    for (int i = 0; i < representation->GetIntervalCount(); ++i) {
        const CInterval& band = *representation->GetInterval(i);
        if (band.GetXValues().size() % 2 == 0) {
            ApplyBand(area, band, true);
            continue;
        }
        // Band rows are page coordinates; they are shifted to map rows and clipped, so a band that
        // misses the map runs no loop.
        const int top = std::max(0, band.GetTopY() - area.GetOffsetY());
        const int bottom = std::min(area.GetHeight() - 1, band.GetBottomY() - area.GetOffsetY());
        for (int y = top; y <= bottom; ++y) {
            for (int x = 0; x < area.GetWidth(); ++x) {
                const int pageX = x + area.GetOffsetX();
                const int pageY = y + area.GetOffsetY();
                if ((noPoints && smear.GetValueDirect(x, y))
                    || outline->IsPointInside(pageX, pageY, onOutline))
                    area.SetValueDirect(x, y, true);
            }
            // Maps the row to the range 25 to 44, below the 45 that Generate reports next: row 50
            // of 100 gives 25 + 1000 / 100 = 35.
            if (monitor != nullptr)
                monitor->SetProgress(25 + 20 * y / std::max(1, area.GetHeight()));
        }
    }
}

void CComponentOutlineGenerator::CutExcluded(CRegionMap& area, const ComponentVector* excluded,
                                             const AreaVector* excludedAreas)
{
    // The last column and row of the map in page coordinates, both included: offset 10 and width 5
    // give 14.
    const int boxX2 = area.GetOffsetX() + area.GetWidth() - 1;
    const int boxY2 = area.GetOffsetY() + area.GetHeight() - 1;
    if (excluded != nullptr) {
        for (const CConnectedComponent* c : *excluded) {
            // The box test passes over components that cannot touch the map without walking their
            // runs.
            if (c == nullptr || c->GetX2() < area.GetOffsetX() || c->GetX1() > boxX2
                || c->GetY2() < area.GetOffsetY() || c->GetY1() > boxY2)
                continue;
            // The negative offset turns the page coordinates of the runs into direct ones.
            ClearRuns(area, c, -area.GetOffsetX(), -area.GetOffsetY());
        }
    }
    if (excludedAreas != nullptr) {
        for (CIntervalRepresentation* representation : *excludedAreas) {
            if (representation == nullptr)
                continue;
            for (int i = 0; i < representation->GetIntervalCount(); ++i) {
                const CInterval& band = *representation->GetInterval(i);
                // A band with an odd number of x values ends the work on this area; the bands
                // before it stay cut.
                if (band.GetXValues().size() % 2 != 0)
                    break;
                ApplyBand(area, band, false);
            }
        }
    }
}

void CComponentOutlineGenerator::RemoveBackground(CRegionMap& area, const CRegionMap& smear)
{
    const int width = area.GetWidth();
    const int height = area.GetHeight();
    // From the border in: each column down to its first and up from its last shape pixel, then
    // each row the same from both sides; a line without shape pixels is cleared whole.
    for (int x = 0; x < width; ++x) {
        // With shape pixels in rows 3 to 6 of a height of 10, the first loop clears rows 0 to 2
        // and the second rows 9 down to 7. In a column without shape pixels y ends at the height,
        // so the second loop does not run.
        int y = 0;
        for (; y < height && !smear.GetValueDirect(x, y); ++y)
            area.SetValueDirect(x, y, false);
        for (int b = height - 1; b > y && !smear.GetValueDirect(x, b); --b)
            area.SetValueDirect(x, b, false);
    }
    for (int y = 0; y < height; ++y) {
        int x = 0;
        for (; x < width && !smear.GetValueDirect(x, y); ++x)
            area.SetValueDirect(x, y, false);
        for (int r = width - 1; r > x && !smear.GetValueDirect(r, y); --r)
            area.SetValueDirect(r, y, false);
    }

    // Every area pixel outside the shape that touches an unset pixel is cleared, and so on from
    // it: one flood from all unset pixels reaches the same fixed point as repeated passes.
    const auto removable = [&](int x, int y) {
        return area.GetValueDirect(x, y) && !smear.GetValueDirect(x, y);
    };
    // An explicit stack takes the place of recursion, so a large background cannot exhaust the
    // call stack.
    std::vector<std::int64_t> pending;
    const auto spread = [&](int x, int y) {
        const int nx[4] = {x, x + 1, x, x - 1};
        const int ny[4] = {y - 1, y, y + 1, y};
        for (int n = 0; n < 4; ++n) {
            if (nx[n] < 0 || ny[n] < 0 || nx[n] >= width || ny[n] >= height
                || !removable(nx[n], ny[n]))
                continue;
            // Clearing before pushing makes the pixel no longer removable, so each pixel enters
            // the stack at most once and the flood ends.
            area.SetValueDirect(nx[n], ny[n], false);
            // One number holds both coordinates: with width 100, column 7 of row 3 is 307, and 307
            // % 100 and 307 / 100 give them back.
            pending.push_back(std::int64_t(ny[n]) * width + nx[n]);
        }
    };
    // Starts from pixels that were never set as well as from those cleared above. Set pixels
    // enclosed by the shape that no unset pixel reaches through its four neighbours survive, so
    // such holes stay part of the outlined area.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (!area.GetValueDirect(x, y))
                spread(x, y);
    while (!pending.empty()) {
        const std::int64_t index = pending.back();
        pending.pop_back();
        spread(int(index % width), int(index / width));
    }
}

bool CComponentOutlineGenerator::GenerateSubset(CConnectedComponents* all,
                                                CRegionPointList* outline, bool entirelyInside)
{
    return GenerateSubset(all, outline, nullptr, 100, 100, entirelyInside, nullptr);
}

// Selects the components first and then shrinks the same outline around them. The subset is local
// and only has to live until Generate returns, as the components are borrowed there.
bool CComponentOutlineGenerator::GenerateSubset(CConnectedComponents* all,
                                                CRegionPointList* outline,
                                                CProgressMonitor* monitor, int smearStart,
                                                int smearIncrement, bool entirelyInside,
                                                CAlgorithm* stop)
{
    if (outline == nullptr)
        return false;
    // This changes the caller's outline before the selection, so it stays isothetic even when no
    // component is found and the call fails.
    if (outline->GetNoPoints() > 2)
        outline->ConvertToIsothetic(true);
    CConnectedComponents subset;
    if (all == nullptr || !subset.CreateSubSet(all, outline, 1, entirelyInside)) {
        m_LastError = ERROR_NO_CONNECTED_COMPONENTS;
        return false;
    }
    return Generate(&subset, outline, nullptr, monitor, smearStart, smearIncrement, true, stop);
}

} // namespace Ostrel

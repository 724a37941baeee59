/*
 * Computes one outline around several region outlines by way of a pixel map. CalculateOutline
 * draws copies of the input outlines into the map, smears it until Count finds a single component,
 * and failing that joins the parts one at a time to the one picked by Largest. It then cuts away
 * the objects to keep clear and what lies beyond the bounding outline, reduces the map to its
 * largest part, fills the holes and walks round the border pixels to get the polygon. Each stage
 * works on the map left by the one before, so their order decides the result.
 */
#pragma once
// A slow, plainly written outline calculation of the text region merger, step by step as the
// behaviour is defined: a full component extraction after every smear, every outline converted
// with loop removal, holes filled by repeated passes over the whole map until nothing changes.
// The tests compare the fast CTextRegionMerger::CalculateOutline with it, and the benchmark
// times both. No monitor, no stop signal.

#include "analysis/TextRegionMerger.h"
#include "geometry/ImageLimits.h"
#include "geometry/RegionMap.h"
#include "geometry/RegionPointList.h"
#include "imaging/ConnectedComponents.h"
#include "layout/Region.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

namespace Ostrel::MergerReference {

inline int Count(const CRegionMap& map)
{
    std::unique_ptr<CConnectedComponents> components(map.ExtractComponents());
    return components->GetCcCount();
}

// Returns the index, not the component. The strict comparison lets the lowest index win a tie:
// areas 40, 70, 70 give 1. The result is 0 even for an empty set, so callers must know that there
// is a component before they use it.
inline int Largest(const CConnectedComponents& components)
{
    int largest = 0;
    for (int i = 1; i < components.GetCcCount(); ++i) {
        if (components.GetCC(i)->GetArea() > components.GetCC(largest)->GetArea())
            largest = i;
    }
    return largest;
}

// Null means failure, with the reason in errorCode. ERRORCODE_COULD_NOT_CONNECT_ALL_REGIONS is
// different: an outline still comes back, that of the largest part. A single valid outline is
// cloned unchanged and errorCode keeps the value the caller gave it.
inline std::unique_ptr<CRegionPointList>
CalculateOutline(const std::vector<CRegionPointList*>& outlines, int startDistance, int increment,
                 const std::vector<CRegion*>* keepClear, CRegionPointList* bounding, int& errorCode)
{
    if (outlines.size() == 1) {
        if (outlines[0] == nullptr || outlines[0]->GetNoPoints() == 0) {
            errorCode = CTextRegionMerger::ERRORCODE_INVALID_INPUT_DATA;
            return nullptr;
        }
        return std::unique_ptr<CRegionPointList>(
            static_cast<CRegionPointList*>(outlines[0]->Clone()));
    }
    errorCode = CTextRegionMerger::ERRORCODE_NO_ERROR;

    std::vector<std::unique_ptr<CRegionPointList>> copies;
    for (CRegionPointList* outline : outlines) {
        if (outline == nullptr)
            continue;
        // The conversion rewrites the points in place, so it runs on clones and the caller's
        // outlines stay as they are.
        copies.emplace_back(static_cast<CRegionPointList*>(outline->Clone()));
        copies.back()->ConvertToIsothetic(true);
    }
    std::int64_t minX = INT_MAX, minY = INT_MAX, maxX = 0, maxY = 0;
    bool anyPoint = false;
    for (const auto& copy : copies) {
        for (CRegionPoint* p = copy->GetHeadPoint(); p != nullptr; p = p->GetNextPoint()) {
            minX = std::min<std::int64_t>(minX, p->x);
            minY = std::min<std::int64_t>(minY, p->y);
            maxX = std::max<std::int64_t>(maxX, p->x);
            maxY = std::max<std::int64_t>(maxY, p->y);
            anyPoint = true;
        }
    }
    // Both end pixels belong to the box: x from 10 to 390 makes a width of 381. The 64-bit type
    // keeps the difference of two extreme int coordinates from overflowing before the size check
    // sees it.
    const std::int64_t width = maxX - minX + 1;
    const std::int64_t height = maxY - minY + 1;
    if (!anyPoint || !IsImageSizeSane(width, height)) {
        errorCode = CTextRegionMerger::ERRORCODE_INVALID_INPUT_DATA;
        return nullptr;
    }

    CRegionMap map;
    map.Create(int(width), int(height), int(minX), int(minY));
    map.SetAll(false);
    for (const auto& copy : copies) {
        if (copy->GetNoPoints() == 0)
            continue;
        // With objects to keep clear the regions go in filled. Otherwise their border lines are
        // enough, because the hole filling further down closes the interior.
        if (keepClear != nullptr && !keepClear->empty()) {
            CTextRegionMerger::FillRegionIntoMap(copy.get(), &map, true);
            continue;
        }
        for (CRegionPoint* p = copy->GetHeadPoint(); p != nullptr; p = p->GetNextPoint()) {
            CRegionPoint* q = p->GetNextPoint(true);
            // After the isothetic conversion each edge is horizontal or vertical, so equal x means
            // a vertical edge. GetNextPoint(true) leads from the last point back to the head,
            // which draws the closing edge too.
            if (p->x == q->x) {
                for (int y = std::min(p->y, q->y); y <= std::max(p->y, q->y); ++y)
                    map.SetValueOffset(p->x, y, true);
            } else {
                for (int x = std::min(p->x, q->x); x <= std::max(p->x, q->x); ++x)
                    map.SetValueOffset(x, p->y, true);
            }
        }
    }

    const int longer = int(std::max(width, height));
    int distance = startDistance;
    bool connected = false;
    int count = 0;
    // The smears add up, each working on the map the last one left. With a start of 10 and an
    // increment of 5 the distances are 10, 15, 20 and so on, below the longer side of the map. The
    // body runs at least once, and an increment of 0 means exactly once.
    do {
        map.Smear(distance, CRegionMap::SMEAR_VERTICAL, true);
        map.Smear(distance, CRegionMap::SMEAR_HORIZONTAL, true);
        count = Count(map);
        if (count < 2)
            connected = true;
        else
            distance += increment;
    } while (distance < longer && !connected && increment > 0);

    if (!connected) {
        std::unique_ptr<CConnectedComponents> parts(map.ExtractComponents());
        const int largest = Largest(*parts);
        // The parts were extracted before this loop, so the indices and the largest one stay fixed
        // while the map changes. The distance starts over for each part, and a drop in the
        // component count against the previous state shows that something was joined.
        for (int i = 0; i < parts->GetCcCount(); ++i) {
            if (i == largest)
                continue;
            int d = startDistance;
            int now = count;
            do {
                map.Smear(d, parts->GetCC(i), parts->GetCC(largest));
                now = Count(map);
                if (now < count)
                    connected = true;
                else
                    d += increment;
            } while (d < longer && !connected && increment > 0);
            count = now;
        }
    }

    // The cuts come after the smearing, which may have spread over these objects. They can split
    // the area or leave nothing of it, so the components are extracted again below.
    if (keepClear != nullptr) {
        for (CRegion* object : *keepClear) {
            if (object->GetCoords() == nullptr || object->GetCoords()->GetNoPoints() == 0)
                continue;
            std::unique_ptr<CRegionPointList> copy(
                static_cast<CRegionPointList*>(object->GetCoords()->Clone()));
            copy->ConvertToIsothetic(true);
            CTextRegionMerger::FillRegionIntoMap(copy.get(), &map, false);
        }
    }
    if (bounding != nullptr) {
        std::unique_ptr<CRegionPointList> copy(static_cast<CRegionPointList*>(bounding->Clone()));
        copy->ConvertToIsothetic(true);
        CTextRegionMerger::InverseFillRegionIntoMap(copy.get(), &map, false);
    }

    {
        std::unique_ptr<CConnectedComponents> parts(map.ExtractComponents());
        if (parts->GetCcCount() == 0) {
            errorCode = CTextRegionMerger::ERRORCODE_INVALID_INPUT_DATA;
            return nullptr;
        }
        if (parts->GetCcCount() >= 2) {
            errorCode = CTextRegionMerger::ERRORCODE_COULD_NOT_CONNECT_ALL_REGIONS;
            const int largest = Largest(*parts);
            for (int i = 0; i < parts->GetCcCount(); ++i) {
                if (i == largest)
                    continue;
                for (int r = 0; r < parts->GetCC(i)->GetRunCount(); ++r) {
                    const CRun* run = parts->GetCC(i)->GetRun(r);
                    for (int x = run->GetX1(); x <= run->GetX2(); ++x)
                        map.SetValueDirect(x, run->GetY(), false);
                }
            }
        }
    }

    const int w = map.GetWidth();
    const int h = map.GetHeight();
    CRegionMap filled;
    filled.Create(w, h, map.GetOffsetX(), map.GetOffsetY());
    // Everything starts as filled except the unset pixels on the map's edge. From there the
    // background spreads to its four direct neighbours, and unset pixels it can't reach are holes
    // that stay filled. A diagonal gap lets nothing through.
    filled.SetAll(true);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if ((x == 0 || y == 0 || x == w - 1 || y == h - 1) && !map.GetValueDirect(x, y))
                filled.SetValueDirect(x, y, false);
        }
    }
    bool changed = true;
    // A pass carries the background far to the right and down, since those pixels are still to be
    // visited, but a step left or up waits for the next pass. Pixels only change from true to
    // false, so the loop ends.
    while (changed) {
        changed = false;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (filled.GetValueDirect(x, y))
                    continue;
                const int nx[4] = {x - 1, x + 1, x, x};
                const int ny[4] = {y, y, y - 1, y + 1};
                for (int k = 0; k < 4; ++k) {
                    if (nx[k] < 0 || nx[k] >= w || ny[k] < 0 || ny[k] >= h)
                        continue;
                    if (filled.GetValueDirect(nx[k], ny[k]) && !map.GetValueDirect(nx[k], ny[k])) {
                        filled.SetValueDirect(nx[k], ny[k], false);
                        changed = true;
                    }
                }
            }
        }
    }

    int startX = -1, startY = -1;
    // The first filled pixel in row order has nothing filled above it or to its left, which makes
    // it a border pixel.
    for (int y = 0; y < h && startX < 0; ++y) {
        for (int x = 0; x < w; ++x) {
            if (filled.GetValueDirect(x, y)) {
                startX = x;
                startY = y;
                break;
            }
        }
    }
    const int dx[4] = {0, 1, 0, -1};
    const int dy[4] = {-1, 0, 1, 0};
    auto result = std::make_unique<CRegionPointList>();
    int x = startX, y = startY, direction = 1, firstDirection = -1;
    while (true) {
        int next = -1;
        // Directions run 0 up, 1 right, 2 down, 3 left. The search starts with a left turn and
        // goes on clockwise: heading right it tries up, right, down, left. That keeps the outside
        // on the left hand all the way round.
        for (int k = 0, d = (direction + 3) % 4; k < 4; ++k, d = (d + 1) % 4) {
            if (x + dx[d] >= 0 && x + dx[d] < w && y + dy[d] >= 0 && y + dy[d] < h
                && filled.GetValueDirect(x + dx[d], y + dy[d])) {
                next = d;
                break;
            }
        }
        // Back at the start and about to leave it as at first: the boundary is complete.
        if (result->GetNoPoints() > 0 && x == startX && y == startY && next == firstDirection)
            break;
        result->AddPoint(int(minX) + x, int(minY) + y);
        // A lone pixel has no neighbour to go to and ends the walk with one point. The other limit
        // stops a walk that has collected more points than the map has pixels.
        if (std::int64_t(result->GetNoPoints()) > std::int64_t(w) * h || next < 0)
            break;
        if (result->GetNoPoints() == 1)
            firstDirection = next;
        x += dx[next];
        y += dy[next];
        direction = next;
    }
    result->SimplifyPolygon();
    return result;
}

} // namespace Ostrel::MergerReference

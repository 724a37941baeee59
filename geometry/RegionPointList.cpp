#include "geometry/RegionPointList.h"

#include "foundation/ExtraMath.h"
#include "geometry/CreateRegionFromPixelMap.h"
#include "geometry/RegionMap.h"
#include "platform/FileReplacement.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace Ostrel {

namespace {

// Converts one slanted edge from p to q into a staircase inserted behind p; returns the last
// inserted point (a duplicate of q), or p when the edge is axis-parallel.
CRegionPoint* ConvertEdge(CPointList& list, CRegionPoint* p, const CRegionPoint* q)
{
    const std::int64_t x1 = p->x;
    const std::int64_t y1 = p->y;
    const std::int64_t dx = std::int64_t(q->x) - x1;
    const std::int64_t dy = std::int64_t(q->y) - y1;
    if (dx == 0 || dy == 0)
        return p;
    const bool steep = std::llabs(dx) < std::llabs(dy);
    const std::int64_t n = steep ? std::llabs(dy) : std::llabs(dx);
    const bool forwards = steep ? dy > 0 : dx > 0; // going down (steep) or right (flat)
    CRegionPoint* current = p;
    for (std::int64_t i = 0; i <= n; ++i) {
        const std::int64_t majorStep = forwards ? i : -i;
        std::int64_t targetX;
        std::int64_t targetY;
        bool horizontalFirst;
        if (steep) {
            targetX = x1 + std::int64_t(std::trunc(double(dx) * double(i) / double(n)));
            targetY = y1 + majorStep;
            if (targetX == current->x)
                continue;
            const bool decreases = targetX < current->x;
            horizontalFirst = forwards ? decreases : !decreases;
        } else {
            targetX = x1 + majorStep;
            targetY = y1 + std::int64_t(std::trunc(double(dy) * double(i) / double(n)));
            if (targetY == current->y)
                continue;
            const bool decreases = targetY < current->y;
            horizontalFirst = forwards ? decreases : !decreases;
        }
        // The targets lie between the edge's end points, so they fit an int.
        auto* corner = horizontalFirst ? new CRegionPoint(int(targetX), current->y)
                                       : new CRegionPoint(current->x, int(targetY));
        auto* target = new CRegionPoint(int(targetX), int(targetY));
        list.InsertAfter(current, corner);
        list.InsertAfter(corner, target);
        current = target;
    }
    return current;
}

// A field read like a C decimal conversion: leading white space, an optional sign, then digits
// up to the first other character; no digits give 0; the value saturates at the int limits.
int ParseDecimalField(const char* text, const char* end)
{
    while (text < end && (*text == ' ' || (*text >= '\t' && *text <= '\r')))
        ++text;
    bool negative = false;
    if (text < end && (*text == '+' || *text == '-')) {
        negative = *text == '-';
        ++text;
    }
    std::int64_t value = 0;
    const std::int64_t limit = negative ? -std::int64_t(INT_MIN) : INT_MAX;
    for (; text < end && *text >= '0' && *text <= '9'; ++text)
        value = std::min(limit, value * 10 + (*text - '0'));
    return int(negative ? -value : value);
}

CUniString FileError(const CUniString& fileName, const QString& errorText)
{
    CUniString message(fileName);
    message.Append(": ");
    message.Append(errorText);
    return message;
}

} // namespace

CRegionPointList::CRegionPointList() = default;

CRegionPointList::~CRegionPointList() = default;

CPointList* CRegionPointList::Clone()
{
    auto* copy = new CRegionPointList();
    copy->CopyPoints(this);
    return copy;
}

bool CRegionPointList::ConvertToIsothetic(bool removeLoops)
{
    {
        CSingleLock lock = LockIfSynchronized();
        std::int64_t steps = 0;
        for (const CRegionPoint* p = GetHeadPoint(); p != nullptr; p = p->GetNextPoint()) {
            const CRegionPoint* q = p->GetNextPoint(true);
            const std::int64_t dx = std::llabs(std::int64_t(q->x) - p->x);
            const std::int64_t dy = std::llabs(std::int64_t(q->y) - p->y);
            if (dx != 0 && dy != 0)
                steps += std::max(dx, dy);
        }
        if (steps > MAX_ISOTHETIC_STEPS)
            return true;

        CRegionPoint* p = GetHeadPoint();
        while (p != nullptr) {
            CRegionPoint* last = ConvertEdge(*this, p, p->GetNextPoint(true));
            p = last->GetNextPoint();
        }
    }
    return !removeLoops || RemoveLoops();
}

bool CRegionPointList::HasIntersectingLines() const
{
    struct Edge
    {
        const CRegionPoint* from;
        const CRegionPoint* to;
        int left;
        int right;
    };
    std::vector<Edge> edges;
    edges.reserve(std::size_t(GetNoPoints()));
    for (const CRegionPoint* p = GetHeadPoint(); p != nullptr; p = p->GetNextPoint()) {
        const CRegionPoint* p2 = p->GetNextPoint(true);
        if (p2 == p)
            return false;
        edges.push_back({p, p2, std::min(p->x, p2->x), std::max(p->x, p2->x)});
    }
    // Edge e crosses edge f: neighbours do not count, nor edges that only touch or cross within
    // a pixel of an end.
    const auto crosses = [](const Edge& e, const Edge& f) {
        const CRegionPoint* p = e.from;
        const CRegionPoint* p2 = e.to;
        const CRegionPoint* q = f.from;
        const CRegionPoint* q2 = f.to;
        if (q == p || q2 == p || q == p2)
            return false;
        return CExtraMath::DoLineSegmentsIntersect(p->x, p->y, p2->x, p2->y, q->x, q->y, q2->x,
                                                   q2->y, 0.0)
               && CExtraMath::DistancePointLine(p->x, p->y, q->x, q->y, q2->x, q2->y) > 1.0
               && CExtraMath::DistancePointLine(p2->x, p2->y, q->x, q->y, q2->x, q2->y) > 1.0
               && CExtraMath::DistancePointLine(q->x, q->y, p->x, p->y, p2->x, p2->y) > 1.0
               && CExtraMath::DistancePointLine(q2->x, q2->y, p->x, p->y, p2->x, p2->y) > 1.0;
    };
    // Edges whose x ranges do not meet cannot cross: taken by their left ends, each edge is
    // tested only against those that begin before it ends, which keeps long traced outlines from
    // taking time in the square of their points.
    std::sort(edges.begin(), edges.end(),
              [](const Edge& a, const Edge& b) { return a.left < b.left; });
    for (std::size_t i = 0; i < edges.size(); ++i) {
        for (std::size_t j = i + 1; j < edges.size() && edges[j].left <= edges[i].right; ++j) {
            if (crosses(edges[i], edges[j]))
                return true;
        }
    }
    return false;
}

bool CRegionPointList::RemoveLoops()
{
    CSingleLock lock = LockIfSynchronized();
    if (GetNoPoints() < 1)
        return true;
    const int x1 = GetBBX1();
    const int y1 = GetBBY1();
    const std::int64_t width = std::int64_t(GetBBX2()) - x1 + 1;
    const std::int64_t height = std::int64_t(GetBBY2()) - y1 + 1;
    CRegionMap map;
    if (!CRegionMap::IsSizeAllowed(width, height))
        return true;
    if (!map.Create(int(width), int(height), x1, y1))
        return false;
    map.SetAll(false);

    // Every edge is painted as if axis-parallel: a slanted one paints only its starting row.
    for (const CRegionPoint* p = GetHeadPoint(); p != nullptr; p = p->GetNextPoint()) {
        const CRegionPoint* q = p->GetNextPoint(true);
        const int px = p->x - x1;
        const int py = p->y - y1;
        if (p->x == q->x) {
            const int qy = q->y - y1;
            const int step = qy > py ? 1 : -1;
            for (int y = py; y != qy; y += step)
                map.SetValueDirect(px, y, true);
        } else {
            const int qx = q->x - x1;
            const int step = qx > px ? 1 : -1;
            for (int x = px; x != qx; x += step)
                map.SetValueDirect(x, py, true);
        }
    }

    CPointList kept;
    kept.CopyPoints(this);
    CCreateRegionFromPixelMap tracer(&map, this, 0, 0);
    tracer.Run();
    if (GetNoPoints() < 2)
        CopyPoints(&kept);
    SetBBOutdated();
    return true;
}

bool CRegionPointList::SaveToFile(const CUniString& fileName, CUniString* errorMessage) const
{
    QByteArray text;
    for (const CRegionPoint* p = GetHeadPoint(); p != nullptr; p = p->GetNextPoint()) {
        if (p != GetHeadPoint())
            text.append("\r\n");
        text.append(QByteArray::number(p->x));
        text.append(',');
        text.append(QByteArray::number(p->y));
    }
    QString reason;
    if (!WriteFileReplacing(fileName, text, &reason)) {
        if (errorMessage != nullptr)
            *errorMessage = FileError(fileName, reason);
        return false;
    }
    if (errorMessage != nullptr)
        errorMessage->Clear();
    return true;
}

CRegionPointList* CRegionPointList::LoadFromFile(const CUniString& fileName,
                                                 CUniString* errorMessage)
{
    auto* outline = new CRegionPointList();
    if (errorMessage != nullptr)
        errorMessage->Clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (errorMessage != nullptr)
            *errorMessage = FileError(fileName, file.errorString());
        return outline;
    }
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (file.error() != QFileDevice::NoError) {
            if (errorMessage != nullptr)
                *errorMessage = FileError(fileName, file.errorString());
            break;
        }
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        // A blank line is no point: read as (0, 0) it would stretch a clipping polygon to the
        // page's corner.
        if (line.trimmed().isEmpty())
            continue;
        const char* begin = line.constData();
        const char* end = begin + line.size();
        const qsizetype firstComma = line.indexOf(',');
        const char* xEnd = firstComma < 0 ? end : begin + firstComma;
        const int x = ParseDecimalField(begin, xEnd);
        const int y = firstComma < 0 ? 0 : ParseDecimalField(xEnd + 1, end);
        outline->AddPoint(x, y);
    }
    return outline;
}

} // namespace Ostrel

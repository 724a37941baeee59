#include "layoutfiles/ImportBounds.h"

#include "geometry/ImageLimits.h"
#include "geometry/RegionPointList.h"
#include "layout/Region.h"
#include "layoutfiles/Message.h"

#include <algorithm>

namespace Ostrel {

int CImportBounds::MaxCoordinate()
{
    return static_cast<int>(MAX_IMAGE_SIDE - 1);
}

int CImportBounds::Bound(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, 0, MaxCoordinate()));
}

bool CImportBounds::IsOutside(long long value)
{
    return value < 0 || value > MaxCoordinate();
}

CRegionPointList* CImportBounds::Rectangle(long long x1, long long y1, long long x2, long long y2)
{
    auto* outline = new CRegionPointList();
    outline->AddPoint(Bound(x1), Bound(y1));
    outline->AddPoint(Bound(x2), Bound(y1));
    outline->AddPoint(Bound(x2), Bound(y2));
    outline->AddPoint(Bound(x1), Bound(y2));
    return outline;
}

bool CImportBounds::HasOutline(const CRegion* object)
{
    return object->GetCoords() && object->GetCoords()->GetNoPoints() >= 3;
}

void CImportBounds::NoteClipped(const CRegion* object)
{
    if (object == m_LastNoted)
        return;
    m_LastNoted = object;
    if (!m_ClippedObjects.isEmpty())
        m_ClippedObjects.Append(", ");
    m_ClippedObjects.Append(object->GetId());
}

void CImportBounds::Report(CMessages* messages, const CUniString& fileName)
{
    if (m_ClippedObjects.isEmpty())
        return;
    CUniString description("One or more regions lie not completely within the document "
                           "boundaries and were clipped to them:\n\n");
    description.Append(m_ClippedObjects);
    description.Append("\n\nDocument:\n");
    description.Append(fileName);
    messages->Add(new CMessage(CMessage::ID_POLYGON_OUT_OF_BOUNDS, CMessage::TYPE_WARNING,
                               "Polygon out of bounds", description));
    m_ClippedObjects.Clear();
    m_LastNoted = nullptr;
}

} // namespace Ostrel

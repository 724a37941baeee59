/*
 * Brings coordinates read from a file onto the page and gathers the names of the objects that had
 * to be moved. The page's sides are asked for on each call, so a bound follows the size the page
 * has at that moment. Rectangle bounds its values and notes its object through NoteClipped, which
 * adds to one comma-separated list. Report turns that list into a warning and empties it, so it
 * has to run before objects of another page are noted.
 */
#include "layoutfiles/ImportBounds.h"

#include "geometry/ImageLimits.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Region.h"
#include "layoutfiles/Message.h"
#include "layoutfiles/PageXmlHandler.h"

#include <memory>

namespace Ostrel {

int CImportBounds::MaxCoordinate()
{
    return static_cast<int>(MAX_IMAGE_SIDE - 1);
}

bool CImportBounds::IsOutside(long long value)
{
    return value < 0 || value > MaxCoordinate();
}

bool CImportBounds::HasOutline(const CRegion* object)
{
    return object->GetCoords() && object->GetCoords()->GetNoPoints() >= 3;
}

bool CImportBounds::IsOutside(long long value, int side)
{
    // A side of 0 or less counts as unknown. With side 100 the values 0 to 99 are inside, -1 and
    // 100 are outside.
    return value < 0 || value > (side > 0 ? side - 1 : MaxCoordinate());
}

int CImportBounds::Bound(long long value, int side)
{
    if (!IsOutside(value, side))
        return static_cast<int>(value);
    // With side 100, -5 becomes 0 and 250 becomes 99. The value is narrowed to int only after the
    // test above, so one too large for int ends at the edge as well.
    return value < 0 ? 0 : side > 0 ? side - 1 : MaxCoordinate();
}

int CImportBounds::Width() const
{
    // The 0 for a missing page reads as an unknown side in IsOutside and Bound. Width and height
    // are judged separately: one may be known without the other.
    return m_Page ? m_Page->GetWidth() : 0;
}

int CImportBounds::Height() const
{
    return m_Page ? m_Page->GetHeight() : 0;
}

bool CImportBounds::IsOutsideX(long long value) const
{
    return IsOutside(value, Width());
}

bool CImportBounds::IsOutsideY(long long value) const
{
    return IsOutside(value, Height());
}

int CImportBounds::BoundX(long long value) const
{
    return Bound(value, Width());
}

int CImportBounds::BoundY(long long value) const
{
    return Bound(value, Height());
}

CRegionPointList* CImportBounds::Rectangle(long long x1, long long y1, long long x2, long long y2,
                                           const CRegion* object, const CUniString& fileId)
{
    // Tested on the values as read, since the bounded ones no longer show that anything was moved.
    if (object && (IsOutsideX(x1) || IsOutsideY(y1) || IsOutsideX(x2) || IsOutsideY(y2)))
        NoteClipped(object, fileId);
    auto* outline = new CRegionPointList();
    outline->AddPoint(BoundX(x1), BoundY(y1));
    outline->AddPoint(BoundX(x2), BoundY(y1));
    outline->AddPoint(BoundX(x2), BoundY(y2));
    outline->AddPoint(BoundX(x1), BoundY(y2));
    return outline;
}

void CImportBounds::NoteClipped(const CRegion* object, const CUniString& fileId)
{
    // Catches direct repeats only: noting A, A, B, A lists A, B, A.
    if (object == m_LastNoted)
        return;
    m_LastNoted = object;
    Append(fileId.isEmpty() ? object->GetId() : fileId);
}

void CImportBounds::NotePrintSpaceClipped()
{
    Append("PRINTSPACE");
}

void CImportBounds::Append(const CUniString& name)
{
    if (!m_ClippedObjects.isEmpty())
        m_ClippedObjects.Append(", ");
    m_ClippedObjects.Append(name);
}

void CImportBounds::Report(CMessages* messages, const CUniString& fileName)
{
    if (!m_ClippedObjects.isEmpty()) {
        CUniString description("One or more regions lie not completely within the document "
                               "boundaries and were clipped to them:\n\n");
        description.Append(m_ClippedObjects);
        description.Append("\n\nDocument:\n");
        description.Append(fileName);
        messages->Add(new CMessage(CMessage::ID_POLYGON_OUT_OF_BOUNDS, CMessage::TYPE_WARNING,
                                   "Polygon out of bounds", description));
        m_ClippedObjects.Clear();
        // Forgotten together with the list, so that the same object is listed again when it is
        // noted after this report.
        m_LastNoted = nullptr;
    }
    // Without a page size every object would be listed: the page image gives the size later.
    if (!m_Page || m_Page->GetWidth() <= 0 || m_Page->GetHeight() <= 0)
        return;
    if (std::unique_ptr<CUniString> outside = CPageXmlHandler::CheckPolygons(m_Page, fileName))
        messages->Add(new CMessage(CMessage::ID_POLYGON_OUT_OF_BOUNDS, CMessage::TYPE_WARNING,
                                   "Polygon out of bounds", *outside));
}

} // namespace Ostrel

#pragma once
// CImportBounds: keeps the coordinates an importer takes from a file on the page, before they
// make outlines that drive outline fitting or allocations: a value below 0 or beyond the page's
// last pixel is brought to the page's edge, or to the largest page image's when the file gives
// no page size. One far value would otherwise stretch the outline fitting of its line and block
// over the whole distance. Per page, the objects whose coordinates had to be brought within
// bounds (these or an importer's own) are told in one "Polygon out of bounds" message, and any
// object that still lies beyond the page in another, as the PAGE reader tells them.

#include "foundation/UniString.h"

namespace Ostrel {

class CDocumentLayout;
class CMessages;
class CRegion;
class CRegionPointList;

class CImportBounds
{
public:
    // The largest coordinate a point may have: the last pixel of the largest page image.
    static int MaxCoordinate();

    // Whether a value read from the file lies outside [0, MaxCoordinate()]: no page has it.
    static bool IsOutside(long long value);
    // Whether an x or y value lies beyond the page: below 0 or beyond its last column or row,
    // as far as the page's side is known, else outside [0, MaxCoordinate()].
    bool IsOutsideX(long long value) const;
    bool IsOutsideY(long long value) const;

    // Whether the object's outline encloses an area (three points or more): an object without
    // one is dropped on loading or saving, with what it holds.
    static bool HasOutline(const CRegion* object);

    // The page being read, whose width and height (in the file's unit, as far as known when a
    // value is bounded) bound the values; not owned.
    void SetPage(CDocumentLayout* page) { m_Page = page; }

    // The value as read when it lies on the page; otherwise brought to the nearest edge of the
    // page, or of the largest page image where the page's side is not known.
    int BoundX(long long value) const;
    int BoundY(long long value) const;

    // A new outline (x1, y1), (x2, y1), (x2, y2), (x1, y2) with every value bounded; the caller
    // owns it. object, when given, is noted when a value had to be bounded, by fileId when given.
    CRegionPointList* Rectangle(long long x1, long long y1, long long x2, long long y2,
                                const CRegion* object = nullptr, const CUniString& fileId = {});

    // Remembers the object for the message of the page, by the id the file gives it when that
    // is not empty (an importer's lines and words have ids of their own), else by its id; the
    // object noted last is not noted again.
    void NoteClipped(const CRegion* object, const CUniString& fileId = {});
    // Remembers the page's print space for the message, named as the PAGE reader names it.
    void NotePrintSpaceClipped();
    // Adds the messages of the page: the objects noted since the last call, which are then
    // forgotten, and, when the page's size is known, the objects that lie beyond it.
    void Report(CMessages* messages, const CUniString& fileName);

private:
    void Append(const CUniString& name);
    static bool IsOutside(long long value, int side);
    static int Bound(long long value, int side);
    int Width() const;
    int Height() const;

    CDocumentLayout* m_Page = nullptr;
    CUniString m_ClippedObjects;
    // Only compared, never followed.
    const CRegion* m_LastNoted = nullptr;
};

} // namespace Ostrel

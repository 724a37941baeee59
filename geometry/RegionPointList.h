#pragma once
// CRegionPointList: the closed outline of every region, text line, word and glyph, and of the
// page border and print space. Adds the operations on the outline as a whole: isothetic
// conversion, the crossing-edge test, loop removal and the outline text file (one "x,y" line
// per point) through which the editor hands a clipping polygon to the OCR bridge.

#include "foundation/UniString.h"
#include "geometry/PointList.h"

namespace Ostrel {

class COpenCvBiLevelImage;

class CRegionPointList : public CPointList
{
public:
    CRegionPointList();
    ~CRegionPointList() override;

    // A CRegionPointList with a copy of every point, not synchronised; caller owns.
    CPointList* Clone() override;

    // Replaces every slanted edge by a staircase of horizontal and vertical unit steps, each
    // corner on the right-hand side of the edge's direction; the end point of each converted
    // edge is left doubled. Then, with removeLoops, RemoveLoops. An outline whose staircases
    // would exceed MAX_ISOTHETIC_STEPS steps in all is left unchanged. False when the loops
    // could not be removed for want of memory (the outline is then isothetic, with its loops).
    bool ConvertToIsothetic(bool removeLoops);
    // True when two non-neighbouring edges cross with every end point more than one pixel away
    // from the other edge.
    bool HasIntersectingLines() const;
    // Paints the (isothetic) outline into a pixel map and replaces it by the traced outer
    // border of the painted pixels. The outline stays as it was when the trace gives fewer than
    // two points or when its bounding box is too large for a map. False when the map could not
    // be had for want of memory, the outline left as it was.
    bool RemoveLoops();
    // The mask of the outline (RegionPointListMap.cpp): a bi-level image of the bounding box,
    // pixel (0, 0) at (left, top), black on and inside the outline (edges drawn 4-connected),
    // white outside. Caller owns; null without points or for a box too large for an image.
    COpenCvBiLevelImage* CreateMap() const;

    // Writes one "x,y" line per point, lines separated by CR LF, none after the last. Writes to
    // a temporary file that replaces the target only when complete. False on failure, with the
    // file error in errorMessage when given.
    bool SaveToFile(const CUniString& fileName, CUniString* errorMessage = nullptr) const;
    // A new outline (caller owns; never null) read from an outline text file: one point per
    // line that is not blank, x and y are the first two comma-separated fields read as C
    // decimal numbers (0 when missing). On a file error the points read so far are returned and
    // the error is written to errorMessage when given (emptied on success).
    static CRegionPointList* LoadFromFile(const CUniString& fileName,
                                          CUniString* errorMessage = nullptr);

    // Bound on the points a conversion may walk, so that an absurd outline cannot exhaust
    // memory or time.
    static constexpr std::int64_t MAX_ISOTHETIC_STEPS = std::int64_t(1) << 22;
};

} // namespace Ostrel

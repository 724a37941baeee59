#pragma once
// Whether an outline is a simple isothetic polygon: every edge horizontal or vertical, and no two
// edges sharing a pixel but consecutive ones their common corner (no loop, no spike, no edge
// running along or across another). Such a polygon encloses the same pixels as the outline that
// loop removal traces from it, which then need not be made.

namespace Ostrel {

class CPointList;

// In time n log n for n points.
bool IsSimpleIsothetic(const CPointList& outline);

} // namespace Ostrel

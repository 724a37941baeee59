#pragma once
// Reading the clipping polygon file of the command line strictly: a line that is no point would
// otherwise be read as (0, 0) and stretch the clip to the page's corner.

#include "foundation/UniString.h"

#include <memory>

namespace Ostrel {

class CRegionPointList;

// The largest clipping polygon file read: some hundreds of thousands of points.
constexpr qint64 MAX_CLIPPING_POLYGON_FILE_BYTES = qint64(16) << 20;

// The polygon of the file: one point a line, written "x,y" with integer coordinates (blanks
// around each number, CR LF line ends and a UTF-8 byte order mark allowed); blank lines are
// skipped. Null, with the reason in error, when the file cannot be read, is no plain file (a
// pipe, a device), is larger than MAX_CLIPPING_POLYGON_FILE_BYTES, holds no point, or a line is
// not a point (the message names the line's number).
std::unique_ptr<CRegionPointList> ReadClippingPolygon(const CUniString& path, CUniString& error);

} // namespace Ostrel

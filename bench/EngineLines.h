#pragma once
// The OCR engine's text lines from its layout analysis, as the benchmarks compare them with ours.

#include "bench/LinePages.h"

#include <tesseract/baseapi.h>

#include <memory>
#include <vector>

namespace LinePages {

// Appends the box of every text line of the engine's layout analysis of the image or rectangle
// it was given last.
inline void AppendEngineLines(tesseract::TessBaseAPI& api, std::vector<CBox>& lines)
{
    std::unique_ptr<tesseract::PageIterator> iterator(api.AnalyseLayout());
    if (!iterator)
        return;
    do {
        CBox line{};
        if (iterator->BoundingBox(tesseract::RIL_TEXTLINE, &line.x1, &line.y1, &line.x2,
                                  &line.y2)) {
            // The engine's boxes end one past the last pixel.
            --line.x2;
            --line.y2;
            lines.push_back(line);
        }
    } while (iterator->Next(tesseract::RIL_TEXTLINE));
}

} // namespace LinePages

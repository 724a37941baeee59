#pragma once
// CBorderEraser: whitens everything of the document's black-and-white image that lies outside
// the page border; pixels on the border outline stay. A border reaching beyond the image is cut
// to it.

#include "analysis/BilevelImageModifier.h"

namespace Ostrel {

class CRegionPointList;

class CBorderEraser : public CBilevelImageModifier
{
public:
    // Neither the image nor the border is owned; the border may be null.
    CBorderEraser(COpenCvImage* image, CRegionPointList* border);

    bool IsStoppable() override { return true; }
    CUniString GetLogMessage() override;

protected:
    // Without an image, or with a border of fewer than three points or one too large to make a
    // mask of, the run ends at once, unsuccessful, and nothing changes.
    void DoRun() override;

private:
    CRegionPointList* m_Border = nullptr;
};

} // namespace Ostrel

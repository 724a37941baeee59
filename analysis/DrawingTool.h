#pragma once
// CDrawingTool: the pencil and the eraser. The view paints into the document's edit copy of the
// black-and-white image with a square brush of side 2 x "Size" - 1; a run ("Apply") copies the
// edit copy into the document's image at once: black where the copy's channel 0 is 0, white
// everywhere else.

#include "analysis/BilevelImageModifier.h"

namespace Ostrel {

class CDrawingTool : public CBilevelImageModifier
{
public:
    static constexpr int PARAM_SIZE = 4071;

    // Neither image is owned.
    CDrawingTool(COpenCvImage* image, COpenCvImage* editCopy);

    // The edit copy for the next run (not owned), with SetImages.
    void SetEditCopy(COpenCvImage* editCopy) { m_EditCopy = editCopy; }

    const char16_t* GetRunButtonLabel() override { return u"Apply"; }
    bool IsStoppable() override { return true; }
    CUniString GetLogMessage() override;

protected:
    // Without an image or edit copy of the same size the run ends at once, unsuccessful.
    void DoRun() override;

private:
    COpenCvImage* m_EditCopy = nullptr;
};

} // namespace Ostrel

#pragma once
// CImageTools: the view's commands that load, save and change the page images (loading a colour
// or black-and-white image, saving the black-and-white image as TIFF, binarising, removing noise
// or picked components, erasing outside the border) and the pencil and eraser strokes on the
// drawing tool's working copy. The changes themselves are algorithms that the document runs.
// GUI thread only.

#include "foundation/UniString.h"

#include <QPoint>

namespace Ostrel {

class COpenCvImage;
class CQuilloraDoc;
class CQuilloraView;

class CImageTools
{
public:
    static constexpr int LOAD_COLOUR_IMAGE = 33272;
    static constexpr int LOAD_BILEVEL_IMAGE = 33273;
    static constexpr int SAVE_BILEVEL_IMAGE = 33274;
    static constexpr int MANUAL_BINARISATION = 33276;
    static constexpr int OTSU_BINARISATION = 33277;
    static constexpr int SAUVOLA_BINARISATION = 33278;
    static constexpr int REMOVE_NOISE = 33280;
    static constexpr int REMOVE_COMPONENTS = 33281;
    static constexpr int PENCIL = 33282;
    static constexpr int ERASER = 33283;
    static constexpr int ERASE_BORDER = 33480;

    static constexpr int TOOL_THRESHOLD_BINARIZATION = 23;
    static constexpr int TOOL_SAUVOLA_BINARIZATION = 24;
    static constexpr int TOOL_PEPPER_NOISE_FILTER = 25;
    static constexpr int TOOL_PENCIL = 28;
    static constexpr int TOOL_ERASER = 29;

    // view and document: borrowed, outlive the tools.
    CImageTools(CQuilloraView& view, CQuilloraDoc& document);

    static bool Handles(int id);
    void OnCommand(int id);
    bool IsEnabled(int id) const;

    void OnLoadImage(bool bilevel);
    // Saves the black-and-white image as a TIFF file the user picks. False when nothing was
    // saved (cancelled or the write failed); the unsaved flag then stays.
    bool OnSaveBilevelImage();
    void OnToolCommand(int id);
    void OnOtsuBinarization();
    void OnRemoveComponents();
    void OnEraseBorder();

    // The name proposed for saving the black-and-white image: its own file name, else the colour
    // image's name in lower case without its image extension and with "_B".
    static CUniString ProposeBilevelName(const char* bilevelName, const char* colourName);
    // Where the save dialog opens with a proposal: a proposal without a folder would land in the
    // program's working folder, so it goes beside the image it was made from (imagePath), or,
    // without one, is taken from the layout file's folder as the image references are.
    static QString ProposalPath(const CUniString& proposal, const QString& imagePath,
                                const QString& layoutPath);
    // The chosen name with ".tif" appended unless its file name ends with a TIFF extension.
    static QString WithTiffExtension(const QString& name);

    // The pencil (black) and eraser (white) on the drawing tool's working copy: a square dot of
    // side 2 size - 1 at the press, and the same brush along 4-connected lines while the button
    // is held. Pixels outside the image are skipped.
    void OnDrawPress(QPoint point);
    void OnDrawMove(QPoint point);
    void OnDrawRelease() { m_Drawing = false; }
    static void DrawDot(COpenCvImage& image, QPoint point, int size, bool black);
    static void DrawStroke(COpenCvImage& image, QPoint from, QPoint to, int size, bool black);
    // The brush size: the drawing tool's "Size", else 1.
    int GetPenSize() const;

    // Asks before leaving unapplied pencil or eraser edits; true to go on.
    bool ConfirmLeavingImageEdit() const;
    // Leaves the pencil or eraser for the default tool, asking as above; false when the user
    // keeps the working copy.
    bool LeaveImageEdit();

private:
    CQuilloraView& m_View;
    CQuilloraDoc& m_Document;
    QPoint m_LastDrawPoint;
    bool m_Drawing = false;
};

} // namespace Ostrel

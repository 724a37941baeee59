#pragma once
// CPageExporter: one OCR run of the bridge. It sets the engine up for layout analysis or for
// recognition, reads the page image, clips it to the clipping polygon, runs the engine, has
// the results converted into a page layout, moves a clipped run's results back into page
// coordinates and writes the layout as a PAGE XML file.
//
// Single-threaded; the engine data folder also reaches the engine as TESSDATA_PREFIX in the
// process environment.

#include "foundation/UniString.h"
#include "ocrbridge/PageImage.h"

#include <QByteArray>

#include <optional>

namespace Ostrel {

class CDocumentLayout;
class CRegionPointList;
class CTextFilter;

class CPageExporter
{
public:
    // readingOrder: build a reading order from the engine's paragraphs. recognitionMode: "layout",
    // "ocr-regions", "ocr-lines", "ocr-words" or "ocr-glyphs" (any other text recognises at
    // region level). dataFolder: the engine data folder or its parent. pageSegModeName: an engine
    // page segmentation mode by name; "AUTO_ONLY" recognises no text in any mode and gives the
    // regions of the layout analysis.
    CPageExporter(bool readingOrder, const CUniString& recognitionMode,
                  const CUniString& dataFolder, const CUniString& language,
                  const CUniString& pageSegModeName);

    // Outlines are the engine's boxes only: no masks are traced, no outline is recalculated.
    void SetBoundsOnly(bool boundsOnly) { m_BoundsOnly = boundsOnly; }
    int GetPageSegMode() const { return m_PageSegMode; }

    // Runs the engine on the image inside the polygon's bounding box (the whole image without
    // a polygon), with the pixels outside the polygon painted white, and writes the result to
    // outputPath. True when the file was written; a failed run leaves outputPath as it was and
    // tells why in GetErrorMsg. A result that cannot be saved there fails before the engine runs.
    // The engine runs in a child process (ocrbridge/IsolatedRun.h): a crash of the engine, or an
    // allocation of its that fails, fails the run with the reason and leaves this process whole.
    bool Run(CRegionPointList* polygon, const CUniString& inputPath, const CUniString& outputPath);
    // The same with a clip rectangle (or none) and no polygon.
    bool RunWithClipRect(const ClipRectangle* clipRect, const CUniString& inputPath,
                         const CUniString& outputPath);

    // Why the last run failed, for the run's caller; empty when there is nothing to tell.
    CUniString GetErrorMsg() const { return m_ErrorMsg; }
    // The PAGE document of the run as it is saved to outputPath, without writing it; none, with
    // the reason as the error message, when the engine cannot be set up, the image is refused or
    // cannot be read, the engine refuses the page or fails on it, or the clip does not lie on
    // the image.
    std::optional<QByteArray> Recognise(const ClipRectangle* clipRect, CRegionPointList* polygon,
                                        const CUniString& inputPath, const CUniString& outputPath);

private:
    // False, with the reason as the error message, when the result cannot be saved there.
    bool CanWrite(const CUniString& outputPath);
    // The part of Recognise that runs the engine on the prepared image, in the child process:
    // the document, or the reason why there is none, as Recognise reads them.
    QByteArray RecognisePreparedPage(Pix* image, const ClipRectangle* clip, int width, int height,
                                     const CUniString& inputPath, const CUniString& outputPath);
    bool WriteResult(const std::optional<QByteArray>& document, const CUniString& outputPath);

    CUniString m_RecognitionMode;
    CUniString m_DataFolder;
    CUniString m_Language;
    int m_PageSegMode;
    bool m_BoundsOnly = false;
    bool m_ReadingOrder;
    CUniString m_ErrorMsg;
};

// The engine's page segmentation mode of the name; 3 (automatic) for an unknown name, and for
// the modes layout analysis cannot run when the recognition mode is "layout".
int ParsePageSegMode(const CUniString& name, const CUniString& recognitionMode);

// The engine data folder of the given folder: its "tessdata" folder when it has one, else
// the folder itself.
CUniString ResolveTessdataFolder(const CUniString& folder);

// Moves every outline of every region, line, word and glyph by (dx, dy); null is ignored.
void ShiftLayoutByOrigin(CDocumentLayout* layout, int dx, int dy);

// The filter of "data/tesseract/implicit_text_filter.xml" below the program folder (caller
// owns); null when the file is missing or does not read.
CTextFilter* LoadImplicitTextFilter();

} // namespace Ostrel

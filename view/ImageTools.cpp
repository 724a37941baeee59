/*
 * Carries out the image commands of the view and draws pencil and eraser strokes. OnCommand sends
 * each id to its handler, which checks that the images it needs are there and then either starts
 * an algorithm through the document or switches the view to a tool mode. Changes to the
 * black-and-white image go through RunOnImage and can be undone, while loading goes through Run
 * without an undo step. Strokes bypass the algorithms: a press and the moves after it paint
 * straight into the document's edit image, linked by m_LastDrawPoint and m_Drawing. Saving has its
 * own path, with all questions asked before the file is written.
 */
#include "view/ImageTools.h"

#include "view/ViewCommandRules.h"

#include "analysis/BorderEraser.h"
#include "analysis/ComponentEraser.h"
#include "analysis/DrawingTool.h"
#include "analysis/LoadNewImage.h"
#include "analysis/OtsuBinarizer.h"
#include "document/EditorHost.h"
#include "document/IncompleteImage.h"
#include "document/QuilloraDoc.h"
#include "document/QuilloraView.h"
#include "document/undo/Operation.h"
#include "document/undo/OperationHistory.h"
#include "foundation/Parameter.h"
#include "geometry/RegionPointList.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/ImageFiles.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "platform/FilePaths.h"
#include "platform/gui/PromptService.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

namespace Ostrel {

namespace {

CPromptService* Prompts(CEditorHost* host)
{
    return host ? &host->GetPrompts() : nullptr;
}

void Log(CQuilloraDoc& document, const QString& text)
{
    CEditorHost* host = document.GetHost();
    if (host && host->IsLogging())
        host->Log(document.GetTitle(), CUniString(text));
}

// Ownership of the algorithm passes to the document only when it accepts the run; a refused one is
// deleted here. RunOnImage keeps the same rule.
void Run(CQuilloraDoc& document, CAlgorithm* algorithm)
{
    if (!document.RunAlgorithmNoUndo(algorithm))
        delete algorithm;
}

// Runs an algorithm that changes the black-and-white image, with a copy of it to undo to.
void RunOnImage(CQuilloraDoc& document, CAlgorithm* algorithm)
{
    if (!document.RunAlgorithm(document.GetOperationHistory()->CreateModifyBinaryImageOperation(),
                               algorithm))
        delete algorithm;
}

// Whether the two paths reach one file that exists: through a link, "." or "..".
bool IsSameExistingFile(const QString& a, const QString& b)
{
    // The canonical name is empty for a path that reaches no file. Without the check for that, two
    // missing files would compare as the same one.
    const QString file = CanonicalFileName(a);
    return !file.isEmpty() && file == CanonicalFileName(b);
}

} // namespace

CImageTools::CImageTools(CQuilloraView& view, CQuilloraDoc& document)
    : m_View(view), m_Document(document)
{
}

bool CImageTools::Handles(int id)
{
    // The range 33272 to 33283 has two gaps, 33275 and 33279, which are not commands of this
    // class; ERASE_BORDER lies apart at 33480.
    return (id >= LOAD_COLOUR_IMAGE && id <= ERASER && id != 33275 && id != 33279)
           || id == ERASE_BORDER;
}

bool CImageTools::IsEnabled(int id) const
{
    return Handles(id) && IsViewCommandEnabled(MakeCommandState(m_View, m_Document), id);
}

bool CImageTools::LeaveImageEdit()
{
    if (!m_Document.HasEditImage())
        return true;
    m_View.SetToolMode(m_View.GetDefaultToolMode(), true);
    // The switch of tool may be turned down, and the call gives no answer to read. Whether the
    // working copy is still there tells the outcome.
    return !m_Document.HasEditImage();
}

void CImageTools::OnCommand(int id)
{
    // A command that arrives during a running algorithm is dropped, not queued.
    if (m_Document.IsAlgorithmRunning())
        return;
    // These change or replace the image the strokes were drawn on: an Apply after them would put
    // the old image back, and their end drops the working copy.
    if ((id == LOAD_BILEVEL_IMAGE || id == OTSU_BINARISATION || id == ERASE_BORDER)
        && !LeaveImageEdit())
        return;
    switch (id) {
    case LOAD_COLOUR_IMAGE:
    case LOAD_BILEVEL_IMAGE:
        OnLoadImage(id == LOAD_BILEVEL_IMAGE);
        break;
    case SAVE_BILEVEL_IMAGE:
        OnSaveBilevelImage();
        break;
    case OTSU_BINARISATION:
        OnOtsuBinarization();
        break;
    case REMOVE_COMPONENTS:
        OnRemoveComponents();
        break;
    case ERASE_BORDER:
        OnEraseBorder();
        break;
    case MANUAL_BINARISATION:
    case SAUVOLA_BINARISATION:
    case REMOVE_NOISE:
    case PENCIL:
    case ERASER:
        OnToolCommand(id);
        break;
    default:
        break;
    }
}

void CImageTools::OnLoadImage(bool bilevel)
{
    CPromptService* prompts = Prompts(m_Document.GetHost());
    if (!prompts)
        return;
    // The question is asked only when an image of the same kind is loaded. Any answer but Yes,
    // such as closing with Cancel, ends the command before the file dialog opens.
    const bool replaces = bilevel ? m_Document.GetBiLevelImage() : m_Document.GetColourImage();
    if (replaces
        && prompts->ShowMessage(
               {QStringLiteral("Confirm to Replace Image"),
                bilevel ? QStringLiteral("This will replace the current black-and-white image. "
                                         "Continue?")
                        : QStringLiteral("This will replace the current colour or grey scale "
                                         "image. Continue?"),
                PromptButtons::YesNoCancel, PromptIcon::Question, PromptAnswer::No})
               != PromptAnswer::Yes)
        return;
    const QStringList files = prompts->AskOpenFiles(
        QStringLiteral("Open"),
        QStringLiteral("Document Image Files (*.tif *.tiff *.png *.jpg *.jpeg)"), false);
    if (files.isEmpty())
        return;
    Run(m_Document, new CLoadNewImage(bilevel, CUniString(files.front())));
}

CUniString CImageTools::ProposeBilevelName(const char* bilevelName, const char* colourName)
{
    // An existing name of the black-and-white image is proposed unchanged, with no "_B" added.
    // Null and empty names are treated alike, and with neither name the proposal is empty.
    if (bilevelName && *bilevelName)
        return CUniString(QString::fromUtf8(bilevelName));
    if (!colourName || !*colourName)
        return CUniString();
    const QString colour = QString::fromUtf8(colourName);
    QString lower = colour.toLower();
    // The search runs on the lower-case copy, so "Scan01.TIF" gives "scan01_B". A name with none
    // of these extensions keeps its case: "Scan.bmp" gives "Scan.bmp_B".
    for (const char* extension : {".tiff", ".tif", ".png", ".jpg", ".jpeg"}) {
        const int at = static_cast<int>(lower.indexOf(QLatin1String(extension)));
        if (at >= 0)
            return CUniString(lower.left(at) + QStringLiteral("_B"));
    }
    return CUniString(colour + QStringLiteral("_B"));
}

QString CImageTools::ProposalPath(const CUniString& proposal, const QString& imagePath,
                                  const QString& layoutPath)
{
    // An absolute proposal already says where to go, and an empty one stays empty, so that no
    // folder is passed off as a file name.
    if (proposal.isEmpty() || QDir::isAbsolutePath(proposal))
        return proposal;
    // Only the file name of the proposal is kept, since its folder part is relative to the layout
    // and not to the image: "img/p1_B" with the image "/a/b/p1.tif" gives "/a/b/p1_B".
    if (!imagePath.isEmpty())
        return QFileInfo(imagePath).dir().filePath(QFileInfo(proposal).fileName());
    // Here the folder part counts, and cleanPath resolves its "..": "../img/p1_B" with the layout
    // "/a/xml/p.xml" gives "/a/img/p1_B".
    if (!layoutPath.isEmpty())
        return QDir::cleanPath(QFileInfo(layoutPath).dir().filePath(proposal));
    return proposal;
}

QString CImageTools::WithTiffExtension(const QString& name)
{
    // Only the name's own ending counts: a folder such as "v.tif.d" or a name such as
    // "scan.tif.bak" must not stop the extension.
    const QString ownName = QFileInfo(name).fileName();
    // The comparison is case-sensitive and knows just these six spellings. "scan.TIFF" is returned
    // as it is, while "scan" becomes "scan.tif" and "scan.tIF" becomes "scan.tIF.tif".
    for (const char* extension : {".tif", ".TIF", ".Tif", ".tiff", ".TIFF", ".Tiff"})
        if (ownName.endsWith(QLatin1String(extension)))
            return name;
    return name + QStringLiteral(".tif");
}

// Works in three stages: propose and ask for a name, turn away targets whose content would be
// lost, then write and bring the names and flags up to date. Every return before the write
// succeeds leaves the document's modified flag, the undo history and the image's names as they
// were. A missing layout is allowed: the proposal is then empty and no name is recorded in it.
bool CImageTools::OnSaveBilevelImage()
{
    COpenCvImage* image = m_Document.GetBiLevelImage();
    CPromptService* prompts = Prompts(m_Document.GetHost());
    if (!image || !prompts)
        return false;
    Log(m_Document, QStringLiteral("CImageTools::OnSaveBilevelImage"));
    CDocumentLayout* layout = m_Document.GetDocumentLayout();
    const char* bilevelName = layout ? layout->GetImageFileNameBW() : nullptr;
    const char* colourName = layout ? layout->GetImageFileNameCol() : nullptr;
    const CUniString proposal = ProposeBilevelName(bilevelName, colourName);
    Log(m_Document, (bilevelName && *bilevelName
                         ? QStringLiteral("  Using existing filname of b/w image")
                         : QStringLiteral("  Using filename of colour image as proposal"))
                        + QLatin1Char(' ') + proposal);
    Log(m_Document, QStringLiteral("  Creating save dialogue"));
    Log(m_Document, QStringLiteral("  Showing save dialogue"));
    // The image the proposal was made from: the black-and-white image's own file, else the
    // colour image's.
    const COpenCvImage* colour = m_Document.GetColourImage();
    const QString madeFrom = bilevelName && *bilevelName ? QString(image->GetFilePath())
                             : colour                    ? QString(colour->GetFilePath())
                                                         : QString();
    const QString chosen = prompts->AskSaveFile(
        QStringLiteral("Save black-and-white image"),
        QStringLiteral("Document Image File (*.tif *.tiff)"),
        ProposalPath(proposal, madeFrom,
                     layout ? QString(layout->GetDocumentFileLocation()) : QString()));
    if (chosen.isEmpty())
        return false;
    const QString path = WithTiffExtension(chosen);
    Log(m_Document, path);
    // Asks only when the extension changed the name, for the dialog was answered for another file:
    // the user picked "page", but "page.tif" is what would be overwritten.
    if (path != chosen && KindOfFile(path) != FileKind::Missing
        && prompts->ShowMessage({QStringLiteral("Overwrite?"),
                                 QStringLiteral("A file with the specified name already "
                                                "exists.\nContinue?"),
                                 PromptButtons::YesNo, PromptIcon::Question, PromptAnswer::No})
               != PromptAnswer::Yes)
        return false;
    // The page's colour scan exists in that file alone: the editor cannot write it back.
    if (colour && IsSameExistingFile(path, colour->GetFilePath())) {
        prompts->ShowMessage({QStringLiteral("Error"),
                              QStringLiteral("%1 holds the colour image of this page. Saving the "
                                             "black-and-white image there would replace it; "
                                             "choose another name.")
                                  .arg(path),
                              PromptButtons::Ok, PromptIcon::Error});
        return false;
    }
    // Only the first page of a TIFF is ever read: a file of several would lose the others.
    if (const int pages = CountTiffPages(CUniString(path)); pages > 1) {
        prompts->ShowMessage({QStringLiteral("Error"),
                              QStringLiteral("%1 holds %2 pages. Saving the black-and-white image "
                                             "there would replace all of them; choose another "
                                             "name.")
                                  .arg(path)
                                  .arg(pages),
                              PromptButtons::Ok, PromptIcon::Error});
        return false;
    }
    // The file of an image read only in part, as a file cut short whose missing part is shown
    // grey: the page as shown replaces it only on the user's word.
    if (const QString note = IncompleteImageNote(*image);
        !note.isEmpty() && IsSameExistingFile(path, image->GetFilePath())
        && prompts->ShowMessage({QStringLiteral("Replace Image File?"),
                                 QStringLiteral("%1 was not read whole: it %2\n\nSaving the "
                                                "black-and-white image there replaces the file "
                                                "with the page as it is shown. Replace it?")
                                     .arg(path, note),
                                 PromptButtons::YesNo, PromptIcon::Warning, PromptAnswer::No})
               != PromptAnswer::Yes)
        return false;
    QString reason;
    if (!SaveOpenCvImage(image, CUniString(path), &reason)) {
        prompts->ShowMessage({QStringLiteral("Error"),
                              QStringLiteral("The black-and-white image could not be saved to "
                                             "%1.\n\n%2")
                                  .arg(path, reason),
                              PromptButtons::Ok, PromptIcon::Error});
        return false;
    }
    // The flag and the history's saved mark are set together, and only after a successful write,
    // so that the document and its undo steps agree on which state is on disk.
    m_Document.SetBiLevelImageModified(false);
    m_Document.GetOperationHistory()->MarkBiLevelImageSaved();
    // Must be taken before the names change below: MarkChangedPageImage gets it as the former
    // state once the new names are in place.
    const std::pair<QByteArray, QString> pageImage = m_Document.GetPageImage();
    const QString name = QFileInfo(path).fileName();
    // The layout gets the bare file name without a folder, whereas the image also keeps the full
    // path. Later saves use that path to find the folder for their proposal.
    if (layout)
        layout->SetImageFileNameBW(name.toUtf8().constData());
    image->SetFilePath(CUniString(path));
    // The file now holds the whole image.
    if (const ImageFileInfo* info = image->GetImageInfo(); info && !info->incomplete.empty()) {
        // The image hands out its info read-only, so the list is cleared in a copy that is then
        // set back; the other fields stay as they were.
        ImageFileInfo whole = *info;
        whole.incomplete.clear();
        image->SetImageInfo(&whole);
    }
    // The frame's title names the image by this name.
    image->SetFileName(CUniString(name));
    m_Document.MarkChangedPageImage(pageImage);
    Log(m_Document, name);
    m_View.UpdateFrameTitle();
    m_View.ShowMessage(CUniString("Image saved"), CMessageSeconds(2), MessageAlarm::No);
    return true;
}

bool CImageTools::ConfirmLeavingImageEdit() const
{
    // Both conditions are needed before the user is asked: the current tool must be the drawing
    // tool and a working copy must exist. Otherwise there are no strokes to lose and the answer is
    // true at once.
    if (!dynamic_cast<CDrawingTool*>(m_Document.GetToolAlgorithm()) || !m_Document.HasEditImage())
        return true;
    return m_Document.ConfirmDiscardingImageEdits();
}

void CImageTools::OnToolCommand(int id)
{
    // Checked here as well as in OnCommand, because this method is public and can be called
    // without passing through it.
    if (m_Document.IsAlgorithmRunning())
        return;
    int mode = 0;
    switch (id) {
    case MANUAL_BINARISATION:
        mode = TOOL_THRESHOLD_BINARIZATION;
        break;
    case SAUVOLA_BINARISATION:
        // Sauvola needs the colour image as its source, so the tool is not entered without one.
        // The pencil and eraser likewise need the black-and-white image they draw on.
        if (!m_Document.GetColourImage())
            return;
        mode = TOOL_SAUVOLA_BINARIZATION;
        break;
    case REMOVE_NOISE:
        mode = TOOL_PEPPER_NOISE_FILTER;
        break;
    case PENCIL:
    case ERASER:
        if (!m_Document.GetBiLevelImage())
            return;
        m_View.SetToolMode(id == PENCIL ? TOOL_PENCIL : TOOL_ERASER, true);
        return;
    default:
        return;
    }
    m_View.SetToolMode(mode, true);
}

void CImageTools::OnOtsuBinarization()
{
    // The colour image is the input and the black-and-white image the result, which is why the
    // undo copy made by RunOnImage is of the latter. Without a colour image nothing runs.
    if (COpenCvImage* colour = m_Document.GetColourImage())
        RunOnImage(m_Document, new COtsuBinarizer(colour));
}

void CImageTools::OnRemoveComponents()
{
    std::vector<CConnectedComponent*> picked;
    // Swapping empties the view's selection, even if the check below then ends the command. The
    // pointers move on to the eraser, so the view keeps none to components that are about to be
    // erased.
    picked.swap(m_View.GetSelectedComponents());
    if (picked.empty() || !m_Document.GetBiLevelImage())
        return;
    RunOnImage(m_Document, new CComponentEraser(std::move(picked), m_Document.GetBiLevelImage(),
                                                m_Document.GetConnectedComponents()));
}

void CImageTools::OnEraseBorder()
{
    CDocumentLayout* layout = m_Document.GetDocumentLayout();
    // Both the image and a border are required; a layout without a border leaves the image alone,
    // and no undo step is made.
    if (m_Document.GetBiLevelImage() && layout && layout->GetBorder())
        RunOnImage(m_Document,
                   new CBorderEraser(m_Document.GetBiLevelImage(), layout->GetBorder()));
}

int CImageTools::GetPenSize() const
{
    // The casts give null for a missing tool, a tool of another kind or a first parameter that is
    // not an integer, and each of these cases ends in the size 1.
    auto* tool = dynamic_cast<CDrawingTool*>(m_Document.GetToolAlgorithm());
    const auto* size = tool ? dynamic_cast<const CIntParameter*>(tool->GetParameter(0)) : nullptr;
    return size ? size->GetValue() : 1;
}

void CImageTools::DrawDot(COpenCvImage& image, QPoint point, int size, bool black)
{
    // Size 1 has reach 0 and paints one pixel; size 3 has reach 2 and paints 5 by 5. At the corner
    // (0, 0) the bounds check leaves 3 by 3 of those. A size below 1 paints nothing.
    const int reach = size - 1;
    for (int y = point.y() - reach; y <= point.y() + reach; ++y)
        for (int x = point.x() - reach; x <= point.x() + reach; ++x) {
            if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
                continue;
            if (black)
                image.SetBlack(x, y);
            else
                image.SetWhite(x, y);
        }
}

void CImageTools::DrawStroke(COpenCvImage& image, QPoint from, QPoint to, int size, bool black)
{
    const QRect inside(0, 0, image.GetWidth(), image.GetHeight());
    const int reach = size - 1;
    // The brush is swept by drawing the same line once for each of its pixels: size 2 gives
    // offsets -1 to 1 both ways, hence 9 parallel lines. The cost grows with the square of the
    // size.
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const QPoint a = from + QPoint(dx, dy);
            const QPoint b = to + QPoint(dx, dy);
            // Both shifted ends are tested, so DrawLine gets no end point outside the image.
            if (inside.contains(a) && inside.contains(b))
                image.DrawLine(a.x(), a.y(), b.x(), b.y(), black, false);
        }
}

void CImageTools::OnDrawPress(QPoint point)
{
    // Without a working copy the press is ignored and m_Drawing is not set, so the press starts no
    // stroke.
    COpenCvImage* copy = m_Document.HasEditImage() ? m_Document.GetEditImage() : nullptr;
    if (!copy)
        return;
    // Only the pencil mode draws black; any other mode, the eraser included, draws white.
    DrawDot(*copy, point, GetPenSize(), m_View.GetToolMode() == TOOL_PENCIL);
    // Remembered so that the first move draws on from this dot without a gap.
    m_LastDrawPoint = point;
    m_Drawing = true;
    copy->ReleaseBitmapBits();
    m_View.Invalidate();
}

void CImageTools::OnDrawMove(QPoint point)
{
    COpenCvImage* copy = m_Document.HasEditImage() ? m_Document.GetEditImage() : nullptr;
    // Moves count only between a press that began a stroke and its release; otherwise a line would
    // start at the end of the previous stroke.
    if (!copy || !m_Drawing)
        return;
    DrawStroke(*copy, m_LastDrawPoint, point, GetPenSize(), m_View.GetToolMode() == TOOL_PENCIL);
    // Each move continues from the last one, so a fast movement with few events still gives a
    // connected stroke of straight pieces.
    m_LastDrawPoint = point;
    copy->ReleaseBitmapBits();
    m_View.Invalidate();
}

} // namespace Ostrel

/*
 * Runs the view's bulk edit commands on the selected layout objects. OnCommand turns an id into a
 * handler; a handler takes the selection from the view, asks the user where the change needs
 * consent, creates an undo operation while the layout is still unchanged, and then starts the
 * work. Algorithm commands go through Run, which hands the operation and the algorithm to the
 * document. Conversion and propagation do their work here under the document lock and record the
 * operation themselves. Region merging is left to the dialogs, and statistics change nothing.
 */
#include "view/LayoutEditCommands.h"

#include "analysis/BorderDetectionAlg.h"
#include "analysis/ReassignRegions.h"
#include "analysis/TextPropagator.h"
#include "analysis/TextRegionAdjuster.h"
#include "analysis/TextRegionMerger.h"
#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "document/QuilloraView.h"
#include "document/undo/Operation.h"
#include "document/undo/OperationHistory.h"
#include "geometry/RegionPointList.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "platform/gui/PromptService.h"
#include "view/DocumentStatistics.h"
#include "view/ViewCommandRules.h"
#include "view/ViewDialogs.h"

#include <QWidget>

#include <memory>
#include <vector>

namespace Ostrel {

namespace {

using Selection = std::unique_ptr<std::vector<CRegion*>>;

// Without a host nobody can agree, so the answer is Cancel. Callers go on only after Yes, which
// makes No and Cancel equal.
PromptAnswer Ask(CEditorHost* host, const QString& caption, const QString& text)
{
    return host ? host->GetPrompts().ShowMessage(
               {caption, text, PromptButtons::YesNoCancel, PromptIcon::Question})
                : PromptAnswer::Cancel;
}

// Has to be called before the change it is meant to undo. The operation is not in the history yet:
// it gets there through AddOperation or goes to the document along with an algorithm.
SmartPtr<COperation> Snapshot(CQuilloraDoc& document, const char* description)
{
    return document.GetOperationHistory()->CreateGenericOperation(CUniString(description));
}

// Decides who owns the algorithm. After true it belongs to the document and must not be touched
// here; after false it is still ours and is deleted. Callers therefore drop their pointer once
// they have called this.
bool Run(CQuilloraDoc& document, SmartPtr<COperation> pending, CAlgorithm* algorithm)
{
    if (document.RunAlgorithm(pending, algorithm))
        return true;
    delete algorithm;
    return false;
}

// Returns void so that a handler can show the message and leave in one return statement. Without a
// host the message is dropped.
void Notice(CEditorHost* host, const QString& caption, const QString& text)
{
    if (host)
        host->GetPrompts().ShowMessage({caption, text, PromptButtons::Ok, PromptIcon::Warning});
}

} // namespace

CLayoutEditCommands::CLayoutEditCommands(CQuilloraView& view, CQuilloraDoc& document,
                                         CViewDialogs* dialogs)
    : m_View(view), m_Document(document), m_Dialogs(dialogs)
{
}

// Has to list the same ids as the switch in OnCommand. An id missing here is reported as disabled
// by IsEnabled, although OnCommand would still run it.
bool CLayoutEditCommands::Handles(int id)
{
    switch (id) {
    case DETECT_BORDER:
    case ADJUST_ALL_LEVELS:
    case REASSIGN:
    case CONVERT_TO_ISOTHETIC:
    case CONVERT_TO_BOX:
    case CREATE_TEXT_REGION:
    case ADJUST_TO_LINES:
    case CREATE_TEXT_LINE:
    case CREATE_WORD:
    case ADJUST_TO_WORDS:
    case ADJUST_TO_GLYPHS:
    case MERGE_REGIONS:
    case MERGE_TEXT_LINES:
    case MERGE_WORDS:
    case MERGE_GLYPHS:
    case PROPAGATE_TEXT:
    case STATISTICS:
        return true;
    default:
        return false;
    }
}

// The object type of the current display mode. It picks the wording of the questions; the objects
// worked on come from the selection.
int CLayoutEditCommands::Level() const
{
    return m_View.GetDisplayMode().GetObjectType();
}

bool CLayoutEditCommands::IsEnabled(int id) const
{
    // Handles is tested first, so an id of some other command group is disabled here whatever the
    // general rules say about it.
    return Handles(id) && IsViewCommandEnabled(MakeCommandState(m_View, m_Document), id);
}

void CLayoutEditCommands::OnCommand(int id)
{
    // The handlers are public too, and a direct call to one bypasses this check.
    if (m_Document.IsAlgorithmRunning() || !m_Document.GetDocumentLayout())
        return;
    switch (id) {
    case DETECT_BORDER:
        OnDetectBorder();
        break;
    case ADJUST_ALL_LEVELS:
    case ADJUST_TO_LINES:
    case ADJUST_TO_WORDS:
    case ADJUST_TO_GLYPHS:
        OnAdjust(id);
        break;
    case REASSIGN:
        OnReassign();
        break;
    case CONVERT_TO_ISOTHETIC:
    case CONVERT_TO_BOX:
        OnConvert(id == CONVERT_TO_BOX);
        break;
    case CREATE_TEXT_REGION:
    case CREATE_TEXT_LINE:
    case CREATE_WORD:
        OnCreateParent(id);
        break;
    case MERGE_REGIONS:
        OnMergeRegions();
        break;
    case MERGE_TEXT_LINES:
    case MERGE_WORDS:
    case MERGE_GLYPHS:
        OnMerge(id);
        break;
    case PROPAGATE_TEXT:
        OnPropagateText();
        break;
    case STATISTICS:
        OnStatistics();
        break;
    default:
        break;
    }
}

void CLayoutEditCommands::OnDetectBorder()
{
    COpenCvImage* colour = m_Document.GetColourImage();
    COpenCvImage* bilevel = m_Document.GetBiLevelImage();
    // The colour image wins if it is the sole image or the one on display. With both images loaded
    // and the view not showing colour, the bi-level one is used; with neither, the result is null
    // and the command ends.
    COpenCvImage* image = colour && (!bilevel || m_View.IsShowingColourImage()) ? colour : bilevel;
    CDocumentLayout* layout = m_Document.GetDocumentLayout();
    if (!image || !layout)
        return;
    // Created while the border is still in the layout, since the next step takes it away.
    SmartPtr<COperation> pending = m_Document.GetOperationHistory()->CreateBorderOperation();
    // The border is removed before the run: without its copy a failed run could not give it back.
    if (!m_Document.CanRollBack(pending))
        return;
    {
        // The lock covers just the removal and is released before the algorithm is started.
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(&m_Document));
        layout->SetBorder(nullptr);
    }
    Run(m_Document, pending, new CBorderDetectionAlg(image, layout));
}

// The id selects the message and the question; at the end all four commands share one algorithm.
// The default branch is ADJUST_ALL_LEVELS, where the question also depends on the display level.
void CLayoutEditCommands::OnAdjust(int id)
{
    Selection selected = m_View.GetSelectedRegions();
    const bool empty = !selected || selected->empty();
    QString question;
    QString caption = QStringLiteral("Adjust Outline");
    switch (id) {
    case ADJUST_TO_LINES:
        if (empty)
            return Notice(m_Document.GetHost(), QStringLiteral("Wrong Selection"),
                          QStringLiteral("Select text regions with text lines."));
        question = QStringLiteral("This will adjust the outline of each selected text region to "
                                  "fit its text lines.\nContinue?");
        break;
    case ADJUST_TO_WORDS:
        if (empty)
            return Notice(m_Document.GetHost(), QStringLiteral("Wrong Selection"),
                          QStringLiteral("Select text lines with words."));
        question = QStringLiteral("This will adjust the outline of each selected text line to fit "
                                  "its words.\nContinue?");
        break;
    case ADJUST_TO_GLYPHS:
        if (empty)
            return Notice(m_Document.GetHost(), QStringLiteral("Wrong Selection"),
                          QStringLiteral("Select words with glyphs."));
        question = QStringLiteral("This will adjust the outline of each selected word to fit its "
                                  "glyphs.\nContinue?");
        break;
    default:
        // Unlike the single-level commands, this one ends without a message when nothing is
        // selected.
        if (empty)
            return;
        caption = QStringLiteral("Adjust Outlines");
        switch (Level()) {
        case CRegion::TYPE_LAYOUT_REGION:
            question = QStringLiteral("This will adjust the outline of each selected region to "
                                      "fit its text lines, words and glyphs.\nContinue?");
            break;
        case CRegion::TYPE_TEXT_LINE:
            question = QStringLiteral("This will adjust the outline of each selected text line to "
                                      "fit its words and glyphs.\nContinue?");
            break;
        // Stands for the word level and also for any level not named above.
        default:
            question = QStringLiteral("This will adjust the outline of each selected word to fit "
                                      "its glyphs.\nContinue?");
            break;
        }
        break;
    }
    if (Ask(m_Document.GetHost(), caption, question) != PromptAnswer::Yes)
        return;
    // Created after the user agreed, so a refused question costs no snapshot.
    SmartPtr<COperation> pending = Snapshot(m_Document, "Adjust outline(s)");
    // The adjuster takes over the selection, so it must not be read after this. The last argument
    // is true just for ADJUST_ALL_LEVELS and separates the recursive adjustment from the
    // single-level ones.
    Run(m_Document, pending,
        new CTextRegionAdjuster(std::move(selected), m_Document.GetDocumentLayout(),
                                id == ADJUST_ALL_LEVELS));
}

void CLayoutEditCommands::OnReassign()
{
    Selection selected = m_View.GetSelectedRegions();
    if (!selected || selected->empty())
        return Notice(m_Document.GetHost(), QStringLiteral("Message"),
                      QStringLiteral("No regions selected!"));
    if (Ask(m_Document.GetHost(), QStringLiteral("Reassign Regions"),
            QStringLiteral("This tool will reassign all selected regions to a possibly new parent "
                           "based on the region positions.\nContinue?"))
        != PromptAnswer::Yes)
        return;
    std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(&m_Document));
    auto* reassign = new CReassignRegions(m_Document.GetDocumentLayout(), selected.release(), true);
    // The snapshot is made as an argument of the call, so it exists before the algorithm gets to
    // move any region to another parent.
    Run(m_Document, Snapshot(m_Document, "Reassign regions"), reassign);
}

// Changes the outlines directly instead of through an algorithm, so the steps the document would
// otherwise take are done by hand: lock, change, record the operation, set the modified flag and
// repaint.
void CLayoutEditCommands::OnConvert(bool toBox)
{
    const QString caption =
        toBox ? QStringLiteral("Convert to Bounding Box") : QStringLiteral("Convert to Isothetic");
    Selection selected = m_View.GetSelectedRegions();
    if (!selected || selected->empty())
        return Notice(m_Document.GetHost(), caption, QStringLiteral("No regions selected!"));
    const QString question =
        toBox ? QStringLiteral("This tool will convert the outline polygon of every selected "
                               "region to its bounding box.\nContinue?")
              : QStringLiteral("This tool will convert the outline polygon of every selected "
                               "region to isothetic format and remove loops if there are "
                               "any.\nContinue?");
    if (Ask(m_Document.GetHost(), caption, question) != PromptAnswer::Yes)
        return;
    // Taken before the loop, because afterwards the old points are gone; it is recorded once the
    // outlines are done.
    SmartPtr<COperation> snapshot =
        Snapshot(m_Document, toBox ? "Convert to bounding box" : "Convert to isothetic");
    {
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(&m_Document));
        for (CRegion* object : *selected) {
            CRegionPointList* outline = object->GetCoords();
            // An object without points has no bounding box to take corners from and is left as it
            // is.
            if (!outline || outline->GetNoPoints() == 0)
                continue;
            if (!toBox) {
                outline->ConvertToIsothetic(true);
                continue;
            }
            // All four edges are read before DeletePoints, since they are derived from the very
            // points it removes.
            const int x1 = outline->GetBBX1();
            const int y1 = outline->GetBBY1();
            const int x2 = outline->GetBBX2();
            const int y2 = outline->GetBBY2();
            outline->DeletePoints();
            // The corners go round the box in order, so the polygon doesn't cross itself. A
            // triangle (10,20), (50,20), (30,60) becomes (10,20), (50,20), (50,60), (10,60).
            outline->AddPoint(x1, y1);
            outline->AddPoint(x2, y1);
            outline->AddPoint(x2, y2);
            outline->AddPoint(x1, y2);
        }
    }
    m_Document.GetOperationHistory()->AddOperation(snapshot);
    // The conversion replaced outline points, so the view must not go on editing the ones it
    // remembered.
    m_View.ForgetEditPoints();
    m_Document.SetModifiedFlag(true);
    m_View.Invalidate();
}

// The id chooses just the message and the name of the undo step. The merger isn't told the id; it
// works from the selected objects and the options of the dialog.
void CLayoutEditCommands::OnCreateParent(int id)
{
    Selection selected = m_View.GetSelectedRegions();
    if (!selected || selected->empty()) {
        const QString text =
            id == CREATE_TEXT_REGION ? QStringLiteral("Select text lines to create a text region.")
            : id == CREATE_TEXT_LINE ? QStringLiteral("Select the words to create a text line.")
                                     : QStringLiteral("Select the glyphs to create a word.");
        return Notice(m_Document.GetHost(), QStringLiteral("Nothing Selected"), text);
    }
    // The new parent's text is made of its children's: a child's typed text belongs in it.
    if (CEditorHost* host = m_Document.GetHost(); host && !host->QueryApplyPendingEdits())
        return;
    // Without dialogs the result is empty, and the command ends before a snapshot is taken. The
    // view is cast to QWidget to serve as the dialog's parent; the cast gives null if it is no
    // widget.
    const std::optional<CMergerParams> params =
        m_Dialogs
            ? m_Dialogs->AskMergerParams(m_Document.GetHost(), dynamic_cast<QWidget*>(&m_View))
            : std::nullopt;
    if (!params)
        return;
    SmartPtr<COperation> pending =
        Snapshot(m_Document, id == CREATE_TEXT_REGION ? "Create text region from lines"
                             : id == CREATE_TEXT_LINE ? "Create text line from words"
                                                      : "Create word from glyphs");
    // The merger owns the selection from here on, and the three options go to it unchanged.
    Run(m_Document, pending,
        new CTextRegionMerger(m_Document.GetDocumentLayout(), std::move(selected),
                              params->adjustOutlines, params->adjustTexts,
                              params->deleteEmptyParents));
}

// The selection is fetched before SelectAll clears it, and its ownership passes to the dialog. No
// undo operation is created here.
void CLayoutEditCommands::OnMergeRegions()
{
    Selection selected = m_View.GetSelectedRegions();
    m_View.SelectAll(false);
    if (m_Dialogs)
        m_Dialogs->MergeRegions(&m_View, &m_Document, std::move(selected),
                                dynamic_cast<QWidget*>(&m_View));
}

// Merges without asking first. The merger is built with its default options, where OnCreateParent
// passes those the user chose.
void CLayoutEditCommands::OnMerge(int id)
{
    auto* merger =
        new CTextRegionMerger(m_Document.GetDocumentLayout(), m_View.GetSelectedRegions());
    SmartPtr<COperation> pending = Snapshot(m_Document, id == MERGE_TEXT_LINES ? "Merge text lines"
                                                        : id == MERGE_WORDS    ? "Merge words"
                                                                               : "Merge glyphs");
    // Cleared once the merger has its own list: fetched after this, the selection would be empty.
    // The objects may also be merged away, so the view shouldn't keep them selected.
    m_View.SelectAll(false);
    Run(m_Document, pending, merger);
}

// Runs the propagator directly and waits for it, so success and failure are both dealt with before
// this returns. Success records one operation; failure undoes the other and reports the
// propagator's message.
void CLayoutEditCommands::OnPropagateText()
{
    Selection selected = m_View.GetSelectedRegions();
    if (!selected || selected->empty())
        return;
    QString question;
    switch (Level()) {
    case CRegion::TYPE_LAYOUT_REGION:
        question = QStringLiteral("This will propagate the text content of each selected region "
                                  "to its text lines, words and glyphs.\nContinue?");
        break;
    case CRegion::TYPE_TEXT_LINE:
        question = QStringLiteral("This will propagate the text content of each selected text "
                                  "line to its words and glyphs.\nContinue?");
        break;
    // Stands for words and for any other level that isn't a region or a text line.
    default:
        question = QStringLiteral("This will propagate the text content of each selected word to "
                                  "its glyphs.\nContinue?");
        break;
    }
    if (Ask(m_Document.GetHost(), QStringLiteral("Propagate Text"), question) != PromptAnswer::Yes)
        return;
    // The text the user typed for the object and sees is the one to hand down.
    if (CEditorHost* host = m_Document.GetHost(); host && !host->QueryApplyPendingEdits())
        return;
    // The first is recorded after a success; the second puts the layout back after a failure.
    SmartPtr<COperation> recorded = Snapshot(m_Document, "Recursive text propagation");
    SmartPtr<COperation> restore = Snapshot(m_Document, "Recursive text propagation");
    // Held through the propagation and through recording or undoing it, so no other holder of the
    // lock sees a half-changed layout. Both paths release it by hand before they show a message.
    std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(&m_Document));
    // The propagator takes over the selection; it must outlive the run because its message is read
    // after a failure.
    CTextPropagator propagator(std::move(selected));
    if (propagator.Run()) {
        m_Document.GetOperationHistory()->AddOperation(recorded);
        lock.reset();
        m_View.ShowMessage(CUniString("Text propagation successful"), CMessageSeconds(5),
                           MessageAlarm::No);
        m_Document.SetModifiedFlag(true);
        return;
    }
    // The layout is whole again before the user reads that the propagation failed.
    restore->TryUndo();
    // The restoring operation never enters the history, so the listeners have to be told of the
    // undo explicitly.
    m_Document.GetOperationHistory()->NotifyListeners(restore._UnsafeGetConventionalPointer());
    // Released before the message box, which would otherwise keep the document locked until the
    // user answers.
    lock.reset();
    m_View.Invalidate();
    Notice(m_Document.GetHost(), QStringLiteral("Error Message"),
           QStringLiteral("The text propagation was not successful, all changes will be "
                          "undone.\n\nDetails:\n\n")
               + propagator.GetMessage());
    // Repaints once more after the message box has closed.
    m_View.Invalidate();
}

// Reads the layout and shows the result as text; without a host there is nowhere to show it, so
// nothing is computed.
void CLayoutEditCommands::OnStatistics()
{
    CDocumentLayout* layout = m_Document.GetDocumentLayout();
    CEditorHost* host = m_Document.GetHost();
    if (!layout || !host)
        return;
    const QString title = m_Document.GetTitle();
    host->GetPrompts().ShowLongMessage(QStringLiteral("Document Statistics for ") + title,
                                       CDocumentStatistics(*layout).GetText(title));
}

} // namespace Ostrel

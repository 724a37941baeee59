/*
 * Takes over what a finished algorithm leaves behind, on behalf of the document. Apply picks a
 * handler by exact class; the handler passes results to the document or frees them, reports
 * through the host's prompts or the view, and chooses the tool that stays active. The return value
 * tells the caller whether the algorithm object lives on. The static functions answer, without an
 * instance, how a run's undo step is treated and free the results of a run that is never applied.
 * Handlers that change the layout go through Modified, which feeds ChangedLayout; image handlers
 * flag the image instead.
 */
#include "document/AlgorithmTakeOver.h"
#include "document/EditorHost.h"

#include "analysis/BorderDetectionAlg.h"
#include "analysis/BorderEraser.h"
#include "analysis/ComponentEraser.h"
#include "analysis/ConnectedComponentAnalysis.h"
#include "analysis/DensityWordSegmenter.h"
#include "analysis/DrawingTool.h"
#include "analysis/HybridTextLineSegmenter.h"
#include "analysis/LayoutRegionSplitter.h"
#include "analysis/LoadNewImage.h"
#include "analysis/OtsuBinarizer.h"
#include "analysis/PepperNoiseFilter.h"
#include "analysis/ReassignRegions.h"
#include "analysis/SauvolaBinarizer.h"
#include "analysis/TextRegionAdjuster.h"
#include "analysis/TextRegionMerger.h"
#include "analysis/TextRegionSplitter.h"
#include "analysis/ThresholdBinarizer.h"
#include "document/DisplayMode.h"
#include "document/IncompleteImage.h"
#include "document/QuilloraDoc.h"
#include "document/QuilloraView.h"
#include "document/TesseractPageAnalysisAndOcr.h"
#include "document/ToolModes.h"
#include "document/ValidationDialog.h"
#include "document/undo/OperationHistory.h"
#include "foundation/ExtraString.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "imaging/BoundingBoxOutlineGeneratorAlgorithm.h"
#include "imaging/ComponentOutlineGeneratorAlgorithm.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/LayoutRegion.h"
#include "layout/Region.h"
#include "layout/TextRegionInfo.h"
#include "platform/gui/PromptService.h"
#include "validation/DocLayoutValidator.h"

#include <optional>
#include <typeinfo>

namespace Ostrel {

namespace {

// These ids are looked up through BoolSetting, and a missing setting does not mean the same for
// each. The outline, region splitter and OCR ids then count as false, so the default tool returns.
// The text splitter, component selection and detection ids then count as true, so the tool stays.
constexpr int PARAM_KEEP_COMPONENT_SELECTION = 13001;
constexpr int PARAM_KEEP_OUTLINE_TOOL = 13003;
constexpr int PARAM_KEEP_REGION_SPLITTER = 13004;
constexpr int PARAM_KEEP_TEXT_SPLITTER = 13005;
constexpr int PARAM_KEEP_DETECTION_TOOL = 13006;
constexpr int PARAM_KEEP_OCR_TOOL = 13007;

// The bool GUI parameter's value; empty when it is missing.
std::optional<bool> BoolSetting(CEditorHost* host, int id)
{
    // A null host, absent settings, an unknown id and a parameter that is not a bool all end as an
    // empty optional, so callers pick their own default instead of mistaking "missing" for false.
    CParameterMap* settings = host ? host->GetUserSettings() : nullptr;
    const auto* parameter =
        settings ? dynamic_cast<const CBoolParameter*>(settings->GetParamForId(id)) : nullptr;
    if (!parameter)
        return std::nullopt;
    return parameter->GetValue();
}

// Without a host the message is dropped silently, so no handler may rely on the user having seen
// it.
void Box(CEditorHost* host, const QString& caption, const QString& text, PromptIcon icon)
{
    if (host)
        host->GetPrompts().ShowMessage({caption, text, PromptButtons::Ok, icon});
}

// Matches the exact dynamic class: an object of a class derived from T does not match, unlike with
// dynamic_cast. The pointer must not be null, as typeid on a dereferenced null pointer throws.
template <class T>
bool Is(const CAlgorithm* algorithm)
{
    return typeid(*algorithm) == typeid(T);
}

// The object level whose selection a create-parent merge at the display level drops: the level
// of the new parents; 0 at other levels.
int ParentLevelOf(const CDisplayMode& level)
{
    // Display modes are compared by address, so only the static instances themselves match, not an
    // equal copy.
    if (&level == &CDisplayMode::TEXTLINES)
        return CRegion::TYPE_LAYOUT_REGION;
    if (&level == &CDisplayMode::WORDS)
        return CRegion::TYPE_TEXT_LINE;
    if (&level == &CDisplayMode::GLYPHS)
        return CRegion::TYPE_WORD;
    return 0;
}

// Relies on lastIndexOf giving -1 when there is no slash: -1 + 1 = 0 keeps the whole string.
// "scans/p1.tif" has its slash at 5 and yields "p1.tif"; plain "p1.tif" is returned unchanged.
QString NamePart(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

// The view is fetched once here and may be null, which is why the handlers test m_View before they
// use it.
CAlgorithmTakeOver::CAlgorithmTakeOver(CQuilloraDoc& document)
    : m_Document(document), m_View(document.GetView())
{
}

// Every algorithm that is not a noise filter answers true. A noise filter without the select-only
// parameter, or with one that is not a bool, also counts as changing the image.
bool CAlgorithmTakeOver::RecordsUndo(CAlgorithm* algorithm)
{
    auto* filter = dynamic_cast<CPepperNoiseFilter*>(algorithm);
    if (!filter)
        return true;
    const auto* selectOnly = dynamic_cast<const CBoolParameter*>(
        filter->GetParams()->GetParamForId(CPepperNoiseFilter::PARAM_SELECT_ONLY));
    return !(selectOnly && selectOnly->GetValue());
}

// Must run while the document still holds its own image and components, because ownership is
// decided by comparing pointers with them. It is the counterpart of Apply: calling both for one
// run would free objects the document has taken.
void CAlgorithmTakeOver::DiscardResults(CAlgorithm* algorithm, const CQuilloraDoc& document)
{
    if (auto* analysis = dynamic_cast<CConnectedComponentAnalysis*>(algorithm)) {
        delete analysis->GetConnectedComponents();
    } else if (auto* load = dynamic_cast<CLoadNewImage*>(algorithm)) {
        delete load->GetImage();
        delete load->GetConnectedComponents();
    } else if (auto* modifier = dynamic_cast<CBilevelImageModifier*>(algorithm)) {
        // A modifier may hand back the very components or image the document holds; deleting those
        // would leave the document with dangling pointers. For an in-place tool the result image
        // is never freed here.
        if (modifier->GetConnectedComponents() != document.GetConnectedComponents())
            delete modifier->GetConnectedComponents();
        if (!modifier->IsInPlace() && modifier->GetResultImage() != document.GetBiLevelImage())
            delete modifier->GetResultImage();
    } else if (auto* outline = dynamic_cast<COutlineAlgorithm*>(algorithm)) {
        // Let go while the objects live: a rolled-back step may free them.
        outline->SetCoords(nullptr);
    }
}

bool CAlgorithmTakeOver::UndoesOnFailure(CAlgorithm* algorithm)
{
    // An in-place image tool changes the image before it labels it: stopped or failed there,
    // it would leave a changed image whose components are those of the old one.
    const auto* modifier = dynamic_cast<const CBilevelImageModifier*>(algorithm);
    // The OCR run cleared what it replaces before it ran.
    const auto* ocr = dynamic_cast<const CTesseractPageAnalysisAndOcr*>(algorithm);
    // The RecordsUndo test excludes the noise filter in select-only mode: it may be in place, but
    // it has no change to take back. A text-only OCR run is excluded as well.
    return Is<CHybridTextLineSegmenter>(algorithm) || Is<CDensityWordSegmenter>(algorithm)
           || Is<CBorderDetectionAlg>(algorithm) || (ocr && !ocr->IsTextOnly())
           || (modifier && modifier->IsInPlace() && RecordsUndo(algorithm));
}

// A class that matches no branch changes nothing and returns false, so the caller frees the
// algorithm. The reference success is rewritten only for the segmenters and the border detection,
// so that after a stop the caller sees the run as failed; the other handlers get a copy.
bool CAlgorithmTakeOver::Apply(CAlgorithm* algorithm, bool& success)
{
    if (Is<CBoundingBoxOutlineGeneratorAlgorithm>(algorithm)
        || Is<CComponentOutlineGeneratorAlgorithm>(algorithm))
        return ApplyOutlineGenerator(algorithm, success);
    if (Is<CReassignRegions>(algorithm)) {
        ApplyReassign(algorithm);
    } else if (Is<CTextRegionMerger>(algorithm)) {
        ApplyMerger(algorithm, success);
    } else if (Is<CTextRegionAdjuster>(algorithm)) {
        ApplyAdjuster(algorithm, success);
    } else if (Is<CDocLayoutValidator>(algorithm)) {
        ApplyValidator(static_cast<CDocLayoutValidator*>(algorithm));
    } else if (Is<CLoadNewImage>(algorithm)) {
        ApplyLoadNewImage(algorithm, success);
    } else if (Is<CThresholdBinarizer>(algorithm) || Is<COtsuBinarizer>(algorithm)
               || Is<CSauvolaBinarizer>(algorithm) || Is<CPepperNoiseFilter>(algorithm)
               || Is<CComponentEraser>(algorithm) || Is<CBorderEraser>(algorithm)
               || Is<CDrawingTool>(algorithm)) {
        // The static_cast is valid because each class tested in this condition is a bilevel image
        // modifier.
        return ApplyImageTool(static_cast<CBilevelImageModifier*>(algorithm), success);
    } else if (Is<CTextRegionSplitter>(algorithm)) {
        ApplyTextRegionSplitter(algorithm, success);
    } else if (Is<CLayoutRegionSplitter>(algorithm)) {
        return ApplyLayoutRegionSplitter(algorithm, success);
    } else if (Is<CConnectedComponentAnalysis>(algorithm)) {
        ApplyComponentAnalysis(algorithm, success);
    } else if (Is<CHybridTextLineSegmenter>(algorithm) || Is<CDensityWordSegmenter>(algorithm)) {
        // A segmenter that was stopped reports success for the part it did.
        success = success && !algorithm->HasStopSignal();
        ApplySegmenter(success);
    } else if (Is<CBorderDetectionAlg>(algorithm)) {
        // As with the segmenters, a stop turns a reported success into a failure, here before the
        // handler decides whether the layout changed.
        success = success && !algorithm->HasStopSignal();
        ApplyBorderDetection(success);
    } else if (Is<CTesseractPageAnalysisAndOcr>(algorithm)) {
        ApplyOcr(static_cast<CTesseractPageAnalysisAndOcr*>(algorithm), success);
    }
    return false;
}

// The return value and the tool choice go together: when the setting keeps the tool, the algorithm
// must survive with it; otherwise the default tool is selected and the caller may free the
// algorithm.
bool CAlgorithmTakeOver::ApplyOutlineGenerator(CAlgorithm* algorithm, bool success)
{
    // The algorithm can outlive this call when it is kept, so it must not go on holding a pointer
    // to the outline it has just worked on.
    static_cast<COutlineAlgorithm*>(algorithm)->SetCoords(nullptr);
    const bool boundingBox = Is<CBoundingBoxOutlineGeneratorAlgorithm>(algorithm);
    if (!success)
        Box(m_Document.GetHost(), QStringLiteral("Result"),
            QStringLiteral("Region not shrunk. This can happen if the selected region does not "
                           "contain connected components."),
            PromptIcon::Information);
    // The component generator may have rewritten some outlines before it failed.
    if (success || !boundingBox)
        Modified();
    const bool keep = BoolSetting(m_Document.GetHost(), PARAM_KEEP_OUTLINE_TOOL).value_or(false);
    if (!keep)
        ToDefaultTool();
    Invalidate();
    return keep;
}

// Nothing is returned, so Apply reports false and the algorithm is freed even when the setting
// leaves the splitter's tool active.
void CAlgorithmTakeOver::ApplyTextRegionSplitter(CAlgorithm* algorithm, bool success)
{
    auto* splitter = static_cast<CTextRegionSplitter*>(algorithm);
    // Runs for failed splits too, and before the report below, which asks the splitter whether
    // children were left without a new parent.
    ReassignChildRegionsAfterSplit(splitter);
    if (success) {
        // A failed or stopped split removed what it made: the layout is as it was.
        Modified();
        if (splitter->IsTextCopied() && m_View)
            m_View->ShowMessage(CUniString(QStringLiteral("Verify text content! Text has been "
                                                          "copied to new objects and needs to be "
                                                          "verified.")),
                                CMessageSeconds(5), MessageAlarm::No);
        if (splitter->IsNotAllChildrenReassigned())
            Box(m_Document.GetHost(), QStringLiteral("Child Objects"),
                QStringLiteral("Not all child objects could be reassigned to the new parent "
                               "objects."),
                PromptIcon::Warning);
    } else {
        Box(m_Document.GetHost(), QStringLiteral("Message"),
            QStringLiteral("'Split' ended with warnings: \n\n") + splitter->GetMessage(),
            PromptIcon::Warning);
    }
    if (!BoolSetting(m_Document.GetHost(), PARAM_KEEP_TEXT_SPLITTER).value_or(true))
        ToDefaultTool();
    Invalidate();
}

// On success the new regions become the selection and one text is built up, then shown in a box or
// briefly in the view, depending on whether the user has something to check. The result tells
// Apply whether the splitter is kept along with its tool.
bool CAlgorithmTakeOver::ApplyLayoutRegionSplitter(CAlgorithm* algorithm, bool success)
{
    auto* splitter = static_cast<CLayoutRegionSplitter*>(algorithm);
    if (!success) {
        Box(m_Document.GetHost(), QStringLiteral("Split Failed"),
            QStringLiteral("Split not successful.\n") + splitter->GetMessage(), PromptIcon::Error);
    } else {
        Modified();
        const std::vector<CRegion*>& regions = splitter->GetNewRegions();
        if (m_View) {
            // The old selection is cleared first so that exactly the new regions end up selected.
            m_View->SelectAll(false);
            for (CRegion* region : regions)
                m_View->SetObjectSelected(region, true);
        }
        QString text = QStringLiteral("Region split into %1 new regions.").arg(regions.size());
        bool textCopied = false;
        if (!regions.empty()) {
            // The first region stands for all of them, since copied text goes in full to each one.
            // A first region that is not a text region, or has no text info, counts as having no
            // copied text.
            auto* first = static_cast<CLayoutRegion*>(regions.front());
            const auto* info = first->GetType() == CLayoutRegion::TYPE_TEXT
                                   ? dynamic_cast<const CTextRegionInfo*>(first->GetRegionInfo())
                                   : nullptr;
            textCopied = info && !info->GetTextUnicode().isEmpty();
        }
        if (textCopied)
            text += QStringLiteral("\nThe text content has been fully copied to each "
                                   "region\nand needs to be revised.");
        // Unassigned lines or copied text need a box the user has to confirm. Otherwise the text
        // is only a passing notice: two regions without text and with all lines reassigned give
        // "Region split into 2 new regions." for 3 seconds, and nothing at all without a view.
        if (!splitter->AreAllTextLinesReassigned()) {
            text += QStringLiteral("\n\nWarning:\nOne or more text lines have not been "
                                   "reassigned\nto a new region.");
            Box(m_Document.GetHost(), QStringLiteral("Split Successful"), text,
                PromptIcon::Information);
        } else if (textCopied) {
            Box(m_Document.GetHost(), QStringLiteral("Split Successful"), text,
                PromptIcon::Information);
        } else if (m_View) {
            m_View->ShowMessage(CUniString(text), CMessageSeconds(3), MessageAlarm::No);
        }
    }
    const bool keep = BoolSetting(m_Document.GetHost(), PARAM_KEEP_REGION_SPLITTER).value_or(false);
    if (!keep)
        ToDefaultTool();
    Invalidate();
    if (m_View)
        m_View->SetStatusText(CUniString());
    return keep;
}

// Only reports and adjusts the display; the recognised content is not moved here. The display mode
// is settled before the tool is chosen, because the choice depends on it.
void CAlgorithmTakeOver::ApplyOcr(CTesseractPageAnalysisAndOcr* run, bool success)
{
    CEditorHost* host = m_Document.GetHost();
    if (success) {
        Modified();
        if (m_View)
            m_View->ShowMessage(CUniString(QStringLiteral("Analysis successful")),
                                CMessageSeconds(5), MessageAlarm::No);
        if (run->IsTextOnly() && host)
            host->UpdateTextDialog(true);
        if (m_View) {
            // Recognition results are shown at region, line, word or glyph level. With any other
            // mode active, such as the border display, the view changes to regions so that the
            // result becomes visible.
            const CDisplayMode* mode = &m_View->GetDisplayMode();
            if (mode != &CDisplayMode::REGIONS && mode != &CDisplayMode::TEXTLINES
                && mode != &CDisplayMode::WORDS && mode != &CDisplayMode::GLYPHS)
                m_View->SetDisplayMode(CDisplayMode::REGIONS);
        }
    } else {
        QString text = QStringLiteral("Unfortunately the recognition was not successful.");
        if (!run->GetMessage().isEmpty())
            text += QStringLiteral("\n\nMessage:\n\n") + run->GetMessage();
        Box(host, QStringLiteral("Not Successful"), text, PromptIcon::Warning);
    }
    // All conditions must hold for the tool to stay. A successful run started in the border
    // display has just been switched to regions, so it ends with the default tool even if the
    // setting is true.
    const bool keep = !run->IsTextOnly() && m_View
                      && &m_View->GetDisplayMode() != &CDisplayMode::REGIONS
                      && BoolSetting(host, PARAM_KEEP_OCR_TOOL).value_or(false);
    if (!keep)
        ToDefaultTool();
    Invalidate();
}

// Success is not consulted; the count alone decides. With a count of 0 the user is still told, but
// the document is not marked as modified.
void CAlgorithmTakeOver::ApplyReassign(CAlgorithm* algorithm)
{
    const int count = static_cast<CReassignRegions*>(algorithm)->GetReassignedCount();
    Box(m_Document.GetHost(), QStringLiteral("Result"),
        QStringLiteral("Number of reassigned regions: %1").arg(count), PromptIcon::Information);
    if (count > 0) {
        Invalidate();
        Modified();
    }
}

// The order matters: the warning is read before Finish, and the result region is asked for after
// it. Finish runs for failed merges too, as does the selection update.
void CAlgorithmTakeOver::ApplyMerger(CAlgorithm* algorithm, bool success)
{
    auto* merger = static_cast<CTextRegionMerger*>(algorithm);
    if (success)
        Modified();
    if (!merger->GetWarning().isEmpty())
        Box(m_Document.GetHost(), QStringLiteral("Warning"),
            QStringLiteral("The tool ended with warnings:\n\n") + merger->GetWarning(),
            PromptIcon::Warning);
    merger->Finish();
    if (m_View) {
        // In create-parent mode the merged children keep their selection and only the parents'
        // level is cleared. At the words display, for example, the selected text lines are
        // dropped. At a level without such parents nothing is deselected, but the highlight still
        // blinks.
        if (merger->IsMergeModeCreateParent()) {
            // The parents the children left may be gone: their level's selection is dropped.
            const int parentLevel = ParentLevelOf(m_View->GetDisplayMode());
            if (parentLevel != 0 && m_Document.GetDocumentLayout())
                m_View->SelectAllAtLevel(parentLevel, false);
            m_View->BlinkParentHighlight();
        } else {
            m_View->SelectAll(false);
            // The result may be null, in which case the selection simply stays empty. The type
            // test comes before the cast to CGlyph, so only a real glyph reaches the question.
            CRegion* result = merger->GetResultRegion();
            if (result)
                m_View->SelectObjectById(CUniString(result->GetId()), false, false);
            if (result && result->GetTypeId() == CRegion::TYPE_GLYPH
                && merger->ShouldReseultBeCheckedByUser())
                AskGlyphProperties(static_cast<CGlyph*>(result));
        }
    }
    Invalidate();
}

// Needs a view, which ApplyMerger has checked. It does not mark the document itself; the merger
// handler has already done so for a successful merge.
void CAlgorithmTakeOver::AskGlyphProperties(CGlyph* glyph)
{
    // Packs two flags into three states: 0 for not set, 1 for set and true, -1 for set and false.
    // A glyph explicitly marked as no symbol gives -1 and, if confirmed unchanged, is written back
    // through SetSymbol(false), so it does not turn into "not set".
    const auto state = [](bool set, bool value) { return !set ? 0 : value ? 1 : -1; };
    CGlyphProperties properties{state(glyph->IsSymbolSet(), glyph->GetSymbol()),
                                state(glyph->IsLigatureSet(), glyph->GetLigature()),
                                glyph->GetTextUnicode()};
    if (!m_View->AskGlyphProperties(properties))
        return;
    // State 0 removes the mark instead of storing false, which keeps "unknown" apart from "no".
    if (properties.symbolState == 0)
        glyph->SetSymbolSet(false);
    else
        glyph->SetSymbol(properties.symbolState == 1);
    if (properties.ligatureState == 0)
        glyph->SetLigatureSet(false);
    else
        glyph->SetLigature(properties.ligatureState == 1);
    glyph->SetTextUnicode(properties.text);
}

// The document is marked whatever the outcome, since a failed adjustment may already have moved
// something. The box also appears after a success that left a message.
void CAlgorithmTakeOver::ApplyAdjuster(CAlgorithm* algorithm, bool success)
{
    Modified();
    const CUniString message = static_cast<CTextRegionAdjuster*>(algorithm)->GetMessageW();
    if (!success || !message.isEmpty())
        Box(m_Document.GetHost(), QStringLiteral("Message"),
            QStringLiteral("'Adjust' ended with warnings: \n\n") + message, PromptIcon::Warning);
    Invalidate();
}

// Each check that refuses the image runs before anything in the document is touched, so an early
// return leaves the page as it was and the two owning pointers free the loaded data. Only
// release() hands an object to the document.
void CAlgorithmTakeOver::ApplyLoadNewImage(CAlgorithm* algorithm, bool success)
{
    auto* load = static_cast<CLoadNewImage*>(algorithm);
    // What the take-over does not keep is freed here: the algorithm never frees its results.
    std::unique_ptr<COpenCvImage> image(load->GetImage());
    std::unique_ptr<CConnectedComponents> components(load->GetConnectedComponents());
    // Kept because release() empties the owning pointer, while the completeness check at the end
    // still needs the image, by then held by the document.
    const COpenCvImage* loaded = image.get();
    // A run that reports success but delivers no image is treated as a failure.
    if (!success || !image) {
        if (m_View)
            m_View->ShowMessage(load->GetErrorMessage(), CMessageSeconds(5), MessageAlarm::No);
        return;
    }
    CDocumentLayout* layout = m_Document.GetDocumentLayout();
    const QByteArray name = NamePart(load->GetFilePath()).toUtf8();
    // Must be read before the image and its file name are replaced: MarkChangedPageImage is given
    // this earlier state at the end.
    const std::pair<QByteArray, QString> pageImage = m_Document.GetPageImage();
    // Without the other image to compare with, the page's own size tells: the outlines were made
    // on an image of that size, and a save would name the new image with the old size.
    const COpenCvImage* other =
        load->IsBiLevel() ? m_Document.GetColourImage() : m_Document.GetBiLevelImage();
    // Applies only when the counterpart image is absent and the page has a real size. A page of
    // 2000 x 3000 then refuses an image of 1000 x 1500, while a page with width or height 0
    // accepts any size.
    if (!other && layout && layout->GetWidth() > 0 && layout->GetHeight() > 0
        && (layout->GetWidth() != image->GetWidth() || layout->GetHeight() != image->GetHeight())) {
        if (m_View)
            m_View->ShowMessage(
                CUniString(QStringLiteral("The selected image has not the same dimensions as the "
                                          "page (%1 x %2 pixels).")
                               .arg(layout->GetWidth())
                               .arg(layout->GetHeight())),
                CMessageSeconds(5), MessageAlarm::No);
        return;
    }
    if (load->IsBiLevel()) {
        // With a colour image present its size decides, not the page's. Without one, the page size
        // has already been checked above.
        const COpenCvImage* colour = m_Document.GetColourImage();
        if (colour
            && (colour->GetWidth() != image->GetWidth()
                || colour->GetHeight() != image->GetHeight())) {
            if (m_View)
                m_View->ShowMessage(
                    CUniString("The selected image has not the same dimensions as the colour "
                               "image."),
                    CMessageSeconds(5), MessageAlarm::No);
            return;
        }
        m_Document.SetBiLevelImage(image.release());
        if (layout)
            layout->SetImageFileNameBW(name.constData());
        m_Document.SetConnectedComponents(components.release());
        // The image has just come from its file, so neither the modified flag nor the undo history
        // may treat it as unsaved.
        m_Document.SetBiLevelImageModified(false);
        m_Document.GetOperationHistory()->MarkBiLevelImageSaved();
        if (m_View)
            m_View->OnShowBilevelImage();
        OfferComponentsCheck();
    } else {
        const COpenCvImage* bilevel = m_Document.GetBiLevelImage();
        if (bilevel
            && (bilevel->GetWidth() != image->GetWidth()
                || bilevel->GetHeight() != image->GetHeight())) {
            if (m_View)
                m_View->ShowMessage(
                    CUniString("The selected image has not the same dimensions as the "
                               "black-and-white image."),
                    CMessageSeconds(5), MessageAlarm::No);
            return;
        }
        // Components are taken over only for a black-and-white image. If the loader made some
        // here, their owning pointer frees them on return.
        m_Document.SetColourImage(image.release());
        if (layout)
            layout->SetImageFileNameCol(name.constData());
        if (m_View)
            m_View->OnShowColourImage();
    }
    m_Document.MarkChangedPageImage(pageImage);
    TellIfImageIncomplete(m_Document, *loaded);
    if (m_View)
        m_View->UpdateFrameTitle();
    Invalidate();
}

// Handles three outcomes: a select-only noise filter that just picks components, a successful
// change of the image, and a failure. The result is false in each case, so the modifier is always
// freed by the caller and must not remain the owner of anything the document now uses.
bool CAlgorithmTakeOver::ApplyImageTool(CBilevelImageModifier* modifier, bool success)
{
    if (Is<CPepperNoiseFilter>(modifier) && !RecordsUndo(modifier)) {
        if (m_View) {
            // This is a reference to the view's own list. The filter's result below is a separate
            // copy, so it survives when the view's list is emptied.
            std::vector<CConnectedComponent*>& selected = m_View->GetSelectedComponents();
            selected.clear();
            const auto found = static_cast<CPepperNoiseFilter*>(modifier)->GetSelectedComponents();
            if (m_View->GetToolMode() != TOOL_MODE_SELECT_COMPONENT)
                m_View->SetToolMode(TOOL_MODE_SELECT_COMPONENT, false);
            // The tool switch empties the pick; the found components are picked after it.
            m_View->GetSelectedComponents() = found;
        }
        Invalidate();
        return false;
    }
    if (success) {
        COpenCvImage* result = modifier->GetResultImage();
        // Either a new image replaces the document's, or the document's image stays because its
        // pixels were changed in place. In the second case its bitmap bits are released so that
        // they do not go on showing the old pixels.
        if (!modifier->IsInPlace() && result && result != m_Document.GetBiLevelImage())
            m_Document.SetBiLevelImage(result);
        else if (COpenCvImage* image = m_Document.GetBiLevelImage())
            image->ReleaseBitmapBits();
        // When the modifier returns the components the document already holds, there is nothing to
        // hand over and the call is skipped.
        if (modifier->GetConnectedComponents() != m_Document.GetConnectedComponents())
            m_Document.SetConnectedComponents(modifier->GetConnectedComponents());
        if (m_View) {
            // The selection consists of bare pointers into the previous component set, so it must
            // not outlive that set.
            m_View->GetSelectedComponents().clear();
            m_View->OnShowBilevelImage();
            // A new image has no file yet: the title must not name the one it replaced.
            m_View->UpdateFrameTitle();
        }
        OfferComponentsCheck();
        // Image changes are tracked by this flag and not by Modified, so ChangedLayout stays false
        // after an image tool.
        m_Document.SetBiLevelImageModified(true);
    } else {
        // A failed binariser keeps neither image nor components; an in-place tool's components
        // are freed here unless they are the document's own.
        if (modifier->GetConnectedComponents() != m_Document.GetConnectedComponents())
            delete modifier->GetConnectedComponents();
        if (Is<CSauvolaBinarizer>(modifier) && m_View)
            m_View->ShowMessage(CUniString("Could not binarise (possibly out of memory)"),
                                CMessageSeconds(6), MessageAlarm::Yes);
    }
    // An empty optional compares unequal to false, so a missing setting keeps component selection
    // for the eraser; only an explicit false leads to the default tool. This runs after failures
    // as well.
    if (Is<CComponentEraser>(modifier)
        && BoolSetting(m_Document.GetHost(), PARAM_KEEP_COMPONENT_SELECTION) != false) {
        if (m_View && m_View->GetToolMode() != TOOL_MODE_SELECT_COMPONENT)
            m_View->SetToolMode(TOOL_MODE_SELECT_COMPONENT, false);
    } else {
        ToDefaultTool();
    }
    Invalidate();
    return false;
}

// The result has exactly one owner at the end: deleted after a failure, otherwise passed to the
// document. Deleting a null result is harmless.
void CAlgorithmTakeOver::ApplyComponentAnalysis(CAlgorithm* algorithm, bool success)
{
    CConnectedComponents* components =
        static_cast<CConnectedComponentAnalysis*>(algorithm)->GetConnectedComponents();
    if (!success) {
        delete components;
        return;
    }
    m_Document.SetConnectedComponents(components);
}

void CAlgorithmTakeOver::ApplySegmenter(bool success)
{
    // The segmenters replace the region's lines or words: a successful run changed the layout.
    if (success)
        Modified();
    // An empty optional is not equal to false, so the detection tool stays unless the setting
    // exists and is false.
    if (BoolSetting(m_Document.GetHost(), PARAM_KEEP_DETECTION_TOOL) == false)
        ToDefaultTool();
    Invalidate();
}

void CAlgorithmTakeOver::ApplyBorderDetection(bool success)
{
    // A failed detection gets its old border back from its pending step.
    if (success)
        Modified();
    // The border display is chosen after a failure too, so the user sees which border is in force.
    if (m_View)
        m_View->SetDisplayMode(CDisplayMode::BORDER);
    Invalidate();
}

void CAlgorithmTakeOver::ApplyValidator(CDocLayoutValidator* validator)
{
    // A hidden window leaves the result with the validator, which frees it.
    CValidationDialog* window = m_View ? m_View->GetValidationDialog() : nullptr;
    // TakeResult is called only when the window is open to receive the result; after the call the
    // validator no longer frees it.
    if (window && window->IsOpen())
        window->ShowResults(CValidationMessageTree(validator->TakeResult()));
}

void CAlgorithmTakeOver::OfferComponentsCheck()
{
    // Does nothing without a view or when the view has no validation window yet; no window is
    // created for it.
    if (CValidationDialog* window = m_View ? m_View->GetValidationDialog() : nullptr)
        window->AddComponentsCheck();
}

void CAlgorithmTakeOver::ToDefaultTool()
{
    if (m_View)
        m_View->SetToolMode(m_View->GetDefaultToolMode(), false);
}

void CAlgorithmTakeOver::Invalidate()
{
    if (m_View)
        m_View->Invalidate();
}

void CAlgorithmTakeOver::Modified()
{
    // Nothing in this class resets the flag, so ChangedLayout covers every Apply made on this
    // instance; use a fresh instance per run to get an answer for that run alone.
    m_ChangedLayout = true;
    m_Document.SetModifiedFlag(true);
}

} // namespace Ostrel

/*
 * Runs a line or word segmenter on the text region under a click. Both tools share Detect, which
 * checks the target, asks before existing results are replaced, prepares the undo operation,
 * removes the old lines or words and starts the run through the document. Up to the removal, each
 * early return leaves the layout's lines and words as they were. The cached parameter maps stay
 * with this object, and each segmenter gets a clone.
 */
#include "view/SegmentationTools.h"

#include "analysis/DensityWordSegmenter.h"
#include "analysis/HybridTextLineSegmenter.h"
#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "document/QuilloraView.h"
#include "document/undo/Operation.h"
#include "document/undo/OperationHistory.h"
#include "foundation/ParameterMap.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "platform/gui/PromptService.h"

#include <QFileInfo>

namespace Ostrel {

namespace {

bool AnyWords(const CTextRegionInfo& info)
{
    for (int l = 0; l < info.GetTextLineCount(); ++l)
        if (info.GetTextLine(l)->GetWordCount() > 0)
            return true;
    return false;
}

} // namespace

void CSegmentationTools::CMapDeleter::operator()(CParameterMap* map) const
{
    // Defined here because deleting the map needs its full type, which the header only declares in
    // advance.
    map->DeleteAll();
    delete map;
}

CSegmentationTools::CSegmentationTools(CQuilloraView& view, CQuilloraDoc& document)
    : m_View(view), m_Document(document)
{
}

CSegmentationTools::~CSegmentationTools() = default;

void CSegmentationTools::OnDetectTextLines(QPoint point)
{
    Detect(point, false);
}

void CSegmentationTools::OnDetectWords(QPoint point)
{
    Detect(point, true);
}

void CSegmentationTools::Detect(QPoint point, bool words)
{
    CDocumentLayout* layout = m_Document.GetDocumentLayout();
    CEditorHost* host = m_Document.GetHost();
    // A second run is refused while one is going on, before the layout's regions are looked at.
    if (!layout || !host || m_Document.IsAlgorithmRunning())
        return;
    CLayoutRegion* region =
        layout->GetRegion(layout->FindRegionOfPoint(point.x(), point.y(), nullptr));
    if (!region || region->IsTemporary() || region->GetType() != CLayoutRegion::TYPE_TEXT)
        return;
    auto* info = dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo());
    if (!info)
        return;
    // For words, one word in one line is enough to ask; a region whose lines are all empty goes
    // ahead without a prompt. For lines, the existence of a line counts, with or without words.
    const bool overwrite = words ? AnyWords(*info) : info->GetTextLineCount() > 0;
    if (overwrite
        && host->GetPrompts().ShowMessage(
               {QStringLiteral("Confirm"),
                words ? QStringLiteral("This will overwrite the existing words of the "
                                       "line(s).\nContinue?")
                      : QStringLiteral("This will overwrite the existing lines of the "
                                       "region.\nContinue?"),
                PromptButtons::OkCancel, PromptIcon::Warning, PromptAnswer::Cancel})
               != PromptAnswer::Ok)
        return;
    // The lines or words go with what the text or properties window holds typed for them.
    if (overwrite && !host->QueryApplyPendingEdits())
        return;
    // Created while the old lines or words are still in place, ahead of their removal below.
    SmartPtr<COperation> pending = m_Document.GetOperationHistory()->CreateGenericOperation(
        CUniString(words ? "Detect Words" : "Detect Text Lines"));
    // Without the copy the removed lines or words could not come back after a failed run.
    if (!m_Document.CanRollBack(pending))
        return;
    // The region without the lines or words the run replaces is no state to back up: the lock
    // is held from their removal until the run holds it.
    std::unique_ptr<CSingleLock> lock;
    // With nothing to replace the lock stays null. Otherwise it lives to the end of the method,
    // past the call of RunAlgorithm.
    if (overwrite) {
        lock.reset(CQuilloraDoc::LockDocument(&m_Document));
        if (words) {
            for (int l = 0; l < info->GetTextLineCount(); ++l) {
                CTextLine* line = info->GetTextLine(l);
                // Index 0 is deleted until none is left, because the remaining words move up. A
                // rising index would skip every second word.
                while (line->GetWordCount() > 0) {
                    if (CRegionPointList* outline = line->GetWord(0)->GetCoords())
                        outline->SetSynchronized(true);
                    line->DeleteWord(0, false);
                }
            }
        } else {
            while (info->GetTextLineCount() > 0) {
                if (CRegionPointList* outline = info->GetTextLine(0)->GetCoords())
                    outline->SetSynchronized(true);
                info->DeleteTextLine(0, false);
            }
        }
    }
    // Nothing is put between the two parts, so the program folder has to end with a separator.
    const QString file = host->GetProgramFolder()
                         + (words ? QStringLiteral("data/parameters/wordsegmenter/parameters.ini")
                                  : QStringLiteral("data/parameters/linesegmenter/parameters.ini"));
    CSegmenter* segmenter = words ? static_cast<CSegmenter*>(new CDensityWordSegmenter)
                                  : static_cast<CSegmenter*>(new CHybridTextLineSegmenter);
    MapPointer& cache = words ? m_WordParameters : m_LineParameters;
    // The clone of the segmenter's own map supplies the parameters that the file is loaded into.
    // Without the file the cache stays null, the segmenter keeps its built-in values, and the next
    // run looks for the file again.
    if (!cache && QFileInfo::exists(file)) {
        cache.reset(segmenter->GetParameterMap()->Clone());
        cache->LoadFromIni(CUniString(file), CUniString("main"));
    }
    // The segmenter gets its own copy, so the cached map does not depend on how long the segmenter
    // lives.
    if (cache)
        segmenter->SetParameterMap(cache->Clone());
    segmenter->SetDocumentLayout(m_Document.GetSharedLayout());
    segmenter->SetImage(m_Document.GetSharedBiLevelImage());
    segmenter->SetRegionToProcess(region);
    // The segmenter is deleted here only when the run was refused; after a successful start it
    // must not be touched here. No return lies between its creation and this call.
    if (!m_Document.RunAlgorithm(pending, segmenter))
        delete segmenter;
}

} // namespace Ostrel

// CDocumentView: the view's own commands: tool modes, display switches, image switching,
// selection and navigation, and the view options dialog; each with its enabling and check rule.

#include "view/DocumentView.h"

#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "document/ToolModes.h"
#include "document/ValidationDialog.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/Region.h"
#include "view/BaselineTool.h"
#include "view/ImageTools.h"
#include "view/ViewDialogs.h"

#include <QAction>

#include <memory>

namespace Ostrel {

namespace {

// The commands the view runs itself besides the tool commands.
constexpr int OTHER_COMMANDS[] = {1001,  32778, 32780, 32795, 32802, 32803, 32804, 32809, 33120,
                                  33121, 33130, 33220, 33275, 33300, 33325, 33326, 33327, 33360,
                                  33376, 33385, 33450, 33451, 33475, 33476, 33477, 59392};

} // namespace

void CDocumentView::OnValidate()
{
    if (!m_Ready || IsAlgorithmRunning() || !m_Document)
        return;
    if (!m_ValidationDialog && m_Dialogs)
        m_ValidationDialog = m_Dialogs->CreateValidationDialog(*this, *m_Document, this);
    if (m_ValidationDialog)
        m_ValidationDialog->Open();
}

bool CDocumentView::IsViewCommand(int id)
{
    if (FindToolCommand(id))
        return true;
    return std::find(std::begin(OTHER_COMMANDS), std::end(OTHER_COMMANDS), id)
           != std::end(OTHER_COMMANDS);
}

void CDocumentView::RunCommandIfEnabled(int id)
{
    if (CEditorHost* host = GetHost())
        host->TriggerCommand(id);
}

void CDocumentView::ToggleFlag(bool& flag)
{
    flag = !flag;
    viewport()->update();
}

void CDocumentView::OpenPageAnalysis(CRegion* target, bool textOnly)
{
    if (!m_Dialogs || !m_Document || !m_Document->GetDocumentLayout())
        return;
    // A run that replaces objects deletes them before it starts, and with the object the text or
    // properties window shows goes what was typed there: the user is asked to apply it now.
    CEditorHost* host = GetHost();
    if (!textOnly && host && !host->QueryApplyPendingEdits())
        return;
    // The run's end returns to the default tool, which drops unapplied pencil or eraser strokes:
    // the user is asked now, while No can still keep them.
    if (m_ImageTools && !m_ImageTools->LeaveImageEdit())
        return;
    m_Dialogs->AnalysePage(*this, *m_Document, target, textOnly, viewport());
}

// Not exactly one selected, another level, or a region that is not a text region: none.
CRegion* CDocumentView::GetOcrTarget() const
{
    const int level = m_DisplayMode->GetObjectType();
    if (level < CRegion::TYPE_LAYOUT_REGION || level > CRegion::TYPE_GLYPH
        || GetSelectionCount() != 1)
        return nullptr;
    std::unique_ptr<std::vector<CRegion*>> selected =
        const_cast<CDocumentView*>(this)->GetSelectedRegions();
    if (!selected || selected->size() != 1)
        return nullptr;
    CRegion* object = selected->front();
    if (level == CRegion::TYPE_LAYOUT_REGION
        && static_cast<CLayoutRegion*>(object)->GetType() != CLayoutRegion::TYPE_TEXT)
        return nullptr;
    return object;
}

bool CDocumentView::RunViewCommand(int id)
{
    if (const CToolCommand* command = FindToolCommand(id)) {
        // Another tool would take over the gesture under way and finish it as its own.
        if ((command->actsAt && m_DisplayMode != command->actsAt) || m_MouseHandler.IsButtonHeld())
            return true;
        if (command->mode == TOOL_MODE_HAND && m_ToolMode == TOOL_MODE_HAND)
            SetToolMode(m_PreviousToolMode, true);
        else
            SetToolMode(command->mode, true);
        if (command->split != 0 && m_ToolMode == command->mode)
            m_ToolState.m_PreserveComponents = command->split == 2;
        return true;
    }
    CEditorHost* host = GetHost();
    switch (id) {
    case 1001:
        OnCancel();
        return true;
    case 33275:
    case 33376:
    case 59392:
        // Captions of a group in the ribbon; the commands themselves do nothing.
        return true;
    case 32778:
        if (m_Dialogs)
            m_Dialogs->EditOutlineStyles(m_OutlineStyles, viewport());
        return true;
    case 32780:
        OnValidate();
        return true;
    case 33385:
        if (m_Dialogs && m_Document && m_Document->GetDocumentLayout() && !IsAlgorithmRunning()) {
            SetDisplayMode(CDisplayMode::REGIONS);
            SelectAll(false);
            m_Dialogs->ExportText(*this, *m_Document, this);
        }
        return true;
    case 32802:
        OnShowColourImage();
        return true;
    case 32803:
        OnShowBilevelImage();
        return true;
    case 33300:
        if (m_Document) {
            if (m_ShowColourImage && m_Document->GetBiLevelImage())
                m_ShowColourImage = false;
            else if (!m_ShowColourImage && m_Document->GetColourImage())
                m_ShowColourImage = true;
            viewport()->update();
        }
        return true;
    case 33120:
    case 33121:
        if (!IsAlgorithmRunning())
            m_MouseHandler.OnSelectNextObject(id == 33121);
        return true;
    case 32795:
        if (!IsAlgorithmRunning())
            m_MouseHandler.OnDelete();
        return true;
    case 33450:
        if (!m_Ready || IsAlgorithmRunning())
            return true;
        if (m_DisplayMode == &CDisplayMode::TEXTLINES || m_DisplayMode == &CDisplayMode::WORDS
            || m_DisplayMode == &CDisplayMode::GLYPHS)
            SetToolMode(TOOL_MODE_TESSERACT, true);
        else
            OpenPageAnalysis(nullptr, false);
        return true;
    case 33451:
        // The target is looked up in the live layout, which a run's worker owns.
        if (!m_Ready || IsAlgorithmRunning())
            return true;
        if (CRegion* target = GetOcrTarget())
            OpenPageAnalysis(target, true);
        return true;
    case 33475:
        m_MouseHandler.GetBaselineTool().OnEditBaselines();
        return true;
    case 33476:
        m_MouseHandler.GetBaselineTool().OnDeleteBaselines();
        return true;
    case 33477:
        m_MouseHandler.GetBaselineTool().ToggleShowBaselines();
        // Baselines that cannot be seen cannot be edited either.
        if (!m_MouseHandler.GetBaselineTool().IsShowBaselines() && m_ToolMode == TOOL_MODE_BASELINE)
            SetToolMode(m_DefaultToolMode, true);
        viewport()->update();
        return true;
    case 33130:
        if (m_Ready && !IsAlgorithmRunning()) {
            if (m_ToolMode == TOOL_MODE_EDIT)
                SetToolMode(m_DefaultToolMode, true);
            SelectAll(true);
        }
        return true;
    case 32804:
        ToggleFlag(m_ShowComponentBoxes);
        return true;
    case 32809:
        ToggleFlag(m_HighlightChildren);
        return true;
    case 33220:
        ToggleFlag(m_HighlightParents);
        return true;
    case 33325:
        ToggleFlag(m_ShowTypeLabels);
        return true;
    case 33326:
        ToggleFlag(m_ShowIdLabels);
        return true;
    case 33327: {
        const bool on = !(m_ShowTypeLabels || m_ShowIdLabels);
        m_ShowTypeLabels = m_ShowIdLabels = on;
        viewport()->update();
        return true;
    }
    case 33360:
        ToggleFlag(m_ShowTextOverlay);
        if (host)
            host->UpdateTextDialog(false);
        return true;
    default:
        return false;
    }
}

CViewCommandState CDocumentView::GetCommandState() const
{
    if (!m_Document)
        return {};
    CViewCommandState state = MakeCommandState(const_cast<CDocumentView&>(*this), *m_Document);
    state.preserveComponents = m_ToolState.m_PreserveComponents;
    state.borderSelected = m_ToolState.m_BorderSelected;
    state.printSpaceSelected = m_ToolState.m_PrintSpaceSelected;
    state.hoveredPoint = m_ToolState.m_HoveredPoint.IsSet();
    state.selectedPoints = !m_ToolState.m_SelectedPoints.empty();
    state.componentBoxes = m_ShowComponentBoxes;
    state.highlightChildren = m_HighlightChildren;
    state.highlightParents = m_HighlightParents;
    state.typeLabels = m_ShowTypeLabels;
    state.idLabels = m_ShowIdLabels;
    state.textOverlay = m_ShowTextOverlay;
    state.baselinesShown = m_MouseHandler.GetBaselineTool().IsShowBaselines();
    if (CEditorHost* host = GetHost()) {
        state.textWindow = host->IsTextDialogVisible();
        state.readingOrderShown = host->IsReadingOrderTabShown();
    }
    return state;
}

bool CDocumentView::IsViewCommandEnabled(int id) const
{
    return Ostrel::IsViewCommandEnabled(GetCommandState(), id);
}

bool CDocumentView::IsViewCommandChecked(int id) const
{
    return Ostrel::IsViewCommandChecked(GetCommandState(), id);
}

} // namespace Ostrel

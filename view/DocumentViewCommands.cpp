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
#include "layout/RegionIterator.h"
#include "view/BaselineTool.h"
#include "view/ViewDialogs.h"

#include <QAction>

#include <memory>

namespace Ostrel {

namespace {

// Which level a tool command needs to act or to show its mode as current.
enum class Level { Any, Regions, TextLines, Words, Glyphs };
// How a split command sets the component rule.
enum class Split { None, Sever, Preserve };

struct ToolCommand
{
    int id;
    int mode;
    // The command does nothing at another level.
    Level actsAt;
    // The command shows its mode as current only at this level.
    Level currentAt;
    Split split;
};

constexpr ToolCommand TOOL_COMMANDS[] = {
    {32829, TOOL_MODE_SELECT, Level::Any, Level::Any, Split::None},
    {32830, TOOL_MODE_EDIT, Level::Any, Level::Any, Split::None},
    {33001, TOOL_MODE_SELECT_COMPONENT, Level::Any, Level::Any, Split::None},
    {32837, TOOL_MODE_COMPONENTRECTANGLE, Level::Regions, Level::Any, Split::None},
    {33470, TOOL_MODE_COMPONENTRECTANGLE, Level::Any, Level::Any, Split::None},
    {32831, TOOL_MODE_COMPONENTPOLYGON, Level::Regions, Level::Any, Split::None},
    {33471, TOOL_MODE_COMPONENTPOLYGON, Level::Any, Level::Any, Split::None},
    {32832, TOOL_MODE_MANUALISOTHETIC, Level::Any, Level::Any, Split::None},
    {33433, TOOL_MODE_MANUALISOTHETIC, Level::Any, Level::TextLines, Split::None},
    {33434, TOOL_MODE_MANUALISOTHETIC, Level::Any, Level::Words, Split::None},
    {33435, TOOL_MODE_MANUALISOTHETIC, Level::Any, Level::Glyphs, Split::None},
    {32833, TOOL_MODE_MANUALPOLYGON, Level::Any, Level::Regions, Split::None},
    {33113, TOOL_MODE_MANUALPOLYGON, Level::Any, Level::TextLines, Split::None},
    {33114, TOOL_MODE_MANUALPOLYGON, Level::Any, Level::Words, Split::None},
    {33115, TOOL_MODE_MANUALPOLYGON, Level::Any, Level::Glyphs, Split::None},
    {32834, TOOL_MODE_MANUALRECTANGLE, Level::Any, Level::Any, Split::None},
    {33430, TOOL_MODE_MANUALRECTANGLE, Level::Any, Level::TextLines, Split::None},
    {33431, TOOL_MODE_MANUALRECTANGLE, Level::Any, Level::Words, Split::None},
    {33432, TOOL_MODE_MANUALRECTANGLE, Level::Any, Level::Glyphs, Split::None},
    {33235, TOOL_MODE_SPLIT_REGION, Level::Any, Level::Any, Split::None},
    {32835, TOOL_MODE_TEXTREGIONPOLYGON, Level::Regions, Level::Any, Split::None},
    {32836, TOOL_MODE_TEXTREGIONRECTANGLE, Level::Regions, Level::Any, Split::None},
    {32824, TOOL_MODE_ADDINITIALTEXTLINE, Level::Any, Level::Any, Split::None},
    {32839, TOOL_MODE_SPLITTEXTLINE, Level::Any, Level::Any, Split::Sever},
    {32860, TOOL_MODE_SPLITTEXTLINE, Level::Any, Level::Any, Split::Preserve},
    {33390, TOOL_MODE_DETECTTEXTLINES, Level::Any, Level::Any, Split::None},
    {32826, TOOL_MODE_ADDINITIALWORD, Level::Any, Level::Any, Split::None},
    {32840, TOOL_MODE_SPLITWORD, Level::Any, Level::Any, Split::Sever},
    {32861, TOOL_MODE_SPLITWORD, Level::Any, Level::Any, Split::Preserve},
    {33391, TOOL_MODE_DETECTWORDS, Level::Any, Level::Any, Split::None},
    {33002, TOOL_MODE_ADDINITIALGLYPH, Level::Any, Level::Any, Split::None},
    {33003, TOOL_MODE_SPLITGLYPH, Level::Any, Level::Any, Split::Sever},
    {33116, TOOL_MODE_SPLITGLYPH, Level::Any, Level::Any, Split::Preserve},
    {33425, TOOL_MODE_MARK_BOUNDS_POLYGON, Level::Any, Level::Any, Split::None},
    {33428, TOOL_MODE_MARK_BOUNDS_RECT, Level::Any, Level::Any, Split::None},
    {33240, TOOL_MODE_ZOOM, Level::Any, Level::Any, Split::None},
    {33330, TOOL_MODE_HAND, Level::Any, Level::Any, Split::None},
};

// The other commands the view carries.
constexpr int OTHER_COMMANDS[] = {32778, 32780, 32795, 32802, 32803, 32804, 32809,
                                  33120, 33121, 33130, 33220, 33300, 33325, 33326,
                                  33327, 33360, 33385, 33450, 33451, 33475, 33476, 33477};

const ToolCommand* FindToolCommand(int id)
{
    for (const ToolCommand& command : TOOL_COMMANDS)
        if (command.id == id)
            return &command;
    return nullptr;
}

const CDisplayMode* ModeOf(Level level)
{
    switch (level) {
    case Level::Regions:
        return &CDisplayMode::REGIONS;
    case Level::TextLines:
        return &CDisplayMode::TEXTLINES;
    case Level::Words:
        return &CDisplayMode::WORDS;
    case Level::Glyphs:
        return &CDisplayMode::GLYPHS;
    case Level::Any:
        break;
    }
    return nullptr;
}

// The number of objects of a level that are not temporary, counting up to limit.
int CountObjects(CDocumentLayout* layout, int level, int limit)
{
    std::unique_ptr<CRegionIterator> iterator(
        CRegionIterator::GetRegionIterator(layout, level, nullptr));
    int count = 0;
    while (iterator && iterator->HasNext() && count < limit)
        if (CRegion* object = iterator->Next(); object && !object->IsTemporary())
            ++count;
    return count;
}

bool HasTextRegion(CDocumentLayout* layout)
{
    for (int i = 0; i < layout->GetRegionCount(); ++i)
        if (CLayoutRegion* region = layout->GetRegion(i);
            region->GetType() == CLayoutRegion::TYPE_TEXT && !region->IsTemporary())
            return true;
    return false;
}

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
    if (m_Dialogs && m_Document && m_Document->GetDocumentLayout())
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
    if (const ToolCommand* command = FindToolCommand(id)) {
        if (command->actsAt != Level::Any && m_DisplayMode != ModeOf(command->actsAt))
            return true;
        if (command->mode == TOOL_MODE_HAND && m_ToolMode == TOOL_MODE_HAND)
            SetToolMode(m_PreviousToolMode, true);
        else
            SetToolMode(command->mode, true);
        if (command->split != Split::None && m_ToolMode == command->mode)
            m_ToolState.m_PreserveComponents = command->split == Split::Preserve;
        return true;
    }
    CEditorHost* host = GetHost();
    switch (id) {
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
        if (CRegion* target = GetOcrTarget(); target && m_Ready && !IsAlgorithmRunning())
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
        viewport()->update();
        return true;
    case 33130:
        if (m_Ready) {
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

bool CDocumentView::IsViewCommandEnabled(int id) const
{
    const bool idle = !IsAlgorithmRunning();
    const bool ready = m_Ready;
    CDocumentLayout* layout = GetSizedLayout();
    const bool components = m_Document && m_Document->HasConnectedComponents();
    const bool bilevel = m_Document && m_Document->GetBiLevelImage();
    const int level = m_DisplayMode->GetObjectType();
    const auto at = [this](const CDisplayMode& mode) { return m_DisplayMode == &mode; };
    const auto count = [layout](int objectLevel, int limit) {
        return layout ? CountObjects(layout, objectLevel, limit) : 0;
    };
    switch (id) {
    case 32829:
        return idle;
    case 32830:
        return idle && !at(CDisplayMode::IMAGE) && !at(CDisplayMode::DEFAULT);
    case 33001:
        return idle && components;
    case 32837:
    case 32831:
    case 32835:
    case 32836:
        return idle && ready && components;
    case 33470:
    case 33471:
        return components && idle;
    case 32832:
    case 32833:
        return idle && ready && at(CDisplayMode::REGIONS);
    case 32834:
        return idle && ready;
    case 33113:
    case 33430:
    case 33433:
        return ready && idle && at(CDisplayMode::TEXTLINES);
    case 33114:
    case 33431:
    case 33434:
        return ready && at(CDisplayMode::WORDS);
    case 33115:
    case 33432:
    case 33435:
        return ready && at(CDisplayMode::GLYPHS);
    case 32824:
        return ready && layout && HasTextRegion(layout);
    case 32826:
        return ready && count(CRegion::TYPE_TEXT_LINE, 1) > 0;
    case 33002:
        return ready && count(CRegion::TYPE_WORD, 1) > 0;
    case 32839:
    case 32860:
        return ready && idle && components && layout && HasTextRegion(layout)
               && count(CRegion::TYPE_TEXT_LINE, 1) > 0;
    case 32840:
    case 32861:
        return ready && idle && components && count(CRegion::TYPE_TEXT_LINE, 1) > 0
               && count(CRegion::TYPE_WORD, 1) > 0;
    case 33003:
    case 33116:
        return ready && idle && components && count(CRegion::TYPE_WORD, 1) > 0
               && count(CRegion::TYPE_GLYPH, 1) > 0;
    case 33235:
        return idle && ready && layout && layout->GetRegionCount() > 0;
    case 33425:
    case 33428:
        return idle;
    case 33240:
        return ready;
    case 33330:
        return ready && idle;
    case 33390:
        return idle && bilevel && ready && at(CDisplayMode::TEXTLINES) && layout
               && layout->GetRegionCount() > 0;
    case 33391:
        return idle && bilevel && ready && at(CDisplayMode::WORDS) && layout
               && layout->GetRegionCount() > 0 && count(CRegion::TYPE_TEXT_LINE, 1) > 0;
    case 32778:
        return true;
    case 32780:
        return ready && idle;
    case 33385:
        return ready && idle && m_Document && m_Document->GetDocumentLayout();
    case 32795:
        return ready && idle;
    case 33450:
        return ready && idle;
    case 33451:
        return ready && idle && GetOcrTarget();
    case 33475:
        return m_MouseHandler.GetBaselineTool().IsEditBaselinesEnabled();
    case 33476:
        return m_MouseHandler.GetBaselineTool().IsDeleteBaselinesEnabled();
    case 33477:
        return ready;
    case 32802:
        return m_Document && m_Document->GetColourImage();
    case 32803:
        return bilevel;
    case 33300:
        return m_Document != nullptr;
    case 33120:
    case 33121:
        return ready && layout && GetSelectionCount() == 1;
    case 33130:
        return true;
    case 32804:
        return idle && components;
    case 32809:
        return level >= CRegion::TYPE_LAYOUT_REGION && level <= CRegion::TYPE_WORD;
    case 33220:
        return level >= CRegion::TYPE_TEXT_LINE && level <= CRegion::TYPE_GLYPH;
    case 33325:
        return at(CDisplayMode::REGIONS);
    case 33326:
        return level >= CRegion::TYPE_LAYOUT_REGION && level <= CRegion::TYPE_GLYPH;
    case 33327:
    case 33360:
        return true;
    default:
        return false;
    }
}

bool CDocumentView::IsViewCommandChecked(int id) const
{
    if (const ToolCommand* command = FindToolCommand(id)) {
        if (m_ToolMode != command->mode)
            return false;
        if (command->currentAt != Level::Any && m_DisplayMode != ModeOf(command->currentAt))
            return false;
        if (command->split != Split::None)
            return m_ToolState.m_PreserveComponents == (command->split == Split::Preserve);
        return true;
    }
    switch (id) {
    case 32802:
        return m_ShowColourImage;
    case 32803:
        return !m_ShowColourImage;
    case 32804:
        return m_ShowComponentBoxes;
    case 32809:
        return m_HighlightChildren;
    case 33220:
        return m_HighlightParents;
    case 33325:
        return m_ShowTypeLabels;
    case 33326:
        return m_ShowIdLabels;
    case 33327:
        return m_ShowTypeLabels || m_ShowIdLabels;
    case 33360:
        return m_ShowTextOverlay;
    case 33450:
        return m_ToolMode == TOOL_MODE_TESSERACT;
    case 33475:
        return m_ToolMode == TOOL_MODE_BASELINE;
    case 33477:
        return m_MouseHandler.GetBaselineTool().IsShowBaselines();
    default:
        return false;
    }
}

} // namespace Ostrel

// CMainFrame: the six modeless tool windows: made on first use, placed from their stored
// positions, refreshed for the active document, and their places stored when the frame closes.

#include "app/MainFrame.h"
#include "app/MainFrameWindow.h"
#include "app/ToolWindowPlacement.h"
#include "dialogs/objects/PropertiesDialog.h"
#include "dialogs/objects/ReadingOrderDialog.h"
#include "dialogs/objects/RegionsDialog.h"
#include "dialogs/objects/SettingsDialog.h"
#include "dialogs/objects/TextDialog.h"
#include "document/QuilloraDoc.h"
#include "document/QuilloraView.h"
#include "platform/gui/FramedOnScreen.h"

#include <QMdiArea>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace Ostrel {

namespace {

// Where each tool window's place is stored; 0 for no size.
struct ToolWindowPlace
{
    ToolWindowKind kind;
    int left;
    int top;
    int width;
    int height;
};
constexpr ToolWindowPlace PLACES[] = {
    {ToolWindowKind::Properties, 10301, 10302, 0, 0},
    {ToolWindowKind::MetaData, 10201, 10202, 0, 0},
    {ToolWindowKind::ReadingOrder, 10401, 10402, 0, 0},
    {ToolWindowKind::Regions, 10421, 10422, 0, 0},
    {ToolWindowKind::Settings, 10101, 10102, 0, 0},
    {ToolWindowKind::Text, 10501, 10502, 10503, 10504},
};

const ToolWindowPlace& PlaceOf(ToolWindowKind kind)
{
    for (const ToolWindowPlace& place : PLACES)
        if (place.kind == kind)
            return place;
    return PLACES[0];
}

} // namespace

CToolWindow* CMainFrame::GetToolWindow(ToolWindowKind kind) const
{
    const auto found = m_ToolWindows.find(kind);
    return found == m_ToolWindows.end() ? nullptr : found->second;
}

CToolWindow* CMainFrame::GetVisibleToolWindow(ToolWindowKind kind) const
{
    CToolWindow* tool = GetToolWindow(kind);
    return tool && tool->GetWindow()->isVisible() ? tool : nullptr;
}

CTextDialog* CMainFrame::GetTextDialog() const
{
    return dynamic_cast<CTextDialog*>(GetToolWindow(ToolWindowKind::Text));
}

CPropertiesDialog* CMainFrame::GetPropertiesDialog() const
{
    return dynamic_cast<CPropertiesDialog*>(GetToolWindow(ToolWindowKind::Properties));
}

CPropertiesDialog* CMainFrame::GetMetaDataDialog() const
{
    return dynamic_cast<CPropertiesDialog*>(GetToolWindow(ToolWindowKind::MetaData));
}

CReadingOrderDialog* CMainFrame::GetReadingOrderDialog() const
{
    return dynamic_cast<CReadingOrderDialog*>(GetToolWindow(ToolWindowKind::ReadingOrder));
}

void CMainFrame::SetReadingOrderDialog(CReadingOrderDialog* window)
{
    if (window)
        m_ToolWindows[ToolWindowKind::ReadingOrder] = window;
    else
        m_ToolWindows.erase(ToolWindowKind::ReadingOrder);
}

bool CMainFrame::IsTextDialogVisible() const
{
    return GetVisibleToolWindow(ToolWindowKind::Text) != nullptr;
}

CUniString CMainFrame::GetTextDialogCurrentLine()
{
    auto* text = dynamic_cast<CTextDialog*>(GetVisibleToolWindow(ToolWindowKind::Text));
    return text ? CUniString(text->GetCurrentLineText()) : CUniString();
}

bool CMainFrame::IsReadingOrderTabShown() const
{
    auto* readingOrder =
        dynamic_cast<CReadingOrderDialog*>(GetVisibleToolWindow(ToolWindowKind::ReadingOrder));
    return readingOrder && readingOrder->IsReadingOrderTabShown();
}

void CMainFrame::ApplyToolWindowChanges()
{
    if (auto* properties =
            dynamic_cast<CPropertiesDialog*>(GetVisibleToolWindow(ToolWindowKind::Properties)))
        properties->Apply();
    if (auto* text = dynamic_cast<CTextDialog*>(GetVisibleToolWindow(ToolWindowKind::Text)))
        text->ApplyChanges();
}

CToolWindow* CMainFrame::ShowToolWindow(ToolWindowKind kind)
{
    CToolWindow* tool = GetToolWindow(kind);
    if (!tool) {
        if (!m_ToolWindowFactory || !m_Window || !m_ToolWindowFactory->CanCreate(kind))
            return nullptr;
        tool = m_ToolWindowFactory->Create(kind, m_Window, *this);
        if (!tool)
            return nullptr;
        m_ToolWindows[kind] = tool;
        const ToolWindowPlace& place = PlaceOf(kind);
        RestoreDialogPosition(tool->GetWindow(), place.left, place.top, place.width, place.height);
    } else if (QWidget* window = tool->GetWindow(); !window->isVisible()) {
        // Its place since it was hidden may lie over the page, moved meanwhile, or under another
        // tool window; kept, it is left alone: the window system maps it again where it was.
        const QRect remembered = window->geometry();
        const QRect frame = m_ToolWindowsToPlace.erase(kind) > 0
                                ? GetFirstToolWindowFrame(window)
                                : GetToolWindowFrame(window, remembered);
        // A window hidden after showing is placed by its inside: the window system maps it
        // again with its frame round that.
        if (!frame.isNull() && frame != remembered.marginsAdded(GetFrameMargins()))
            window->setGeometry(frame.marginsRemoved(GetFrameMargins()));
    }
    if (!tool->GetWindow()->isVisible())
        KeepFramedOnScreen(tool->GetWindow());
    tool->GetWindow()->show();
    return tool;
}

std::vector<QRect> CMainFrame::GetOtherToolWindowFrames(const QWidget* window,
                                                        const std::set<QWidget*>& ignored) const
{
    // Just shown again, a window is not framed yet by the window system: its frame is its inside
    // then, and the next window would be placed over the frame it is about to get.
    const QMargins margins = GetFrameMargins();
    std::vector<QRect> others;
    for (const auto& [kind, tool] : m_ToolWindows)
        if (QWidget* other = tool->GetWindow();
            other != window && other->isVisible() && !ignored.count(other)) {
            const QRect frame = other->frameGeometry();
            others.push_back(frame == other->geometry() ? frame.marginsAdded(margins) : frame);
        }
    return others;
}

QRect CMainFrame::GetFirstToolWindowFrame(QWidget* window, const std::set<QWidget*>& ignored) const
{
    const QScreen* screen = m_Window ? m_Window->screen() : nullptr;
    if (!screen || !m_MdiArea)
        return QRect();
    // The size that showing would give it, no larger than the screen.
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    const QMargins margins = GetFrameMargins();
    if (const QSize room = screen->availableGeometry().size().shrunkBy(margins);
        window->size() != window->size().boundedTo(room)) {
        // A window of a fixed size stays fixed, at the size that fits: its form scrolls.
        if (window->minimumSize() == window->maximumSize())
            window->setMaximumSize(window->maximumSize().boundedTo(room));
        window->setMinimumSize(window->minimumSize().boundedTo(room));
        window->resize(window->size().boundedTo(room));
    }
    // Shrunk, a window keeps at least half its size and what its layout needs.
    const QSize hint = window->minimumSizeHint();
    const QSize minimum = (hint.isValid() ? hint : window->size())
                              .expandedTo(window->minimumSize())
                              .expandedTo(window->size() / 2);
    const QRect documentArea(m_MdiArea->mapToGlobal(QPoint(0, 0)), m_MdiArea->size());
    return FirstToolWindowPlace(
        window->size().grownBy(margins), minimum.grownBy(margins), m_Window->frameGeometry(),
        documentArea, screen->availableGeometry(), GetOtherToolWindowFrames(window, ignored));
}

void CMainFrame::MoveToolWindowTo(QWidget* window, const QRect& frame) const
{
    // Shrunk to the room beside the main window where it would cover the page otherwise.
    if (const QSize size = frame.size().shrunkBy(GetFrameMargins()); size != window->size())
        window->resize(size);
    // Moved, a window is placed by its frame.
    window->move(frame.topLeft());
}

void CMainFrame::PlaceToolWindowFirst(QWidget* window, const std::set<QWidget*>& ignored) const
{
    if (const QRect frame = GetFirstToolWindowFrame(window, ignored); !frame.isNull())
        MoveToolWindowTo(window, frame);
}

QRect CMainFrame::GetToolWindowFrame(QWidget* window, const QRect& remembered) const
{
    if (remembered.size() != window->size())
        window->resize(remembered.size());
    const QRect first = GetFirstToolWindowFrame(window);
    if (first.isNull())
        return QRect();
    return RememberedToolWindowPlace(
        remembered.marginsAdded(GetFrameMargins()), first, m_Window->frameGeometry(),
        m_Window->screen()->availableGeometry(), GetOtherToolWindowFrames(window));
}

QMargins CMainFrame::GetFrameMargins() const
{
    if (!m_Window || !m_Window->isVisible())
        return {};
    const auto marginsOf = [](const QWidget* window) {
        const QRect frame = window->frameGeometry();
        const QRect inner = window->geometry();
        return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                        frame.right() - inner.right(), frame.bottom() - inner.bottom());
    };
    // A maximised main window loses its borders: a tool window framed meanwhile tells them, and
    // the largest frame keeps a window that fits with it on the screen.
    QMargins margins = marginsOf(m_Window);
    for (const auto& [kind, tool] : m_ToolWindows)
        if (const QWidget* window = tool->GetWindow(); window->isVisible()) {
            const QMargins own = marginsOf(window);
            margins = QMargins(std::max(margins.left(), own.left()),
                               std::max(margins.top(), own.top()),
                               std::max(margins.right(), own.right()),
                               std::max(margins.bottom(), own.bottom()));
        }
    return margins;
}

void CMainFrame::ShowPropertiesDialog()
{
    if (ShowToolWindow(ToolWindowKind::Properties))
        UpdatePropertiesDialog();
    UpdateCommands();
}

void CMainFrame::ShowMetaDataDialog()
{
    if (ShowToolWindow(ToolWindowKind::MetaData))
        UpdateMetaDataDialog();
}

void CMainFrame::ShowReadingOrderDialog(bool readingOrderTab)
{
    if (ShowToolWindow(ToolWindowKind::ReadingOrder))
        RefreshReadingOrderDialog(readingOrderTab);
}

void CMainFrame::ShowRegionsDialog(int tab)
{
    auto* regions = dynamic_cast<CRegionsDialog*>(ShowToolWindow(ToolWindowKind::Regions));
    if (!regions)
        return;
    if (tab >= 0)
        regions->SelectTab(tab);
    UpdateRegionsDialog();
}

void CMainFrame::ShowSettingsDialog()
{
    if (auto* settings = dynamic_cast<CSettingsDialog*>(ShowToolWindow(ToolWindowKind::Settings)))
        settings->Refresh();
}

void CMainFrame::ShowTextDialog()
{
    if (ShowToolWindow(ToolWindowKind::Text))
        UpdateTextDialog(false);
}

CTextDialog* CMainFrame::GetShownTextDialog()
{
    return dynamic_cast<CTextDialog*>(GetVisibleToolWindow(ToolWindowKind::Text));
}

CTextDialog* CMainFrame::OpenTextDialog()
{
    ShowTextDialog();
    return GetShownTextDialog();
}

void CMainFrame::UpdatePropertiesDialog()
{
    if (auto* properties =
            dynamic_cast<CPropertiesDialog*>(GetVisibleToolWindow(ToolWindowKind::Properties)))
        properties->Refresh(GetActiveDocument());
}

void CMainFrame::UpdateMetaDataDialog()
{
    auto* metaData =
        dynamic_cast<CPropertiesDialog*>(GetVisibleToolWindow(ToolWindowKind::MetaData));
    if (!metaData)
        return;
    CQuilloraDoc* document = GetActiveDocument();
    CQuilloraView* view = document ? document->GetView() : nullptr;
    const bool usable = document && !document->IsCloseRequested() && view && view->IsReady();
    metaData->Refresh(usable ? document : nullptr);
}

void CMainFrame::UpdateReadingOrderDialog(bool rebuild)
{
    // A hidden window is marked too: its items may point into a reading order that is gone.
    auto* readingOrder = GetReadingOrderDialog();
    if (readingOrder && rebuild)
        readingOrder->MarkForRebuild();
    if (!readingOrder || !readingOrder->GetWindow()->isVisible())
        return;
    readingOrder->Init(GetActiveDocument(), readingOrder->IsReadingOrderTabShown());
}

void CMainFrame::RefreshReadingOrderDialog(bool readingOrderTab)
{
    if (auto* readingOrder =
            dynamic_cast<CReadingOrderDialog*>(GetVisibleToolWindow(ToolWindowKind::ReadingOrder)))
        readingOrder->Init(GetActiveDocument(), readingOrderTab);
}

void CMainFrame::UpdateRegionsDialog()
{
    if (auto* regions =
            dynamic_cast<CRegionsDialog*>(GetVisibleToolWindow(ToolWindowKind::Regions)))
        regions->Init(GetActiveDocument());
}

void CMainFrame::RefillRegionsDialog(CQuilloraDoc* document)
{
    auto* regions = dynamic_cast<CRegionsDialog*>(GetToolWindow(ToolWindowKind::Regions));
    if (!regions)
        return;
    // A shown window follows the active document: a run that ended in another one leaves it
    // there, and its tree as it is. Marked, it would add no item for the active one's new objects
    // until it is refilled.
    const bool shown = regions->GetWindow()->isVisible();
    if (shown && document != GetActiveDocument())
        return;
    regions->MarkForRebuild();
    if (shown)
        regions->Init(document);
}

bool CMainFrame::UpdateTextDialog(bool force)
{
    auto* text = dynamic_cast<CTextDialog*>(GetVisibleToolWindow(ToolWindowKind::Text));
    return text && text->Init(GetActiveDocument(), force);
}

void CMainFrame::RefreshTextAndPropertiesDialogs(int attributeId)
{
    UpdateTextDialog(false);
    if (auto* properties =
            dynamic_cast<CPropertiesDialog*>(GetVisibleToolWindow(ToolWindowKind::Properties)))
        properties->RefreshParameterRow(attributeId);
}

void CMainFrame::UpdateToolWindows(bool rebuild)
{
    CQuilloraDoc* document = GetActiveDocument();
    if (!document)
        return;
    CQuilloraView* view = document->GetView();
    if (!document->GetDocumentLayout() || !view || !view->IsReady())
        document->SetToolWindowRefreshPending(true);
    UpdatePropertiesDialog();
    UpdateMetaDataDialog();
    UpdateReadingOrderDialog(rebuild);
    UpdateTextDialog(false);
    UpdateRegionsDialog();
}

void CMainFrame::UpdateToolWindowTitles()
{
    for (const auto& [kind, tool] : m_ToolWindows)
        tool->UpdateTitle();
}

std::vector<std::pair<CToolWindow*, QRect>> CMainFrame::GetShownToolWindows() const
{
    std::vector<std::pair<CToolWindow*, QRect>> shown;
    for (const auto& [kind, tool] : m_ToolWindows)
        if (tool->GetWindow()->isVisible())
            shown.emplace_back(tool, tool->GetWindow()->geometry());
    return shown;
}

void CMainFrame::ShowToolWindowsAgain(const std::vector<std::pair<CToolWindow*, QRect>>& shown)
{
    for (const auto& [tool, place] : shown) {
        QWidget* window = tool->GetWindow();
        if (window->isVisible())
            continue;
        window->setGeometry(place);
        window->show();
    }
    // Their close steps left the documents they followed.
    UpdateToolWindows(true);
}

bool CMainFrame::CloseToolWindows()
{
    for (const auto& [kind, tool] : m_ToolWindows) {
        const ToolWindowPlace& place = PlaceOf(kind);
        QWidget* window = tool->GetWindow();
        // The restored place, also while the window is minimised or maximised.
        const QRect normal =
            window->normalGeometry().isValid() ? window->normalGeometry() : window->geometry();
        SetIntGuiParam(place.left, normal.x());
        SetIntGuiParam(place.top, normal.y());
        if (place.width > 0) {
            SetIntGuiParam(place.width, normal.width());
            SetIntGuiParam(place.height, normal.height());
        }
        // The settings window's step only asks about typed values: its form stays built.
        if (window->isVisible() && !tool->CloseStep())
            return false;
    }
    return true;
}

} // namespace Ostrel

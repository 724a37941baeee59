/*
 * Shows one document page in a scroll area and manages its zoom, scroll position, display level,
 * parameter bar and title. The view owns the document and polls it with a timer; once it is
 * loaded, OnViewReady sets margins and zoom, registers the listeners and starts the component
 * analysis. A zoom command changes m_Zoom, UpdateScrollSizes then keeps the anchor's page point
 * under its viewport point, and AfterZoom tells the host. Commands go by id to the tool objects
 * and painting goes to the renderer. The stored settings are read through GuiParam, with a
 * fallback where one is missing.
 */
#include "view/DocumentView.h"

#include "analysis/ConnectedComponentAnalysis.h"
#include "document/BackupEngine.h"
#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "document/ToolModes.h"
#include "document/ValidationDialog.h"
#include "document/undo/CreateBorderOrPrintspaceOperation.h"
#include "document/undo/CreateOrDeleteMultiplePolygonPointsOperation.h"
#include "document/undo/DeleteRegionOperation.h"
#include "document/undo/GenericOperation.h"
#include "document/undo/MoveMultiplePolygonPointsOperation.h"
#include "document/undo/OperationHistory.h"
#include "document/undo/PolygonOperation.h"
#include "foundation/Algorithm.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "view/BaselineTool.h"
#include "view/ClientCoordinates.h"
#include "view/ImageTools.h"
#include "view/LayoutEditCommands.h"
#include "view/ObjectsFromComponents.h"
#include "view/ParameterDlgBar.h"
#include "view/SegmentationTools.h"
#include "view/ViewDialogs.h"
#include "view/ViewSettingIds.h"

#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <new>

namespace Ostrel {

namespace {

using namespace ViewSettingIds;

constexpr int PARAM_AUTOSAVE_MINUTES = 101;
constexpr int PARAM_INITIAL_ZOOM = 104;
constexpr int PARAM_DEFAULT_TOOL = 107;
// Written by AfterZoom and read back by ApplyInitialZoom when the settings ask for the last used
// zoom.
constexpr int PARAM_LAST_ZOOM = 12000;
// Qt reports wheel angles in eighths of a degree, so 120 is one 15 degree notch of a common mouse
// wheel.
constexpr int WHEEL_STEP = 120;

CParameterMap* UserSettings(const CEditorHost* host)
{
    return host ? host->GetUserSettings() : nullptr;
}

// Null without a host, without settings or without such a parameter. A dynamic_cast of null is
// null again, so callers need one test for a missing setting and a setting of the wrong type.
CParameter* GuiParam(const CEditorHost* host, int id)
{
    CParameterMap* settings = UserSettings(host);
    return settings ? settings->GetParamForId(id) : nullptr;
}

// The values the settings keep for the algorithm's parameters, within the algorithm's own
// bounds: a settings file may hold wider ones, or none, and the tools rely on theirs (a pen
// thousands of pixels wide would take minutes for one dot).
void TakeStoredValues(CParameterMap* parameters, CParameterMap* settings)
{
    for (int i = 0; i < parameters->GetSize(); ++i) {
        CParameter* parameter = parameters->Get(i);
        // Parameters with id 0 are not looked up and keep the algorithm's own value, as do those
        // the settings do not hold.
        if (parameter && parameter->GetId() != 0)
            if (CParameter* stored = settings->GetParamForId(parameter->GetId()))
                parameter->SetValue(stored);
    }
}

QString NamePart(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole name is kept.
    // "scans/p1.tif" gives "p1.tif", and a path ending in a slash gives an empty string.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

// Takes ownership of the document, which may be null: the settings then fall back to defaults and
// the tool objects at the end are not made.
CDocumentView::CDocumentView(std::unique_ptr<CQuilloraDoc> document, CViewDialogs* dialogs,
                             QWidget* parent)
    : QAbstractScrollArea(parent),
      m_Document(std::move(document)),
      m_Dialogs(dialogs),
      m_MouseHandler(*this),
      m_Renderer(*this)
{
    setObjectName(QStringLiteral("view"));
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the viewport before a paint, so each paint has to cover the whole
    // exposed rectangle itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    if (const auto* labels = dynamic_cast<CBoolParameter*>(GuiParam(GetHost(), PARAM_TYPE_LABELS)))
        m_ShowTypeLabels = labels->GetValue();
    // The value as read is kept so that WriteOutlineStyles can tell whether the user changed it.
    m_ReadTypeLabels = m_ShowTypeLabels;
    if (const auto* tool = dynamic_cast<CStringParameter*>(GuiParam(GetHost(), PARAM_DEFAULT_TOOL));
        tool && tool->GetValue() == "Hand Tool")
        m_ToolMode = m_DefaultToolMode = 26;
    ReadOutlineStyles();
    AddToolChangeListener(&m_MouseHandler.GetBaselineTool());
    horizontalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setRange(0, 0);
    // actionTriggered comes from scroll actions and not from setValue, so the ScrollTo calls of
    // the zoom code do not replace the anchor they work with.
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
        connect(bar, &QScrollBar::actionTriggered, this, [this] {
            SetZoomAnchorToCentre();
            StartScrollRepaint();
        });
    m_Timer1.setInterval(250);
    connect(&m_Timer1, &QTimer::timeout, this, &CDocumentView::OnTimer1);
    m_Timer1.start();
    m_Timer4.setInterval(100);
    // StartScrollRepaint sets the countdown to 2 and restarts the timer, so the second tick, about
    // 200 ms after the last scroll, does one repaint and stops it.
    connect(&m_Timer4, &QTimer::timeout, this, [this] {
        if (--m_ScrollRepaintCountdown <= 0) {
            m_Timer4.stop();
            m_ScrollRepaintCountdown = 1;
            viewport()->update();
        }
    });
    // Without a positive interval the timer never starts. 5 minutes become 300000 ms; from 35792
    // minutes on, the limit applies.
    if (const auto* minutes =
            dynamic_cast<CIntParameter*>(GuiParam(GetHost(), PARAM_AUTOSAVE_MINUTES));
        minutes && minutes->GetValue() > 0) {
        // A timer holds at most INT_MAX ms (about 24 days); a longer interval must not wrap
        // round into a short one that backs the document up over and over.
        m_Timer3.setInterval(std::min<std::chrono::milliseconds>(
            std::chrono::minutes(minutes->GetValue()),
            std::chrono::milliseconds(std::numeric_limits<int>::max())));
        connect(&m_Timer3, &QTimer::timeout, this, &CDocumentView::OnTimer3);
        m_Timer3.start();
    }
    // Named children, so that a test can stop a timer and step it itself.
    for (auto [timer, name] : {std::pair{&m_Timer3, "timer_3"}, std::pair{&m_Timer6, "timer_6"},
                               std::pair{&m_Timer7, "timer_7"}, std::pair{&m_Timer8, "timer_8"}}) {
        // The timers are members as well as children. Members are destroyed before the QObject
        // base deletes its children, and a dying timer leaves its parent's list, so none is
        // deleted twice.
        timer->setParent(this);
        timer->setObjectName(QLatin1String(name));
    }
    m_Timer6.setInterval(300);
    connect(&m_Timer6, &QTimer::timeout, this, &CDocumentView::OnBlinkTick);
    m_Timer7.setInterval(100);
    connect(&m_Timer7, &QTimer::timeout, this, &CDocumentView::OnMessageTick);
    // A single shot: the highlighted object is dropped half a second after the timer was last
    // started.
    m_Timer8.setInterval(500);
    m_Timer8.setSingleShot(true);
    connect(&m_Timer8, &QTimer::timeout, this, [this] {
        m_ToolState.m_HighlightedObject = CRegionIdentifier();
        viewport()->update();
    });
    // The tool objects hold references to the view and the document, so they are made last, when
    // the rest of the view is set up.
    if (m_Document) {
        m_Document->SetView(this);
        AddToolChangeListener(m_Document.get());
        m_ImageTools = std::make_unique<CImageTools>(*this, *m_Document);
        m_LayoutEditCommands = std::make_unique<CLayoutEditCommands>(*this, *m_Document, m_Dialogs);
        m_ObjectsFromComponents = std::make_unique<CObjectsFromComponents>(*this, *m_Document);
        m_SegmentationTools = std::make_unique<CSegmentationTools>(*this, *m_Document);
    }
}

CEditorHost* CDocumentView::GetHost() const
{
    return m_Document ? m_Document->GetHost() : nullptr;
}

CDocumentView::~CDocumentView()
{
    // The timers stop before the wait below, which answers events and could otherwise deliver a
    // tick to a view that is being taken down.
    m_Timer1.stop();
    m_Timer3.stop();
    m_Timer4.stop();
    m_Timer6.stop();
    m_Timer7.stop();
    m_Timer8.stop();
    if (m_Document) {
        // A run still going is stopped while this view is whole: the wait answers events, and a
        // paint then must not meet members already destroyed.
        m_Document->StopAndWaitForAlgorithm();
        // The document is a member and outlives this body, so it must let go of its pointers to
        // the view before the view's own parts are destroyed.
        m_Document->GetOperationHistory()->RemoveListener(this);
        m_Document->RemoveLayoutListener(this);
        m_Document->SetView(nullptr);
    }
}

void CDocumentView::OnTimer3()
{
    CEditorHost* host = GetHost();
    // A tick before the view is ready does nothing; the timer goes on and the next tick tries
    // again.
    if (m_Document && m_Document->GetDocumentLayout() && m_Ready && host && host->GetBackupEngine())
        host->GetBackupEngine()->RegisterDocument(m_Document.get());
}

void CDocumentView::UndoRedoPerformed(COperation* operation)
{
    // Steps that replace outlines or objects leave the edit tool's held points naming nothing.
    const bool replacesOutlines =
        dynamic_cast<CMoveMultiplePolygonPointsOperation*>(operation)
        || dynamic_cast<CCreateOrDeleteMultiplePolygonPointsOperation*>(operation)
        || dynamic_cast<CCreateBorderOrPrintspaceOperation*>(operation)
        || dynamic_cast<CGenericOperation*>(operation)
        || dynamic_cast<CPolygonOperation*>(operation)
        || dynamic_cast<CDeleteRegionOperation*>(operation);
    // Held points are dropped just for a step of this view's document. The repaint and the command
    // update below happen for any step, a null one included.
    const bool ours = operation && operation->GetHistory()
                      && operation->GetHistory()->GetDocument() == m_Document.get();
    if (ours && replacesOutlines)
        ForgetEditPoints();
    viewport()->update();
    if (CEditorHost* host = GetHost())
        host->UpdateCommands();
}

// Fills the table in three layers: no line everywhere, then the renderer's defaults, then the
// stored settings. The settings have consecutive ids, row by row over STYLE_TYPES, starting one
// after PARAM_FIRST_OUTLINE_STYLE.
void CDocumentView::ReadOutlineStyles()
{
    for (auto& row : m_OutlineStyles)
        std::fill(std::begin(row), std::end(row), CViewRenderer::STYLE_NO_LINE);
    CViewRenderer::SetDefaultOutlineStyles(m_OutlineStyles);
    int n = 1;
    for (int row : STYLE_TYPES)
        for (int column : STYLE_TYPES) {
            if (const auto* style = dynamic_cast<CIntParameter*>(
                    GuiParam(GetHost(), PARAM_FIRST_OUTLINE_STYLE + n)))
                m_OutlineStyles[row][column] = std::clamp(style->GetValue(), 0, 4);
            // Advances for a missing setting too, or the later cells would read their neighbours'
            // ids. WriteOutlineStyles has to walk the cells in the same order.
            ++n;
        }
    // Copies the table as one run of 81 entries, so a change of its dimensions must change this
    // number as well.
    std::copy(&m_OutlineStyles[0][0], &m_OutlineStyles[0][0] + 81, &m_ReadOutlineStyles[0][0]);
}

void CDocumentView::WriteOutlineStyles()
{
    CEditorHost* host = GetHost();
    int n = 1;
    for (int row : STYLE_TYPES)
        for (int column : STYLE_TYPES) {
            const int id = PARAM_FIRST_OUTLINE_STYLE + n++;
            const int style = m_OutlineStyles[row][column];
            // Written if changed since it was read, or if the settings lack it. An untouched style
            // therefore does not overwrite what another view of the same host stored meanwhile. A
            // stored 7 is read as 4 and not written back, because both tables then hold 4.
            if (style != m_ReadOutlineStyles[row][column]
                || !dynamic_cast<CIntParameter*>(GuiParam(host, id)))
                host->SetIntGuiParam(id, style);
        }
    if (m_ShowTypeLabels != m_ReadTypeLabels
        || !dynamic_cast<CBoolParameter*>(GuiParam(host, PARAM_TYPE_LABELS)))
        host->SetBoolGuiParam(PARAM_TYPE_LABELS, m_ShowTypeLabels);
}

// Polls for the end of loading. The tick that finds the document loaded makes the view ready, and
// the following tick stops the timer. Until then each tick repaints.
void CDocumentView::OnTimer1()
{
    ++m_Timer1Ticks;
    if (m_Ready) {
        m_Timer1.stop();
        return;
    }
    if (m_Document && m_Document->IsLoaded())
        OnViewReady();
    viewport()->update();
}

// Runs the poll at once, so a finished load shows without waiting up to 250 ms for the next tick.
void CDocumentView::OnDocumentLoaded()
{
    // The poll stops once the view is ready, and before it is taken down.
    if (m_Timer1.isActive())
        OnTimer1();
}

// Brings the view to life once, after loading; later calls return at the first test. The margins
// come before the zoom because the zoom's scroll positions are computed from them.
void CDocumentView::OnViewReady()
{
    if (m_Ready || !m_Document || !m_Document->IsLoaded())
        return;
    m_Document->RefreshViewsAfterLoad();
    SetMargins(viewport()->width(), viewport()->height());
    ApplyInitialZoom();
    m_SelectionHandler.Attach(this, m_Document->GetDocumentLayout());
    // Set before the title is made, since UpdateFrameTitle returns early while the view is not
    // ready.
    m_Ready = true;
    UpdateFrameTitle();
    m_Document->GetOperationHistory()->AddListener(this);
    m_Document->AddLayoutListener(this);
    SetDisplayMode(CDisplayMode::DEFAULT);
    CEditorHost* host = GetHost();
    if (host)
        host->ShowRibbonCategory(nullptr);
    if (COpenCvImage* bilevel = m_Document->GetBiLevelImage()) {
        auto* analysis = new CConnectedComponentAnalysis(bilevel);
        // A false result means the run was not taken on, so the analysis still belongs to this
        // code and is deleted here.
        if (!m_Document->RunAlgorithmNoUndo(analysis))
            delete analysis;
    }
    m_ShowColourImage = m_Document->GetColourImage() != nullptr;
    if (host)
        host->UpdateCommands();
    // Makes up for a tool window refresh that was left pending, and clears the mark so that it
    // happens once.
    if (host && m_Document->IsToolWindowRefreshPending()) {
        m_Document->SetToolWindowRefreshPending(false);
        host->UpdateToolWindows(true);
    }
    viewport()->update();
}

// The setting is compared as exact text. A missing or different value leaves the zoom as it is.
void CDocumentView::ApplyInitialZoom()
{
    const auto* initial = dynamic_cast<CStringParameter*>(GuiParam(GetHost(), PARAM_INITIAL_ZOOM));
    if (!initial)
        return;
    const QString value = initial->GetValue();
    if (value == QLatin1String("100%")) {
        ScrollTo(0, 0);
        OnZoom100();
        CenterImage();
    } else if (value == QLatin1String("Fit to window")) {
        ScrollTo(0, 0);
        ZoomToFullPage();
        // Has to follow ZoomToFullPage, whose AfterZoom clears the flag.
        m_FitFollowsWindow = true;
    } else if (value == QLatin1String("Last used zoom level")) {
        ScrollTo(0, 0);
        const auto* last = dynamic_cast<CIntParameter*>(GuiParam(GetHost(), PARAM_LAST_ZOOM));
        // The stored number may be anything, so it is raised to MIN_FIT_ZOOM and capped for the
        // page size; without a stored one the zoom is 100.
        m_Zoom = last && last->IsSet() ? CapZoom(std::max(MIN_FIT_ZOOM, last->GetValue())) : 100;
        UpdateScrollSizes();
        CenterImage();
        viewport()->update();
    }
}

// Gives the layout only if it is loaded and both its sides are above zero. Callers divide by the
// size or clamp to size - 1 and depend on that.
CDocumentLayout* CDocumentView::GetSizedLayout() const
{
    if (!m_Document || !m_Document->IsLoaded())
        return nullptr;
    CDocumentLayout* layout = m_Document->GetDocumentLayout();
    return layout && layout->GetWidth() > 0 && layout->GetHeight() > 0 ? layout : nullptr;
}

// Zoom is in percent. A side of 4000 that goes over the limit gets 3200000 / 4000 = 800, which is
// 32000 pixels. A size of 0 or less is not capped, which also avoids the division.
int CDocumentView::CapZoom(int zoom, int size)
{
    // In 64 bits: a zoom read from the settings file may be any int, and its product with the
    // page size wrapped round to a small value that passed uncapped.
    return size > 0 && std::int64_t(zoom) * size / 100 > MAX_ZOOMED_SIZE ? 3200000 / size : zoom;
}

int CDocumentView::CapZoom(int zoom) const
{
    CDocumentLayout* layout = GetSizedLayout();
    if (!layout)
        return zoom;
    // The height is checked with the zoom that the width has already limited, so one result serves
    // both sides.
    return CapZoom(CapZoom(zoom, layout->GetWidth()), layout->GetHeight());
}

QPoint CDocumentView::GetScrollPosition() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

// Adds the scroll position, takes off the margin and undoes the zoom. With zoom 50, margin 100 and
// scroll 300, client x 40 is (40 + 300 - 100) * 100 / 50 = 480. The result may lie outside the
// page, as the margins are part of the scrolled area.
QPoint CDocumentView::ClientToPage(QPoint client) const
{
    const QPoint scroll = GetScrollPosition();
    return {(client.x() + scroll.x() - m_MarginX) * 100 / m_Zoom,
            (client.y() + scroll.y() - m_MarginY) * 100 / m_Zoom};
}

// The reverse of ClientToPage: with the same numbers, page x 480 gives 240 + 100 - 300 = 40. The
// integer divisions drop fractions, so a round trip can be off by a little.
QPoint CDocumentView::PageToClient(QPoint page) const
{
    const QPoint scroll = GetScrollPosition();
    const auto zoomed = [this](int v) {
        // The product is formed in 64 bits, as a large coordinate times the zoom can exceed an
        // int.
        return ClientCoordinate(static_cast<double>(std::int64_t(v) * m_Zoom / 100));
    };
    return {zoomed(page.x()) + m_MarginX - scroll.x(), zoomed(page.y()) + m_MarginY - scroll.y()};
}

// A scroll bar limits the value to its current range, so the ranges must be set before this is
// called.
void CDocumentView::ScrollTo(int x, int y)
{
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
}

// The common end of the zoom commands. It ends the fitting to the window, so a caller that wants
// the fit to go on sets the flag again afterwards.
void CDocumentView::AfterZoom()
{
    m_FitFollowsWindow = false;
    viewport()->update();
    if (CEditorHost* host = GetHost()) {
        host->SetIntGuiParam(PARAM_LAST_ZOOM, m_Zoom);
        host->UpdateCommands();
    }
    Q_EMIT ZoomChanged(m_Zoom);
}

bool CDocumentView::CanZoomIn() const
{
    CDocumentLayout* layout = GetSizedLayout();
    if (!m_Ready || !layout)
        return false;
    // Tests the zoom that ZoomIn would set. A page 5000 wide at 500 would go to 666 and 33300
    // pixels, which is refused.
    const int next = 4 * m_Zoom / 3;
    return layout->GetWidth() * next / 100 < 32767 && layout->GetHeight() * next / 100 < 32767;
}

bool CDocumentView::CanZoomOut() const
{
    // The last step allowed is from 9, which gives 6. Very small values must be avoided, because
    // whole-number steps get stuck there: 4 * 2 / 3 is 2 again.
    return m_Ready && m_Zoom > 8;
}

// Applies no limit of its own, so callers ask CanZoomIn first. Steps are rounded down: 100 goes to
// 133, and zooming out from there gives 99, not 100.
void CDocumentView::ZoomIn()
{
    m_Zoom = 4 * m_Zoom / 3;
    UpdateScrollSizes();
    AfterZoom();
}

void CDocumentView::ZoomOut()
{
    m_Zoom = 3 * m_Zoom / 4;
    UpdateScrollSizes();
    AfterZoom();
}

void CDocumentView::OnZoom100()
{
    // Comes before the zoom changes, because the anchor's page point is worked out with the zoom
    // still on screen.
    SetZoomAnchorToCentre();
    m_Zoom = 100;
    UpdateScrollSizes();
    AfterZoom();
}

void CDocumentView::ZoomToFullPage()
{
    CDocumentLayout* layout = GetSizedLayout();
    if (!layout)
        return;
    const double width = layout->GetWidth();
    const double height = layout->GetHeight();
    // Rounded down so that the page fits. A page of 2000 by 4000 in a viewport of 1000 by 1000
    // gives 50 and 25, and the smaller is used. A viewport side of 0 makes the quotient infinite
    // and the result 0, which is raised to MIN_FIT_ZOOM.
    const int zx =
        CapZoom(std::max(MIN_FIT_ZOOM, static_cast<int>(100.0 / (width / viewport()->width()))));
    const int zy =
        CapZoom(std::max(MIN_FIT_ZOOM, static_cast<int>(100.0 / (height / viewport()->height()))));
    m_Zoom = std::min(zx, zy);
    UpdateScrollSizes();
    CenterImage();
    AfterZoom();
}

void CDocumentView::ZoomToPageWidth()
{
    CDocumentLayout* layout = GetSizedLayout();
    if (!layout)
        return;
    const double width = layout->GetWidth();
    // Rounds to the nearest percent, so the page may be slightly wider than the viewport: 2000 in
    // 1015 is 50.75, becomes 51 and takes 1020 pixels.
    m_Zoom = CapZoom(
        std::max(MIN_FIT_ZOOM, static_cast<int>(100.0 / (width / viewport()->width()) + 0.5)));
    UpdateScrollSizes();
    CenterImage();
    AfterZoom();
}

// The anchor is a pair: a viewport point and the page point beneath it. UpdateScrollSizes brings
// the two together again after a zoom.
void CDocumentView::SetZoomAnchorToCentre()
{
    const QRect client = viewport()->rect();
    m_ZoomAnchorScreen =
        QPoint((client.left() + client.right()) / 2, (client.top() + client.bottom()) / 2);
    if (GetSizedLayout())
        m_ZoomAnchorDocument = ClientToPage(m_ZoomAnchorScreen);
    UpdateZoomAnchor();
}

// Keeps the anchor usable: its page point is moved onto the page, and a viewport point on or
// beyond the viewport's edge is replaced.
void CDocumentView::UpdateZoomAnchor()
{
    CDocumentLayout* layout = GetSizedLayout();
    const int clientWidth = viewport()->width();
    const int clientHeight = viewport()->height();
    if (layout) {
        m_ZoomAnchorDocument.setX(std::clamp(m_ZoomAnchorDocument.x(), 0, layout->GetWidth() - 1));
        m_ZoomAnchorDocument.setY(std::clamp(m_ZoomAnchorDocument.y(), 0, layout->GetHeight() - 1));
    }
    if (m_ZoomAnchorScreen.x() > 0 && m_ZoomAnchorScreen.y() > 0
        && m_ZoomAnchorScreen.x() < clientWidth && m_ZoomAnchorScreen.y() < clientHeight)
        return;
    if (!layout) {
        m_ZoomAnchorScreen = QPoint(clientWidth / 2, clientHeight / 2);
        return;
    }
    const QPoint scroll = GetScrollPosition();
    // Takes the middle between the viewport's start and the page's far edge or the viewport's end,
    // whichever is nearer. A page 500 wide on screen with margin 600 and scroll 400 ends at 700;
    // in a viewport of 900 the anchor is at 350.
    m_ZoomAnchorScreen = QPoint(
        std::min(clientWidth, layout->GetWidth() * m_Zoom / 100 + m_MarginX - scroll.x()) / 2,
        std::min(clientHeight, layout->GetHeight() * m_Zoom / 100 + m_MarginY - scroll.y()) / 2);
    m_ZoomAnchorDocument = ClientToPage(m_ZoomAnchorScreen);
}

void CDocumentView::UpdateScrollSizes()
{
    CDocumentLayout* layout = GetSizedLayout();
    const int zoomedWidth = layout ? layout->GetWidth() * m_Zoom / 100 : 0;
    const int zoomedHeight = layout ? layout->GetHeight() * m_Zoom / 100 : 0;
    const int totalWidth = layout ? zoomedWidth + 2 * m_MarginX : 2000;
    const int totalHeight = layout ? zoomedHeight + 2 * m_MarginY : 3000;
    const int clientWidth = viewport()->width();
    const int clientHeight = viewport()->height();
    // Solves for the scroll position that puts the anchor's page point under its viewport point.
    // Page x 400 at zoom 200 with margin 600 and viewport x 300 gives 800 + 600 - 300 = 1100.
    int x = std::clamp(m_Zoom * m_ZoomAnchorDocument.x() / 100 + m_MarginX - m_ZoomAnchorScreen.x(),
                       0, totalWidth - 1);
    int y = std::clamp(m_Zoom * m_ZoomAnchorDocument.y() / 100 + m_MarginY - m_ZoomAnchorScreen.y(),
                       0, totalHeight - 1);
    QScrollBar* horizontal = horizontalScrollBar();
    QScrollBar* vertical = verticalScrollBar();
    // The ranges are renewed before ScrollTo at the end; after zooming in, the old range would cut
    // the new position short.
    horizontal->setRange(0, std::max(0, totalWidth - clientWidth));
    vertical->setRange(0, std::max(0, totalHeight - clientHeight));
    horizontal->setPageStep(std::max(1, clientWidth));
    vertical->setPageStep(std::max(1, clientHeight));
    horizontal->setSingleStep(40);
    vertical->setSingleStep(40);
    if (layout && totalWidth < clientWidth) {
        horizontal->setRange(0, 0);
        x = 0;
    }
    if (layout && totalHeight < clientHeight) {
        vertical->setRange(0, 0);
        y = 0;
    }
    ScrollTo(x, y);
}

void CDocumentView::SetMargins(int cx, int cy)
{
    // While SetDisplayMode runs, a call is ignored, so a change of level keeps the margins and the
    // scroll position.
    if (m_DisplayModeChanging)
        return;
    // The margins are two thirds of the size passed in, 600 for 900, and at least 5. They let the
    // page's edge be scrolled far into the viewport.
    m_MarginX = std::max(5, 2 * cx / 3);
    m_MarginY = std::max(5, 2 * cy / 3);
    UpdateScrollSizes();
    CenterImage();
    viewport()->update();
}

void CDocumentView::CenterImage()
{
    CDocumentLayout* layout = GetSizedLayout();
    if (!layout)
        return;
    // Works out the scroll position for one axis. A page smaller than the viewport is centred: 500
    // zoomed with margin 600 in a viewport of 900 gives 250 + 600 - 450 = 400, so the page lies
    // from 200 to 700.
    const auto centre = [](int size, int zoom, int client, int margin, int scroll) {
        const int zoomed = static_cast<int>(zoom * static_cast<double>(size) / 100.0);
        if (zoomed < client)
            return zoomed / 2 + margin - client / 2;
        // For a larger page these are the empty strips before and after it, and one wider than 2
        // is cut to 2. With 2000 zoomed, margin 600, client 900 and scroll 1800 the right strip is
        // 100, and scroll 1702 leaves 2. If neither is wider, the position stays.
        const int left = margin - scroll;
        const int right = scroll + client - margin - zoomed;
        if (left > 2)
            return margin - 2;
        if (right > 2)
            return scroll + 2 - right;
        return scroll;
    };
    const QPoint scroll = GetScrollPosition();
    const int x = centre(layout->GetWidth(), m_Zoom, viewport()->width(), m_MarginX, scroll.x());
    const int y = centre(layout->GetHeight(), m_Zoom, viewport()->height(), m_MarginY, scroll.y());
    ScrollTo(x, y);
}

void CDocumentView::SetDisplayMode(const CDisplayMode& mode)
{
    // Blocks SetMargins until the end of this method, so a return added in between would have to
    // clear it.
    m_DisplayModeChanging = true;
    CEditorHost* host = GetHost();
    if (host && host->IsLogging()) {
        static const std::pair<const CDisplayMode*, const char*> names[] = {
            {&CDisplayMode::BORDER, "border"},  {&CDisplayMode::PRINTSPACE, "print space"},
            {&CDisplayMode::REGIONS, "region"}, {&CDisplayMode::TEXTLINES, "text line"},
            {&CDisplayMode::WORDS, "word"},     {&CDisplayMode::GLYPHS, "glyph"},
            {&CDisplayMode::IMAGE, "image"},
        };
        const char* name = "unknown";
        for (const auto& [record, text] : names)
            if (record == &mode)
                name = text;
        host->Log(m_Document ? std::optional<CUniString>(m_Document->GetTitle()) : std::nullopt,
                  CUniString(QStringLiteral("Display mode: ") + QLatin1String(name)));
    }
    if (&mode != m_DisplayMode && host)
        host->ShowRibbonCategory(&mode);
    // The split line and the two marked objects belong to the level being left.
    m_ToolState.m_SplitLine = QLine();
    m_ToolState.m_HighlightedObject = CRegionIdentifier();
    m_ToolState.m_HoveredObject = CRegionIdentifier();
    // The edit tool holds points of the shown level's outlines only: those of another level
    // would be deleted through that level's question and recorded as this level's step.
    if (&mode != m_DisplayMode)
        m_ToolState.ClearEditPoints();
    m_DisplayMode = &mode;
    if (!ToolModeSurvivesLevelChange(m_ToolMode))
        SetToolMode(m_DefaultToolMode, true);
    viewport()->update();
    if (host) {
        host->UpdateReadingOrderDialog(true);
        host->UpdatePropertiesDialog();
        host->UpdateTextDialog(false);
    }
    if (host)
        host->UpdateCommands();
    m_DisplayModeChanging = false;
}

void CDocumentView::OnDisplayModeCommand(const CDisplayMode& mode)
{
    // Choosing the level already shown just brings its ribbon category forward; tool and held
    // points stay.
    if (&mode == m_DisplayMode) {
        if (CEditorHost* host = GetHost())
            host->ShowRibbonCategory(&mode);
        return;
    }
    if (IsAlgorithmRunning())
        return;
    // The level change already returned to the default tool; asking again would repeat a
    // refused "Discard Changes?".
    SetDisplayMode(mode);
    viewport()->update();
}

bool CDocumentView::IsAlgorithmCommand(int id)
{
    return CImageTools::Handles(id) || CLayoutEditCommands::Handles(id)
           || CObjectsFromComponents::Handles(id);
}

bool CDocumentView::IsAlgorithmCommandEnabled(int id) const
{
    return IsAlgorithmCommand(id) && IsViewCommandEnabled(id);
}

// The tool objects exist only with a document, hence the test. The first class that claims the id
// gets the command, and the host's commands are updated even if none does.
void CDocumentView::OnAlgorithmCommand(int id)
{
    if (!m_Document || !m_Ready)
        return;
    if (CImageTools::Handles(id))
        m_ImageTools->OnCommand(id);
    else if (CLayoutEditCommands::Handles(id))
        m_LayoutEditCommands->OnCommand(id);
    else if (CObjectsFromComponents::Handles(id))
        m_ObjectsFromComponents->OnCommand(id);
    if (CEditorHost* host = GetHost())
        host->UpdateCommands();
}

void CDocumentView::OnEraseBorder()
{
    OnAlgorithmCommand(CImageTools::ERASE_BORDER);
}

void CDocumentView::OnLoadColourImage()
{
    OnAlgorithmCommand(CImageTools::LOAD_COLOUR_IMAGE);
}

void CDocumentView::OnLoadBilevelImage()
{
    OnAlgorithmCommand(CImageTools::LOAD_BILEVEL_IMAGE);
}

void CDocumentView::OnOtsuBinarization()
{
    OnAlgorithmCommand(CImageTools::OTSU_BINARISATION);
}

void CDocumentView::OnRemoveComponents()
{
    OnAlgorithmCommand(CImageTools::REMOVE_COMPONENTS);
}

void CDocumentView::OnSaveBilevelImage()
{
    // Goes straight to the image tool without a command id, so the ready test of
    // OnAlgorithmCommand does not apply.
    if (m_ImageTools)
        m_ImageTools->OnSaveBilevelImage();
}

void CDocumentView::OnDetectBorder()
{
    OnAlgorithmCommand(CLayoutEditCommands::DETECT_BORDER);
}

void CDocumentView::SetShowRegionIds(bool show)
{
    m_ShowRegionIds = show;
    viewport()->update();
}

// Makes the bar on first use and builds its controls anew for the current tool's algorithm at each
// call. With show false, or without an algorithm, the bar is emptied and hidden.
void CDocumentView::ShowParameterBar(bool show)
{
    if (!m_Document)
        return;
    if (!m_ParameterBar) {
        m_ParameterBar = new CParameterDlgBar(this);
        connect(m_ParameterBar, &CParameterDlgBar::HiddenByUser, this,
                &CDocumentView::OnParameterBarHidden);
        PlaceParameterBar();
    }
    CAlgorithm* algorithm = show ? m_Document->GetToolAlgorithm() : nullptr;
    if (!algorithm) {
        // The bar must not keep an algorithm that its tool is about to free.
        m_ParameterBar->RemoveControls();
        m_ParameterBarWanted = false;
        m_ParameterBar->hide();
        return;
    }
    // The stored values go into the algorithm before the controls are built from it.
    if (CParameterMap* settings = UserSettings(GetHost()))
        TakeStoredValues(algorithm->GetParams(), settings);
    m_ParameterBar->RemoveControls();
    m_ParameterBar->SetDocument(m_Document.get(), m_ToolMode);
    const bool built = m_ParameterBar->CreateControls(algorithm);
    m_ParameterBar->InitSizes();
    // An algorithm without controls still gets the bar if it can run. The wish is kept apart from
    // the visibility, so SetFrameActive can hide the bar with its frame and bring it back.
    m_ParameterBarWanted = built || algorithm->CanRun();
    m_ParameterBar->setVisible(m_ParameterBarWanted && m_FrameActive);
}

void CDocumentView::SetFrameActive(bool active)
{
    m_FrameActive = active;
    if (m_ParameterBar)
        m_ParameterBar->setVisible(m_ParameterBarWanted && m_FrameActive);
}

void CDocumentView::PlaceParameterBar()
{
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    const auto stored = [this](int id, int fallback) {
        const auto* value = dynamic_cast<CIntParameter*>(GuiParam(GetHost(), id));
        return value ? value->GetValue() : fallback;
    };
    const QRect desktop = screen() ? screen()->availableGeometry() : QRect(0, 0, 1920, 1080);
    // Keeps at least 450 by 350 pixels of desktop right of and below the corner: on a desktop 1920
    // wide, x is at most 1470. The inner max keeps the upper bound from falling below 0 on a small
    // screen, which std::clamp does not allow.
    const int x = std::clamp(stored(PARAM_PARAMETER_BAR_LEFT, origin.x()), 0,
                             std::max(0, desktop.right() + 1 - 450));
    const int y = std::clamp(stored(PARAM_PARAMETER_BAR_TOP, origin.y()), 0,
                             std::max(0, desktop.bottom() + 1 - 350));
    m_ParameterBarPlaced = QPoint(x, y);
    m_ParameterBar->move(m_ParameterBarPlaced);
}

void CDocumentView::ResetParameterBarPosition()
{
    if (m_ParameterBar)
        m_ParameterBar->move(window()->frameGeometry().topLeft() + QPoint(50, 150));
}

void CDocumentView::OnParameterBarHidden()
{
    m_ParameterBarWanted = false;
    // Closing the bar ends the tool it was opened for. If the tool has changed since, or is
    // select, edit or hand, it stays.
    if (m_ParameterBar && m_ToolMode == m_ParameterBar->GetToolMode()
        && m_ToolMode != TOOL_MODE_SELECT && m_ToolMode != TOOL_MODE_EDIT
        && m_ToolMode != TOOL_MODE_HAND)
        SetToolMode(m_DefaultToolMode, true);
}

bool CDocumentView::AskGlyphProperties(CGlyphProperties& properties)
{
    return m_Dialogs && m_Dialogs->AskGlyphProperties(properties, this);
}

void CDocumentView::OnShowColourImage()
{
    m_ShowColourImage = true;
    viewport()->update();
}

void CDocumentView::OnShowBilevelImage()
{
    m_ShowColourImage = false;
    viewport()->update();
}

void CDocumentView::UpdateFrameTitle()
{
    if (!m_Document || !m_Ready)
        return;
    // An image made here (a binarisation) has no file until it is saved.
    const auto imageName = [](const COpenCvImage* image) {
        // A dash means that there is no image, while "not saved" means an image without a file
        // name or path.
        if (!image)
            return QStringLiteral("-");
        const QString name = NamePart(image->GetFileName().isEmpty() ? image->GetFilePath()
                                                                     : image->GetFileName());
        return name.isEmpty() ? QStringLiteral("not saved") : name;
    };
    QString title = m_Document->GetTitle() + QStringLiteral("   (Colour Image: ")
                    + imageName(m_Document->GetColourImage()) + QStringLiteral(",  B/W Image: ")
                    + imageName(m_Document->GetBiLevelImage()) + QStringLiteral(")");
    // The close question asks about a changed black-and-white image as well.
    if (m_Document->IsModified() || m_Document->IsBiLevelImageModified())
        title += QStringLiteral(" *");
    // The subwindow may be the view's parent or its grandparent, so both are tried.
    if (auto* child =
            qobject_cast<QMdiSubWindow*>(parentWidget() ? parentWidget()->parentWidget() : nullptr))
        child->setWindowTitle(title);
    else if (auto* frameChild = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frameChild->setWindowTitle(title);
    setWindowTitle(title);
    if (m_ValidationDialog)
        m_ValidationDialog->UpdateTitle();
    if (CEditorHost* host = m_Document->GetHost())
        host->UpdateToolWindowTitles();
}

void CDocumentView::paintEvent(QPaintEvent* event)
{
    // Short of memory the painter or the renderer fails to allocate. A failure may not leave an
    // event handler (the toolkit would end the program, and every open document with it): the
    // part is painted with a notice in place of the page, and the next paint tries again.
    try {
        QPainter painter(viewport());
        m_Renderer.Draw(painter, event->rect());
        return;
    } catch (const std::bad_alloc&) {
    }
    // The first painter was destroyed when the exception left its block, so a second one may be
    // opened on the viewport. This block can run out of memory too and then leaves the part
    // unpainted.
    try {
        QPainter painter(viewport());
        painter.fillRect(event->rect(), Qt::white);
        painter.setPen(Qt::black);
        painter.drawText(viewport()->rect().adjusted(10, 10, -10, -10),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         QStringLiteral("There is not enough memory to show the page. Close "
                                        "other documents or programs; the page is shown again "
                                        "when it is painted next."));
    } catch (const std::bad_alloc&) {
    }
}

CLayoutSpatialIndex& CDocumentView::GetLayoutIndex()
{
    // During a run the worker owns the live layout: the view finds objects in its copy.
    m_LayoutIndex.SetLayout(m_Document && m_Document->IsLoaded() ? m_Document->GetPaintLayout()
                                                                 : nullptr);
    return m_LayoutIndex;
}

void CDocumentView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Runs even before the view is ready, so that the scroll ranges fit the new size.
    UpdateScrollSizes();
    if (!m_Ready || !GetSizedLayout())
        return;
    if (m_FitFollowsWindow) {
        ZoomToFullPage();
        // The zoom just made has cleared the flag; setting it again lets the next resize fit the
        // page as well.
        m_FitFollowsWindow = true;
        return;
    }
    // A maximised or tiled window places the page anew, as a zoom does.
    CenterImage();
}

void CDocumentView::StartScrollRepaint()
{
    m_ScrollRepaintCountdown = 2;
    m_Timer4.start();
}

void CDocumentView::wheelEvent(QWheelEvent* event)
{
    if ((event->modifiers() & Qt::ControlModifier) && m_Ready && GetSizedLayout()) {
        event->accept();
        const QPoint delta = event->angleDelta();
        if (delta.y() == 0)
            return;
        // The point under the pointer becomes the anchor and so stays in place while zooming, as
        // far as the scroll range allows.
        m_ZoomAnchorScreen = event->position().toPoint();
        m_ZoomAnchorDocument = ClientToPage(m_ZoomAnchorScreen);
        UpdateZoomAnchor();
        // Smooth wheels and touchpads send fractions of a step: a zoom step per full notch.
        m_WheelAngle += delta.y();
        // The remainder is kept for the next event: three deltas of 50 make 150, one step with 30
        // left. A step that is not possible still uses up its angle, so turning back takes effect
        // at once.
        while (m_WheelAngle >= WHEEL_STEP) {
            m_WheelAngle -= WHEEL_STEP;
            if (CanZoomIn())
                ZoomIn();
        }
        while (m_WheelAngle <= -WHEEL_STEP) {
            m_WheelAngle += WHEEL_STEP;
            if (CanZoomOut())
                ZoomOut();
        }
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
    // The base class has scrolled by now, so the anchor is taken from the new position.
    SetZoomAnchorToCentre();
    StartScrollRepaint();
}

// Repaints the whole viewport and does not shift the pixels already drawn.
void CDocumentView::scrollContentsBy(int, int)
{
    viewport()->update();
}

} // namespace Ostrel

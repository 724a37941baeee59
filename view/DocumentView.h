#pragma once
// CDocumentView: the view of one document in its child frame. It shows "Loading" until the
// document is loaded, runs its ready step once from timer 1's tick, then draws the page at its
// zoom and display level through its renderer, with margins around the page and scroll bars.
//
// Coordinates: "page" points are image pixels of the layout; "client" points are pixels of the
// viewport; the scrolled area is the zoomed page plus the margins. GUI thread only.

#include "document/QuilloraView.h"
#include "document/undo/UndoRedoListener.h"
#include "layout/DocumentChangeListener.h"
#include "view/LayoutSpatialIndex.h"
#include "view/SelectionHandler.h"
#include "view/ViewCommandRules.h"
#include "view/ViewCursors.h"
#include "view/ViewMouseHandler.h"
#include "view/ViewRenderer.h"
#include "view/ViewToolState.h"

#include <QAbstractScrollArea>
#include <QPoint>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <set>
#include <vector>

namespace Ostrel {

class CDocumentLayout;
class CImageTools;
class CLayoutEditCommands;
class CObjectsFromComponents;
class CParameterDlgBar;
class CSegmentationTools;
class CEditorHost;
class CQuilloraDoc;
class CValidationDialog;
class CViewDialogs;
class CSelectionChangeListener;
class CToolChangeListener;

class CDocumentView : public QAbstractScrollArea,
                      public CQuilloraView,
                      public CUndoRedoListener,
                      public CDocumentChangeListener
{
    Q_OBJECT
public:
    static constexpr int MIN_FIT_ZOOM = 6;
    // The screen pixels of an object's longer side below which a jump to it zooms in.
    static constexpr int MIN_SHOWN_OBJECT_SIZE = 40;
    static constexpr int MAX_ZOOMED_SIZE = 32766;

    // The view owns its document and frees it after everything of its own, so that nothing of
    // the view can reach a freed document. dialogs: the dialogs the view opens (borrowed,
    // outlives the view); null for none.
    explicit CDocumentView(std::unique_ptr<CQuilloraDoc> document, CViewDialogs* dialogs = nullptr,
                           QWidget* parent = nullptr);
    ~CDocumentView() override;

    CQuilloraDoc* GetDocument() const { return m_Document.get(); }
    // The program around the view, the document's host; borrowed, may be null.
    CEditorHost* GetHost() const;

    // CViewReadiness
    void OnViewReady() override;
    void OnDocumentLoaded() override;
    bool IsReady() const override { return m_Ready; }
    // CViewZoom
    void ZoomToPageWidth() override;
    void ZoomToFullPage() override;
    void ZoomIn() override;
    void ZoomOut() override;
    void OnZoom100() override;
    bool CanZoomIn() const override;
    bool CanZoomOut() const override;
    void SetZoomAnchorToCentre() override;
    void UpdateZoomAnchor() override;
    void UpdateScrollSizes() override;
    void SetMargins(int cx, int cy) override;
    // CViewModes
    void SetDisplayMode(const CDisplayMode& mode) override;
    const CDisplayMode& GetDisplayMode() const override { return *m_DisplayMode; }
    void SetToolMode(int mode, bool respectRunningAlgorithm) override;
    void NotifyToolChanged(int oldMode, int newMode) override;
    // CViewCommands
    void OnValidate() override;
    CValidationDialog* GetValidationDialog() const override { return m_ValidationDialog.get(); }
    void OnShowColourImage() override;
    void OnShowBilevelImage() override;
    bool IsShowingColourImage() const override { return m_ShowColourImage; }
    // CViewSelection
    void SelectAll(bool select) override;
    void SelectAllAtLevel(int level, bool select) override;
    void SelectObjectById(const CUniString& id, bool scroll, bool flash) override;
    void SetObjectSelected(CRegion* object, bool select) override;
    void SelectObjects(const std::vector<CRegion*>& objects) override;
    std::unique_ptr<std::vector<CRegion*>> GetSelectedRegions() override;
    void SetCurrentLayer(CLayer* layer) override;
    // CViewFeedback
    void UpdateFrameTitle() override;
    void Invalidate() override { viewport()->update(); }
    void ShowMessage(const CUniString& text, CMessageSeconds duration, MessageAlarm alarm) override;
    void SetStatusText(const CUniString& text) override;
    void ShowProgress(bool show) override;
    void UpdateProgress() override;
    void ShowParameterBar(bool show) override;
    void SetFrameActive(bool active) override;
    void ResetParameterBarPosition() override;
    void BlinkParentHighlight() override;
    void SaveViewSettings() override;
    // CViewImageTools
    void OnEraseBorder() override;
    void OnLoadColourImage() override;
    void OnLoadBilevelImage() override;
    void OnOtsuBinarization() override;
    void OnRemoveComponents() override;
    void OnSaveBilevelImage() override;
    void OnDetectBorder() override;
    // The commands of the image tools, the layout edit commands and the objects made from picked
    // components: whether the id is one of them, its enabling rule, and the command.
    static bool IsAlgorithmCommand(int id);
    bool IsAlgorithmCommandEnabled(int id) const;
    void OnAlgorithmCommand(int id);
    // Borrowed; null without a document.
    CImageTools* GetImageTools() const { return m_ImageTools.get(); }
    CSegmentationTools* GetSegmentationTools() const { return m_SegmentationTools.get(); }
    // CViewRuns
    int GetToolMode() const override { return m_ToolMode; }
    int GetDefaultToolMode() const override { return m_DefaultToolMode; }
    std::vector<CConnectedComponent*>& GetSelectedComponents() override
    {
        return m_ToolState.m_SelectedComponents;
    }
    void ForgetEditPoints() override;
    bool HasOutlineBeingDrawn() const override;
    void OnParameterBarHidden() override;
    void SetShowRegionIds(bool show) override;
    CLayer* GetCurrentLayer() const override { return m_ToolState.m_CurrentLayer; }
    bool AskGlyphProperties(CGlyphProperties& properties) override;
    // Borrowed; null until a tool first showed it.
    CParameterDlgBar* GetParameterBar() const { return m_ParameterBar; }

    // After an undo or redo of its document.
    void UndoRedoPerformed(COperation* operation) override;
    // The layout's changes, on the GUI thread: a new layout region joins the current layer; a
    // deleted layout takes the current layer with it.
    void DocumentRegionRemoved(CRegion*) override {}
    void DocumentLayoutDeleted(CDocumentLayout* layout) override;
    void DocumentRegionAdded(CRegion* object) override;

    // The display-level commands: ignored while the level is current except for the ribbon.
    void OnDisplayModeCommand(const CDisplayMode& mode);

    // Tool modes.
    int GetPreviousToolMode() const { return m_PreviousToolMode; }
    // Logs "Set " and the mode's log name.
    void LogToolMode();
    // listener: borrowed; it removes itself before it goes.
    void AddToolChangeListener(CToolChangeListener* listener);
    void RemoveToolChangeListener(CToolChangeListener* listener);
    // With recompute the mouse-tool controller first recomputes the cursor kind.
    void UpdateCursor(bool recompute);
    const CViewCursors& GetCursors() const { return m_Cursors; }
    bool IsAlgorithmRunning() const;

    // The view's own commands (tool modes, display switches, selection, view options): run,
    // enabled and checked. False from RunViewCommand for an id the view does not carry.
    bool RunViewCommand(int id);
    bool IsViewCommandEnabled(int id) const;
    bool IsViewCommandChecked(int id) const;
    static bool IsViewCommand(int id);
    // What the enabling and check rules of the commands read; the tool windows' visibility is
    // the program's to add.
    CViewCommandState GetCommandState() const;
    // Runs the main frame's command when it is enabled (the one-key commands).
    void RunCommandIfEnabled(int id);
    // The modal page analysis dialog for the whole page (target null) or one object (borrowed).
    void OpenPageAnalysis(CRegion* target, bool textOnly);

    // Selection.
    CSelectionHandler& GetSelectionHandler() { return m_SelectionHandler; }
    int GetSelectionCount() const;
    // The next or previous object of the object's level within the current layer, wrapping;
    // selected instead of object, flashed and scrolled to. Null when there is none.
    CRegion* SelectNextObject(CRegion* object);
    CRegion* SelectNextOrPreviousObject(CRegion* object, bool previous);
    void AddSelectionChangeListener(CSelectionChangeListener* listener);
    // An object left the layout (GUI thread): hover targets and held points on it are dropped.
    void OnObjectRemoved(const CRegionIdentifier& identifier);

    // Mouse tools.
    CViewToolState& GetToolState() { return m_ToolState; }
    const CViewToolState& GetToolState() const { return m_ToolState; }
    CViewMouseHandler& GetMouseHandler() { return m_MouseHandler; }
    // Repaints the screen boxes of two objects (either may be empty).
    void RepaintObjects(const CRegionIdentifier& first, const CRegionIdentifier& second);
    void ScrollTo(int x, int y);
    void ScrollBy(int dx, int dy);
    void SetZoomAnchor(QPoint screen, QPoint document);
    // Fits the rectangle between two page corners (any order) into the client area.
    void ZoomToRectangle(int x1, int y1, int x2, int y2);
    // Brings the object into the client area; one too small to be seen at the zoom (a glyph, a
    // table's cell on a page fitted to the window) is zoomed in on first, in zoom steps, as far
    // as it still fits.
    void ScrollToObject(CRegion* object);
    void EnsureRectVisible(int left, int top, int right, int bottom);

    // Feedback.
    // The object is highlighted until timer 8 (500 ms) clears it; the caller repaints.
    void FlashObject(CRegion* object);
    const QString& GetMessage() const { return m_Message; }
    bool GetMessageFlag() const { return m_MessageFlag; }
    int GetMessageTicks() const { return m_MessageTicks; }
    int GetMessageDuration() const { return m_MessageDuration; }
    int GetScrollRepaintCountdown() const { return m_ScrollRepaintCountdown; }
    QProgressBar* GetProgressBar() const { return m_ProgressBar; }
    QPushButton* GetCancelButton() const { return m_CancelButton; }
    // Command 1001: the running algorithm is asked to stop.
    void OnCancel();
    // The steps of timer 7 (100 ms: the message's age, repaints once it is due, then gone 20
    // ticks later) and timer 6 (300 ms: the parent-highlight blink).
    void OnMessageTick();
    void OnBlinkTick();
    // The outline style table (nine by nine), edited in place by the view options dialog.
    int (&GetOutlineStyles())[9][9] { return m_OutlineStyles; }

    // Display switches the renderer reads.
    bool IsShowTextOverlay() const { return m_ShowTextOverlay; }
    bool IsShowComponentBoxes() const { return m_ShowComponentBoxes; }
    bool IsHighlightChildren() const { return m_HighlightChildren; }
    bool IsHighlightParents() const { return m_HighlightParents; }
    bool IsShowReadingOrderLabels() const { return m_ShowReadingOrderLabels; }
    void SetShowReadingOrderLabels(bool show) { m_ShowReadingOrderLabels = show; }
    bool IsShowRegionIds() const { return m_ShowRegionIds; }
    // Centres a page narrower than the client; otherwise shows at most 2 pixels of margin.
    void CenterImage();

    // What the renderer reads.
    int GetZoom() const { return m_Zoom; }
    int GetMarginX() const { return m_MarginX; }
    int GetMarginY() const { return m_MarginY; }
    QPoint GetScrollPosition() const;
    bool IsShowTypeLabels() const { return m_ShowTypeLabels; }
    bool IsShowIdLabels() const { return m_ShowIdLabels; }
    // Style code of objects of type objectType drawn at the level of type levelType (0..8).
    int GetOutlineStyle(int levelType, int objectType) const
    {
        return m_OutlineStyles[levelType][objectType];
    }
    // The page point of a client point, and the client point of a page point.
    QPoint ClientToPage(QPoint client) const;
    QPoint PageToClient(QPoint page) const;
    int GetTimer1Ticks() const { return m_Timer1Ticks; }
    // The spatial index of the layout the view shows, for painting and hit tests: the document's
    // once it is loaded, else none. Whoever changes an outline or the order of objects tells it.
    CLayoutSpatialIndex& GetLayoutIndex();

Q_SIGNALS:
    // After every zoom change (tests and the status bar).
    void ZoomChanged(int zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // The layout when the document is loaded and the page has a size; else null.
    CDocumentLayout* GetSizedLayout() const;
    static int CapZoom(int zoom, int size);
    int CapZoom(int zoom) const;
    void AfterZoom();
    void StartScrollRepaint();
    void OnTimer1();
    // Auto-save: the document goes to the backup engine's queue.
    void OnTimer3();
    void ApplyInitialZoom();
    void ReadOutlineStyles();
    // Writes the outline styles and the type-label flag that this view changed since it read
    // them, and those the settings lack.
    void WriteOutlineStyles();
    // Floats the bar at its stored place, else at the view's top left, kept on the desktop.
    void PlaceParameterBar();
    int MouseFlags(const QMouseEvent* event) const;
    // Renews the commands when mouse or key input changed what they read: an outline being
    // drawn (Undo), a hovered or selected outline point, the border or print space selected
    // (Delete).
    void FollowInputState();
    void ToggleFlag(bool& flag);
    QRect GetObjectScreenBox(const CRegionIdentifier& identifier) const;

    // The one selected object "Run OCR on selected object" recognises; null when none applies.
    CRegion* GetOcrTarget() const;

    std::unique_ptr<CQuilloraDoc> m_Document;
    CViewDialogs* m_Dialogs;
    // Made by the first validation command; freed before the document.
    std::unique_ptr<CValidationDialog> m_ValidationDialog;
    int m_Zoom = 100;
    // The page was fitted to the window by the initial zoom and not zoomed since: a maximised
    // or restored window fits it again.
    bool m_FitFollowsWindow = false;
    QPoint m_ZoomAnchorScreen;
    QPoint m_ZoomAnchorDocument;
    bool m_ShowColourImage = true;
    const CDisplayMode* m_DisplayMode = &CDisplayMode::DEFAULT;
    int m_ToolMode = 0;
    // A window of its own, owned by the view.
    CParameterDlgBar* m_ParameterBar = nullptr;
    // The bar shows while it has something to show, the user has not closed it and the view's
    // document window is the active one.
    bool m_ParameterBarWanted = false;
    // Where the bar was floated from the settings: a page whose bar the user did not move must
    // not take back, when it closes, the place the user chose on another page.
    QPoint m_ParameterBarPlaced;
    bool m_FrameActive = true;
    int m_PreviousToolMode = 0;
    bool m_DisplayModeChanging = false;
    // What the last mouse or key event left of the state that FollowInputState follows.
    struct InputState
    {
        bool outlineBeingDrawn = false;
        bool hoveredPoint = false;
        bool selectedPoints = false;
        bool borderSelected = false;
        bool printSpaceSelected = false;
        bool operator==(const InputState&) const = default;
    };
    InputState m_InputState;
    bool m_Ready = false;
    bool m_ShowTypeLabels = true;
    bool m_ShowIdLabels = false;
    int m_MarginX = 100;
    int m_MarginY = 100;
    int m_OutlineStyles[9][9];
    // As read at the start: closing one page must not take back what the user chose on another
    // page that was open at the same time.
    int m_ReadOutlineStyles[9][9];
    bool m_ReadTypeLabels = true;
    int m_ScrollRepaintCountdown = 0;
    int m_WheelAngle = 0;
    int m_Timer1Ticks = 0;
    QTimer m_Timer1;
    QTimer m_Timer3;
    QTimer m_Timer4;
    // Tool modes and mouse tools.
    int m_DefaultToolMode = 0;
    std::set<CToolChangeListener*> m_ToolChangeListeners;
    CViewToolState m_ToolState;
    CViewCursors m_Cursors;
    // Display switches.
    bool m_ShowTextOverlay = false;
    bool m_ShowComponentBoxes = false;
    bool m_HighlightChildren = false;
    bool m_HighlightParents = false;
    bool m_ShowReadingOrderLabels = false;
    bool m_ShowRegionIds = false;
    // Feedback: the progress strip (children of the view, null while none), the message
    // (timer 7), the parent-highlight blink (timer 6) and the flashed object (timer 8).
    QPointer<QProgressBar> m_ProgressBar;
    QPointer<QPushButton> m_CancelButton;
    QString m_Message;
    int m_MessageTicks = 0;
    int m_MessageDuration = 0;
    bool m_MessageFlag = false;
    bool m_SavedHighlightParents = false;
    int m_BlinkCount = 0;
    QTimer m_Timer6;
    QTimer m_Timer7;
    QTimer m_Timer8;
    CSelectionHandler m_SelectionHandler;
    CViewMouseHandler m_MouseHandler;
    CLayoutSpatialIndex m_LayoutIndex;
    CViewRenderer m_Renderer;
    std::unique_ptr<CImageTools> m_ImageTools;
    std::unique_ptr<CLayoutEditCommands> m_LayoutEditCommands;
    std::unique_ptr<CObjectsFromComponents> m_ObjectsFromComponents;
    std::unique_ptr<CSegmentationTools> m_SegmentationTools;
};

} // namespace Ostrel

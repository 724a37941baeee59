#pragma once
// CDocumentView: the view of one document in its child frame. It shows "Loading" until the
// document is loaded, runs its ready step once from timer 1's tick, then draws the page at its
// zoom and display level through its renderer, with margins around the page and scroll bars.
//
// Coordinates: "page" points are image pixels of the layout; "client" points are pixels of the
// viewport; the scrolled area is the zoomed page plus the margins. GUI thread only.

#include "view/LayoutSpatialIndex.h"
#include "view/QuilloraView.h"
#include "view/ViewRenderer.h"

#include <QAbstractScrollArea>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

class QProgressBar;
class QPushButton;

namespace Ostrel {

class CDocumentLayout;
class CImageTools;
class CLayoutEditCommands;
class CObjectsFromComponents;
class CParameterDlgBar;
class CSegmentationTools;
class CQuilloraDoc;

class CDocumentView : public QAbstractScrollArea, public CQuilloraView
{
    Q_OBJECT
public:
    static constexpr int MIN_FIT_ZOOM = 6;
    static constexpr int MAX_ZOOMED_SIZE = 32766;

    // The view owns its document and frees it after everything of its own, so that nothing of
    // the view can reach a freed document.
    explicit CDocumentView(std::unique_ptr<CQuilloraDoc> document, QWidget* parent = nullptr);
    ~CDocumentView() override;

    CQuilloraDoc* GetDocument() const { return m_Document.get(); }

    // CViewReadiness
    void OnViewReady() override;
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
    void OnValidate() override {}
    void OnShowColourImage() override;
    void OnShowBilevelImage() override;
    bool IsShowingColourImage() const override { return m_ShowColourImage; }
    // CViewSelection: nothing is selectable yet.
    void SelectAll(bool) override {}
    void SelectObjectById(const CUniString&, bool, bool) override {}
    void SetObjectSelected(CRegion*, bool) override {}
    std::unique_ptr<std::vector<CRegion*>> GetSelectedRegions() override;
    void SetCurrentLayer(CLayer*) override {}
    // CViewFeedback
    void UpdateFrameTitle() override;
    void Invalidate() override { viewport()->update(); }
    void ShowMessage(const CUniString&, CMessageSeconds, MessageAlarm) override {}
    void SetStatusText(const CUniString&) override {}
    // The progress strip over the bottom 20 pixels with its Cancel button (object names
    // "progress" and "cancel").
    void ShowProgress(bool show) override;
    void UpdateProgress() override;
    void ShowParameterBar(bool show) override;
    void ResetParameterBarPosition() override {}
    void BlinkParentHighlight() override {}
    void SaveViewSettings() override {}
    // CViewImageTools
    void OnEraseBorder() override;
    void OnLoadColourImage() override;
    void OnLoadBilevelImage() override;
    void OnOtsuBinarization() override;
    void OnRemoveComponents() override;
    void OnSaveBilevelImage() override;
    void OnDetectBorder() override;
    // The commands of the image tools, the layout edit commands and the objects made from picked
    // components: whether the id is one of them, its enabling and check rules, and the command.
    static bool IsAlgorithmCommand(int id);
    bool IsAlgorithmCommandEnabled(int id) const;
    bool IsAlgorithmCommandChecked(int id) const;
    void OnAlgorithmCommand(int id);
    // Borrowed; null without a document.
    CImageTools* GetImageTools() const { return m_ImageTools.get(); }
    CSegmentationTools* GetSegmentationTools() const { return m_SegmentationTools.get(); }
    // CViewRuns
    int GetToolMode() const override { return m_ToolMode; }
    int GetDefaultToolMode() const override { return m_DefaultToolMode; }
    std::vector<CConnectedComponent*>& GetSelectedComponents() override
    {
        return m_SelectedComponents;
    }
    void OnParameterBarHidden() override;
    void SetShowRegionIds(bool show) override;
    bool IsShowRegionIds() const { return m_ShowRegionIds; }
    CLayer* GetCurrentLayer() const override { return nullptr; }
    // Borrowed; null until a tool first showed it.
    CParameterDlgBar* GetParameterBar() const { return m_ParameterBar; }
    QProgressBar* GetProgressBar() const { return m_ProgressBar; }

    // The display-level commands: ignored while the level is current except for the ribbon.
    void OnDisplayModeCommand(const CDisplayMode& mode);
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
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // The layout when the document is loaded and the page has a size; else null.
    CDocumentLayout* GetSizedLayout() const;
    static int CapZoom(int zoom, int size);
    int CapZoom(int zoom) const;
    void ScrollTo(int x, int y);
    void AfterZoom();
    void StartScrollRepaint();
    void OnTimer1();
    void ApplyInitialZoom();
    void ReadOutlineStyles();
    void PlaceProgressStrip();
    // Floats the bar at its stored place, else at the view's top left, kept on the desktop.
    void PlaceParameterBar();

    std::unique_ptr<CQuilloraDoc> m_Document;
    int m_Zoom = 100;
    QPoint m_ZoomAnchorScreen;
    QPoint m_ZoomAnchorDocument;
    bool m_ShowColourImage = true;
    const CDisplayMode* m_DisplayMode = &CDisplayMode::DEFAULT;
    int m_ToolMode = 0;
    int m_DefaultToolMode = 0;
    std::vector<CConnectedComponent*> m_SelectedComponents;
    // Children of the view; the strip exists only during a run, the button lives on hidden.
    QProgressBar* m_ProgressBar = nullptr;
    QPushButton* m_CancelButton = nullptr;
    // A window of its own, owned by the view; the tool it was built for.
    CParameterDlgBar* m_ParameterBar = nullptr;
    bool m_ShowRegionIds = false;
    int m_PreviousToolMode = 0;
    bool m_DisplayModeChanging = false;
    bool m_Ready = false;
    bool m_ShowTypeLabels = true;
    bool m_ShowIdLabels = false;
    int m_MarginX = 100;
    int m_MarginY = 100;
    int m_OutlineStyles[9][9];
    int m_ScrollRepaintCountdown = 0;
    int m_WheelAngle = 0;
    int m_Timer1Ticks = 0;
    QTimer m_Timer1;
    QTimer m_Timer4;
    CLayoutSpatialIndex m_LayoutIndex;
    CViewRenderer m_Renderer;
    std::unique_ptr<CImageTools> m_ImageTools;
    std::unique_ptr<CLayoutEditCommands> m_LayoutEditCommands;
    std::unique_ptr<CObjectsFromComponents> m_ObjectsFromComponents;
    std::unique_ptr<CSegmentationTools> m_SegmentationTools;
};

} // namespace Ostrel

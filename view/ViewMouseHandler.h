#pragma once
// CViewMouseHandler: turns the mouse and key input of one document view into the work of the
// current tool mode. It keeps the press state of the current gesture, converts client points to
// document pixels, runs the hover tests that the renderer shows, sets the cursor kind and the
// pixel read-out, and on every release calls the finisher of the current tool (CMouseTool).
// Owned by the view; GUI thread only.

#include "view/MouseTool.h"

#include <QPoint>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Ostrel {

class CBaselineTool;
class CDocumentLayout;
class CDocumentView;
class CLayer;
class CRegion;
class CRegionIdentifier;
struct CViewToolState;

class CViewMouseHandler
{
public:
    // The mouse-key bits of the flags.
    static constexpr int MK_LBUTTON = 1;
    static constexpr int MK_RBUTTON = 2;
    static constexpr int MK_SHIFT = 4;
    static constexpr int MK_CONTROL = 8;
    // More than this many client pixels between press and move make a drag.
    static constexpr int DRAG_DISTANCE = 3;
    // A freehand outline adds a point past this many document pixels.
    static constexpr int FREEHAND_STEP = 10;

    // view: borrowed, owns the handler.
    explicit CViewMouseHandler(CDocumentView& view);
    ~CViewMouseHandler();
    CViewMouseHandler(const CViewMouseHandler&) = delete;
    CViewMouseHandler& operator=(const CViewMouseHandler&) = delete;

    // The tool of mode 14, which also draws the baselines and serves their commands.
    CBaselineTool& GetBaselineTool() const { return *m_BaselineTool; }
    // Registers the tool of a mode, replacing the default one.
    void RegisterTool(int mode, std::unique_ptr<CMouseTool> tool);
    // The tool of the mode: the registered one, else a default one made on first use.
    CMouseTool& GetTool(int mode);

    // Client positions in pixels of the view's viewport.
    void OnButtonDown(int flags, bool doubleClick, int x, int y);
    void OnButtonUp(int flags, bool left, int x, int y);
    void OnMouseMove(int flags, int x, int y);
    // Qt key codes; keypad: the key came from the numeric keypad; chord: Ctrl, Alt or Meta was
    // held with it, which makes no tool key even when the modifier's own press went elsewhere.
    void OnKeyDown(int key, bool keypad, bool chord);
    void OnKeyUp(int key);
    // Recomputes the view's cursor kind from the tool, the position and the modifiers.
    void ComputeCursorKind();
    // Commands 33120 and 33121.
    void OnSelectNextObject(bool previous);

    // The delete command (32795): what is selected at the current level, after asking.
    void OnDelete();
    // Deletes objects of the current level after the level's question; false when nothing was
    // deleted (cancelled or an empty list). Regions nested in another of them go with it; a
    // nested region without the page's own region that holds it, or an object in one, is
    // refused with a message. The objects are borrowed.
    bool DeleteObjects(const std::vector<CRegion*>& selected);
    // Empty the border's or the print space's outline after asking; false when refused.
    bool DeleteBorder();
    bool DeletePrintSpace();

    // For the tools.
    CDocumentView& GetView() const { return m_View; }
    CViewToolState& GetState() const;
    CDocumentLayout* GetLayout() const;
    int GetFlags() const { return m_Flags; }
    bool IsShiftOrCtrl() const { return (m_Flags & (MK_SHIFT | MK_CONTROL)) != 0; }
    bool IsDoubleClick() const { return m_DoubleClick; }
    bool IsButtonHeld() const { return (m_Flags & (MK_LBUTTON | MK_RBUTTON)) != 0; }
    QPoint GetLastMousePosition() const { return m_LastMouse; }
    // The press in scrolled client coordinates; none outside a gesture.
    const std::optional<QPoint>& GetScrolledPressPosition() const { return m_ScrolledPress; }
    bool IsPolygonStartedByDrag() const { return m_PolygonStartedByDrag; }
    // More than 3 client pixels between the press and the last move; false without a press.
    bool IsDrag() const;
    // Clamped to the page.
    QPoint ClampToImage(QPoint point) const;
    // The document point of a client point at press and release (integer arithmetic).
    QPoint ClientToDocument(QPoint client) const;

    // The rubber bands of the drawing tools, at the clamped document point.
    void TrackRectangle(QPoint point);
    void TrackPolygon(QPoint point);
    void TrackIsotheticPolygon(QPoint point);
    // The split tools' preview line through the object they would split at the point.
    void UpdateSplitPreview(QPoint point);
    // The click selection of the select and hand tools; only the left button selects.
    void SelectByClick(QPoint point, bool left);
    // The first object of the level (1 to 4) in layout order whose outline holds the point (a
    // point on the outline does not count), skipping temporary objects; regions only of layer
    // when it is given. A region nested in the one found that holds the point too (a table's
    // cell) is found instead, the innermost one. Found through the view's spatial index.
    CRegion* FindObjectOfPoint(int level, QPoint point, CLayer* layer) const;
    // The same by a walk of every object of the level: slow and plainly right, for comparison.
    static CRegion* ScanObjectOfPoint(CDocumentLayout* layout, int level, QPoint point,
                                      CLayer* layer);

    // The innermost region nested in region (at any depth) whose outline holds the point, or
    // region itself; nested regions as FindObjectOfPoint takes regions.
    static CRegion* InnermostRegionAt(CRegion* region, QPoint point, CLayer* layer);

    // Same object: same type and id, or both empty.
    static bool IsSameObject(const CRegionIdentifier& a, const CRegionIdentifier& b);
    // Whether a text region has lines, a line words or a word glyphs.
    static bool HasChildren(CRegion* object);

private:
    void UpdatePixelReadOut(QPoint document);
    void UpdateHover(QPoint document);
    void SendKeyCommand(int key);
    bool IsReadyWithLayout() const;

    CDocumentView& m_View;
    bool m_DoubleClick = false;
    int m_Flags = 0;
    QPoint m_LastMouse;
    std::optional<QPoint> m_ScrolledPress;
    std::optional<QPoint> m_ClientPress;
    bool m_PolygonStartedByDrag = false;
    std::map<int, std::unique_ptr<CMouseTool>> m_Tools;
    CBaselineTool* m_BaselineTool = nullptr;
};

} // namespace Ostrel

/*
 * Turns page coordinates into the mouse events a user would cause and reads back what they did to
 * the document. A test first calls Open and checks it for null. Move, Click, DoubleClick and Drag
 * then convert page points with At and call the view's mouse handler directly, so no window system
 * events are involved. An action may start an algorithm, and a test has to wait for that run
 * before it reads the layout, selection or undo text.
 */
#pragma once
// Test support for the editing tools: a page at 100 % with given regions, input at page points,
// the document's undo history and the boolean user settings.

#include "ViewFixture.h"

#include "document/QuilloraDoc.h"
#include "document/undo/Operation.h"
#include "document/undo/OperationHistory.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/Region.h"
#include "view/ViewMouseHandler.h"

#include <vector>

class ToolFixture : public ViewFixture
{
protected:
    using Handler = Ostrel::CViewMouseHandler;

    // The ink rectangles are passed on to OpenPage, so they are part of the page when it is
    // loaded.
    Ostrel::CDocumentView* Open(const QString& body, int width = 400, int height = 300,
                                int zoom = 100, const std::vector<QRect>& ink = {})
    {
        Ostrel::CDocumentView* view = OpenPage(QStringLiteral("t"), width, height, body, ink);
        if (!view)
            return nullptr;
        SetClientSize(view, 600, 500);
        view->OnZoom100();
        // Zooming goes in steps, so the target may be overshot; the second loop then steps back to
        // at most the target. With steps of 100 and 150, a target of 120 would go up to 150 and
        // back to 100.
        while (view->GetZoom() < zoom && view->CanZoomIn())
            view->ZoomIn();
        while (view->GetZoom() > zoom && view->CanZoomOut())
            view->ZoomOut();
        view->CenterImage();
        return view;
    }

    static void Move(Ostrel::CDocumentView* view, int x, int y, int flags = 0)
    {
        const QPoint at = At(view, x, y);
        view->GetMouseHandler().OnMouseMove(flags, at.x(), at.y());
    }
    // A move to the point, a press and a release there.
    static void Click(Ostrel::CDocumentView* view, int x, int y, bool left = true, int flags = 0)
    {
        Handler& handler = view->GetMouseHandler();
        const QPoint at = At(view, x, y);
        const int button = left ? Handler::MK_LBUTTON : Handler::MK_RBUTTON;
        handler.OnMouseMove(flags, at.x(), at.y());
        // The press carries the button in its flags, while the release names it through the left
        // argument and passes the other flags alone.
        handler.OnButtonDown(button | flags, false, at.x(), at.y());
        handler.OnButtonUp(flags, left, at.x(), at.y());
    }
    // The two clicks of a double-click as the window system sends them.
    static void DoubleClick(Ostrel::CDocumentView* view, int x, int y, int flags = 0)
    {
        Click(view, x, y, true, flags);
        Handler& handler = view->GetMouseHandler();
        // Converted again, as the first click may have moved the view.
        const QPoint at = At(view, x, y);
        handler.OnButtonDown(Handler::MK_LBUTTON | flags, true, at.x(), at.y());
        handler.OnButtonUp(flags, true, at.x(), at.y());
    }
    // A press, moves through the points and the release at the last one.
    static void Drag(Ostrel::CDocumentView* view, std::vector<QPoint> path, int flags = 0)
    {
        // The path must hold at least one point; with exactly one it is a press and a release on
        // the spot.
        Handler& handler = view->GetMouseHandler();
        const QPoint from = At(view, path.front().x(), path.front().y());
        handler.OnMouseMove(flags, from.x(), from.y());
        handler.OnButtonDown(Handler::MK_LBUTTON | flags, false, from.x(), from.y());
        for (std::size_t i = 1; i < path.size(); ++i)
            Move(view, path[i].x(), path[i].y(), Handler::MK_LBUTTON | flags);
        const QPoint to = At(view, path.back().x(), path.back().y());
        handler.OnButtonUp(flags, true, to.x(), to.y());
    }

    static Ostrel::CDocumentLayout* Layout(Ostrel::CDocumentView* view)
    {
        return view->GetDocument()->GetDocumentLayout();
    }
    static Ostrel::COperationHistory* History(Ostrel::CDocumentView* view)
    {
        return view->GetDocument()->GetOperationHistory();
    }
    static QString UndoText(Ostrel::CDocumentView* view)
    {
        Ostrel::COperation* operation = History(view)->GetCurrentOperation();
        return operation ? QString(operation->GetDescription()) : QString();
    }

    static std::vector<QPoint> Points(const Ostrel::CPointList* outline)
    {
        // A null outline gives an empty vector.
        std::vector<QPoint> points;
        for (Ostrel::CRegionPoint* p = outline ? outline->GetHeadPoint() : nullptr; p;
             p = p->GetNextPoint())
            points.emplace_back(p->GetX(), p->GetY());
        return points;
    }

    static QStringList Selected(Ostrel::CDocumentView* view)
    {
        QStringList ids;
        // Kept in a local because the pointer owns the vector: a loop straight over the
        // dereferenced result would read a freed one.
        const std::unique_ptr<std::vector<Ostrel::CRegion*>> selected = view->GetSelectedRegions();
        for (Ostrel::CRegion* object : *selected)
            ids << object->GetId();
        return ids;
    }

    void SetUserSetting(int id, bool value)
    {
        Ostrel::CParameterMap* settings = m_Host.GetUserSettings();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(settings, nullptr);
        if (auto* parameter = dynamic_cast<Ostrel::CBoolParameter*>(settings->GetParamForId(id)))
            parameter->SetValue(value);
        else
            settings->Add(new Ostrel::CBoolParameter(id, "setting", "", value));
    }
};

// Lets a failed comparison print the coordinates of a point.
inline std::ostream& operator<<(std::ostream& out, const QPoint& p)
{
    return out << '(' << p.x() << ", " << p.y() << ')';
}

// A page file may give points any int, up to the ends of the range. The view draws such objects
// at every zoom, with every overlay and label, and what lies on the page stays where it is.

#include "ViewFixture.h"

#include "document/ToolModes.h"
#include "layout/DocumentLayout.h"
#include "layout/ReadingOrder.h"
#include "layout/Region.h"
#include "support/Screens.h"

namespace {

using Ostrel::CDisplayMode;
using Ostrel::CUniString;

const QColor PAPER(255, 255, 255);

class FarCoordinatesTest : public ViewFixture
{
protected:
    // "far" reaches the right and bottom ends, "whole" all four; "slant" has an edge from
    // (10, 10) that rises one pixel in 64 and ends near the right end of the range. Each holds
    // a line, a word and a glyph of its own size, with text.
    static QString Body()
    {
        const auto region = [](const char* id, const char* points) {
            return QStringLiteral("<TextRegion id=\"%1\"><Coords points=\"%2\"/>"
                                  "<TextLine id=\"%1l\"><Coords points=\"%2\"/>"
                                  "<Word id=\"%1w\"><Coords points=\"%2\"/>"
                                  "<Glyph id=\"%1g\"><Coords points=\"%2\"/>"
                                  "<TextEquiv><Unicode>x</Unicode></TextEquiv></Glyph>"
                                  "<TextEquiv><Unicode>x</Unicode></TextEquiv></Word>"
                                  "<TextEquiv><Unicode>x</Unicode></TextEquiv></TextLine>"
                                  "<TextEquiv><Unicode>x</Unicode></TextEquiv></TextRegion>")
                .arg(QLatin1String(id), QLatin1String(points));
        };
        return region("far", "0,0 2147483647,0 2147483647,2147483647 0,2147483647")
               + region("whole", "-2147483648,-2147483648 2147483647,-2147483648 "
                                 "2147483647,2147483647 -2147483648,2147483647")
               + region("slant", "10,10 2147483594,33554441 10,33554441");
    }

    static Ostrel::CDocumentLayout* Layout(Ostrel::CDocumentView* view)
    {
        return view->GetDocument()->GetDocumentLayout();
    }
};

} // namespace

TEST_F(FarCoordinatesTest, ObjectsReachingTheEndsOfTheIntRangeAreDrawnWhereTheyLie)
{
    m_Prompts.ExpectMessage(); // the regions beyond the page
    Ostrel::CDocumentView* view = OpenPage(QStringLiteral("far"), 400, 300, Body());
    ASSERT_NE(view, nullptr);
    SetClientSize(view, 600, 500);
    view->OnZoom100();
    view->SetDisplayMode(CDisplayMode::REGIONS);
    QImage grab = Grab(view);
    TestSupport::SaveGrab(view, QStringLiteral("FarCoordinates_Regions"));
    // The slanted edge passes through (330, 15) and (202, 13); an edge drawn to a point cut
    // short at some bound would run steeper, through (100, 100).
    EXPECT_NE(grab.pixelColor(At(view, 330, 15)), PAPER);
    EXPECT_NE(grab.pixelColor(At(view, 202, 13)), PAPER);
    EXPECT_EQ(grab.pixelColor(At(view, 100, 100)), PAPER);
    EXPECT_EQ(grab.pixelColor(At(view, 330, 25)), PAPER);
    // The top edge of "far", and the left edge of "slant".
    EXPECT_NE(grab.pixelColor(At(view, 200, 0)), PAPER);
    EXPECT_NE(grab.pixelColor(At(view, 10, 200)), PAPER);

    // Every level, at the smallest and the largest zoom, with labels, region ids, the text
    // overlay, the reading-order graph, highlights, a selection, a hovered object and held
    // points on the far corners.
    Ostrel::CReadingOrderGroup* root = Layout(view)->GetReadingOrder()->GetRoot();
    for (const char* id : {"far", "whole", "slant"})
        ASSERT_TRUE(root->AddElement(
            new Ostrel::CReadingOrderRegionRef(root, CUniString(QLatin1String(id)))));
    view->SetShowReadingOrderLabels(true);
    m_Host.SetReadingOrderTabShown(true);
    view->SetShowRegionIds(true);
    for (int id : {33327, 33360, 32809, 33220}) // labels, text overlay, children, parents
        view->RunViewCommand(id);
    const CDisplayMode* modes[] = {&CDisplayMode::REGIONS, &CDisplayMode::TEXTLINES,
                                   &CDisplayMode::WORDS, &CDisplayMode::GLYPHS};
    for (const CDisplayMode* mode : modes) {
        view->SetDisplayMode(*mode);
        const int type = mode->GetObjectType();
        for (const char* id : {"far", "whole", "slant"}) {
            const CUniString objectId(
                QLatin1String(id)
                + QLatin1String(type == Ostrel::CRegion::TYPE_LAYOUT_REGION ? ""
                                : type == Ostrel::CRegion::TYPE_TEXT_LINE   ? "l"
                                : type == Ostrel::CRegion::TYPE_WORD        ? "w"
                                                                            : "g"));
            Ostrel::CRegion* object = Layout(view)->FindRegion(type, objectId);
            ASSERT_NE(object, nullptr) << id;
            const Ostrel::CRegionIdentifier identifier(object);
            view->GetSelectionHandler().SelectOnly(object);
            Ostrel::CViewToolState& state = view->GetToolState();
            state.m_HoveredObject = identifier;
            state.m_HighlightedObject = identifier;
            state.m_MouseDocPosition = QPoint(2147483000, 2147483000);
            for (int tool : {view->GetDefaultToolMode(), int(Ostrel::TOOL_MODE_EDIT)}) {
                view->SetToolMode(tool, false);
                state.m_SelectedPoints = {Ostrel::CHeldPoint(type, identifier, 1),
                                          Ostrel::CHeldPoint(type, identifier, 2)};
                state.m_HoveredPoint = Ostrel::CHeldPoint(type, identifier, 2);
                for (int zoom = 0; zoom < 2; ++zoom) {
                    for (int step = 0; step < 40; ++step)
                        RunCommand(*view, zoom == 0 ? ZOOM_OUT : ZOOM_IN);
                    Grab(view);
                    QTest::mouseMove(view->viewport(), QPoint(300, 250));
                    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(300, 250));
                    Grab(view);
                }
                state.m_SelectedPoints.clear();
                state.m_HoveredPoint = Ostrel::CHeldPoint();
            }
            state.m_HoveredObject = Ostrel::CRegionIdentifier();
            state.m_HighlightedObject = Ostrel::CRegionIdentifier();
        }
    }
    TestSupport::SaveGrab(view, QStringLiteral("FarCoordinates_Overlays"));
    m_Host.SetReadingOrderTabShown(false);
}

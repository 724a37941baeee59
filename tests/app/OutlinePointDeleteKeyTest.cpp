// The Delete key on outline points in the edit tool, pressed as the window system delivers it:
// right after the mouse hovered or selected the points, with no other event in between that would
// bring the frame's commands up to date.

#include "DocumentFixture.h"

#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"

using namespace Ostrel;

namespace {

class OutlinePointDeleteKey : public DocumentFixture
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartApp()); }

    // The key goes to the view as it is; DocumentFixture::Key renews the commands first.
    void PressInView(Qt::Key key)
    {
        if (!QApplication::activeWindow())
            QApplication::setActiveWindow(Window());
        QTest::keyClick(ActiveView()->viewport(), key);
    }
    int Count(const CPointList* outline) const { return outline ? outline->GetNoPoints() : 0; }
};

} // namespace

TEST_F(OutlinePointDeleteKey, DeletesTheHoveredPointAndTheSelectedOnes)
{
    const QString five = Coords({{20, 20}, {200, 15}, {380, 20}, {380, 280}, {20, 280}});
    ASSERT_NE(OpenPage(QStringLiteral("page"), 400, 300,
                       QStringLiteral("<Border>%1</Border><PrintSpace>%1</PrintSpace>"
                                      "<TextRegion id=\"r1\">%1</TextRegion>")
                           .arg(five)),
              nullptr);
    ShownForEditing(ActiveView());
    CDocumentLayout* layout = Document()->GetDocumentLayout();
    const struct
    {
        Qt::Key level;
        std::function<CPointList*()> outline;
    } levels[] = {
        {Qt::Key_F4, [layout] { return layout->GetBorder(); }},
        {Qt::Key_F5, [layout] { return layout->GetPrintSpace(); }},
        {Qt::Key_F6, [layout] { return layout->GetRegion(0)->GetCoords(); }},
    };
    for (const auto& c : levels) {
        SCOPED_TRACE(c.level);
        Key(c.level);
        Key(Qt::Key_F2);
        MoveTo(200, 15);
        PressInView(Qt::Key_Delete);
        EXPECT_EQ(Count(c.outline()), 4) << "hovered";
        ClickAt(380, 20);
        MoveTo(300, 150);
        PressInView(Qt::Key_Delete);
        EXPECT_EQ(Count(c.outline()), 3) << "selected";
    }
}

// A save simplifies the edited outlines it writes (a point on a straight edge goes): a point
// selected before the save must not make Delete take another point after it.
TEST_F(OutlinePointDeleteKey, AfterASaveDeleteTakesNoPointThatWasNotSelected)
{
    const QString straight = Coords({{20, 20}, {200, 20}, {380, 20}, {380, 280}, {20, 280}});
    const struct
    {
        const char* page;
        Qt::Key level;
        const char* body;
    } levels[] = {
        {"border", Qt::Key_F4, "<Border>%1</Border>"},
        {"region", Qt::Key_F6, "<TextRegion id=\"r1\">%1</TextRegion>"},
    };
    for (const auto& c : levels) {
        SCOPED_TRACE(c.page);
        ASSERT_NE(
            OpenPage(QLatin1String(c.page), 400, 300, QString::fromLatin1(c.body).arg(straight)),
            nullptr);
        ShownForEditing(ActiveView());
        CDocumentLayout* layout = Document()->GetDocumentLayout();
        const auto outline = [&] {
            return c.level == Qt::Key_F4 ? layout->GetBorder() : layout->GetRegion(0)->GetCoords();
        };
        Key(c.level);
        Key(Qt::Key_F2);
        ClickAt(380, 280);
        // As any edit of the outline marks it.
        outline()->SetBBOutdated();
        Document()->SetModifiedFlag(true);
        Key(Qt::Key_S, Qt::ControlModifier);
        ASSERT_EQ(Count(outline()), 4) << "the save took the point on the straight edge";
        Key(Qt::Key_Delete);
        bool kept = false;
        for (CRegionPoint* p = outline()->GetHeadPoint(); p; p = p->GetNextPoint())
            kept = kept || (p->GetX() == 20 && p->GetY() == 280);
        EXPECT_TRUE(kept) << "a point that was not selected was deleted";
    }
}

// The hover and click hit tests through the view's spatial index find what a walk of every
// outline finds: the first object in layout order whose outline holds the point.

#include "ViewFixture.h"

#include "layout/DocumentLayout.h"
#include "layout/Layer.h"
#include "layout/Region.h"

#include <random>

namespace {

class HitTestTest : public ViewFixture
{
};

TEST_F(HitTestTest, TheIndexFindsTheSameObjectAsAWalkOfEveryOutline)
{
    // Overlapping regions with lines, words and glyphs, some of them slanted, so that the first
    // object in layout order matters and boxes hold points that outlines do not.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> position(0, 300);
    std::uniform_int_distribution<int> size(20, 120);
    QString body;
    for (int r = 0; r < 30; ++r) {
        const int x = position(random);
        const int y = position(random);
        const int w = size(random);
        const int h = size(random);
        body += QStringLiteral("<TextRegion id=\"r%1\">%2")
                    .arg(r)
                    .arg(Coords({{x, y}, {x + w, y + h / 3}, {x + w, y + h}, {x, y + h}}));
        for (int l = 0; l < 2; ++l) {
            const int ly = y + l * h / 2;
            body += QStringLiteral("<TextLine id=\"l%1_%2\">%3")
                        .arg(r)
                        .arg(l)
                        .arg(Box(x, ly, x + w, ly + h / 2));
            for (int g = 0; g < 2; ++g) {
                const int gx = x + g * w / 2;
                body += QStringLiteral("<Word id=\"w%1_%2_%3\">%4<Glyph id=\"g%1_%2_%3\">%5</Glyph>"
                                       "</Word>")
                            .arg(r)
                            .arg(l)
                            .arg(g)
                            .arg(Box(gx, ly, gx + w / 2, ly + h / 2),
                                 Coords({{gx, ly}, {gx + w / 2, ly + h / 4}, {gx, ly + h / 2}}));
            }
            body += QStringLiteral("</TextLine>");
        }
        body += QStringLiteral("</TextRegion>");
    }
    Ostrel::CDocumentView* view = OpenPage(QStringLiteral("h"), 450, 450, body);
    ASSERT_NE(view, nullptr);
    Ostrel::CDocumentLayout* layout = view->GetDocument()->GetDocumentLayout();
    auto* layer = new Ostrel::CLayer(layout->GetIdRegister());
    for (int r = 0; r < 30; r += 3)
        layer->AddRegionRef(Ostrel::CUniString(QStringLiteral("r%1").arg(r)));
    layout->AddLayer(layer);
    Ostrel::CViewMouseHandler& handler = view->GetMouseHandler();
    std::uniform_int_distribution<int> coordinate(0, 449);
    int found = 0;
    for (int i = 0; i < 3000; ++i) {
        const QPoint point(coordinate(random), coordinate(random));
        for (int level = 1; level <= 4; ++level)
            for (Ostrel::CLayer* filter : {static_cast<Ostrel::CLayer*>(nullptr), layer}) {
                Ostrel::CRegion* fast = handler.FindObjectOfPoint(level, point, filter);
                ASSERT_EQ(fast, Ostrel::CViewMouseHandler::ScanObjectOfPoint(layout, level, point,
                                                                             filter))
                    << "level " << level << " at " << point.x() << "," << point.y();
                found += fast != nullptr;
            }
    }
    EXPECT_GT(found, 3000); // the points hit objects often enough to mean something
}

} // namespace

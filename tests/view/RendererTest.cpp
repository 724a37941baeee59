// What the view draws: the levels in their outline styles, the region colours, and labels.

#include "ViewFixture.h"

#include "dialogs/document/ViewOptionsDialog.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "support/Screens.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>

class RendererTest : public ViewFixture
{
protected:
    // A text region with one text line, a chemistry and a music region.
    static QString Body()
    {
        return QStringLiteral(
                   "<TextRegion id=\"t\">%1<TextLine id=\"l\">%2</TextLine></TextRegion>"
                   "<ChemRegion id=\"c\">%3</ChemRegion><MusicRegion id=\"m\">%4</MusicRegion>")
            .arg(Box(20, 20, 380, 140), Box(40, 40, 360, 100), Box(20, 200, 180, 300),
                 Box(220, 200, 380, 300));
    }

    Ostrel::CDocumentView* Open()
    {
        StartApp();
        Ostrel::CDocumentView* view = OpenPage(QStringLiteral("r"), 400, 320, Body());
        if (!view)
            return nullptr;
        SetClientSize(view, 600, 500);
        view->OnZoom100();
        view->CenterImage();
        return view;
    }

    QColor At(Ostrel::CDocumentView* view, int x, int y) const
    {
        return Grab(view).pixelColor(view->PageToClient(QPoint(x, y)));
    }
};

TEST_F(RendererTest, RegionLevelDrawsRegionsInTheirPaleColoursAndLinesGrey)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(Ostrel::CDisplayMode::REGIONS);
    TestSupport::SaveGrab(view, QStringLiteral("Renderer_Regions"));
    EXPECT_EQ(At(view, 100, 300), QColor(255, 178, 85));  // chemistry: orange, made paler
    EXPECT_EQ(At(view, 300, 300), QColor(184, 85, 226));  // music: violet, made paler
    EXPECT_EQ(At(view, 200, 140), QColor(85, 85, 255));   // text: blue, made paler
    EXPECT_EQ(At(view, 200, 100), QColor(192, 192, 192)); // text line: grey

    view->SetDisplayMode(Ostrel::CDisplayMode::TEXTLINES);
    EXPECT_EQ(At(view, 200, 100), QColor(50, 205, 50));
    EXPECT_EQ(At(view, 200, 140), QColor(64, 64, 64));

    view->SetDisplayMode(Ostrel::CDisplayMode::IMAGE);
    EXPECT_EQ(At(view, 200, 100), QColor(Qt::white));
}

TEST_F(RendererTest, OutlineStylesComeFromIntGuiParametersOnly)
{
    StartApp();
    m_Frame->SetIntGuiParam(11102, 0); // text lines at the region level: colour, thick
    m_Frame->SetIntGuiParam(11129, 4); // the border at the border level: no line
    Ostrel::CDocumentView* view =
        OpenPage(QStringLiteral("s"), 400, 320,
                 QStringLiteral("<Border>%1</Border>").arg(Box(5, 5, 395, 315)) + Body());
    ASSERT_NE(view, nullptr);
    SetClientSize(view, 600, 500);
    view->OnZoom100();
    view->CenterImage();
    view->SetDisplayMode(Ostrel::CDisplayMode::REGIONS);
    EXPECT_EQ(At(view, 200, 100), QColor(50, 205, 50));
    EXPECT_EQ(At(view, 200, 99), QColor(50, 205, 50));  // two pixels wide
    EXPECT_EQ(At(view, 5, 150), QColor(192, 192, 192)); // the border, grey at the region level
    view->SetDisplayMode(Ostrel::CDisplayMode::BORDER);
    EXPECT_EQ(At(view, 5, 150), QColor(Qt::white));
}

TEST_F(RendererTest, AStringOutlineStyleIsIgnored)
{
    StartApp();
    m_Frame->GetUserSettings()->Add(
        new Ostrel::CStringParameter(11102, "GUI param", "", Ostrel::CUniString("0")));
    Ostrel::CDocumentView* view = OpenPage(QStringLiteral("g"), 400, 320, Body());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetOutlineStyle(1, 2), Ostrel::CViewRenderer::STYLE_GREY);
}

TEST_F(RendererTest, LabelsOnlyOnBoxesHigherThanTwelvePixels)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(Ostrel::CDisplayMode::REGIONS);
    const auto inked = [](const QImage& image, QRect area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += image.pixelColor(x, y) == QColor(Qt::white) ? 0 : 1;
        return count;
    };
    // Inside the chemistry region, away from its outline, only a label puts ink.
    const auto inside = [view] {
        return QRect(view->PageToClient(QPoint(40, 220)), view->PageToClient(QPoint(160, 280)));
    };
    EXPECT_GT(inked(Grab(view), QRect(view->PageToClient(QPoint(25, 204)), QSize(20, 8))), 50);
    while (view->GetZoom() > 12)
        view->ZoomOut(); // the region's inner box is 12 pixels high now
    EXPECT_EQ(inked(Grab(view), inside()), 0);
}

TEST_F(RendererTest, AStyleNoListOffersDrawsGrey)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(Ostrel::CDisplayMode::REGIONS);
    view->GetOutlineStyles()[1][2] = -1; // text lines at the region level
    EXPECT_EQ(At(view, 200, 100), QColor(192, 192, 192));
}

TEST_F(RendererTest, OutlineSettingsCommandOpensTheDialogOnTheViewsTable)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(Ostrel::CDisplayMode::REGIONS);
    m_Frame->UpdateCommands();
    QTimer::singleShot(0, [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<Ostrel::CViewOptionsDialog*>(widget)) {
                dialog->GetList(2, 3)->setCurrentIndex(0); // text lines at the region level
                dialog->accept();
            }
    });
    m_Frame->GetCommands()->Get(32778)->trigger();
    EXPECT_EQ(view->GetOutlineStyle(1, 2), 0);
    EXPECT_EQ(At(view, 200, 100), QColor(50, 205, 50));
}

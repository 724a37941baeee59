// What the view draws: the levels in their outline styles, the region colours, and labels.

#include "ViewFixture.h"

#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "support/Screens.h"
#include "view/FrameRows.h"
#include "view/LevelBands.h"

#include <QPainter>
#include <QPicture>
#include <QScrollBar>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <functional>
#include <initializer_list>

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
        Ostrel::CDocumentView* view = OpenPage(QStringLiteral("r"), 400, 320, Body());
        if (!view)
            return nullptr;
        SetClientSize(view, 600, 500);
        view->OnZoom100();
        view->CenterImage();
        return view;
    }

    // The element with the id prefix followed by the numbers, joined by "_", holding coords and
    // content.
    static QString Element(const char* tag, const char* prefix, std::initializer_list<int> numbers,
                           const QString& coords, const QString& content = QString())
    {
        QStringList parts;
        for (int number : numbers)
            parts << QString::number(number);
        return QStringLiteral("<%1 id=\"%2%3\">%4%5</%1>")
            .arg(QLatin1String(tag), QLatin1String(prefix), parts.join(QLatin1Char('_')), coords,
                 content);
    }

    // A 400x320 page of nine lines of six words of six glyphs, every seventh glyph slanted (its
    // right edge drawn as a line).
    static QString DenseGlyphBody()
    {
        QString lines;
        for (int l = 0; l < 9; ++l) {
            const int top = 15 + l * 33;
            const int bottom = top + 24;
            QString words;
            for (int w = 0; w < 6; ++w) {
                const int left = 20 + w * 62;
                QString glyphs;
                for (int g = 0; g < 6; ++g) {
                    const int x = left + g * 9;
                    // Every seventh glyph leans: its right edge is slanted.
                    const QString coords =
                        (l * 36 + w * 6 + g) % 7 == 0
                            ? Coords({{x, top}, {x + 7, top + 3}, {x + 7, bottom}, {x, bottom}})
                            : Box(x, top + g % 3, x + 7, bottom);
                    glyphs += Element("Glyph", "g", {l, w, g}, coords);
                }
                words += Element("Word", "w", {l, w}, Box(left, top, left + 55, bottom), glyphs);
            }
            lines += Element("TextLine", "l", {l}, Box(18, top - 2, 395, bottom + 2), words);
        }
        return QStringLiteral("<TextRegion id=\"t\">%1%2</TextRegion>")
            .arg(Box(10, 8, 398, 312), lines);
    }

    // The view rendered into images as the window system has it drawn, and through a painter of
    // the test's own whose clip leaves all drawing to the painter: the whole client area and two
    // separate parts of it (nothing drawn outside them), in both 32-bit formats.
    static void ExpectPaintedAsByThePainter(Ostrel::CDocumentView* view, const QRegion& parts,
                                            const QString& what)
    {
        const QSize size = view->viewport()->size();
        const QColor untouched(1, 2, 3);
        for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
            for (const QRegion& region : {QRegion(QRect(QPoint(), size)), parts}) {
                const QPoint at = region.boundingRect().topLeft();
                QImage expected(size, format);
                expected.fill(untouched);
                {
                    QPainter painter(&expected);
                    painter.setClipRect(expected.rect());
                    view->viewport()->render(&painter, at, region);
                }
                QImage image(size, format);
                image.fill(untouched);
                view->viewport()->render(&image, at, region);
                for (const QRect& part : region)
                    EXPECT_EQ(image.copy(part), expected.copy(part)) << what.toStdString();
                int outside = 0;
                for (int y = 0; y < size.height(); ++y)
                    for (int x = 0; x < size.width(); ++x)
                        outside +=
                            region.contains(QPoint(x, y)) || image.pixelColor(x, y) == untouched
                                ? 0
                                : 1;
                EXPECT_EQ(outside, 0) << what.toStdString();
            }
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
    EXPECT_EQ(At(view, 200, 40), QColor(Qt::white));
}

TEST_F(RendererTest, OutlineStylesComeFromIntGuiParametersOnly)
{
    m_Host.SetIntGuiParam(11102, 0); // text lines at the region level: colour, thick
    m_Host.SetIntGuiParam(11129, 4); // the border at the border level: no line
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
    m_Host.GetUserSettings()->Add(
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

    // Wide regions whose inner boxes are 12 and 13 pixels high at 100 %, so that only their
    // height decides.
    Ostrel::CDocumentView* flat = OpenPage(
        QStringLiteral("flat"), 400, 200,
        QStringLiteral(
            "<TextRegion id=\"low\">%1</TextRegion><TextRegion id=\"high\">%2</TextRegion>")
            .arg(Box(20, 40, 380, 53), Box(20, 120, 380, 134)));
    ASSERT_NE(flat, nullptr);
    SetClientSize(flat, 600, 400);
    flat->OnZoom100();
    flat->CenterImage();
    flat->SetDisplayMode(Ostrel::CDisplayMode::REGIONS);
    const QImage grab = Grab(flat);
    const auto band = [flat](int top) {
        return QRect(flat->PageToClient(QPoint(24, top + 3)), QSize(20, 6));
    };
    EXPECT_EQ(inked(grab, band(40)), 0);
    EXPECT_GT(inked(grab, band(120)), 50);
}

TEST_F(RendererTest, ASelectedObjectsLabelStandsAboveIt)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(Ostrel::CDisplayMode::REGIONS);
    view->SetObjectSelected(
        view->GetDocument()->GetDocumentLayout()->GetRegionById(Ostrel::CUniString("c")), true);
    TestSupport::SaveGrab(view, QStringLiteral("Renderer_SelectedLabel"));
    const QImage grab = Grab(view);
    const auto inked = [&grab, view](int top, int bottom) {
        int count = 0;
        for (int y = view->PageToClient(QPoint(0, top)).y();
             y <= view->PageToClient(QPoint(0, bottom)).y(); ++y)
            for (int x = view->PageToClient(QPoint(25, 0)).x();
                 x <= view->PageToClient(QPoint(45, 0)).x(); ++x)
                count += grab.pixelColor(x, y) == QColor(Qt::white) ? 0 : 1;
        return count;
    };
    // The region's top is at 200: its label ends four pixels above it, none stands inside.
    EXPECT_GT(inked(186, 194), 50);
    EXPECT_EQ(inked(197, 197), 0);
    EXPECT_EQ(inked(204, 212), 0);
}

TEST_F(RendererTest, AStyleNoListOffersDrawsGrey)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(Ostrel::CDisplayMode::REGIONS);
    view->GetOutlineStyles()[1][2] = -1; // text lines at the region level
    EXPECT_EQ(At(view, 200, 100), QColor(192, 192, 192));
}

// Outlines are kept zoomed between paints: a new zoom, an edited outline, a region the layout
// announces and a repaint of part of the view all show the page as it is.
TEST_F(RendererTest, RepaintsShowTheLayoutAsItIsNow)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    const QColor lineGreen(50, 205, 50);
    view->SetDisplayMode(Ostrel::CDisplayMode::TEXTLINES);
    view->ZoomOut();
    Grab(view);
    view->OnZoom100();
    view->CenterImage();
    EXPECT_EQ(At(view, 200, 100), lineGreen);

    Ostrel::CDocumentLayout* layout = view->GetDocument()->GetDocumentLayout();
    auto* text = dynamic_cast<Ostrel::CTextRegionInfo*>(layout->GetRegion(0)->GetRegionInfo());
    ASSERT_NE(text, nullptr);
    Ostrel::CTextLine* line = text->GetTextLine(0);
    line->GetCoords()->Move(0, 60);
    // Only the strip of the line's new bottom edge is repainted.
    const QPoint edge = view->PageToClient(QPoint(200, 160));
    view->viewport()->repaint(QRect(0, edge.y() - 3, view->viewport()->width(), 7));
    EXPECT_EQ(At(view, 200, 160), lineGreen);
    view->viewport()->update();
    EXPECT_EQ(At(view, 200, 40), QColor(Qt::white));

    view->SetDisplayMode(Ostrel::CDisplayMode::REGIONS);
    layout->AddRegion(false);
    auto* outline = new Ostrel::CRegionPointList();
    for (const QPoint& corner : {QPoint(250, 150), QPoint(390, 150), QPoint(390, 190)})
        outline->AddPoint(corner.x(), corner.y());
    layout->GetRegion(layout->GetRegionCount() - 1)->SetCoords(outline);
    view->viewport()->update();
    EXPECT_EQ(At(view, 300, 150), QColor(85, 85, 255));
}

TEST_F(RendererTest, TypeLabelsNameTheSubtypeWhenItIsSet)
{
    const QString body =
        QStringLiteral("<TextRegion id=\"h\" type=\"heading\">%1</TextRegion>"
                       "<TextRegion id=\"q\">%2</TextRegion>"
                       "<GraphicRegion id=\"g\" type=\"logo\">%3</GraphicRegion>"
                       "<ChartRegion id=\"c\" type=\"pie\">%4</ChartRegion>"
                       "<ChartRegion id=\"n\">%5</ChartRegion>"
                       "<ImageRegion id=\"i\">%6</ImageRegion>")
            .arg(Box(10, 10, 100, 50), Box(10, 60, 100, 100), Box(110, 10, 200, 50),
                 Box(110, 60, 200, 100), Box(210, 10, 300, 50), Box(210, 60, 300, 100));
    Ostrel::CDocumentView* view = OpenPage(QStringLiteral("t"), 400, 320, body);
    ASSERT_NE(view, nullptr);
    Ostrel::CDocumentLayout* layout = view->GetDocument()->GetDocumentLayout();
    std::vector<QString> labels;
    for (int i = 0; i < layout->GetRegionCount(); ++i)
        labels.push_back(Ostrel::CViewRenderer::GetTypeLabel(layout->GetRegion(i)));
    const std::vector<QString> expected{QStringLiteral("heading"),
                                        layout->GetRegion(1)->GetTypeName(),
                                        QStringLiteral("logo"),
                                        QStringLiteral("pie"),
                                        layout->GetRegion(4)->GetTypeName(),
                                        layout->GetRegion(5)->GetTypeName()};
    EXPECT_EQ(labels, expected);
    EXPECT_NE(expected[1], QStringLiteral("paragraph"));
}

// Outline edges are filled straight into an image the view paints on; painting on anything else
// goes through the painter alone. Both give the same pixels, at an offset and within the part
// asked for.
TEST_F(RendererTest, PaintingOnAnImageDrawsWhatThePainterDraws)
{
    Ostrel::CDocumentView* view = Open();
    ASSERT_NE(view, nullptr);
    const QSize size = view->viewport()->size();
    const QColor untouched(1, 2, 3);
    // Levels without labels: a picture places text a pixel apart.
    for (const Ostrel::CDisplayMode* mode :
         {&Ostrel::CDisplayMode::TEXTLINES, &Ostrel::CDisplayMode::WORDS}) {
        view->SetDisplayMode(*mode);
        // Recorded as a picture, the paint goes through the painter alone.
        QPicture picture;
        view->viewport()->render(&picture);
        QImage expected(size, QImage::Format_RGB32);
        expected.fill(untouched);
        QPainter(&expected).drawPicture(0, 0, picture);

        QImage image(size + QSize(30, 20), QImage::Format_RGB32);
        image.fill(untouched);
        view->viewport()->render(&image, QPoint(30, 20));
        EXPECT_EQ(image.copy(QRect(QPoint(30, 20), size)), expected);

        const QRect part(view->PageToClient(QPoint(100, 80)), QSize(150, 90));
        image.fill(untouched);
        view->viewport()->render(&image, part.topLeft(), QRegion(part));
        int outside = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (!part.contains(x, y))
                    outside += image.pixelColor(x, y) == untouched ? 0 : 1;
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(image.copy(part), expected.copy(part));
    }
}

// A dense glyph page, its outlines crossing many rows of the frame, filled straight into the
// image level after level: the same pixels as the painter alone draws, with a selected word whose
// glyphs are highlighted (fills between the levels), slanted glyphs (lines drawn by the painter)
// and a repaint of two separate strips.
TEST_F(RendererTest, ADenseGlyphPageLooksTheSameFilledDirectlyAsThroughThePainter)
{
    const QString body = DenseGlyphBody();
    Ostrel::CDocumentView* view = OpenPage(QStringLiteral("dense"), 400, 320, body);
    ASSERT_NE(view, nullptr);
    SetClientSize(view, 600, 500);
    view->OnZoom100();
    view->CenterImage();
    view->SetDisplayMode(Ostrel::CDisplayMode::WORDS);
    view->RunViewCommand(32809); // highlight the children of the selection
    ASSERT_TRUE(view->IsHighlightChildren());
    view->GetSelectionHandler().SelectOnly(view->GetDocument()->GetDocumentLayout()->FindRegion(
        Ostrel::CRegion::TYPE_WORD, Ostrel::CUniString(QStringLiteral("w4_2"))));
    const QSize size = view->viewport()->size();
    const QColor untouched(1, 2, 3);
    for (const Ostrel::CDisplayMode* mode :
         {&Ostrel::CDisplayMode::WORDS, &Ostrel::CDisplayMode::GLYPHS}) {
        view->SetDisplayMode(*mode);
        TestSupport::SaveGrab(view->viewport(),
                              QStringLiteral("Renderer_DenseGlyphs_%1").arg(mode->GetObjectType()));
        QPicture picture;
        view->viewport()->render(&picture);
        QImage expected(size, QImage::Format_RGB32);
        expected.fill(untouched);
        QPainter(&expected).drawPicture(0, 0, picture);

        QImage image(size, QImage::Format_RGB32);
        image.fill(untouched);
        view->viewport()->render(&image);
        EXPECT_EQ(image, expected) << mode->GetObjectType();

        const QRect upper(view->PageToClient(QPoint(30, 40)), QSize(200, 45));
        const QRect lower(view->PageToClient(QPoint(150, 170)), QSize(180, 70));
        const QRegion parts = QRegion(upper) + QRegion(lower);
        QPicture partPicture;
        // The parts' bounding box is placed at the offset given.
        const QPoint at = parts.boundingRect().topLeft();
        view->viewport()->render(&partPicture, at, parts);
        expected.fill(untouched);
        QPainter(&expected).drawPicture(0, 0, partPicture);
        image.fill(untouched);
        view->viewport()->render(&image, at, parts);
        for (const QRect& part : {upper, lower})
            EXPECT_EQ(image.copy(part), expected.copy(part)) << mode->GetObjectType();
        EXPECT_EQ(image.pixelColor(view->PageToClient(QPoint(100, 140))), untouched);
    }
}

// The page image copied band by band under the outlines of the levels: a colour and a
// black-and-white image, a word selected with its glyphs highlighted (fills between the levels)
// and id labels (drawn between the levels), zooms that are no plain copy (the painter draws the
// image), and a page larger than the window, scrolled so that it is cut on every side.
TEST_F(RendererTest, ThePageImageAndOutlinesDrawnBandByBandLookAsThroughThePainter)
{
    cv::Mat noise(320, 400, CV_8UC3);
    cv::randu(noise, 0, 256);
    ASSERT_TRUE(cv::imwrite(Path(QStringLiteral("noise.png")).toStdString(), noise));
    const QString bilevel =
        WriteBiLevelImage(QStringLiteral("noise.tif"), 400, 320,
                          {{30, 31, 90, 7}, {0, 290, 400, 30}, {395, 0, 5, 320}});
    const QString page = WritePage(QStringLiteral("noise.xml"), QStringLiteral("noise.png"), 400,
                                   320, DenseGlyphBody());
    Ostrel::CDocumentView* view = OpenLayout(page, Path(QStringLiteral("noise.png")), bilevel);
    ASSERT_TRUE(WaitReady(view) && WaitForRun(view));
    SetClientSize(view, 600, 500);
    view->RunViewCommand(32809); // highlight the children of the selection
    view->RunViewCommand(33326); // id labels
    ASSERT_TRUE(view->IsHighlightChildren() && view->IsShowIdLabels());
    view->GetSelectionHandler().SelectOnly(view->GetDocument()->GetDocumentLayout()->FindRegion(
        Ostrel::CRegion::TYPE_WORD, Ostrel::CUniString(QStringLiteral("w4_2"))));
    const QRegion parts = QRegion(QRect(40, 60, 300, 45)) + QRegion(QRect(120, 200, 400, 97));
    for (bool colour : {true, false}) {
        if (colour)
            view->OnShowColourImage();
        else
            view->OnShowBilevelImage();
        for (const Ostrel::CDisplayMode* mode :
             {&Ostrel::CDisplayMode::WORDS, &Ostrel::CDisplayMode::GLYPHS})
            for (int zoom : {0, 1, -1}) {
                view->SetDisplayMode(*mode);
                view->OnZoom100();
                if (zoom > 0)
                    view->ZoomIn();
                else if (zoom < 0)
                    view->ZoomOut();
                view->CenterImage();
                // The outlines written with the image rows by the vector rows, then drawn over
                // the rows the image library converted.
                for (bool vector : {true, false}) {
                    Ostrel::EnableVectorRows(vector);
                    ExpectPaintedAsByThePainter(view, parts,
                                                QStringLiteral("colour %1, level %2, zoom %3, %4")
                                                    .arg(colour)
                                                    .arg(mode->GetObjectType())
                                                    .arg(view->GetZoom())
                                                    .arg(vector));
                }
                Ostrel::EnableVectorRows(true);
            }
    }
    view->OnShowColourImage();
    view->SetDisplayMode(Ostrel::CDisplayMode::GLYPHS);
    view->OnZoom100();
    view->CenterImage();
    TestSupport::SaveGrab(view->viewport(), QStringLiteral("Renderer_BandedColourGlyphs"));
    SetClientSize(view, 250, 170);
    view->OnZoom100();
    view->horizontalScrollBar()->setValue(view->GetMarginX() + 60);
    view->verticalScrollBar()->setValue(view->GetMarginY() + 50);
    ASSERT_GT(view->GetScrollPosition().x(), view->GetMarginX());
    ASSERT_GT(view->GetScrollPosition().y(), view->GetMarginY());
    ExpectPaintedAsByThePainter(view,
                                QRegion(QRect(10, 20, 100, 40)) + QRegion(QRect(5, 100, 240, 70)),
                                QStringLiteral("scrolled"));
    TestSupport::SaveGrab(view->viewport(), QStringLiteral("Renderer_BandedColourScrolled"));
}

// The view keeps the outlines it mapped between paints and draws each level's in the runs they
// lie in: mapped in another order than they are drawn (the page scrolled from the bottom up, a
// selected glyph mapped again in its wider outline), they must look as when mapped afresh.
TEST_F(RendererTest, OutlinesLookTheSameWhateverOrderTheyWereMappedIn)
{
    Ostrel::CDocumentView* view = OpenPage(QStringLiteral("order"), 400, 320, DenseGlyphBody());
    ASSERT_NE(view, nullptr);
    SetClientSize(view, 250, 170);
    view->SetDisplayMode(Ostrel::CDisplayMode::GLYPHS);
    view->OnZoom100();
    const auto paint = [view] {
        QImage image(view->viewport()->size(), QImage::Format_RGB32);
        image.fill(QColor(1, 2, 3));
        view->viewport()->render(&image);
        return image;
    };
    const auto scrollTo = [view](int x, int y) {
        view->horizontalScrollBar()->setValue(x);
        view->verticalScrollBar()->setValue(y);
    };
    const auto selectGlyph = [view](const char* id) {
        view->GetSelectionHandler().SelectOnly(view->GetDocument()->GetDocumentLayout()->FindRegion(
            Ostrel::CRegion::TYPE_GLYPH, Ostrel::CUniString(QString::fromLatin1(id))));
    };
    const int middleX = view->GetMarginX() + 60;
    const int middleY = view->GetMarginY() + 50;
    scrollTo(view->horizontalScrollBar()->maximum(), view->verticalScrollBar()->maximum());
    paint();
    scrollTo(middleX, middleY);
    paint();
    selectGlyph("g4_2_3");
    paint();
    scrollTo(view->horizontalScrollBar()->minimum(), view->verticalScrollBar()->minimum());
    paint();
    selectGlyph("g2_1_1");
    scrollTo(middleX, middleY);
    const QImage cached = paint();
    ExpectPaintedAsByThePainter(view,
                                QRegion(QRect(10, 20, 100, 40)) + QRegion(QRect(5, 100, 240, 70)),
                                QStringLiteral("mapped out of order"));

    // Another zoom forgets the mapped outlines; back at 100 % they are mapped in drawing order.
    view->ZoomOut();
    paint();
    view->OnZoom100();
    scrollTo(middleX, middleY);
    ASSERT_EQ(view->GetScrollPosition(), QPoint(middleX, middleY));
    EXPECT_EQ(paint(), cached);
    TestSupport::SaveGrab(view->viewport(), QStringLiteral("Renderer_MappedOutOfOrder"));
}

// Zoomed in and scrolled, the image lies where the page's pixels are: a column of ink is drawn
// within a screen pixel of its place, whatever the fraction the scroll position cuts a pixel at
// (a rounding toward zero moved the image up to two screen pixels right of the outlines).
TEST_F(RendererTest, AZoomedScrolledImageLiesUnderItsPagePixels)
{
    constexpr int inkX = 101;
    Ostrel::CDocumentView* view =
        OpenPage(QStringLiteral("column"), 400, 320, QString(), {QRect(inkX, 0, 1, 320)});
    ASSERT_NE(view, nullptr);
    SetClientSize(view, 250, 170);
    view->OnZoom100();
    view->ZoomIn();
    const double z = view->GetZoom() / 100.0;
    ASSERT_NE(view->GetZoom() % 100, 0);
    const int row = 80;
    for (int shift = 1; shift <= 24; ++shift) {
        const int scrollX = view->GetMarginX() + int(inkX * z) - 40 - shift;
        view->horizontalScrollBar()->setValue(scrollX);
        ASSERT_EQ(view->GetScrollPosition().x(), scrollX);
        QImage image(view->viewport()->size(), QImage::Format_RGB32);
        view->viewport()->render(&image);
        int dark = -1;
        for (int x = 0; x < image.width() && dark < 0; ++x)
            if (qGray(image.pixel(x, row)) < 64)
                dark = x;
        const double expected = inkX * z + view->GetMarginX() - scrollX;
        EXPECT_LE(std::abs(dark - expected), 1.0)
            << "scroll " << scrollX << " zoom " << view->GetZoom();
    }
}

// A level whose objects all look alike is kept sorted into bands of rows between paints: scrolled
// by a pixel, by less than a band and beyond the part kept, in another outline style, with a
// glyph selected and then none, and with a glyph moved, every frame and every repainted part
// looks as the painter draws it.
TEST_F(RendererTest, OutlinesKeptInBandsFollowEveryScrollAndChange)
{
    Ostrel::CDocumentView* view = OpenPage(QStringLiteral("bands"), 400, 320, DenseGlyphBody());
    ASSERT_NE(view, nullptr);
    SetClientSize(view, 250, 170);
    view->SetDisplayMode(Ostrel::CDisplayMode::GLYPHS);
    view->OnZoom100();
    Ostrel::CDocumentLayout* layout = view->GetDocument()->GetDocumentLayout();
    const auto glyph = [layout](const char* id) {
        return layout->FindRegion(Ostrel::CRegion::TYPE_GLYPH,
                                  Ostrel::CUniString(QString::fromLatin1(id)));
    };
    const auto scrollBy = [view](int dx, int dy) {
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + dx);
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + dy);
    };
    struct Step
    {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"first paint", [&] { scrollBy(view->GetMarginX() + 60, view->GetMarginY() + 50); }},
        {"a row down", [&] { scrollBy(0, 1); }},
        {"a column right", [&] { scrollBy(1, 0); }},
        {"less than a band up", [&] { scrollBy(0, -13); }},
        {"beyond the part kept", [&] { scrollBy(0, 1000); }},
        {"back to the top", [&] { scrollBy(-1000, -1000); }},
        {"words in black",
         [&] {
             view->GetOutlineStyles()[Ostrel::CRegion::TYPE_GLYPH][Ostrel::CRegion::TYPE_WORD] =
                 Ostrel::CViewRenderer::STYLE_BLACK;
         }},
        {"a glyph selected", [&] { view->GetSelectionHandler().SelectOnly(glyph("g2_1_1")); }},
        {"none selected", [&] { view->GetSelectionHandler().SelectOnly(nullptr); }},
        {"a glyph moved", [&] { glyph("g1_1_1")->GetCoords()->Move(5, 3); }},
    };
    const QRegion parts = QRegion(QRect(10, 20, 100, 40)) + QRegion(QRect(5, 100, 240, 70));
    for (const Step& step : steps) {
        step.change();
        ExpectPaintedAsByThePainter(view, parts, QString::fromLatin1(step.name));
    }
}

// Bands are filled only for paints that stay near the paint before. Frames that jump between two
// places a window apart, each held by bands now and then, fill no bands: a paint the bands held
// counts as the paint before the next jump.
TEST_F(RendererTest, JumpsBetweenTwoPlacesFillNoBands)
{
    Ostrel::CDocumentView* view = OpenPage(QStringLiteral("jumps"), 400, 1200, DenseGlyphBody());
    ASSERT_NE(view, nullptr);
    SetClientSize(view, 250, 170);
    view->SetDisplayMode(Ostrel::CDisplayMode::GLYPHS);
    view->OnZoom100();
    QImage frame(view->viewport()->size(), QImage::Format_RGB32);
    const int top = view->GetMarginY();
    const int apart = 2 * view->viewport()->height();
    const auto paintAt = [&](int y) {
        view->verticalScrollBar()->setValue(y);
        ASSERT_EQ(view->verticalScrollBar()->value(), y);
        view->viewport()->render(&frame);
    };
    // Twice at the first place: the second paint stays and fills the bands there.
    paintAt(top);
    paintAt(top);
    const std::uint64_t filled = Ostrel::CLevelBands::GetFillingCount();
    for (int jump = 0; jump < 6; ++jump)
        paintAt(jump % 2 == 0 ? top + apart : top);
    EXPECT_EQ(Ostrel::CLevelBands::GetFillingCount(), filled);
}

// Levels kept in bands write each pixel once: what a level drawn later covers is left out, and
// the rest, edges of one level that touch or overlap, written as fewer rectangles. On a page
// whose levels' edges meet (glyphs sharing
// their sides with one another and with their word, words their top with their line, lines their
// left with their region), cross by a pixel and lean, every paint must look as the painter draws
// every edge in turn, as levels come and go from the bands: other zooms and styles, an upper
// level hidden or selected (drawn without bands), the word level and a moved glyph.
TEST_F(RendererTest, LevelsWrittenOnceLookAsEveryEdgeDrawnInTurn)
{
    QString lines;
    for (int l = 0; l < 6; ++l) {
        const int top = 20 + l * 45;
        const int bottom = top + 30;
        QString words;
        for (int w = 0; w < 5; ++w) {
            const int left = 12 + w * 75;
            // Every other word ends a pixel above its line's bottom.
            const int wordBottom = bottom - w % 2;
            QString glyphs;
            for (int g = 0; g < 8; ++g) {
                const int x = left + g * 8;
                const int glyphTop = l == 2 && w == 1 && g == 3 ? top - 1 : top;
                const QString coords =
                    l == 3 && w == 2 && g == 5
                        ? Coords({{x, top}, {x + 8, top + 3}, {x + 8, wordBottom}, {x, wordBottom}})
                        : Box(x, glyphTop, x + 8, wordBottom);
                glyphs += Element("Glyph", "g", {l, w, g}, coords);
            }
            words += Element("Word", "w", {l, w}, Box(left, top, left + 64, wordBottom), glyphs);
        }
        lines += Element("TextLine", "l", {l}, Box(12, top, 390, bottom), words);
    }
    Ostrel::CDocumentView* view = OpenPage(
        QStringLiteral("shared"), 400, 320,
        QStringLiteral("<TextRegion id=\"t\">%1%2</TextRegion>").arg(Box(12, 10, 392, 300), lines));
    ASSERT_NE(view, nullptr);
    SetClientSize(view, 250, 170);
    view->SetDisplayMode(Ostrel::CDisplayMode::GLYPHS);
    view->OnZoom100();
    Ostrel::CDocumentLayout* layout = view->GetDocument()->GetDocumentLayout();
    const auto find = [layout](int type, const char* id) {
        return layout->FindRegion(type, Ostrel::CUniString(QString::fromLatin1(id)));
    };
    auto& styles = view->GetOutlineStyles();
    constexpr int GLYPH = Ostrel::CRegion::TYPE_GLYPH;
    constexpr int WORD = Ostrel::CRegion::TYPE_WORD;
    constexpr int LINE = Ostrel::CRegion::TYPE_TEXT_LINE;
    const auto centre = [view] {
        view->horizontalScrollBar()->setValue(view->GetMarginX() + 40);
        view->verticalScrollBar()->setValue(view->GetMarginY() + 60);
    };
    struct Step
    {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"glyph level", centre},
        {"zoomed in",
         [&] {
             view->ZoomIn();
             centre();
         }},
        {"zoomed out",
         [&] {
             view->OnZoom100();
             view->ZoomOut();
             centre();
         }},
        {"at 100 %",
         [&] {
             view->OnZoom100();
             centre();
         }},
        {"words and lines thick in their colours",
         [&] {
             styles[GLYPH][WORD] = styles[GLYPH][LINE] = Ostrel::CViewRenderer::STYLE_COLOUR_THICK;
         }},
        {"glyphs hidden", [&] { styles[GLYPH][GLYPH] = Ostrel::CViewRenderer::STYLE_NO_LINE; }},
        {"glyphs shown, one selected",
         [&] {
             styles[GLYPH][GLYPH] = Ostrel::CViewRenderer::STYLE_COLOUR_THICK;
             view->GetSelectionHandler().SelectOnly(find(GLYPH, "g1_1_3"));
         }},
        {"none selected", [&] { view->GetSelectionHandler().SelectOnly(nullptr); }},
        {"a word hovered",
         [&] {
             view->GetToolState().m_HoveredObject = Ostrel::CRegionIdentifier(find(WORD, "w1_0"));
         }},
        {"none hovered",
         [&] { view->GetToolState().m_HoveredObject = Ostrel::CRegionIdentifier(); }},
        {"word level", [&] { view->SetDisplayMode(Ostrel::CDisplayMode::WORDS); }},
        {"a word selected, its glyphs highlighted",
         [&] {
             view->RunViewCommand(32809); // highlight the children of the selection
             view->GetSelectionHandler().SelectOnly(find(WORD, "w2_1"));
         }},
        {"glyph level, a glyph moved",
         [&] {
             view->GetSelectionHandler().SelectOnly(nullptr);
             view->SetDisplayMode(Ostrel::CDisplayMode::GLYPHS);
             find(GLYPH, "g1_0_2")->GetCoords()->Move(3, 1);
         }},
    };
    const QRegion parts = QRegion(QRect(10, 20, 100, 40)) + QRegion(QRect(5, 100, 240, 70));
    QImage frame(view->viewport()->size(), QImage::Format_RGB32);
    for (const Step& step : steps) {
        step.change();
        // The bands are kept from the second paint in one place on, and written once from the
        // fourth: the painted images below.
        for (int paint = 0; paint < 3; ++paint)
            view->viewport()->render(&frame);
        ExpectPaintedAsByThePainter(view, parts, QString::fromLatin1(step.name));
        // Processors without the vector rows draw the culled rectangles instead of the map.
        Ostrel::EnableVectorRows(false);
        ExpectPaintedAsByThePainter(view, parts, QString::fromLatin1(step.name) + " (plain)");
        Ostrel::EnableVectorRows(true);
    }
    TestSupport::SaveGrab(view->viewport(), QStringLiteral("Renderer_LevelsWrittenOnce"));
}

// The drawing, edit and baseline tools driven by the mouse on a page with every level, a reading
// order and a layer: after each gesture the page is saved; undoing the gestures one by one gives
// back each saved page in turn, and redoing them gives the pages after them. Gestures broken off
// by Esc or by a tool change leave the page as it was and record nothing; an undo during a drag
// takes back the moves made so far and the rest of the drag moves nothing.

#include "ToolFixture.h"

#include "document/ToolModes.h"

#include <QFile>
#include <QRegularExpression>

#include <functional>
#include <set>
#include <string>

namespace {

using namespace Ostrel;

// The user setting of the undo depth.
constexpr int UNDO_DEPTH_SETTING = 105;

// Tests here compare whole saved pages as text, so a gesture that is not fully undone shows up
// wherever in the page it left a trace.
class GestureUndoSequenceTest : public ToolFixture
{
protected:
    // t1 holds two lines, the first with a baseline and two words with text, the first word with
    // two glyphs; t2 one line; an image region below.
    CDocumentView* OpenWorkedPage()
    {
        // Built from the inside out: the glyphs go into w1, and line l1 with its words goes into
        // t1.
        const QString glyphs =
            QStringLiteral("<Glyph id=\"g1\">%1<TextEquiv><Unicode>a</Unicode></TextEquiv></Glyph>"
                           "<Glyph id=\"g2\">%2<TextEquiv><Unicode>b</Unicode></TextEquiv></Glyph>")
                .arg(Box(30, 30, 55, 60), Box(60, 30, 90, 60));
        // l1 has a baseline and l2 has none; the baseline gestures need one line of each kind.
        const QString line1 =
            QStringLiteral(
                "<TextLine id=\"l1\">%1<Baseline points=\"35,58 160,58\"/><Word id=\"w1\">%2%3"
                "<TextEquiv><Unicode>ab</Unicode></TextEquiv></Word><Word id=\"w2\">%4"
                "<TextEquiv><Unicode>cd</Unicode></TextEquiv></Word>"
                "<TextEquiv><Unicode>ab cd</Unicode></TextEquiv></TextLine>")
                .arg(Box(30, 30, 170, 60), Box(30, 30, 90, 60), glyphs, Box(100, 30, 170, 60));
        // The gestures rely on these gaps: x 180 to 200 between t1 and t2, y 140 to 160 above i1,
        // and y 110 to 140 below l2 inside t1.
        const QString body =
            QStringLiteral(
                "<ReadingOrder><OrderedGroup id=\"ro1\" caption=\"order\">"
                "<RegionRefIndexed index=\"0\" regionRef=\"t1\"/>"
                "<RegionRefIndexed index=\"1\" regionRef=\"t2\"/>"
                "</OrderedGroup></ReadingOrder>"
                "<Layers><Layer id=\"la1\" zIndex=\"1\"><RegionRef regionRef=\"t1\"/>"
                "</Layer></Layers>"
                "<TextRegion id=\"t1\">%1%2<TextLine id=\"l2\">%3</TextLine></TextRegion>"
                "<TextRegion id=\"t2\">%4<TextLine id=\"l3\">%5</TextLine></TextRegion>"
                "<ImageRegion id=\"i1\">%6</ImageRegion>")
                .arg(Box(20, 20, 180, 140), line1, Box(30, 80, 170, 110), Box(200, 20, 380, 140),
                     Box(210, 30, 370, 60), Box(20, 160, 380, 280));
        return Open(body);
    }

    // The page as Save writes it, without its time stamp.
    static std::string SavedPage(CDocumentView* view)
    {
        CQuilloraDoc* document = view->GetDocument();
        document->OnFileSave();
        // The flag is cleared by a save that worked; without this check an old file could be read
        // and compared.
        EXPECT_FALSE(document->IsModified()) << "the save failed";
        QFile file(QString(document->GetPathToLoad()));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(file.readAll());
        // Two saves of the same page would differ in this stamp alone.
        text.remove(QRegularExpression(QStringLiteral("<LastChange>[^<]*</LastChange>")));
        // One tag to a line, so that a failed comparison reports the lines that differ and not one
        // huge string.
        text.replace(QStringLiteral("><"), QStringLiteral(">\n<"));
        return text.toStdString();
    }

    // The move without a button comes first, as with a real mouse, so that the handler knows what
    // lies under the pointer when the button goes down.
    static void Press(CDocumentView* view, int x, int y)
    {
        const QPoint at = At(view, x, y);
        view->GetMouseHandler().OnMouseMove(0, at.x(), at.y());
        view->GetMouseHandler().OnButtonDown(Handler::MK_LBUTTON, false, at.x(), at.y());
    }
    static void Release(CDocumentView* view, int x, int y)
    {
        const QPoint at = At(view, x, y);
        view->GetMouseHandler().OnButtonUp(0, true, at.x(), at.y());
    }
    // Level and tool stay set until the next call, and several gestures below work with what an
    // earlier one left.
    static void Tool(CDocumentView* view, const CDisplayMode& level, int mode)
    {
        view->SetDisplayMode(level);
        view->SetToolMode(mode, true);
    }
};

TEST_F(GestureUndoSequenceTest, EachGestureIsUndoneAndRedoneToTheSavedPage)
{
    // The history must hold every step of the sequence, 18 in all, since the test undoes back to
    // the first page.
    m_Host.SetIntGuiParam(UNDO_DEPTH_SETTING, 100);
    CDocumentView* view = OpenWorkedPage();
    ASSERT_NE(view, nullptr);
    SetUserSetting(13002, false);
    constexpr int CTRL = Handler::MK_CONTROL;
    constexpr int HELD = Handler::MK_LBUTTON;
    const struct
    {
        const char* name;
        // Undo steps recorded; none for a gesture that must leave the page unchanged.
        int steps;
        // The gestures run in the order of the table and build on each other's results; moving or
        // removing one can break those after it.
        std::function<void()> gesture;
    } gestures[] = {
        {"region by rectangle", 1,
         [&] {
             // Lies between the bottom of t1 and t2 at y 140 and the top of i1 at y 160, so it
             // touches no other region.
             Tool(view, CDisplayMode::REGIONS, TOOL_MODE_MANUALRECTANGLE);
             Drag(view, {{190, 150}, {195, 155}, {198, 158}});
         }},
        {"region by polygon", 1,
         [&] {
             Tool(view, CDisplayMode::REGIONS, TOOL_MODE_MANUALPOLYGON);
             Click(view, 385, 150);
             Click(view, 395, 150);
             Click(view, 395, 290);
             Click(view, 385, 290, false);
         }},
        {"line between two regions", 1,
         [&] {
             // Starts in t1, which ends at x 180, and finishes in t2, which begins at x 200, yet
             // must be recorded as one step.
             Tool(view, CDisplayMode::TEXTLINES, TOOL_MODE_MANUALRECTANGLE);
             Drag(view, {{150, 115}, {200, 125}, {240, 135}});
         }},
        {"line in a region", 1,
         [&] {
             Tool(view, CDisplayMode::TEXTLINES, TOOL_MODE_MANUALPOLYGON);
             Click(view, 210, 80);
             Click(view, 300, 80);
             Click(view, 300, 100);
             Click(view, 210, 100, false);
         }},
        {"isothetic word in a line", 1,
         [&] {
             // The second and third clicks are one pixel off the axes, at y 86 after 85 and x 81
             // after 80, as a hand would place them.
             Tool(view, CDisplayMode::WORDS, TOOL_MODE_MANUALISOTHETIC);
             Click(view, 40, 85);
             Click(view, 80, 86);
             Click(view, 81, 105);
             Click(view, 40, 105, false);
         }},
        {"word outside every line", 1,
         [&] {
             // Below l2, which ends at y 110, but still inside t1, which reaches down to y 140.
             Tool(view, CDisplayMode::WORDS, TOOL_MODE_MANUALRECTANGLE);
             Drag(view, {{40, 115}, {60, 125}, {80, 135}});
         }},
        {"glyph in a word", 1,
         [&] {
             Tool(view, CDisplayMode::GLYPHS, TOOL_MODE_MANUALRECTANGLE);
             Drag(view, {{105, 35}, {120, 45}, {130, 55}});
         }},
        {"point dragged", 1,
         [&] {
             // Takes the top left corner of l2. The drag has several moves but is one undo step.
             Tool(view, CDisplayMode::TEXTLINES, TOOL_MODE_EDIT);
             Drag(view, {{30, 80}, {20, 70}, {10, 75}});
         }},
        {"point inserted and dragged", 2,
         [&] {
             // The tool and level are those of the gesture before. (100, 110) lies on the bottom
             // edge of l2, away from its corners; inserting the point is one step and dragging it
             // another.
             Move(view, 100, 110);
             Drag(view, {{100, 110}, {100, 118}, {100, 125}});
         }},
        {"whole outline dragged off the page", 1,
         [&] {
             // The double-click at a corner of l3 takes hold of all its points; the drag ends at y
             // -20, above the page.
             DoubleClick(view, 370, 30);
             Drag(view, {{370, 30}, {390, 30}, {399, 25}, {450, -20}});
         }},
        {"point deleted", 1,
         [&] {
             // This is where the inserted point was dropped two gestures earlier.
             Click(view, 100, 125);
             view->RunViewCommand(32795);
         }},
        {"drag broken off by Esc", 0,
         [&] {
             // Presses on a corner of l2. The move and the release after Esc still arrive, as the
             // button is held, and must change nothing.
             Press(view, 170, 110);
             view->GetMouseHandler().OnKeyDown(Qt::Key_Escape, false, false);
             Move(view, 180, 130, HELD);
             Release(view, 180, 130);
         }},
        {"rectangle broken off by a tool change", 0,
         [&] {
             Tool(view, CDisplayMode::REGIONS, TOOL_MODE_MANUALRECTANGLE);
             Press(view, 5, 150);
             Move(view, 10, 155, HELD);
             // The tool changes with the button down, so the rest of the drag reaches the polygon
             // tool, which must not make a shape of it.
             view->SetToolMode(TOOL_MODE_MANUALPOLYGON, true);
             Move(view, 5, 190, HELD);
             Release(view, 5, 190);
             Click(view, 5, 190, false);
         }},
        {"baseline of a line without one", 1,
         [&] {
             // The click falls inside l2, the line that was loaded without a baseline.
             Tool(view, CDisplayMode::TEXTLINES, TOOL_MODE_BASELINE);
             Click(view, 100, 100, true, CTRL);
         }},
        {"baseline point added", 1, [&] { Click(view, 40, 95, true, CTRL); }},
        {"baseline point deleted", 1,
         [&] {
             // (35, 58) is the first baseline point of l1; the pointer is brought over it before
             // the click.
             Move(view, 35, 58);
             Click(view, 35, 58);
         }},
        {"border by rectangle", 1,
         [&] {
             Tool(view, CDisplayMode::BORDER, TOOL_MODE_MARK_BOUNDS_RECT);
             Drag(view, {{5, 5}, {100, 100}, {395, 295}});
         }},
        {"border point dragged", 1,
         [&] {
             // The level is still the border from the gesture before; the point dragged is the
             // corner where that rectangle ended.
             view->SetToolMode(TOOL_MODE_EDIT, true);
             Drag(view, {{395, 295}, {380, 280}, {370, 270}});
         }},
        {"glyph deleted with its points", 1,
         [&] {
             Tool(view, CDisplayMode::GLYPHS, TOOL_MODE_EDIT);
             DoubleClick(view, 30, 30);
             Click(view, 55, 60, true, Handler::MK_SHIFT);
             Click(view, 30, 60, true, Handler::MK_SHIFT);
             // The command asks while it runs, so the answer has to be lined up before it.
             m_Prompts.ExpectDeleteChoice(1);
             view->RunViewCommand(32795);
         }},
    };
    CQuilloraDoc* document = view->GetDocument();
    // pages[0] is the page before any gesture and pages[i + 1] the page after gesture i, so there
    // is one page more than there are gestures.
    std::vector<std::string> pages{SavedPage(view)};
    for (const auto& g : gestures) {
        SCOPED_TRACE(g.name);
        const int before = History(view)->GetSize();
        g.gesture();
        // A wrong count must stop the test here, as the undo loop below takes back exactly this
        // many steps for each gesture.
        ASSERT_EQ(History(view)->GetSize() - before, g.steps);
        pages.push_back(SavedPage(view));
        // The page differs from the one before it exactly when the gesture recorded a step.
        EXPECT_EQ(pages.back() != pages[pages.size() - 2], g.steps > 0);
    }
    // Counts from the size down to 1 and uses i - 1, since an unsigned index could not go below 0
    // to end the loop.
    for (std::size_t i = std::size(gestures); i > 0; --i) {
        SCOPED_TRACE(std::string("undo ") + gestures[i - 1].name);
        for (int k = 0; k < gestures[i - 1].steps; ++k) {
            ASSERT_TRUE(document->IsUndoAllowed());
            document->OnEditUndo();
        }
        // Each comparison saves the page again, so saving must leave the undo and redo history as
        // it is.
        ASSERT_EQ(SavedPage(view), pages[i - 1]);
    }
    for (std::size_t i = 0; i < std::size(gestures); ++i) {
        SCOPED_TRACE(std::string("redo ") + gestures[i].name);
        for (int k = 0; k < gestures[i].steps; ++k) {
            ASSERT_TRUE(document->IsRedoAllowed());
            document->OnEditRedo();
        }
        ASSERT_EQ(SavedPage(view), pages[i + 1]);
    }
    const QString path = QString(document->GetPathToLoad());
    CDocumentView* reopened = OpenLayout(path);
    ASSERT_TRUE(WaitReady(reopened) && WaitForRun(reopened));
    // Marked as modified first, so that the check in SavedPage shows that this document was really
    // saved again.
    reopened->GetDocument()->SetModifiedFlag(true);
    // Loading the file and writing it once more must give the same text, so nothing the gestures
    // made is lost on the way.
    EXPECT_EQ(SavedPage(reopened), pages.back());
}

// Ctrl+Z while the button is still held: the drag so far is undone, redo gives it back, and the
// points stay where they are until the next press.
TEST_F(GestureUndoSequenceTest, AnUndoDuringADragTakesBackTheMovesSoFar)
{
    CDocumentView* view = OpenWorkedPage();
    ASSERT_NE(view, nullptr);
    CQuilloraDoc* document = view->GetDocument();
    Tool(view, CDisplayMode::REGIONS, TOOL_MODE_EDIT);
    // Both passes start from the same page, because each ends with an undo.
    for (const bool wholeOutline : {false, true}) {
        SCOPED_TRACE(wholeOutline ? "all points of t2" : "one point");
        const std::string before = SavedPage(view);
        if (wholeOutline)
            DoubleClick(view, 200, 20);
        Press(view, 200, 20);
        Move(view, 220, 30, Handler::MK_LBUTTON);
        Move(view, 230, 40, Handler::MK_LBUTTON);
        // Saved with the button still down: the points are at the second move, 30 right and 20
        // down from the press.
        const std::string moved = SavedPage(view);
        ASSERT_NE(moved, before);
        document->OnEditUndo();
        Move(view, 250, 50, Handler::MK_LBUTTON);
        Release(view, 250, 50);
        EXPECT_EQ(SavedPage(view), before);
        document->OnEditRedo();
        // Redo gives back the moves up to (230, 40); the later move to (250, 50) has left no
        // trace.
        EXPECT_EQ(SavedPage(view), moved);
        document->OnEditUndo();
        EXPECT_EQ(SavedPage(view), before);
    }
}

} // namespace

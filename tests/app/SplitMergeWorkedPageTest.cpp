// Splits and merges through the main window on a page the user has worked on: a reading order,
// a layer, relations and attributes at every level. Each keeps what the user gave the objects it
// replaces, puts its results where those stood, and undoes and redoes to the saved page.
#include "DocumentFixture.h"
#include "support/CaseNames.h"
#include "support/PageLines.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

using namespace Ostrel;

namespace {

// Builds the worked page and offers the mouse, key and dialog steps that the operations below are
// made of. Those operations are lambdas outside the class that get the fixture by reference, so
// the helpers they call have to be public.
class SplitMerge : public DocumentFixture
{
protected:
    void SetUp() override
    {
        // A failed start returns from here, so no tool windows are installed on an application
        // that is not running.
        ASSERT_NO_FATAL_FAILURE(StartApp());
        InstallToolWindows();
    }
    void TearDown() override
    {
        // When the awaited dialog never came, the timer is still ticking. Stopping it first keeps
        // its handler from running while the base class takes the fixture down.
        m_DialogTimer.stop();
        DocumentFixture::TearDown();
    }

public:
    // Returns null when the page cannot be opened, which the test asserts on. r1 holds l1 (words
    // w1 and w2, with glyphs g1 and g2 in w1) and l2 (w3); r2 holds l3 (w4); r3 is an image. The
    // references point at objects the operations replace: r1 is in the reading order, the layer
    // and the link, and l1 is joined to l3 in another region.
    CDocumentView* OpenWorkedPage()
    {
        // The custom values differ by object (cr1, cl1, cw1, cr2), so a result that took its value
        // from the wrong object shows up in the saved lines. The &#10; is a line break in XML:
        // r1's text is "ab c" and "d" on two lines.
        const QString body =
            QStringLiteral("<ReadingOrder><OrderedGroup id=\"g0\">"
                           "<RegionRefIndexed index=\"0\" regionRef=\"r1\"/>"
                           "<RegionRefIndexed index=\"1\" regionRef=\"r2\"/>"
                           "<RegionRefIndexed index=\"2\" regionRef=\"r3\"/>"
                           "</OrderedGroup></ReadingOrder>")
            + QStringLiteral("<Layers><Layer id=\"lay1\" zIndex=\"1\">"
                             "<RegionRef regionRef=\"r1\"/><RegionRef regionRef=\"r2\"/>"
                             "</Layer></Layers>")
            + QStringLiteral("<Relations><Relation type=\"link\">"
                             "<RegionRef regionRef=\"r1\"/><RegionRef regionRef=\"r3\"/>"
                             "</Relation><Relation type=\"join\">"
                             "<RegionRef regionRef=\"l1\"/><RegionRef regionRef=\"l3\"/>"
                             "</Relation></Relations>")
            + QStringLiteral("<TextRegion id=\"r1\" custom=\"cr1\" type=\"paragraph\" "
                             "primaryLanguage=\"German\">")
            + Box(20, 20, 480, 300)
            + QStringLiteral("<TextLine id=\"l1\" custom=\"cl1\" primaryLanguage=\"French\" "
                             "comments=\"k\">")
            + Box(30, 30, 470, 100) + QStringLiteral("<Baseline points=\"30,88 470,88\"/>")
            + QStringLiteral("<Word id=\"w1\" custom=\"cw1\">") + Box(36, 38, 204, 92)
            + QStringLiteral("<Glyph id=\"g1\">") + Box(40, 40, 110, 90) + TextEquiv("a")
            + QStringLiteral("</Glyph><Glyph id=\"g2\">") + Box(120, 40, 200, 90) + TextEquiv("b")
            + QStringLiteral("</Glyph>") + TextEquiv("ab")
            + QStringLiteral("<TextStyle italic=\"true\"/></Word><Word id=\"w2\">")
            + Box(260, 40, 400, 90) + TextEquiv("c") + QStringLiteral("</Word>") + TextEquiv("ab c")
            + QStringLiteral("<TextStyle fontSize=\"12.5\"/></TextLine>")
            + QStringLiteral("<TextLine id=\"l2\">") + Box(30, 150, 470, 220)
            + QStringLiteral("<Word id=\"w3\">") + Box(40, 160, 200, 210) + TextEquiv("d")
            + QStringLiteral("</Word>") + TextEquiv("d") + QStringLiteral("</TextLine>")
            + TextEquiv("ab c&#10;d") + QStringLiteral("<TextStyle bold=\"true\"/></TextRegion>")
            + QStringLiteral("<TextRegion id=\"r2\" custom=\"cr2\">") + Box(520, 20, 980, 300)
            + QStringLiteral("<TextLine id=\"l3\">") + Box(530, 30, 970, 100)
            + QStringLiteral("<Word id=\"w4\">") + Box(540, 40, 700, 90) + TextEquiv("e")
            + QStringLiteral("</Word>") + TextEquiv("e") + QStringLiteral("</TextLine>")
            + TextEquiv("e") + QStringLiteral("</TextRegion>")
            + QStringLiteral("<ImageRegion id=\"r3\">") + Box(20, 350, 480, 650)
            + QStringLiteral("</ImageRegion>");
        // The added rectangle is ink for w4, 5 inside its box of 540,40 to 700,90 on each side.
        std::vector<QRect> ink = WORKED_LINES_INK;
        ink.push_back(QRect(QPoint(545, 45), QPoint(695, 85)));
        CDocumentView* view = OpenPage(QStringLiteral("page"), 1000, 700, body, ink);
        return view ? ShownForEditing(view) : nullptr;
    }
    CQuilloraDoc* Document() const { return ActiveView()->GetDocument(); }
    // Saves the page and returns the lines of the file, so that comparisons see what was written
    // and not the objects in memory. Each call overwrites page.xml.
    QStringList Saved()
    {
        // Set by hand so that the save does not depend on whether the last step left the document
        // marked as modified.
        Document()->SetModifiedFlag(true);
        Key(Qt::Key_S, Qt::ControlModifier);
        return TestSupport::PageLines(Path(QStringLiteral("page.xml")));
    }
    // Takes page coordinates and converts them to the viewport's, so callers can use the numbers
    // of the page body whatever the zoom or scroll position.
    void At(int x, int y, Qt::MouseButton button = Qt::LeftButton,
            Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The pointer first goes one pixel off and then onto the point, so the view sees a real
        // movement even when the pointer already rested there.
        QWidget* viewport = ActiveView()->viewport();
        const QPoint at = ActiveView()->PageToClient(QPoint(x, y));
        QTest::mouseMove(viewport, at + QPoint(1, 1));
        QTest::mouseMove(viewport, at);
        QTest::mouseClick(viewport, button, modifiers, at);
    }
    // The level key comes first because a click picks an object of the current level: F6 for
    // regions, F7 for text lines, F8 for words. The first click is plain and the later ones hold
    // Shift, so two points become a click and a Shift+click that extends the selection.
    void Select(Qt::Key level, std::initializer_list<QPoint> points)
    {
        Key(level);
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        for (const QPoint& point : points) {
            At(point.x(), point.y(), Qt::LeftButton, modifiers);
            modifiers = Qt::ShiftModifier;
        }
    }
    // A split can go on after the click that started it, so an operation that ends without this
    // wait could be saved half done.
    void WaitIdle()
    {
        // Running out of the 20 seconds is recorded as a failure but does not stop the operation.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !Document()->IsAlgorithmRunning(); }, 20000));
        QCoreApplication::processEvents();
    }
    // Prepares the answer to a modal dialog. Call it before the command that opens the dialog: the
    // command does not return until the dialog closes, but the timer still fires in the dialog's
    // own event loop. Only the pointer to the name is kept, so it must outlive the wait, as a
    // string literal does.
    void OnDialog(const char* name, std::function<void(QDialog*)> act)
    {
        // Removes the handler of an earlier call; otherwise both would run on each tick.
        m_DialogTimer.disconnect();
        QObject::connect(&m_DialogTimer, &QTimer::timeout, [this, name, act] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != QLatin1String(name))
                return;
            // A merge button that is still disabled means the dialog is not ready, so the timer is
            // left running and the next tick looks again. A dialog without such a button is
            // answered at once.
            if (auto* merge = dialog->findChild<QPushButton*>(QStringLiteral("merge")))
                if (!merge->isEnabled())
                    return;
            // Stopped before the answer is given, since handling it can process events and a
            // further tick would answer twice.
            m_DialogTimer.stop();
            act(dialog);
        });
        m_DialogTimer.start(10);
    }
    TestSupport::ScriptedPromptService& Prompts() { return m_Prompts; }
    QTimer m_DialogTimer;
};

// Gives a QString to start a concatenation with: in Line("+ ") + RO + "...", two plain char
// pointers could not be added.
QString Line(const char* text)
{
    return QString::fromUtf8(text);
}

// One case of the test: the user's steps and what they must do to the saved page. A changed line
// counts as one lost and one gained, so r2 moving from index 1 to 2 needs both entries. A line
// that merely repeats one already on the page is not listed in the difference; the order can name
// it twice to show that both are there.
struct Op
{
    const char* name;
    // Gets the fixture as an argument because the operations are built as globals, before any
    // fixture exists.
    std::function<void(SplitMerge&)> run;
    // The lines the saved page gains ("+ ") and loses ("- ").
    QStringList difference;
    // Texts of saved lines that must come in this order.
    QStringList order;
};

// GoogleTest finds this by the type of its argument, so it must stay in the namespace of Op.
// Without it a failure would show the bytes of the struct instead of the operation's name.
void PrintTo(const Op& op, std::ostream* out)
{
    *out << op.name;
}

// A saved line is the element path, a space and the attributes in alphabetical order. That is why
// type comes after primaryLanguage in the expected lines for r1, though the page body has them the
// other way round.
const char* const RO = "PcGts/Page/ReadingOrder/OrderedGroup/RegionRefIndexed ";

// The pieces of r1 take its place in the reading order, its layer and its relation.
const Op SPLIT_REGION = {
    "split a region",
    [](SplitMerge& s) {
        // The cut runs along y = 125, in the gap between l1 (down to 100) and l2 (from 150), and
        // from x = 10 to 490 to pass both sides of r1 (20 to 480). The pieces end at 124 and start
        // at 126. One region has become two, so r2 and r3 each move up one index.
        s.Key(Qt::Key_F6);
        // Has to be announced before the command, so that the scripted prompts are ready when the
        // message comes.
        s.Prompts().ExpectMessage();
        s.Command(33235);
        s.At(10, 125);
        s.At(490, 125);
        s.At(490, 125, Qt::RightButton);
        s.WaitIdle();
    },
    {Line("+ ") + RO + "index=\"0\" regionRef=\"r17\"",
     Line("+ ") + RO + "index=\"1\" regionRef=\"r18\"",
     Line("+ ") + RO + "index=\"2\" regionRef=\"r2\"",
     Line("+ ") + RO + "index=\"3\" regionRef=\"r3\"",
     Line("+ PcGts/Page/Layers/Layer/RegionRef regionRef=\"r17\""),
     Line("+ PcGts/Page/Layers/Layer/RegionRef regionRef=\"r18\""),
     Line("+ PcGts/Page/Relations/Relation/RegionRef regionRef=\"r17\""),
     Line("+ PcGts/Page/Relations/Relation/RegionRef regionRef=\"r18\""),
     Line("+ PcGts/Page/TextRegion custom=\"cr1\" id=\"r17\" primaryLanguage=\"German\" "
          "type=\"paragraph\""),
     Line("+ PcGts/Page/TextRegion/Coords points=\"480,20 480,124 20,124 20,20\""),
     Line("+ PcGts/Page/TextRegion custom=\"cr1\" id=\"r18\" primaryLanguage=\"German\" "
          "type=\"paragraph\""),
     Line("+ PcGts/Page/TextRegion/Coords points=\"480,126 480,300 20,300 20,126\""),
     Line("- ") + RO + "index=\"0\" regionRef=\"r1\"",
     Line("- ") + RO + "index=\"1\" regionRef=\"r2\"",
     Line("- ") + RO + "index=\"2\" regionRef=\"r3\"",
     Line("- PcGts/Page/Layers/Layer/RegionRef regionRef=\"r1\""),
     Line("- PcGts/Page/Relations/Relation/RegionRef regionRef=\"r1\""),
     Line("- PcGts/Page/TextRegion custom=\"cr1\" id=\"r1\" primaryLanguage=\"German\" "
          "type=\"paragraph\""),
     Line("- PcGts/Page/TextRegion/Coords points=\"20,20 480,20 480,300 20,300\"")},
    {}};

// r1 is the master: the merged region keeps its id, its place in the reading order, its layer
// and its relation; r2's go with r2.
const Op MERGE_REGIONS = {
    "merge two regions",
    [](SplitMerge& s) {
        // The first point lies in r1, the second in r2. The merged outline also covers the gap
        // between them (480 to 520), and r2's text follows r1's on a new line. l3 and w4 do not
        // appear in the difference, because a saved line does not name the parent's id.
        s.Select(Qt::Key_F6, {QPoint(300, 120), QPoint(800, 200)});
        s.OnDialog("mergeRegionsDialog", [](QDialog* d) {
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("merge")), Qt::LeftButton);
        });
        s.Command(33236);
    },
    {Line("+ ") + RO + "index=\"1\" regionRef=\"r3\"",
     Line("+ PcGts/Page/TextRegion/Coords points=\"20,20 980,20 980,300 20,300\""),
     Line("+   text ab c\nd\ne"), Line("- ") + RO + "index=\"1\" regionRef=\"r2\"",
     Line("- ") + RO + "index=\"2\" regionRef=\"r3\"",
     Line("- PcGts/Page/Layers/Layer/RegionRef regionRef=\"r2\""),
     Line("- PcGts/Page/TextRegion/Coords points=\"20,20 480,20 480,300 20,300\""),
     Line("-   text ab c\nd"), Line("- PcGts/Page/TextRegion custom=\"cr2\" id=\"r2\""),
     Line("- PcGts/Page/TextRegion/Coords points=\"520,20 980,20 980,300 520,300\"")},
    {}};

// Both pieces keep the line's attributes, notes, style and join with l3 and stand where it stood,
// before l2.
const Op SPLIT_LINE = {
    "split a text line",
    [](SplitMerge& s) {
        // The cut at x = 230 passes between w1 (up to 204) and w2 (from 260), so each piece gets a
        // whole word, and it runs from y = 20 to 110 to cross all of l1 (30 to 100). The pieces
        // fit tighter than the old box, 45 to 195 and 265 to 395, and the baseline is gone. The
        // order names the join and l3 twice, since each piece gets a relation of its own.
        s.Key(Qt::Key_F7);
        s.Command(32860);
        s.At(230, 20);
        s.At(230, 110);
        s.At(230, 110, Qt::RightButton);
        s.WaitIdle();
    },
    {Line("+ PcGts/Page/Relations/Relation/RegionRef regionRef=\"r17\""),
     Line("+ PcGts/Page/Relations/Relation/RegionRef regionRef=\"r18\""),
     Line("+ PcGts/Page/TextRegion/TextLine comments=\"k\" custom=\"cl1\" id=\"r17\" "
          "primaryLanguage=\"French\""),
     Line("+ PcGts/Page/TextRegion/TextLine/Coords points=\"195,45 195,85 45,85 45,45\""),
     Line("+ PcGts/Page/TextRegion/TextLine comments=\"k\" custom=\"cl1\" id=\"r18\" "
          "primaryLanguage=\"French\""),
     Line("+ PcGts/Page/TextRegion/TextLine/Coords points=\"395,45 395,85 265,85 265,45\""),
     Line("- PcGts/Page/Relations/Relation/RegionRef regionRef=\"l1\""),
     Line("- PcGts/Page/TextRegion/TextLine comments=\"k\" custom=\"cl1\" id=\"l1\" "
          "primaryLanguage=\"French\""),
     Line("- PcGts/Page/TextRegion/TextLine/Coords points=\"30,30 470,30 470,100 30,100\""),
     Line("- PcGts/Page/TextRegion/TextLine/Baseline points=\"30,88 470,88\"")},
    {Line("PcGts/Page/Relations/Relation type=\"join\""),
     Line("PcGts/Page/Relations/Relation/RegionRef regionRef=\"r17\""),
     Line("PcGts/Page/Relations/Relation/RegionRef regionRef=\"l3\""),
     Line("PcGts/Page/Relations/Relation type=\"join\""),
     Line("PcGts/Page/Relations/Relation/RegionRef regionRef=\"r18\""),
     Line("PcGts/Page/Relations/Relation/RegionRef regionRef=\"l3\""),
     Line("PcGts/Page/TextRegion/TextLine comments=\"k\" custom=\"cl1\" id=\"r17\" "
          "primaryLanguage=\"French\""),
     Line("PcGts/Page/TextRegion/TextLine/TextStyle fontSize=\"12.50000\""),
     Line("PcGts/Page/TextRegion/TextLine comments=\"k\" custom=\"cl1\" id=\"r18\" "
          "primaryLanguage=\"French\""),
     Line("PcGts/Page/TextRegion/TextLine/TextStyle fontSize=\"12.50000\""),
     Line("PcGts/Page/TextRegion/TextLine id=\"l2\"")}};

// Both pieces keep the word's custom and italic style and stand where it stood, before w2.
const Op SPLIT_WORD = {
    "split a word",
    [](SplitMerge& s) {
        // A single click is enough here, with no right click to finish. x = 115 lies between g1
        // (up to 110) and g2 (from 120), so each piece gets one glyph, and the outlines become 45
        // to 105 and 125 to 195.
        s.Key(Qt::Key_F8);
        s.Command(32861);
        s.At(115, 65);
        s.WaitIdle();
    },
    {Line("+ PcGts/Page/TextRegion/TextLine/Word custom=\"cw1\" id=\"r17\""),
     Line("+ PcGts/Page/TextRegion/TextLine/Word/Coords points=\"105,45 105,85 45,85 45,45\""),
     Line("+ PcGts/Page/TextRegion/TextLine/Word custom=\"cw1\" id=\"r18\""),
     Line("+ PcGts/Page/TextRegion/TextLine/Word/Coords points=\"195,45 195,85 125,85 125,45\""),
     Line("- PcGts/Page/TextRegion/TextLine/Word custom=\"cw1\" id=\"w1\""),
     Line("- PcGts/Page/TextRegion/TextLine/Word/Coords points=\"36,38 204,38 204,92 36,92\"")},
    {Line("PcGts/Page/TextRegion/TextLine/Word custom=\"cw1\" id=\"r17\""),
     Line("PcGts/Page/TextRegion/TextLine/Word/TextStyle italic=\"true\""),
     Line("PcGts/Page/TextRegion/TextLine/Word custom=\"cw1\" id=\"r18\""),
     Line("PcGts/Page/TextRegion/TextLine/Word/TextStyle italic=\"true\""),
     Line("PcGts/Page/TextRegion/TextLine/Word id=\"w2\"")}};

// Holds copies, so the operations must be defined above it: globals of one source file are
// initialised from top to bottom. An operation runs only if it is listed here.
const Op OPS[] = {SPLIT_REGION, MERGE_REGIONS, SPLIT_LINE, SPLIT_WORD};

class SplitMergeOnWorkedPage : public SplitMerge, public ::testing::WithParamInterface<Op>
{
};

// Saving and the operation are handed over as callbacks, so the helper decides when each runs and
// can compare the page from before the step with later ones.
TEST_P(SplitMergeOnWorkedPage, KeepsTheUsersWorkAndUndoesToTheSavedPage)
{
    const Op& op = GetParam();
    ASSERT_NE(OpenWorkedPage(), nullptr);
    ExpectStepChangesOnly([this] { return Saved(); }, [&] { op.run(*this); },
                          QStringLiteral("SplitMerge_")
                              + TestSupport::CamelCaseName(op.name).c_str(),
                          op.difference, op.order);
}

// Test names may hold only letters, digits and underscores, and must be unique. The operation
// names contain spaces, so they are converted, and two operations must not end up with the same
// result.
INSTANTIATE_TEST_SUITE_P(Operations, SplitMergeOnWorkedPage, ::testing::ValuesIn(OPS),
                         [](const ::testing::TestParamInfo<Op>& info) {
                             return TestSupport::CamelCaseName(info.param.name);
                         });

} // namespace

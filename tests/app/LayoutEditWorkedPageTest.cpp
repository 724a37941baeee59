// The commands that change many objects at once, through the main window on a page the user has
// worked on: a reading order, a layer, relations at three levels, attributes, notes, styles,
// user-defined data and texts with their plain variants and confidences. Each changes only what it
// says, keeps the rest of the objects it touches, and undoes and redoes to the saved page.
#include "DocumentFixture.h"
#include "support/CaseNames.h"
#include "support/PageLines.h"

#include "dialogs/objects/TextBox.h"
#include "dialogs/objects/TextContentWindow.h"

#include <QPlainTextEdit>
#include <QTimer>

#include <functional>

using namespace Ostrel;

namespace {

class LayoutEditWorked : public DocumentFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartApp());
        InstallToolWindows();
    }

public:
    // Text region r1 (lines l1 with a baseline, words w1 of glyphs g1 and g2 and w2, and l2 with
    // w3; its own text differs from its lines'), text region r2 (l3 with w4 of glyph g3, and l4
    // with w5, which lies inside r1), a slanted image region r3. r1, r2 and r3 are in the reading
    // order, r1 and r2 in a layer; relations join r1 and r3, l1 and l3, w1 and w4.
    CDocumentView* OpenWorkedPage()
    {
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
                             "</Relation><Relation type=\"link\">"
                             "<RegionRef regionRef=\"w1\"/><RegionRef regionRef=\"w4\"/>"
                             "</Relation></Relations>")
            + QStringLiteral("<TextRegion id=\"r1\" custom=\"cr1\" type=\"paragraph\" "
                             "primaryLanguage=\"German\">")
            + Box(20, 20, 480, 300)
            + QStringLiteral(
                "<UserDefined><UserAttribute name=\"of\" value=\"tr1\"/></UserDefined>")
            + QStringLiteral("<TextLine id=\"l1\" custom=\"cl1\" primaryLanguage=\"French\" "
                             "comments=\"k\">")
            + Box(30, 30, 470, 100) + QStringLiteral("<Baseline points=\"30,88 470,88\"/>")
            + QStringLiteral("<Word id=\"w1\" custom=\"cw1\">") + Box(36, 38, 204, 92)
            + QStringLiteral("<Glyph id=\"g1\" symbol=\"true\">") + Box(40, 40, 110, 90)
            + QStringLiteral(
                "<TextEquiv conf=\"0.5\"><PlainText>a</PlainText><Unicode>a</Unicode></TextEquiv>")
            + QStringLiteral("</Glyph><Glyph id=\"g2\">") + Box(120, 40, 200, 90) + TextEquiv("b")
            + QStringLiteral("</Glyph>") + TextEquiv("ab")
            + QStringLiteral("<TextStyle italic=\"true\"/></Word><Word id=\"w2\">")
            + Box(260, 40, 400, 90) + TextEquiv("c") + QStringLiteral("</Word>")
            + QStringLiteral("<TextEquiv index=\"1\" conf=\"0.9\"><PlainText>ab "
                             "c</PlainText><Unicode>ab c</Unicode></TextEquiv>")
            + QStringLiteral("<TextStyle fontSize=\"12.5\"/>")
            + QStringLiteral(
                "<UserDefined><UserAttribute name=\"of\" value=\"tl1\"/></UserDefined></TextLine>")
            + QStringLiteral("<TextLine id=\"l2\">") + Box(30, 150, 470, 220)
            + QStringLiteral("<Word id=\"w3\">") + Box(40, 160, 200, 210) + TextEquiv("d")
            + QStringLiteral("</Word>") + TextEquiv("d") + QStringLiteral("</TextLine>")
            + TextEquiv("xy z&#10;q") + QStringLiteral("<TextStyle bold=\"true\"/></TextRegion>")
            + QStringLiteral("<TextRegion id=\"r2\" custom=\"cr2\">") + Box(520, 20, 980, 300)
            + QStringLiteral("<TextLine id=\"l3\">") + Box(530, 30, 970, 100)
            + QStringLiteral("<Word id=\"w4\">") + Box(540, 40, 700, 90)
            + QStringLiteral("<Glyph id=\"g3\">") + Box(545, 45, 600, 85) + TextEquiv("e")
            + QStringLiteral("</Glyph>") + TextEquiv("e") + QStringLiteral("</Word>")
            + TextEquiv("e") + QStringLiteral("</TextLine>")
            + QStringLiteral("<TextLine id=\"l4\" custom=\"cl4\">") + Box(40, 240, 200, 290)
            + QStringLiteral("<Word id=\"w5\">") + Box(45, 245, 195, 285) + TextEquiv("f")
            + QStringLiteral("</Word>") + TextEquiv("f") + QStringLiteral("</TextLine>")
            + TextEquiv("e&#10;f") + QStringLiteral("</TextRegion>")
            + QStringLiteral("<ImageRegion id=\"r3\">")
            + Coords({{20, 350}, {480, 350}, {480, 650}, {60, 650}})
            + QStringLiteral("</ImageRegion>");
        std::vector<QRect> ink = WORKED_LINES_INK;
        ink.push_back(QRect(QPoint(545, 45), QPoint(695, 85)));
        ink.push_back(QRect(QPoint(45, 245), QPoint(195, 285)));
        CDocumentView* view = OpenPage(QStringLiteral("page"), 1000, 700, body, ink);
        return view ? ShownForEditing(view) : nullptr;
    }
    QStringList Saved()
    {
        Document()->SetModifiedFlag(true);
        Key(Qt::Key_S, Qt::ControlModifier);
        return TestSupport::PageLines(Path(QStringLiteral("page.xml")));
    }
    TestSupport::ScriptedPromptService& Prompts() { return m_Prompts; }

    // The text window of the object selected at the level, its text replaced by typing that is
    // not applied; null when the window has no box.
    QPlainTextEdit* TypeText(Qt::Key level, QPoint object, const QString& text)
    {
        Select(level, {object});
        Command(33101);
        auto* window = Window()->findChild<CTextContentWindow*>();
        auto* box = window ? qobject_cast<QPlainTextEdit*>(window->GetTextBox()) : nullptr;
        if (box) {
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, text);
        }
        return box;
    }
};

struct Op
{
    const char* name;
    std::function<void(LayoutEditWorked&)> run;
    // The lines the saved page gains ("+ ") and loses ("- ").
    QStringList difference;
    // Texts of saved lines that must come in this order.
    QStringList order;
};

void PrintTo(const Op& op, std::ostream* out)
{
    *out << op.name;
}

QString Line(const char* text)
{
    return QString::fromUtf8(text);
}

const Op OPS[] = {
    // Only outlines change: every level below r1 is fitted, bottom-up; w2 has no glyphs.
    {"adjust a region on all levels",
     [](LayoutEditWorked& s) {
         s.Select(Qt::Key_F6, {QPoint(300, 260)});
         s.Prompts().ExpectMessage(PromptAnswer::Yes);
         s.Prompts().ExpectMessage(); // the warning about w2
         s.Command(32787);
         s.WaitIdle();
     },
     {Line("+ PcGts/Page/TextRegion/Coords points=\"40,40 400,40 400,90 200,90 200,210 40,210\""),
      Line("+ PcGts/Page/TextRegion/TextLine/Coords points=\"40,40 400,40 400,90 40,90\""),
      Line("+ PcGts/Page/TextRegion/TextLine/Word/Coords points=\"40,40 200,40 200,90 40,90\""),
      Line("+ PcGts/Page/TextRegion/TextLine/Coords points=\"40,160 200,160 200,210 40,210\""),
      Line("- PcGts/Page/TextRegion/Coords points=\"20,20 480,20 480,300 20,300\""),
      Line("- PcGts/Page/TextRegion/TextLine/Coords points=\"30,30 470,30 470,100 30,100\""),
      Line("- PcGts/Page/TextRegion/TextLine/Word/Coords points=\"36,38 204,38 204,92 36,92\""),
      Line("- PcGts/Page/TextRegion/TextLine/Coords points=\"30,150 470,150 470,220 30,220\"")},
     {}},
    // l4 moves with everything it holds to the end of r1; no text changes.
    {"reassign a line to the region under it",
     [](LayoutEditWorked& s) {
         s.Select(Qt::Key_F7, {QPoint(100, 260)});
         s.Prompts().ExpectMessage(PromptAnswer::Yes);
         s.Prompts().ExpectMessage(); // the count
         s.Command(33140);
         s.WaitIdle();
     },
     {Line("same lines in another order")},
     {Line("PcGts/Page/TextRegion custom=\"cr1\" id=\"r1\" primaryLanguage=\"German\" "
           "type=\"paragraph\""),
      Line("PcGts/Page/TextRegion/TextLine id=\"l2\""),
      Line("PcGts/Page/TextRegion/TextLine custom=\"cl4\" id=\"l4\""),
      Line("PcGts/Page/TextRegion/TextLine/Word id=\"w5\""), Line("  text f"),
      Line("PcGts/Page/TextRegion custom=\"cr2\" id=\"r2\"")}},
    // Only the Unicode texts below r1 change; plain texts and confidences stay as they were.
    {"propagate a region's text",
     [](LayoutEditWorked& s) {
         s.Select(Qt::Key_F6, {QPoint(300, 260)});
         s.Prompts().ExpectMessage(PromptAnswer::Yes);
         s.Command(33264);
     },
     {Line("+   text x"), Line("+   text y"), Line("+   text xy"), Line("+   text z"),
      Line("+   text xy z"), Line("+   text q"), Line("+   text q"), Line("-   text b"),
      Line("-   text ab"), Line("-   text c"), Line("-   text d"), Line("-   text d")},
     {Line("PcGts/Page/TextRegion/TextLine/Word/Glyph/TextEquiv conf=\"0.50000\""),
      Line("PcGts/Page/TextRegion/TextLine/Word/Glyph/TextEquiv/PlainText "), Line("  text a"),
      Line("PcGts/Page/TextRegion/TextLine/Word/Glyph/TextEquiv/Unicode "), Line("  text x")}},
    // r3 keeps its place in the reading order and its relation.
    {"bounding box of a slanted region",
     [](LayoutEditWorked& s) {
         s.Select(Qt::Key_F6, {QPoint(400, 380)});
         s.Prompts().ExpectMessage(PromptAnswer::Yes);
         s.Command(33142);
     },
     {Line("+ PcGts/Page/ImageRegion/Coords points=\"20,350 480,350 480,650 20,650\""),
      Line("- PcGts/Page/ImageRegion/Coords points=\"20,350 480,350 480,650 60,650\"")},
     {}},
};

class LayoutEditOnWorkedPage : public LayoutEditWorked, public ::testing::WithParamInterface<Op>
{
};

TEST_P(LayoutEditOnWorkedPage, ChangesOnlyWhatItSaysAndUndoesToTheSavedPage)
{
    const Op& op = GetParam();
    ASSERT_NE(OpenWorkedPage(), nullptr);
    ExpectStepChangesOnly([this] { return Saved(); }, [&] { op.run(*this); },
                          QStringLiteral("LayoutEdit_")
                              + TestSupport::CamelCaseName(op.name).c_str(),
                          op.difference, op.order);
}

INSTANTIATE_TEST_SUITE_P(Commands, LayoutEditOnWorkedPage, ::testing::ValuesIn(OPS),
                         [](const ::testing::TestParamInfo<Op>& info) {
                             return TestSupport::CamelCaseName(info.param.name);
                         });

// Text typed for the selected line and not applied yet is the text that goes down to its words
// and glyphs: the user is asked to apply it first. Cancel changes nothing and keeps the typing.
TEST_F(LayoutEditWorked, PropagationHandsDownTheTextTypedForTheLine)
{
    Window()->show();
    ASSERT_NE(OpenWorkedPage(), nullptr);
    const QStringList read = Saved();
    QPlainTextEdit* box = TypeText(Qt::Key_F7, QPoint(430, 60), QStringLiteral("pq r"));
    ASSERT_NE(box, nullptr);

    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    m_Prompts.ExpectMessage(PromptAnswer::Cancel);
    Command(33264);
    ASSERT_EQ(m_Prompts.Asked().back().text, QStringLiteral("Apply text changes?"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("pq r"));
    EXPECT_FALSE(Document()->IsModified());

    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    Command(33264);
    const QStringList after = Saved();
    EXPECT_EQ(TestSupport::LineDifference(after, read),
              (QStringList{Line("+   text p"), Line("+   text q"), Line("+   text pq"),
                           Line("+   text r"), Line("+   text pq r"), Line("-   text b"),
                           Line("-   text ab"), Line("-   text c")}));
    // The typing and the propagation are a step each.
    Key(Qt::Key_Z, Qt::ControlModifier);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(TestSupport::LineDifference(Saved(), read), QStringList());
}

// A text line made of one word takes the text typed for that word.
TEST_F(LayoutEditWorked, ALineMadeOfAWordTakesTheTextTypedForIt)
{
    Window()->show();
    ASSERT_NE(OpenWorkedPage(), nullptr);
    const QStringList read = Saved();
    ASSERT_NE(TypeText(Qt::Key_F8, QPoint(300, 45), QStringLiteral("zz")), nullptr);
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    Command(33212);
    WaitIdle();
    EXPECT_TRUE(m_Prompts.AllAnswered());
    const QStringList after = Saved();
    // w2 and its new line both read "zz"; l1 keeps only w1.
    EXPECT_EQ(after.count(Line("  text zz")), 2);
    EXPECT_FALSE(after.contains(Line("  text c")));
}

} // namespace

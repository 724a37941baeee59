// The text operations through their actions in the main window, on a page whose objects carry the
// user's text at every level with confidences, plain texts and attributes: each changes only the
// texts (or the place) it is asked to change, its undo saves the file as it was saved before and
// its redo as the operation saved it.

#include "DocumentFixture.h"
#include "support/CaseNames.h"
#include "support/PageLines.h"
#include "support/Screens.h"

#include "layout/DocumentLayout.h"
#include "layout/Region.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

using namespace Ostrel;

namespace {

class TextOperations;

struct TextCase
{
    const char* name;
    // Selects the objects, scripts the answers and triggers the command.
    std::function<void(TextOperations&)> operate;
    // The lines the saved page gains ("+ ") and loses ("- "); empty: the same lines in another
    // order.
    QStringList difference;
};

void PrintTo(const TextCase& textCase, std::ostream* out)
{
    *out << textCase.name;
}

class TextOperations : public DocumentFixture, public ::testing::WithParamInterface<TextCase>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartApp());
        InstallToolWindows();
    }

    static QString Equiv(const char* conf, const QString& plain, const QString& unicode)
    {
        return QStringLiteral(
                   "<TextEquiv conf=\"%1\"><PlainText>%2</PlainText><Unicode>%3</Unicode>"
                   "</TextEquiv>")
            .arg(QLatin1String(conf), plain, unicode);
    }

    // Image 1000 x 700. Text region r1 with a text of two lines, a surrogate pair, combining and
    // private-use characters, holding l1 (a baseline; words w1 of glyphs g1 and g2, and w2) and
    // l2 without words; right-to-left region r2 holding l3 (words w3 on the right, w4 on the
    // left) and l4, which lies in r1. Texts that differ from their parents' at every level, most
    // with a confidence and a plain text; a reading order of r1 and r2.
    CDocumentView* OpenTextPage()
    {
        const QString body =
            QStringLiteral("<ReadingOrder><OrderedGroup id=\"g0\">"
                           "<RegionRefIndexed index=\"0\" regionRef=\"r1\"/>"
                           "<RegionRefIndexed index=\"1\" regionRef=\"r2\"/>"
                           "</OrderedGroup></ReadingOrder>")
            + QStringLiteral("<TextRegion id=\"r1\" custom=\"c1\">") + Box(20, 20, 480, 300)
            + QStringLiteral("<TextLine id=\"l1\" custom=\"cl1\" primaryLanguage=\"German\">")
            + Box(30, 30, 470, 100) + QStringLiteral("<Baseline points=\"30,88 470,88\"/>")
            + QStringLiteral("<Word id=\"w1\" custom=\"cw1\">") + Box(36, 38, 204, 92)
            + QStringLiteral("<Glyph id=\"g1\">") + Box(40, 40, 110, 90)
            + Equiv("0.25", QStringLiteral("p"), QStringLiteral("q"))
            + QStringLiteral("</Glyph><Glyph id=\"g2\">") + Box(120, 40, 200, 90)
            + Equiv("0.5", QStringLiteral("pp"), QStringLiteral("r")) + QStringLiteral("</Glyph>")
            + Equiv("0.75", QStringLiteral("wp"), QStringLiteral("qr"))
            + QStringLiteral("</Word><Word id=\"w2\">") + Box(260, 40, 400, 90)
            + Equiv("0.125", QStringLiteral("wq"), QStringLiteral("s")) + QStringLiteral("</Word>")
            + Equiv("0.625", QStringLiteral("lp"), QStringLiteral("qr s"))
            + QStringLiteral("</TextLine>") + QStringLiteral("<TextLine id=\"l2\">")
            + Box(30, 150, 470, 220) + Equiv("0.375", QStringLiteral("l2p"), QStringLiteral("t"))
            + QStringLiteral("<TextStyle fontSize=\"12.5\"/></TextLine>")
            + Equiv("0.875", QStringLiteral("rp"),
                    QStringLiteral("\U0001D504\u00E9 a\u0301&#10;\u05D0\uE000"))
            + QStringLiteral("</TextRegion>")
            + QStringLiteral("<TextRegion id=\"r2\" readingDirection=\"right-to-left\">")
            + Box(520, 20, 980, 300) + QStringLiteral("<TextLine id=\"l3\">")
            + Box(530, 30, 970, 100) + QStringLiteral("<Word id=\"w3\">") + Box(760, 40, 960, 90)
            + TextEquiv(QStringLiteral("\u05D0\u05D1")) + QStringLiteral("</Word><Word id=\"w4\">")
            + Box(540, 40, 740, 90) + TextEquiv(QStringLiteral("\u05D2\u05D3"))
            + QStringLiteral("</Word>") + TextEquiv(QStringLiteral("\u05D0\u05D1 \u05D2\u05D3"))
            + QStringLiteral("</TextLine>")
            // A line that lies in r1.
            + QStringLiteral("<TextLine id=\"l4\" custom=\"cl4\">") + Box(40, 240, 460, 290)
            + QStringLiteral("<Baseline points=\"40,280 460,280\"/>")
            + QStringLiteral("<Word id=\"w5\">") + Box(50, 245, 200, 285)
            + Equiv("0.0625", QStringLiteral("w5p"), QStringLiteral("u"))
            + QStringLiteral("</Word>")
            + Equiv("0.4375", QStringLiteral("l4p"), QStringLiteral("u"))
            + QStringLiteral("<TextStyle bold=\"true\"/></TextLine>")
            + TextEquiv(QStringLiteral("x")) + QStringLiteral("</TextRegion>");
        CDocumentView* view = OpenPage(QStringLiteral("page"), 1000, 700, body,
                                       {QRect(QPoint(45, 45), QPoint(105, 85))});
        return view ? ShownForEditing(view) : nullptr;
    }

public:
    // The page saved with Ctrl+S, as its lines.
    QStringList SaveAndRead()
    {
        Document()->SetModifiedFlag(true);
        Key(Qt::Key_S, Qt::ControlModifier);
        return Saved();
    }

    TestSupport::ScriptedPromptService& Prompts() { return m_Prompts; }
    // Presses the named button of the next modal dialog once it shows.
    void PressInNextDialog(const char* button)
    {
        m_DialogTimer.disconnect();
        QObject::connect(&m_DialogTimer, &QTimer::timeout, [this, button] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            m_DialogTimer.stop();
            auto* pressed = dialog->findChild<QPushButton*>(QLatin1String(button));
            ASSERT_NE(pressed, nullptr);
            QTest::mouseClick(pressed, Qt::LeftButton);
        });
        m_DialogTimer.start(10);
    }

protected:
    QTimer m_DialogTimer;
};

QString Text(const QString& text)
{
    return QStringLiteral("  text ") + text;
}

const TextCase CASES[] = {
    // The line takes its share of the region's text and each word and glyph its share of that;
    // a line without words keeps the rest. Nothing else changes: no confidence, no plain text.
    {"propagate a region's text",
     [](TextOperations& t) {
         t.Select(Qt::Key_F6, {QPoint(300, 120)});
         t.Prompts().ExpectMessage(PromptAnswer::Yes);
         t.Command(33264);
     },
     {QStringLiteral("+ ") + Text(QStringLiteral("\U0001D504")),
      QStringLiteral("+ ") + Text(QStringLiteral("\u00E9")),
      QStringLiteral("+ ") + Text(QStringLiteral("\U0001D504\u00E9")),
      QStringLiteral("+ ") + Text(QStringLiteral("a\u0301")),
      QStringLiteral("+ ") + Text(QStringLiteral("\U0001D504\u00E9 a\u0301")),
      QStringLiteral("+ ") + Text(QStringLiteral("\u05D0\uE000")),
      QStringLiteral("- ") + Text(QStringLiteral("q")),
      QStringLiteral("- ") + Text(QStringLiteral("r")),
      QStringLiteral("- ") + Text(QStringLiteral("qr")),
      QStringLiteral("- ") + Text(QStringLiteral("s")),
      QStringLiteral("- ") + Text(QStringLiteral("qr s")),
      QStringLiteral("- ") + Text(QStringLiteral("t"))}},
    // l4 lies in r1: it moves there whole, with its id, baseline, style, texts and words.
    {"reassign a line to the region it lies in",
     [](TextOperations& t) {
         t.Select(Qt::Key_F7, {QPoint(400, 265)});
         t.Prompts().ExpectMessage(PromptAnswer::Yes);
         t.Prompts().ExpectMessage(); // the number of reassigned objects
         t.Command(33140);
         t.WaitIdle();
         CRegion* line =
             t.Document()->GetDocumentLayout()->FindRegion(CRegion::TYPE_TEXT_LINE, "l4");
         ASSERT_NE(line, nullptr);
         EXPECT_EQ(line->GetParent()->GetId(), QStringLiteral("r1"));
     },
     {}},
    // r2 reads right to left: the right word comes first, keeps its id and takes the left one's
    // text after its own.
    {"merge the words of a right-to-left line",
     [](TextOperations& t) {
         t.Select(Qt::Key_F8, {QPoint(850, 60), QPoint(600, 60)});
         t.Command(33238);
         t.WaitIdle();
     },
     {QStringLiteral("+ PcGts/Page/TextRegion/TextLine/Word/Coords points=\"540,40 960,40 960,90 "
                     "540,90\""),
      QStringLiteral("+ ") + Text(QStringLiteral("\u05D0\u05D1\u05D2\u05D3")),
      QStringLiteral("- PcGts/Page/TextRegion/TextLine/Word/Coords points=\"760,40 960,40 960,90 "
                     "760,90\""),
      QStringLiteral("- ") + Text(QStringLiteral("\u05D0\u05D1")),
      QStringLiteral("- PcGts/Page/TextRegion/TextLine/Word id=\"w4\""),
      QStringLiteral("- PcGts/Page/TextRegion/TextLine/Word/Coords points=\"540,40 740,40 740,90 "
                     "540,90\""),
      QStringLiteral("- ") + Text(QStringLiteral("\u05D2\u05D3"))}},
    // The left glyph takes both texts (shown for checking, confirmed unchanged) and keeps its
    // own confidence and plain text; the right one goes with its own.
    {"merge two glyphs",
     [](TextOperations& t) {
         t.Select(Qt::Key_F9, {QPoint(60, 60), QPoint(150, 60)});
         t.PressInNextDialog("ok");
         t.Command(33239);
         t.WaitIdle();
     },
     {QStringLiteral("+ PcGts/Page/TextRegion/TextLine/Word/Glyph/Coords points=\"40,40 200,40 "
                     "200,90 40,90\""),
      QStringLiteral("- PcGts/Page/TextRegion/TextLine/Word/Glyph/Coords points=\"40,40 110,40 "
                     "110,90 40,90\""),
      QStringLiteral("- ") + Text(QStringLiteral("q")),
      QStringLiteral("- PcGts/Page/TextRegion/TextLine/Word/Glyph id=\"g2\""),
      QStringLiteral("- PcGts/Page/TextRegion/TextLine/Word/Glyph/Coords points=\"120,40 200,40 "
                     "200,90 120,90\""),
      QStringLiteral("- PcGts/Page/TextRegion/TextLine/Word/Glyph/TextEquiv conf=\"0.50000\""),
      QStringLiteral("- ") + Text(QStringLiteral("pp")),
      QStringLiteral("- ") + Text(QStringLiteral("r"))}},
};

std::string CaseName(const ::testing::TestParamInfo<TextCase>& info)
{
    return TestSupport::CamelCaseName(info.param.name);
}

} // namespace

TEST_P(TextOperations, ChangesOnlyWhatItIsAskedToAndUndoesToTheSavedPage)
{
    const TextCase& textCase = GetParam();
    ASSERT_NE(OpenTextPage(), nullptr);
    // The windows that follow the selection are open, as a user keeps them.
    Key(Qt::Key_F10);
    Key(Qt::Key_F11);
    Key(Qt::Key_F12);
    const QStringList before = SaveAndRead();
    textCase.operate(*this);
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(m_Prompts.AllAnswered());
    EXPECT_FALSE(m_DialogTimer.isActive());
    TestSupport::SaveGrab(Window(), QStringLiteral("TextOperations_")
                                        + QString::fromStdString(CaseName({textCase, 0})));
    const QStringList after = SaveAndRead();
    const QStringList difference = TestSupport::LineDifference(after, before);
    if (textCase.difference.isEmpty())
        EXPECT_EQ(difference, QStringList{QStringLiteral("same lines in another order")});
    else
        EXPECT_EQ(difference, textCase.difference);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(TestSupport::LineDifference(SaveAndRead(), before), QStringList());
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(TestSupport::LineDifference(SaveAndRead(), after), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Operations, TextOperations, ::testing::ValuesIn(CASES), CaseName);

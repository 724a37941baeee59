// The line and word detection tools used through the main window on a page of the user's work
// (lines, words and glyphs with text, a table whose cells hold text, a reading order with a group,
// a layer and relations): a click in a text region replaces its lines or words in one undo step
// that gives back the page exactly, its redo the result; the table's cells are not touched, a
// click on them does nothing, and once undone a save writes back the file that was read.

#include "DocumentFixture.h"
#include "support/Screens.h"

#include "document/undo/OperationHistory.h"

#include <QRegularExpression>

#include "layout/DocumentLayout.h"
#include <ostream>
#include <string>

using namespace Ostrel;

namespace {

struct DetectionCase
{
    const char* name;
    Qt::Key level;
    int tool;
    const char* question;
};

void PrintTo(const DetectionCase& detection, std::ostream* out)
{
    *out << detection.name;
}

class DetectionTools : public DocumentFixture, public ::testing::WithParamInterface<DetectionCase>
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartApp()); }

    // Image 1000 x 700 with ink under the words of r1 and of the first cell.
    CDocumentView* OpenWorkedPage()
    {
        const QString body =
            QStringLiteral("<ReadingOrder><OrderedGroup id=\"ro0\" caption=\"Main\">"
                           "<RegionRefIndexed index=\"0\" regionRef=\"r1\"/>"
                           "<OrderedGroupIndexed id=\"ro1\" index=\"1\">"
                           "<RegionRefIndexed index=\"0\" regionRef=\"c1\"/>"
                           "<RegionRefIndexed index=\"1\" regionRef=\"c2\"/>"
                           "</OrderedGroupIndexed></OrderedGroup></ReadingOrder>"
                           "<Layers><Layer id=\"lay1\" zIndex=\"1\"><RegionRef regionRef=\"r1\"/>"
                           "<RegionRef regionRef=\"t1\"/></Layer></Layers>"
                           "<Relations><Relation id=\"rel1\" type=\"link\">"
                           "<RegionRef regionRef=\"r1\"/><RegionRef regionRef=\"c1\"/></Relation>"
                           "<Relation id=\"rel2\" type=\"join\">"
                           "<RegionRef regionRef=\"w1\"/><RegionRef regionRef=\"cw1\"/></Relation>"
                           "</Relations>")
            + QStringLiteral("<TextRegion id=\"r1\" custom=\"mine\">") + Box(20, 20, 480, 300)
            + WorkedTextLines() + QStringLiteral("</TextRegion>")
            + QStringLiteral("<TableRegion id=\"t1\">") + Box(520, 20, 980, 650)
            + QStringLiteral("<TextRegion id=\"c1\">") + Box(530, 30, 970, 300)
            + QStringLiteral("<TextLine id=\"cl1\">") + Box(540, 40, 960, 100)
            + QStringLiteral("<Word id=\"cw1\">") + Box(545, 45, 700, 95) + TextEquiv("e")
            + QStringLiteral("</Word>") + TextEquiv("e") + QStringLiteral("</TextLine>")
            + TextEquiv("e") + QStringLiteral("</TextRegion><TextRegion id=\"c2\">")
            + Box(530, 320, 970, 640) + TextEquiv("f")
            + QStringLiteral("</TextRegion></TableRegion>");
        std::vector<QRect> ink = WORKED_LINES_INK;
        ink.insert(ink.end(), {QRect(QPoint(545, 45), QPoint(595, 85)),
                               QRect(QPoint(625, 45), QPoint(695, 85))});
        CDocumentView* view = OpenPage(QStringLiteral("page"), 1000, 700, body, ink);
        return view ? ShownForEditing(view) : nullptr;
    }

    // The lines of the saved file that belong to the table.
    QStringList SavedTable() const
    {
        return Saved().filter(QRegularExpression(QStringLiteral("^PcGts/Page/TableRegion")));
    }
};

const DetectionCase DETECTIONS[] = {
    {"lines", Qt::Key_F7, 33390,
     "This will overwrite the existing lines of the region.\nContinue?"},
    {"words", Qt::Key_F8, 33391,
     "This will overwrite the existing words of the line(s).\nContinue?"},
};

} // namespace

TEST_P(DetectionTools, ReplaceTheClickedRegionsObjectsInOneStepAndLeaveTheCellsAlone)
{
    const DetectionCase& c = GetParam();
    ASSERT_NE(OpenWorkedPage(), nullptr);
    const QStringList read = Saved();
    // The windows that follow the layout are open, as a user keeps them.
    Key(Qt::Key_F10);
    Key(Qt::Key_F11);
    Key(Qt::Key_F12);
    Key(c.level);
    Command(c.tool);
    const std::string before = Page();

    // The cells lie in a table, which the tools do not segment.
    ClickAt(700, 200);
    WaitIdle();
    EXPECT_EQ(Page(), before);
    EXPECT_EQ(Document()->GetOperationHistory()->GetSize(), 0);

    m_Prompts.ExpectMessage(PromptAnswer::Ok);
    ClickAt(300, 260);
    WaitIdle();
    ASSERT_TRUE(m_Prompts.AllAnswered());
    EXPECT_EQ(m_Prompts.Asked().back().text, QLatin1String(c.question));
    TestSupport::SaveGrab(Window(), QStringLiteral("DetectionTools_") + c.name);
    const std::string after = Page();
    EXPECT_NE(after, before);
    EXPECT_EQ(Document()->GetOperationHistory()->GetSize(), 1);
    for (int round = 0; round < 2; ++round) {
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Page(), before) << "after undo " << round;
        Key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(Page(), after) << "after redo " << round;
    }

    // Saved with the result, the table is the one that was read.
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(Document()->IsModified());
    const QStringList readTable =
        read.filter(QRegularExpression(QStringLiteral("^PcGts/Page/TableRegion")));
    ASSERT_FALSE(readTable.isEmpty());
    EXPECT_EQ(SavedTable(), readTable);

    // Undone and saved again, the file is the one that was read.
    Key(Qt::Key_Z, Qt::ControlModifier);
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Saved(), read);
}

INSTANTIATE_TEST_SUITE_P(Tools, DetectionTools, ::testing::ValuesIn(DETECTIONS),
                         [](const ::testing::TestParamInfo<DetectionCase>& info) {
                             return std::string(info.param.name);
                         });

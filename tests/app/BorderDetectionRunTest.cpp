// "Detect Border" through the main window on pages that hold the user's work (a drawn border and
// print space, regions with text, a reading order and a layer) and on odd images (blank, all
// ink, ink touching the edges, one pixel high or wide, tiny, huge): the run replaces only the
// border, in one step whose undo gives back the page exactly and whose redo the result; a run that
// finds no border leaves the page as it was and unmodified; once undone a save writes back the
// file that was read.

#include "DocumentFixture.h"
#include "support/CaseNames.h"
#include "support/Screens.h"

#include "document/undo/OperationHistory.h"
#include "layout/DocumentLayout.h"

#include <QRegularExpression>

#include <algorithm>
#include <string>
#include <vector>

using namespace Ostrel;

namespace {

const int DETECT_BORDER = 32811;

struct ImageCase
{
    const char* name;
    int width;
    int height;
    std::vector<QRect> ink;
    // Whether a border is found; otherwise the run leaves the page as it was.
    bool found;
};

std::string WithoutBorder(const std::string& page)
{
    return QString::fromStdString(page)
        .remove(QRegularExpression(QStringLiteral("<Border>\\n[^\\n]*\\n</Border>\\n?")))
        .toStdString();
}

class BorderDetectionRun : public DocumentFixture, public ::testing::WithParamInterface<ImageCase>
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartApp()); }

    CDocumentView* OpenWorkedPage(const ImageCase& image)
    {
        const int w = image.width;
        const int h = image.height;
        // The objects of a page read with an image too small for them stay where they are.
        const int pw = std::max(w, 100);
        const int ph = std::max(h, 100);
        if (pw != w || ph != h)
            m_Prompts.ExpectMessage(); // "Polygon out of bounds"
        const auto box = [](int x1, int y1, int x2, int y2) { return Box(x1, y1, x2, y2); };
        const QString body =
            QStringLiteral("<Border>") + box(2, 3, pw - 4, ph - 2) + QStringLiteral("</Border>")
            + QStringLiteral("<PrintSpace>") + box(5, 6, pw - 7, ph - 5)
            + QStringLiteral("</PrintSpace>")
            + QStringLiteral("<ReadingOrder><OrderedGroup id=\"g0\" caption=\"Main\">"
                             "<RegionRefIndexed index=\"0\" regionRef=\"r1\"/>"
                             "</OrderedGroup></ReadingOrder>"
                             "<Layers><Layer id=\"lay1\" zIndex=\"1\"><RegionRef regionRef=\"r1\"/>"
                             "</Layer></Layers>")
            + QStringLiteral("<TextRegion id=\"r1\" custom=\"mine\">") + box(10, 10, 60, 40)
            + QStringLiteral("<TextLine id=\"l1\">") + box(12, 12, 58, 30) + TextEquiv("ab")
            + QStringLiteral("</TextLine>") + TextEquiv("ab") + QStringLiteral("</TextRegion>");
        CDocumentView* view = OpenPage(QStringLiteral("page"), w, h, body, image.ink);
        return view ? ShownForEditing(view) : nullptr;
    }
};

// An empty ink block leaves the image blank.
const ImageCase IMAGES[] = {
    {"page with ink", 400, 300, {QRect(QPoint(100, 100), QPoint(300, 200))}, true},
    {"blank", 400, 300, {QRect()}, false},
    {"all ink", 200, 150, {QRect(QPoint(0, 0), QPoint(199, 149))}, false},
    {"ink touching the edges",
     300,
     200,
     {QRect(QPoint(0, 0), QPoint(299, 3)), QRect(QPoint(0, 0), QPoint(3, 199)),
      QRect(QPoint(296, 0), QPoint(299, 199)), QRect(QPoint(0, 196), QPoint(299, 199))},
     true},
    {"one pixel high", 300, 1, {QRect(QPoint(5, 0), QPoint(20, 0))}, false},
    {"one pixel wide", 1, 300, {QRect(QPoint(0, 5), QPoint(0, 20))}, false},
    {"one pixel", 1, 1, {QRect(QPoint(0, 0), QPoint(0, 0))}, false},
    {"tiny", 3, 2, {QRect(QPoint(1, 1), QPoint(1, 1))}, false},
    {"huge", 9000, 7000, {QRect(QPoint(1000, 1000), QPoint(1200, 1100))}, true},
};

std::string CaseName(const ::testing::TestParamInfo<ImageCase>& info)
{
    return TestSupport::CamelCaseName(info.param.name);
}

} // namespace

TEST_P(BorderDetectionRun, ReplacesOnlyTheBorderInOneStepThatUndoesToTheFileRead)
{
    ASSERT_NE(OpenWorkedPage(GetParam()), nullptr);
    const QStringList read = Saved();
    const std::string before = Page();
    COperationHistory* history = Document()->GetOperationHistory();
    const int steps = history->GetSize();

    Command(DETECT_BORDER);
    WaitIdle(60000);
    EXPECT_TRUE(m_Prompts.AllAnswered());
    TestSupport::SaveGrab(Window(), QStringLiteral("BorderDetectionRun_")
                                        + QString::fromStdString(CaseName({GetParam(), 0})));
    const std::string after = Page();
    EXPECT_EQ(WithoutBorder(after), WithoutBorder(before));
    if (GetParam().found) {
        EXPECT_NE(after, before);
        ASSERT_EQ(history->GetSize(), steps + 1);
        EXPECT_TRUE(Document()->IsModified());
        for (int round = 0; round < 2; ++round) {
            Key(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(Page(), before) << "undo " << round;
            EXPECT_FALSE(Document()->IsModified());
            Key(Qt::Key_Y, Qt::ControlModifier);
            EXPECT_EQ(Page(), after) << "redo " << round;
        }
        Key(Qt::Key_Z, Qt::ControlModifier);
    } else {
        // The user's border comes back whole, with nothing to undo.
        EXPECT_EQ(after, before);
        EXPECT_EQ(history->GetSize(), steps);
        EXPECT_FALSE(Document()->IsModified());
    }
    Document()->SetModifiedFlag(true);
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Saved(), read);
}

INSTANTIATE_TEST_SUITE_P(Images, BorderDetectionRun, ::testing::ValuesIn(IMAGES), CaseName);

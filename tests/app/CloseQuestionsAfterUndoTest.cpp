// The questions before closing once the oldest steps have left the undo history: a 2010 page with
// its black-and-white TIFF, more text lines deleted one by one than the history keeps, saves
// before or after, undone as far as the history goes. Only what a step changed since its save is
// asked about, also when that step has left the history, and the scan is never written over
// when nothing touched it.

#include "DocumentFixture.h"

#include "document/undo/OperationHistory.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "view/ImageTools.h"

#include <QFile>

using namespace Ostrel;

namespace {

constexpr int UNDO_DEPTH_SETTING = 105;
constexpr int LINE_PITCH = 8;

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class CloseQuestionsAfterUndo : public DocumentFixture
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartApp()); }

    // name.xml of PAGE 2010-03-19 with its border, ink outside the border (which erasing the
    // border removes) and one text region of lines text lines, and name.tif of one bit per pixel.
    QString WriteLinesPage(const QString& name, int lines)
    {
        const int height = 40 + lines * LINE_PITCH;
        WriteBiLevelImage(name + QStringLiteral(".tif"), 400, height,
                          {QRect(2, 2, 4, 4), QRect(40, 25, 300, 4)});
        QString body =
            QStringLiteral("<Border>%1</Border><TextRegion id=\"r1\">%2")
                .arg(OldCoords({{10, 10}, {390, 10}, {390, height - 10}, {10, height - 10}}),
                     OldCoords({{20, 20}, {380, 20}, {380, height - 20}, {20, height - 20}}));
        for (int i = 0; i < lines; ++i) {
            const int top = 20 + i * LINE_PITCH + 1;
            body += QStringLiteral("<TextLine id=\"l%1\">%2</TextLine>")
                        .arg(i)
                        .arg(OldCoords({{30, top}, {370, top}, {370, top + 5}, {30, top + 5}}));
        }
        body += QStringLiteral("</TextRegion>");
        return WriteOldPage(name + QStringLiteral(".xml"), QStringLiteral("2010-03-19"),
                            name + QStringLiteral(".tif"), 400, height, body);
    }
    // Deletes the region's text lines one by one with the Delete key, the first line first.
    void DeleteLines(int count)
    {
        Key(Qt::Key_F7);
        for (int i = 0; i < count; ++i) {
            CLayoutRegion* region = Document()->GetDocumentLayout()->GetRegion(0);
            ASSERT_GT(TextRegionInfoOf(region)->GetTextLineCount(), 0);
            ActiveView()->SelectAll(false);
            ActiveView()->SetObjectSelected(TextRegionInfoOf(region)->GetTextLine(0), true);
            m_Prompts.ExpectDeleteChoice(1);
            Key(Qt::Key_Delete);
        }
    }
};

// (undo depth 1, 10, 100) x (steps of the layout only, or a step of the image before them) x
// (saved before, after, never) -> the questions asked on closing, each answered No.
TEST_F(CloseQuestionsAfterUndo, OnlyWhatAStepChangedSinceItsSaveIsAskedAbout)
{
    struct Row
    {
        const char* name;
        bool eraseBorder;       // an image step before the deletions
        bool saveImageAfterIt;  // the image saved as a new file right after that step
        bool saveAfterDeleting; // the layout saved after the deletions, before the undos
        bool saveAfterUndoing;  // the layout saved after undoing as far as possible
        bool askLayout;
        bool askImage;
    };
    const Row rows[] = {
        {"deleted, saved, undone, saved", false, false, true, true, false, false},
        {"deleted, saved, undone", false, false, true, false, true, false},
        {"deleted and undone, never saved", false, false, false, false, true, false},
        {"border erased, deleted, saved, undone, saved", true, false, true, true, false, true},
        {"border erased and saved, deleted, undone, saved", true, true, false, true, false, false},
        {"border erased and saved, deleted, undone", true, true, false, false, true, false},
    };
    int made = 0;
    for (const int depth : {1, 10, 100})
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string("depth ") + std::to_string(depth) + ": " + row.name);
            m_Frame->SetIntGuiParam(UNDO_DEPTH_SETTING, depth);
            const QString name = QStringLiteral("page%1").arg(++made);
            const int lines = depth + 5;
            const QString page = WriteLinesPage(name, lines);
            const QString scan = Path(name + QStringLiteral(".tif"));
            const QByteArray scanBytes = Read(scan);
            m_Prompts.ExpectMessage(); // converted to the written version when saved
            m_Prompts.ExpectChoice(0); // continue without a colour image
            ASSERT_TRUE(m_App->OpenLayoutDocument(CUniString(page)));
            ASSERT_TRUE(WaitReady(ActiveView()));
            ShownForEditing(ActiveView());
            CQuilloraDoc* document = Document();
            ASSERT_EQ(document->GetOperationHistory()->GetLimit(), depth);
            const QByteArray pageBytes = Read(page);

            if (row.eraseBorder) {
                ASSERT_NO_FATAL_FAILURE(Command(CImageTools::ERASE_BORDER));
                WaitIdle();
                ASSERT_TRUE(document->IsBiLevelImageModified());
            }
            if (row.saveImageAfterIt) {
                m_Prompts.ExpectSaveFile(Path(name + QStringLiteral("_B")));
                ASSERT_NO_FATAL_FAILURE(Command(CImageTools::SAVE_BILEVEL_IMAGE));
                ASSERT_FALSE(document->IsBiLevelImageModified());
            }
            ASSERT_NO_FATAL_FAILURE(DeleteLines(lines));
            ASSERT_EQ(document->GetOperationHistory()->GetSize(), depth);
            if (row.saveAfterDeleting)
                Key(Qt::Key_S, Qt::ControlModifier);
            int undone = 0;
            while (document->IsUndoAllowed() && undone <= depth) {
                Key(Qt::Key_Z, Qt::ControlModifier);
                ++undone;
            }
            EXPECT_EQ(undone, depth);
            EXPECT_EQ(
                TextRegionInfoOf(document->GetDocumentLayout()->GetRegion(0))->GetTextLineCount(),
                depth);
            if (row.saveAfterUndoing)
                Key(Qt::Key_S, Qt::ControlModifier);
            EXPECT_EQ(document->IsModified(), row.askLayout);
            EXPECT_EQ(document->IsBiLevelImageModified(), row.askImage);

            QStringList expected;
            if (row.askLayout)
                expected << name + QStringLiteral(".xml");
            if (row.askImage)
                expected << QStringLiteral("black-and-white image of document ") + name
                                + QStringLiteral(".xml");
            for (int i = 0; i < expected.size(); ++i)
                m_Prompts.ExpectMessage(PromptAnswer::No);
            const std::size_t before = m_Prompts.Asked().size();
            if (made == 1)
                TestSupport::SaveGrab(Window(), QStringLiteral("CloseQuestionsAfterUndo_Undone"));
            ActiveChild()->close();
            ASSERT_TRUE(QTest::qWaitFor([this] { return WindowCount() == 0; }, 5000));
            EXPECT_EQ(m_Prompts.SaveQuestionsSince(before), expected);
            EXPECT_TRUE(m_Prompts.AllAnswered());
            // The scan is never written over; the page only by the saves asked for.
            EXPECT_EQ(Read(scan), scanBytes);
            if (!row.saveAfterDeleting && !row.saveAfterUndoing)
                EXPECT_EQ(Read(page), pageBytes);
        }
}

// The program's view dialogs opened from a real view: the glyph question of a merge of glyphs,
// which the view shows modally while the merge is taken over, and the outline settings.

#include "view/ToolFixture.h"

#include "dialogs/document/ViewOptionsDialog.h"
#include "dialogs/objects/GlyphPropertiesDialog.h"
#include "dialogs/objects/ViewDialogService.h"
#include "layout/Glyph.h"
#include "layout/RegionIdentifier.h"
#include "support/Screens.h"
#include "view/SelectionHandler.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace Ostrel;

namespace {

// A view with the program's dialogs.
class DialogsOnView : public ToolFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, then its dialog pointer is aimed at this fixture's own
        // service, so views opened later in the test get the real dialogs.
        ToolFixture::SetUp();
        m_ViewDialogs = &m_Dialogs;
    }

    CViewDialogService m_Dialogs;
};

class GlyphMergeOnView : public DialogsOnView
{
protected:
    // A glyph box 30 wide and 40 high, from y 10 to 50. Left edges 10 and 60 give x 10 to 40 and
    // 60 to 90, so the two glyphs of the test stay apart. The three values go into one arg call,
    // which replaces them in a single pass, so a percent sign in the text is not read as a place
    // marker.
    static QString Glyph(const char* id, int left, const char* text)
    {
        return QStringLiteral("<Glyph id=\"%1\">%2<TextEquiv><Unicode>%3</Unicode></TextEquiv>"
                              "</Glyph>")
            .arg(QLatin1String(id),
                 Coords({{left, 10}, {left + 30, 10}, {left + 30, 50}, {left, 50}}),
                 QLatin1String(text));
    }
};

} // namespace

TEST_F(GlyphMergeOnView, TheMKeyMergesAndTheGlyphDialogsAnswerIsWrittenIntoTheGlyph)
{
    const QString box = Coords({{0, 0}, {399, 0}, {399, 299}, {0, 299}});
    CDocumentView* view =
        Open(QStringLiteral("<TextRegion id=\"r\">%1<TextLine id=\"l\">%1<Word id=\"w\">%1%2%3"
                            "</Word></TextLine></TextRegion>\n")
                 .arg(box, Glyph("g1", 10, "a"), Glyph("g2", 60, "b")));
    ASSERT_NE(view, nullptr);
    CDocumentLayout* layout = Layout(view);
    // The merge keeps this glyph, and its symbol and ligature state is read afterwards, which
    // needs the CGlyph type. The second one is only selected and must not be touched once it is
    // merged away.
    auto* first = dynamic_cast<CGlyph*>(layout->FindRegion(CRegion::TYPE_GLYPH, CUniString("g1")));
    CRegion* second = layout->FindRegion(CRegion::TYPE_GLYPH, CUniString("g2"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    view->SetDisplayMode(CDisplayMode::GLYPHS);
    for (CRegion* glyph : {static_cast<CRegion*>(first), second})
        view->GetSelectionHandler().Select(CRegionIdentifier(glyph), true, true);

    // The dialog opens from the take-over; it is answered once it shows.
    QTimer answer;
    // Set only inside the timer's handler. Without the check at the end, a merge that opened no
    // dialog would skip the expectations in there unnoticed.
    bool asked = false;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CGlyphPropertiesDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before the grab and the clicks, so that no further tick can answer the same
        // dialog twice.
        answer.stop();
        asked = true;
        EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("text"))->text(),
                  QStringLiteral("ab"));
        TestSupport::SaveGrab(dialog, QStringLiteral("GlyphMergeOnView"));
        // The symbol box goes from the third state to unticked.
        auto* symbol = dialog->findChild<QCheckBox*>(QStringLiteral("symbol"));
        // The click lands 8 pixels from the left edge, on the box itself; the middle of a widget
        // wider than its label could miss it.
        QTest::mouseClick(symbol, Qt::LeftButton, {}, QPoint(8, symbol->height() / 2));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
    });
    // Must run before the key is pressed: the modal dialog blocks its caller, and only the timer
    // can reach it then.
    answer.start(20);
    view->setFocus();
    QTest::keyClick(view->viewport(), Qt::Key_M);
    ASSERT_TRUE(
        QTest::qWaitFor([view] { return !view->GetDocument()->IsAlgorithmRunning(); }, 10000));
    EXPECT_TRUE(asked);
    EXPECT_EQ(layout->FindRegion(CRegion::TYPE_GLYPH, CUniString("g2")), nullptr);
    // The unticked box is written as a definite "no", while the ligature box, left alone, stays
    // unset.
    EXPECT_TRUE(first->IsSymbolSet());
    EXPECT_FALSE(first->GetSymbol());
    EXPECT_FALSE(first->IsLigatureSet());
    EXPECT_EQ(first->GetTextUnicode(), QStringLiteral("ab"));
    EXPECT_EQ(Selected(view), QStringList{QStringLiteral("g1")});
}

TEST_F(DialogsOnView, TheOutlineSettingsCommandOpensTheDialogOnTheViewsTable)
{
    CDocumentView* view =
        Open(QStringLiteral("<TextRegion id=\"t\">%1<TextLine id=\"l\">%2</TextLine>"
                            "</TextRegion>")
                 .arg(Box(20, 20, 380, 140), Box(40, 40, 360, 100)));
    ASSERT_NE(view, nullptr);
    view->SetDisplayMode(CDisplayMode::REGIONS);
    // Queued before the command, so it fires in the event loop the dialog runs while Trigger
    // waits.
    QTimer::singleShot(0, [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<CViewOptionsDialog*>(widget)) {
                dialog->GetList(2, 3)->setCurrentIndex(0); // text lines at the region level
                dialog->accept();
            }
    });
    Trigger(32778);
    // List (2, 3) lands in table entry [1][2], each index one lower.
    EXPECT_EQ(view->GetOutlineStyle(1, 2), 0);
    // The point (200, 100) is on the bottom edge of the line's box and well away from the region's
    // edges at 20 and 140, so the colour comes from the text line's outline.
    EXPECT_EQ(Grab(view).pixelColor(view->PageToClient(QPoint(200, 100))), QColor(50, 205, 50));
}

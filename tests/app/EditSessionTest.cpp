// Editing sessions in the program as a user works: the sample page open in the main window, edits
// through the command actions, keys and mouse on the view, saves with Ctrl+S. The saved file must
// hold the edit, every undo must bring back what was read (only the LastChange stamp may differ),
// every redo the edit again, and the modified flag must say whether the file differs.

#include "DocumentFixture.h"
#include "support/CaseNames.h"
#include "support/PageLines.h"
#include "support/Screens.h"
#include "support/WaitingAlgorithm.h"

#include "dialogs/objects/ObjectTree.h"
#include "document/undo/OperationHistory.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

using namespace Ostrel;

using TestSupport::LinesDiff;

namespace {

class EditSession;

// A region's text with spaces at both ends and a line break.
const QString REGION_TEXT =
    QStringLiteral("  \U0001D504a\u0301 &<>\"\n\u05D0\u200D\u05D1\u00A0x\uE4E2  ");

// One session: its edit, made through the program's input, and what the saved edit must hold.
struct Session
{
    const char* name;
    std::function<void(EditSession&)> edit;
    std::function<bool(const QString& saved)> holds;
};

class EditSession : public DocumentFixture, public ::testing::WithParamInterface<Session>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartApp());
        InstallToolWindows();
    }

    // A page whose texts hold what historical prints need at every level: a letter above the
    // basic plane (U+1D504), a combining mark, a private-use character, Hebrew with a zero-width
    // joiner, a no-break space and XML's specials; the region's text has a line break and
    // spaces at both ends. The words and glyphs of the second line have no text.
    CDocumentView* OpenTextPage()
    {
        const auto glyph = [&](const char* id, int left, int right, const QString& unicode) {
            return QStringLiteral("<Glyph id=\"%1\">").arg(QLatin1String(id))
                   + Box(left, 60, right, 160) + TextEquiv(unicode) + QStringLiteral("</Glyph>");
        };
        const QString body =
            QStringLiteral("<TextRegion id=\"r1\">") + Box(20, 20, 980, 380)
            + QStringLiteral("<TextLine id=\"l1\">") + Box(40, 40, 960, 180)
            + QStringLiteral("<Word id=\"w1\">") + Box(60, 60, 360, 160)
            + glyph("g1", 60, 150, QStringLiteral("\U0001D504"))
            + glyph("g2", 160, 250, QStringLiteral("a\u0301"))
            + glyph("g3", 260, 360, QStringLiteral("\U0001D504"))
            + TextEquiv(QStringLiteral("\U0001D504a\u0301\U0001D504")) + QStringLiteral("</Word>")
            + QStringLiteral("<Word id=\"w2\">") + Box(460, 60, 900, 160)
            + TextEquiv(QStringLiteral("&amp;&lt;&gt;\"'\uE4E2")) + QStringLiteral("</Word>")
            + TextEquiv(QStringLiteral("\U0001D504a\u0301\U0001D504 &amp;&lt;&gt;\"'\uE4E2"))
            + QStringLiteral("</TextLine><TextLine id=\"l2\">") + Box(40, 220, 960, 360)
            + QStringLiteral("<Word id=\"w3\">") + Box(60, 240, 360, 340)
            + QStringLiteral("</Word><Word id=\"w4\">") + Box(460, 240, 900, 340)
            + QStringLiteral("<Glyph id=\"g4\">") + Box(460, 240, 650, 340)
            + QStringLiteral("</Glyph><Glyph id=\"g5\">") + Box(700, 240, 900, 340)
            + QStringLiteral("</Glyph></Word>")
            + TextEquiv(QStringLiteral("\u05D0\u200D\u05D1\u00A0x \U0001D504\uE4E2"))
            + QStringLiteral("</TextLine>") + TextEquiv(REGION_TEXT.toHtmlEscaped())
            + QStringLiteral("</TextRegion>");
        m_TextPage = true;
        CDocumentView* view = OpenPage(QStringLiteral("page"), 1000, 400, body);
        return view ? ShownForEditing(view) : nullptr;
    }

    // The saved page opened again.
    CDocumentView* OpenSaved()
    {
        if (m_TextPage) {
            m_Prompts.ExpectChoice(0); // continue without a colour image
            if (!m_App->OpenLayoutDocument(CUniString(Path(QStringLiteral("page.xml")))))
                return nullptr;
            return WaitReady(ActiveView()) ? ActiveView() : nullptr;
        }
        if (!m_App->OpenLayoutDocumentWithImages(CUniString(Path(QStringLiteral("page.xml"))),
                                                 CUniString(Path(QStringLiteral("page.png"))),
                                                 CUniString(Path(QStringLiteral("pageb.png")))))
            return nullptr;
        return WaitReady(ActiveView()) ? ActiveView() : nullptr;
    }

    // Runs the session's edit on the open page whose file held original and checks it: saved,
    // undone to what was read, redone, and reopened with the edit.
    void CheckSession(const Session& session, const QString& original)
    {
        session.edit(*this);
        ASSERT_FALSE(HasFailure());
        EXPECT_TRUE(Document()->IsModified());
        EXPECT_TRUE(ActiveChild()->windowTitle().endsWith(QLatin1String(" *")));
        Save();
        EXPECT_FALSE(Document()->IsModified());
        const QString edited = Saved();
        EXPECT_NE(LinesDiff(edited, original), "");
        EXPECT_TRUE(session.holds(edited)) << LinesDiff(edited, original);
        TestSupport::SaveGrab(
            Window(),
            QStringLiteral("EditSession_")
                + QString::fromLatin1(session.name).replace(QLatin1Char(' '), QLatin1Char('_')));

        int steps = 0;
        for (; steps < 50 && Document()->IsUndoAllowed(); ++steps)
            Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_GT(steps, 0);
        EXPECT_TRUE(Document()->IsModified()) << "the file holds the edit";
        Save();
        EXPECT_EQ(LinesDiff(Saved(), original), "");
        for (int i = 0; i < steps; ++i)
            Key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_FALSE(Document()->IsRedoAllowed());
        EXPECT_TRUE(Document()->IsModified());
        Save();
        EXPECT_EQ(LinesDiff(Saved(), edited), "");
        // At the saved state closing asks nothing, and the file opens to the edit.
        ActiveChild()->close();
        QTest::qWait(20);
        ASSERT_EQ(WindowCount(), 0);
        ASSERT_NE(OpenSaved(), nullptr);
        Document()->SetModifiedFlag(true);
        Save();
        EXPECT_EQ(LinesDiff(Saved(), edited), "");
    }

    QString Saved() const
    {
        return TestSupport::PageLines(Path(QStringLiteral("page.xml"))).join(QLatin1Char('\n'));
    }
    static QString Original()
    {
        return TestSupport::PageLines(QStringLiteral(OSTREL_PROGRAM_DIR "/samples/page.xml"))
            .join(QLatin1Char('\n'));
    }

public:
    TestSupport::ScriptedPromptService& Prompts() { return m_Prompts; }
    void Save() { Key(Qt::Key_S, Qt::ControlModifier); }

    // A rectangle drawn with the rectangle tool: a click at one corner, a double click at the
    // other.
    void DrawRectangle(QPoint from, QPoint to)
    {
        ClickAt(from.x(), from.y());
        MoveTo(to.x(), to.y());
        DoubleClickAt(to.x(), to.y());
    }
    // A click on the item of the object in a tree of a tool window.
    void ClickTreeItem(const char* tree, const char* id)
    {
        auto* objects = Window()->findChild<CObjectTree*>(QLatin1String(tree));
        ASSERT_NE(objects, nullptr);
        ASSERT_TRUE(
            QTest::qWaitFor([objects, id] { return objects->FindItem(CUniString(id)); }, 3000))
            << id;
        CTreeItem* item = objects->FindItem(CUniString(id));
        ASSERT_NE(item, nullptr);
        objects->scrollToItem(item);
        QTest::mouseClick(objects->viewport(), Qt::LeftButton, Qt::NoModifier,
                          objects->visualItemRect(item).center());
    }
    template <class Widget>
    Widget* ToolWindowChild(const char* name) const
    {
        for (Widget* child : Window()->findChildren<Widget*>(QLatin1String(name)))
            if (child->isVisible())
                return child;
        return nullptr;
    }
    // The visible field of the properties window for the attribute.
    QLineEdit* PropertyBox(const char* attribute) const
    {
        for (auto* box : Window()->findChildren<QLineEdit*>())
            if (box->accessibleName() == QLatin1String(attribute) && box->isVisible())
                return box;
        return nullptr;
    }
    // The text window (opened unless it shows) on the object at the page point, selected at the
    // level of the key (F6 to F9); the box has the focus.
    QPlainTextEdit* EditText(Qt::Key level, int x, int y)
    {
        Key(level);
        ClickAt(x, y);
        if (!ToolWindowChild<QPlainTextEdit>("text"))
            Key(Qt::Key_F11);
        auto* box = ToolWindowChild<QPlainTextEdit>("text");
        if (box)
            QTest::mouseClick(box->viewport(), Qt::LeftButton);
        return box;
    }
    // Text committed into the box as an input method does.
    static void Commit(QPlainTextEdit* box, const QString& text)
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(box, &event);
    }
    static void Apply(QPlainTextEdit* box)
    {
        QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    }
    // A drag along the path with a key pressed before the last move.
    void DragPressingKey(const std::vector<QPoint>& path, Qt::Key key,
                         Qt::KeyboardModifiers keyModifiers = Qt::NoModifier)
    {
        QWidget* viewport = View()->viewport();
        MoveTo(path.front().x(), path.front().y());
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier,
                          At(path.front().x(), path.front().y()));
        for (std::size_t i = 1; i < path.size(); ++i) {
            if (i + 1 == path.size())
                Key(key, keyModifiers);
            QTest::mouseMove(viewport, At(path[i].x(), path[i].y()));
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier,
                            At(path.back().x(), path.back().y()));
    }
    void DragAlong(const std::vector<QPoint>& path,
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* viewport = View()->viewport();
        MoveTo(path.front().x(), path.front().y());
        QTest::mousePress(viewport, Qt::LeftButton, modifiers,
                          At(path.front().x(), path.front().y()));
        for (std::size_t i = 1; i < path.size(); ++i)
            QTest::mouseMove(viewport, At(path[i].x(), path[i].y()));
        QTest::mouseRelease(viewport, Qt::LeftButton, modifiers,
                            At(path.back().x(), path.back().y()));
    }

    CDocumentView* View() const { return ActiveView(); }
    CDocumentLayout* Layout() const { return Document()->GetDocumentLayout(); }

protected:
    bool m_TextPage = false;
};

void PrintTo(const Session& session, std::ostream* out)
{
    *out << session.name;
}

bool Has(const QString& saved, const char* part)
{
    return saved.contains(QLatin1String(part));
}

const Session SESSIONS[] = {
    {"delete a region with its lines",
     [](EditSession& s) {
         s.Key(Qt::Key_F6);
         s.ClickAt(300, 170);
         s.Prompts().ExpectDeleteChoice(1);
         s.Key(Qt::Key_Delete);
     },
     [](const QString& saved) { return !Has(saved, "id=\"r1\"") && !Has(saved, "id=\"l1\""); }},
    {"delete a region keeping its lines",
     [](EditSession& s) {
         s.Key(Qt::Key_F6);
         s.ClickAt(300, 170);
         s.Prompts().ExpectDeleteChoice(2);
         s.Key(Qt::Key_Delete);
     },
     [](const QString& saved) { return !Has(saved, "id=\"r1\""); }},
    {"select all regions and delete them",
     [](EditSession& s) {
         s.Key(Qt::Key_F6);
         s.Key(Qt::Key_A, Qt::ControlModifier);
         s.Prompts().ExpectDeleteChoice(1);
         s.Key(Qt::Key_Delete);
     },
     [](const QString& saved) { return !Has(saved, "Region "); }},
    {"rubber band round two regions and delete them",
     [](EditSession& s) {
         s.Key(Qt::Key_F6);
         s.DragAlong({{100, 120}, {500, 300}, {930, 445}});
         s.Prompts().ExpectDeleteChoice(1);
         s.Key(Qt::Key_Delete);
     },
     [](const QString& saved) {
         return !Has(saved, "id=\"r1\"") && !Has(saved, "id=\"r2\"") && Has(saved, "id=\"r3\"");
     }},
    {"delete a text line with its words",
     [](EditSession& s) {
         s.Key(Qt::Key_F7);
         s.ClickAt(300, 165);
         s.Prompts().ExpectDeleteChoice(1);
         s.Key(Qt::Key_Delete);
     },
     [](const QString& saved) { return !Has(saved, "id=\"l1\"") && !Has(saved, "id=\"w2\""); }},
    {"delete a text line keeping its words",
     [](EditSession& s) {
         s.Key(Qt::Key_F7);
         s.ClickAt(300, 165);
         s.Prompts().ExpectDeleteChoice(2);
         s.Key(Qt::Key_Delete);
     },
     [](const QString& saved) { return !Has(saved, "id=\"l1\""); }},
    {"delete two words",
     [](EditSession& s) {
         s.Key(Qt::Key_F8);
         s.ClickAt(250, 165);
         s.ClickAt(450, 165, Qt::ShiftModifier);
         s.Prompts().ExpectDeleteChoice(1);
         s.Key(Qt::Key_Delete);
     },
     [](const QString& saved) { return !Has(saved, "id=\"w2\"") && !Has(saved, "id=\"w3\""); }},
    {"merge two words",
     [](EditSession& s) {
         s.Key(Qt::Key_F8);
         s.ClickAt(135, 165);
         s.ClickAt(250, 165, Qt::ShiftModifier);
         s.Key(Qt::Key_M);
         s.WaitIdle();
     },
     [](const QString& saved) { return !Has(saved, "id=\"w2\""); }},
    {"merge two text lines",
     [](EditSession& s) {
         s.Key(Qt::Key_F7);
         s.ClickAt(500, 275);
         s.ClickAt(400, 320, Qt::ShiftModifier);
         s.Key(Qt::Key_M);
         s.WaitIdle();
     },
     [](const QString& saved) { return !Has(saved, "id=\"l3\""); }},
    {"split a region between its lines",
     [](EditSession& s) {
         s.Key(Qt::Key_F6);
         s.Command(33235);
         s.ClickAt(100, 342);
         s.ClickAt(930, 342);
         s.RightClickAt(930, 342);
         s.WaitIdle();
     },
     [](const QString& saved) { return !Has(saved, "id=\"r2\""); }},
    {"split a text line",
     [](EditSession& s) {
         s.Key(Qt::Key_F7);
         s.Command(32860);
         s.MoveTo(368, 165);
         s.ClickAt(368, 165);
         s.WaitIdle();
     },
     [](const QString& saved) { return !Has(saved, "id=\"l1\""); }},
    {"draw a rectangular region",
     [](EditSession& s) {
         s.Key(Qt::Key_F6);
         s.Command(32834);
         s.DrawRectangle({950, 260}, {1200, 600});
     },
     [](const QString& saved) { return Has(saved, "1200,600"); }},
    {"drag a region's corner",
     [](EditSession& s) {
         s.Key(Qt::Key_F6);
         s.Key(Qt::Key_F2);
         s.DragAlong({{915, 250}, {930, 245}, {960, 240}});
     },
     [](const QString& saved) { return !Has(saved, "110,250 915,250 915,435"); }},
    {"add a region to the reading order",
     [](EditSession& s) {
         s.Key(Qt::Key_F12);
         s.Key(Qt::Key_F6);
         s.ClickTreeItem("readingOrderTree", "g1");
         s.Prompts().ExpectMessage(PromptAnswer::Yes); // r4 is no text region
         s.DoubleClickAt(600, 900);
     },
     [](const QString& saved) { return Has(saved, "index=\"3\" regionRef=\"r4\""); }},
    {"change a region's leading in its properties",
     [](EditSession& s) {
         s.Key(Qt::Key_F6);
         s.ClickAt(300, 170);
         s.Key(Qt::Key_F10);
         QLineEdit* leading = s.PropertyBox("leading");
         ASSERT_NE(leading, nullptr);
         QTest::mouseClick(leading, Qt::LeftButton);
         QTest::keyClicks(leading, QStringLiteral("7"));
         QTest::mouseClick(s.ToolWindowChild<QPushButton>("ok"), Qt::LeftButton);
     },
     [](const QString& saved) { return Has(saved, "leading=\"7\""); }},
    {"type a word's text",
     [](EditSession& s) {
         s.Key(Qt::Key_F8);
         s.ClickAt(250, 165);
         s.Key(Qt::Key_F11);
         auto* box = s.ToolWindowChild<QPlainTextEdit>("text");
         ASSERT_NE(box, nullptr);
         QTest::mouseClick(box->viewport(), Qt::LeftButton);
         box->moveCursor(QTextCursor::End);
         QTest::keyClicks(box, QStringLiteral("s"));
         QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
     },
     [](const QString& saved) { return Has(saved, "text Samples"); }},
    {"merge two regions",
     [](EditSession& s) {
         s.Key(Qt::Key_F6);
         s.ClickAt(500, 300);
         s.ClickAt(500, 500, Qt::ShiftModifier);
         // The dialog is modal: the merge is pressed once the outline is ready.
         QTimer::singleShot(0, [] {
             auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
             ASSERT_NE(dialog, nullptr);
             auto* merge = dialog->findChild<QPushButton*>(QStringLiteral("merge"));
             ASSERT_TRUE(QTest::qWaitFor([merge] { return merge->isEnabled(); }, 10000));
             QTest::mouseClick(merge, Qt::LeftButton);
         });
         s.Key(Qt::Key_M);
         s.WaitIdle();
     },
     [](const QString& saved) { return !Has(saved, "id=\"r3\""); }},
    {"drag two selected corners and press Esc on the way",
     [](EditSession& s) {
         s.Key(Qt::Key_F6);
         s.Key(Qt::Key_F2);
         s.ClickAt(915, 250);
         s.ClickAt(915, 435, Qt::ControlModifier);
         s.DragPressingKey({{915, 250}, {930, 245}, {960, 240}, {980, 240}}, Qt::Key_Escape);
     },
     [](const QString& saved) { return !Has(saved, "915,250") && !Has(saved, "915,435"); }},
    {"drag two selected corners and change to the line level on the way",
     [](EditSession& s) {
         s.Key(Qt::Key_F6);
         s.Key(Qt::Key_F2);
         s.ClickAt(915, 250);
         s.ClickAt(915, 435, Qt::ControlModifier);
         s.DragPressingKey({{915, 250}, {930, 245}, {960, 240}, {980, 240}}, Qt::Key_F7);
     },
     [](const QString& saved) { return !Has(saved, "915,250") && !Has(saved, "915,435"); }},
    {"pick a corner, hover over an edge, delete the corner and click there",
     [](EditSession& s) {
         s.Key(Qt::Key_F6);
         s.Key(Qt::Key_F2);
         s.ClickAt(110, 250);
         s.MoveTo(915, 340);
         s.Key(Qt::Key_Delete);
         QTest::mouseClick(s.View()->viewport(), Qt::LeftButton, Qt::NoModifier, s.At(915, 340));
     },
     [](const QString& saved) { return Has(saved, "points=\"915,250 915,435 110,435\""); }},
    {"drag a corner and delete a picked one on the way",
     [](EditSession& s) {
         s.Key(Qt::Key_F6);
         s.Key(Qt::Key_F2);
         s.ClickAt(110, 250);
         s.DragPressingKey({{915, 250}, {930, 245}, {960, 240}, {980, 300}}, Qt::Key_Delete);
     },
     [](const QString& saved) {
         return !Has(saved, "\"110,250 ") && !Has(saved, "915,250")
                && Has(saved, " 915,435 110,435\"");
     }},
    {"draw a border with the rectangle and drag its corner",
     [](EditSession& s) {
         s.Key(Qt::Key_F4);
         s.Key(Qt::Key_R);
         s.DrawRectangle({30, 30}, {1210, 1720});
         s.Key(Qt::Key_F2);
         s.DragAlong({{1210, 30}, {1200, 40}, {1180, 50}});
     },
     // At full page the page points land on the nearest screen pixels.
     [](const QString& saved) {
         return Has(saved, "Border/Coords points=\"1207,1718 1177,48 29,29 29,1718\"");
     }},
    {"draw a print space with the polygon, add a point, drag it and delete a corner",
     [](EditSession& s) {
         s.Key(Qt::Key_F5);
         s.Key(Qt::Key_P);
         s.ClickAt(100, 100);
         s.ClickAt(1100, 100);
         s.ClickAt(1100, 1600);
         s.ClickAt(100, 1600);
         s.RightClickAt(100, 1600);
         s.Key(Qt::Key_F2);
         s.MoveTo(600, 102);
         QTest::mouseClick(s.View()->viewport(), Qt::LeftButton, Qt::NoModifier, s.At(600, 102));
         s.DragAlong({{600, 100}, {600, 80}, {600, 60}});
         s.ClickAt(1100, 1600);
         s.Key(Qt::Key_Delete);
     },
     [](const QString& saved) {
         return Has(saved, "PrintSpace/Coords points=\"100,100 600,59 1100,100 100,1600\"");
     }},
    {"add a baseline point to a line and leave the tool with Esc",
     [](EditSession& s) {
         s.Key(Qt::Key_F7);
         s.Command(33475);
         s.ClickAt(300, 185);
         s.Key(Qt::Key_Escape);
     },
     [](const QString& saved) { return Has(saved, "TextLine/Baseline points=\"120,"); }},
    {"draw a border, detect the border and detect it again",
     [](EditSession& s) {
         s.Key(Qt::Key_F4);
         s.Key(Qt::Key_R);
         s.DrawRectangle({30, 30}, {1210, 1720});
         for (int run = 0; run < 2; ++run) {
             s.Command(32811);
             s.WaitIdle();
         }
     },
     [](const QString& saved) {
         return Has(saved, "Border/Coords points=") && !Has(saved, "29,29");
     }},
    {"add initial glyphs to a word",
     [](EditSession& s) {
         s.Key(Qt::Key_F9);
         s.Command(33002);
         s.ClickAt(250, 165);
         s.WaitIdle();
     },
     [](const QString& saved) { return Has(saved, "Word/Glyph"); }},
};

// Whether a saved content holds the text as one whole text of an element.
bool HasText(const QString& saved, const QString& text)
{
    return (saved + QLatin1Char('\n'))
        .contains(QStringLiteral("\n  text ") + text + QLatin1Char('\n'));
}

// Texts typed into the text window and applied, on the page of OpenTextPage.
const Session TEXT_SESSIONS[] = {
    {"type XML specials and a line break into a region's text",
     [](EditSession& s) {
         QPlainTextEdit* box = s.EditText(Qt::Key_F6, 500, 200);
         ASSERT_NE(box, nullptr);
         QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
         QTest::keyClicks(box, QStringLiteral("&<>\"'"));
         QTest::keyClick(box, Qt::Key_Return);
         EditSession::Commit(box, QStringLiteral("\u017F\u00A0\u05D0"));
         EditSession::Apply(box);
     },
     [](const QString& saved) {
         return HasText(saved, REGION_TEXT + QStringLiteral("&<>\"'\n\u017F\u00A0\u05D0"));
     }},
    {"commit a letter above the basic plane and a combining mark into a line's text",
     [](EditSession& s) {
         QPlainTextEdit* box = s.EditText(Qt::Key_F7, 400, 100);
         ASSERT_NE(box, nullptr);
         QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
         EditSession::Commit(box, QStringLiteral("\U0001D504\u0301"));
         EditSession::Apply(box);
     },
     [](const QString& saved) {
         return HasText(saved, QStringLiteral("\U0001D504\u0301\U0001D504a\u0301\U0001D504 "
                                              "&<>\"'\uE4E2"));
     }},
    {"commit Hebrew with a joiner no break space and private use character as a word's text",
     [](EditSession& s) {
         QPlainTextEdit* box = s.EditText(Qt::Key_F8, 600, 100);
         ASSERT_NE(box, nullptr);
         QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
         EditSession::Commit(box, QStringLiteral("\u05D0\u200D\u05D1\u00A0\uE4E2"));
         EditSession::Apply(box);
     },
     [](const QString& saved) {
         return HasText(saved, QStringLiteral("\u05D0\u200D\u05D1\u00A0\uE4E2"));
     }},
    {"commit a base and combining mark as a glyph's text",
     [](EditSession& s) {
         QPlainTextEdit* box = s.EditText(Qt::Key_F9, 100, 100);
         ASSERT_NE(box, nullptr);
         QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
         EditSession::Commit(box, QStringLiteral("o\u0308"));
         EditSession::Apply(box);
     },
     [](const QString& saved) { return HasText(saved, QStringLiteral("o\u0308")); }},
    {"move backspace and delete next to surrogate pairs in a word",
     [](EditSession& s) {
         QPlainTextEdit* box = s.EditText(Qt::Key_F8, 300, 100);
         ASSERT_NE(box, nullptr);
         // In the word's three letters: before the middle one, the first one deleted, the
         // last one deleted, a letter typed at the end.
         for (Qt::Key key : {Qt::Key_End, Qt::Key_Left, Qt::Key_Left, Qt::Key_Backspace,
                             Qt::Key_Right, Qt::Key_Delete})
             QTest::keyClick(box, key);
         QTest::keyClicks(box, QStringLiteral("s"));
         EditSession::Apply(box);
     },
     [](const QString& saved) { return HasText(saved, QStringLiteral("a\u0301s")); }},
    {"propagate a line's text to its words and glyphs",
     [](EditSession& s) {
         s.Key(Qt::Key_F7);
         s.ClickAt(500, 300);
         s.Prompts().ExpectMessage(PromptAnswer::Yes);
         s.Command(33264);
     },
     [](const QString& saved) {
         return HasText(saved, QStringLiteral("\u05D0\u200D\u05D1\u00A0x"))
                && HasText(saved, QStringLiteral("\U0001D504\uE4E2"))
                && saved.count(QStringLiteral("\n  text \U0001D504\n")) == 3
                && HasText(saved, QStringLiteral("\uE4E2"));
     }},
};

// The session's name in camel case.
std::string SessionName(const ::testing::TestParamInfo<Session>& info)
{
    return TestSupport::CamelCaseName(info.param.name);
}

} // namespace

TEST_P(EditSession, IsSavedUndoneToWhatWasReadAndRedone)
{
    ASSERT_NE(OpenSample(), nullptr);
    CheckSession(GetParam(), Original());
}

INSTANTIATE_TEST_SUITE_P(Sessions, EditSession, ::testing::ValuesIn(SESSIONS), SessionName);

// Texts of every level typed into the text window as a user does, on a page whose texts hold
// what historical prints need.
class TextSession : public EditSession
{
};

TEST_P(TextSession, IsSavedUndoneToWhatWasReadAndRedone)
{
    ASSERT_NE(OpenTextPage(), nullptr);
    CheckSession(GetParam(),
                 TestSupport::PageLines(Path(QStringLiteral("page.xml"))).join(QLatin1Char('\n')));
}

INSTANTIATE_TEST_SUITE_P(Texts, TextSession, ::testing::ValuesIn(TEXT_SESSIONS), SessionName);

// Every text is saved as it was read: characters above the basic plane, combining marks,
// private-use characters, joiners, no-break spaces, XML's specials, line breaks and the spaces at
// the ends of a text.
TEST_F(EditSession, TextsOfEveryLevelAreSavedAsRead)
{
    ASSERT_NE(OpenTextPage(), nullptr);
    const QString original =
        TestSupport::PageLines(Path(QStringLiteral("page.xml"))).join(QLatin1Char('\n'));
    ASSERT_TRUE(HasText(original, REGION_TEXT)) << original.toStdString();
    Document()->SetModifiedFlag(true);
    Save();
    EXPECT_EQ(LinesDiff(Saved(), original), "");
}

// The text window composes a word from its glyphs and a line from its words with the
// characters whole; the composed texts equal the own ones, so nothing counts as typed.
TEST_F(EditSession, ComposedTextsKeepTheirCharactersWhole)
{
    ASSERT_NE(OpenTextPage(), nullptr);
    for (const auto& [level, y, composed] :
         {std::tuple{Qt::Key_F8, 100, QStringLiteral("\U0001D504a\u0301\U0001D504")},
          std::tuple{Qt::Key_F7, 100,
                     QStringLiteral("\U0001D504a\u0301\U0001D504 &<>\"'\uE4E2")}}) {
        QPlainTextEdit* box = EditText(level, 300, y);
        ASSERT_NE(box, nullptr);
        Window()->findChild<QAction*>(QStringLiteral("command1027"))->trigger();
        EXPECT_EQ(box->toPlainText(), composed);
        Apply(box);
        EXPECT_FALSE(Document()->IsModified());
    }
}

// A word whose text holds characters that the text window's box turns into line breaks (a
// paragraph separator and the two frame marks): shown in the window, the text is no edit, so a
// save writes it back as read and stepping to another word asks nothing.
TEST_F(EditSession, ATextShownButNotTypedInIsSavedAsRead)
{
    const QString body =
        QStringLiteral("<TextRegion id=\"r1\">") + Box(20, 20, 980, 380)
        + QStringLiteral("<TextLine id=\"l1\">") + Box(40, 40, 960, 180)
        + QStringLiteral("<Word id=\"w1\">") + Box(60, 60, 360, 160)
        + QStringLiteral("<TextEquiv><Unicode>a\u2029b\uFDD0c\uFDD1</Unicode></TextEquiv></Word>"
                         "<Word id=\"w2\">")
        + Box(460, 60, 900, 160) + QStringLiteral("</Word></TextLine></TextRegion>");
    m_TextPage = true;
    ASSERT_NE(OpenPage(QStringLiteral("page"), 1000, 400, body), nullptr);
    ShownForEditing(View());
    const QString original = Saved();
    ASSERT_TRUE(HasText(original, QStringLiteral("a\u2029b\uFDD0c\uFDD1")))
        << original.toStdString();
    QPlainTextEdit* text = EditText(Qt::Key_F8, 200, 100);
    ASSERT_NE(text, nullptr);
    Document()->SetModifiedFlag(true);
    Save();
    EXPECT_EQ(LinesDiff(Saved(), original), "");
    EXPECT_FALSE(Document()->IsUndoAllowed());
    ClickAt(600, 100);
    EXPECT_EQ(text->toPlainText(), QString());
}

// Text pasted into the text window reaches the file as it was copied: spaces at both ends, a
// no-break space, a tab, a line break, a combining mark, a letter above the basic plane, a
// joiner and Hebrew.
TEST_F(EditSession, PastedTextIsSavedAsCopied)
{
    ASSERT_NE(OpenTextPage(), nullptr);
    QPlainTextEdit* box = EditText(Qt::Key_F8, 600, 300);
    ASSERT_NE(box, nullptr);
    QApplication::clipboard()->setText(
        QStringLiteral(" a\u00A0b\tc\r\nd\u0301\U0001F600\u200D\u05D0 "));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    Apply(box);
    Save();
    EXPECT_TRUE(HasText(Saved(), QStringLiteral(" a\u00A0b\tc\nd\u0301\U0001F600\u200D\u05D0 ")))
        << Saved().toStdString();
}

// A pasted character that XML cannot hold keeps the save from the disk: the user is told which
// object and character, the file stays as it was, the document stays modified, and undoing the
// paste makes the page savable again.
TEST_F(EditSession, PastedTextThatXmlCannotHoldIsNotSaved)
{
    ASSERT_NE(OpenTextPage(), nullptr);
    const QString original = Saved();
    for (const QChar bad : {QChar(0x0001), QChar(0xFFFE), QChar(0xD800)}) {
        SCOPED_TRACE(static_cast<int>(bad.unicode()));
        QFile file(Path(QStringLiteral("page.xml")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        QPlainTextEdit* box = EditText(Qt::Key_F8, 600, 300);
        ASSERT_NE(box, nullptr);
        QApplication::clipboard()->setText(QStringLiteral("x") + bad + QStringLiteral("y"));
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        Apply(box);
        m_Prompts.ExpectMessage();
        Save();
        EXPECT_EQ(m_Prompts.Asked().back().caption, "Saving failed");
        EXPECT_TRUE(m_Prompts.Asked().back().text.contains(
            QStringLiteral("in the object \"w4\" holds the character U+%1, which XML does not "
                           "allow.")
                .arg(QString::number(bad.unicode(), 16).toUpper().rightJustified(4, '0'))))
            << m_Prompts.Asked().back().text.toStdString();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
        file.close();
        EXPECT_TRUE(Document()->IsModified());
        Key(Qt::Key_Z, Qt::ControlModifier);
        Save();
        EXPECT_FALSE(Document()->IsModified());
        EXPECT_EQ(LinesDiff(Saved(), original), "");
    }
}

// Edits on both sides of a save: the modified flag follows the file through undo and redo.
TEST_F(EditSession, UndoPastASaveAndRedoKeepTheFlagWithTheFile)
{
    ASSERT_NE(OpenSample(), nullptr);
    const QString original = Original();
    const auto deleteRegionAt = [this](int x, int y) {
        ClickAt(x, y);
        m_Prompts.ExpectDeleteChoice(1);
        Key(Qt::Key_Delete);
    };
    Key(Qt::Key_F6);
    deleteRegionAt(300, 170);
    Save();
    const QString first = Saved();
    deleteRegionAt(500, 300);
    EXPECT_TRUE(Document()->IsModified());
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(Document()->IsModified()) << "back at the saved state";
    EXPECT_FALSE(ActiveChild()->windowTitle().endsWith(QLatin1String(" *")));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Document()->IsModified()) << "past the save";
    Save();
    EXPECT_EQ(LinesDiff(Saved(), original), "");
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(Document()->IsModified());
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(Document()->IsModified());
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Document()->IsModified()) << "the file holds neither deletion";
    Save();
    EXPECT_EQ(LinesDiff(Saved(), first), "");
    // A new edit after undoing past the save leaves the saved state out of reach.
    Key(Qt::Key_Z, Qt::ControlModifier);
    deleteRegionAt(500, 500);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Document()->IsModified());
    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    ActiveChild()->close();
    QTest::qWait(20);
    ASSERT_EQ(WindowCount(), 0);
    EXPECT_EQ(LinesDiff(Saved(), original), "");
    ASSERT_NE(OpenSaved(), nullptr);
    EXPECT_EQ(Layout()->GetRegionCount(), 4);
}

// Changes that no undo step records (the meta data window's, a group's new caption) keep the page
// modified through undo and redo: undoing a later step back to the saved one counted the page as
// saved, and it closed without asking, the change lost.
TEST_F(EditSession, ChangesWithoutAStepKeepThePageModifiedThroughUndo)
{
    const std::tuple<const char*, std::function<void(EditSession&)>, const char*> changes[] = {
        {"meta data",
         [](EditSession& s) {
             s.Command(32775);
             auto* window = s.ToolWindowChild<QWidget>("metaData");
             ASSERT_NE(window, nullptr);
             QWidget* creator = nullptr;
             for (auto* control : window->findChildren<QWidget*>())
                 if (control->accessibleName() == QLatin1String("Creator"))
                     creator = control;
             ASSERT_NE(creator, nullptr);
             creator->setFocus(Qt::TabFocusReason);
             QTest::keyClick(creator, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(creator, QStringLiteral("Anna"));
             QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("ok")),
                               Qt::LeftButton);
         },
         "  text Anna"},
        {"group caption",
         [](EditSession& s) {
             s.Command(32806);
             s.ClickTreeItem("readingOrderTree", "g1");
             s.Prompts().ExpectText(QStringLiteral("Body"));
             auto* rename = s.ToolWindowChild<QPushButton>("rename");
             ASSERT_NE(rename, nullptr);
             QTest::mouseClick(rename, Qt::LeftButton);
         },
         "caption=\"Body\""},
    };
    for (const auto& [name, change, saved] : changes) {
        SCOPED_TRACE(name);
        ASSERT_NE(OpenSample(), nullptr);
        Key(Qt::Key_F6);
        change(*this);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(Document()->IsModified());
        ClickAt(500, 300);
        m_Prompts.ExpectDeleteChoice(1);
        Key(Qt::Key_Delete);
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(Document()->IsModified());
        EXPECT_TRUE(ActiveChild()->windowTitle().endsWith(QLatin1String(" *")));
        TestSupport::SaveGrab(Window(), QStringLiteral("EditSession_UndoneAfterAChangeWithoutStep_")
                                            + QString::fromLatin1(name).replace(' ', '_'));
        Key(Qt::Key_Y, Qt::ControlModifier);
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(Document()->IsModified());
        m_Prompts.ExpectMessage(PromptAnswer::Yes); // save changes?
        ActiveChild()->close();
        QTest::qWait(20);
        ASSERT_EQ(WindowCount(), 0);
        EXPECT_TRUE(Saved().contains(QLatin1String(saved))) << name;
    }
}

// Text typed into the text window and properties typed into the properties window, neither
// applied, reach the file with Ctrl+S, and one undo each takes them back.
TEST_F(EditSession, EditsPendingInTheToolWindowsAreSavedAndUndone)
{
    ASSERT_NE(OpenSample(), nullptr);
    const QString original = Original();
    Key(Qt::Key_F8);
    ClickAt(250, 165);
    Key(Qt::Key_F11);
    auto* box = ToolWindowChild<QPlainTextEdit>("text");
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->viewport(), Qt::LeftButton);
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, QStringLiteral("s"));
    QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(Saved().contains(QLatin1String("text Samples")));
    EXPECT_FALSE(Document()->IsModified());

    Key(Qt::Key_F6);
    ClickAt(300, 170);
    Key(Qt::Key_F10);
    QLineEdit* leading = PropertyBox("leading");
    ASSERT_NE(leading, nullptr);
    QTest::mouseClick(leading, Qt::LeftButton);
    QTest::keyClicks(leading, QStringLiteral("9"));
    QTest::keyClick(leading, Qt::Key_S, Qt::ControlModifier);
    const QString saved = Saved();
    EXPECT_TRUE(saved.contains(QLatin1String("leading=\"9\"")));
    EXPECT_TRUE(saved.contains(QLatin1String("text Samples")));
    EXPECT_FALSE(Document()->IsModified());

    Key(Qt::Key_Z, Qt::ControlModifier);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(Document()->IsUndoAllowed());
    Save();
    EXPECT_EQ(LinesDiff(Saved(), original), "");
}

// An undo pressed while selected points are dragged takes the drag back at once: the layout is
// what the file holds again, and redo brings the drag.
TEST_F(EditSession, UndoDuringADragOfSelectedPointsTakesTheDragBack)
{
    ASSERT_NE(OpenSample(), nullptr);
    const QString original = Original();
    Key(Qt::Key_F6);
    Key(Qt::Key_F2);
    DragAlong({{519, 130}, {530, 125}, {540, 120}});
    Save();
    const QString first = Saved();
    ClickAt(915, 250);
    ClickAt(915, 435, Qt::ControlModifier);
    DragPressingKey({{915, 250}, {930, 245}, {960, 240}, {980, 240}}, Qt::Key_Z,
                    Qt::ControlModifier);
    EXPECT_FALSE(Document()->IsModified());
    Document()->SetModifiedFlag(true);
    Save();
    EXPECT_EQ(LinesDiff(Saved(), first), "");

    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(Document()->IsModified());
    Save();
    const QString dragged = Saved();
    EXPECT_FALSE(dragged.contains(QLatin1String("915,250 915,435"))) << LinesDiff(dragged, first);
    Key(Qt::Key_Z, Qt::ControlModifier);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(Document()->IsUndoAllowed());
    Save();
    EXPECT_EQ(LinesDiff(Saved(), original), "");
}

// A save pressed while a point is dragged writes the point where it is then; the rest of the drag
// joins the same step, so neither that step nor the one before it is what the file holds.
TEST_F(EditSession, ASaveDuringADragLeavesTheRestOfTheDragUnsaved)
{
    ASSERT_NE(OpenSample(), nullptr);
    const QString original = Original();
    Key(Qt::Key_F6);
    Key(Qt::Key_F2);
    DragPressingKey({{915, 250}, {930, 245}, {960, 240}, {980, 240}}, Qt::Key_S,
                    Qt::ControlModifier);
    const QString halfway = Saved();
    EXPECT_NE(LinesDiff(halfway, original), "");
    EXPECT_TRUE(Document()->IsModified()) << "the file has the point before the last move";
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(Document()->IsUndoAllowed()) << "the drag is one step";
    EXPECT_TRUE(Document()->IsModified());
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(Document()->IsModified());
    m_Prompts.ExpectMessage(PromptAnswer::Yes); // save changes?
    ActiveChild()->close();
    QTest::qWait(20);
    ASSERT_EQ(WindowCount(), 0);
    const QString dragged = Saved();
    EXPECT_NE(LinesDiff(dragged, halfway), "");
    EXPECT_NE(LinesDiff(dragged, original), "");
}

// Points selected by the edit tool belong to the level they were picked at: after a change of
// level the delete command neither deletes them (with a step that could not give them back)
// nor asks to delete their object under the new level's question.
TEST_F(EditSession, PointsPickedAtOneLevelAreNotDeletedAtAnother)
{
    for (const bool both : {false, true}) {
        SCOPED_TRACE(both ? "two corners" : "one corner");
        ASSERT_NE(OpenSample(), nullptr);
        const QString original = Original();
        Key(Qt::Key_F6);
        Key(Qt::Key_F2);
        ClickAt(915, 250);
        if (both)
            ClickAt(915, 435, Qt::ControlModifier);
        Key(Qt::Key_F7);
        Key(Qt::Key_Delete);
        EXPECT_FALSE(Document()->IsModified());
        EXPECT_FALSE(Document()->IsUndoAllowed());
        Document()->SetModifiedFlag(true);
        Save();
        EXPECT_EQ(LinesDiff(Saved(), original), "");
        ActiveChild()->close();
        QTest::qWait(20);
        ASSERT_EQ(WindowCount(), 0);
    }
}

// Gestures the user breaks off, questions answered with Cancel and splits that cut nothing leave
// the page as it was read, with no undo step and no mark in the title.
TEST_F(EditSession, BrokenOffActionsLeaveNoStepAndNoMark)
{
    const std::pair<const char*, std::function<void(EditSession&)>> actions[] = {
        {"three polygon points then Esc",
         [](EditSession& s) {
             s.Key(Qt::Key_F6);
             s.Key(Qt::Key_P);
             s.ClickAt(950, 700);
             s.ClickAt(1100, 700);
             s.ClickAt(1100, 900);
             s.Key(Qt::Key_Z, Qt::ControlModifier);
             s.Key(Qt::Key_Escape);
         }},
        {"a rectangle's first corner then another tool",
         [](EditSession& s) {
             s.Key(Qt::Key_F6);
             s.Key(Qt::Key_R);
             s.ClickAt(950, 1300);
             s.Key(Qt::Key_F2);
             s.ClickAt(1100, 1400);
         }},
        {"a point dragged less than the start distance",
         [](EditSession& s) {
             s.Key(Qt::Key_F6);
             s.Key(Qt::Key_F2);
             s.DragAlong({{915, 250}, {916, 250}});
         }},
        {"three of a word's four corners picked, deletion cancelled",
         [](EditSession& s) {
             s.Key(Qt::Key_F8);
             s.Key(Qt::Key_F2);
             s.ClickAt(120, 140);
             s.ClickAt(152, 140, Qt::ControlModifier);
             s.ClickAt(152, 192, Qt::ControlModifier);
             s.Prompts().ExpectDeleteChoice(0);
             s.Key(Qt::Key_Delete);
         }},
        {"a region split where there is no region",
         [](EditSession& s) {
             s.Key(Qt::Key_F6);
             s.Command(33235);
             s.ClickAt(950, 1300);
             s.ClickAt(1100, 1400);
             s.Prompts().ExpectMessage(); // nothing to split
             s.RightClickAt(1100, 1400);
             s.WaitIdle();
         }},
    };
    for (const auto& [name, action] : actions) {
        SCOPED_TRACE(name);
        ASSERT_NE(OpenSample(), nullptr);
        const QString original = Original();
        action(*this);
        EXPECT_FALSE(Document()->IsModified());
        EXPECT_FALSE(ActiveChild()->windowTitle().endsWith(QLatin1String(" *")));
        EXPECT_FALSE(Document()->IsUndoAllowed());
        EXPECT_FALSE(Document()->IsRedoAllowed());
        Document()->SetModifiedFlag(true);
        Save();
        EXPECT_EQ(LinesDiff(Saved(), original), "");
        ActiveChild()->close();
        QTest::qWait(20);
        ASSERT_EQ(WindowCount(), 0);
    }
}

// Text applied in the text window while a run owns the layout stays in the window: Ctrl+Enter,
// Page Down and OK apply nothing, and closing the document asks about the run before the text, so
// that No keeps both. After the run the text is a step of its own, so that undoing it, and then the
// run, gives back the page from before.
TEST_F(EditSession, TextTypedDuringARunIsAppliedOnlyAfterIt)
{
    ASSERT_NE(OpenSample(), nullptr);
    const QString original = Original();
    QPlainTextEdit* box = EditText(Qt::Key_F8, 250, 165);
    ASSERT_NE(box, nullptr);
    box->moveCursor(QTextCursor::End);
    auto released = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(Document()->RunAlgorithm(
        Document()->GetOperationHistory()->CreateGenericOperation(CUniString("Run")),
        new TestSupport::WaitingAlgorithm(released)));
    QTest::keyClicks(box, QStringLiteral("s"));
    const QString typed = box->toPlainText();
    Apply(box);
    QTest::keyClick(box, Qt::Key_PageDown);
    QTest::mouseClick(ToolWindowChild<QPushButton>("ok"), Qt::LeftButton);
    m_Prompts.ExpectMessage(PromptAnswer::No); // keep the run
    ActiveChild()->close();
    QTest::qWait(20);
    ASSERT_EQ(WindowCount(), 1);
    EXPECT_EQ(m_Prompts.Asked().back().text,
              QStringLiteral("A tool hasn't finished yet. Close the document anyway?"));
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->toPlainText(), typed);
    EXPECT_FALSE(Document()->IsModified());

    *released = true;
    WaitIdle();
    EXPECT_EQ(box->toPlainText(), typed);
    Apply(box);
    Save();
    EXPECT_TRUE(Saved().contains(QLatin1String("text Samples")));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Document()->IsModified()) << "the file holds the text";
    Save();
    EXPECT_EQ(LinesDiff(Saved(), original), "");
    Key(Qt::Key_Z, Qt::ControlModifier);
    Save();
    EXPECT_EQ(LinesDiff(Saved(), original), "");
    Key(Qt::Key_Y, Qt::ControlModifier);
    Key(Qt::Key_Y, Qt::ControlModifier);
    Save();
    EXPECT_TRUE(Saved().contains(QLatin1String("text Samples")));
}

// Text typed in the text window while a run deletes the object it was typed for is neither
// dropped without a word nor applied to another object: the user is told, and the text is on the
// clipboard.
TEST_F(EditSession, TextTypedForAnObjectARunDeletesIsKeptOnTheClipboard)
{
    ASSERT_NE(OpenSample(), nullptr);
    QPlainTextEdit* box = EditText(Qt::Key_F6, 300, 300);
    ASSERT_NE(box, nullptr);
    CDocumentLayout* layout = Document()->GetDocumentLayout();
    ASSERT_NE(layout->GetRegionById(CUniString("r2")), nullptr);
    const int regions = layout->GetRegionCount();
    auto released = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(Document()->RunAlgorithm(
        Document()->GetOperationHistory()->CreateGenericOperation(CUniString("Run")),
        new TestSupport::WaitingAlgorithm(released, [layout] {
            layout->DeleteRegion(layout->GetRegionById(CUniString("r2")), false);
        })));
    QTest::keyClicks(box, QStringLiteral("typed"));
    const QString typed = box->toPlainText();
    QApplication::clipboard()->clear();

    m_Prompts.ExpectMessage();
    *released = true;
    WaitIdle();
    ASSERT_TRUE(m_Prompts.AllAnswered());
    EXPECT_EQ(m_Prompts.Asked().back().caption, QStringLiteral("Text Not Applied"));
    EXPECT_EQ(m_Prompts.Asked().back().text,
              QStringLiteral("The region r2 for which text was typed no longer exists, so the "
                             "text was not applied. It is on the clipboard:\n\n")
                  + typed);
    EXPECT_EQ(QApplication::clipboard()->text(), typed);
    EXPECT_EQ(layout->GetRegionCount(), regions - 1);
    // Nothing of the typing is left to go into another object.
    Apply(box);
    EXPECT_EQ(Document()->GetOperationHistory()->GetSize(), 1);
    EXPECT_NE(box->toPlainText(), typed);
}

// A region's text typed but not applied outlives an OCR run of that region that fails (no bridge
// program): the run's roll-back brings the region back, and the text is applied to it after.
TEST_F(EditSession, TextNotAppliedOutlivesAFailedOcrRun)
{
    ASSERT_NE(OpenSample(), nullptr);
    QPlainTextEdit* box = EditText(Qt::Key_F6, 300, 300);
    ASSERT_NE(box, nullptr);
    QTest::keyClicks(box, QStringLiteral("typed"));
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("run")), Qt::LeftButton);
    });
    m_Prompts.ExpectMessage(); // not successful
    Command(33451);
    WaitIdle();
    EXPECT_EQ(m_Prompts.Asked().back().caption, QStringLiteral("Not Successful"));
    EXPECT_FALSE(Document()->IsModified());
    EXPECT_EQ(Document()->GetOperationHistory()->GetSize(), 0);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->toPlainText(), QStringLiteral("typed"));
    Apply(box);
    Save();
    const QString saved = Saved();
    // The text of r2, the region before r3.
    EXPECT_TRUE(saved.contains(QLatin1String("  text typed\nPcGts/Page/TextRegion id=\"r3\"")));
    EXPECT_TRUE(saved.contains(QLatin1String("TextLine id=\"l2\"")));
}

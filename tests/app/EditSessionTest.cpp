// Editing sessions in the program as a user works: the sample page open in the main window, edits
// through the command actions, keys and mouse on the view, saves with Ctrl+S. The saved file must
// hold the edit, every undo must bring back what was read (only the LastChange stamp may differ),
// every redo the edit again, and the modified flag must say whether the file differs.

#include "DocumentFixture.h"
#include "support/Screens.h"

#include "dialogs/objects/ObjectToolWindowFactory.h"
#include "dialogs/objects/ObjectTree.h"
#include "layout/DocumentLayout.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QXmlStreamReader>

#include <cctype>
#include <functional>
#include <string>

using namespace Ostrel;

namespace {

class EditSession;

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
        m_Factory = std::make_unique<CObjectToolWindowFactory>(*m_Frame);
        m_Frame->SetToolWindowFactory(m_Factory.get());
    }

    // The sample page copied into the test's folder and opened with both its images.
    CDocumentView* OpenSample()
    {
        const QString samples = QStringLiteral(OSTREL_PROGRAM_DIR "/samples/");
        for (const char* name : {"page.xml", "page.png", "pageb.png"}) {
            QFile::remove(Path(QLatin1String(name)));
            if (!QFile::copy(samples + QLatin1String(name), Path(QLatin1String(name))))
                return nullptr;
        }
        if (!m_App->OpenLayoutDocumentWithImages(CUniString(Path(QStringLiteral("page.xml"))),
                                                 CUniString(Path(QStringLiteral("page.png"))),
                                                 CUniString(Path(QStringLiteral("pageb.png")))))
            return nullptr;
        CDocumentView* view = ActiveView();
        if (!WaitReady(view))
            return nullptr;
        ActiveChild()->showMaximized();
        view->ZoomToFullPage();
        view->setFocus();
        m_Frame->UpdateCommands();
        return view;
    }
    // The saved page opened again.
    CDocumentView* OpenSaved()
    {
        if (!m_App->OpenLayoutDocumentWithImages(CUniString(Path(QStringLiteral("page.xml"))),
                                                 CUniString(Path(QStringLiteral("page.png"))),
                                                 CUniString(Path(QStringLiteral("pageb.png")))))
            return nullptr;
        return WaitReady(ActiveView()) ? ActiveView() : nullptr;
    }

    // A PAGE file as one line per element (its path, attributes sorted) and per text, without
    // the layout of the file, the schema location and the LastChange stamp.
    static QStringList Content(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("unreadable ") + path};
        QStringList lines;
        QStringList elements;
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            switch (xml.readNext()) {
            case QXmlStreamReader::StartElement: {
                elements << xml.name().toString();
                QStringList attributes;
                for (const QXmlStreamAttribute& attribute : xml.attributes())
                    if (attribute.qualifiedName() != QLatin1String("xsi:schemaLocation"))
                        attributes << attribute.qualifiedName().toString() + QStringLiteral("=\"")
                                          + attribute.value().toString() + QLatin1Char('"');
                attributes.sort();
                lines << elements.join(QLatin1Char('/')) + QLatin1Char(' ')
                             + attributes.join(QLatin1Char(' '));
                break;
            }
            case QXmlStreamReader::EndElement:
                elements.removeLast();
                break;
            case QXmlStreamReader::Characters:
                if (!xml.isWhitespace() && elements.last() != QLatin1String("LastChange"))
                    lines << QStringLiteral("  text ") + xml.text().toString();
                break;
            default:
                break;
            }
        }
        if (xml.hasError())
            lines << QStringLiteral("error ") + xml.errorString();
        return lines;
    }
    QString Saved() const
    {
        return Content(Path(QStringLiteral("page.xml"))).join(QLatin1Char('\n'));
    }
    static QString Original()
    {
        return Content(QStringLiteral(OSTREL_PROGRAM_DIR "/samples/page.xml"))
            .join(QLatin1Char('\n'));
    }

public:
    TestSupport::ScriptedPromptService& Prompts() { return m_Prompts; }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // A window system gives the main window back its activation when a modal dialog
        // closes; the offscreen platform does not.
        if (!QApplication::activeWindow())
            QApplication::setActiveWindow(Window());
        m_Frame->UpdateCommands();
        QTest::keyClick(ActiveView()->viewport(), key, modifiers);
    }
    void Command(int id)
    {
        m_Frame->UpdateCommands();
        QAction* action = m_Frame->GetCommands()->Get(id);
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
    }
    void Save() { Key(Qt::Key_S, Qt::ControlModifier); }

    // Mouse input at page points.
    QPoint At(int x, int y) const { return View()->PageToClient(QPoint(x, y)); }
    void ClickAt(int x, int y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        MoveTo(x, y);
        QTest::mouseClick(View()->viewport(), Qt::LeftButton, modifiers, At(x, y));
    }
    // The pointer comes to the point from beside it, as a real mouse does (the system drops a
    // move to where the pointer already is).
    void MoveTo(int x, int y)
    {
        QTest::mouseMove(View()->viewport(), At(x, y) + QPoint(1, 1));
        QTest::mouseMove(View()->viewport(), At(x, y));
    }
    void RightClickAt(int x, int y)
    {
        MoveTo(x, y);
        QTest::mouseClick(View()->viewport(), Qt::RightButton, Qt::NoModifier, At(x, y));
    }
    void DoubleClickAt(int x, int y)
    {
        ClickAt(x, y);
        // The window system's second press comes as a double-click, then its release.
        QTest::mouseDClick(View()->viewport(), Qt::LeftButton, Qt::NoModifier, At(x, y));
        QTest::mouseRelease(View()->viewport(), Qt::LeftButton, Qt::NoModifier, At(x, y));
    }
    // A click on the item of the object in a tree of a tool window.
    void ClickTreeItem(const char* tree, const char* id)
    {
        auto* objects = Window()->findChild<CObjectTree*>(QLatin1String(tree));
        ASSERT_NE(objects, nullptr);
        QTest::qWaitFor([objects, id] { return objects->FindItem(CUniString(id)); }, 3000);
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
    // Waits for the algorithm an edit started to be taken over.
    void WaitIdle()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !Document()->IsAlgorithmRunning(); }, 10000));
        QCoreApplication::processEvents();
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
    CQuilloraDoc* Document() const { return ActiveView()->GetDocument(); }
    CDocumentLayout* Layout() const { return Document()->GetDocumentLayout(); }

protected:
    std::unique_ptr<CObjectToolWindowFactory> m_Factory;
};

// The lines of the first content that the second lacks and the reverse, for a short message.
void PrintTo(const Session& session, std::ostream* out)
{
    *out << session.name;
}

std::string Diff(const QString& actual, const QString& expected)
{
    const QStringList a = actual.split(QLatin1Char('\n'));
    const QStringList b = expected.split(QLatin1Char('\n'));
    QStringList lines;
    for (const QString& line : a)
        if (!b.contains(line))
            lines << QStringLiteral("+ ") + line;
    for (const QString& line : b)
        if (!a.contains(line))
            lines << QStringLiteral("- ") + line;
    if (lines.isEmpty() && a != b)
        lines << QStringLiteral("same lines in another order");
    return lines.mid(0, 30).join(QLatin1Char('\n')).toStdString();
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
         s.ClickAt(950, 260);
         s.MoveTo(1200, 600);
         s.DoubleClickAt(1200, 600);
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
    {"add initial glyphs to a word",
     [](EditSession& s) {
         s.Key(Qt::Key_F9);
         s.Command(33002);
         s.ClickAt(250, 165);
         s.WaitIdle();
     },
     [](const QString& saved) { return Has(saved, "Word/Glyph"); }},
};

} // namespace

TEST_P(EditSession, IsSavedUndoneToWhatWasReadAndRedone)
{
    const Session& session = GetParam();
    ASSERT_NE(OpenSample(), nullptr);
    const QString original = Original();
    session.edit(*this);
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(Document()->IsModified());
    EXPECT_TRUE(ActiveChild()->windowTitle().endsWith(QLatin1String(" *")));
    Save();
    EXPECT_FALSE(Document()->IsModified());
    const QString edited = Saved();
    EXPECT_NE(Diff(edited, original), "");
    EXPECT_TRUE(session.holds(edited)) << Diff(edited, original);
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
    EXPECT_EQ(Diff(Saved(), original), "");
    for (int i = 0; i < steps; ++i)
        Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_FALSE(Document()->IsRedoAllowed());
    EXPECT_TRUE(Document()->IsModified());
    Save();
    EXPECT_EQ(Diff(Saved(), edited), "");
    // At the saved state closing asks nothing, and the file opens to the edit.
    ActiveChild()->close();
    QTest::qWait(20);
    ASSERT_EQ(WindowCount(), 0);
    ASSERT_NE(OpenSaved(), nullptr);
    Document()->SetModifiedFlag(true);
    Save();
    EXPECT_EQ(Diff(Saved(), edited), "");
}

INSTANTIATE_TEST_SUITE_P(Sessions, EditSession, ::testing::ValuesIn(SESSIONS),
                         [](const ::testing::TestParamInfo<Session>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += name.empty() || c[-1] != ' '
                                                 ? *c
                                                 : static_cast<char>(std::toupper(*c));
                             return name;
                         });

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
    EXPECT_EQ(Diff(Saved(), original), "");
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(Document()->IsModified());
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(Document()->IsModified());
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Document()->IsModified()) << "the file holds neither deletion";
    Save();
    EXPECT_EQ(Diff(Saved(), first), "");
    // A new edit after undoing past the save leaves the saved state out of reach.
    Key(Qt::Key_Z, Qt::ControlModifier);
    deleteRegionAt(500, 500);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Document()->IsModified());
    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    ActiveChild()->close();
    QTest::qWait(20);
    ASSERT_EQ(WindowCount(), 0);
    EXPECT_EQ(Diff(Saved(), original), "");
    ASSERT_NE(OpenSaved(), nullptr);
    EXPECT_EQ(Layout()->GetRegionCount(), 4);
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
    EXPECT_EQ(Diff(Saved(), original), "");
}

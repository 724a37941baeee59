#pragma once
// Test support for documents in the program: the main window with the application object, a
// folder of page files made by the test (support/PageFiles.h), waits for a document to load, close
// or end its algorithm, keys and clicks as a user gives them, and the page as a save writes it.

#include "MainWindowFixture.h"
#include "layoutfiles/WrittenPage.h"
#include "support/PageFiles.h"
#include "support/PageLines.h"
#include "support/Screens.h"
#include "support/TempFolder.h"
#include "support/ViewReady.h"

#include "app/ChildFrame.h"
#include "app/Commands.h"
#include "app/QuilloraApp.h"
#include "dialogs/objects/ObjectToolWindowFactory.h"
#include "document/BackupEngine.h"
#include "document/QuilloraDoc.h"
#include "view/DocumentView.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QPointer>
#include <QTest>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using TestSupport::WaitReady;

class DocumentFixture : public MainWindowFixture, protected TestSupport::PageFiles
{
protected:
    void StartApp()
    {
        Start();
        m_App = std::make_unique<Ostrel::CQuilloraApp>(*m_Frame);
    }

    // The program's own tool windows (properties, text, regions, reading order), after StartApp.
    void InstallToolWindows()
    {
        m_ToolWindows = std::make_unique<Ostrel::CObjectToolWindowFactory>(*m_Frame);
        m_Frame->SetToolWindowFactory(m_ToolWindows.get());
    }

    void TearDown() override
    {
        // Close the windows (and wait for their loading threads) while the frame still exists.
        if (m_Frame && m_Frame->GetMdiArea())
            for (QMdiSubWindow* window : m_Frame->GetMdiArea()->subWindowList())
                delete window;
        m_App.reset();
        MainWindowFixture::TearDown();
    }

    // The ready view of a page (a black-and-white image and a PAGE file with the given regions),
    // its first component analysis ended; null on failure.
    Ostrel::CDocumentView* OpenPage(const QString& name, int width, int height,
                                    const QString& body = QString(),
                                    const std::vector<QRect>& ink = {})
    {
        WriteBiLevelImage(name + QStringLiteral(".tif"), width, height, ink);
        const QString page = WritePage(name + QStringLiteral(".xml"), name + QStringLiteral(".tif"),
                                       width, height, body);
        m_Prompts.ExpectChoice(0); // continue without a colour image
        if (!m_App->OpenLayoutDocument(Ostrel::CUniString(page)))
            return nullptr;
        Ostrel::CDocumentView* view = ActiveView();
        return WaitReady(view) ? view : nullptr;
    }

    // The ready view of a page of 300 x 200 pixels with the text regions r1 and r2 side by side.
    Ostrel::CDocumentView* OpenTwoRegions()
    {
        return OpenPage(QStringLiteral("keys"), 300, 200,
                        QStringLiteral("<TextRegion id=\"r1\">%1</TextRegion>"
                                       "<TextRegion id=\"r2\">%2</TextRegion>")
                            .arg(Box(20, 20, 140, 180), Box(160, 20, 280, 180)));
    }

    // The shipped sample page copied into the test's folder and opened with both its images, shown
    // maximised at full page with the focus in the view; null on failure.
    Ostrel::CDocumentView* OpenSample()
    {
        const QString samples = QStringLiteral(OSTREL_PROGRAM_DIR "/samples/");
        for (const char* name : {"page.xml", "page.png", "pageb.png"}) {
            QFile::remove(Path(QLatin1String(name)));
            if (!QFile::copy(samples + QLatin1String(name), Path(QLatin1String(name))))
                return nullptr;
        }
        if (!m_App->OpenLayoutDocumentWithImages(
                Ostrel::CUniString(Path(QStringLiteral("page.xml"))),
                Ostrel::CUniString(Path(QStringLiteral("page.png"))),
                Ostrel::CUniString(Path(QStringLiteral("pageb.png")))))
            return nullptr;
        Ostrel::CDocumentView* view = ActiveView();
        return WaitReady(view) ? ShownForEditing(view) : nullptr;
    }
    // The view of the active window, that window maximised, the page shown whole and the focus in
    // the view, as a user starts to edit.
    Ostrel::CDocumentView* ShownForEditing(Ostrel::CDocumentView* view)
    {
        ActiveChild()->showMaximized();
        view->ZoomToFullPage();
        view->setFocus();
        m_Frame->UpdateCommands();
        return view;
    }

    // The lines of a worked text region at (20, 20)-(480, 300), with the region's own text: l1 with
    // a baseline, w1 "ab" of the glyphs g1 "a" and g2 "b", and w2 "c"; l2 with w3 "d".
    // WORKED_LINES_INK lies under the glyphs and words.
    static QString WorkedTextLines()
    {
        return QStringLiteral("<TextLine id=\"l1\">") + Box(30, 30, 470, 100)
               + QStringLiteral("<Baseline points=\"30,88 470,88\"/>")
               + QStringLiteral("<Word id=\"w1\">") + Box(36, 38, 204, 92)
               + QStringLiteral("<Glyph id=\"g1\">") + Box(40, 40, 110, 90) + TextEquiv("a")
               + QStringLiteral("</Glyph><Glyph id=\"g2\">") + Box(120, 40, 200, 90)
               + TextEquiv("b") + QStringLiteral("</Glyph>") + TextEquiv("ab")
               + QStringLiteral("</Word><Word id=\"w2\">") + Box(260, 40, 400, 90) + TextEquiv("c")
               + QStringLiteral("</Word>") + TextEquiv("ab c")
               + QStringLiteral("</TextLine><TextLine id=\"l2\">") + Box(30, 150, 470, 220)
               + QStringLiteral("<Word id=\"w3\">") + Box(40, 160, 200, 210) + TextEquiv("d")
               + QStringLiteral("</Word>") + TextEquiv("d") + QStringLiteral("</TextLine>")
               + TextEquiv("ab c&#10;d");
    }
    static inline const std::vector<QRect> WORKED_LINES_INK = {
        QRect(QPoint(45, 45), QPoint(105, 85)), QRect(QPoint(125, 45), QPoint(195, 85)),
        QRect(QPoint(265, 45), QPoint(395, 85)), QRect(QPoint(45, 165), QPoint(195, 205))};

    QString BackupPath(Ostrel::CQuilloraDoc* document) const
    {
        return m_Frame->GetBackupFolder() + m_Frame->GetBackupEngine()->GetBackupFileName(document);
    }
    // What a crash leaves of the document's backup: a copy of it and of its record, under name in
    // the backup folder, which closing the document does not delete. The path of the copy; empty
    // when a copy failed.
    QString CopyBackupAsACrashLeavesIt(Ostrel::CQuilloraDoc* document, const QString& name)
    {
        const QString left = m_Frame->GetBackupFolder() + name;
        const QString record = QStringLiteral(".source");
        return QFile::copy(BackupPath(document), left)
                       && QFile::copy(BackupPath(document) + record, left + record)
                   ? left
                   : QString();
    }

    Ostrel::CChildFrame* ActiveChild() const { return m_Frame->GetActiveChildFrame(); }
    Ostrel::CDocumentView* ActiveView() const
    {
        return ActiveChild() ? dynamic_cast<Ostrel::CDocumentView*>(ActiveChild()->GetView())
                             : nullptr;
    }

    // The active view's page as a save would write it (WrittenPage), and the lines of the page
    // file "page.xml" in the test's folder as they are on disk.
    std::string Page()
    {
        return WrittenPage(Document()->GetDocumentLayout(), m_Written, "written.xml");
    }
    QStringList Saved() const { return TestSupport::PageLines(Path(QStringLiteral("page.xml"))); }

    // Undone, the page is the one read and a save writes the file read; redone, it is the edit.
    void ExpectUndoRedo(const QStringList& read, const std::string& before,
                        const std::string& edited)
    {
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Page(), before);
        Key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(Page(), edited);
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Page(), before);
        Key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(Document()->IsModified());
        EXPECT_EQ(Saved(), read);
    }

public:
    Ostrel::CQuilloraDoc* Document() const { return ActiveView()->GetDocument(); }
    // Whether the document's running algorithm (a detection, an analysis) ended in time.
    bool Idle(int milliseconds = 20000)
    {
        return QTest::qWaitFor([this] { return !Document()->IsAlgorithmRunning(); }, milliseconds);
    }
    // The same as a check, then what the algorithm posted to the window is taken.
    void WaitIdle(int milliseconds = 20000)
    {
        EXPECT_TRUE(Idle(milliseconds));
        QCoreApplication::processEvents();
    }
    // Mouse input at page points of the active view.
    QPoint At(int x, int y) const { return ActiveView()->PageToClient(QPoint(x, y)); }
    // The pointer comes to the point from beside it, as a real mouse does (the system drops a
    // move to where the pointer already is).
    void MoveTo(int x, int y)
    {
        QTest::mouseMove(ActiveView()->viewport(), At(x, y) + QPoint(1, 1));
        QTest::mouseMove(ActiveView()->viewport(), At(x, y));
    }
    void ClickAt(int x, int y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        MoveTo(x, y);
        QTest::mouseClick(ActiveView()->viewport(), Qt::LeftButton, modifiers, At(x, y));
    }
    void RightClickAt(int x, int y)
    {
        MoveTo(x, y);
        QTest::mouseClick(ActiveView()->viewport(), Qt::RightButton, Qt::NoModifier, At(x, y));
    }
    void DoubleClickAt(int x, int y)
    {
        ClickAt(x, y);
        // The window system's second press comes as a double-click, then its release.
        QTest::mouseDClick(ActiveView()->viewport(), Qt::LeftButton, Qt::NoModifier, At(x, y));
        QTest::mouseRelease(ActiveView()->viewport(), Qt::LeftButton, Qt::NoModifier, At(x, y));
    }
    // The level's key, then a click on each point, the later ones with Shift.
    void Select(Qt::Key level, std::initializer_list<QPoint> points)
    {
        Key(level);
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        for (const QPoint& point : points) {
            ClickAt(point.x(), point.y(), modifiers);
            modifiers = Qt::ShiftModifier;
        }
    }
    // A key pressed in the active view, the frame's commands brought up to date first.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // A window system gives the main window back its activation when a modal dialog
        // closes; the offscreen platform does not.
        if (!QApplication::activeWindow())
            QApplication::setActiveWindow(Window());
        m_Frame->UpdateCommands();
        QTest::keyClick(ActiveView()->viewport(), key, modifiers);
    }
    // A frame command triggered as its menu item is, which it must enable.
    void Command(int id)
    {
        m_Frame->UpdateCommands();
        QAction* action = m_Frame->GetCommands()->Get(id);
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
    }

protected:
    // A step on a page saved before and after it (saved saves the page and gives its lines): the
    // saved page gains and loses exactly the lines of difference ("+ " and "- "), holds the texts
    // of order in that order, one undo gives back the page saved before and one redo the page
    // after. The frame is grabbed under the name grab after the step.
    void ExpectStepChangesOnly(const std::function<QStringList()>& saved,
                               const std::function<void()>& step, const QString& grab,
                               const QStringList& difference, const QStringList& order)
    {
        const QStringList before = saved();
        step();
        ASSERT_FALSE(HasFailure());
        EXPECT_TRUE(m_Prompts.AllAnswered());
        TestSupport::SaveGrab(Window(), grab);
        const QStringList after = saved();
        EXPECT_EQ(TestSupport::LineDifference(after, before), difference);
        int from = 0;
        for (const QString& line : order) {
            const int at = after.indexOf(line, from);
            EXPECT_GE(at, 0) << line.toStdString();
            from = at + 1;
        }
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(TestSupport::LineDifference(saved(), before), QStringList());
        Key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(TestSupport::LineDifference(saved(), after), QStringList());
    }

    // Opens (or shows again) the tool window of the command and returns its widget of type T.
    template <typename T>
    T* Shown(int command)
    {
        m_Frame->UpdateCommands();
        T* window = Window()->findChild<T*>();
        if (!window || !window->isVisible())
            m_Frame->GetCommands()->Get(command)->trigger();
        return Window()->findChild<T*>();
    }

    int WindowCount() const
    {
        return static_cast<int>(m_Frame->GetMdiArea()->subWindowList().size());
    }

    std::unique_ptr<Ostrel::CQuilloraApp> m_App;
    // Outlives the frame, which asks it until it goes (in TearDown).
    std::unique_ptr<Ostrel::CObjectToolWindowFactory> m_ToolWindows;
    // Where Page() writes.
    TestSupport::TempFolder m_Written;
};

// Random sessions in the main window: from a seed, a sequence of what a user does on the sample
// page (commands of the table, levels and tools, clicks, drags and keys in the view, the tool
// windows opened, typed and clicked in, zoom, saves, closing and reopening), every question
// answered from the seed. After each save the file must read back and save again unchanged; at
// the end, undoing every step must give back the page as it was read.
//
// QUILLORA_RANDOM_SEEDS="first:count" and QUILLORA_RANDOM_STEPS run other seeds and lengths, to
// look for faults outside the fixed ones.

#include "DocumentFixture.h"
#include "layoutfiles/WrittenPage.h"
#include "support/PageLines.h"
#include "support/Screens.h"

#include "app/CommandTable.h"
#include "app/RibbonWithoutMinimize.h"
#include "document/undo/OperationHistory.h"
#include "foundation/PageXmlValidatorProvider.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Region.h"
#include "layout/RegionIterator.h"
#include "layoutfiles/Message.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Ostrel;

using TestSupport::LinesDiff;

namespace {

// Commands a random session leaves alone: they quit, open files or folders in other programs,
// reach the network, start the OCR program, or open a document of another file.
const QSet<int> LEFT_ALONE = {
    1053,  // quick open: opens other documents of the folder
    32785, // user guide
    33286, // log folder
    33310, // welcome window: links
    33335, // introduction
    33355, // update check
    33450, // OCR
    33451, // OCR
    57600, // new
    57601, // open
    57665, // exit
};

// A session is driven by Run, which draws actions in Step and lets prompts and dialogs be answered
// while an action is still under way. All random choices, those of the prompts and of the dialog
// timer included, come from one generator through Pick. Adding or removing a single draw therefore
// shifts what follows it, and a known seed then plays a different session.
class RandomSession : public DocumentFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure inside StartApp returns only from StartApp, so it is checked here before
        // m_Frame is used.
        ASSERT_NO_FATAL_FAILURE(StartApp());
        InstallToolWindows();
        // Enough undo steps for a whole session.
        m_Frame->SetIntGuiParam(UNDO_DEPTH_PARAM, UNDO_DEPTH);
        // The prompt service passes the question and an answer to fill in place. Answer draws from
        // the session's generator, so a prompt takes its share of the seeded sequence.
        m_Prompts.answerUnscripted = [this](const TestSupport::ScriptedPromptService::Question& q,
                                            TestSupport::ScriptedPromptService::Answer& answer) {
            Answer(q, answer);
        };
        // The timer is only set up here; Run starts it. Its ticks also arrive in the nested event
        // loop of a modal dialog, which is how a dialog gets answered while the step that opened
        // it is still waiting for it.
        m_Dialogs.setInterval(10);
        QObject::connect(&m_Dialogs, &QTimer::timeout, [this] { AnswerDialog(); });
    }

    void TearDown() override
    {
        // Stopped before the fixture takes the program down, so that no tick looks at dialogs
        // during the teardown.
        m_Dialogs.stop();
        DocumentFixture::TearDown();
    }

    using Question = TestSupport::ScriptedPromptService::Question;
    using Kind = TestSupport::ScriptedPromptService::Kind;

    // The answer a user picks at random.
    void Answer(const Question& question, TestSupport::ScriptedPromptService::Answer& answer)
    {
        Note("  asked: " + question.caption + ": " + question.text.left(80));
        switch (question.kind) {
        case Kind::Message: {
            // The row is the numeric value of question.buttons, so the rows must stay in the order
            // of that enumeration. Repeated entries are weights: the second row gives Ok in two
            // draws of three and Cancel in one.
            static const PromptAnswer BY_BUTTONS[4][3] = {
                {PromptAnswer::Ok, PromptAnswer::Ok, PromptAnswer::Ok},
                {PromptAnswer::Ok, PromptAnswer::Cancel, PromptAnswer::Ok},
                {PromptAnswer::Yes, PromptAnswer::No, PromptAnswer::Yes},
                {PromptAnswer::Yes, PromptAnswer::No, PromptAnswer::Cancel}};
            answer.answer = BY_BUTTONS[static_cast<int>(question.buttons)][Pick(3)];
            break;
        }
        case Kind::Text:
            // Half of the answers are the empty text, the others run from "x0" to "x99".
            answer.text = Pick(2) ? QStringLiteral("x%1").arg(Pick(100)) : QString();
            break;
        case Kind::DeleteChoice:
            answer.choice = Pick(3);
            break;
        case Kind::Choice: {
            // The choices follow the message as "[first|second|...]".
            const int count =
                question.text.mid(question.text.lastIndexOf(QLatin1Char('['))).count('|') + 1;
            // For "[a|b|c]" the two bars give a count of 3, Pick(4) gives 0 to 3, and the answer
            // lies between -1 and 2, where -1 is none of the listed choices. The cast comes before
            // the subtraction because Pick is unsigned and 0 - 1 would wrap.
            answer.choice = static_cast<int>(Pick(count + 1)) - 1;
            break;
        }
        case Kind::SaveFile:
            // With only three names, a session can come back to a file it has already written.
            answer.text = Pick(2) ? Path(QStringLiteral("other%1.xml").arg(Pick(3))) : QString();
            break;
        default:
            break;
        }
    }

    // A modal dialog or menu that opened is answered: rejected, accepted or a button of it
    // pressed, a few times at most; a menu is closed.
    void AnswerDialog()
    {
        // A popup is dealt with before the modal dialog, since it may stand open on top of one. It
        // is closed without choosing an entry.
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        // The cast also gives null when no modal widget is open. While m_Answering is set, an
        // answer is already queued and a second one would hit the same dialog twice.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || m_Answering)
            return;
        // The merge button waits for the merged outline.
        if (dialog->objectName() == QLatin1String("mergeRegionsDialog")) {
            // Returning here neither counts a press nor draws a number, so a later tick looks at
            // the dialog again, and the waiting time does not shift the random sequence.
            auto* merge = dialog->findChild<QPushButton*>(QStringLiteral("merge"));
            if (merge && !merge->isEnabled())
                return;
        }
        // The count starts at 0 for a dialog not met before. The counts 0, 1 and 2 draw an answer;
        // from the fourth time on the choice is fixed to 0, reject, so that a dialog whose buttons
        // do not close it cannot hold up the session.
        int& presses = m_Presses[dialog];
        // The answer runs later from the event loop, and the dialog may be deleted by then.
        QPointer<QDialog> target(dialog);
        const unsigned choice = presses++ >= 3 ? 0 : Pick(3);
        QList<QPushButton*> buttons;
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->isVisible() && button->isEnabled())
                buttons << button;
        // The button is drawn even when the choice is to reject or accept, so the number of draws
        // depends on the buttons being there and not on the choice.
        QPointer<QPushButton> button = buttons.isEmpty() ? nullptr : buttons[Pick(buttons.size())];
        Note("  dialog " + dialog->objectName() + " " + QString::number(choice)
             + (choice == 2 && button ? " " + button->objectName() + " " + button->text()
                                      : QString()));
        m_Answering = true;
        // Queued: a button may open another modal dialog, which this timer then answers.
        QTimer::singleShot(0, qApp, [this, target, choice, button] {
            // Cleared before the dialog is touched: the press may open another modal dialog and
            // return only when that one closes, and the timer must be able to answer it in the
            // meantime.
            m_Answering = false;
            if (!target)
                return;
            // Choice 2 presses the drawn button. If there was none, or it has been deleted since,
            // the dialog is rejected, so the tick still has an effect.
            if (choice == 0)
                target->reject();
            else if (choice == 1)
                target->accept();
            else if (button)
                button->click();
            else
                target->reject();
        });
    }

    // Gives a number from 0 to count - 1, and 0 without a draw when count is 0, so a caller that
    // indexes a list must rule out the empty one itself. The output of std::mt19937 is fixed by
    // the standard, and the plain remainder keeps the picks the same with every standard library,
    // which the distributions of <random> do not promise.
    unsigned Pick(std::size_t count)
    {
        return count == 0 ? 0 : static_cast<unsigned>(m_Random() % count);
    }

    // Lines are kept in m_Log, and Run prints them if the test has failed. In verbose mode they go
    // out at once and flushed, so the last action is still on record when the program crashes in
    // it.
    void Note(const QString& line)
    {
        m_Log.push_back(line.toStdString());
        if (m_Verbose) {
            std::fprintf(stderr, "%s\n", m_Log.back().c_str());
            std::fflush(stderr);
        }
    }

    // Asked anew at each use and not kept, because almost any action can close the document. Null
    // means that no view is active.
    CDocumentView* View() const { return ActiveView(); }
    CQuilloraDoc* Document() const { return ActiveView() ? ActiveView()->GetDocument() : nullptr; }

    // The main window is made active only when no window of the program is, so a tool window that
    // has the focus keeps it. The commands are brought up to date before the input arrives.
    void Activate()
    {
        if (!QApplication::activeWindow())
            QApplication::setActiveWindow(Window());
        m_Frame->UpdateCommands();
    }
    // Needs an open view. Callers that have just run an action check for one first.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Activate();
        QTest::keyClick(View()->viewport(), key, modifiers);
    }
    void WaitIdle()
    {
        // Several rounds, because handling one event may post others.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        if (Document()) {
            // The document is looked up again on each check, since it can be closed while the wait
            // runs; a closed document counts as idle. A timeout after 20 seconds is recorded as a
            // failure but does not end the session.
            EXPECT_TRUE(QTest::qWaitFor(
                [this] { return !Document() || !Document()->IsAlgorithmRunning(); }, 20000));
        }
        QCoreApplication::processEvents();
    }

    // A page point: mostly on or near an outline of some level, else anywhere around the page.
    QPoint RandomPoint()
    {
        CDocumentLayout* layout = Document()->GetDocumentLayout();
        // Three points of four aim at an outline. If the drawn level has no corners on this page,
        // the function falls through to the point drawn from the whole area below.
        if (Pick(4) != 0) {
            std::vector<QPoint> corners;
            // The level is drawn from 1 to 4.
            std::unique_ptr<CRegionIterator> objects(
                CRegionIterator::GetRegionIterator(layout, 1 + Pick(4), nullptr));
            while (objects && objects->HasNext())
                if (CRegion* object = objects->Next(); object && object->GetCoords())
                    for (CRegionPoint* p = object->GetCoords()->GetHeadPoint(); p;
                         p = p->GetNextPoint())
                        corners.emplace_back(p->GetX(), p->GetY());
            if (!corners.empty()) {
                const QPoint a = corners[Pick(corners.size())];
                const QPoint b = corners[Pick(corners.size())];
                // A corner itself, the middle between two corners, or a place up to 10 units off a
                // corner in each direction. With (100,40) and (200,40) the middle is (150,40). The
                // two corners may belong to different objects or be the same one.
                switch (Pick(3)) {
                case 0:
                    return a;
                case 1:
                    return (a + b) / 2;
                default:
                    return a + QPoint(int(Pick(21)) - 10, int(Pick(21)) - 10);
                }
            }
        }
        // x runs from -50 to 1289 and y from -50 to 1803, so points left of and above the page's
        // origin occur too.
        return QPoint(int(Pick(1340)) - 50, int(Pick(1854)) - 50);
    }
    Qt::KeyboardModifiers RandomModifiers()
    {
        // The repeated entries are weights: three of five draws have no modifier, Shift and
        // Control have one each.
        static const Qt::KeyboardModifiers MODIFIERS[] = {
            Qt::NoModifier, Qt::NoModifier, Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier};
        return MODIFIERS[Pick(std::size(MODIFIERS))];
    }
    static QString Text(QPoint p) { return QStringLiteral("%1,%2").arg(p.x()).arg(p.y()); }

    // The point is in page coordinates and is converted with the view as it stands now. The first
    // move ends one pixel off, so the second is a real change of position even if the pointer was
    // already there.
    void Click(QPoint page, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
    {
        Activate();
        const QPoint at = View()->PageToClient(page);
        QTest::mouseMove(View()->viewport(), at + QPoint(1, 1));
        QTest::mouseMove(View()->viewport(), at);
        QTest::mouseClick(View()->viewport(), button, modifiers, at);
    }
    void DoubleClick(QPoint page)
    {
        Click(page, Qt::LeftButton, Qt::NoModifier);
        if (!View())
            return;
        // Converted again, because the first click may have scrolled or changed the view.
        const QPoint at = View()->PageToClient(page);
        QTest::mouseDClick(View()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        if (View())
            QTest::mouseRelease(View()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    // Presses at the first point, moves through the others and releases at the last. A key other
    // than Key_unknown is struck just before the final move, while the button is still down: with
    // three points the order is press at 0, move to 1, key, move to 2, release.
    void Drag(const std::vector<QPoint>& path, Qt::KeyboardModifiers modifiers, Qt::Key keyOnWay)
    {
        Activate();
        QWidget* viewport = View()->viewport();
        QTest::mouseMove(viewport, View()->PageToClient(path.front()) + QPoint(1, 1));
        QTest::mouseMove(viewport, View()->PageToClient(path.front()));
        QTest::mousePress(viewport, Qt::LeftButton, modifiers, View()->PageToClient(path.front()));
        // The key or a move may close the view, so it is asked for again at each point instead of
        // using the viewport taken above.
        for (std::size_t i = 1; i < path.size() && View(); ++i) {
            if (keyOnWay != Qt::Key_unknown && i + 1 == path.size())
                QTest::keyClick(View()->viewport(), keyOnWay);
            if (View())
                QTest::mouseMove(View()->viewport(), View()->PageToClient(path[i]));
        }
        if (View())
            QTest::mouseRelease(View()->viewport(), Qt::LeftButton, modifiers,
                                View()->PageToClient(path.back()));
    }

    // The visible tool windows of the frame (not the ribbon's pop-ups).
    QList<QWidget*> ToolWindows() const
    {
        QList<QWidget*> windows;
        for (QWidget* widget : Window()->findChildren<QWidget*>())
            if (widget->isWindow() && widget->isVisible() && !qobject_cast<QMenu*>(widget)
                && !m_Frame->GetRibbon()->isAncestorOf(widget))
                windows << widget;
        return windows;
    }

    // Something done in a tool window: a button pressed, text typed and applied, an item of a
    // list or tree clicked, a tab or entry chosen.
    void ActInToolWindow()
    {
        const QList<QWidget*> windows = ToolWindows();
        if (windows.isEmpty())
            return;
        QWidget* window = windows[Pick(windows.size())];
        // The kinds collected here are the ones the branches below know how to use; a new kind
        // needs both a line here and a branch there.
        QList<QWidget*> controls;
        for (QWidget* widget : window->findChildren<QWidget*>())
            if (widget->isVisible() && widget->isEnabled()
                && (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget)
                    || qobject_cast<QPlainTextEdit*>(widget)
                    || qobject_cast<QAbstractItemView*>(widget) || qobject_cast<QTabBar*>(widget)
                    || qobject_cast<QComboBox*>(widget))
                && !widget->objectName().contains(QLatin1String("help"), Qt::CaseInsensitive))
                controls << widget;
        if (controls.isEmpty())
            return;
        QWidget* control = controls[Pick(controls.size())];
        Note("tool window " + window->objectName() + ": " + control->objectName() + " ("
             + QLatin1String(control->metaObject()->className()) + ")");
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
            // Typing may make the window build its fields anew and delete this one, so the closing
            // key is sent only if the box still exists.
            QPointer<QLineEdit> box(line);
            line->setFocus();
            line->selectAll();
            Type(line, RandomText());
            const Qt::Key key = Pick(2) ? Qt::Key_Return : Qt::Key_Tab;
            if (box)
                QTest::keyClick(box, key);
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(control)) {
            QPointer<QPlainTextEdit> box(text);
            text->setFocus();
            text->moveCursor(Pick(2) ? QTextCursor::End : QTextCursor::Start);
            // One time in three the typed text replaces the old one; otherwise it is added at the
            // start or the end.
            if (Pick(3) == 0)
                text->selectAll();
            Type(text, RandomText());
            // Otherwise the typed text stays in the box without the closing Ctrl+Return, so later
            // steps meet a window with unfinished typing.
            if (Pick(2) && box)
                QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
        } else if (auto* items = qobject_cast<QAbstractItemView*>(control)) {
            QList<QModelIndex> indexes;
            // Walks the model from its root with a stack instead of recursion. Rows without a
            // visible rectangle, such as those in a collapsed branch, are not collected, but their
            // children are still looked at.
            std::vector<QModelIndex> parents{QModelIndex()};
            while (!parents.empty() && items->model()) {
                const QModelIndex parent = parents.back();
                parents.pop_back();
                for (int row = 0; row < items->model()->rowCount(parent); ++row) {
                    const QModelIndex index = items->model()->index(row, 0, parent);
                    if (!items->visualRect(index).isEmpty())
                        indexes << index;
                    parents.push_back(index);
                }
            }
            if (indexes.isEmpty())
                return;
            QPointer<QAbstractItemView> guard(items);
            const QModelIndex index = indexes[Pick(indexes.size())];
            // The position is taken before the click, because the click may change the model and
            // leave the index pointing at nothing.
            const QPoint at = items->visualRect(index).center();
            if (Pick(3) == 0)
                QTest::mouseDClick(items->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            else
                QTest::mouseClick(items->viewport(), Qt::LeftButton, RandomModifiers(), at);
            const Qt::Key key = Pick(2) ? Qt::Key_Delete : Qt::Key_Space;
            if (Pick(3) == 0 && guard)
                QTest::keyClick(items, key);
        } else if (auto* tabs = qobject_cast<QTabBar*>(control)) {
            tabs->setCurrentIndex(Pick(tabs->count()));
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            combo->setCurrentIndex(Pick(combo->count()));
        }
    }
    // Letters outside ASCII come as an input method commits them.
    static void Type(QWidget* target, const QString& text)
    {
        // A parameter bar is made anew when its value changes.
        QPointer<QWidget> widget(target);
        for (const QChar c : text) {
            if (!widget)
                return;
            if (c.unicode() < 128) {
                QTest::keyClick(widget, c.toLatin1());
            } else {
                QInputMethodEvent event;
                event.setCommitString(QString(c));
                QApplication::sendEvent(widget, &event);
            }
        }
    }
    QString RandomText()
    {
        static const QString PIECES[] = {QStringLiteral("a"),      QStringLiteral(" "),
                                         QStringLiteral("7"),      QStringLiteral("&<"),
                                         QStringLiteral("\u00e9"), QStringLiteral("x y")};
        QString text;
        for (unsigned i = 0, n = 1 + Pick(4); i < n; ++i)
            text += PIECES[Pick(std::size(PIECES))];
        return text;
    }

    // The page as written, without the time of writing.
    std::string Written()
    {
        // Written into the scratch folder, so taking a snapshot leaves the session's own page.xml
        // as it is.
        return WrittenPage(Document()->GetDocumentLayout(), m_Scratch, "written.xml");
    }

    bool Open()
    {
        if (!m_App->OpenLayoutDocumentWithImages(CUniString(Path(QStringLiteral("page.xml"))),
                                                 CUniString(Path(QStringLiteral("page.png"))),
                                                 CUniString(Path(QStringLiteral("pageb.png")))))
            return false;
        if (!WaitReady(ActiveView()))
            return false;
        ShownForEditing(ActiveView());
        // The baseline for the undo check is taken after the view is set up for editing, and it is
        // the page as written by the program, not the bytes of the file. Reopening replaces it, so
        // only the changes since the last opening are undone and compared.
        m_Read = Written();
        m_Undoable = true;
        return true;
    }

    // The saved file reads back, valid, and writes again as it is.
    void CheckSaved(const QString& path)
    {
        CMsXmlDocLayoutReader reader(m_Frame->GetValidatorProvider());
        std::unique_ptr<CDocumentLayout> read(reader.ReadDocLayout(path.toUtf8().constData()));
        // A page that cannot be read ends this function, since there is nothing to write again.
        ASSERT_NE(read, nullptr)
            << reader.GetMessages().GetMessagesText(CMessage::TYPE_ERROR).toStdString();
        EXPECT_FALSE(reader.GetMessages().HasMessagesOfType(CMessage::TYPE_ERROR))
            << reader.GetMessages().GetMessagesText(CMessage::TYPE_ERROR).toStdString();
        WrittenPage(read.get(), m_Scratch, "again.xml");
        EXPECT_EQ(TestSupport::PageLines(path),
                  TestSupport::PageLines(m_Scratch.QPath("again.xml")));
    }

    void Save()
    {
        const QString path = Path(QStringLiteral("page.xml"));
        // Read before the key is sent, because a successful save clears it.
        const bool modified = Document()->IsModified();
        Note("save" + QString(modified ? "" : " (unmodified)"));
        Key(Qt::Key_S, Qt::ControlModifier);
        WaitIdle();
        // The file is checked only when the save really took place: the document was modified
        // before and no longer is. After a cancelled save the file would not match the document.
        if (modified && Document() && !Document()->IsModified())
            CheckSaved(path);
    }

    void CloseAndReopen()
    {
        Note("close");
        Activate();
        // Closing may ask about unsaved changes, and the random answer may be to cancel; the
        // window count below tells which it was.
        ActiveChild()->close();
        QTest::qWait(20);
        if (WindowCount() != 0)
            return; // cancelled
        Note("reopen");
        ASSERT_TRUE(Open());
        // Saved again at once, the file stays as it is.
        const QStringList before = TestSupport::PageLines(Path(QStringLiteral("page.xml")));
        // A document just opened has no changes, so it is marked as modified to have the save
        // write the file.
        Document()->SetModifiedFlag(true);
        Key(Qt::Key_S, Qt::ControlModifier);
        WaitIdle();
        EXPECT_EQ(TestSupport::PageLines(Path(QStringLiteral("page.xml"))), before);
    }

    // One draw of 20 chooses the action, and the number of case labels is its weight: three for
    // commands and for clicks, two for drags. The last case closes the document in one draw of
    // three, that is once in 60 steps on average, and saves otherwise, which with case 18 makes
    // one save in 12 steps.
    void Step()
    {
        static const Qt::Key LEVELS[] = {Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6,
                                         Qt::Key_F7, Qt::Key_F8, Qt::Key_F9};
        static const Qt::Key TOOL_KEYS[] = {
            Qt::Key_F1,       Qt::Key_F2,     Qt::Key_Space,    Qt::Key_R,   Qt::Key_P,
            Qt::Key_I,        Qt::Key_B,      Qt::Key_C,        Qt::Key_M,   Qt::Key_N,
            Qt::Key_A,        Qt::Key_D,      Qt::Key_S,        Qt::Key_X,   Qt::Key_1,
            Qt::Key_2,        Qt::Key_3,      Qt::Key_4,        Qt::Key_Tab, Qt::Key_PageUp,
            Qt::Key_PageDown, Qt::Key_Return, Qt::Key_Backspace};
        static const int TOOL_WINDOWS[] = {33100, 33101, 32806, 32807, 32808, 32780};
        static const int ZOOMS[] = {32779, 32815, 32816, 33230, 33231};
        switch (Pick(20)) {
        case 0:
        case 1:
        case 2: {
            // The commands are updated first so that the list holds what is enabled in the present
            // state and not in that of an earlier step.
            m_Frame->UpdateCommands();
            std::vector<int> enabled;
            for (const CCommandInfo& info : GetCommandTable())
                if (!LEFT_ALONE.contains(info.id) && m_Frame->GetCommands()->Get(info.id)
                    && m_Frame->GetCommands()->Get(info.id)->isEnabled())
                    enabled.push_back(info.id);
            const int id = enabled[Pick(enabled.size())];
            Note(QStringLiteral("command %1 %2").arg(id).arg(QLatin1String(FindCommand(id)->tip)));
            m_Frame->GetCommands()->Get(id)->trigger();
            break;
        }
        case 3: {
            const Qt::Key key = LEVELS[Pick(std::size(LEVELS))];
            Note(QStringLiteral("level F%1").arg(key - Qt::Key_F1 + 1));
            Key(key);
            break;
        }
        case 4: {
            const Qt::Key key = TOOL_KEYS[Pick(std::size(TOOL_KEYS))];
            Note("key " + QKeySequence(key).toString());
            Key(key);
            break;
        }
        case 5:
        case 6:
        case 7: {
            const QPoint p = RandomPoint();
            const Qt::KeyboardModifiers modifiers = RandomModifiers();
            const bool right = Pick(6) == 0;
            Note(QStringLiteral("%1click %2 modifiers %3")
                     .arg(right ? "right " : "")
                     .arg(Text(p))
                     .arg(int(modifiers)));
            Click(p, right ? Qt::RightButton : Qt::LeftButton, modifiers);
            break;
        }
        case 8: {
            const QPoint p = RandomPoint();
            Note("double-click " + Text(p));
            DoubleClick(p);
            break;
        }
        case 9:
        case 10: {
            std::vector<QPoint> path{RandomPoint()};
            // One to three more points follow, each either a new random point or one within 30
            // units of the last, so that both long and very short drags occur.
            for (unsigned i = 0, n = 1 + Pick(3); i < n; ++i)
                path.push_back(Pick(2)
                                   ? RandomPoint()
                                   : path.back() + QPoint(int(Pick(61)) - 30, int(Pick(61)) - 30));
            const Qt::KeyboardModifiers modifiers = RandomModifiers();
            static const Qt::Key ON_WAY[] = {Qt::Key_Escape, Qt::Key_Delete, Qt::Key_F6, Qt::Key_F7,
                                             Qt::Key_Z};
            // One drag in five has a key struck on its way; Key_unknown tells Drag that there is
            // none.
            const Qt::Key key = Pick(5) == 0 ? ON_WAY[Pick(std::size(ON_WAY))] : Qt::Key_unknown;
            QString line = QStringLiteral("drag");
            for (const QPoint& p : path)
                line += " " + Text(p);
            Note(line + QStringLiteral(" modifiers %1 key %2").arg(int(modifiers)).arg(int(key)));
            Drag(path, modifiers, key);
            break;
        }
        case 11:
        case 12: {
            // Undo is listed twice and so comes up in two draws of ten.
            static const std::pair<Qt::Key, Qt::KeyboardModifiers> KEYS[] = {
                {Qt::Key_Delete, Qt::NoModifier}, {Qt::Key_Escape, Qt::NoModifier},
                {Qt::Key_Z, Qt::ControlModifier}, {Qt::Key_Z, Qt::ControlModifier},
                {Qt::Key_Y, Qt::ControlModifier}, {Qt::Key_A, Qt::ControlModifier},
                {Qt::Key_B, Qt::ControlModifier}, {Qt::Key_I, Qt::ControlModifier},
                {Qt::Key_Left, Qt::NoModifier},   {Qt::Key_Right, Qt::ControlModifier}};
            const auto [key, modifiers] = KEYS[Pick(std::size(KEYS))];
            Note("key " + QKeySequence(key | modifiers).toString());
            Key(key, modifiers);
            break;
        }
        case 13:
        case 14: {
            const int id = TOOL_WINDOWS[Pick(std::size(TOOL_WINDOWS))];
            Note(QStringLiteral("tool window command %1").arg(id));
            m_Frame->UpdateCommands();
            if (QAction* action = m_Frame->GetCommands()->Get(id); action->isEnabled())
                action->trigger();
            break;
        }
        case 15:
        case 16:
            ActInToolWindow();
            break;
        case 17: {
            const int id = ZOOMS[Pick(std::size(ZOOMS))];
            Note(QStringLiteral("zoom %1").arg(id));
            m_Frame->UpdateCommands();
            if (QAction* action = m_Frame->GetCommands()->Get(id); action->isEnabled())
                action->trigger();
            break;
        }
        case 18:
            Save();
            break;
        case 19:
            if (Pick(3) == 0)
                CloseAndReopen();
            else
                Save();
            break;
        }
        // Lets the action finish, a running algorithm included, so that the next step starts from
        // a settled document.
        WaitIdle();
    }

    // Undoes every step of the document open now and compares the page with what was read.
    void CheckUndoneToRead()
    {
        // Undo waits for a drawing under way, a working copy of the image and unapplied edits
        // of the tool windows: the session leaves them first.
        Key(Qt::Key_Escape);
        Key(Qt::Key_Escape);
        for (QWidget* window : ToolWindows())
            window->close();
        WaitIdle();
        if (!Document())
            return;
        int steps = 0;
        // The limit ends the loop even if undoing never runs out of steps. The document is checked
        // after each key because it may have been closed.
        for (; steps <= UNDO_DEPTH && Document()->IsUndoAllowed(); ++steps) {
            Key(Qt::Key_Z, Qt::ControlModifier);
            WaitIdle();
            if (!Document())
                return;
        }
        Note(QStringLiteral("undone %1 steps").arg(steps));
        // Steps are still in the history although the loop has ended, so the page is not back at
        // its start and a comparison would say nothing.
        if (Document()->GetOperationHistory()->CanUndo()) {
            Note("undo refused");
            return;
        }
        // Meta data edits are written directly, without an undo step.
        const auto withoutMetadata = [](const std::string& page) {
            // The dot must match line breaks too, because the element spans several lines.
            return QString::fromStdString(page)
                .remove(QRegularExpression(QStringLiteral("<Metadata>.*</Metadata>"),
                                           QRegularExpression::DotMatchesEverythingOption))
                .toStdString();
        };
        // The history is set to UNDO_DEPTH steps. After 99 undone steps the page must equal the
        // one read; after 100 older steps may have been dropped, so it is not compared.
        if (steps < UNDO_DEPTH && m_Undoable) {
            EXPECT_EQ(LinesDiff(QString::fromStdString(withoutMetadata(Written())),
                                QString::fromStdString(withoutMetadata(m_Read))),
                      "");
        }
    }

    void Run(unsigned seed, int steps)
    {
        m_Random.seed(seed);
        m_Log.clear();
        Note(QStringLiteral("seed %1").arg(seed));
        const QString samples = QStringLiteral(OSTREL_PROGRAM_DIR "/samples/");
        // QFile::copy does not overwrite, so the old file is removed first. Fresh copies keep the
        // saves of one seed out of the next.
        for (const char* name : {"page.xml", "page.png", "pageb.png"}) {
            QFile::remove(Path(QLatin1String(name)));
            ASSERT_TRUE(QFile::copy(samples + QLatin1String(name), Path(QLatin1String(name))));
        }
        ASSERT_TRUE(Open());
        // Started once the page is open and left running through the undo check, where closing
        // tool windows may still bring up a dialog.
        m_Dialogs.start();
        // A failed ASSERT in a helper only returns from that helper, so the loop itself has to
        // look for it.
        for (int i = 0; i < steps && !HasFatalFailure(); ++i) {
            Step();
            if (!View() && WindowCount() == 0) {
                // Closed by its command.
                Note("reopen");
                ASSERT_TRUE(Open());
            }
            ASSERT_NE(View(), nullptr);
        }
        if (View())
            CheckUndoneToRead();
        m_Dialogs.stop();
        // HasFailure looks at the whole test, so after one seed has failed the logs of the later
        // ones are printed as well. Verbose mode has already written the lines.
        if (HasFailure() && !m_Verbose)
            for (const std::string& line : m_Log)
                std::fprintf(stderr, "%s\n", line.c_str());
        TestSupport::SaveGrab(Window(), QStringLiteral("RandomSession_%1").arg(seed));
        // The next seed starts from no window.
        for (QMdiSubWindow* window : m_Frame->GetMdiArea()->subWindowList())
            delete window;
        // Gives the event loop time to finish what the deleted windows left behind.
        QTest::qWait(20);
    }

    static constexpr int UNDO_DEPTH_PARAM = 105;
    // Used three times: as the depth given to the program, as the limit of the undo loop, and as
    // the count from which the final comparison is left out.
    static constexpr int UNDO_DEPTH = 100;

    std::mt19937 m_Random;
    QTimer m_Dialogs;
    QHash<QDialog*, int> m_Presses;
    bool m_Answering = false;
    // Only the presence of the variable counts; even the value "0" turns it on.
    bool m_Verbose = qEnvironmentVariableIsSet("QUILLORA_RANDOM_VERBOSE");
    std::vector<std::string> m_Log;
    TestSupport::TempFolder m_Scratch;
    std::string m_Read;
    bool m_Undoable = true;
};

} // namespace

// Runs seeds 1 to 3 with 40 steps each unless the environment says otherwise. The seeds share one
// running program, so Run has to clear away its windows at the end.
TEST_F(RandomSession, SeededSessionsKeepThePageWhole)
{
    unsigned first = 1;
    unsigned count = 3;
    int steps = 40;
    const QString seeds = qEnvironmentVariable("QUILLORA_RANDOM_SEEDS");
    if (!seeds.isEmpty()) {
        first = seeds.section(QLatin1Char(':'), 0, 0).toUInt();
        // "5:2" runs the seeds 5 and 6. "7" alone has no second part, which converts to 0 and is
        // raised to 1, so just seed 7 runs.
        count = std::max(1u, seeds.section(QLatin1Char(':'), 1, 1).toUInt());
    }
    if (qEnvironmentVariableIsSet("QUILLORA_RANDOM_STEPS"))
        steps = qEnvironmentVariableIntValue("QUILLORA_RANDOM_STEPS");
    // A fatal failure stops the remaining seeds, while a failed EXPECT lets them go on.
    for (unsigned seed = first; seed < first + count && !HasFatalFailure(); ++seed) {
        // Adds the seed to each failure message, which is what is needed to run that session
        // again.
        SCOPED_TRACE(seed);
        Run(seed, steps);
    }
}

// The main frame's tool windows: made through the factory, placed on the screen, refreshed for
// the active document, and their places stored when the frame closes.

#include "app/Commands.h"
#include "dialogs/objects/PropertiesDialog.h"
#include "dialogs/objects/TextDialog.h"
#include "document/QuilloraDoc.h"
#include "document/undo/OperationHistory.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"

#include "MainWindowFixture.h"
#include "document/StandInView.h"

#include <QAction>
#include <QScreen>

using namespace Ostrel;

namespace {

// A properties dialog without content that counts the calls made to it. The window is created
// under the given Qt parent and is not deleted here, so it goes with that parent, while the dialog
// object itself belongs to the factory.
class StandInProperties : public CPropertiesDialog
{
public:
    // fixed: the window's fixed size; none: resizable, 300 x 200.
    StandInProperties(QWidget* parent, QSize fixed) : m_Window(new QWidget(parent, Qt::Tool))
    {
        if (fixed.isValid())
            m_Window->setFixedSize(fixed);
        else
            m_Window->resize(300, 200);
    }
    QWidget* GetWindow() override { return m_Window; }
    bool CloseStep() override
    {
        ++closeSteps;
        return true;
    }
    void UpdateTitle() override {}
    void Apply() override {}
    // Returns the flag a test sets, to act as a dialog with values not yet applied.
    bool HasChanges() override { return changes; }
    bool QueryApply() override { return true; }
    void Refresh(CQuilloraDoc*) override { ++refreshes; }
    void RefreshParameterRow(int) override {}

    int closeSteps = 0;
    int refreshes = 0;
    bool changes = false;

private:
    QWidget* m_Window;
};

// Makes the properties window only and keeps ownership of each one in `made`; the caller gets a
// raw pointer, so the factory must outlive the frame that uses it.
class StandInFactory : public CToolWindowFactory
{
public:
    bool CanCreate(ToolWindowKind kind) const override
    {
        return kind == ToolWindowKind::Properties;
    }
    CToolWindow* Create(ToolWindowKind kind, QWidget* parent, CObjectDialogHost&) override
    {
        if (kind != ToolWindowKind::Properties)
            return nullptr;
        made.push_back(std::make_unique<StandInProperties>(parent, fixed));
        return made.back().get();
    }
    std::vector<std::unique_ptr<StandInProperties>> made;
    // Read at the time of Create, so it must be set before the window is first shown; the default
    // is invalid and gives a resizable window.
    QSize fixed;
};

// Gives -1 both for a missing parameter and for one that is not an integer, since dynamic_cast
// passes null through.
int IntParam(CParameterMap* map, int id)
{
    auto* parameter = dynamic_cast<CIntParameter*>(map->GetParamForId(id));
    return parameter ? parameter->GetValue() : -1;
}

} // namespace

class ToolWindows : public MainWindowFixture
{
protected:
    void TearDown() override
    {
        // The factory is a member of this class and is destroyed before the members of the base
        // fixture, so the frame has to go first, while the factory and its dialogs still exist.
        m_Frame.reset();
        MainWindowFixture::TearDown();
    }
    StandInFactory m_Factory;
};

TEST_F(ToolWindows, AWindowStoredOffTheScreenIsPlacedOnItAndItsPlaceIsStoredOnClosing)
{
    Start();
    const QSize screen = Window()->screen()->size();
    // A left edge 700 pixels past the screen's width, with a top of 40 that would be fine by
    // itself.
    m_Frame->SetIntGuiParam(10301, screen.width() + 700);
    m_Frame->SetIntGuiParam(10302, 40);
    // No factory is set yet, so this must create nothing; the count of one further down covers
    // both calls.
    m_Frame->ShowPropertiesDialog();
    EXPECT_FALSE(m_Frame->GetCommands()->Get(32775)->isEnabled());
    m_Frame->SetToolWindowFactory(&m_Factory);
    m_Frame->ShowPropertiesDialog();
    ASSERT_EQ(m_Factory.made.size(), 1u);
    StandInProperties* properties = m_Factory.made.front().get();
    // Where it opens the first time, the whole of it on the screen.
    EXPECT_TRUE(
        Window()->screen()->availableGeometry().contains(properties->GetWindow()->frameGeometry()));
    // The stored top is dropped along with the left: the place is rejected as a pair, not
    // corrected in one direction.
    EXPECT_NE(properties->GetWindow()->geometry().top(), 40);
    EXPECT_EQ(properties->refreshes, 1);

    properties->GetWindow()->setGeometry(120, 80, 300, 200);
    Window()->close();
    EXPECT_EQ(properties->closeSteps, 1);
    EXPECT_EQ(IntParam(m_Frame->GetUserSettings(), 10301), 120);
    EXPECT_EQ(IntParam(m_Frame->GetUserSettings(), 10302), 80);
}

// A window of a fixed size taller than the screen (a form that scrolls) opens whole on it, fixed
// at the size that fits, the first time and from a stored place alike.
TEST_F(ToolWindows, AFixedSizeWindowTallerThanTheScreenOpensFixedAtTheSizeThatFits)
{
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "stored place" : "first place");
        // The frame goes before the dialogs it points to are cleared, and each pass starts with a
        // new frame and no window made earlier.
        m_Frame.reset();
        m_Factory.made.clear();
        Start();
        const QRect available = Window()->screen()->availableGeometry();
        m_Factory.fixed = QSize(300, available.height() + 100);
        m_Frame->SetToolWindowFactory(&m_Factory);
        if (stored) {
            // This corner is on the screen, so only the height can make the stored place unfit.
            m_Frame->SetIntGuiParam(10301, available.left() + 10);
            m_Frame->SetIntGuiParam(10302, available.top() + 10);
        }
        m_Frame->ShowPropertiesDialog();
        ASSERT_EQ(m_Factory.made.size(), 1u);
        const QWidget* window = m_Factory.made.front()->GetWindow();
        // The frame geometry includes the title bar, so the content has to be lower than the
        // available height by that much.
        EXPECT_TRUE(available.contains(window->frameGeometry()))
            << window->frameGeometry().height() << " of " << available.height();
        // Equal limits mean the window is still fixed after being shrunk, not turned into a
        // resizable one.
        EXPECT_EQ(window->minimumSize(), window->maximumSize());
    }
}

// A reset puts the tool windows where they open the first time, beside the page: centred on the
// screen they stacked over it. A window that shows goes there at once, a hidden one when it
// shows next.
TEST_F(ToolWindows, ResettingPositionsForgetsThemPlacesTheWindowsAsAtFirstAndSaysSo)
{
    Start();
    m_Frame->SetToolWindowFactory(&m_Factory);
    m_Frame->ShowPropertiesDialog();
    QWidget* window = m_Factory.made.front()->GetWindow();
    const QPoint first = window->pos();
    const QPoint centred = Window()->screen()->geometry().center() - QPoint(150, 100);
    // If the two places were the same, the checks after the reset would pass even if the window
    // had never moved.
    ASSERT_NE(first, centred);
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        m_Frame->SetIntGuiParam(10301, 5);
        m_Frame->SetIntGuiParam(10001, 5);
        window->move(centred);
        window->setVisible(shown);
        // The answer is queued first because the message comes up while the command is being
        // triggered.
        m_Prompts.ExpectMessage();
        m_Frame->GetCommands()->Get(33190)->trigger();
        // Null shows that the parameter was removed, not merely set to another value.
        EXPECT_EQ(m_Frame->GetUserSettings()->GetParamForId(10301), nullptr);
        EXPECT_EQ(m_Frame->GetUserSettings()->GetParamForId(10001), nullptr);
        EXPECT_EQ(m_Prompts.Asked().back().caption, "Successful");
        EXPECT_EQ(m_Prompts.Asked().back().text,
                  "The window positions have been successfully reset.");
        m_Frame->ShowPropertiesDialog();
        EXPECT_EQ(window->pos(), first);
    }
}

TEST_F(ToolWindows, UnappliedValuesOrAnOutlineBeingDrawnKeepUndoAndRedoOff)
{
    Start();
    m_Frame->SetToolWindowFactory(&m_Factory);
    m_Frame->ShowPropertiesDialog();
    ASSERT_EQ(m_Factory.made.size(), 1u);
    StandInProperties* properties = m_Factory.made.front().get();
    CQuilloraDoc document(m_Frame.get());
    document.OnNewDocument();
    StandInView view;
    document.SetView(&view);
    COperationHistory* history = document.GetOperationHistory();
    history->AddOperation(history->CreateGenericOperation(CUniString("first")));
    history->AddOperation(history->CreateGenericOperation(CUniString("second")));
    // Two operations with one undone leave one to undo and one to redo, so both start out allowed
    // and each later refusal comes from the flag just set.
    ASSERT_TRUE(history->Undo());
    const auto allowed = [&] {
        return std::pair{document.IsUndoAllowed(), document.IsRedoAllowed()};
    };
    EXPECT_EQ(allowed(), std::pair(true, true));
    properties->changes = true;
    EXPECT_EQ(allowed(), std::pair(false, false));
    properties->changes = false;
    view.outlineBeingDrawn = true;
    EXPECT_EQ(allowed(), std::pair(false, false));
    view.outlineBeingDrawn = false;
    // Neither condition leaves a trace: once both flags are cleared, undo and redo are allowed
    // again.
    EXPECT_EQ(allowed(), std::pair(true, true));
    // The view is declared after the document and so is destroyed first; detaching it keeps the
    // document from holding a pointer to a dead view.
    document.SetView(nullptr);
}

// The settings window: limits that follow the values, rows without limits, headlines, the
// rebuild after "Restore Defaults", current values at every refresh, and the form's keys.

#include "PropertiesFixture.h"
#include "dialogs/objects/UserSettingsDialog.h"
#include "foundation/Parameter.h"
#include "foundation/MsXmlParameterReader.h"
#include "foundation/ParameterMap.h"
#include "support/Screens.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QScrollBar>

using namespace Ostrel;

namespace {

class UserSettingsDialogTest : public PropertiesFixture
{
protected:
    void SetUp() override
    {
        PropertiesFixture::SetUp();
        CParameterMap* settings = m_Host.GetUserSettings();
        auto add = [settings](CParameter* parameter, int id, int sortIndex) {
            parameter->SetId(id);
            parameter->SetSortIndex(sortIndex);
            settings->Add(parameter);
        };
        add(new CStringParameter("Editing", "", CUniString("[Headline]")), 100, 1);
        add(m_Bounded = new CIntParameter("Undo depth", "Steps", 5, 1, 10), 105, 2);
        add(m_Free = new CIntParameter("Free number", "", 3), 106, 3);
        add(m_Flag = new CBoolParameter("Keep tool", "", false), 107, 4);
        m_Zoom = new CStringParameter("Initial zoom", "", CUniString("100%"));
        m_Zoom->SetTextType(CStringParameter::TEXTTYPE_LIST);
        m_Zoom->GetValidValues()->insert(CUniString("100%"));
        m_Zoom->GetValidValues()->insert(CUniString("Fit to window"));
        add(m_Zoom, 108, 5);
        // As read from the settings file: every value set.
        m_Bounded->SetValue(5);
        m_Free->SetValue(3);
        m_Flag->SetValue(false);
        m_Zoom->SetValue(CUniString("100%"));
        auto* hidden = new CIntParameter("GUI param", "", 1);
        hidden->SetVisible(false);
        add(hidden, 10101, 6);
        m_Dialog = std::make_unique<CUserSettingsDialog>(m_Host, m_ObjectHost, nullptr);
        m_Dialog->show();
        m_Dialog->Refresh();
    }
    void TearDown() override
    {
        m_Dialog.reset();
        PropertiesFixture::TearDown();
    }

    CIntParameter* m_Bounded;
    CIntParameter* m_Free;
    CBoolParameter* m_Flag;
    CStringParameter* m_Zoom;
    std::unique_ptr<CUserSettingsDialog> m_Dialog;
};

} // namespace

TEST_F(UserSettingsDialogTest, LimitsFollowAValueBeyondThemAndUnboundedRowsHaveNone)
{
    TestSupport::SaveGrab(m_Dialog.get(), QStringLiteral("UserSettingsDialog"));
    EXPECT_EQ(m_Dialog->windowTitle(), QStringLiteral("Quillora Settings"));
    EXPECT_EQ(m_Dialog->GetRowCount(), 5) << "the invisible setting has no row";
    EXPECT_EQ(Child<QLineEdit>(*m_Dialog, QStringLiteral("lower1"))->text(), QStringLiteral("1"));
    EXPECT_EQ(Child<QLineEdit>(*m_Dialog, QStringLiteral("upper1"))->text(), QStringLiteral("10"));
    EXPECT_EQ(Child<QLineEdit>(*m_Dialog, QStringLiteral("upper1"))->toolTip(),
              QStringLiteral("Upper Limit"));
    EXPECT_EQ(Child<QLineEdit>(*m_Dialog, QStringLiteral("lower2")), nullptr);

    Type(Row<QLineEdit>(*m_Dialog, "Undo depth"), QStringLiteral("20"));
    Type(Row<QLineEdit>(*m_Dialog, "Free number"), QStringLiteral("5000"));
    Click(*m_Dialog, "ok");
    EXPECT_EQ(m_Bounded->GetValue(), 20);
    EXPECT_EQ(m_Bounded->GetMax(), 20);
    EXPECT_EQ(m_Bounded->GetMin(), 1);
    EXPECT_EQ(m_Free->GetValue(), 5000);
    EXPECT_EQ(Child<QLineEdit>(*m_Dialog, QStringLiteral("upper1"))->text(), QStringLiteral("20"));

    // Limits typed into their boxes are stored before the value.
    Type(Child<QLineEdit>(*m_Dialog, QStringLiteral("lower1")), QStringLiteral("2"));
    Type(Child<QLineEdit>(*m_Dialog, QStringLiteral("upper1")), QStringLiteral("4"));
    m_Host.Prompts().ExpectMessage(PromptAnswer::Yes);
    m_Dialog->CloseStep();
    EXPECT_EQ(m_Bounded->GetMin(), 2);
    EXPECT_EQ(m_Bounded->GetMax(), 20) << "the value 20 takes the maximum along";
}

// With the shipped settings every label shows its whole name, and the name, value and limit
// columns are named above the form.
TEST_F(UserSettingsDialogTest, TheShippedSettingsShowWholeLabelsAndNamedColumns)
{
    m_Dialog.reset();
    CParameterMap* settings = m_Host.GetUserSettings();
    settings->DeleteAll();
    std::unique_ptr<CParameterMap> defaults(
        CMsXmlParameterReader().ReadParameters(OSTREL_PROGRAM_DIR "/default_settings.xml"));
    ASSERT_NE(defaults, nullptr);
    settings->MergeWith(defaults.get(), false);
    defaults->DeleteAll();
    m_Dialog = std::make_unique<CUserSettingsDialog>(m_Host, m_ObjectHost, nullptr);
    m_Dialog->show();
    m_Dialog->Refresh();
    TestSupport::SaveGrab(m_Dialog.get(), QStringLiteral("UserSettingsDialogShipped"));
    // As the form first shows, before any scrolling lays it out again.
    for (const char* name : {"nameHead", "valueHead", "lowerHead", "upperHead"}) {
        auto* head = Child<QLabel>(*m_Dialog, QLatin1String(name));
        EXPECT_TRUE(head->isVisible()) << name;
        EXPECT_GE(head->width(), head->sizeHint().width()) << name;
    }

    auto* scrollBar = Child<QScrollBar>(*m_Dialog, QStringLiteral("scrollBar"));
    int labels = 0;
    bool limits = false;
    for (int first = 0; first <= scrollBar->maximum(); ++first) {
        scrollBar->setValue(first);
        for (int row = 0; row < m_Dialog->GetRowCount(); ++row) {
            auto* label = Child<QLineEdit>(*m_Dialog, QStringLiteral("label%1").arg(row));
            if (!label->isVisible())
                continue;
            ++labels;
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                << label->text().toStdString();
            auto* value = Child<QWidget>(*m_Dialog, QStringLiteral("value%1").arg(row));
            auto* lower = Child<QWidget>(*m_Dialog, QStringLiteral("lower%1").arg(row));
            auto* upper = Child<QWidget>(*m_Dialog, QStringLiteral("upper%1").arg(row));
            if (!value || !lower || !upper)
                continue;
            limits = true;
            const auto left = [this](QWidget* widget) {
                return widget->mapTo(m_Dialog.get(), QPoint(0, 0)).x();
            };
            EXPECT_EQ(left(Child<QLabel>(*m_Dialog, QStringLiteral("nameHead"))), left(label));
            EXPECT_EQ(left(Child<QLabel>(*m_Dialog, QStringLiteral("valueHead"))), left(value));
            EXPECT_EQ(left(Child<QLabel>(*m_Dialog, QStringLiteral("lowerHead"))), left(lower));
            EXPECT_EQ(left(Child<QLabel>(*m_Dialog, QStringLiteral("upperHead"))), left(upper));
        }
    }
    EXPECT_GE(labels, m_Dialog->GetRowCount());
    EXPECT_TRUE(limits);
}

TEST_F(UserSettingsDialogTest, AHeadlineIsBoldWithoutAValue)
{
    auto* label = Child<QLineEdit>(*m_Dialog, QStringLiteral("label0"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Editing"));
    EXPECT_TRUE(label->font().bold());
    EXPECT_FALSE(Child<QLineEdit>(*m_Dialog, QStringLiteral("label1"))->font().bold());
    EXPECT_EQ(Child<QWidget>(*m_Dialog, QStringLiteral("value0")), nullptr);
    Type(Row<QLineEdit>(*m_Dialog, "Free number"), QStringLiteral("4"));
    Click(*m_Dialog, "ok");
    EXPECT_EQ(
        static_cast<CStringParameter*>(m_Host.GetUserSettings()->GetParamForId(100))->GetValue(),
        QStringLiteral("[Headline]"));
}

TEST_F(UserSettingsDialogTest, EveryRefreshShowsTheCurrentValuesOfTheRowsLeftAlone)
{
    // Changed elsewhere while the window shows.
    m_Free->SetValue(8);
    m_Zoom->SetValue(CUniString("Fit to window"));
    m_Dialog->Refresh();
    EXPECT_TRUE(m_Host.Prompts().Asked().empty()) << "nothing is pending";
    EXPECT_EQ(Row<QLineEdit>(*m_Dialog, "Free number")->text(), QStringLiteral("8"));
    EXPECT_EQ(Row<QComboBox>(*m_Dialog, "Initial zoom")->currentText(),
              QStringLiteral("Fit to window"));

    // An edit of one row is applied alone; the other keeps what was set elsewhere.
    Choose(Row<QComboBox>(*m_Dialog, "Keep tool"), QStringLiteral("True"));
    m_Free->SetValue(9);
    m_Host.Prompts().ExpectMessage(PromptAnswer::Yes);
    m_Dialog->Refresh();
    ASSERT_EQ(m_Host.Prompts().Asked().size(), 1u);
    EXPECT_EQ(m_Host.Prompts().Asked()[0].text, QStringLiteral("Apply changes?"));
    EXPECT_TRUE(m_Flag->GetValue());
    EXPECT_EQ(m_Free->GetValue(), 9);
}

TEST_F(UserSettingsDialogTest, AfterAnApplyTheFormShowsWhatTheSettingsHold)
{
    // Applied while the window stays open: reopening a shown window asks about the edit.
    Type(Row<QLineEdit>(*m_Dialog, "Free number"), QStringLiteral("7"));
    m_Host.Prompts().ExpectMessage(PromptAnswer::Yes);
    m_Dialog->Refresh();
    EXPECT_EQ(m_Free->GetValue(), 7);
    // Typing the earlier value back is an edit like any other.
    Type(Row<QLineEdit>(*m_Dialog, "Free number"), QStringLiteral("3"));
    EXPECT_TRUE(m_Dialog->HasChanges());
    Click(*m_Dialog, "ok");
    EXPECT_EQ(m_Free->GetValue(), 3);

    // A lower limit of 0 does not follow a value below it: the setting keeps 0, and the form
    // shows the 0 it holds, not the typed value, nor an edit still pending.
    m_Bounded->SetMin(0);
    m_Dialog->Refresh();
    Type(Row<QLineEdit>(*m_Dialog, "Undo depth"), QStringLiteral("-4"));
    Click(*m_Dialog, "ok");
    EXPECT_EQ(m_Bounded->GetValue(), 0);
    EXPECT_EQ(Row<QLineEdit>(*m_Dialog, "Undo depth")->text(), QStringLiteral("0"));
    EXPECT_FALSE(m_Dialog->HasChanges());
    m_Dialog->Refresh();
    EXPECT_EQ(m_Host.Prompts().Asked().size(), 1u)
        << "only the first refresh had an edit to ask about";
}

TEST_F(UserSettingsDialogTest, RestoreDefaultsRebuildsTheFormWhateverTheAnswer)
{
    Type(Row<QLineEdit>(*m_Dialog, "Free number"), QStringLiteral("4"));
    m_Free->SetValue(6);
    Click(*m_Dialog, "generic1");
    EXPECT_EQ(m_ObjectHost.resets, 1);
    EXPECT_EQ(Row<QLineEdit>(*m_Dialog, "Free number")->text(), QStringLiteral("6"));
    EXPECT_FALSE(m_Dialog->HasChanges());
}

TEST_F(UserSettingsDialogTest, ClosingAfterOnlyAListChangeAsks)
{
    Choose(Row<QComboBox>(*m_Dialog, "Initial zoom"), QStringLiteral("Fit to window"));
    m_Host.Prompts().ExpectMessage(PromptAnswer::Cancel);
    Click(*m_Dialog, "cancel");
    ASSERT_EQ(m_Host.Prompts().Asked().size(), 1u);
    EXPECT_EQ(m_Host.Prompts().Asked()[0].buttons, PromptButtons::YesNoCancel);
    EXPECT_TRUE(m_Dialog->isVisible());
    m_Host.Prompts().ExpectMessage(PromptAnswer::No);
    m_Dialog->close();
    EXPECT_FALSE(m_Dialog->isVisible());
    EXPECT_EQ(m_Zoom->GetValue(), QStringLiteral("100%"));
}

TEST_F(UserSettingsDialogTest, TheFormScrollsByRowsAndHandsTheFrameKeysOn)
{
    auto* scrollBar = Child<QScrollBar>(*m_Dialog, QStringLiteral("scrollBar"));
    EXPECT_EQ(scrollBar->maximum(), 4);
    scrollBar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(scrollBar->value(), 3);
    EXPECT_FALSE(Child<QWidget>(*m_Dialog, QStringLiteral("label2"))->isVisible());
    EXPECT_TRUE(Child<QWidget>(*m_Dialog, QStringLiteral("label3"))->isVisible());
    scrollBar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(scrollBar->value(), 2);
    scrollBar->setValue(0);

    // Tab goes to the next row's value control.
    m_Dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_Dialog.get()));
    auto* bounded = Row<QLineEdit>(*m_Dialog, "Undo depth");
    bounded->setFocus();
    QTest::keyClick(bounded, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Row<QWidget>(*m_Dialog, "Free number"));

    // The frame's shortcut keys reach its actions from inside the form.
    QMainWindow frame;
    int saves = 0;
    auto* save = new QAction(&frame);
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QObject::connect(save, &QAction::triggered, [&saves] { ++saves; });
    frame.addAction(save);
    CUserSettingsDialog owned(m_Host, m_ObjectHost, &frame);
    owned.show();
    owned.Refresh();
    auto* box = Row<QLineEdit>(owned, "Free number");
    EXPECT_EQ(box->text(), QStringLiteral("3"));
    QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(box->text(), QStringLiteral("3"));
}

// A value that is none of a list's entries (a settings file of another version, or edited by
// hand) shows as not set and stays as it is while other rows are applied.
TEST_F(UserSettingsDialogTest, AValueOutsideItsListSurvivesTheApplyOfAnotherRow)
{
    m_Zoom->SetValue(CUniString("200%"));
    m_Dialog->Refresh();
    EXPECT_EQ(Row<QComboBox>(*m_Dialog, "Initial zoom")->currentIndex(), 0);
    EXPECT_TRUE(m_Host.Prompts().Asked().empty()) << "nothing is pending";
    Type(Row<QLineEdit>(*m_Dialog, "Free number"), QStringLiteral("7"));
    Click(*m_Dialog, "ok");
    EXPECT_EQ(m_Free->GetValue(), 7);
    EXPECT_EQ(m_Zoom->GetValue(), QStringLiteral("200%"));
    EXPECT_TRUE(m_Zoom->IsSet());

    // Chosen by the user, an entry replaces it.
    Choose(Row<QComboBox>(*m_Dialog, "Initial zoom"), QStringLiteral("Fit to window"));
    Click(*m_Dialog, "ok");
    EXPECT_EQ(m_Zoom->GetValue(), QStringLiteral("Fit to window"));
}

// OK writes only what the user changed: settings changed elsewhere while the window showed them
// (another window, "Save current properties as default") keep their new values.
TEST_F(UserSettingsDialogTest, OkWritesNoRowTheUserLeftAlone)
{
    m_Flag->SetValue(true);
    m_Free->SetValue(8);
    m_Bounded->SetValue(7);
    m_Zoom->SetValue(CUniString("Fit to window"));
    EXPECT_FALSE(m_Dialog->HasChanges());
    Click(*m_Dialog, "ok");
    EXPECT_TRUE(m_Flag->GetValue());
    EXPECT_EQ(m_Free->GetValue(), 8);
    EXPECT_EQ(m_Bounded->GetValue(), 7);
    EXPECT_EQ(m_Zoom->GetValue(), QStringLiteral("Fit to window"));

    // The same with an edit of another row, which alone is written.
    m_Dialog->show();
    m_Dialog->Refresh();
    m_Flag->SetValue(false);
    Type(Row<QLineEdit>(*m_Dialog, "Free number"), QStringLiteral("2"));
    Click(*m_Dialog, "ok");
    EXPECT_FALSE(m_Flag->GetValue());
    EXPECT_EQ(m_Free->GetValue(), 2);
}

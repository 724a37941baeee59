#pragma once
// Test support for the property windows: a document with an empty layout shown by a recording
// view (from the undo tests), the program around it as stand-ins, and ways to reach the form's
// rows by the attribute they show.

#include "dialogs/objects/ObjectDialogHost.h"
#include "document/UndoFixture.h"
#include "foundation/PageXmlValidatorProvider.h"
#include "support/StandInHost.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

class StandInObjectDialogHost : public Ostrel::CObjectDialogHost
{
public:
    std::vector<std::pair<int, Ostrel::CUniString>>
    ApplyAttributeSortOrder(const Ostrel::CUniString&,
                            const std::map<int, Ostrel::CUniString>& choices) override
    {
        return {choices.begin(), choices.end()};
    }
    Ostrel::CTextFilter* GetImplicitReplacementFilter() override { return nullptr; }
    void RefreshTextAndPropertiesDialogs(int) override {}
    // Stands for the answer No: the settings stay as they are.
    void ResetSettings() override { ++resets; }

    int resets = 0;
};

// The stand-in host, with the schemas the program ships when a test asks for them.
class SchemaHost : public TestSupport::StandInHost
{
public:
    Ostrel::CPageXmlValidatorProvider* GetValidatorProvider() const override
    {
        return withSchema ? &m_Provider : nullptr;
    }
    bool withSchema = false;

private:
    mutable Ostrel::CPageXmlValidatorProvider m_Provider{Ostrel::CUniString(OSTREL_PROGRAM_DIR)};
};

class PropertiesFixture : public UndoFixture
{
protected:
    // New objects take their defaults from this test's settings, not from a map another test
    // left behind.
    void SetUp() override
    {
        Ostrel::CDocumentLayout::SetDefaultValues(m_Host.GetUserSettings());
        UndoFixture::SetUp();
    }
    void TearDown() override
    {
        UndoFixture::TearDown();
        Ostrel::CDocumentLayout::SetDefaultValues(nullptr);
    }
    template <class T = QWidget>
    static T* Row(QWidget& window, const char* attribute)
    {
        for (QWidget* child : window.findChildren<QWidget*>())
            if (child->accessibleName() == QLatin1String(attribute))
                return qobject_cast<T*>(child);
        return nullptr;
    }
    template <class T = QWidget>
    static T* Child(QWidget& window, const QString& name)
    {
        return window.findChild<T*>(name);
    }
    static void Type(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    static void Choose(QComboBox* list, const QString& entry)
    {
        list->setCurrentIndex(list->findText(entry));
        Q_EMIT list->activated(list->currentIndex());
    }
    static void Click(QWidget& window, const char* name)
    {
        QTest::mouseClick(window.findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
    }
    // Runs the menu entry of the menu that the button opens.
    static void RunMenu(QWidget& window, const QString& button, const QString& entry)
    {
        QTest::mouseClick(window.findChild<QWidget*>(button), Qt::LeftButton);
        for (QMenu* menu : window.findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                if (action->text() == entry && menu->isVisible()) {
                    action->trigger();
                    menu->close();
                    QCoreApplication::processEvents();
                    return;
                }
        ADD_FAILURE() << "no menu entry " << entry.toStdString();
    }
    int HistorySize() { return History()->GetSize(); }
    QString LastStep()
    {
        Ostrel::COperation* step = History()->GetCurrentOperation();
        return step ? QString(step->GetDescription()) : QString();
    }

    SchemaHost m_Host;
    StandInObjectDialogHost m_ObjectHost;
};

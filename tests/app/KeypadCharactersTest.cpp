// The keypad's characters typed into the text fields of every window: with Num Lock on its
// digits, its decimal separator and + - * / come with the keypad flag, and its + - * / . are also
// the view's zoom keys. A focused text field types them all, and no zoom command runs; only where
// no text field has the focus do they zoom.

#include "DocumentFixture.h"

#include "dialogs/objects/PropertiesWindow.h"
#include "dialogs/objects/RegionsWindow.h"
#include "dialogs/objects/TextBox.h"
#include "dialogs/objects/TextContentWindow.h"
#include "imaging/OpenCvImage.h"
#include "support/Screens.h"
#include "view/ParameterDlgBar.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace {

using Ostrel::CDisplayMode;

// Zoom in, zoom out, 100 %, full page and page width.
constexpr int KEYPAD_ZOOM_COMMANDS[] = {32779, 32815, 32816, 33230, 33231};

struct KeypadTyping
{
    std::vector<Qt::Key> keys;
    QString typed;
};

// Every character of the keypad but Enter.
const KeypadTyping KEYPAD_CHARACTERS = {{Qt::Key_1, Qt::Key_Period, Qt::Key_Plus, Qt::Key_Slash,
                                         Qt::Key_Minus, Qt::Key_Asterisk, Qt::Key_2},
                                        QStringLiteral("1.+/-*2")};
// The characters of the zoom keys, five, as many as the hex box takes.
const KeypadTyping KEYPAD_ZOOM_CHARACTERS = {
    {Qt::Key_Period, Qt::Key_Plus, Qt::Key_Slash, Qt::Key_Minus, Qt::Key_Asterisk},
    QStringLiteral(".+/-*")};
// A number box refuses + * / itself.
const KeypadTyping KEYPAD_NUMBER = {{Qt::Key_Minus, Qt::Key_Plus, Qt::Key_1, Qt::Key_Asterisk,
                                     Qt::Key_Period, Qt::Key_Slash, Qt::Key_5},
                                    QStringLiteral("-1.5")};
// A number box without decimal places.
const KeypadTyping KEYPAD_INTEGER = {
    {Qt::Key_Minus, Qt::Key_1, Qt::Key_Plus, Qt::Key_Period, Qt::Key_Asterisk, Qt::Key_2},
    QStringLiteral("-12")};
// Nothing: a read-only box.
const KeypadTyping KEYPAD_READ_ONLY = {{Qt::Key_1, Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Period},
                                       QString()};
// A spin box of whole numbers from 0 on.
const KeypadTyping KEYPAD_WHOLE_NUMBER = {
    {Qt::Key_1, Qt::Key_Minus, Qt::Key_Plus, Qt::Key_Period, Qt::Key_2}, QStringLiteral("12")};

QString FieldText(const QWidget* field)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(field))
        return line->text();
    if (const auto* box = qobject_cast<const QPlainTextEdit*>(field))
        return box->toPlainText();
    if (const auto* box = qobject_cast<const QTextEdit*>(field))
        return box->toPlainText();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(field))
        return spin->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(field))
        return combo->currentText();
    return QStringLiteral("<no text field>");
}

void ClearField(QWidget* field)
{
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->clear();
    else if (auto* box = qobject_cast<QPlainTextEdit*>(field))
        box->clear();
    else if (auto* box = qobject_cast<QTextEdit*>(field))
        box->clear();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(field))
        spin->clear();
    else if (auto* combo = qobject_cast<QComboBox*>(field))
        combo->clearEditText();
}

class KeypadCharacters : public DocumentFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartApp());
        InstallToolWindows();
        m_View = OpenTwoRegions();
        ASSERT_NE(m_View, nullptr);
        // Binarisation, whose bar has a spin box, needs a colour image.
        m_View->GetDocument()->SetColourImage(
            Ostrel::COpenCvImage::Create(300, 200, 2, Ostrel::RGBCOLOUR_WHITE));
        m_View->SetDisplayMode(CDisplayMode::REGIONS);
        m_View->SelectObjectById(Ostrel::CUniString("r1"), false, false);
    }

    // The value control of the attribute's row in the form of the command's window (by its
    // object name), scrolled into sight.
    QWidget* FormRow(int command, const char* window, const char* attribute)
    {
        m_Frame->UpdateCommands();
        m_Frame->GetCommands()->Get(command)->trigger();
        QWidget* form = nullptr;
        for (QWidget* named : Window()->findChildren<QWidget*>(QLatin1String(window)))
            if (named->isWindow())
                form = named;
        if (!form)
            return nullptr;
        for (QWidget* control : form->findChildren<QWidget*>()) {
            if (control->accessibleName() != QLatin1String(attribute))
                continue;
            if (auto* bar = form->findChild<QScrollBar*>())
                for (int row = 0; !control->isVisible() && row <= bar->maximum(); ++row)
                    bar->setValue(row);
            return control;
        }
        return nullptr;
    }

    // Gives the field the focus in its active window, clears it and types the keys into it: the
    // field holds the characters, and no zoom command ran.
    void ExpectTyped(QWidget* field, const KeypadTyping& typing, const std::string& name)
    {
        ASSERT_NE(field, nullptr) << name;
        QApplication::setActiveWindow(field->window());
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 2000)) << name;
        ClearField(field);
        m_Frame->UpdateCommands();
        std::vector<std::unique_ptr<QSignalSpy>> zooms;
        for (int id : KEYPAD_ZOOM_COMMANDS)
            zooms.push_back(
                std::make_unique<QSignalSpy>(m_Frame->GetCommands()->Get(id), &QAction::triggered));
        const int zoom = m_View->GetZoom();
        for (Qt::Key key : typing.keys)
            QTest::keyClick(QApplication::focusWidget(), key, Qt::KeypadModifier);
        EXPECT_EQ(FieldText(field).toStdString(), typing.typed.toStdString()) << name;
        for (std::size_t i = 0; i < zooms.size(); ++i)
            EXPECT_EQ(zooms[i]->count(), 0) << name << ": command " << KEYPAD_ZOOM_COMMANDS[i];
        EXPECT_EQ(m_View->GetZoom(), zoom) << name;
    }

    // Runs the check on the modal dialog that the command opens, then closes the dialog.
    void InModalDialog(int command, const std::function<void(QDialog&)>& check)
    {
        bool ran = false;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            check(*dialog);
            dialog->reject();
            ran = true;
        });
        timer.start(0);
        Command(command);
        EXPECT_TRUE(ran) << command;
    }

    Ostrel::CDocumentView* m_View = nullptr;
};

} // namespace

TEST_F(KeypadCharacters, EveryTextFieldKindTypesThemAll)
{
    const struct
    {
        const char* name;
        std::function<QWidget*()> field;
        const KeypadTyping& typing;
    } fields[] = {
        {"text window's box",
         [this]() -> QWidget* {
             auto* window = Shown<Ostrel::CTextContentWindow>(33101);
             return window ? window->GetTextBox() : nullptr;
         },
         KEYPAD_CHARACTERS},
        {"text window's hex box",
         [this]() -> QWidget* {
             auto* window = Shown<Ostrel::CTextContentWindow>(33101);
             return window ? window->findChild<QLineEdit*>(QStringLiteral("hexCode")) : nullptr;
         },
         KEYPAD_ZOOM_CHARACTERS},
        {"regions window's search box",
         [this]() -> QWidget* {
             auto* window = Shown<Ostrel::CRegionsWindow>(32807);
             return window ? window->findChild<QLineEdit*>(QStringLiteral("searchBox")) : nullptr;
         },
         KEYPAD_CHARACTERS},
        {"properties' number box",
         [this] { return FormRow(33100, "regionProperties", "orientation"); }, KEYPAD_NUMBER},
        {"properties' font size", [this] { return FormRow(33100, "regionProperties", "fontSize"); },
         KEYPAD_NUMBER},
        {"validation window's read-only status",
         [this]() -> QWidget* {
             m_View->OnValidate();
             auto* window = dynamic_cast<QWidget*>(m_View->GetValidationDialog());
             return window ? window->findChild<QPlainTextEdit*>(QStringLiteral("edit_1024"))
                           : nullptr;
         },
         KEYPAD_READ_ONLY},
        // The plain text is read-only unless the settings make it editable.
        {"properties' read-only text box",
         [this] { return FormRow(33100, "regionProperties", "PlainText"); }, KEYPAD_READ_ONLY},
        {"meta data's line box", [this] { return FormRow(32775, "metaData", "GtsId"); },
         KEYPAD_CHARACTERS},
        {"meta data's text box", [this] { return FormRow(32775, "metaData", "Comments"); },
         KEYPAD_CHARACTERS},
        {"settings' number box", [this] { return FormRow(33180, "settings", "Undo depth"); },
         KEYPAD_INTEGER},
        {"parameter bar's spin box",
         [this]() -> QWidget* {
             m_Frame->UpdateCommands();
             m_Frame->GetCommands()->Get(33278)->trigger();
             Ostrel::CParameterDlgBar* bar = m_View->GetParameterBar();
             return bar ? bar->findChild<QAbstractSpinBox*>() : nullptr;
         },
         KEYPAD_WHOLE_NUMBER},
    };
    for (const auto& field : fields)
        ExpectTyped(field.field(), field.typing, field.name);
    TestSupport::SaveGrab(Window(), QStringLiteral("KeypadCharacters"));
}

// Behind a modal dialog the main window runs no command; the keypad's "." still zoomed there.
TEST_F(KeypadCharacters, AModalDialogsBoxTypesThemAll)
{
    InModalDialog(33385, [this](QDialog& dialog) {
        ExpectTyped(dialog.findChild<QPlainTextEdit*>(QStringLiteral("edit_1028")),
                    KEYPAD_CHARACTERS, "text export's preview");
        TestSupport::SaveGrab(&dialog, QStringLiteral("KeypadCharacters_Modal"));
    });
}

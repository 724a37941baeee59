#include "platform/gui/QtPromptService.h"

#include "platform/gui/AutoSaveFilesDialog.h"
#include "platform/gui/DeleteDialog.h"
#include "platform/gui/GenericMessageDialog.h"
#include "platform/gui/ImageChoiceDialog.h"
#include "platform/gui/UserPromptDialog.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace Ostrel {

namespace {

// The name patterns of a file dialog's filter: "Images (*.tif *.png)" gives *.tif and *.png.
QStringList NamePatterns(const QString& filter)
{
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
    const QString patterns =
        open >= 0 && close > open ? filter.mid(open + 1, close - open - 1) : filter;
    return patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QMessageBox::Icon BoxIcon(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Warning:
        return QMessageBox::Warning;
    case PromptIcon::Error:
        return QMessageBox::Critical;
    case PromptIcon::Question:
        return QMessageBox::Question;
    case PromptIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons BoxButtons(PromptButtons buttons)
{
    switch (buttons) {
    case PromptButtons::Ok:
        return QMessageBox::Ok;
    case PromptButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButton BoxButton(PromptAnswer answer)
{
    switch (answer) {
    case PromptAnswer::Ok:
        return QMessageBox::Ok;
    case PromptAnswer::Cancel:
        return QMessageBox::Cancel;
    case PromptAnswer::Yes:
        return QMessageBox::Yes;
    case PromptAnswer::No:
        return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

// More than a message box shows within a screen.
bool IsLongText(const QString& text)
{
    return text.size() > 3000 || text.count(QLatin1Char('\n')) > 40;
}

} // namespace

PromptAnswer CQtPromptService::DoShowMessage(const CPromptMessage& message)
{
    // A message box grows with its text: one listing every object of a big page would be far
    // taller than the screen, its button out of reach, and take minutes to lay out.
    if (message.buttons == PromptButtons::Ok && IsLongText(message.text)) {
        DoShowLongMessage(message.caption, message.text);
        return PromptAnswer::Ok;
    }
    QMessageBox box(BoxIcon(message.icon), message.caption, message.text,
                    BoxButtons(message.buttons), m_Owner);
    if (message.defaultButton)
        box.setDefaultButton(BoxButton(*message.defaultButton));
    switch (box.exec()) {
    case QMessageBox::Ok:
        return PromptAnswer::Ok;
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    default:
        return message.buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Cancel;
    }
}

QString CQtPromptService::DoAskText(const QString& caption, const QString& prompt,
                                    const QString& defaultText)
{
    CUserPromptDialog dialog(caption, prompt, defaultText, m_Owner);
    dialog.exec();
    return dialog.GetText();
}

int CQtPromptService::DoAskDeleteChoice(const QString& caption, const QString& question,
                                        const QString& firstChoice, const QString& secondChoice)
{
    CDeleteDialog dialog(caption, question, firstChoice, secondChoice, m_Owner);
    dialog.exec();
    return dialog.GetResult();
}

void CQtPromptService::DoShowLongMessage(const QString& caption, const QString& text)
{
    CGenericMessageDialog dialog(caption, text, m_Owner);
    dialog.exec();
}

void CQtPromptService::DoShowAutoSaveFiles(const QString& backupFolder)
{
    CAutoSaveFilesDialog dialog(backupFolder, m_Owner);
    dialog.exec();
}

int CQtPromptService::DoAskChoice(const QString& caption, const QString& message,
                                  const QStringList& choices)
{
    QMessageBox box(QMessageBox::NoIcon, caption, message, QMessageBox::NoButton, m_Owner);
    std::vector<QAbstractButton*> buttons;
    for (const QString& choice : choices)
        buttons.push_back(box.addButton(choice, QMessageBox::ActionRole));
    box.exec();
    const auto found = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    return found == buttons.end() ? -1 : static_cast<int>(found - buttons.begin());
}

int CQtPromptService::DoAskImageChoice(const CImageQuestion& question)
{
    CImageChoiceDialog dialog(question, m_Owner);
    dialog.exec();
    return dialog.GetChoice();
}

QStringList CQtPromptService::DoAskOpenFiles(const QString& caption, const QString& filter,
                                             bool several)
{
    QFileDialog dialog(m_Owner, caption, GetOpenFolder(), filter);
    dialog.setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    // Qt's own dialog, which lists its folders with this model, leaves out the names that are no
    // UTF-8; a dialog of the desktop shows them itself.
    if (auto* model = dialog.findChild<QFileSystemModel*>()) {
        const auto tell = [this, caption, &dialog] {
            TellLeftOutEntries(caption, dialog.directory().absolutePath(),
                               NamePatterns(dialog.selectedNameFilter()));
        };
        tell();
        // Every way to another folder sets the root of the model; the notice waits until the
        // dialog has gone there, and comes over it.
        QObject::connect(model, &QFileSystemModel::rootPathChanged, &dialog, [this, tell, &dialog] {
            QTimer::singleShot(0, &dialog, [this, tell, &dialog] {
                const QPointer<QWidget> owner = m_Owner;
                m_Owner = &dialog;
                tell();
                m_Owner = owner;
            });
        });
    }
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

QString CQtPromptService::DoAskSaveFile(const QString& caption, const QString& filter,
                                        const QString& proposal)
{
    // A bare name would open the dialog in the folder the program was started in.
    const QString start = GetOpenFolder().isEmpty() || QDir::isAbsolutePath(proposal)
                              ? proposal
                              : QDir(GetOpenFolder()).filePath(proposal);
    return QFileDialog::getSaveFileName(m_Owner, caption, start, filter);
}

} // namespace Ostrel

#pragma once
// CQtPromptService: the prompt service of the program, over QMessageBox and the editor's own
// prompt dialogs. Boxes are owned by the given window (null: no owner).

#include "platform/gui/PromptService.h"

#include <QPointer>
#include <QWidget>

namespace Ostrel {

class CQtPromptService : public CPromptService
{
public:
    void SetOwner(QWidget* owner) { m_Owner = owner; }

protected:
    PromptAnswer DoShowMessage(const CPromptMessage& message) override;
    QString DoAskText(const QString& caption, const QString& prompt,
                      const QString& defaultText) override;
    int DoAskDeleteChoice(const QString& caption, const QString& question,
                          const QString& firstChoice, const QString& secondChoice) override;
    void DoShowLongMessage(const QString& caption, const QString& text) override;
    void DoShowAutoSaveFiles(const QString& backupFolder) override;
    int DoAskChoice(const QString& caption, const QString& message,
                    const QStringList& choices) override;
    QStringList DoAskOpenFiles(const QString& caption, const QString& filter,
                               bool several) override;
    int DoAskImageChoice(const CImageQuestion& question) override;
    QString DoAskSaveFile(const QString& caption, const QString& filter,
                          const QString& proposal) override;

private:
    QPointer<QWidget> m_Owner;
};

} // namespace Ostrel

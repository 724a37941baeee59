#include "platform/gui/PromptService.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QThread>

#include <new>
#include <optional>

namespace Ostrel {

template <typename Result, typename Function>
Result CPromptService::OnGuiThread(Function function, Result unanswered)
{
    // A window the toolkit has no memory to build is not shown: the question stays unanswered.
    // The failure may not leave the queued call, where it would end the program.
    std::optional<Result> result;
    const auto ask = [&] {
        try {
            result = function();
        } catch (const std::bad_alloc&) {
            result.reset();
            qWarning("There is not enough memory to show a question or message.");
        }
    };
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread())
        ask();
    else
        QMetaObject::invokeMethod(application, ask, Qt::BlockingQueuedConnection);
    return result ? *result : unanswered;
}

PromptAnswer CPromptService::ShowMessage(const CPromptMessage& message)
{
    return OnGuiThread([&] { return DoShowMessage(message); }, PromptAnswer::Cancel);
}

QString CPromptService::AskText(const QString& caption, const QString& prompt,
                                const QString& defaultText)
{
    return OnGuiThread([&] { return DoAskText(caption, prompt, defaultText); }, defaultText);
}

int CPromptService::AskDeleteChoice(const QString& caption, const QString& question,
                                    const QString& firstChoice, const QString& secondChoice)
{
    return OnGuiThread(
        [&] { return DoAskDeleteChoice(caption, question, firstChoice, secondChoice); }, 0);
}

void CPromptService::ShowLongMessage(const QString& caption, const QString& text)
{
    OnGuiThread(
        [&] {
            DoShowLongMessage(caption, text);
            return true;
        },
        false);
}

void CPromptService::ShowAutoSaveFiles(const QString& backupFolder)
{
    OnGuiThread(
        [&] {
            DoShowAutoSaveFiles(backupFolder);
            return true;
        },
        false);
}

int CPromptService::AskImageChoice(const CImageQuestion& question)
{
    return OnGuiThread([&] { return DoAskImageChoice(question); }, -1);
}

int CPromptService::AskChoice(const QString& caption, const QString& message,
                              const QStringList& choices)
{
    return OnGuiThread([&] { return DoAskChoice(caption, message, choices); }, -1);
}

QStringList CPromptService::AskOpenFiles(const QString& caption, const QString& filter,
                                         bool several, const QString& folder)
{
    return OnGuiThread(
        [&] {
            m_OpenFolder = folder;
            QStringList files = DoAskOpenFiles(caption, filter, several);
            m_OpenFolder.clear();
            return files;
        },
        QStringList());
}

QString CPromptService::AskSaveFile(const QString& caption, const QString& filter,
                                    const QString& proposal, const QString& folder)
{
    return OnGuiThread(
        [&] {
            m_OpenFolder = folder;
            QString file = DoAskSaveFile(caption, filter, proposal);
            m_OpenFolder.clear();
            return file;
        },
        QString());
}

} // namespace Ostrel

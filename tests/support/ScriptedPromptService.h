#pragma once
// Test support: a prompt service that answers from a script and records every question. A
// question the script does not expect fails the test and is answered as cancelled, so no GUI
// test waits on a modal box.

#include "platform/gui/PromptService.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace TestSupport {

class ScriptedPromptService : public Ostrel::CPromptService
{
public:
    enum class Kind {
        Message,
        Text,
        DeleteChoice,
        LongMessage,
        AutoSaveFiles,
        Choice,
        OpenFiles,
        SaveFile
    };

    struct Question
    {
        Kind kind;
        QString caption;
        QString text;
        Ostrel::PromptButtons buttons = Ostrel::PromptButtons::Ok;
        bool onGuiThread = false;
        // The picture of a document-image question; -1 for the others.
        int picture = -1;
        // The button Enter presses in a message box; unset for the box's first button.
        std::optional<Ostrel::PromptAnswer> defaultButton = std::nullopt;
    };

    struct Answer
    {
        Kind kind;
        Ostrel::PromptAnswer answer = Ostrel::PromptAnswer::Ok;
        QString text;
        int choice = 0;
        QStringList files;
    };

    void ExpectMessage(Ostrel::PromptAnswer answer = Ostrel::PromptAnswer::Ok)
    {
        Push({Kind::Message, answer, QString(), 0, {}});
    }
    void ExpectText(const QString& text)
    {
        Push({Kind::Text, Ostrel::PromptAnswer::Ok, text, 0, {}});
    }
    // 1 the first choice, 2 the second, 0 cancel.
    void ExpectDeleteChoice(int choice)
    {
        Push({Kind::DeleteChoice, Ostrel::PromptAnswer::Ok, QString(), choice, {}});
    }
    void ExpectLongMessage()
    {
        Push({Kind::LongMessage, Ostrel::PromptAnswer::Ok, QString(), 0, {}});
    }
    // The index of the command button to press; -1 closes the box.
    void ExpectChoice(int choice)
    {
        Push({Kind::Choice, Ostrel::PromptAnswer::Ok, QString(), choice, {}});
    }
    void ExpectOpenFiles(const QStringList& files)
    {
        Push({Kind::OpenFiles, Ostrel::PromptAnswer::Ok, QString(), 0, files});
    }

    // The path chosen in the save dialog; empty cancels.
    void ExpectSaveFile(const QString& path)
    {
        Push({Kind::SaveFile, Ostrel::PromptAnswer::Ok, path, 0, {}});
    }
    void ExpectAutoSaveFiles()
    {
        Push({Kind::AutoSaveFiles, Ostrel::PromptAnswer::Ok, QString(), 0, {}});
    }

    std::vector<Question> Asked() const
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Asked;
    }
    // The names the save-changes questions asked since the given count of questions were about.
    QStringList SaveQuestionsSince(std::size_t from) const
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        QStringList names;
        for (std::size_t i = from; i < m_Asked.size(); ++i)
            if (m_Asked[i].text.startsWith(QLatin1String("Save changes to ")))
                names << m_Asked[i].text.mid(16);
        return names;
    }
    // The choices the last delete question offered, the second empty when it offered one.
    QStringList LastDeleteChoices() const
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_DeleteChoices;
    }
    bool AllAnswered() const
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Script.empty();
    }

    // Called with each scripted question while it is open, to look at what the user sees then.
    std::function<void(const Question&)> whileAsking;
    // When set, answers the questions the script has no answer for (the answer comes with the
    // question's kind) instead of failing the test: for sessions whose questions are not known
    // beforehand.
    std::function<void(const Question&, Answer&)> answerUnscripted;
    // The folder each open-files question started in (GUI thread only).
    QStringList openFolders;
    // The folder each save-file question started in (GUI thread only).
    QStringList saveFolders;

protected:
    Ostrel::PromptAnswer DoShowMessage(const Ostrel::CPromptMessage& message) override
    {
        Answer answer;
        return Take({Kind::Message, message.caption, message.text, message.buttons, OnGuiThread(),
                     -1, message.defaultButton},
                    answer)
                   ? answer.answer
                   : Ostrel::PromptAnswer::Cancel;
    }
    QString DoAskText(const QString& caption, const QString& prompt,
                      const QString& defaultText) override
    {
        Answer answer;
        return Take({Kind::Text, caption, prompt, Ostrel::PromptButtons::OkCancel, OnGuiThread()},
                    answer)
                   ? answer.text
                   : defaultText;
    }
    int DoAskDeleteChoice(const QString& caption, const QString& question, const QString& first,
                          const QString& second) override
    {
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            m_DeleteChoices = {first, second};
        }
        Answer answer;
        return Take({Kind::DeleteChoice, caption, question, Ostrel::PromptButtons::OkCancel,
                     OnGuiThread()},
                    answer)
                   ? answer.choice
                   : 0;
    }
    void DoShowLongMessage(const QString& caption, const QString& text) override
    {
        Answer answer;
        Take({Kind::LongMessage, caption, text, Ostrel::PromptButtons::Ok, OnGuiThread()}, answer);
    }
    void DoShowAutoSaveFiles(const QString& backupFolder) override
    {
        Answer answer;
        Take({Kind::AutoSaveFiles, QString(), backupFolder, Ostrel::PromptButtons::Ok,
              OnGuiThread()},
             answer);
    }

    int DoAskChoice(const QString& caption, const QString& message,
                    const QStringList& choices) override
    {
        Answer answer;
        return Take({Kind::Choice, caption,
                     message + QStringLiteral("\n[") + choices.join(QStringLiteral("|"))
                         + QStringLiteral("]"),
                     Ostrel::PromptButtons::Ok, OnGuiThread()},
                    answer)
                   ? answer.choice
                   : -1;
    }
    // Recorded like a choice, so that one script answers either.
    int DoAskImageChoice(const Ostrel::CImageQuestion& question) override
    {
        Answer answer;
        return Take({Kind::Choice, question.caption,
                     question.message + QStringLiteral("\n[")
                         + question.choices.join(QStringLiteral("|")) + QStringLiteral("]"),
                     Ostrel::PromptButtons::Ok, OnGuiThread(), question.picture},
                    answer)
                   ? answer.choice
                   : -1;
    }
    QStringList DoAskOpenFiles(const QString& caption, const QString& filter, bool) override
    {
        openFolders.append(GetOpenFolder());
        Answer answer;
        return Take({Kind::OpenFiles, caption, filter, Ostrel::PromptButtons::OkCancel,
                     OnGuiThread()},
                    answer)
                   ? answer.files
                   : QStringList();
    }

    // The question's text is the proposed name.
    QString DoAskSaveFile(const QString& caption, const QString&, const QString& proposal) override
    {
        saveFolders.append(GetOpenFolder());
        Answer answer;
        return Take({Kind::SaveFile, caption, proposal, Ostrel::PromptButtons::OkCancel,
                     OnGuiThread()},
                    answer)
                   ? answer.text
                   : QString();
    }

private:
    static bool OnGuiThread()
    {
        return QCoreApplication::instance()
               && QThread::currentThread() == QCoreApplication::instance()->thread();
    }

    void Push(const Answer& answer)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Script.push_back(answer);
    }

    bool Take(const Question& question, Answer& answer)
    {
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            m_Asked.push_back(question);
            if (m_Script.empty() && answerUnscripted) {
                answer = {question.kind, Ostrel::PromptAnswer::Ok, QString(), 0, {}};
                answerUnscripted(question, answer);
                return true;
            }
            if (m_Script.empty() || m_Script.front().kind != question.kind) {
                ADD_FAILURE() << "unscripted question: " << question.caption.toStdString() << ": "
                              << question.text.toStdString();
                return false;
            }
            answer = m_Script.front();
            m_Script.pop_front();
        }
        if (whileAsking)
            whileAsking(question);
        return true;
    }

    mutable std::mutex m_Lock;
    std::deque<Answer> m_Script;
    std::vector<Question> m_Asked;
    QStringList m_DeleteChoices;
};

} // namespace TestSupport

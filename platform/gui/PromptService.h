#pragma once
// CPromptService: the one way the editor asks the user anything: message boxes, a line of text,
// the delete choice, a long message and the automatic-backup notice. The program uses
// CQtPromptService; tests use a scripted service that answers from a queue.
//
// The public operations may be called from any thread. On a worker thread the question hops to
// the GUI thread through a blocking queued call, and the worker waits for the answer; the GUI
// thread must therefore never wait on a worker that may ask.

#include <QString>
#include <QStringList>

#include <optional>

namespace Ostrel {

enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptIcon { None, Information, Warning, Error, Question };
enum class PromptAnswer { Ok, Cancel, Yes, No };

// The question of the document-image dialog: command buttons stacked under a message, beside
// the picture of what is asked for.
struct CImageQuestion
{
    static constexpr int PICTURE_IMAGE_FAILED = 0;
    static constexpr int PICTURE_BILEVEL_WANTED = 1;
    static constexpr int PICTURE_COLOUR_WANTED = 2;

    QString caption;
    QString message;
    int picture = PICTURE_IMAGE_FAILED;
    // Top to bottom; the first one has the keyboard focus.
    QStringList choices;
};

struct CPromptMessage
{
    QString caption;
    QString text;
    PromptButtons buttons = PromptButtons::Ok;
    PromptIcon icon = PromptIcon::None;
    // The button Enter presses, one of the buttons; unset: the first (OK or Yes). A question
    // whose first answer destroys work names the safe one.
    std::optional<PromptAnswer> defaultButton = std::nullopt;
};

class CPromptService
{
public:
    virtual ~CPromptService() = default;

    // A message box; the button the user chose (Cancel, or No without Cancel, when the box is
    // closed otherwise).
    PromptAnswer ShowMessage(const CPromptMessage& message);
    // One line of text; the default text when the user cancels.
    QString AskText(const QString& caption, const QString& prompt, const QString& defaultText);
    // How to delete: 1 the first choice, 2 the second, 0 cancelled. An empty second choice offers
    // only the first.
    int AskDeleteChoice(const QString& caption, const QString& question, const QString& firstChoice,
                        const QString& secondChoice);
    // A long text the user can read and copy.
    void ShowLongMessage(const QString& caption, const QString& text);
    // The notice that automatic backups of documents were found in the backup folder.
    void ShowAutoSaveFiles(const QString& backupFolder);
    // One of several command buttons under a message: the index of the chosen one, -1 when the
    // box is closed otherwise.
    int AskChoice(const QString& caption, const QString& message, const QStringList& choices);
    // The document-image dialog: the index of the chosen button, -1 when it is closed otherwise.
    int AskImageChoice(const CImageQuestion& question);
    // Existing files to open (several when allowed); empty when cancelled. filter as in
    // QFileDialog ("Images (*.tif *.png)"). folder: where the dialog starts; empty for the
    // dialog's own choice.
    QStringList AskOpenFiles(const QString& caption, const QString& filter, bool several,
                             const QString& folder = QString());
    // A file to save to, proposal as the initial name (may be empty); the dialog asks before an
    // existing file is replaced. Empty when cancelled. folder: where the dialog starts when the
    // proposal names no folder; empty for the dialog's own choice.
    QString AskSaveFile(const QString& caption, const QString& filter, const QString& proposal,
                        const QString& folder = QString());

protected:
    // The folder the file question being asked starts in; empty for none. Qt's own file dialog
    // cannot show a folder whose name is no UTF-8 (FilePaths.h): the question starts in the
    // nearest one above it and the user is told so. The answers are matched to the files
    // they name whatever their bytes; a name the dialog could not give is told to the user
    // and left out, instead of a name that does not exist.
    const QString& GetOpenFolder() const { return m_OpenFolder; }
    // The dialog of the open question being asked shows folder, with files of the name patterns
    // ("*.tif"; none: every file): the user is told which of its folders and such files the
    // dialog leaves out since their names are no UTF-8, once per folder and question.
    void TellLeftOutEntries(const QString& caption, const QString& folder,
                            const QStringList& patterns);

    // Called on the GUI thread only.
    virtual PromptAnswer DoShowMessage(const CPromptMessage& message) = 0;
    virtual QString DoAskText(const QString& caption, const QString& prompt,
                              const QString& defaultText) = 0;
    virtual int DoAskDeleteChoice(const QString& caption, const QString& question,
                                  const QString& firstChoice, const QString& secondChoice) = 0;
    virtual void DoShowLongMessage(const QString& caption, const QString& text) = 0;
    virtual void DoShowAutoSaveFiles(const QString& backupFolder) = 0;
    virtual int DoAskChoice(const QString& caption, const QString& message,
                            const QStringList& choices) = 0;
    virtual QStringList DoAskOpenFiles(const QString& caption, const QString& filter,
                                       bool several) = 0;
    virtual int DoAskImageChoice(const CImageQuestion& question) = 0;
    virtual QString DoAskSaveFile(const QString& caption, const QString& filter,
                                  const QString& proposal) = 0;

private:
    QString m_OpenFolder;
    // Of the open question being asked: the folders whose left-out entries were told, and the
    // entries already named by the notice of its start.
    QStringList m_ToldFolders;
    QStringList m_ToldEntries;

    QString StartFolder(const QString& caption, const QString& folder);
    QStringList FilesFound(const QString& caption, const QStringList& answers, bool toSave);

    // Runs the question on the GUI thread and returns its answer; unanswered when the GUI thread
    // could not take the call or memory ran out while its window was built.
    template <typename Result, typename Function>
    Result OnGuiThread(Function function, Result unanswered);
};

} // namespace Ostrel

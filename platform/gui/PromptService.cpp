/*
 * Carries each question to the GUI thread and helps file questions past names that Qt's file
 * dialog cannot show. A public call wraps its Do... counterpart in OnGuiThread(), which supplies a
 * fallback answer when the question could not be put. A file question first picks a folder that
 * can be shown, then runs the dialog, then sorts the answers into files and names that got lost.
 * Notices on the way call DoShowMessage() directly, as they already run on the GUI thread. The
 * member lists keep such a question from naming the same entry twice.
 */
#include "platform/gui/PromptService.h"

#include "platform/FileNameBytes.h"
#include "platform/FilePaths.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <new>
#include <optional>

namespace Ostrel {

namespace {

// The nearest folder Qt's file dialog can show: the folder itself, or the first one above it
// whose name is all UTF-8; empty for the dialog's own choice.
QString ShowableFolder(const QString& folder)
{
    // The whole path is tested each time, so one bad name hides everything below it. If only b in
    // /a/b/c is not UTF-8, the loop passes /a/b/c and /a/b and stops at /a.
    QString showable = folder;
    while (HoldsForeignBytes(showable))
        showable = FolderOfFileName(showable);
    return showable;
}

} // namespace

QString CPromptService::StartFolder(const QString& caption, const QString& folder)
{
    const QString showable = ShowableFolder(folder);
    if (showable == folder)
        return showable;
    // The entry of the folder shown on the way to the one asked for is named here.
    QString onTheWay = folder;
    // Climbs to the entry directly inside the folder shown: for /a/b/c shown as /a that is /a/b.
    // The test for empty ends the climb when no such parent turns up.
    while (!onTheWay.isEmpty() && FolderOfFileName(onTheWay) != showable)
        onTheWay = FolderOfFileName(onTheWay);
    // Kept as a full path, the form TellLeftOutEntries() compares with, so that the entry is not
    // told a second time.
    m_ToldEntries << onTheWay;
    DoShowMessage({caption,
                   QStringLiteral("The file dialog cannot show the folder\n%1\nsince its name "
                                  "is not UTF-8. It opens in\n%2")
                       .arg(ReadableFileName(folder), showable),
                   PromptButtons::Ok, PromptIcon::Information});
    return showable;
}

void CPromptService::TellLeftOutEntries(const QString& caption, const QString& folder,
                                        const QStringList& patterns)
{
    if (folder.isEmpty() || m_ToldFolders.contains(folder))
        return;
    // Noted before the scan, so a folder in which nothing is left out is not read again either.
    m_ToldFolders << folder;
    // The dialog shows no hidden entries, nor files its filter leaves out.
    QStringList left;
    for (const QString& name : FolderEntries(folder)) {
        const QString path = QDir(folder).filePath(name);
        // A name that is all UTF-8 is shown by the dialog itself, so only the others are looked
        // at.
        if (!HoldsForeignBytes(name) || name.startsWith(QLatin1Char('.'))
            || m_ToldEntries.contains(path))
            continue;
        const QString readable = ReadableFileName(name);
        // Folders are listed whatever the patterns, since the user may want to go through them;
        // files must match by their readable name. Entries of other kinds are not mentioned.
        const FileKind kind = KindOfFile(path);
        if (kind == FileKind::Folder)
            left << readable + QLatin1Char('/');
        else if (kind == FileKind::File && (patterns.isEmpty() || QDir::match(patterns, readable)))
            left << readable;
    }
    if (left.isEmpty())
        return;
    left.sort();
    // Keeps the message box to a readable height: of 13 names the first ten in sorted order are
    // listed, followed by "(and 3 more)".
    constexpr qsizetype MOST_NAMED = 10;
    QString names = QStringList(left.mid(0, MOST_NAMED)).join(QLatin1Char('\n'));
    if (left.size() > MOST_NAMED)
        names += QStringLiteral("\n(and %1 more)").arg(left.size() - MOST_NAMED);
    DoShowMessage({caption,
                   QStringLiteral("The file dialog cannot show\n%1\nin the folder\n%2\nsince "
                                  "their names are not UTF-8. Drop a file on the window or name "
                                  "it on the command line instead.")
                       .arg(names, folder),
                   PromptButtons::Ok, PromptIcon::Information});
}

QStringList CPromptService::FilesFound(const QString& caption, const QStringList& answers,
                                       bool toSave)
{
    QStringList files;
    QStringList unnamed;
    for (const QString& answer : answers) {
        const QString file = FileNameFromToolkit(answer);
        // Only a name that lost bytes to the dialog is told here: any other name that is not
        // there is the opener's to tell, and a new file's folder is there when it is saved.
        if (file.contains(QChar::ReplacementCharacter) && KindOfFile(file) == FileKind::Missing
            && (!toSave || KindOfFile(FolderOfFileName(file)) == FileKind::Missing))
            unnamed << file;
        else
            files << file;
    }
    // The files that could be named are still returned, in the order they were chosen.
    if (!unnamed.isEmpty())
        DoShowMessage({caption,
                       QStringLiteral("The file dialog cannot name\n%1\nsince a name on the way "
                                      "is not UTF-8. Drop the file on the window or name it on "
                                      "the command line instead.")
                           .arg(unnamed.join(QLatin1Char('\n'))),
                       PromptButtons::Ok, PromptIcon::Warning});
    return files;
}

template <typename Result, typename Function>
Result CPromptService::OnGuiThread(Function function, Result unanswered)
{
    // A window the toolkit has no memory to build is not shown: the question stays unanswered.
    // The failure may not leave the queued call, where it would end the program.
    std::optional<Result> result;
    // Capturing by reference is sound because the worker is blocked until the call has run, so the
    // locals outlive it.
    const auto ask = [&] {
        try {
            result = function();
        } catch (const std::bad_alloc&) {
            result.reset();
            qWarning("There is not enough memory to show a question or message.");
        }
    };
    QCoreApplication* application = QCoreApplication::instance();
    // A blocking queued call to the thread it is made from would wait for itself forever, so the
    // GUI thread asks directly, as does a program without an application object.
    if (!application || QThread::currentThread() == application->thread())
        ask();
    else
        QMetaObject::invokeMethod(application, ask, Qt::BlockingQueuedConnection);
    // The result is also empty when the queued call never ran.
    return result ? *result : unanswered;
}

PromptAnswer CPromptService::ShowMessage(const CPromptMessage& message)
{
    // Cancel can come back here even for a box that has no such button, so a caller must not take
    // every answer but No for a Yes.
    return OnGuiThread([&] { return DoShowMessage(message); }, PromptAnswer::Cancel);
}

QString CPromptService::AskText(const QString& caption, const QString& prompt,
                                const QString& defaultText)
{
    // A caller cannot tell a cancelled question from one where the default text was confirmed.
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
    // OnGuiThread() needs a value to hold, so the function returns one that nobody reads.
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
            // Cleared before StartFolder(), which may already add an entry; each question thus
            // tells its notices afresh.
            m_ToldFolders.clear();
            m_ToldEntries.clear();
            // Set before the dialog runs, which can read it through GetOpenFolder(), and cleared
            // after it so that it does not outlast the question.
            m_OpenFolder = StartFolder(caption, folder);
            const QStringList answers = DoAskOpenFiles(caption, filter, several);
            m_OpenFolder.clear();
            return FilesFound(caption, answers, false);
        },
        QStringList());
}

QString CPromptService::AskSaveFile(const QString& caption, const QString& filter,
                                    const QString& proposal, const QString& folder)
{
    return OnGuiThread(
        [&] {
            m_ToldEntries.clear();
            m_OpenFolder = StartFolder(caption, folder);
            // A proposal names its folder, or it is a name in the folder given.
            QString start = proposal;
            // Only the folder part is tested, not the file name. In "/a/b/x.tif" the last slash is
            // at 4, which gives "/a/b" and "x.tif"; if b is not UTF-8, the dialog starts with
            // "/a/x.tif".
            if (const qsizetype slash = proposal.lastIndexOf(QLatin1Char('/'));
                slash >= 0 && HoldsForeignBytes(proposal.left(slash))) {
                const QString showable =
                    StartFolder(caption, proposal.left(std::max<qsizetype>(slash, 1)));
                start = QDir(showable).filePath(proposal.mid(slash + 1));
            }
            const QString answer = DoAskSaveFile(caption, filter, start);
            m_OpenFolder.clear();
            // An empty answer means cancelled and must not be looked up as a file.
            const QStringList files =
                answer.isEmpty() ? QStringList() : FilesFound(caption, {answer}, true);
            // A name the dialog could not give ends up empty as well, so the caller sees a cancel,
            // but the user has been told why.
            return files.isEmpty() ? QString() : files.front();
        },
        QString());
}

} // namespace Ostrel

#include "document/BackupEngine.h"

#include "document/BackupEngineDocumentListener.h"
#include "document/BackupSource.h"
#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "foundation/Exceptions.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layoutfiles/ImageReference.h"
#include "layoutfiles/LayoutObjects.h"
#include "layoutfiles/MsXmlDocLayoutWriter.h"
#include "platform/FileNameBytes.h"
#include "platform/FileReplacement.h"
#include "platform/gui/PromptService.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

namespace Ostrel {

namespace {

constexpr auto IDLE_SLEEP = std::chrono::milliseconds(100);
constexpr auto POLL_SLEEP = std::chrono::milliseconds(10);

QString NamePart(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Under the document lock: the files the document's backup stands for.
CBackupSource SourceOf(const CQuilloraDoc& document)
{
    CBackupSource source;
    // A document of a newer version has no file to save to until Save As gives it one: its
    // record names the file it was read from.
    source.layoutPath = document.GetPathToLoad();
    if (source.layoutPath.isEmpty()) {
        source.layoutPath = document.GetRecoveredLayoutPath();
        if (source.layoutPath.isEmpty())
            source.layoutPath = document.GetNewerVersionPath();
        source.layoutOfNewerVersion = !document.GetNewerVersionPath().isEmpty();
    }
    if (const COpenCvImage* colour = document.GetColourImage())
        source.colourImagePath = colour->GetFilePath();
    // A black-and-white image made from the colour one has no file of its own.
    if (const COpenCvImage* biLevel = document.GetBiLevelImage();
        biLevel && biLevel->GetFilePath() != source.colourImagePath)
        source.biLevelImagePath = biLevel->GetFilePath();
    return source;
}

QString RecordFailure(const QString& reason)
{
    return QStringLiteral("The record of its page's files could not be written: %1").arg(reason);
}

} // namespace

CBackupEngine::CBackupEngine(const CUniString& folder)
    : m_Folder(folder), m_Listener(std::make_unique<CBackupEngineDocumentListener>(this))
{
}

CBackupEngine::~CBackupEngine()
{
    Stop();
}

void CBackupEngine::Start()
{
    if (m_Running || m_Thread.joinable())
        throw CBaseException("Backup engine already running");
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_StopRequested = false;
    }
    m_Running = true;
    try {
        m_Thread = std::thread([this] { ThreadMain(); });
    } catch (const std::system_error&) {
        m_Running = false;
    }
}

void CBackupEngine::Stop()
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_StopRequested = true;
    }
    if (m_Thread.joinable())
        m_Thread.join();
}

void CBackupEngine::ThreadMain()
{
    while (!IsStopRequested()) {
        while (!IsStopRequested())
            if (CQuilloraDoc* document = PopNextDocument())
                SaveDocument(document);
            else
                break;
        std::this_thread::sleep_for(IDLE_SLEEP);
    }
    m_Running = false;
}

void CBackupEngine::RegisterDocument(CQuilloraDoc* document)
{
    CDocumentLayout* layout = document ? document->GetDocumentLayout() : nullptr;
    if (!layout)
        return;
    GetBackupFileName(document);
    std::lock_guard<std::mutex> guard(m_Lock);
    if (!m_DocumentsOfLayouts.count(layout)) {
        m_DocumentsOfLayouts[layout] = document;
        layout->AddListener(m_Listener.get());
    }
    if (std::find(m_Queue.begin(), m_Queue.end(), document) == m_Queue.end())
        m_Queue.push_back(document);
}

CUniString CBackupEngine::GetBackupFileName(CQuilloraDoc* document)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    const auto known = m_FileNames.find(document);
    if (known != m_FileNames.end())
        return known->second;
    return m_FileNames[document] = ComposeFileName(document);
}

CUniString CBackupEngine::ComposeFileName(CQuilloraDoc* document) const
{
    QString base;
    if (!document->GetPathToLoad().isEmpty()) {
        base = document->GetXmlFilePath();
    } else if (!document->GetRecoveredLayoutPath().isEmpty()) {
        // A recovered page's backups go beside the one it came from, under the page's name.
        base = NamePart(document->GetRecoveredLayoutPath());
    } else if (COpenCvImage* image = document->GetColourImage() ? document->GetColourImage()
                                                                : document->GetBiLevelImage()) {
        base = NamePart(image->GetFileName());
    }
    // The backup, its temporary and its record (".tmp", ".source") must each fit in a folder
    // entry: a long name is cut, or the document would have no backup at all.
    // The backup folder holds names Qt's file classes can reach: bytes of the page's name that
    // are no UTF-8 show as U+FFFD, and the backup's record keeps the page's own name.
    base = NameStartWithin(ReadableFileName(base),
                           NAME_MAX - qsizetype(sizeof ".1234567890.xml.source") + 1);
    // Two documents never share a file: a clash takes the next free second.
    for (qint64 seconds = QDateTime::currentSecsSinceEpoch();; ++seconds) {
        const QString name =
            base + QLatin1Char('.') + QString::number(seconds) + QStringLiteral(".xml");
        const bool taken = std::any_of(m_FileNames.begin(), m_FileNames.end(),
                                       [&name](const auto& entry) { return entry.second == name; })
                           || QFileInfo::exists(m_Folder + name);
        if (!taken)
            return CUniString(name);
    }
}

CQuilloraDoc* CBackupEngine::PopNextDocument()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_Queue.empty())
        return nullptr;
    m_Current = m_Queue.front();
    m_CurrentWithdrawn = false;
    m_Queue.pop_front();
    return m_Current;
}

void CBackupEngine::SetCurrentDocument(CQuilloraDoc* document)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Current = document;
    m_CurrentWithdrawn = false;
}

bool CBackupEngine::IsCurrentDocument(CQuilloraDoc* document)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Current == document;
}

int CBackupEngine::GetQueueSize()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return static_cast<int>(m_Queue.size());
}

bool CBackupEngine::IsStopRequested()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_StopRequested;
}

bool CBackupEngine::IsWithdrawn(CQuilloraDoc* document)
{
    return m_StopRequested || (m_Current == document && m_CurrentWithdrawn);
}

void CBackupEngine::SaveDocument(CQuilloraDoc* document)
{
    // The document stays alive while it is current: its withdrawal waits for the worker. The
    // document lock is only tried, so that a GUI thread that holds it while it withdraws the
    // document is never waited for.
    std::unique_ptr<CDocumentLayout> copy;
    CUniString title;
    CEditorHost* host = nullptr;
    CUniString name;
    CBackupSource source;
    while (true) {
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            if (IsWithdrawn(document))
                break;
            name = m_FileNames[document];
        }
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::TryLockDocument(document));
        if (lock) {
            title = document->GetTitle();
            host = document->GetHost();
            source = SourceOf(*document);
            // The copy names its images as a save of the document would, relative to the page's
            // file: the layout may hold full paths, which a recovered document would then save.
            if (CDocumentLayout* layout = document->GetDocumentLayout()) {
                copy.reset(layout->Clone());
                // The backup holds what a save would write: the outlines as read stay so.
                CopyOutlineMarks(layout, copy.get());
                const COpenCvImage* biLevel = document->GetBiLevelImage();
                SetImageReferences(copy.get(), source.colourImagePath,
                                   biLevel ? biLevel->GetFilePath() : QString(), source.layoutPath);
            }
            break;
        }
        std::this_thread::sleep_for(POLL_SLEEP);
        // A run holds its document's lock until its result is taken over, which may take
        // minutes: the other documents waiting meanwhile are saved first, and this one waits at
        // the end of the queue.
        std::lock_guard<std::mutex> guard(m_Lock);
        if (!IsWithdrawn(document) && !m_Queue.empty()) {
            if (std::find(m_Queue.begin(), m_Queue.end(), document) == m_Queue.end())
                m_Queue.push_back(document);
            break;
        }
    }
    if (copy) {
        const QString path = m_Folder + name;
        if (host)
            host->Log(title, CUniString("Auto Save"));
        ReportOutcome(document, host, title, path, WriteBackup(copy.get(), source, path));
    }
    SetCurrentDocument(nullptr);
}

QString CBackupEngine::WriteBackup(CDocumentLayout* copy, const CBackupSource& source,
                                   const QString& path)
{
    const QString temporary = path + QStringLiteral(".tmp");
    CMsXmlDocLayoutWriter writer;
    bool written = false;
    try {
        // A writer that fails leaves the previous file in place, so only a whole new backup ever
        // replaces the previous one.
        written = writer.WriteDocLayout(copy, temporary.toUtf8().constData(), false);
    } catch (const CXmlParseException&) {
    }
    QString reason;
    if (!written) {
        reason = writer.GetErrorMsg();
        // Never empty: an empty reason would count as a backup made.
        if (reason.isEmpty())
            reason = QStringLiteral("The page could not be written.");
    } else {
        QFile::setPermissions(temporary, QFile::ReadOwner | QFile::WriteOwner);
        // The record follows the backup it describes: written beside it first, it replaces the
        // earlier record only once the backup is in place, so that a failure leaves the earlier
        // backup with its own record. A first backup gets its record before it is put in place:
        // without one it would be recovered as a file of the user's, whose save would then go
        // into the backup folder. The record is rewritten only when the page's files changed.
        const CUniString backupPath(path);
        const bool first = !QFileInfo::exists(path);
        const bool recordChanged = CBackupSource::Read(backupPath) != source;
        QString record = recordChanged ? source.WriteTemporary(backupPath, &reason) : QString();
        if (recordChanged && record.isEmpty()) {
            reason = RecordFailure(reason);
        } else if (first && recordChanged
                   && !CBackupSource::PutInPlace(std::exchange(record, QString()), backupPath,
                                                 &reason)) {
            reason = RecordFailure(reason);
        } else if (std::rename(QFile::encodeName(temporary).constData(),
                               QFile::encodeName(path).constData())
                   != 0) {
            reason = QStringLiteral("The backup could not be put in place: %1")
                         .arg(QString::fromLocal8Bit(std::strerror(errno)));
            if (!record.isEmpty())
                QFile::remove(record);
            else if (first && recordChanged)
                CBackupSource::DeleteBackup(backupPath);
        } else if (!record.isEmpty() && !CBackupSource::PutInPlace(record, backupPath, &reason)) {
            reason = RecordFailure(reason);
            if (!CBackupSource::Read(backupPath))
                QFile::remove(path);
        }
    }
    // A temporary that is not put in place is only a stale copy of the page in the folder.
    if (!reason.isEmpty())
        QFile::remove(temporary);
    return reason;
}

void CBackupEngine::ReportOutcome(CQuilloraDoc* document, CEditorHost* host,
                                  const CUniString& title, const QString& path,
                                  const QString& failure)
{
    bool tell = false;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (failure.isEmpty())
            m_FailureTold.erase(document);
        else if (!IsWithdrawn(document))
            tell = m_FailureTold.insert(document).second;
    }
    if (failure.isEmpty() || !host)
        return;
    host->Log(title, CUniString(QStringLiteral("Auto Save failed: ") + failure));
    // Once until a backup of the page succeeds again: a box at every tick would keep the user
    // from working while the folder stays broken.
    if (tell)
        host->ShowMessageLater(
            {QStringLiteral("Automatic Backup Failed"),
             QStringLiteral("The automatic backup of %1 could not be written to\n%2\n\n%3\n\n"
                            "Your work on this page is not backed up: save it to keep it.")
                 .arg(title, path, failure),
             PromptButtons::Ok, PromptIcon::Warning});
}

void CBackupEngine::DeleteBackupFile(CQuilloraDoc* document)
{
    {
        // Out of the queue in the same step: popped after the wait below, the document would be
        // saved by the worker while it is destroyed.
        std::lock_guard<std::mutex> guard(m_Lock);
        const auto queued = std::find(m_Queue.begin(), m_Queue.end(), document);
        if (queued != m_Queue.end())
            m_Queue.erase(queued);
        if (m_Current == document)
            m_CurrentWithdrawn = true;
    }
    while (IsCurrentDocument(document))
        std::this_thread::sleep_for(POLL_SLEEP);
    std::lock_guard<std::mutex> guard(m_Lock);
    m_FailureTold.erase(document);
    const auto named = m_FileNames.find(document);
    if (named != m_FileNames.end()) {
        CBackupSource::DeleteBackup(CUniString(m_Folder + named->second));
        QFile::remove(m_Folder + named->second + QStringLiteral(".tmp"));
        m_FileNames.erase(named);
    }
    for (auto entry = m_DocumentsOfLayouts.begin(); entry != m_DocumentsOfLayouts.end();)
        entry = entry->second == document ? m_DocumentsOfLayouts.erase(entry) : std::next(entry);
}

void CBackupEngine::CloseDocument(CQuilloraDoc* document)
{
    DeleteBackupFile(document);
    if (CDocumentLayout* layout = document->GetDocumentLayout())
        layout->RemoveListener(m_Listener.get());
}

void CBackupEngine::OnLayoutDeleted(CDocumentLayout* layout)
{
    CQuilloraDoc* document = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        const auto entry = m_DocumentsOfLayouts.find(layout);
        if (entry != m_DocumentsOfLayouts.end())
            document = entry->second;
    }
    if (document)
        DeleteBackupFile(document);
}

} // namespace Ostrel

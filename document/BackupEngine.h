#pragma once
// CBackupEngine: saves a copy of each registered document's layout into the backup folder on a
// worker thread of its own, so that the work survives a crash. The view registers its document
// at every tick of its auto-save timer; the worker copies the layout under the document lock and
// writes the copy as PAGE XML (first "<name>.tmp", then one rename over the previous backup),
// with the record of the files it stands for beside it (CBackupSource). A document that is
// closed loses its backup file. A backup that cannot be written leaves the previous one whole;
// the activity log gets the reason, and the user is told through the host's message box, once
// until a backup of that document succeeds again.
//
// Threads: registration, stopping and withdrawing run on the GUI thread, saving on the worker.
// The engine's lock guards its maps, its queue and the document being saved; it is never held
// while a file is written or a message is posted; the worker never shows anything itself. The
// worker only ever tries the document lock, and gives a document up as soon as it is withdrawn,
// so the GUI thread may wait for the worker while it holds that document's lock. A document whose
// lock is held (by a run) waits behind the other queued documents, so that one long run does not
// stop the backups of every other page.

#include "foundation/UniString.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace Ostrel {

struct CBackupSource;
class CBackupEngineDocumentListener;
class CDocumentLayout;
class CEditorHost;
class CQuilloraDoc;

class CBackupEngine
{
public:
    // folder: where the backups go, with a trailing '/'.
    explicit CBackupEngine(const CUniString& folder);
    // Stops the worker thread when it still runs.
    ~CBackupEngine();
    CBackupEngine(const CBackupEngine&) = delete;
    CBackupEngine& operator=(const CBackupEngine&) = delete;

    // Starts the worker thread; throws CBaseException "Backup engine already running" when it
    // runs. Where no thread can be made (memory is short) it stays idle and writes no backups.
    void Start();
    // Ends the worker thread and waits for it; at once when it never started.
    void Stop();
    bool IsRunning() const { return m_Running.load(); }
    // Whether the worker is saving the document now, and how many documents wait.
    bool IsCurrentDocument(CQuilloraDoc* document);
    int GetQueueSize();

    // Queues the document (borrowed) for a backup, at most once; nothing without a layout.
    void RegisterDocument(CQuilloraDoc* document);
    // The document's backup file name (without folder), fixed at its first use.
    CUniString GetBackupFileName(CQuilloraDoc* document);
    // Waits until the worker is done with the document, then deletes its backup file and
    // forgets it. The document's destructor calls it first, while the document is whole.
    void DeleteBackupFile(CQuilloraDoc* document);
    void OnLayoutDeleted(CDocumentLayout* layout);
    // A document that closes: DeleteBackupFile, and its layout no longer carries the engine's
    // listener.
    void CloseDocument(CQuilloraDoc* document);

private:
    void ThreadMain();
    // Pops the oldest queued document and makes it the current one in one locked step.
    CQuilloraDoc* PopNextDocument();
    void SaveDocument(CQuilloraDoc* document);
    // Writes the copy and its record and puts them in place; the reason when that failed, empty
    // when the backup is whole.
    QString WriteBackup(CDocumentLayout* copy, const CBackupSource& source, const QString& path);
    // Logs a failure (failure: its reason; empty for a backup made) and tells the user of it
    // once until a backup of the document succeeds again.
    void ReportOutcome(CQuilloraDoc* document, CEditorHost* host, const CUniString& title,
                       const QString& path, const QString& failure);
    void SetCurrentDocument(CQuilloraDoc* document);
    bool IsStopRequested();
    // Under m_Lock: whether the worker must leave the document alone.
    bool IsWithdrawn(CQuilloraDoc* document);
    // Under m_Lock.
    CUniString ComposeFileName(CQuilloraDoc* document) const;

    CUniString m_Folder;
    std::atomic<bool> m_Running{false};
    bool m_StopRequested = false;
    std::mutex m_Lock;
    std::map<CQuilloraDoc*, CUniString> m_FileNames;
    std::map<CDocumentLayout*, CQuilloraDoc*> m_DocumentsOfLayouts;
    std::deque<CQuilloraDoc*> m_Queue;
    // The documents whose failed backup the user was told of, none having succeeded since.
    std::set<CQuilloraDoc*> m_FailureTold;
    CQuilloraDoc* m_Current = nullptr;
    // The current document was withdrawn while the worker had it.
    bool m_CurrentWithdrawn = false;
    std::unique_ptr<CBackupEngineDocumentListener> m_Listener;
    std::thread m_Thread;
};

} // namespace Ostrel

#pragma once
// CRecentDocuments: the last ten layout documents opened or saved, most recent first, kept in the
// user settings map (three invisible string parameters per entry from id 5100 on).
//
// Entries may be added from any thread; readers hold Lock() while they walk the entries.
// Listeners are told on the GUI thread, after the list's lock is released, so that a listener
// may read the list and an entry added on a worker thread never waits for the GUI thread.

#include "app/RecentDocumentEntry.h"
#include "platform/CriticalSection.h"

#include <QObject>

#include <list>
#include <memory>
#include <vector>

namespace Ostrel {

class CParameterMap;
class CRecentDocumentsChangeListener;

class CRecentDocuments
{
public:
    static constexpr int FIRST_SETTINGS_ID = 5100;
    static constexpr int MAX_ENTRIES = 10;

    // settings: the user settings map (borrowed, may be null). Reads the stored entries. Must be
    // made on the GUI thread.
    explicit CRecentDocuments(CParameterMap* settings);
    ~CRecentDocuments();
    CRecentDocuments(const CRecentDocuments&) = delete;
    CRecentDocuments& operator=(const CRecentDocuments&) = delete;

    // Records a document after it was loaded or saved. An entry with exactly that path keeps its
    // place and takes the image paths (listeners are not told); otherwise a new entry goes in
    // front and the oldest beyond ten are dropped.
    void AddEntry(const CUniString& path, const CUniString& colourImage,
                  const CUniString& bilevelImage);
    // Writes the entries into the settings map, replacing the stored ones.
    void Save();

    // A locked lock on the list; the caller releases it by destroying it.
    std::unique_ptr<CSingleLock> Lock();
    // The entry (owned by the list), or null outside the list.
    CRecentDocumentEntry* GetEntry(int index);
    int GetCount();

    // Listeners are borrowed; a listener removes itself before it goes.
    void AddListener(CRecentDocumentsChangeListener* listener);
    void RemoveListener(CRecentDocumentsChangeListener* listener);

private:
    void Load();
    // The entry with exactly this path, or null; the caller holds the lock.
    CRecentDocumentEntry* Find(const CUniString& path) const;
    // Tells the listeners on the GUI thread; the caller holds no lock of the list.
    void NotifyListeners();
    void CallListeners();

    std::list<std::unique_ptr<CRecentDocumentEntry>> m_Entries;
    std::vector<CRecentDocumentsChangeListener*> m_Listeners;
    CCriticalSection m_Lock;
    CParameterMap* m_Settings;
    // Lives on the GUI thread; queued notifications die with it.
    std::unique_ptr<QObject> m_GuiThreadContext;
};

} // namespace Ostrel

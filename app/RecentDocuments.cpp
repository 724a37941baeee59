/*
 * Keeps a short list of documents in memory and moves it to and from the settings map. The
 * constructor reads the stored entries, AddEntry changes the list in memory, and the map sees the
 * change only when Save is called. One lock guards both the entries and the listeners. AddEntry
 * gives it up before it reports a new document, since the notification takes the lock again and
 * ends in the listeners' own code.
 */
#include "app/RecentDocuments.h"

#include "app/RecentDocumentsChangeListener.h"
#include "foundation/MsXmlNode.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "platform/FileNameBytes.h"
#include "platform/FilePaths.h"

#include <QMetaObject>
#include <QThread>

#include <algorithm>

namespace Ostrel {

namespace {

// The document, its colour image and its black-and-white image.
constexpr const char* KEYS[] = {"recentDocFilePath", "recentDocColorImage",
                                "recentDocBilevelImage"};

// Null when the id is missing or holds a parameter of another type; Load then skips the whole
// entry.
CStringParameter* StoredText(CParameterMap* settings, int id)
{
    return dynamic_cast<CStringParameter*>(settings->GetParamForId(id));
}

void Store(CParameterMap* settings, int id, const char* key, const CUniString& value)
{
    auto* parameter = new CStringParameter(id, key, key, value);
    parameter->SetVisible(false);
    settings->Add(parameter);
}

} // namespace

// The context object belongs to the thread that constructs it, and NotifyListeners later takes
// that thread as the GUI thread.
CRecentDocuments::CRecentDocuments(CParameterMap* settings)
    : m_Settings(settings), m_GuiThreadContext(std::make_unique<QObject>())
{
    Load();
}

CRecentDocuments::~CRecentDocuments() = default;

void CRecentDocuments::Load()
{
    if (!m_Settings)
        return;
    CSingleLock lock(m_Lock);
    m_Entries.clear();
    // Slots are ten ids apart and use the first three: slot 0 has 5100 to 5102, slot 9 has 5190 to
    // 5192. Slot 0 is the most recent, so appending in slot order restores the order of the list.
    for (int k = 0; k < MAX_ENTRIES; ++k) {
        const int id = FIRST_SETTINGS_ID + 10 * k;
        CStringParameter* path = StoredText(m_Settings, id);
        CStringParameter* colour = StoredText(m_Settings, id + 1);
        CStringParameter* bilevel = StoredText(m_Settings, id + 2);
        // A folder that took the document's name is no document. A path stored twice (a settings
        // file edited or merged by hand) keeps its more recent place only: AddEntry updates
        // one entry per path.
        if (!path || !colour || !bilevel)
            continue;
        const CUniString file(FileNameFromText(path->GetValue()));
        // Whatever is skipped here is also gone from the settings map after the next Save, which
        // writes only the entries in memory.
        if (KindOfFile(file) != FileKind::File || Find(file))
            continue;
        m_Entries.push_back(std::make_unique<CRecentDocumentEntry>(
            file, CUniString(FileNameFromText(colour->GetValue())),
            CUniString(FileNameFromText(bilevel->GetValue()))));
    }
}

void CRecentDocuments::AddEntry(const CUniString& path, const CUniString& colourImage,
                                const CUniString& bilevelImage)
{
    {
        CSingleLock lock(m_Lock);
        if (CRecentDocumentEntry* entry = Find(path)) {
            entry->SetColorImage(colourImage);
            entry->SetBilevelImage(bilevelImage);
            return;
        }
        m_Entries.push_front(
            std::make_unique<CRecentDocumentEntry>(path, colourImage, bilevelImage));
        while (static_cast<int>(m_Entries.size()) > MAX_ENTRIES)
            m_Entries.pop_back();
    }
    NotifyListeners();
}

void CRecentDocuments::Save()
{
    if (!m_Settings)
        return;
    CSingleLock lock(m_Lock);
    // Clears all ten slots first, so that a shorter list leaves no old entries behind. The inner
    // loop repeats until the id is no longer found, which also removes several parameters sharing
    // one id.
    for (int k = 0; k < MAX_ENTRIES; ++k)
        for (int part = 0; part < 3; ++part)
            while (m_Settings->GetParamForId(FIRST_SETTINGS_ID + 10 * k + part))
                m_Settings->RemoveParamWithId(FIRST_SETTINGS_ID + 10 * k + part, true);
    int index = 0;
    for (const auto& entry : m_Entries) {
        // A path the settings file cannot hold would keep the whole file from being written:
        // such a document is remembered for this session only. A name's bytes that are no
        // UTF-8 are held in its text form.
        const CUniString texts[] = {CUniString(FileNameToText(entry->GetFilePath())),
                                    CUniString(FileNameToText(entry->GetColorImage())),
                                    CUniString(FileNameToText(entry->GetBilevelImage()))};
        if (std::any_of(std::begin(texts), std::end(texts),
                        [](const CUniString& text) { return FindForbiddenCharacter(text) >= 0; }))
            continue;
        // The index grows only for entries that are written, so a skipped one leaves no gap: if
        // the second of three is skipped, the third goes to 5110.
        const int id = FIRST_SETTINGS_ID + 10 * index++;
        for (int part = 0; part < 3; ++part)
            Store(m_Settings, id + part, KEYS[part], texts[part]);
    }
}

CRecentDocumentEntry* CRecentDocuments::Find(const CUniString& path) const
{
    for (const auto& entry : m_Entries)
        if (entry->GetFilePath() == path)
            return entry.get();
    return nullptr;
}

std::unique_ptr<CSingleLock> CRecentDocuments::Lock()
{
    return std::make_unique<CSingleLock>(m_Lock);
}

// This lock ends on return, but the pointer lives only as long as its entry, which AddEntry may
// drop from the end. A caller therefore holds Lock() while using it, and the lock here is then the
// second one on the same thread.
CRecentDocumentEntry* CRecentDocuments::GetEntry(int index)
{
    CSingleLock lock(m_Lock);
    if (index < 0 || index >= static_cast<int>(m_Entries.size()))
        return nullptr;
    return std::next(m_Entries.begin(), index)->get();
}

int CRecentDocuments::GetCount()
{
    CSingleLock lock(m_Lock);
    return static_cast<int>(m_Entries.size());
}

void CRecentDocuments::AddListener(CRecentDocumentsChangeListener* listener)
{
    CSingleLock lock(m_Lock);
    // A listener is held once at most, so repeated registration does not lead to repeated calls.
    if (listener
        && std::find(m_Listeners.begin(), m_Listeners.end(), listener) == m_Listeners.end())
        m_Listeners.push_back(listener);
}

void CRecentDocuments::RemoveListener(CRecentDocumentsChangeListener* listener)
{
    CSingleLock lock(m_Lock);
    m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), listener),
                      m_Listeners.end());
}

void CRecentDocuments::NotifyListeners()
{
    if (QThread::currentThread() == m_GuiThreadContext->thread()) {
        CallListeners();
        return;
    }
    // The queued call captures this. The context is the last member declared and so the first
    // destroyed, which discards pending calls before the list and its lock go.
    QMetaObject::invokeMethod(
        m_GuiThreadContext.get(), [this] { CallListeners(); }, Qt::QueuedConnection);
}

void CRecentDocuments::CallListeners()
{
    // Works on a copy, because a listener may add or remove listeners while it is called, which
    // would upset a walk over m_Listeners. Each one is looked up again before its call, so a
    // listener removed by an earlier one is passed over; one added meanwhile waits for the next
    // change.
    std::vector<CRecentDocumentsChangeListener*> listeners;
    {
        CSingleLock lock(m_Lock);
        listeners = m_Listeners;
    }
    for (CRecentDocumentsChangeListener* listener : listeners) {
        bool stillListening = false;
        {
            CSingleLock lock(m_Lock);
            stillListening =
                std::find(m_Listeners.begin(), m_Listeners.end(), listener) != m_Listeners.end();
        }
        if (stillListening)
            listener->RecentDocumentsChanged();
    }
}

} // namespace Ostrel

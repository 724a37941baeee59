/*
 * Exercises the newest-first list of recently opened documents, in memory and as it is stored in a
 * parameter map. Tests create real files in a temporary folder, add their paths to a list, and
 * call Save to write entries into the map. A second list built on the same map, or on one read
 * back from XML, then plays the next program start. Entries go into the map as three parameters
 * each, so the size of the map tells how many were stored. A counting listener shows when changes
 * are announced and on which thread.
 */
#include "app/RecentDocuments.h"
#include "app/RecentDocumentsChangeListener.h"

#include "foundation/MsXmlParameterReader.h"
#include "foundation/MsXmlParameterWriter.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Ostrel;

namespace {

class RecentDocumentsTest : public ::testing::Test
{
protected:
    // Runs after the lists local to the test body are destroyed, so none of them still refers to
    // the parameters deleted here.
    void TearDown() override { m_Settings.DeleteAll(); }

    // A document file that exists.
    CUniString Document(const QString& name) const
    {
        const QString path = m_Folder.path() + QLatin1Char('/') + name;
        // Opening for writing creates an empty file, and the destructor closes it on return. The
        // check is EXPECT because ASSERT cannot be used in a function that returns a value.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return CUniString(path);
    }

    static std::vector<QString> Paths(CRecentDocuments& list)
    {
        std::vector<QString> paths;
        // Stops at the first null entry, so it relies on GetEntry returning null for an index one
        // past the end.
        for (int i = 0; CRecentDocumentEntry* entry = list.GetEntry(i); ++i)
            paths.push_back(entry->GetFilePath());
        return paths;
    }

    QTemporaryDir m_Folder;
    CParameterMap m_Settings;
};

// The counters are atomic because a notification may arrive while another thread is adding. A test
// that waits for calls to rise may then read firstPath, which is a plain string.
class CountingListener : public CRecentDocumentsChangeListener
{
public:
    explicit CountingListener(CRecentDocuments& list) : m_List(list) {}
    void RecentDocumentsChanged() override
    {
        onGuiThread = QThread::currentThread() == qApp->thread();
        // A listener reads the list under its lock, as the welcome window does.
        std::unique_ptr<CSingleLock> lock = m_List.Lock();
        if (CRecentDocumentEntry* first = m_List.GetEntry(0))
            firstPath = first->GetFilePath();
        // Counted last, so whoever sees the new count also finds the thread flag and firstPath
        // already set.
        ++calls;
    }
    CRecentDocuments& m_List;
    std::atomic<int> calls{0};
    std::atomic<bool> onGuiThread{false};
    QString firstPath;
};

} // namespace

TEST_F(RecentDocumentsTest, TheSamePathKeepsItsPlaceAndAnotherCaseAddsAnEntry)
{
    CRecentDocuments list(&m_Settings);
    CountingListener listener(list);
    list.AddListener(&listener);
    const CUniString a = Document(QStringLiteral("a.xml"));
    const CUniString b = Document(QStringLiteral("b.xml"));
    list.AddEntry(a, CUniString("a.tif"), CUniString("a_bw.tif"));
    list.AddEntry(b, CUniString("b.tif"), CUniString(""));
    // No event loop has run since the two additions, so on the GUI thread the listener is called
    // before AddEntry returns.
    EXPECT_EQ(listener.calls, 2);
    // The document is already at index 1. Adding it again replaces its two images but neither
    // moves it to the front nor notifies.
    list.AddEntry(a, CUniString("a2.tif"), CUniString("a2_bw.tif"));
    EXPECT_EQ(listener.calls, 2);
    EXPECT_EQ(Paths(list), (std::vector<QString>{b, a}));
    EXPECT_EQ(list.GetEntry(1)->GetColorImage(), QStringLiteral("a2.tif"));
    EXPECT_EQ(list.GetEntry(1)->GetBilevelImage(), QStringLiteral("a2_bw.tif"));
    EXPECT_EQ(list.GetEntry(1)->GetDisplayName(), QStringLiteral("a.xml"));

    // Paths are compared with case, so A.xml becomes a third entry beside a.xml and is announced.
    const CUniString upper(QString(a).replace(QStringLiteral("a.xml"), QStringLiteral("A.xml")));
    list.AddEntry(upper, CUniString(""), CUniString(""));
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(listener.calls, 3);
    EXPECT_EQ(list.GetEntry(-1), nullptr);
    EXPECT_EQ(list.GetEntry(3), nullptr);
    // The listener is declared after the list and so is destroyed first; it has to be taken off
    // before that.
    list.RemoveListener(&listener);
}

TEST_F(RecentDocumentsTest, TheEleventhDocumentDropsTheOldestAndTheNextStartKeepsTheTenMostRecent)
{
    std::vector<QString> added;
    {
        CRecentDocuments list(&m_Settings);
        for (int i = 0; i < 11; ++i) {
            added.push_back(Document(QStringLiteral("page%1.xml").arg(i)));
            list.AddEntry(CUniString(added.back()), CUniString("c.tif"), CUniString("b.tif"));
        }
        EXPECT_EQ(list.GetCount(), 10);
        // Eleven additions push out page0, which leaves page1 in the last place, index 9.
        EXPECT_EQ(list.GetEntry(9)->GetFilePath(), added[1]);
        list.Save();
        // A second Save must replace what the first wrote: ten entries of three parameters stay
        // 30, not 60.
        list.Save();
    }
    EXPECT_EQ(m_Settings.GetSize(), 30);
    auto* stored = dynamic_cast<CStringParameter*>(m_Settings.GetParamForId(5100));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetName(), QStringLiteral("recentDocFilePath"));
    EXPECT_FALSE(stored->IsVisible());

    CRecentDocuments next(&m_Settings);
    // The ten newest in reverse order of adding: page10 down to page1.
    std::vector<QString> expected(added.rbegin(), added.rbegin() + 10);
    EXPECT_EQ(Paths(next), expected);
}

TEST_F(RecentDocumentsTest, EntriesOfMissingFilesOrWithoutAllThreeParametersAreSkippedAtStart)
{
    {
        CRecentDocuments list(&m_Settings);
        list.AddEntry(Document(QStringLiteral("kept.xml")), CUniString(""), CUniString(""));
        list.AddEntry(Document(QStringLiteral("deleted.xml")), CUniString(""), CUniString(""));
        list.AddEntry(Document(QStringLiteral("folder.xml")), CUniString(""), CUniString(""));
        list.AddEntry(Document(QStringLiteral("incomplete.xml")), CUniString(""), CUniString(""));
        list.Save();
    }
    QFile::remove(m_Folder.path() + QStringLiteral("/deleted.xml"));
    // A folder now stands where the document was.
    ASSERT_TRUE(QFile::remove(m_Folder.path() + QStringLiteral("/folder.xml")));
    ASSERT_TRUE(QDir(m_Folder.path()).mkdir(QStringLiteral("folder.xml")));
    // Entries are stored newest first from id 5100, so the last one added owns 5100 to 5102. The
    // kept document comes fourth, which shows that loading goes on past entries it skips.
    m_Settings.RemoveParamWithId(5102, true); // the black-and-white image of "incomplete.xml"
    CRecentDocuments next(&m_Settings);
    ASSERT_EQ(next.GetCount(), 1);
    EXPECT_EQ(next.GetEntry(0)->GetDisplayName(), QStringLiteral("kept.xml"));
}

TEST_F(RecentDocumentsTest, APathTheSettingsFileCannotHoldIsNotStoredAndTheSettingsStillSave)
{
    CRecentDocuments list(&m_Settings);
    const CUniString kept = Document(QStringLiteral("kept.xml"));
    list.AddEntry(kept, CUniString(""), CUniString(""));
    // XML 1.0 has no way to hold the control characters used here. One stands in the document
    // path, the next in an image path, and either keeps the whole entry out of the settings.
    list.AddEntry(Document(QStringLiteral("escape\x1b[1m.xml")), CUniString(""), CUniString(""));
    list.AddEntry(Document(QStringLiteral("image.xml")), CUniString("\x01.tif"), CUniString(""));
    EXPECT_EQ(list.GetCount(), 3);
    list.Save();
    // The list still shows three entries, but only one is stored. It gets id 5100 although it is
    // the oldest, so skipped entries leave no gap in the ids.
    EXPECT_EQ(m_Settings.GetSize(), 3);
    auto* stored = dynamic_cast<CStringParameter*>(m_Settings.GetParamForId(5100));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetValue().toStdString(), kept.toStdString());
    const QString file = m_Folder.path() + QStringLiteral("/settings.xml");
    EXPECT_TRUE(CMsXmlParameterWriter().WriteParameters(&m_Settings, file.toUtf8().constData()));
}

TEST_F(RecentDocumentsTest, OddNamesComeBackFromTheSettingsFileAsTheyWere)
{
    const std::vector<QString> names = {QStringLiteral("a b#%20c.xml"),
                                        QStringLiteral("line\nbreak.xml"),
                                        QStringLiteral("tab\tand  two spaces .xml"),
                                        QStringLiteral("<i>&amp;\"'.xml"),
                                        QStringLiteral("Seite \u00e4\u4e00\U0001F600.xml"),
                                        QString(200, QLatin1Char('x')) + ".xml"};
    std::vector<QString> added;
    const QString file = m_Folder.path() + QStringLiteral("/settings.xml");
    {
        CRecentDocuments list(&m_Settings);
        for (const QString& name : names) {
            // Inserted at the front to mirror the list's order, newest first.
            added.insert(added.begin(), Document(name));
            list.AddEntry(CUniString(added.front()), CUniString(added.front() + ".tif"),
                          CUniString(""));
        }
        list.Save();
        ASSERT_TRUE(
            CMsXmlParameterWriter().WriteParameters(&m_Settings, file.toUtf8().constData()));
    }
    std::unique_ptr<CParameterMap> read(
        CMsXmlParameterReader().ReadParameters(file.toUtf8().constData()));
    ASSERT_NE(read, nullptr);
    CRecentDocuments next(read.get());
    EXPECT_EQ(Paths(next), added);
    EXPECT_EQ(next.GetEntry(0)->GetColorImage(), added.front() + ".tif");
    // The newest entry is the long name, so index 1 is the name before it in the array.
    EXPECT_EQ(next.GetEntry(1)->GetDisplayName(), names[names.size() - 2]);
    // Empties the map before its owner frees it; the list built on it is not used after this.
    read->DeleteAll();
}

TEST_F(RecentDocumentsTest, AStoredListWithADocumentTwiceShowsItOnceInItsFirstPlace)
{
    const CUniString a = Document(QStringLiteral("a.xml"));
    const CUniString b = Document(QStringLiteral("b.xml"));
    // As a hand-edited or merged settings file may hold them.
    const std::vector<std::pair<CUniString, const char*>> stored = {
        {a, "a1.tif"}, {b, "b.tif"}, {a, "a2.tif"}, {b, "b2.tif"}};
    for (int k = 0; k < static_cast<int>(stored.size()); ++k) {
        // Entry k takes ids from 5100 + 10k: 5100 to 5102 for the first, 5110 to 5112 for the
        // second.
        m_Settings.Add(new CStringParameter(5100 + 10 * k, "recentDocFilePath", "recentDocFilePath",
                                            stored[k].first));
        m_Settings.Add(new CStringParameter(5101 + 10 * k, "recentDocColorImage",
                                            "recentDocColorImage", CUniString(stored[k].second)));
        m_Settings.Add(new CStringParameter(5102 + 10 * k, "recentDocBilevelImage",
                                            "recentDocBilevelImage", CUniString("")));
    }
    CRecentDocuments list(&m_Settings);
    EXPECT_EQ(Paths(list), (std::vector<QString>{a, b}));
    // The first occurrence wins as a whole, so its image stays and a2.tif is dropped.
    EXPECT_EQ(list.GetEntry(0)->GetColorImage(), QStringLiteral("a1.tif"));
    // Room for eight more before the oldest goes.
    for (int i = 0; i < 8; ++i)
        list.AddEntry(Document(QStringLiteral("more%1.xml").arg(i)), CUniString(""),
                      CUniString(""));
    EXPECT_EQ(list.GetCount(), 10);
    // Two distinct documents and eight new ones make exactly ten, so b is still there in the last
    // place. Had the duplicates taken up room, it would have been pushed out.
    EXPECT_EQ(list.GetEntry(9)->GetFilePath(), QString(b));
    list.Save();
    EXPECT_EQ(m_Settings.GetSize(), 30);
}

TEST_F(RecentDocumentsTest, WithoutSettingsTheListStartsEmptyAndSavesNothing)
{
    // Without a map the list still works in memory, and Save must cope with the null pointer.
    CRecentDocuments list(nullptr);
    list.AddEntry(Document(QStringLiteral("a.xml")), CUniString(""), CUniString(""));
    list.Save();
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(m_Settings.GetSize(), 0);
}

TEST_F(RecentDocumentsTest, AnEntryAddedOnAWorkerIsToldOnTheGuiThreadWithoutDeadlock)
{
    CRecentDocuments list(&m_Settings);
    CountingListener listener(list);
    list.AddListener(&listener);
    const CUniString path = Document(QStringLiteral("loaded.xml"));
    std::atomic<bool> added{false};
    // The GUI thread holds the list's lock while the worker adds: the worker must not wait for
    // the GUI thread beyond that lock.
    std::unique_ptr<CSingleLock> lock = list.Lock();
    std::thread loader([&] {
        list.AddEntry(path, CUniString(""), CUniString(""));
        added = true;
    });
    // Gives the worker time to reach the held lock. The checks below hold even if it gets there
    // later.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Must come before the join, or the worker would wait for the lock and this thread for the
    // worker.
    lock.reset();
    // No events are processed during the join, so an AddEntry that waited for the listener to run
    // on this thread would hang here.
    loader.join();
    EXPECT_TRUE(added);
    // Runs the event loop so that the notification passed over from the worker can be delivered,
    // for at most five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return listener.calls.load() == 1; }, 5000));
    EXPECT_TRUE(listener.onGuiThread);
    EXPECT_EQ(listener.firstPath, QString(path));
    list.RemoveListener(&listener);
}

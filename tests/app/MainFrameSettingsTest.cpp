/*
 * Runs CMainFrame's start-up against real files and checks which folders it picks, which settings
 * it ends up with and which message boxes it raises. A typical test lays out a ProgramFolder, sets
 * environment variables, tells a ScriptedPromptService about a box to come, and then builds the
 * frame and calls LoadSettings. That order matters, because the frame looks at the files and the
 * environment while it starts, and one box is raised by the constructor itself. The prompt service
 * is declared before the frame, so it is destroyed after it. Tests that need a second start put
 * the first frame in an inner block.
 */
#include "app/MainFrame.h"

#include "app/ActivityLog.h"
#include "document/BackupEngine.h"
#include "foundation/PageNamespace.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"

#include "support/ProgramFolder.h"
#include "support/ScriptedPromptService.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <unistd.h>

using namespace Ostrel;

namespace {

// Compared in full, line break included, by both tests in which the configured folder cannot be
// used, so a change of wording in the program has to be made here too.
const QString WRONG_SETTING = QStringLiteral(
    "The user settings folder specified in quillora.ini does not exist.\nUsing the ROOT folder.");

// Sets an environment variable for one scope.
class ScopedEnvironment
{
public:
    // The old value is read in the initialiser list, before the body overwrites it.
    ScopedEnvironment(const char* name, const QByteArray& value)
        : m_Name(name), m_Old(qgetenv(name)), m_Had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        // qgetenv gives an empty array both for an unset variable and for one set to nothing, so
        // m_Had decides whether to restore the value or to remove the variable again.
        if (m_Had)
            qputenv(m_Name, m_Old);
        else
            qunsetenv(m_Name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers here pass string
    // literals.
    const char* m_Name;
    QByteArray m_Old;
    bool m_Had;
};

} // namespace

TEST(MainFrameSettings, TheKeywordInLowerCaseIsAMissingFolderAndGivesTheWrongSettingBox)
{
    // The spelling in capitals is the keyword, used further down; this one is taken as the path of
    // a folder that does not exist.
    ProgramFolder folder(QStringLiteral("root"));
    TestSupport::ScriptedPromptService prompts;
    prompts.ExpectMessage();
    CMainFrame frame(prompts, folder.Program());
    frame.LoadSettings();
    const auto asked = prompts.Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Wrong Setting"));
    EXPECT_EQ(asked[0].text, WRONG_SETTING);
    EXPECT_EQ(frame.GetUserDataFolder(), folder.Program());
    // The backup folder follows the fallback: it is placed below the program folder, not below the
    // folder that was asked for.
    EXPECT_EQ(frame.GetBackupFolder(), folder.Program() + QStringLiteral("backup/"));
}

TEST(MainFrameSettings, WithoutTheSchemaFolderTheSchemaErrorIsShownAndStartUpGoesOn)
{
    // The second argument leaves out the schema folder.
    ProgramFolder folder(QString(), false);
    TestSupport::ScriptedPromptService prompts;
    prompts.ExpectMessage();
    CMainFrame frame(prompts, folder.Program());
    // Read before LoadSettings is called, which shows that the constructor raises the box.
    // ExpectMessage therefore has to come before the frame is built.
    const auto asked = prompts.Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(asked[0].text,
              QStringLiteral(
                  "Error loading XML schema. Reinstalling Quillora might solve this problem."));
    frame.LoadSettings();
    // The schema error does not stop the settings from being loaded.
    EXPECT_NE(frame.GetUserSettings(), nullptr);
}

TEST(MainFrameSettings, TheSettingsFoldersAreMadePrivateAndTheDefaultsFillAnEmptyUserMap)
{
    ProgramFolder folder;
    TestSupport::ScriptedPromptService prompts;
    CMainFrame frame(prompts, folder.Program());
    frame.LoadSettings();
    EXPECT_EQ(frame.GetUserDataFolder(), folder.Settings());
    EXPECT_EQ(frame.GetBackupFolder(), folder.Settings() + QStringLiteral("backup/"));
    // This path has no closing slash, unlike the backup folder above.
    EXPECT_EQ(frame.GetLogFolder(), folder.Settings() + QStringLiteral("log"));
    for (const char* name : {"backup", "log"})
        EXPECT_EQ(ProgramFolder::Mode(folder.Settings() + QLatin1String(name)), 0700) << name;
    ASSERT_NE(frame.GetUserSettings(), nullptr);
    // No user settings file was written, so these parameters can only have come from the default
    // settings.
    for (int id : {101, 102, 103, 104, 105, 106, 107, 5000, 13001, 13008})
        EXPECT_NE(frame.GetUserSettings()->GetParamForId(id), nullptr) << id;
    EXPECT_NE(frame.GetImplicitReplacementFilter(), nullptr);
}

// The temporary files of a run lie in a private folder of their own below the system's
// temporary folder, which goes with the editor.
TEST(MainFrameSettings, TheTempFolderIsTheRunsOwnAndGoesWithTheFrame)
{
    ProgramFolder folder;
    const QString runs = QDir::tempPath() + QStringLiteral("/quillora-%1/").arg(::getuid());
    QString temp;
    {
        // The inner block ends the frame's life, so that the check after it sees what the
        // destructor leaves behind.
        TestSupport::ScriptedPromptService prompts;
        CMainFrame frame(prompts, folder.Program());
        frame.LoadSettings();
        temp = frame.GetTempFolder();
        EXPECT_TRUE(temp.startsWith(runs + QStringLiteral("run-"))) << temp.toStdString();
        EXPECT_EQ(ProgramFolder::Mode(temp), 0700);
        // A file is left inside, so the folder can only go if its contents are deleted with it.
        ProgramFolder::WriteAt(temp + QStringLiteral("ocrivane_page.xml"), "x");
        // The settings folder gets no "temp" of its own as long as the private folder could be
        // made.
        EXPECT_FALSE(QFileInfo::exists(folder.Settings() + QStringLiteral("temp")));
    }
    EXPECT_FALSE(QFileInfo::exists(temp));
}

// APPDATA: the user's data (backups, logs, keyboard layouts) in the XDG data home, the settings
// file in the XDG configuration home.
TEST(MainFrameSettings, AppDataKeepsDataAndSettingsWhereTheDesktopLooksForThem)
{
    ProgramFolder folder(QStringLiteral("APPDATA"));
    // Both variables are set before the frame exists and, being declared earlier, are restored
    // only after it is destroyed.
    const ScopedEnvironment data("XDG_DATA_HOME", (folder.Root() + QStringLiteral("xdg")).toUtf8());
    const ScopedEnvironment config("XDG_CONFIG_HOME",
                                   (folder.Root() + QStringLiteral("config")).toUtf8());
    TestSupport::ScriptedPromptService prompts;
    CMainFrame frame(prompts, folder.Program());
    frame.LoadSettings();
    // The organisation and program names are added below the XDG folder, which the test itself
    // never creates.
    EXPECT_EQ(frame.GetUserDataFolder(), folder.Root() + QStringLiteral("xdg/Ostrel/Quillora/"));
    EXPECT_EQ(frame.GetBackupFolder(),
              folder.Root() + QStringLiteral("xdg/Ostrel/Quillora/backup/"));
    EXPECT_TRUE(QFileInfo(frame.GetTempFolder()).isDir());
    ASSERT_TRUE(frame.SaveSettings());
    EXPECT_TRUE(QFileInfo::exists(folder.Root()
                                  + QStringLiteral("config/Ostrel/Quillora/quillora_settings.xml")));
    // The save must not leave a second copy of the settings in the data folder.
    EXPECT_FALSE(
        QFileInfo::exists(folder.Root() + QStringLiteral("xdg/Ostrel/Quillora/quillora_settings.xml")));
}

// Settings of an earlier version, kept with the data, are read until the first save moves them
// to the configuration folder; the old file is left as it was, and read no more.
TEST(MainFrameSettings, SettingsFromTheDataFolderAreReadUntilSavedToTheirNewPlace)
{
    ProgramFolder folder(QStringLiteral("APPDATA"));
    const ScopedEnvironment data("XDG_DATA_HOME", (folder.Root() + QStringLiteral("xdg")).toUtf8());
    const ScopedEnvironment config("XDG_CONFIG_HOME",
                                   (folder.Root() + QStringLiteral("config")).toUtf8());
    const QString oldFile = folder.Root() + QStringLiteral("xdg/Ostrel/Quillora/quillora_settings.xml");
    const QString newFile =
        folder.Root() + QStringLiteral("config/Ostrel/Quillora/quillora_settings.xml");
    TestSupport::ScriptedPromptService prompts;
    {
        CMainFrame frame(prompts, folder.Program());
        frame.LoadSettings();
        // The first start only produces a valid settings file with a value that can be recognised
        // later.
        frame.SetIntGuiParam(10003, 1234);
        ASSERT_TRUE(frame.SaveSettings());
    }
    // Moving the file imitates the old layout. QFile::rename does not create folders, so this
    // relies on the first start having made the data folder.
    ASSERT_TRUE(QFile::rename(newFile, oldFile));
    QFile old(oldFile);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray oldBytes = old.readAll();
    old.close();
    {
        CMainFrame frame(prompts, folder.Program());
        frame.LoadSettings();
        EXPECT_EQ(frame.GetIntGuiParam(10003), 1234);
        // Reading the old file does not yet create the new one; that waits for SaveSettings.
        EXPECT_FALSE(QFileInfo::exists(newFile));
        frame.SetIntGuiParam(10003, 1500);
        ASSERT_TRUE(frame.SaveSettings());
    }
    // Opened afresh and compared byte for byte with the copy taken before the second start, so
    // that even a rewrite with other contents would show.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), oldBytes);
    old.close();
    {
        // Both files exist now, the old one with 1234 and the new one with 1500. Getting 1500
        // shows that the configuration folder wins.
        CMainFrame frame(prompts, folder.Program());
        frame.LoadSettings();
        EXPECT_EQ(frame.GetIntGuiParam(10003), 1500);
    }
    // One prompt service serves all three starts, so this covers each of them.
    EXPECT_TRUE(prompts.Asked().empty());
}

TEST(MainFrameSettings, AnAppDataFolderThatCannotBeMadeGivesTheWrongSettingBox)
{
    ProgramFolder folder(QStringLiteral("APPDATA"));
    // A file where the folder "Ostrel" should be made.
    const QString data = folder.Root() + QStringLiteral("xdg");
    QDir().mkpath(data);
    // With a plain file of that name in the way, the folders below it cannot be created, whatever
    // the user's rights; this works for root as well, where a read-only folder would not.
    ProgramFolder::WriteAt(data + QStringLiteral("/Ostrel"), "not a folder");
    const ScopedEnvironment environment("XDG_DATA_HOME", data.toUtf8());
    TestSupport::ScriptedPromptService prompts;
    prompts.ExpectMessage();
    CMainFrame frame(prompts, folder.Program());
    frame.LoadSettings();
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Asked()[0].caption, QStringLiteral("Wrong Setting"));
    EXPECT_EQ(prompts.Asked()[0].text, WRONG_SETTING);
    EXPECT_EQ(frame.GetUserDataFolder(), folder.Program());
    EXPECT_EQ(frame.GetBackupFolder(), folder.Program() + QStringLiteral("backup/"));
}

TEST(MainFrameSettings, TempIsAPrivateFolderOfThisUserBelowTheTemporaryFolder)
{
    ProgramFolder folder(QStringLiteral("TEMP"));
    const QString temp = folder.Root() + QStringLiteral("tmp");
    QDir().mkpath(temp);
    // QDir::tempPath follows TMPDIR on Unix, which keeps the test out of the real temporary
    // folder.
    const ScopedEnvironment tmpdir("TMPDIR", temp.toUtf8());
    // The user id is part of the name, so users who share one temporary folder get different
    // folders.
    const QString own = temp + QStringLiteral("/quillora-%1/").arg(::getuid());
    {
        TestSupport::ScriptedPromptService prompts;
        CMainFrame frame(prompts, folder.Program());
        frame.LoadSettings();
        EXPECT_EQ(frame.GetUserDataFolder(), own);
        EXPECT_EQ(ProgramFolder::Mode(own), 0700);
    }
    // For an ordinary user the test ends here as skipped, after the checks of the path and the
    // mode above have run.
    if (::geteuid() != 0)
        GTEST_SKIP() << "handing the folder to another user needs root";
    // The folder exists and has the right name and mode, but now belongs to another user than the
    // one running the test. The next start must not use it and falls back to the program folder.
    ASSERT_EQ(::chown(QFile::encodeName(own).constData(), 65534, 65534), 0);
    TestSupport::ScriptedPromptService prompts;
    CMainFrame frame(prompts, folder.Program());
    frame.LoadSettings();
    EXPECT_EQ(frame.GetUserDataFolder(), folder.Program());
}

// Where no private temporary folder can be made, the settings folder's "temp" stands in, and only
// the old OCR files there are deleted at the start.
TEST(MainFrameSettings, StartUpDeletesOnlyTheOldOcrFilesOfTheTempFolder)
{
    ProgramFolder folder;
    // TMPDIR names a folder that was never created, which is what makes the private temporary
    // folder fail.
    const ScopedEnvironment tmpdir("TMPDIR", (folder.Root() + QStringLiteral("none")).toUtf8());
    // A folder whose name begins like an OCR file; the clean-up must leave it, as checked at the
    // end.
    QDir().mkpath(folder.Settings() + QStringLiteral("temp/ocrivane_folder"));
    const struct
    {
        const char* name;
        // Age in seconds. The entries lie on both sides of one day: 24 * 3600 + 1 = 86401 is old
        // enough to be deleted, 23 * 3600 = 82800 is not.
        qint64 age;
        // Both name and age must fit: the two notes files are 48 hours old and stay, one of them
        // even with the prefix and suffix of an interrupted write.
        bool stays;
    } files[] = {
        {"ocrivane_old.xml", 24 * 3600 + 1, false},
        {"ocrivane_recent.xml", 23 * 3600, true},
        // Left by a bridge or an editor ended in the middle of a write.
        {".~ocrivane_old.xml.123456.xml", 24 * 3600 + 1, false},
        {".~ocrivane_recent.xml.654321.xml", 23 * 3600, true},
        {".ocrivane-probe-AbC123", 24 * 3600 + 1, false},
        {".~notes.txt.123456.txt", 48 * 3600, true},
        {"notes.txt", 48 * 3600, true},
    };
    for (const auto& file : files) {
        const QString path = ProgramFolder::WriteAt(
            folder.Settings() + QStringLiteral("temp/") + QLatin1String(file.name), "x");
        // The age is set after writing, since writing would renew the file's time.
        ProgramFolder::Age(path, file.age);
    }
    TestSupport::ScriptedPromptService prompts;
    CMainFrame frame(prompts, folder.Program());
    frame.LoadSettings();
    EXPECT_EQ(frame.GetTempFolder(), folder.Settings() + QStringLiteral("temp/"));
    // The folder was already there, made by mkpath without asking for a mode, so start-up has to
    // tighten an existing folder too.
    EXPECT_EQ(ProgramFolder::Mode(folder.Settings() + QStringLiteral("temp")), 0700);
    for (const auto& file : files)
        EXPECT_EQ(QFileInfo::exists(folder.Settings() + QStringLiteral("temp/")
                                    + QLatin1String(file.name)),
                  file.stays)
            << file.name;
    EXPECT_TRUE(QFileInfo(folder.Settings() + QStringLiteral("temp/ocrivane_folder")).isDir());
}

TEST(MainFrameSettings, LogAndTempFoldersThatAreLinksToAFolderOfTheUsersKeepItsOldFiles)
{
    ProgramFolder folder;
    const ScopedEnvironment tmpdir("TMPDIR", (folder.Root() + QStringLiteral("none")).toUtf8());
    // The user's own folder, with files of the names the clean-up looks for.
    const QString pages = folder.Root() + QStringLiteral("pages/");
    QDir().mkpath(pages);
    // At 72 hours both files are well past the one-day limit, and "ocrivane_draft.xml" would be
    // deleted in a real temp folder. Only the link protects it.
    for (const char* name : {"notes.txt", "ocrivane_draft.xml"})
        ProgramFolder::Age(ProgramFolder::WriteAt(pages + QLatin1String(name), "x"), 72 * 3600);
    // QFile::link takes the target first and the name of the link second. Both links lead to the
    // same folder, so the clean-up of either one would show.
    for (const char* name : {"log", "temp"})
        ASSERT_TRUE(QFile::link(pages, folder.Settings() + QLatin1String(name))) << name;
    TestSupport::ScriptedPromptService prompts;
    CMainFrame frame(prompts, folder.Program());
    frame.LoadSettings();
    for (const char* name : {"notes.txt", "ocrivane_draft.xml"})
        EXPECT_TRUE(QFileInfo::exists(pages + QLatin1String(name))) << name;
}

TEST(MainFrameSettings, WhenTheTempAndLogFoldersFallBackToTheProgramFolderNothingThereIsDeleted)
{
    ProgramFolder folder(QStringLiteral("ROOT"));
    const ScopedEnvironment tmpdir("TMPDIR", (folder.Root() + QStringLiteral("none")).toUtf8());
    // Files where the folders should be: neither folder can be made.
    folder.Write(QStringLiteral("temp"), "not a folder");
    folder.Write(QStringLiteral("log"), "not a folder");
    // An empty file is enough: its presence turns on developer mode, and with it logging, as the
    // last two checks show.
    folder.Write(QStringLiteral("developer_key.txt"), "");
    folder.Write(QStringLiteral("ocrivane_stale.xml"), "");
    // All four files are made old, so that their age cannot be the reason they survive.
    for (const char* name :
         {"quillora.ini", "developer_key.txt", "ocrivane_stale.xml", "default_settings.xml"})
        ProgramFolder::Age(folder.Program() + QLatin1String(name), 72 * 3600);
    TestSupport::ScriptedPromptService prompts;
    CMainFrame frame(prompts, folder.Program());
    frame.LoadSettings();
    // Both folders are now the program folder itself, where a clean-up by age would reach the
    // program's own files.
    EXPECT_EQ(frame.GetTempFolder(), folder.Program());
    EXPECT_EQ(frame.GetLogFolder(), folder.Program());
    for (const char* name :
         {"quillora.ini", "developer_key.txt", "ocrivane_stale.xml", "default_settings.xml"})
        EXPECT_TRUE(QFileInfo::exists(folder.Program() + QLatin1String(name))) << name;
    EXPECT_TRUE(frame.IsDeveloperMode());
    EXPECT_TRUE(frame.IsLogging());
}

TEST(MainFrameSettings, LoggingBufferSizeIsReadAsLeadingDigits)
{
    const struct
    {
        const char* value;
        int expected;
    } cases[] = {{"", 0}, {"512", 512}, {"abc", 0}, {"64kB", 64}};
    for (const auto& c : cases) {
        // The third argument is the text of the buffer size setting. Each case needs its own
        // folder and frame, because the value is read at start-up.
        ProgramFolder folder(QString(), true, QString::fromLatin1(c.value));
        TestSupport::ScriptedPromptService prompts;
        CMainFrame frame(prompts, folder.Program());
        frame.LoadSettings();
        ASSERT_NE(frame.GetActivityLog(), nullptr);
        // "64kB" gives 64, as reading stops at the first character that is not a digit; "abc" and
        // the empty text have no leading digits and give 0.
        EXPECT_EQ(frame.GetActivityLog()->GetPipeBufferSize(), c.expected) << c.value;
    }
}

TEST(MainFrameSettings, GuiParametersAreMadeInvisibleAndBoundedOnesAreClamped)
{
    ProgramFolder folder;
    TestSupport::ScriptedPromptService prompts;
    CMainFrame frame(prompts, folder.Program());
    frame.LoadSettings();
    CParameterMap* settings = frame.GetUserSettings();
    ASSERT_NE(settings, nullptr);

    // The first set creates the parameter, with the generic name and hidden from the user.
    frame.SetIntGuiParam(10431, 250);
    auto* position = dynamic_cast<CIntParameter*>(settings->GetParamForId(10431));
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->GetName(), QStringLiteral("GUI param"));
    EXPECT_FALSE(position->IsVisible());
    EXPECT_TRUE(position->IsSet());
    EXPECT_EQ(position->GetValue(), 250);
    // Taken after the first set, so that an unchanged size proves the second set altered the
    // existing entry. The pointer held above stays valid for the same reason.
    const int size = settings->GetSize();
    frame.SetIntGuiParam(10431, -20);
    // A parameter made this way has no lower bound at zero, so a negative number is kept as it is.
    EXPECT_EQ(position->GetValue(), -20);
    EXPECT_EQ(settings->GetSize(), size);

    frame.SetIntGuiParam(105, 5000); // the undo depth is bounded by the defaults
    auto* undoDepth = dynamic_cast<CIntParameter*>(settings->GetParamForId(105));
    ASSERT_NE(undoDepth, nullptr);
    // Compared with the parameter's own maximum, so the test still holds when the default bound
    // changes.
    EXPECT_EQ(undoDepth->GetValue(), undoDepth->GetMax());

    frame.SetBoolGuiParam(12010, false);
    auto* labels = dynamic_cast<CBoolParameter*>(settings->GetParamForId(12010));
    ASSERT_NE(labels, nullptr);
    EXPECT_FALSE(labels->IsVisible());
    EXPECT_FALSE(labels->GetValue());
}

TEST(MainFrameSettings, AnUnreadableSettingsFileIsNamedAtStartAndLeftAsItWas)
{
    const struct
    {
        const char* what;
        // The two entries with zero bytes inside pass their length, 16 and 8; without it
        // QByteArray would stop at the first zero and the case would test a shorter file.
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"truncated", QByteArray("<Parameters><Parameter id=\"12000\" type=\"3\" value=\"150\"")},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"another root", QByteArray("<Settings><Parameter id=\"1\" type=\"3\"/></Settings>")},
        {"UTF-16 without declaration", QByteArray("\xff\xfe<\0P\0>\0", 8)},
    };
    for (const auto& c : cases) {
        ProgramFolder folder;
        const QString file = ProgramFolder::WriteAt(
            folder.Settings() + QStringLiteral("quillora_settings.xml"), c.bytes);
        TestSupport::ScriptedPromptService prompts;
        prompts.ExpectMessage();
        CMainFrame frame(prompts, folder.Program());
        frame.LoadSettings();
        const auto asked = prompts.Asked();
        ASSERT_EQ(asked.size(), 1u) << c.what;
        EXPECT_EQ(asked[0].caption, QStringLiteral("Settings Not Read")) << c.what;
        EXPECT_TRUE(asked[0].text.contains(file)) << c.what;
        EXPECT_TRUE(asked[0].text.contains(QStringLiteral("no automatic backups"))) << c.what;
        // No map at all, rather than one filled from the defaults, marks the file as unread.
        EXPECT_EQ(frame.GetUserSettings(), nullptr) << c.what;
        // With no user map the setters must still be callable, and the save after them must not
        // write over a file the user may want to rescue.
        frame.SetIntGuiParam(10001, 5);
        frame.SetBoolGuiParam(10005, true);
        frame.SaveSettings();
        QFile read(file);
        ASSERT_TRUE(read.open(QIODevice::ReadOnly)) << c.what;
        // The file's bytes are the test here; the result of SaveSettings is left unchecked.
        EXPECT_EQ(read.readAll(), c.bytes) << c.what;
    }
}

TEST(MainFrameSettings, UnreadableDefaultsAreNamedAndTheUserFileStillServes)
{
    ProgramFolder folder;
    {
        TestSupport::ScriptedPromptService prompts;
        CMainFrame frame(prompts, folder.Program());
        frame.LoadSettings();
        // A good user file is saved first, while the defaults can still be read.
        frame.SetIntGuiParam(12000, 150);
        ASSERT_TRUE(frame.SaveSettings());
    }
    // Write replaces the good defaults with a cut-off document and returns the full path, which
    // the message has to name.
    const QString defaults = folder.Write(QStringLiteral("default_settings.xml"), "<Parameters");
    TestSupport::ScriptedPromptService prompts;
    prompts.ExpectMessage();
    CMainFrame frame(prompts, folder.Program());
    frame.LoadSettings();
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Asked()[0].caption, QStringLiteral("Settings Not Read"));
    EXPECT_TRUE(prompts.Asked()[0].text.contains(defaults));
    // The user's value is served although there is no default map beside it.
    EXPECT_EQ(frame.GetIntGuiParam(12000), 150);
    EXPECT_EQ(frame.GetDefaultSettings(), nullptr);
}

TEST(MainFrameSettings, SavedGuiParametersAreReadAtTheNextStart)
{
    ProgramFolder folder;
    {
        TestSupport::ScriptedPromptService prompts;
        CMainFrame frame(prompts, folder.Program());
        frame.LoadSettings();
        frame.SetIntGuiParam(12000, 150);
        frame.SaveSettings();
    }
    TestSupport::ScriptedPromptService prompts;
    CMainFrame frame(prompts, folder.Program());
    frame.LoadSettings();
    ASSERT_NE(frame.GetUserSettings(), nullptr);
    auto* zoom = dynamic_cast<CIntParameter*>(frame.GetUserSettings()->GetParamForId(12000));
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->GetValue(), 150);
    EXPECT_FALSE(zoom->IsVisible());
    // A file from an earlier save does not push out the other parameters: 101 was never set here,
    // yet it is present after the second start.
    EXPECT_NE(frame.GetUserSettings()->GetParamForId(101), nullptr);
}

TEST(MainFrameSettings, AttributeChoicesFollowTheirRanksWithTheUnrankedLast)
{
    ProgramFolder folder;
    // "blue" has no rank, and the last section has no entries at all, which must not disturb the
    // reading of the first.
    folder.Write(QStringLiteral("data/AttributeSortOrder.ini"),
                 "[ColourSimpleType]\nred=2\ngreen=1\n\n[Empty]\n");
    TestSupport::ScriptedPromptService prompts;
    CMainFrame frame(prompts, folder.Program());
    frame.LoadSettings();
    const std::map<int, CUniString> choices = {
        {1, CUniString("red")}, {2, CUniString("blue")}, {3, CUniString("green")}};
    using Ordered = std::vector<std::pair<int, CUniString>>;
    // Rank 1 is green and rank 2 is red, so ids 3 and 1 come first, and the unranked blue, id 2,
    // follows. Each id stays paired with its text.
    EXPECT_EQ(frame.ApplyAttributeSortOrder(CUniString("ColourSimpleType"), choices),
              (Ordered{{3, CUniString("green")}, {1, CUniString("red")}, {2, CUniString("blue")}}));
    const Ordered byId{{1, CUniString("red")}, {2, CUniString("blue")}, {3, CUniString("green")}};
    // A type without a section keeps the order of the map, by id.
    EXPECT_EQ(frame.ApplyAttributeSortOrder(CUniString("OtherSimpleType"), choices), byId);

    QFile::remove(folder.Program() + QStringLiteral("data/AttributeSortOrder.ini"));
    // Loading again on the same frame must forget the ranks read before, or the old order would
    // still apply.
    frame.LoadSettings();
    EXPECT_EQ(frame.ApplyAttributeSortOrder(CUniString("ColourSimpleType"), choices), byId);
}

// Without default settings and without a user file the backup interval is missing: no backups
// are kept, and nothing asks about them.
TEST(MainFrameSettings, WithoutAnyBackupIntervalNoBackupsAreKept)
{
    ProgramFolder folder;
    ASSERT_TRUE(QFile::remove(folder.Program() + QStringLiteral("default_settings.xml")));
    TestSupport::ScriptedPromptService prompts;
    CMainFrame frame(prompts, folder.Program());
    // Create is called here without LoadSettings before it, and it has to succeed although there
    // are no settings to read.
    ASSERT_TRUE(frame.Create());
    // An empty optional tells a missing parameter from one that is set to 0.
    EXPECT_EQ(frame.GetIntGuiParam(101), std::nullopt);
    ASSERT_NE(frame.GetBackupEngine(), nullptr);
    EXPECT_FALSE(frame.GetBackupEngine()->IsRunning());
    EXPECT_TRUE(prompts.Asked().empty());
}

// New documents take the PAGE host of the start-up file; while it has none, the host of the last
// PAGE file read, which the user settings keep from one start to the next.
TEST(MainFrameSettings, TheNewDocumentHostComesFromTheStartUpFileElseFromTheLastFileRead)
{
    ProgramFolder folder;
    TestSupport::ScriptedPromptService prompts;
    // A start with the setting; the frame saves its settings when save is set.
    const auto start = [&](const QByteArray& setting, bool save) {
        folder.Write(QStringLiteral("quillora.ini"),
                     "[main]\nsettingsFilePath=" + folder.Settings().toUtf8()
                         + "\n[page]\nnamespaceHost=" + setting + "\n");
        CMainFrame frame(prompts, folder.Program());
        frame.LoadSettings();
        // Fetched before the save branch, so that the host set there does not affect the result of
        // this start.
        const CUniString host = CPageNamespace::GetNewDocumentHost();
        if (save) {
            CPageNamespace::SetLastReadHost(CUniString("http://read.example.net"));
            EXPECT_TRUE(frame.SaveSettings());
        }
        return host;
    };

    EXPECT_EQ(start("", true), CPageNamespace::GetBuiltInHost());
    // The last read host belongs to the process, not to the frame. Clearing it makes the next
    // start depend on what the first one saved.
    CPageNamespace::SetLastReadHost(CUniString());
    EXPECT_EQ(start("", false), QStringLiteral("http://read.example.net"));
    // The closing slash is dropped from the configured host.
    EXPECT_EQ(start("https://site.example.org/", false), QStringLiteral("https://site.example.org"));
    EXPECT_EQ(start("pages.example.com:8080", false), QStringLiteral("http://pages.example.com:8080"));
    EXPECT_TRUE(prompts.Asked().empty());

    prompts.ExpectMessage();
    // The space makes the host unacceptable, so after the box it counts as empty and the saved
    // host is used, as in the second start.
    EXPECT_EQ(start("bad host", false), QStringLiteral("http://read.example.net"));
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Asked()[0].text,
              QStringLiteral("The PAGE namespace host \"bad host\" in quillora.ini ([page] "
                             "namespaceHost) is not a host name such as "
                             "\"https://schema.example.org\".\nNew documents are written as if it "
                             "were empty."));
    // Both hosts are static state and would otherwise carry over into later tests of the same
    // process.
    CPageNamespace::SetConfiguredHost(CUniString());
    CPageNamespace::SetLastReadHost(CUniString());
}

// In developer mode the log is on from the start; its logger ends at once, so that the log's
// lines are lost from then on: the user is told once, on the GUI thread.
TEST(MainFrameSettings, AnActivityLogWhoseLoggerStopsIsToldOnce)
{
    ProgramFolder folder;
    folder.Write(QStringLiteral("developer_key.txt"), "");
    ASSERT_TRUE(QDir().mkpath(folder.Root() + QStringLiteral("bin")));
    ProgramFolder::WriteAt(folder.Root() + QStringLiteral("bin/OstrelLogger"),
                           "#!/bin/sh\nexit 0\n");
    // The script needs the execute right, or it could not be started as a program.
    ASSERT_TRUE(QFile::setPermissions(folder.Root() + QStringLiteral("bin/OstrelLogger"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The folder is put in front of the old PATH, so this logger is found before an installed one,
    // while the shell and other programs can still be found.
    const ScopedEnvironment path("PATH", (folder.Root() + QStringLiteral("bin:")).toUtf8()
                                             + qgetenv("PATH"));
    TestSupport::ScriptedPromptService prompts;
    CMainFrame frame(prompts, folder.Program());
    frame.LoadSettings();
    ASSERT_TRUE(frame.IsLogging());
    prompts.ExpectMessage();
    const auto told = [&prompts] { return !prompts.Asked().empty(); };
    // Logs a line and runs the event loop in turn until the box appears, for at least 1000 * 10 ms
    // = 10 seconds before giving up. qWait is needed because a box meant for the GUI thread can
    // only be delivered while events are processed.
    for (int i = 0; i < 1000 && !told(); ++i) {
        frame.Log(std::nullopt, CUniString("Save"));
        QTest::qWait(10);
    }
    // Further lines after the notice, with time for events to arrive, would bring up a second box
    // if the program told the user more than once.
    for (int i = 0; i < 10; ++i)
        frame.Log(std::nullopt, CUniString("Save"));
    QTest::qWait(50);
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_TRUE(prompts.Asked()[0].onGuiThread);
    EXPECT_EQ(prompts.Asked()[0].text,
              QStringLiteral("The activity log stopped: the logger program OstrelLogger takes no "
                             "more lines. What is done from now on is not logged."));
}

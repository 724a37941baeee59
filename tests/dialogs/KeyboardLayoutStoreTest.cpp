// The keyboard layout store: which files it reads and in what order, how it names and writes
// layouts, what a failed write leaves, and the character a key or a typed code stands for.

#include "dialogs/objects/CharacterCode.h"
#include "dialogs/objects/KeyboardLayoutStore.h"
#include "foundation/MsXmlParameterReader.h"
#include "foundation/ParameterMap.h"
#include "support/FileSizeLimit.h"
#include "support/SmallFileSystem.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Ostrel;

namespace {

// A layout file of one key per code, in the order given.
std::string LayoutXml(const std::string& name, std::initializer_list<unsigned> codes)
{
    // Each key gets its code twice, as a decimal id and as an upper-case hexadecimal value: 0x41
    // becomes id="65" value="41". The two agree here, so these files load without any id being
    // corrected; the test for hand-written files spells out its own XML instead.
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Parameters name=\"" + name + "\">\n";
    // Raised before it is written, so the first key has sortIndex 1 and the order of the codes is
    // the order of the keys.
    int sortIndex = 0;
    for (unsigned code : codes) {
        xml += "<Parameter id=\"" + std::to_string(code) + "\" type=\"4\" name=\"k\" sortIndex=\""
               + std::to_string(++sortIndex) + "\" value=\""
               + QString::number(code, 16).toUpper().toStdString()
               + "\"><Description>key</Description></Parameter>\n";
    }
    return xml + "</Parameters>\n";
}

// A program folder and a settings folder in one temporary folder.
struct Folders
{
    // Must stay the first member: the two paths below are initialised from it, and members are
    // initialised in the order of their declaration.
    TestSupport::TempFolder temp;
    QString program = temp.QPath("program/");
    QString settings = temp.QPath("settings/");

    // The user folder settings/keyboard_layouts is left out on purpose. The store makes it when it
    // loads, so a test that puts a user file there before loading has to make it first.
    Folders()
    {
        QDir().mkpath(program + "data/keyboard_layouts");
        QDir().mkpath(settings);
    }
    void Put(const QString& path, const std::string& bytes) const
    {
        // The file is closed when this function returns, so its bytes are on disk before a store
        // reads them. A failed open ends this function, not the test that called it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    // Without this file a store stays empty, so the tests that expect layouts call this before
    // Load. The layout is named "Special" and takes index 0.
    void PutDefault() const
    {
        Put(program + "data/special_characters.xml", LayoutXml("Special", {0x41, 0x42, 0x43}));
    }
    // Each call builds a new store that reads the folders again. A second call in one test
    // therefore shows what really reached the disk, not what the first store still held in memory.
    std::unique_ptr<CKeyboardLayoutStore> Load() const
    {
        return std::make_unique<CKeyboardLayoutStore>(CUniString(program), CUniString(settings));
    }
    // Builds the path alone; neither the folder nor the file has to exist, so it also serves for
    // the names a test expects to be written.
    QString UserFile(const char* name) const { return settings + "keyboard_layouts/" + name; }
};

// Lists the names in index order, so a comparison checks the order of loading as well as the set
// of layouts.
QStringList Names(const CKeyboardLayoutStore& store)
{
    QStringList names;
    for (int i = 0; i < store.GetLayoutCount(); ++i)
        names << store.GetLayout(i)->GetName();
    return names;
}

} // namespace

TEST(KeyboardLayoutStore, LoadsTheDefaultThenShippedThenUserLayoutsEachByName)
{
    Folders folders;
    // The shipped files are written b before a, so the expected order cannot come from the order
    // of creation. broken.xml is skipped for its content, and notes.txt for its extension although
    // it holds a valid layout.
    folders.PutDefault();
    folders.Put(folders.program + "data/keyboard_layouts/b.xml", LayoutXml("Shipped B", {0x42}));
    folders.Put(folders.program + "data/keyboard_layouts/a.xml", LayoutXml("Shipped A", {0x41}));
    folders.Put(folders.program + "data/keyboard_layouts/broken.xml", "<Parameters");
    QDir().mkpath(folders.settings + "keyboard_layouts");
    folders.Put(folders.UserFile("mine.xml"), LayoutXml("Mine", {0x43}));
    folders.Put(folders.UserFile("notes.txt"), LayoutXml("Not a layout", {0x44}));

    const auto store = folders.Load();
    EXPECT_EQ(Names(*store), QStringList({"Special", "Shipped A", "Shipped B", "Mine"}));
    // Index 0 is the default layout and 1 and 2 are the shipped ones; all three count as static
    // and shipped, the user's layout at 3 as neither.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(CKeyboardLayoutStore::IsStatic(*store->GetLayout(i))) << i;
        EXPECT_TRUE(store->IsShipped(i)) << i;
    }
    EXPECT_FALSE(CKeyboardLayoutStore::IsStatic(*store->GetLayout(3)));
    EXPECT_FALSE(store->IsShipped(3));
    EXPECT_EQ(store->GetFilePath(3), folders.UserFile("mine.xml"));
    // The index one past the end gives null.
    EXPECT_EQ(store->GetLayout(4), nullptr);
}

TEST(KeyboardLayoutStore, KeysWrittenWithoutTheirOwnIdTakeTheirCode)
{
    // The windows show one button per key id. Written by hand: ids left out, or copied along
    // with the line; a key may also stand for another code than its id, and one may repeat.
    Folders folders;
    folders.PutDefault();
    QDir().mkpath(folders.settings + "keyboard_layouts");
    // Without an id, value 44 gives the key id 0x44. Id 65 is 0x41: the first key with it fits its
    // code, the second has value 42 and takes 0x42, the third repeats 41 and keeps 0x41. Id 70 is
    // 0x46, used once, and is kept although its value is 47. D800 is a surrogate and no character,
    // so that key ends with id 0.
    folders.Put(folders.UserFile("hand.xml"),
                "<?xml version=\"1.0\"?><Parameters name=\"Hand\">"
                "<Parameter type=\"4\" sortIndex=\"1\" value=\"44\"/>"
                "<Parameter type=\"4\" sortIndex=\"1\" value=\"45\"/>"
                "<Parameter id=\"65\" type=\"4\" sortIndex=\"1\" value=\"41\"/>"
                "<Parameter id=\"65\" type=\"4\" sortIndex=\"1\" value=\"42\"/>"
                "<Parameter id=\"65\" type=\"4\" sortIndex=\"1\" value=\"41\"/>"
                "<Parameter id=\"70\" type=\"4\" sortIndex=\"1\" value=\"47\"/>"
                "<Parameter type=\"4\" sortIndex=\"1\" value=\"D800\"/>"
                "</Parameters>");
    const auto store = folders.Load();
    const CParameterMap* hand = store->GetLayout(1);
    ASSERT_EQ(hand->GetSize(), 7);
    const std::vector<int> expected = {0x44, 0x45, 0x41, 0x42, 0x41, 0x46, 0};
    for (int i = 0; i < hand->GetSize(); ++i)
        EXPECT_EQ(hand->Get(i)->GetId(), expected[static_cast<std::size_t>(i)]) << i;
    // The lookup has to go by the corrected id: the fourth key was written with id 65 but is found
    // under 0x42.
    EXPECT_EQ(hand->GetParamForId(0x42), hand->Get(3));
    // Correcting ids while loading must not mark the layout, or the next save would rewrite the
    // user's hand-written file without any change made by the user.
    EXPECT_FALSE(CKeyboardLayoutStore::IsToSave(*hand));
}

TEST(KeyboardLayoutStore, WithoutAReadableDefaultFileTheStoreIsEmpty)
{
    // The empty string stands for no default file at all, the other for one that breaks off inside
    // its first tag. The folders are new in each round, so nothing is left over from the round
    // before.
    for (const char* defaultFile : {"", "<Parameters name=\"cut"}) {
        Folders folders;
        if (*defaultFile)
            folders.Put(folders.program + "data/special_characters.xml", defaultFile);
        // This shipped file is readable, which shows that the missing default alone is what keeps
        // the store empty.
        folders.Put(folders.program + "data/keyboard_layouts/a.xml", LayoutXml("A", {0x41}));
        const auto store = folders.Load();
        EXPECT_EQ(store->GetLayoutCount(), 0) << defaultFile;
        EXPECT_EQ(store->GetLayout(0), nullptr);
        // The user folder is made all the same, so that saving works later.
        EXPECT_TRUE(QFileInfo(folders.settings + "keyboard_layouts").isDir());
    }
}

// A layout file that cannot be read is reported with its path and the reason, once, and a new
// layout of its name goes to a file of its own, so that the user can still mend the old one.
TEST(KeyboardLayoutStore, UnreadableFilesAreReportedAndNeverOverwritten)
{
    // Three files fail in different places: a shipped one cut inside its root tag, a user one cut
    // inside a key, and one that is well-formed XML but has the wrong root. Mine.xml is the
    // control that must load and stay out of the report.
    Folders folders;
    folders.PutDefault();
    folders.Put(folders.program + "data/keyboard_layouts/cut.xml", "<Parameters name=\"cut");
    QDir().mkpath(folders.settings + "keyboard_layouts");
    const std::string greek = "<Parameters name=\"Greek\"><Parameter id=\"945\" type=\"4\"";
    folders.Put(folders.UserFile("Greek.xml"), greek);
    folders.Put(folders.UserFile("other.xml"), "<Settings/>");
    folders.Put(folders.UserFile("mine.xml"), LayoutXml("Mine", {0x43}));

    const auto store = folders.Load();
    EXPECT_EQ(Names(*store), QStringList({"Special", "Mine"}));
    // Taking the report also clears it, so it is kept in a variable for the checks; the second
    // call further down gives an empty string.
    const QString report = store->TakeLoadReport();
    for (const QString& expected :
         {folders.program + "data/keyboard_layouts/cut.xml", folders.UserFile("Greek.xml"),
          folders.UserFile("other.xml"),
          QStringLiteral("The root element is \"Settings\", not \"Parameters\"."),
          QStringLiteral("\nLine: 1")})
        EXPECT_TRUE(report.contains(expected)) << expected.toStdString() << "\n"
                                               << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("mine.xml")));
    EXPECT_EQ(store->TakeLoadReport(), QString());

    // No loaded layout is named "Greek", since its file could not be read. The new name must
    // therefore be checked against the files on disk too; looking at the loaded layouts alone
    // would choose Greek.xml and destroy the user's text.
    CParameterMap* layout = store->AddNewLayout();
    layout->SetName(CUniString("Greek"));
    CKeyboardLayoutStore::MarkToSave(*layout);
    EXPECT_TRUE(store->SaveLayouts().empty());
    EXPECT_EQ(store->GetFilePath(store->IndexOf(layout)), folders.UserFile("Greek1.xml"));
    // The old file is compared as raw text, because it cannot be parsed.
    QFile old(folders.UserFile("Greek.xml"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll().toStdString(), greek);
}

TEST(KeyboardLayoutStore, AnUnreadableDefaultFileIsReported)
{
    Folders folders;
    // The file exists but has no bytes, so it is unreadable rather than absent. The user must
    // learn why the store came up empty.
    folders.Put(folders.program + "data/special_characters.xml", "");
    const auto store = folders.Load();
    EXPECT_EQ(store->GetLayoutCount(), 0);
    EXPECT_TRUE(store->TakeLoadReport().contains(folders.program + "data/special_characters.xml"));
}

TEST(KeyboardLayoutStore, NamesNewFilesFromTheLayoutNameWithoutClashes)
{
    Folders folders;
    folders.PutDefault();
    const auto store = folders.Load();
    // Characters that are not fit for a file name are dropped, not replaced: "a:b?" becomes "ab".
    // In the second name the leading dots and the slashes go too, which leaves "xy" and keeps the
    // file inside the user folder. When nothing is left, the name falls back to "layout".
    EXPECT_EQ(store->MakeFileName(CUniString("a:b?")), folders.UserFile("ab.xml"));
    EXPECT_EQ(store->MakeFileName(CUniString("../x/<y>|\"*\\")), folders.UserFile("xy.xml"));
    EXPECT_EQ(store->MakeFileName(CUniString("?:*")), folders.UserFile("layout.xml"));

    // Both layouts have the same name and neither has a file before the save. The first takes
    // ab.xml, the second must see that as taken and gets the number 1 appended.
    for (int i = 0; i < 2; ++i) {
        CParameterMap* layout = store->AddNewLayout();
        layout->SetName(CUniString("a:b?"));
        layout->Add(new CStringParameter(0x41, "k", "key", CUniString("41")));
        CKeyboardLayoutStore::MarkToSave(*layout);
    }
    EXPECT_TRUE(store->SaveLayouts().empty());
    EXPECT_EQ(store->GetFilePath(1), folders.UserFile("ab.xml"));
    EXPECT_EQ(store->GetFilePath(2), folders.UserFile("ab1.xml"));
    EXPECT_TRUE(QFileInfo::exists(folders.UserFile("ab1.xml")));
}

TEST(KeyboardLayoutStore, ALayoutNamedWithLeadingDotsIsReadBack)
{
    Folders folders;
    folders.PutDefault();
    {
        // This store goes out of scope before the folder is loaded again, so the second one
        // depends on the file alone.
        const auto store = folders.Load();
        CParameterMap* layout = store->AddNewLayout();
        layout->SetName(CUniString(".NET symbols"));
        layout->Add(new CStringParameter(0x41, "k", "key", CUniString("41")));
        CKeyboardLayoutStore::MarkToSave(*layout);
        EXPECT_TRUE(store->SaveLayouts().empty());
    }
    // The folder listing skips hidden files, and the file must not be one.
    EXPECT_EQ(Names(*folders.Load()), QStringList({"Special", ".NET symbols"}));
}

TEST(KeyboardLayoutStore, ALayoutWithALongNameIsSavedAndReadBack)
{
    // File names hold at most 255 bytes; a cut name must not split a character in two.
    const QStringList names = {QString(300, QLatin1Char('a')),
                               QStringLiteral("\U0001F600").repeated(80) + QStringLiteral("x"),
                               QStringLiteral("e\u0301").repeated(100)};
    Folders folders;
    folders.PutDefault();
    {
        const auto store = folders.Load();
        // In UTF-8 the three names take 300, 321 and 300 bytes: 300 times one byte, 80 times four
        // plus one, and 100 times one plus two. None fits into 255 bytes, so every file name has
        // to be cut, with room left for the extension.
        for (const QString& name : names) {
            CParameterMap* layout = store->AddNewLayout();
            layout->SetName(CUniString(name));
            layout->Add(new CStringParameter(0x41, "k", "key", CUniString("41")));
            CKeyboardLayoutStore::MarkToSave(*layout);
        }
        EXPECT_TRUE(store->SaveLayouts().empty());
        // The index starts at 1 because 0 is the default layout. A cut between the two halves of a
        // surrogate pair would leave a lone half, which isValidUtf16 rejects.
        for (int i = 1; i <= 3; ++i)
            EXPECT_TRUE(QFileInfo(store->GetFilePath(i)).fileName().isValidUtf16()) << i;
    }
    // Layouts come back in the order of their file names, not in the order they were added, so
    // both lists are sorted first. The full names must come from inside the files, since the file
    // names are too short to hold them.
    QStringList read = Names(*folders.Load());
    read.sort();
    QStringList expected = names + QStringList{"Special"};
    expected.sort();
    EXPECT_EQ(read, expected);
}

TEST(KeyboardLayoutStore, SavesOnlyMarkedLayoutsAndReadsThemBack)
{
    Folders folders;
    folders.PutDefault();
    {
        const auto store = folders.Load();
        // Added but never marked, so the save passes it over and it is gone after the next load.
        CParameterMap* untouched = store->AddNewLayout();
        EXPECT_EQ(untouched->GetName(), QStringLiteral("New Layout"));
        CParameterMap* changed = store->AddNewLayout();
        changed->SetName(CUniString("Changed"));
        // The code lies above 0xFFFF, so the character takes two UTF-16 units. It checks that
        // neither the id nor the value is cut to 16 bits on the way to the file and back.
        changed->Add(new CStringParameter(0x1F600, "k", "face", CUniString("1F600")));
        CKeyboardLayoutStore::MarkToSave(*changed);

        EXPECT_TRUE(store->SaveLayouts().empty());
        // A successful save takes the mark away, so a second save would not write this layout
        // again.
        EXPECT_FALSE(CKeyboardLayoutStore::IsToSave(*changed));
        // A layout that was never written has no path.
        EXPECT_TRUE(store->GetFilePath(1).isEmpty());
        EXPECT_EQ(QDir(folders.settings + "keyboard_layouts").entryList(QDir::Files),
                  QStringList{"Changed.xml"});
        // The default layout was not changed, so its file is not rewritten either.
        EXPECT_FALSE(CKeyboardLayoutStore::IsToSave(*store->GetLayout(0)));
    }
    const auto again = folders.Load();
    // Two layouts, not three: the default one and "Changed", which moves up to index 1 because the
    // unmarked one left no file.
    ASSERT_EQ(again->GetLayoutCount(), 2);
    const CParameterMap* layout = again->GetLayout(1);
    EXPECT_EQ(layout->GetName(), QStringLiteral("Changed"));
    ASSERT_EQ(layout->GetSize(), 1);
    EXPECT_EQ(layout->Get(0)->GetId(), 0x1F600);
    EXPECT_EQ(layout->Get(0)->GetDescription(), QStringLiteral("face"));
    EXPECT_EQ(CKeyboardLayoutStore::GetKeyCharacter(layout->Get(0)), QStringLiteral("😀"));
}

TEST(KeyboardLayoutStore, DeletingALayoutRemovesItsFile)
{
    Folders folders;
    folders.PutDefault();
    QDir().mkpath(folders.settings + "keyboard_layouts");
    folders.Put(folders.UserFile("mine.xml"), LayoutXml("Mine", {0x43}));
    const auto store = folders.Load();
    // An index out of range is ignored; both layouts are still there afterwards.
    store->DeleteLayout(7);
    ASSERT_EQ(store->GetLayoutCount(), 2);
    // Deleting takes effect on disk at once, without a call to SaveLayouts.
    store->DeleteLayout(1);
    EXPECT_EQ(Names(*store), QStringList{"Special"});
    EXPECT_FALSE(QFileInfo::exists(folders.UserFile("mine.xml")));
}

TEST(KeyboardLayoutStore, AShippedLayoutIsWrittenBackAndStaysStatic)
{
    Folders folders;
    folders.PutDefault();
    const QString shipped = folders.program + "data/keyboard_layouts/a.xml";
    folders.Put(shipped, LayoutXml("A", {0x41}));
    const auto store = folders.Load();
    CParameterMap* layout = store->GetLayout(1);
    layout->Add(new CStringParameter(0x42, "k", "key", CUniString("42")));
    // Saving goes back to the file the layout came from, here in the program folder, and not to a
    // copy in the user folder.
    CKeyboardLayoutStore::MarkToSave(*layout);
    EXPECT_TRUE(store->SaveLayouts().empty());
    EXPECT_TRUE(CKeyboardLayoutStore::IsStatic(*layout));
    // The file is read directly, not through a second store, so the check sees the written keys
    // alone: the shipped 0x41 and the added 0x42.
    CMsXmlParameterReader reader;
    std::unique_ptr<CParameterMap> read(reader.ReadParameters(shipped.toUtf8().constData()));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetSize(), 2);
    read->DeleteAll();
}

TEST(KeyboardLayoutStore, AFailedWriteIsReportedAndKeepsTheOldFileAndTheMark)
{
    // Just the program folder lies on this small disk. The settings go to an ordinary temporary
    // folder, so the shipped layout is the one thing that can run out of space.
    TestSupport::SmallFileSystem disk(64);
    // Mounting needs rights that not every test machine gives, so the test is skipped there
    // instead of failing.
    if (!disk.IsMounted())
        GTEST_SKIP() << "no right to mount a small file system";
    const QString program = disk.Path("program/");
    QDir().mkpath(program + "data/keyboard_layouts");
    TestSupport::TempFolder settings;
    const QString shipped = program + "data/keyboard_layouts/a.xml";
    {
        // The block closes both files, which flushes them before the store reads them and before
        // the disk is filled.
        QFile file(program + "data/special_characters.xml");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(LayoutXml("Special", {0x41}).c_str());
        QFile layoutFile(shipped);
        ASSERT_TRUE(layoutFile.open(QIODevice::WriteOnly));
        layoutFile.write(LayoutXml("A", {0x41}).c_str());
    }
    const QByteArray before = TestSupport::ReadFile(shipped);
    CKeyboardLayoutStore store{CUniString(program), CUniString(settings.QPath(""))};
    ASSERT_EQ(store.GetLayoutCount(), 2);
    CParameterMap* layout = store.GetLayout(1);
    // Adds 768 keys (0x400 less 0x100), so the new content is far larger than the one-key file and
    // cannot fit into the space of the old one.
    for (unsigned code = 0x100; code < 0x400; ++code)
        layout->Add(new CStringParameter(static_cast<int>(code), "k", "a long description",
                                         CUniString(QString::number(code, 16))));
    CKeyboardLayoutStore::MarkToSave(*layout);
    // Filled last, after the store has loaded and the layout is marked, so that the save is the
    // step that fails.
    disk.Fill();

    const std::vector<CKeyboardLayoutStore::SaveFailure> failed = store.SaveLayouts();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].path, shipped);
    EXPECT_EQ(
        failed[0].message,
        QStringLiteral("The file could not be written: %1 (No space left on device)").arg(shipped));
    // The mark has to survive, or the change would be passed over by the next save and lost
    // without a word.
    EXPECT_TRUE(CKeyboardLayoutStore::IsToSave(*layout));
    // The old content must be there byte for byte. A save that emptied the file before writing
    // would fail here, as there is no space left to put the text back.
    EXPECT_EQ(TestSupport::ReadFile(shipped), before);
}

TEST(KeyboardLayoutStore, LayoutsWhoseFirstWriteFailedKeepFilesOfTheirOwn)
{
    Folders folders;
    folders.PutDefault();
    {
        const auto store = folders.Load();
        // Two copies are both named "New Layout".
        for (int code : {0x41, 0x42}) {
            CParameterMap* layout = store->AddNewLayout();
            layout->Add(
                new CStringParameter(code, "k", "key", CUniString(QString::number(code, 16))));
            CKeyboardLayoutStore::MarkToSave(*layout);
        }
        {
            // The limit holds for this inner block alone and is too low for either file. It is
            // lifted when the block ends, so the save after it can succeed.
            TestSupport::FileSizeLimit limit(16);
            ASSERT_TRUE(limit.IsSet());
            EXPECT_EQ(store->SaveLayouts().size(), 2u);
        }
        // Nothing is marked again in between: both layouts are written now because the failed save
        // kept their marks.
        EXPECT_TRUE(store->SaveLayouts().empty());
        // After the failure no file may be on disk, so looking for existing files is not enough to
        // keep the names apart. With one shared path the second layout would overwrite the first,
        // and the load below would find two layouts instead of three.
        EXPECT_NE(store->GetFilePath(1), store->GetFilePath(2));
    }
    const auto again = folders.Load();
    ASSERT_EQ(again->GetLayoutCount(), 3);
    EXPECT_EQ(again->GetLayout(1)->Get(0)->GetId(), 0x41);
    EXPECT_EQ(again->GetLayout(2)->Get(0)->GetId(), 0x42);
}

TEST(KeyboardLayoutStore, WithoutTheUserFolderNothingIsWrittenAndEveryChangeIsReported)
{
    Folders folders;
    folders.PutDefault();
    QDir().mkpath(folders.settings + "keyboard_layouts");
    folders.Put(folders.UserFile("mine.xml"), LayoutXml("Mine", {0x43}));
    const auto store = folders.Load();
    CParameterMap* mine = store->GetLayout(1);
    CKeyboardLayoutStore::MarkToSave(*mine);
    CParameterMap* added = store->AddNewLayout();
    CKeyboardLayoutStore::MarkToSave(*added);
    // Removed after loading, because loading makes the folder if it is missing.
    ASSERT_TRUE(QDir(folders.settings + "keyboard_layouts").removeRecursively());

    const std::vector<CKeyboardLayoutStore::SaveFailure> failed = store->SaveLayouts();
    ASSERT_EQ(failed.size(), 2u);
    const QString folder = folders.settings + "keyboard_layouts";
    // A loaded layout is reported under its own path, a new one under the path it would have got.
    // The failures come in the order of the layouts.
    const QString paths[] = {folders.UserFile("mine.xml"), folders.UserFile("New Layout.xml")};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(failed[i].path, paths[i]);
        EXPECT_EQ(failed[i].message,
                  QStringLiteral("The file could not be written: %1 (the folder %2 is missing)")
                      .arg(paths[i], folder));
    }
    EXPECT_TRUE(CKeyboardLayoutStore::IsToSave(*mine));
    EXPECT_TRUE(CKeyboardLayoutStore::IsToSave(*added));
    // Saving reports the missing folder and does not make it anew.
    EXPECT_FALSE(QFileInfo::exists(folders.settings + "keyboard_layouts"));
}

TEST(KeyboardLayoutStore, TheShippedFilesLoadAndEveryKeyIsACharacter)
{
    TestSupport::TempFolder settings;
    // Reads the real program folder. The settings folder is empty, so no user layouts mix with the
    // shipped ones.
    CKeyboardLayoutStore store{CUniString(OSTREL_PROGRAM_DIR "/"), CUniString(settings.QPath(""))};
    ASSERT_GE(store.GetLayoutCount(), 4);
    for (int i = 0; i < store.GetLayoutCount(); ++i) {
        const CParameterMap* layout = store.GetLayout(i);
        EXPECT_GT(layout->GetSize(), 0) << i;
        for (int k = 0; k < layout->GetSize(); ++k) {
            const CParameter* key = layout->Get(k);
            const QString character = CKeyboardLayoutStore::GetKeyCharacter(key);
            // Has to stop the test, since the next line takes the first code point and an empty
            // string has none.
            ASSERT_FALSE(character.isEmpty()) << i << " " << k;
            EXPECT_EQ(static_cast<int>(character.toUcs4().at(0)), key->GetId());
        }
    }
}

TEST(CharacterCode, TypedCodesGiveTheWholeCharacterOrNothing)
{
    struct Case
    {
        const char* text;
        const char16_t* character;
    };
    // Reading stops at the first character that is no hexadecimal digit, so "41G" gives 0x41.
    // Control codes such as 1 and 1F give nothing, but 9 gives a tab; surrogates, FFFE, FFFF and
    // anything above 10FFFF give nothing either. The last case has more than 32 bits: cut to 32 it
    // would be 0x41 and wrongly give "A".
    const Case cases[] = {
        {"41", u"A"},
        {"41G", u"A"},
        {"0x41", u"A"},
        {"  0X6a", u"j"},
        {"1F600", u"\U0001F600"},
        {"10FFFD", u"\U0010FFFD"},
        {"9", u"\t"},
        {"", u""},
        {"G", u""},
        {"0", u""},
        {"1", u""},
        {"1F", u""},
        {"D800", u""},
        {"DFFF", u""},
        {"FFFE", u""},
        {"FFFF", u""},
        {"110000", u""},
        {"1000000041", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CharacterOfHexText(QString::fromLatin1(c.text)), QString::fromUtf16(c.character))
            << c.text;
}

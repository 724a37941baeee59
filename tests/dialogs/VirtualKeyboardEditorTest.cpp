// The keyboard editor: moving, adding and removing keys, double clicks by the clock, what Close
// and "Save and close" leave on disk, the shipped layouts' protection and developer mode.

#include "dialogs/objects/KeyboardLayoutStore.h"
#include "dialogs/objects/PictureBox.h"
#include "dialogs/objects/VirtualKeyboardEditor.h"
#include "foundation/MsXmlParameterReader.h"
#include "foundation/ParameterMap.h"
#include "support/Screens.h"
#include "support/ScriptedPromptService.h"
#include "support/SmallFileSystem.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Ostrel;

namespace {

// A layout file with keys for the codes first to last.
QByteArray LayoutFile(const char* name, unsigned first, unsigned last)
{
    // Each key gets its code as a decimal id, its place counted from 1 as sort index, and the code
    // in upper-case hex as value. With first 0x41, the code 0x43 becomes id 67, sort index 3 and
    // value 43.
    QByteArray xml = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Parameters name=\"")
                     + name + "\">\n";
    // The last code is included, so 0x41 to 0x4C makes 12 keys.
    for (unsigned code = first; code <= last; ++code)
        xml += QStringLiteral("<Parameter id=\"%1\" type=\"4\" name=\"k\" sortIndex=\"%2\" "
                              "value=\"%3\"><Description>key %3</Description></Parameter>\n")
                   .arg(code)
                   .arg(code - first + 1)
                   .arg(QString::number(code, 16).toUpper())
                   .toUtf8();
    return xml + "</Parameters>\n";
}

class VirtualKeyboardEditorTest : public ::testing::Test
{
protected:
    // Default: A to ^ (30 keys); shipped: a to f; the user's "Mine": A to L (12 keys).
    VirtualKeyboardEditorTest()
    {
        // The folders come first, since opening a QFile for writing does not create them.
        QDir().mkpath(Program() + "data/keyboard_layouts");
        QDir().mkpath(Settings() + "keyboard_layouts");
        Put(Program() + "data/special_characters.xml", LayoutFile("Special", 0x41, 0x5E));
        Put(ShippedFile(), LayoutFile("Shipped", 0x61, 0x66));
        Put(MineFile(), LayoutFile("Mine", 0x41, 0x4C));
        // Built once the files are there. In this store index 0 is the default layout, 1 the
        // shipped one and 2 "Mine", the numbers the tests pass to Open. A test that rewrites a
        // file has to build a new store to see it.
        m_Store =
            std::make_unique<CKeyboardLayoutStore>(CUniString(Program()), CUniString(Settings()));
        m_Environment.prompts = &m_Prompts;
        // The editor takes the time from m_Now, so the tests decide how far apart two clicks are
        // without waiting.
        m_Environment.clock = [this] { return m_Now; };
        m_Environment.openFolder = [this](const QString& folder) { m_Opened << folder; };
    }
    // Fails a test that scripted an answer no prompt asked for.
    ~VirtualKeyboardEditorTest() override { EXPECT_TRUE(m_Prompts.AllAnswered()); }

    QString Program() const { return m_Folder.QPath("program/"); }
    QString Settings() const { return m_Folder.QPath("settings/"); }
    QString ShippedFile() const { return Program() + "data/keyboard_layouts/shipped.xml"; }
    QString MineFile() const { return Settings() + "keyboard_layouts/mine.xml"; }
    // Returns void because ASSERT_TRUE needs that; a failure leaves this function but not its
    // caller. The bytes are flushed when the QFile goes out of scope.
    static void Put(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The editor on the layout of that index, 5 keys a row.
    CVirtualKeyboardEditor& Open(int index)
    {
        // The new editor is built before the assignment destroys the one before it. It works on
        // *m_Store, so a test that replaces the store while an editor exists has to reset the
        // editor first. Settings such as developerMode are made before this call.
        m_Editor = std::make_unique<CVirtualKeyboardEditor>(*m_Store, m_Store->GetLayout(index),
                                                            m_Environment, nullptr);
        // With this size the grid has the 5 keys a row that the expected results of "up" and
        // "down" count on.
        m_Editor->resize(700, 540);
        // Shown for real, because isVisible on a child is true only when its window is visible as
        // well.
        m_Editor->show();
        return *m_Editor;
    }
    template <class T>
    T* Child(const char* name)
    {
        T* child = m_Editor->findChild<T*>(QLatin1String(name));
        // Not an ASSERT, which cannot be used in a function that returns a value; the name in the
        // message tells which child was missing.
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // QAbstractButton::click does nothing on a disabled button, so this also serves to try
    // commands that are switched off.
    void Click(const char* name) { Child<QAbstractButton>(name)->click(); }
    // Sets the clock before the click, in milliseconds. Clicks on one key no more than 1000 apart
    // count as a double click, so tests that only want to select leave larger gaps or change the
    // key.
    void ClickKey(int id, std::int64_t at)
    {
        m_Now = at;
        m_Editor->GetKeyButton(id)->click();
    }
    // The ids in the map's own order, so comparing them checks the order of the keys as well as
    // which ones there are.
    static std::vector<int> Ids(const CParameterMap& map)
    {
        std::vector<int> ids;
        for (int i = 0; i < map.GetSize(); ++i)
            ids.push_back(map.Get(i)->GetId());
        return ids;
    }
    // Both ends are included, as in LayoutFile.
    static std::vector<int> Range(int first, int last)
    {
        std::vector<int> ids;
        for (int id = first; id <= last; ++id)
            ids.push_back(id);
        return ids;
    }

    TestSupport::TempFolder m_Folder;
    TestSupport::ScriptedPromptService m_Prompts;
    std::unique_ptr<CKeyboardLayoutStore> m_Store;
    CKeyboardEditorEnvironment m_Environment;
    std::int64_t m_Now = 0;
    QStringList m_Opened;
    // Declared last and so destroyed first, while the store, the environment and the prompts it
    // was given still exist.
    std::unique_ptr<CVirtualKeyboardEditor> m_Editor;
};

} // namespace

TEST_F(VirtualKeyboardEditorTest, MovesShiftTheKeysTheyPass)
{
    CVirtualKeyboardEditor& editor = Open(2);
    ASSERT_EQ(editor.GetEditedLayout()->GetName(), QStringLiteral("Mine"));
    ASSERT_EQ(editor.GetKeysPerRow(), 5);
    // The editor changes the store's layout in place, so this reference shows each move at once.
    CParameterMap& mine = *editor.GetEditedLayout();
    ClickKey(0x48, 0); // at position 7
    // One row up is 5 places: the key goes from position 7 to 2, and the five keys 0x43 to 0x47
    // each move one place back. It stays selected, so "down" reverses exactly this.
    Click("up");
    EXPECT_EQ(Ids(mine), (std::vector<int>{0x41, 0x42, 0x48, 0x43, 0x44, 0x45, 0x46, 0x47, 0x49,
                                           0x4A, 0x4B, 0x4C}));
    Click("down");
    EXPECT_EQ(Ids(mine), Range(0x41, 0x4C));
    // Two single steps, from position 7 to 5.
    Click("left");
    Click("left");
    EXPECT_EQ(Ids(mine).at(5), 0x48);
    // At the edge nothing moves.
    ClickKey(0x4C, 5000);
    Click("down");
    Click("right");
    EXPECT_EQ(Ids(mine).back(), 0x4C);
    EXPECT_TRUE(CKeyboardLayoutStore::IsToSave(mine));
    TestSupport::SaveGrab(&editor, QStringLiteral("VirtualKeyboardEditor"));
}

TEST_F(VirtualKeyboardEditorTest, RemovedKeysReturnToTheirDefaultPlaceAndAddedOnesGoLast)
{
    CVirtualKeyboardEditor& editor = Open(2);
    // The available keys are those of the default layout that the edited one lacks: 0x41 to 0x5E
    // without 0x41 to 0x4C.
    EXPECT_EQ(Ids(editor.GetAvailableKeys()), Range(0x4D, 0x5E));
    ClickKey(0x44, 0);
    Click("remove");
    // By its default place 0x44 comes before 0x4D, so it is first among the available keys and not
    // appended.
    EXPECT_EQ(Ids(editor.GetAvailableKeys()).front(), 0x44);
    EXPECT_EQ(editor.GetEditedLayout()->GetParamForId(0x44), nullptr);

    ClickKey(0x50, 5000);
    Click("add");
    EXPECT_EQ(Ids(*editor.GetEditedLayout()).back(), 0x50);
    Click("removeAll");
    EXPECT_EQ(editor.GetEditedLayout()->GetSize(), 0);
    EXPECT_EQ(Ids(editor.GetAvailableKeys()), Range(0x41, 0x5E));
    Click("addAll");
    // The layout was empty, so the keys arrive in the order of the default layout, and 0x50 is
    // back between its neighbours.
    EXPECT_EQ(Ids(*editor.GetEditedLayout()), Range(0x41, 0x5E));
}

TEST_F(VirtualKeyboardEditorTest, TwoClicksAreADoubleClickOnlyWithinASecond)
{
    CVirtualKeyboardEditor& editor = Open(2);
    ClickKey(0x50, 10000);
    // 1001 ms after the first click, just too late to be its second half.
    ClickKey(0x50, 11001);
    EXPECT_NE(editor.GetAvailableKeys().GetParamForId(0x50), nullptr) << "only selected";
    EXPECT_TRUE(editor.GetKeyButton(0x50)->IsSelected());
    // A click on another key takes the selection away from 0x50, whatever the time between them.
    ClickKey(0x51, 12000);
    EXPECT_FALSE(editor.GetKeyButton(0x50)->IsSelected());
    ClickKey(0x50, 20000);
    // Exactly 1000 ms still counts: the limit itself belongs to the double click.
    ClickKey(0x50, 21000);
    EXPECT_EQ(editor.GetAvailableKeys().GetParamForId(0x50), nullptr);
    EXPECT_EQ(Ids(*editor.GetEditedLayout()).back(), 0x50);
    // A double click in the layout takes the key out again.
    ClickKey(0x41, 30000);
    ClickKey(0x41, 30500);
    EXPECT_EQ(editor.GetEditedLayout()->GetParamForId(0x41), nullptr);
}

// Close asks about layouts changed and not written: No closes and keeps the changes in the store
// unwritten, Cancel keeps the dialog, Yes writes them as "Save and close" does; a new layout is
// asked for as any other. Unchanged layouts close without a question.
TEST_F(VirtualKeyboardEditorTest, CloseAsksAboutChangesNotWritten)
{
    struct Case
    {
        const char* name;
        bool newLayout; // a new layout with one key, else key A removed from "Mine"
        PromptAnswer answer;
    };
    using A = PromptAnswer;
    const Case cases[] = {
        {"changed, No", false, A::No},     {"changed, Cancel", false, A::Cancel},
        {"changed, Yes", false, A::Yes},   {"new layout, No", true, A::No},
        {"new layout, Yes", true, A::Yes},
    };
    const QByteArray before = TestSupport::ReadFile(MineFile());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The editor goes before its store is replaced. This also ends the Cancel case, whose
        // dialog is still open.
        m_Editor.reset();
        // A fresh store reads the files again; the old one would still hold the unwritten changes
        // of a case answered with No.
        m_Store =
            std::make_unique<CKeyboardLayoutStore>(CUniString(Program()), CUniString(Settings()));
        Open(2);
        if (c.newLayout) {
            Click("new");
            ClickKey(0x41, 0);
            Click("add");
        } else {
            ClickKey(0x41, 0);
            Click("remove");
        }
        // Fetched before closing. The layout belongs to the store, so it can still be examined
        // when the dialog is gone.
        CParameterMap* changed = m_Editor->GetEditedLayout();
        // The answer is scripted before the click, because the question is asked and answered
        // within it.
        m_Prompts.ExpectMessage(c.answer);
        Click("close");
        ASSERT_TRUE(m_Prompts.AllAnswered());
        EXPECT_EQ(m_Prompts.Asked().back().text, "Save the changed keyboard layouts?");
        EXPECT_EQ(m_Prompts.Asked().back().buttons, PromptButtons::YesNoCancel);
        EXPECT_EQ(m_Editor->isVisible(), c.answer == A::Cancel);
        EXPECT_EQ(CKeyboardLayoutStore::IsToSave(*changed), c.answer != A::Yes);
        const QStringList files = QDir(Settings() + "keyboard_layouts").entryList(QDir::Files);
        // "Mine" has its file from the start; only a new layout that was saved adds a second one.
        EXPECT_EQ(files.size(), c.newLayout && c.answer == A::Yes ? 2 : 1);
        if (!c.newLayout && c.answer == A::Yes) {
            CMsXmlParameterReader reader;
            std::unique_ptr<CParameterMap> written(
                reader.ReadParameters(MineFile().toUtf8().constData()));
            ASSERT_TRUE(written);
            // The 12 keys of "Mine" less the removed one.
            EXPECT_EQ(written->GetSize(), 11);
            EXPECT_EQ(written->GetParamForId(0x41), nullptr);
            written->DeleteAll();
            // Puts back the 12 keys, which the following cases and their comparison with the first
            // bytes rely on.
            Put(MineFile(), before);
        } else {
            EXPECT_EQ(TestSupport::ReadFile(MineFile()), before);
        }
        // Removes the file a new layout left, so that the next store again has "Mine" as its only
        // user layout, at index 2.
        for (const QString& file : files)
            if (Settings() + "keyboard_layouts/" + file != MineFile())
                QFile::remove(Settings() + "keyboard_layouts/" + file);
    }

    // Nothing changed: no question.
    const std::size_t asked = m_Prompts.Asked().size();
    m_Editor.reset();
    m_Store = std::make_unique<CKeyboardLayoutStore>(CUniString(Program()), CUniString(Settings()));
    Open(2);
    Click("close");
    EXPECT_FALSE(m_Editor->isVisible());
    EXPECT_EQ(m_Prompts.Asked().size(), asked);
}

TEST_F(VirtualKeyboardEditorTest, ShippedLayoutsAreProtected)
{
    // Developer mode comes second on purpose: the steps after the loop go on with the editor
    // opened last.
    for (bool developer : {false, true}) {
        m_Environment.developerMode = developer;
        Open(1);
        // The name and "delete" stay locked even for a developer; only the keys can be changed.
        EXPECT_TRUE(Child<QLineEdit>("name")->isReadOnly()) << developer;
        EXPECT_FALSE(Child<QAbstractButton>("delete")->isEnabled()) << developer;
        EXPECT_EQ(Child<QAbstractButton>("add")->isEnabled(), developer);
        EXPECT_EQ(Child<QAbstractButton>("newKey")->isVisible(), developer);
    }
    // In developer mode a change of the shipped layout goes back to its own file.
    ClickKey(0x41, 0);
    Click("add");
    Click("saveAndClose");
    CMsXmlParameterReader reader;
    // Read from the file and not from the store, so it proves that the change was written.
    std::unique_ptr<CParameterMap> written(
        reader.ReadParameters(ShippedFile().toUtf8().constData()));
    ASSERT_TRUE(written);
    EXPECT_NE(written->GetParamForId(0x41), nullptr);
    written->DeleteAll();
    // Saving must not turn the shipped layout into a user's one.
    EXPECT_TRUE(CKeyboardLayoutStore::IsStatic(*m_Store->GetLayout(1)));
}

// The shipped layout's keys a to f are none of the default layout's: once another layout is
// selected, they are neither its keys nor available ones, and no button of theirs may show.
TEST_F(VirtualKeyboardEditorTest, OnlyTheSelectedLayoutsKeysShow)
{
    Open(1);
    // Counts the visible buttons of a range of ids; an id that has no button counts as hidden.
    const auto shown = [this](int first, int last) {
        int count = 0;
        for (int id = first; id <= last; ++id)
            if (CPictureBox* button = m_Editor->GetKeyButton(id); button && button->isVisible())
                ++count;
        return count;
    };
    // Shows that the six buttons were visible at first; otherwise the zeros below would prove
    // nothing.
    ASSERT_EQ(shown(0x61, 0x66), 6);
    Click("new");
    EXPECT_EQ(m_Editor->GetEditedLayout()->GetSize(), 0);
    EXPECT_EQ(shown(0x61, 0x66), 0) << "after New";
    // The new layout is added at the end, so rows 1 and 2 are still the shipped one and "Mine".
    Child<QListWidget>("layouts")->setCurrentRow(1);
    ASSERT_EQ(shown(0x61, 0x66), 6);
    Child<QListWidget>("layouts")->setCurrentRow(2);
    EXPECT_EQ(shown(0x61, 0x66), 0) << "after switching to Mine";
    EXPECT_EQ(shown(0x41, 0x4C), 12);
    TestSupport::SaveGrab(m_Editor.get(), QStringLiteral("VirtualKeyboardEditorAfterSwitch"));
}

TEST_F(VirtualKeyboardEditorTest, NewKeyAndApplyRefuseAnIdTheLayoutHolds)
{
    m_Environment.developerMode = true;
    CVirtualKeyboardEditor& editor = Open(2);
    Click("newKey");
    // A new key starts with the fixed id 63, which is U+003F, at the end of the layout.
    EXPECT_EQ(Ids(*editor.GetEditedLayout()).back(), 63);
    m_Prompts.ExpectMessage();
    Click("newKey");
    // 12 keys and one new one: the second request added nothing, because id 63 was still taken.
    EXPECT_EQ(editor.GetEditedLayout()->GetSize(), 13);
    EXPECT_EQ(m_Prompts.Asked().back().text,
              QStringLiteral("The layout already holds the key U+003F."));

    // The new key takes a code the layout holds: refused; a free one: taken, id and value.
    ClickKey(63, 5000);
    // The field is read as hex: 41 is the key 0x41, which "Mine" holds, so the new key keeps its
    // id 63.
    Child<QLineEdit>("hexCode")->setText(QStringLiteral("41"));
    m_Prompts.ExpectMessage();
    Click("apply");
    EXPECT_NE(editor.GetEditedLayout()->GetParamForId(63), nullptr);
    Child<QLineEdit>("hexCode")->setText(QStringLiteral("E9"));
    Click("apply");
    EXPECT_EQ(editor.GetEditedLayout()->GetParamForId(63), nullptr);
    ASSERT_NE(editor.GetEditedLayout()->GetParamForId(0xE9), nullptr);
    // The button is found under the new id too, and shows the character of the new code.
    EXPECT_EQ(editor.GetKeyButton(0xE9)->GetCharacter(), QStringLiteral("é"));
}

TEST_F(VirtualKeyboardEditorTest, UserLayoutsAreRenamedCopiedAndDeleted)
{
    CVirtualKeyboardEditor& editor = Open(2);
    auto* list = Child<QListWidget>("layouts");
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Default"));
    // The typed 2 goes behind "Mine", and both the list and the store follow without "apply".
    QTest::keyClicks(Child<QLineEdit>("name"), QStringLiteral("2"));
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("Mine2"));
    EXPECT_EQ(m_Store->GetLayout(2)->GetName(), QStringLiteral("Mine2"));

    Click("copy");
    ASSERT_EQ(m_Store->GetLayoutCount(), 4);
    // The copy is added at index 3 and becomes the edited layout.
    EXPECT_EQ(editor.GetEditedLayout(), m_Store->GetLayout(3));
    EXPECT_EQ(Ids(*m_Store->GetLayout(3)), Range(0x41, 0x4C));
    EXPECT_TRUE(CKeyboardLayoutStore::IsToSave(*m_Store->GetLayout(3)));

    // Back to the original, so that the deletion concerns the layout that has a file and not the
    // fresh copy.
    list->setCurrentRow(2);
    m_Prompts.ExpectMessage(PromptAnswer::Yes);
    Click("delete");
    EXPECT_EQ(m_Prompts.Asked().back().caption, QStringLiteral("Confirm Delete"));
    EXPECT_EQ(m_Prompts.Asked().back().defaultButton, PromptAnswer::No);
    // The file goes as soon as the question is answered, without a save.
    EXPECT_FALSE(QFileInfo::exists(MineFile()));
    EXPECT_EQ(list->count(), 3);
    // After the deletion the selection falls back to the default layout.
    EXPECT_EQ(editor.GetEditedLayout(), m_Store->GetLayout(0));

    // Emits the label's signal directly in place of a mouse click on the link; the openFolder hook
    // only records the folder.
    Child<QLabel>("showMyLayouts")->linkActivated(QStringLiteral("#"));
    EXPECT_EQ(m_Opened, QStringList{m_Store->GetUserLayoutFolder()});
}

TEST_F(VirtualKeyboardEditorTest, AnEmptyStoreOffersNothingToChange)
{
    TestSupport::TempFolder empty;
    // Neither folder holds a layout file, so the store has no layouts and index 0 names none.
    m_Store = std::make_unique<CKeyboardLayoutStore>(CUniString(empty.QPath("program/")),
                                                     CUniString(empty.QPath("")));
    CVirtualKeyboardEditor& editor = Open(0);
    EXPECT_EQ(editor.GetEditedLayout(), nullptr);
    EXPECT_EQ(Child<QListWidget>("layouts")->count(), 0);
    for (const char* name : {"new", "copy", "delete", "add", "addAll"})
        EXPECT_FALSE(Child<QAbstractButton>(name)->isEnabled()) << name;
    // The disabled button ignores the click, and saving has to cope with there being no edited
    // layout.
    Click("addAll");
    Click("saveAndClose");
    EXPECT_EQ(m_Store->GetLayoutCount(), 0);
}

TEST_F(VirtualKeyboardEditorTest, AFailedWriteOfAShippedLayoutIsReported)
{
    TestSupport::SmallFileSystem disk(64);
    // Mounting needs rights that not every machine grants, so the test is skipped there and does
    // not fail.
    if (!disk.IsMounted())
        GTEST_SKIP() << "no right to mount a small file system";
    const QString program = disk.Path(QStringLiteral("program/"));
    QDir().mkpath(program + "data/keyboard_layouts");
    Put(program + "data/special_characters.xml", LayoutFile("Special", 0x41, 0x5E));
    const QString shipped = program + "data/keyboard_layouts/shipped.xml";
    Put(shipped, LayoutFile("Shipped", 0x61, 0x66));
    const QByteArray before = TestSupport::ReadFile(shipped);
    m_Store = std::make_unique<CKeyboardLayoutStore>(CUniString(program), CUniString(Settings()));
    m_Environment.developerMode = true;
    Open(1);
    Click("addAll");
    // Filled only after the files are written, the store has read them and the layout is changed,
    // so that the save is the step that runs out of space.
    disk.Fill();
    m_Prompts.ExpectMessage();
    Click("saveAndClose");
    EXPECT_TRUE(m_Prompts.Asked().back().text.contains(shipped));
    // The layout stays marked, so the change is not taken for saved, and the file on disk keeps
    // its old bytes.
    EXPECT_TRUE(CKeyboardLayoutStore::IsToSave(*m_Store->GetLayout(1)));
    EXPECT_EQ(TestSupport::ReadFile(shipped), before);
}

TEST_F(VirtualKeyboardEditorTest, AKeyGivenAnotherCodeLeavesTheAvailableKeysAndFreesItsOldOne)
{
    m_Environment.developerMode = true;
    CVirtualKeyboardEditor& editor = Open(2);
    ClickKey(0x41, 0);
    Child<QLineEdit>("hexCode")->setText(QStringLiteral("4D"));
    Click("apply");
    // 0x4D is now used by the layout and leaves the list, while 0x41 is free again and returns to
    // its place at the front; there are 18 available keys as before.
    EXPECT_EQ(Ids(editor.GetAvailableKeys()),
              (std::vector<int>{0x41, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57,
                                0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E}));
    // A double click on the key removes it from the layout; it never adds a second one.
    ClickKey(0x42, 5000);
    ClickKey(0x4D, 7000);
    ClickKey(0x4D, 7100);
    EXPECT_EQ(editor.GetEditedLayout()->GetParamForId(0x4D), nullptr);
    const std::vector<int> available = Ids(editor.GetAvailableKeys());
    // The key is available again exactly once, with no duplicate from its change of code.
    EXPECT_EQ(std::count(available.begin(), available.end(), 0x4D), 1);
}

TEST_F(VirtualKeyboardEditorTest, KeysOfAHandWrittenLayoutWithOneSortIndexStillMove)
{
    // Written by copying one line: every key has sort index 1 and shows in file order.
    QString xml = QString::fromUtf8(LayoutFile("Mine", 0x41, 0x4C));
    // Replaces only the sort indices; ids and values stay as LayoutFile wrote them.
    xml.replace(QRegularExpression(QStringLiteral("sortIndex=\"\\d+\"")),
                QStringLiteral("sortIndex=\"1\""));
    Put(MineFile(), xml.toUtf8());
    m_Store = std::make_unique<CKeyboardLayoutStore>(CUniString(Program()), CUniString(Settings()));
    CVirtualKeyboardEditor& editor = Open(2);
    CParameterMap& mine = *editor.GetEditedLayout();
    ASSERT_EQ(Ids(mine), Range(0x41, 0x4C));

    ClickKey(0x43, 0);
    // From position 2 to 1: 0x43 changes places with 0x42, although both carry the same sort
    // index.
    Click("left");
    EXPECT_EQ(Ids(mine), (std::vector<int>{0x41, 0x43, 0x42, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
                                           0x4A, 0x4B, 0x4C}));
    // From position 1 to 6: the five keys 0x42 and 0x44 to 0x47 each move one place forward.
    Click("down");
    EXPECT_EQ(Ids(mine), (std::vector<int>{0x41, 0x42, 0x44, 0x45, 0x46, 0x47, 0x43, 0x48, 0x49,
                                           0x4A, 0x4B, 0x4C}));
    Click("saveAndClose");
    // A second store reads the saved files, so the new order must have reached the disk and not
    // only the edited map.
    CKeyboardLayoutStore again{CUniString(Program()), CUniString(Settings())};
    EXPECT_EQ(Ids(*again.GetLayout(2)), Ids(mine));
}

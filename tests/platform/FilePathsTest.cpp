// Paths asked of the system by their bytes: the current folder, full names, links, kinds and
// listings keep every byte of a name that is no UTF-8, and a name that Qt's own dialog gives with
// U+FFFD finds the file it stands for.

#include "platform/FileNameBytes.h"
#include "platform/FilePaths.h"
#include "support/ForeignNames.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Ostrel;
using TestSupport::CurrentFolderScope;
using TestSupport::ForeignFolder;
using TestSupport::WriteFileByBytes;

// Checks that path functions keep the exact bytes of names that are not UTF-8, from the current
// folder to links, listings and names given by the toolkit. Each test gets a fresh folder with a
// Latin-1 byte in its own name, holding two pages whose names differ only in encoding, a subfolder
// and a link. The tests pass names in through FileNameFromBytes and mostly compare results after
// FileNameToBytes, so a lost or changed byte shows.
class FilePaths : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Temp.IsValid());
        // "café" in Latin-1 holding "pâge.xml" in Latin-1 and "page.xml" in UTF-8.
        ASSERT_TRUE(WriteFileByBytes(m_Cafe.Path() + "/p\xe2ge.xml", "1"));
        ASSERT_TRUE(WriteFileByBytes(m_Cafe.Path() + "/p\xc3\xa2ge.xml", "2"));
        ASSERT_EQ(::mkdir(m_Cafe.Path() + "/sub\xff", 0700), 0);
        // The target is relative, so the link resolves from the folder it lies in, whatever the
        // current folder is.
        ASSERT_EQ(::symlink("p\xe2ge.xml", m_Cafe.Path() + "/link\xe9.xml"), 0);
    }
    QString Name(const QByteArray& relative) const
    {
        return FileNameFromBytes(m_Cafe.Path() + relative);
    }

    // Has to be declared before m_Cafe, whose initialiser uses it: members are built in the order
    // of declaration and destroyed in reverse, so the inner folder goes first.
    TestSupport::TempFolder m_Temp;
    // The last byte is added after encoding, because a QString holding é would be encoded as two
    // UTF-8 bytes and not as this single one.
    ForeignFolder m_Cafe{QFile::encodeName(m_Temp.QPath("caf")) + "\xe9"};
};

TEST_F(FilePaths, TheCurrentFolderAndRelativeNamesKeepTheirBytes)
{
    const CurrentFolderScope inside(m_Cafe.Path() + "/sub\xff");
    ASSERT_TRUE(inside.IsChanged());
    EXPECT_EQ(FileNameToBytes(CurrentFolder()), m_Cafe.Path() + "/sub\xff");
    const struct
    {
        // In the second case the leading dot goes, the double slash becomes one and y is cancelled
        // by the two dots, leaving x/z under the current folder. No x exists there, so the result
        // cannot depend on the files present. The third case is already absolute and ignores the
        // current folder.
        QByteArray relative;
        QByteArray full;
    } cases[] = {
        {"../p\xe2ge.xml", m_Cafe.Path() + "/p\xe2ge.xml"},
        {"./x//y/../z\xe9", m_Cafe.Path() + "/sub\xff/x/z\xe9"},
        {"/abs\xe9/./n", "/abs\xe9/n"},
        {".", m_Cafe.Path() + "/sub\xff"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileNameToBytes(AbsoluteFileName(FileNameFromBytes(c.relative))), c.full)
            << c.relative.toStdString();
    // An empty name stays empty and does not become the current folder, unlike the single dot
    // above.
    EXPECT_EQ(AbsoluteFileName(QString()), QString());
}

TEST_F(FilePaths, KindsLinksAndListingsFindNamesOfAnyBytes)
{
    EXPECT_EQ(KindOfFile(Name("/p\xe2ge.xml")), FileKind::File);
    EXPECT_EQ(KindOfFile(Name("/sub\xff")), FileKind::Folder);
    // The kind is that of the link's target, while IsSymbolicLink below looks at the link itself.
    EXPECT_EQ(KindOfFile(Name("/link\xe9.xml")), FileKind::File);
    EXPECT_EQ(KindOfFile(Name("/gone\xe9")), FileKind::Missing);
    EXPECT_EQ(KindOfFile(QString()), FileKind::Missing);
    EXPECT_EQ(KindOfFile(QStringLiteral("/dev/null")), FileKind::Other);
    EXPECT_TRUE(IsSymbolicLink(Name("/link\xe9.xml")));
    EXPECT_FALSE(IsSymbolicLink(Name("/p\xe2ge.xml")));
    EXPECT_TRUE(LastModified(Name("/p\xe2ge.xml")).isValid());
    EXPECT_FALSE(LastModified(Name("/gone")).isValid());
    // Going through the subfolder, back up and over the link must end at the same file as the
    // direct name.
    EXPECT_EQ(FileNameToBytes(CanonicalFileName(Name("/sub\xff/../link\xe9.xml"))),
              FileNameToBytes(CanonicalFileName(Name("/p\xe2ge.xml"))));
    // Only the end is compared, as the path down to the temporary folder may itself change when
    // links are resolved.
    EXPECT_TRUE(
        FileNameToBytes(CanonicalFileName(Name("/p\xe2ge.xml"))).endsWith("caf\xe9/p\xe2ge.xml"));
    EXPECT_EQ(CanonicalFileName(Name("/gone")), QString());

    // Both sides are sorted, so the test does not depend on the order in which a listing gives its
    // entries.
    const auto sorted = [](QStringList names) {
        names.sort();
        return names;
    };
    EXPECT_EQ(sorted(FolderEntries(Name(""), FileKind::File)),
              sorted({FileNameFromBytes("p\xe2ge.xml"), FileNameFromBytes("p\xc3\xa2ge.xml"),
                      FileNameFromBytes("link\xe9.xml")}));
    EXPECT_EQ(FolderEntries(Name(""), FileKind::Folder), QStringList{FileNameFromBytes("sub\xff")});
    // Two pages, the link and the subfolder make four; the entries for the folder itself and its
    // parent are not listed.
    EXPECT_EQ(FolderEntries(Name("")).size(), 4);
    EXPECT_EQ(FolderEntries(Name("/gone")), QStringList());
    EXPECT_EQ(FolderOfFileName(QStringLiteral("/a/b")), QStringLiteral("/a"));
    EXPECT_EQ(FolderOfFileName(QStringLiteral("/a")), QStringLiteral("/"));
    EXPECT_EQ(FolderOfFileName(QStringLiteral("a")), QString());
}

// Qt's dialog shows each byte that is no UTF-8 as U+FFFD and answers so.
TEST_F(FilePaths, ANameTheToolkitGaveWithReplacementCharactersFindsItsFile)
{
    const QString folder = QFile::decodeName(m_Cafe.Path());
    // Makes sure the premise holds: Qt has really replaced the folder's odd byte, so every answer
    // built on this string has something to resolve.
    ASSERT_TRUE(folder.contains(QChar::ReplacementCharacter));
    // Two files Qt would show alike: "p\xe9\xe9.xml" and "p\xe8\xe8.xml".
    ASSERT_TRUE(WriteFileByBytes(m_Cafe.Path() + "/p\xe9\xe9.xml", "3"));
    // Both names are shown with two replacement characters, so that answer fits two files and
    // cannot be resolved to one.
    ASSERT_TRUE(WriteFileByBytes(m_Cafe.Path() + "/p\xe8\xe8.xml", "4"));
    const struct
    {
        // The replacement character matches the Latin-1 page, while a real â picks the UTF-8 one.
        // In the third case new.xml does not exist yet, but its folder is still found. Where the
        // last part has no single match, the folder part also stays as given, with its replacement
        // character.
        QString answer;
        QByteArray found;
    } cases[] = {
        {folder + QString::fromUtf8("/p\xef\xbf\xbdge.xml"), m_Cafe.Path() + "/p\xe2ge.xml"},
        {folder + QStringLiteral("/p\u00e2ge.xml"), m_Cafe.Path() + "/p\xc3\xa2ge.xml"},
        {folder + QString::fromUtf8("/sub\xef\xbf\xbd/new.xml"),
         m_Cafe.Path() + "/sub\xff/new.xml"},
        // No entry, or two, that Qt shows under the name: the name as given.
        {folder + QString::fromUtf8("/n\xef\xbf\xbd.xml"),
         QFile::encodeName(folder) + "/n\xef\xbf\xbd.xml"},
        {folder + QString::fromUtf8("/p\xef\xbf\xbd\xef\xbf\xbd.xml"),
         QFile::encodeName(folder) + "/p\xef\xbf\xbd\xef\xbf\xbd.xml"},
        {QStringLiteral("/tmp"), "/tmp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileNameToBytes(FileNameFromToolkit(c.answer)), c.found)
            << c.answer.toStdString();
}

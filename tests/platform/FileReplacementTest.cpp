#include "platform/FileReplacement.h"

#include "support/FileSizeLimit.h"
#include "support/SmallFileSystem.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ios>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Ostrel;
using TestSupport::FileSizeLimit;
using TestSupport::SmallFileSystem;
using TestSupport::TempFolder;

namespace {

const QByteArray OLD_CONTENT = "old content\n";

QByteArray Bytes(int size)
{
    QByteArray bytes(size, 'x');
    for (int i = 0; i < size; i += 64)
        bytes[i] = '\n';
    return bytes;
}

// Every file beside path, hidden ones (the temporaries) included.
QStringList FilesBeside(const QString& path)
{
    return QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

TEST(FileReplacement, ReplacesTheWholeFileAndLeavesNoTemporary)
{
    TempFolder folder;
    const QString path =
        QString::fromStdString(folder.Write("page.xml", OLD_CONTENT.toStdString()));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    QString reason = QStringLiteral("stale");
    ASSERT_TRUE(WriteFileReplacing(path, Bytes(40000), &reason));
    EXPECT_EQ(folder.Read("page.xml"), Bytes(40000));
    EXPECT_EQ(FilesBeside(path), QStringList({"page.xml"}));
    struct stat status
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u) << "the replacement keeps the replaced file's mode";

    // A link is followed: the file it points to gets the bytes and the link stays a link.
    ASSERT_TRUE(QFile::link(path, folder.QPath("link.xml")));
    ASSERT_TRUE(WriteFileReplacing(folder.QPath("link.xml"), "new"));
    EXPECT_TRUE(QFileInfo(folder.QPath("link.xml")).isSymLink());
    EXPECT_EQ(folder.Read("page.xml"), QByteArray("new"));
}

// The writes fail part-way (the size limit below the document). A document smaller than a write
// buffer fails only at the last flush, a larger one already on a write: both keep the old file.
TEST(FileReplacement, AFailedWriteKeepsTheOldFileWholeAndSaysWhy)
{
    struct Case
    {
        int size;
        rlim_t limit;
    };
    for (const Case& c : {Case{3000, 1024}, Case{10000, 4096}, Case{40000, 4096}}) {
        TempFolder folder;
        const QString path =
            QString::fromStdString(folder.Write("page.xml", OLD_CONTENT.toStdString()));
        QString reason;
        bool written = true;
        {
            FileSizeLimit limit(c.limit);
            ASSERT_TRUE(limit.IsSet());
            written = WriteFileReplacing(path, Bytes(c.size), &reason);
        }
        EXPECT_FALSE(written) << c.size;
        EXPECT_FALSE(reason.isEmpty()) << c.size;
        EXPECT_EQ(folder.Read("page.xml"), OLD_CONTENT) << c.size;
        EXPECT_EQ(FilesBeside(path), QStringList({"page.xml"})) << c.size;
    }

    TempFolder folder;
    QString reason;
    EXPECT_FALSE(WriteFileReplacing(folder.QPath("missing/page.xml"), "x", &reason));
    EXPECT_FALSE(reason.isEmpty());
}

TEST(FileReplacement, AFullDiskKeepsTheOldFileWhole)
{
    SmallFileSystem disk(64);
    if (!disk.IsMounted())
        GTEST_SKIP() << "this test may not mount a file system";
    const QString path = disk.Path(QStringLiteral("page.xml"));
    ASSERT_TRUE(WriteFileReplacing(path, OLD_CONTENT));
    disk.Fill();
    for (int size : {100, 10000, 40000}) {
        EXPECT_FALSE(WriteFileReplacing(path, Bytes(size))) << size;
        EXPECT_EQ(TestSupport::ReadFile(path), OLD_CONTENT) << size;
    }
    EXPECT_EQ(FilesBeside(path), QStringList({"filler", "page.xml"}));
}

TEST(FileReplacement, AWriterOfItsOwnCommitsThroughATemporaryWithTheExtension)
{
    TempFolder folder;
    const QString path = QString::fromStdString(folder.Write("image.tif", "old"));
    const QString temporary = CreateTemporaryBeside(path);
    ASSERT_FALSE(temporary.isEmpty());
    EXPECT_TRUE(temporary.endsWith(QLatin1String(".tif")));
    EXPECT_EQ(QFileInfo(temporary).path(), QFileInfo(path).path());
    EXPECT_EQ(folder.Read("image.tif"), QByteArray("old"));
    {
        QFile file(temporary);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("new");
    }
    ASSERT_TRUE(CommitTemporary(temporary, path));
    EXPECT_EQ(folder.Read("image.tif"), QByteArray("new"));
    EXPECT_EQ(FilesBeside(path), QStringList({"image.tif"}));

    QString reason;
    EXPECT_FALSE(CommitTemporary(folder.QPath("gone.tif"), path, &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(folder.Read("image.tif"), QByteArray("new"));
}

// What a replacement cut short leaves is known for a temporary; the user's own names, hidden ones
// and backup names with numbers in them included, are not.
TEST(FileReplacement, ATemporaryLeftBehindIsKnownAsOne)
{
    TempFolder folder;
    for (const char* target : {"page.xml", "scan.tif", "README", "book.v2.xml"}) {
        const QString temporary = CreateTemporaryBeside(folder.QPath(target));
        ASSERT_FALSE(temporary.isEmpty()) << target;
        EXPECT_TRUE(IsReplacementTemporary(QFileInfo(temporary).fileName())) << target;
    }
    for (const char* name : {"page.xml", ".page.xml", ".~notes.xml", "page.xml.1797238380.xml",
                             ".~page.xml.12.tif", "~page.xml.12.xml"})
        EXPECT_FALSE(IsReplacementTemporary(QString::fromUtf8(name))) << name;
}

// A save killed before its rename leaves its temporary beside the file: the next replacement of
// that file, by either way of writing, removes exactly those of its name, and nothing else.
TEST(FileReplacement, TheNextReplacementRemovesTheTemporariesOfItsFileLeftBehind)
{
    const char* const leftovers[] = {".~page.xml.7.xml", ".~page.xml.123456789.xml"};
    const char* const others[] = {
        ".~page.xml.1234567890.xml", // more digits than a temporary's number has
        ".~page.xml.12.tif",         ".~page.xml.12.xml.bak", ".~page.xml.x12.xml",
        ".~other.xml.12.xml",        "~page.xml.12.xml",      ".~page.xml.12.xmlx",
        ".~apage.xml.12.xml",        "page.xml.12.xml"};
    for (const bool ownWriter : {false, true}) {
        TempFolder folder;
        const QString target = folder.QPath("page.xml");
        folder.Write("page.xml", OLD_CONTENT.toStdString());
        for (const char* name : leftovers)
            folder.Write(name, "<half a page");
        for (const char* name : others)
            folder.Write(name, "kept");
        ASSERT_EQ(::mkdir(folder.Path(".~page.xml.8.xml").c_str(), 0700), 0);
        ASSERT_EQ(::symlink("page.xml", folder.Path(".~page.xml.9.xml").c_str()), 0);

        if (ownWriter) {
            const QString temporary = CreateTemporaryBeside(target);
            ASSERT_FALSE(temporary.isEmpty());
            QFile file(temporary);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("new");
            file.close();
            ASSERT_TRUE(CommitTemporary(temporary, target));
        } else {
            ASSERT_TRUE(WriteFileReplacing(target, "new"));
        }

        EXPECT_EQ(folder.Read("page.xml"), "new");
        for (const char* name : leftovers)
            EXPECT_FALSE(QFileInfo::exists(folder.QPath(name))) << name << " own " << ownWriter;
        for (const char* name : others)
            EXPECT_EQ(folder.Read(name), "kept") << name << " own " << ownWriter;
        EXPECT_TRUE(QFileInfo(folder.QPath(".~page.xml.8.xml")).isDir());
        EXPECT_TRUE(QFileInfo(folder.QPath(".~page.xml.9.xml")).isSymLink());
        EXPECT_EQ(FilesBeside(target).size(), qsizetype(std::size(others)) + 2) << ownWriter;
    }
}

// What an ordinary user (uid 65534, also in the groups given) gets from the write, run in a child
// process: 0 written, 1 refused with EACCES, 2 refused for another reason, 3 not set up. The user
// owns the folder and the file, which keeps its group.
int WriteAsOrdinaryUser(const QString& path, const std::vector<gid_t>& groups)
{
    const QByteArray file = QFile::encodeName(path);
    const QByteArray place = QFile::encodeName(QFileInfo(path).path());
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chown(place.constData(), 65534, 65534) != 0
            || ::chown(file.constData(), 65534, static_cast<gid_t>(-1)) != 0
            || ::setgroups(groups.size(), groups.data()) != 0 || ::setgid(65534) != 0
            || ::setuid(65534) != 0)
            ::_exit(3);
        QString reason;
        const bool written = WriteFileReplacing(path, "new", &reason);
        ::_exit(written ? 0 : reason == QString::fromLocal8Bit(std::strerror(EACCES)) ? 1 : 2);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return 3;
    return WEXITSTATUS(status);
}

// A file its owner made read-only is refused as a write into it would be, although the folder
// allows the rename; so is a writable file in a folder that takes no new file, where the
// replacement has no room for its temporary. A writable one in a writable folder is replaced.
// The superuser may write anything, so the writer runs as an ordinary user.
TEST(FileReplacement, AFileThatMayNotBeWrittenIsNotReplaced)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "this test gives files away to another user";
    struct Case
    {
        mode_t mode;
        mode_t folderMode;
        bool replaced;
    };
    for (const Case& c :
         {Case{0444, 0755, false}, Case{0644, 0755, true}, Case{0644, 0555, false}}) {
        TempFolder folder;
        const QString path =
            QString::fromStdString(folder.Write("page.xml", OLD_CONTENT.toStdString()));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.mode), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(path).path()).constData(), c.folderMode), 0);
        EXPECT_EQ(WriteAsOrdinaryUser(path, {}), c.replaced ? 0 : 1) << std::oct << c.mode;
        EXPECT_EQ(folder.Read("page.xml"), c.replaced ? QByteArray("new") : OLD_CONTENT);
        EXPECT_EQ(FilesBeside(path), QStringList({"page.xml"}));
    }
}

// The replacement is the user's file as it was: another user's file saved by the superuser stays
// theirs, a file shared with a group keeps it, and rights for a group the writer may not give to
// the file do not pass to the group it gets.
TEST(FileReplacement, TheReplacementKeepsTheOwnerAndGroupAndNarrowsRightsOfALostGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "this test gives files away to other users";
    struct Case
    {
        bool bySuperuser;
        gid_t group;
        mode_t mode;
        uid_t expectedOwner;
        gid_t expectedGroup;
        mode_t expectedMode;
    };
    for (const Case& c :
         {Case{true, 4321, 0640, 65534, 4321, 0640}, Case{false, 1234, 0660, 65534, 1234, 0660},
          Case{false, 4321, 0674, 65534, 65534, 0644}}) {
        TempFolder folder;
        const QString path =
            QString::fromStdString(folder.Write("page.xml", OLD_CONTENT.toStdString()));
        const QByteArray file = QFile::encodeName(path);
        ASSERT_EQ(::chown(file.constData(), 65534, c.group), 0);
        ASSERT_EQ(::chmod(file.constData(), c.mode), 0);
        if (c.bySuperuser)
            ASSERT_TRUE(WriteFileReplacing(path, "new"));
        else
            ASSERT_EQ(WriteAsOrdinaryUser(path, {1234}), 0) << std::oct << c.mode;
        EXPECT_EQ(folder.Read("page.xml"), QByteArray("new"));
        struct stat status
        {
        };
        ASSERT_EQ(::stat(file.constData(), &status), 0);
        EXPECT_EQ(status.st_uid, c.expectedOwner) << std::oct << c.mode;
        EXPECT_EQ(status.st_gid, c.expectedGroup) << std::oct << c.mode;
        EXPECT_EQ(status.st_mode & 07777, c.expectedMode) << std::oct << c.mode;
    }
}

// The value of a file's extended attribute; empty when it has none of that name.
QByteArray Attribute(const QString& path, const char* name)
{
    QByteArray value(256, '\0');
    const ssize_t size =
        ::getxattr(QFile::encodeName(path).constData(), name, value.data(), value.size());
    return size < 0 ? QByteArray() : value.left(size);
}

// A page shared with another user through an access list keeps it, and its other extended
// attributes, across a save.
TEST(FileReplacement, TheReplacementKeepsTheAccessListAndTheOtherExtendedAttributes)
{
    TempFolder folder;
    const QString path =
        QString::fromStdString(folder.Write("page.xml", OLD_CONTENT.toStdString()));
    const QByteArray file = QFile::encodeName(path);
    // Owner rw, user 4242 rw, group r, mask rw, others nothing.
    struct Entry
    {
        std::uint16_t tag;
        std::uint16_t permissions;
        std::uint32_t id;
    };
    const std::uint32_t version = 2;
    const Entry entries[] = {
        {0x01, 6, ~0u}, {0x02, 6, 4242}, {0x04, 4, ~0u}, {0x10, 6, ~0u}, {0x20, 0, ~0u}};
    QByteArray list(reinterpret_cast<const char*>(&version), sizeof version);
    list.append(reinterpret_cast<const char*>(entries), sizeof entries);
    if (::setxattr(file.constData(), "system.posix_acl_access", list.constData(), list.size(), 0)
            != 0
        || ::setxattr(file.constData(), "user.origin", "scanner 3", 9, 0) != 0)
        GTEST_SKIP() << "the file system holds no access lists or attributes";
    const QByteArray access = Attribute(path, "system.posix_acl_access");
    ASSERT_FALSE(access.isEmpty());

    ASSERT_TRUE(WriteFileReplacing(path, "new"));
    EXPECT_EQ(folder.Read("page.xml"), QByteArray("new"));
    EXPECT_EQ(Attribute(path, "system.posix_acl_access").toHex(), access.toHex());
    EXPECT_EQ(Attribute(path, "user.origin"), QByteArray("scanner 3"));
    struct stat status
    {
    };
    ASSERT_EQ(::stat(file.constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0660u);
}

// A name may take all the bytes a folder entry holds (255), in any script: the temporary beside it
// must still fit, or a file that opens could never be saved.
TEST(FileReplacement, AFileWithTheLongestNameIsReplacedThroughATemporaryThatFits)
{
    const QString names[] = {
        QString(251, QLatin1Char('n')) + QStringLiteral(".xml"),
        QString(83, QChar(0x9801)) + QStringLiteral(".xml"), // three bytes each
        QString::fromUtf8("\xF0\x9F\x93\x9C").repeated(62) + QStringLiteral("a.tif"),
        QString(255, QLatin1Char('r')),
    };
    for (const QString& name : names) {
        ASSERT_LE(name.toUtf8().size(), 255);
        TempFolder folder;
        const QString path = folder.QPath(name.toStdString());
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.size();
            file.write(OLD_CONTENT);
        }
        QString reason;
        EXPECT_TRUE(WriteFileReplacing(path, "new", &reason)) << reason.toStdString();
        EXPECT_EQ(folder.Read(name.toStdString()), QByteArray("new"));
        EXPECT_EQ(FilesBeside(path), QStringList({name}));

        const QString temporary = CreateTemporaryBeside(path);
        ASSERT_FALSE(temporary.isEmpty()) << name.toStdString();
        EXPECT_TRUE(IsReplacementTemporary(QFileInfo(temporary).fileName()));
        EXPECT_TRUE(CommitTemporary(temporary, path));
    }
}

// A device or a pipe (here a pipe, as a device such as /dev/full cannot be made without the
// superuser) is no file to replace: the rename would put a plain file in its place and report
// success. It is refused, also through a link, and stays what it was.
TEST(FileReplacement, WhatIsNoPlainFileIsNotReplaced)
{
    TempFolder folder;
    const QString pipe = folder.QPath("pipe.tif");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(pipe, folder.QPath("link.tif")));
    ASSERT_TRUE(QDir(folder.QPath("")).mkdir(QStringLiteral("folder.tif")));
    for (const char* name : {"pipe.tif", "link.tif", "folder.tif"}) {
        const QString path = folder.QPath(name);
        QString reason;
        EXPECT_FALSE(WriteFileReplacing(path, "new", &reason)) << name;
        EXPECT_FALSE(reason.isEmpty()) << name;
        reason.clear();
        EXPECT_TRUE(CreateTemporaryBeside(path, &reason).isEmpty()) << name;
        EXPECT_FALSE(reason.isEmpty()) << name;
    }
    struct stat status
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(pipe).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_TRUE(QFileInfo(folder.QPath("link.tif")).isSymLink());
    EXPECT_TRUE(QFileInfo(folder.QPath("folder.tif")).isDir());
    EXPECT_EQ(FilesBeside(pipe), QStringList({"link.tif", "pipe.tif"}));
}

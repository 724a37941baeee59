/*
 * Checks path splitting, existence tests, file counting and folder creation. Apart from the
 * splitting, which works on plain strings, the tests act on real entries in a temporary folder
 * that is removed when the test ends. Failures are expected as plain results: false, -1, or a
 * folder that is simply not there.
 */
#include "foundation/ExtraFileHelper.h"
#include "foundation/UniString.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

using Ostrel::CExtraFileHelper;
using Ostrel::CUniString;

namespace {

// Creates an empty file. A failed ASSERT leaves this helper, not the test that called it.
void Touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

} // namespace

TEST(ExtraFileHelper, SplitPathSplitsAtTheLastSlash)
{
    struct Case
    {
        QString path;
        QString folder;
        QString file;
    };
    for (const Case& c : {Case{"/home/a/b.xml", "/home/a/", "b.xml"}, Case{"b.xml", "", "b.xml"},
                          Case{"a/", "a/", ""}, Case{"/b.xml", "/", "b.xml"},
                          Case{"a\\b.xml", "", "a\\b.xml"}, // a backslash is no separator
                          Case{"", "", ""}}) {
        // Filled beforehand so that an output left untouched shows up, above all where an empty
        // string is expected.
        QString folder = "stale";
        QString file = "stale";
        CExtraFileHelper::SplitPath(c.path, folder, file);
        EXPECT_EQ(folder, c.folder) << c.path.toStdString();
        EXPECT_EQ(file, c.file) << c.path.toStdString();
    }
    QString path = "/a/b.xml";
    QString file;
    // The same string is input and folder output, so writing the folder must not spoil the file
    // name: "/a/b.xml" still has to give "b.xml".
    CExtraFileHelper::SplitPath(path, path, file);
    EXPECT_EQ(path, "/a/");
    EXPECT_EQ(file, "b.xml");
}

TEST(ExtraFileHelper, FileExistsForFilesAndFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const CUniString file(dir.filePath(QStringLiteral("Σελίδα 中文.xml")));
    Touch(file);

    EXPECT_TRUE(CExtraFileHelper::FileExists(file));
    EXPECT_TRUE(CExtraFileHelper::FileExists(dir.path()));
    // toStdString gives UTF-8, so the narrow overloads are tested with the non-ASCII name too.
    const std::string narrow = file.toStdString();
    EXPECT_TRUE(CExtraFileHelper::FileExists(&narrow));
    EXPECT_TRUE(CExtraFileHelper::FileExists(narrow.c_str()));

    const QString missing = dir.filePath("missing.xml");
    const std::string missingNarrow = missing.toStdString();
    EXPECT_FALSE(CExtraFileHelper::FileExists(missing));
    EXPECT_FALSE(CExtraFileHelper::FileExists(&missingNarrow));
    EXPECT_FALSE(CExtraFileHelper::FileExists(missingNarrow.c_str()));
    EXPECT_FALSE(CExtraFileHelper::FileExists(QString()));
    // The casts choose the overload; a null pointer of either type counts as a missing file.
    EXPECT_FALSE(CExtraFileHelper::FileExists(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(CExtraFileHelper::FileExists(static_cast<const std::string*>(nullptr)));
}

TEST(ExtraFileHelper, CountFilesInFolderSkipsFoldersAndOptionallyHidden)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Touch(dir.filePath("a.txt"));
    Touch(dir.filePath("b"));
    Touch(dir.filePath(".hidden"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(".hiddenSub"));
    Touch(dir.filePath("sub/inner.txt"));
    // A link to a folder is skipped like the folder itself, while a link whose target is missing
    // counts as a file.
    ASSERT_TRUE(QFile::link(dir.filePath("sub"), dir.filePath("linkToSub")));
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dir.filePath("dangling")));

    // a.txt, b and dangling; with the hidden ones also .hidden.
    EXPECT_EQ(CExtraFileHelper::CountFilesInFolder(dir.path(), false), 3);
    EXPECT_EQ(CExtraFileHelper::CountFilesInFolder(dir.path(), true), 4);
    EXPECT_EQ(CExtraFileHelper::CountFilesInFolder(dir.path() + "/", true), 4);
    // This file is missing from the counts above, which shows that subfolders are not searched.
    EXPECT_EQ(CExtraFileHelper::CountFilesInFolder(dir.filePath("sub"), false), 1);
    // An empty folder gives 0, distinct from the -1 for one that cannot be read. Its own hidden
    // name does not matter.
    EXPECT_EQ(CExtraFileHelper::CountFilesInFolder(dir.filePath(".hiddenSub"), true), 0);
}

TEST(ExtraFileHelper, CountFilesInFolderGivesMinusOneWhenItCannotRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Touch(dir.filePath("file"));
    EXPECT_EQ(CExtraFileHelper::CountFilesInFolder(dir.filePath("missing"), true), -1);
    EXPECT_EQ(CExtraFileHelper::CountFilesInFolder(dir.filePath("file"), true), -1);
    // A name of 5000 characters is longer than common file systems allow, so opening the folder
    // fails.
    EXPECT_EQ(CExtraFileHelper::CountFilesInFolder(dir.path() + "/" + QString(5000, 'x'), true),
              -1);
}

TEST(ExtraFileHelper, CreateFolderMakesOneFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("Ordner ελληνικά"));
    CExtraFileHelper::CreateFolder(folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    CExtraFileHelper::CreateFolder(folder); // already there: nothing happens
    EXPECT_TRUE(QFileInfo(folder).isDir());

    const QString nested = dir.filePath("x/y");
    // The parent is missing, so nothing is made: neither the inner folder nor the parent on the
    // way to it.
    CExtraFileHelper::CreateFolder(nested);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x")));
}

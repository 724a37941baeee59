/*
 * Checks CIniReader against a real file in a temporary folder: lookups, cut values, written keys
 * and copied readers. Write replaces the content of quillora.ini, and a reader sees the new
 * content at its next call, so a test may rewrite the file while a reader is alive. The returned
 * lists stay with the reader, which fills them again, so the tests never delete them and compare
 * copies made by ToList.
 */
#include "foundation/IniReader.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

using Ostrel::CUniString;

namespace {

class IniReaderFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Folder.IsValid());
        m_File = m_Folder.QPath("quillora.ini");
    }

    void Write(const QByteArray& text) { m_Folder.Write("quillora.ini", text.toStdString()); }

    static QStringList ToList(const std::list<CUniString>* list)
    {
        return QStringList(list->begin(), list->end());
    }

    TestSupport::TempFolder m_Folder;
    QString m_File;
};

} // namespace

TEST_F(IniReaderFile, KeyValuesAreCutTo254Characters)
{
    Write("[main]\nlong=" + QByteArray(300, 'x') + "\nshort=abc\n");
    CIniReader reader(m_File);
    EXPECT_EQ(reader.getKeyValue("long", "main"), QString(254, u'x'));
    EXPECT_EQ(reader.getKeyValue("SHORT", "Main"), QStringLiteral("abc"));
    EXPECT_TRUE(reader.getKeyValue("absent", "main").isEmpty());
    EXPECT_TRUE(reader.getKeyValue("short", "other").isEmpty());
}

TEST_F(IniReaderFile, SectionsAndTheirData)
{
    Write("[a]\nx=1\ny = \"two\"\n[empty]\n; only a comment\n[b]\nz=3\n");
    CIniReader reader(m_File);
    EXPECT_TRUE(reader.sectionExists("a"));
    // A section with nothing but a comment does not exist here, yet getSectionNames below still
    // lists it.
    EXPECT_FALSE(reader.sectionExists("empty"));
    EXPECT_FALSE(reader.sectionExists("absent"));

    std::list<CUniString>* names = reader.getSectionNames();
    EXPECT_EQ(ToList(names), QStringList({"a", "empty", "b"}));
    // The blanks around the equals sign and the quotes are dropped, so y = "two" comes back as
    // y=two.
    EXPECT_EQ(ToList(reader.getSectionData("A")), QStringList({"x=1", "y=two"}));

    Write("[c]\nk=v\n");
    // The second call refills the same list object, so the old pointer now shows the new names.
    EXPECT_EQ(reader.getSectionNames(), names);
    EXPECT_EQ(ToList(names), QStringList({"c"}));
}

TEST_F(IniReaderFile, SetKeyCreatesFileAndSection)
{
    CIniReader reader;
    reader.setINIFileName(m_File);
    EXPECT_NE(reader.setKey("5", "LoggingBufferSize", "main"), 0);
    // A key differing just in case replaces the value and keeps the first spelling.
    EXPECT_NE(reader.setKey("6", "loggingbuffersize", "MAIN"), 0);
    EXPECT_EQ(reader.getKeyValue("LoggingBufferSize", "main"), QStringLiteral("6"));
    EXPECT_EQ(ToList(reader.getSectionData("main")), QStringList({"LoggingBufferSize=6"}));

    CIniReader nowhere(m_Folder.QPath("missing/folder/x.ini"));
    EXPECT_EQ(nowhere.setKey("1", "k", "s"), 0);
    EXPECT_TRUE(nowhere.getKeyValue("k", "s").isEmpty());
    EXPECT_TRUE(nowhere.getSectionNames()->empty());
    EXPECT_TRUE(nowhere.getSectionData("s")->empty());
    EXPECT_FALSE(nowhere.sectionExists("s"));
}

TEST_F(IniReaderFile, CopiesHaveTheirOwnLists)
{
    Write("[a]\nx=1\n[b]\ny=2\n");
    auto* original = new CIniReader(m_File);
    // Fills the list before copying: a copy sharing it would be left with a dangling pointer after
    // the delete.
    original->getSectionNames();
    CIniReader copy(*original);
    CIniReader assigned;
    assigned = *original;
    delete original;

    EXPECT_EQ(ToList(copy.getSectionData("b")), QStringList({"y=2"}));
    EXPECT_EQ(ToList(assigned.getSectionNames()), QStringList({"a", "b"}));
    EXPECT_NE(copy.getSectionNames(), assigned.getSectionNames());
}

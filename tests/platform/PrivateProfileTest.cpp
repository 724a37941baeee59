/*
 * Checks reading and writing of INI settings files through functions shaped like the Windows
 * private-profile calls. The fixture gives each test a folder of its own: Write puts raw bytes
 * into settings.ini, File passes the path to the calls, and Value and List turn the buffers they
 * fill back into Qt strings. Writing tests compare the whole file byte for byte, so a change to a
 * neighbouring line shows. A test that needs another file points m_Path at it, which moves File
 * and Read but not Write.
 */
#include "platform/PrivateProfile.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Ostrel;

namespace {

class PrivateProfile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Folder.IsValid());
        m_Path = m_Folder.QPath("settings.ini");
    }

    void Write(const QByteArray& text) { m_Folder.Write("settings.ini", text.toStdString()); }

    QByteArray Read() const { return TestSupport::ReadFile(m_Path); }

    // Points into m_Path's own NUL-terminated buffer, so it holds only until m_Path is next
    // changed; ask for it anew for each call.
    const char16_t* File() const { return reinterpret_cast<const char16_t*>(m_Path.utf16()); }

    // The string is built from the returned count, not up to the NUL, so a wrong count shows as a
    // wrong value. The default passed ends in two blanks, yet the tests expect "dflt": blanks at
    // its end are dropped.
    QString Value(const char16_t* section, const char16_t* key, long size = 256)
    {
        std::vector<char16_t> buffer(static_cast<std::size_t>(size));
        const long count =
            GetPrivateProfileString(section, key, u"dflt  ", buffer.data(), size, File());
        return QString::fromUtf16(buffer.data(), count);
    }

    // A list result as its entries, with the count returned and the two NULs at its end checked.
    QStringList List(long count, const std::vector<char16_t>& buffer)
    {
        // The count includes each entry's own NUL but not the closing one: "First" and "second"
        // give 6 + 7 = 13, and index 13 holds the closing NUL. For an empty list that is index 0.
        EXPECT_EQ(buffer[static_cast<std::size_t>(count)], u'\0');
        QStringList entries;
        QString entry;
        for (long i = 0; i < count; ++i) {
            if (buffer[static_cast<std::size_t>(i)] == u'\0') {
                entries << entry;
                entry.clear();
            } else {
                entry += QChar(buffer[static_cast<std::size_t>(i)]);
            }
        }
        // Characters left after the last NUL are an entry the buffer had no room to end; the mark
        // tells it from a whole one.
        if (!entry.isEmpty())
            entries << entry + "<cut>";
        return entries;
    }

    TestSupport::TempFolder m_Folder;
    QString m_Path;
};

} // namespace

TEST_F(PrivateProfile, ReadingRules)
{
    Write("\xEF\xBB\xBF[First]\r\n"
          "  Key One =  value with blanks  \r\n"
          "; comment=not a key\r\n"
          "\r\n"
          "quoted=\"  kept  \"\r\n"
          "single='x'\r\n"
          "mixed=\"x'\r\n"
          "greek=αβγ\r\n"
          "key one=second, ignored\r\n"
          "[ second ]\n"
          "empty=\n"
          "noequals\n");
    struct Case
    {
        const char16_t* section;
        const char16_t* key;
        const char* value;
    };
    // Names match without regard to case or outer blanks, the first of two equal keys wins, and
    // only a matching pair of quotes is removed. A key with nothing after it, or without an equals
    // sign, reads as empty; the default is for a key or section that is absent.
    for (const Case& c :
         {Case{u"first", u"KEY ONE", "value with blanks"}, Case{u"First", u"quoted", "  kept  "},
          Case{u"First", u"single", "x"}, Case{u"First", u"mixed", "\"x'"},
          Case{u"First", u"greek", "αβγ"}, Case{u"First", u"; comment", "dflt"},
          Case{u" SECOND ", u"empty", ""}, Case{u"second", u"noequals", ""},
          Case{u"second", u"absent", "dflt"}, Case{u"absent", u"empty", "dflt"}})
        EXPECT_EQ(Value(c.section, c.key), QString::fromUtf8(c.value))
            << QString::fromUtf16(c.section).toStdString() << "/"
            << QString::fromUtf16(c.key).toStdString();

    std::vector<char16_t> buffer(100);
    EXPECT_EQ(List(GetPrivateProfileSectionNames(buffer.data(), 100, File()), buffer),
              QStringList({"First", "second"}));
    // A null key asks for the names of the keys. Both spellings of the repeated key are listed,
    // though a lookup reaches only the first.
    EXPECT_EQ(List(GetPrivateProfileString(u"FIRST", nullptr, nullptr, buffer.data(), 100, File()),
                   buffer),
              QStringList({"Key One", "quoted", "single", "mixed", "greek", "key one"}));
    EXPECT_EQ(List(GetPrivateProfileSection(u"second", buffer.data(), 100, File()), buffer),
              QStringList({"empty=", "noequals"}));
}

TEST_F(PrivateProfile, BuffersTruncate)
{
    Write("[s]\nkey=abcdefghij\n[t]\n[uvwxyz]\n");
    // The size counts the NUL: 5 places hold four characters, and the default is cut by the same
    // rule.
    EXPECT_EQ(Value(u"s", u"key", 5), QStringLiteral("abcd"));
    EXPECT_EQ(Value(u"s", u"absent", 3), QStringLiteral("df"));

    std::vector<char16_t> buffer(8, u'#');
    // The full list needs 12 places: 2 for s, 2 for t, 7 for uvwxyz and the closing NUL. With 8,
    // two are kept for the NULs, so the count is 6. The '#' filling proves that the call wrote
    // both NULs.
    const long count = GetPrivateProfileSectionNames(buffer.data(), 8, File());
    EXPECT_EQ(count, 6);
    EXPECT_EQ(buffer[6], u'\0');
    EXPECT_EQ(buffer[7], u'\0');
    EXPECT_EQ(List(count, buffer), QStringList({"s", "t", "uv<cut>"}));

    std::vector<char16_t> exact(7);
    EXPECT_EQ(List(GetPrivateProfileSection(u"s", exact.data(), 7, File()), exact),
              QStringList({"key=a<cut>"}));
}

TEST_F(PrivateProfile, MissingFileReadsAsEmpty)
{
    m_Path = m_Folder.QPath("absent.ini");
    EXPECT_EQ(Value(u"s", u"k"), QStringLiteral("dflt"));
    std::vector<char16_t> buffer(10, u'#');
    EXPECT_EQ(GetPrivateProfileSectionNames(buffer.data(), 10, File()), 0);
    EXPECT_EQ(buffer[0], u'\0');
    EXPECT_EQ(GetPrivateProfileString(u"s", nullptr, nullptr, buffer.data(), 10, File()), 0);
}

TEST_F(PrivateProfile, WritingKeepsTheOtherLines)
{
    const QByteArray original = "; header comment\r\n"
                                "[main]\r\n"
                                "Width = 10\r\n"
                                "\r\n"
                                "[other]\r\n"
                                "latin1=\xE9t\xE9\r\n";
    Write(original);
    // The key keeps the file's spelling, while the blanks around the equals sign go with the old
    // value.
    EXPECT_NE(WritePrivateProfileString(u"MAIN", u"width", u"20", File()), 0);
    EXPECT_EQ(Read(), QByteArray(original).replace("Width = 10", "Width=20"));

    // A new key goes after the section's last filled line, before the blank one, and a new section
    // goes at the end. Both take the file's CRLF endings, and the bytes that are not UTF-8 stay as
    // they are.
    EXPECT_NE(WritePrivateProfileString(u"main", u"Height", u"ü 5", File()), 0);
    EXPECT_NE(WritePrivateProfileString(u"new", u"k", u"", File()), 0);
    EXPECT_EQ(Read(), QByteArray("; header comment\r\n"
                                 "[main]\r\n"
                                 "Width=20\r\n"
                                 "Height=ü 5\r\n"
                                 "\r\n"
                                 "[other]\r\n"
                                 "latin1=\xE9t\xE9\r\n"
                                 "[new]\r\n"
                                 "k=\r\n"));
    EXPECT_EQ(Value(u"main", u"height"), QStringLiteral("ü 5"));

    m_Path = m_Folder.QPath("created.ini");
    EXPECT_NE(WritePrivateProfileString(u"s", u"k", u"v", File()), 0);
    EXPECT_EQ(Read(), QByteArray("[s]\nk=v\n"));
}

TEST_F(PrivateProfile, WritingRefusesTextThatWouldChangeOtherEntries)
{
    const QByteArray original = "[s]\nk=v\n";
    Write(original);
    struct Case
    {
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
    };
    // Written as given, these would read back as something else: a line break starts a new line,
    // "a=b" becomes key a, ";k" a comment and "[k]" a header. A null key or value is refused too,
    // and deletes nothing.
    for (const Case& c :
         {Case{u"s", u"k", u"a\n[evil]\nx=1"}, Case{u"s", u"k", u"a\rb"}, Case{u"s", u"a=b", u"v"},
          Case{u"s", u";k", u"v"}, Case{u"s", u"[k]", u"v"}, Case{u"a]b", u"k", u"v"},
          Case{u"", u"k", u"v"}, Case{u"s", u"  ", u"v"}, Case{u"s", nullptr, u"v"},
          Case{u"s", u"k", nullptr}})
        EXPECT_EQ(WritePrivateProfileString(c.section, c.key, c.value, File()), 0);
    EXPECT_EQ(Read(), original);
}

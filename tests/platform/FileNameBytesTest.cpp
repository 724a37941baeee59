// File names as the system holds them and as the program holds them: every name comes back as the
// same bytes, UTF-8 names read as UTF-8, and only bytes that are no UTF-8 are held as escapes.

#include "platform/FileNameBytes.h"

#include <gtest/gtest.h>

using namespace Ostrel;

TEST(FileNameBytes, EveryNameComesBackAsItsOwnBytes)
{
    const struct
    {
        QByteArray bytes;
        bool foreign;
    } cases[] = {
        {"page 0001.xml", false},
        {"caf\xc3\xa9 \xe6\xbc\xa2\xe5\xad\x97 \xf0\x9f\x93\x9c.xml", false}, // é, 漢字, U+1F4DC
        {"caf\xe9.xml", true},                                                // Latin-1 é
        {"\xbd\xe9", true},                                                   // two lone bytes
        {"a\x80z", true},                                                     // a lone continuation
        {"\xc0\xaf", true},                                                   // an overlong '/'
        {"\xed\xa0\x80", true},                                               // an encoded surrogate
        {"\xf4\x90\x80\x80", true},                                           // beyond U+10FFFF
        {"end \xe6\xbc", true},                                               // cut short at the end
        {"\xf5\xff\xfe", true},                                               // never in UTF-8
        {"/tmp/caf\xe9/p\xc3\xa2ge.xml", true},                               // both in one path
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toHex(' ').toStdString());
        const QString name = FileNameFromBytes(c.bytes);
        EXPECT_EQ(FileNameToBytes(name), c.bytes);
        EXPECT_EQ(HoldsForeignBytes(name), c.foreign);
        if (!c.foreign)
            EXPECT_EQ(name, QString::fromUtf8(c.bytes));
    }
}

TEST(FileNameBytes, ANameTheProgramMadeIsItsUtf8)
{
    // A character beyond the first plane is two surrogates, not escapes.
    const QString name = QString::fromUtf8("\xf0\x9f\x93\x9c \xc3\xbc.xml");
    EXPECT_FALSE(HoldsForeignBytes(name));
    EXPECT_EQ(FileNameToBytes(name), name.toUtf8());
}

// Settings and records are UTF-8 text: a full path keeps its bytes there as its file URL.
TEST(FileNameBytes, AFullPathKeepsItsBytesInText)
{
    const struct
    {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"/a b/caf\xc3\xa9.xml", QString::fromUtf8("/a b/caf\xc3\xa9.xml")},
        {"/a b/caf\xe9/p%41.xml", QStringLiteral("file:///a%20b/caf%E9/p%2541.xml")},
        {"", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toHex(' ').toStdString());
        const QString text = FileNameToText(FileNameFromBytes(c.bytes));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(FileNameToBytes(FileNameFromText(text)), c.bytes);
    }
    EXPECT_EQ(ReadableFileName(FileNameFromBytes("/caf\xe9")),
              QString::fromUtf8("/caf\xef\xbf\xbd"));
}

/*
 * Writes parameter maps as XML with CMsXmlParameterWriter, reads them back with
 * CMsXmlParameterReader and compares the two. Maps built by a test point to parameters on the
 * stack, while maps returned by the reader hold heap parameters and are kept in a CMapPtr, which
 * frees both. Besides round trips, the tests cover defaults for missing attributes, foreign and
 * broken files, and parameters below a node of a larger document. A refused or failed write must
 * return false and leave the earlier file as it was.
 */
#include "foundation/MsXmlNode.h"
#include "foundation/MsXmlParameterReader.h"
#include "foundation/MsXmlParameterWriter.h"
#include "foundation/MsXmlReader.h"
#include "foundation/MsXmlWriter.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"

#include "support/CommaLocale.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

using namespace Ostrel;
using TestSupport::CommaLocale;
using TestSupport::FileSizeLimit;
using TestSupport::TempFolder;

namespace {

// Frees a map read or cloned together with its parameters.
struct CMapDeleter
{
    // DeleteAll has to come first, since deleting the map leaves its parameters alone; the tests
    // rely on that when they add parameters from the stack. For the same reason a CMapPtr must not
    // hold such a map. A null pointer never gets here, because unique_ptr skips its deleter then.
    void operator()(CParameterMap* map) const
    {
        map->DeleteAll();
        delete map;
    }
};
using CMapPtr = std::unique_ptr<CParameterMap, CMapDeleter>;

// Takes ownership of the raw pointer from the reader; a file that cannot be read gives an empty
// CMapPtr.
CMapPtr Read(const std::string& path)
{
    return CMapPtr(CMsXmlParameterReader().ReadParameters(path.c_str()));
}

// Puts the given elements into a root without a name. The file is in.xml each time, so a second
// call in the same folder replaces the first text.
CMapPtr ReadText(const TempFolder& files, const QByteArray& parameters)
{
    return Read(files.Write(
        "in.xml",
        ("<?xml version=\"1.0\"?>\n<Parameters>" + parameters + "</Parameters>").toStdString()));
}

} // namespace

TEST(MsXmlParameter, WritesTheIntervalExampleAttributeByAttribute)
{
    TempFolder files;
    CParameterMap map;
    map.SetName(CUniString("main"));
    // The last four arguments are value, min, max and step, as the attributes in the expected text
    // show.
    CIntParameter interval(101, "Interval", "", 5, 0, 60, 1);
    interval.SetSortIndex(1);
    interval.SetSet(true);
    map.Add(&interval);
    ASSERT_TRUE(CMsXmlParameterWriter().WriteParameters(&map, files.Path("main.xml").c_str()));
    // Comparing whole bytes also fixes the order of the attributes, the line breaks and the empty
    // Description element, so any change to the format shows up here.
    EXPECT_EQ(
        files.Read("main.xml"),
        QByteArray(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Parameters name=\"main\">\n\t"
            "<Parameter type=\"3\" id=\"101\" sortIndex=\"1\" version=\"0\" name=\"Interval\" "
            "readOnly=\"false\" isSet=\"true\" visible=\"true\" value=\"5\" min=\"0\" max=\"60\" "
            "step=\"1\">\n\t<Description/></Parameter></Parameters>\n"));

    CMapPtr read = Read(files.Path("main.xml"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetName(), QStringLiteral("main"));
    ASSERT_EQ(read->GetSize(), 1);
    auto* back = dynamic_cast<CIntParameter*>(read->Get(0));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetId(), 101);
    EXPECT_EQ(back->GetSortIndex(), 1);
    EXPECT_EQ(back->GetVersion(), 0);
    EXPECT_EQ(back->GetName(), QStringLiteral("Interval"));
    EXPECT_FALSE(back->IsReadOnly());
    EXPECT_TRUE(back->IsSet());
    EXPECT_TRUE(back->IsVisible());
    EXPECT_EQ(back->GetValue(), 5);
    EXPECT_EQ(back->GetMin(), 0);
    EXPECT_EQ(back->GetMax(), 60);
    EXPECT_EQ(back->GetStep(), 1);
    EXPECT_EQ(back->GetDescription(), QString());
    // Lookup by id and by position must lead to the same object.
    EXPECT_EQ(read->GetParamForId(101), back);
}

TEST(MsXmlParameter, EveryTypeRoundTrips)
{
    // The locale has a decimal comma, but the file must keep the point for both writing and
    // reading.
    CommaLocale comma;
    ASSERT_TRUE(comma.IsSet());

    TempFolder files;
    // The description holds quotes, angle brackets, an ampersand, a line break and letters outside
    // ASCII, so both escaping and encoding are tested.
    CDoubleParameter ratio(7, "Ratio", "Größe des Rands — \"Maß\" <1>\r\nzweite Zeile & mehr", 0.35,
                           0.0, 0.5, 0.05);
    ratio.SetVersion(3);
    ratio.SetReadOnly(true);
    ratio.SetVisible(false);
    CBoolParameter flag(8, "Flag", "", true);
    flag.SetSet(false);
    CStringParameter mode(9, "Mode", "", CUniString(u"zwölf"));
    mode.SetTextType(CStringParameter::TEXTTYPE_LIST);
    mode.GetValidValues()->insert(CUniString(u"zwölf"));
    mode.GetValidValues()->insert(CUniString("a<b"));
    CStringParameter plain(10, "Plain", "", CUniString("x"));
    CParameterMap map;
    // The type is spelled out because the four addresses have different pointer types, from which
    // no common one is deduced.
    for (CParameter* parameter : std::initializer_list<CParameter*>{&ratio, &flag, &mode, &plain})
        map.Add(parameter);
    ASSERT_TRUE(CMsXmlParameterWriter().WriteParameters(&map, files.Path("all.xml").c_str()));

    const QByteArray written = files.Read("all.xml");
    // Doubles are written with five decimals. The values here have two at most, so they come back
    // unchanged.
    EXPECT_TRUE(
        written.contains("value=\"0.35000\" min=\"0.00000\" max=\"0.50000\" step=\"0.05000\""))
        << written.constData();
    EXPECT_EQ(written.count("<ValidValues>"), 1) << "only the string with valid values has them";
    // The closing bracket in the pattern matters: the map's name is the last attribute of its
    // element, while a parameter's name is followed by others.
    EXPECT_FALSE(written.contains(" name=\"\">")) << "an unnamed map writes no name";

    CMapPtr read = Read(files.Path("all.xml"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetName(), QString());
    ASSERT_EQ(read->GetSize(), 4);
    auto* readRatio = dynamic_cast<CDoubleParameter*>(read->GetParamForId(7));
    ASSERT_TRUE(readRatio);
    EXPECT_DOUBLE_EQ(readRatio->GetValue(), 0.35);
    EXPECT_DOUBLE_EQ(readRatio->GetMax(), 0.5);
    EXPECT_DOUBLE_EQ(readRatio->GetStep(), 0.05);
    EXPECT_EQ(readRatio->GetVersion(), 3);
    EXPECT_TRUE(readRatio->IsReadOnly());
    EXPECT_FALSE(readRatio->IsVisible());
    EXPECT_EQ(readRatio->GetDescription(), ratio.GetDescription());

    auto* readFlag = dynamic_cast<CBoolParameter*>(read->GetParamForId(8));
    ASSERT_TRUE(readFlag);
    EXPECT_TRUE(readFlag->GetValue());
    EXPECT_FALSE(readFlag->IsSet()) << "isSet false keeps the value but counts as not set";

    auto* readMode = dynamic_cast<CStringParameter*>(read->GetParamForId(9));
    ASSERT_TRUE(readMode);
    EXPECT_EQ(readMode->GetValue(), QStringLiteral(u"zwölf"));
    EXPECT_EQ(readMode->GetTextType(), CStringParameter::TEXTTYPE_LIST);
    EXPECT_EQ(*readMode->GetValidValues(), *mode.GetValidValues());
    auto* readPlain = dynamic_cast<CStringParameter*>(read->GetParamForId(10));
    ASSERT_TRUE(readPlain);
    EXPECT_TRUE(readPlain->GetValidValues()->empty());
    // This parameter was never given a text type, so it comes back as TEXTTYPE_MULTILINE.
    EXPECT_EQ(readPlain->GetTextType(), CStringParameter::TEXTTYPE_MULTILINE);
}

// A text XML can hold comes back exactly; one it cannot hold would make the whole file unreadable
// (a settings file then loses every setting at the next start), so nothing is written.
TEST(MsXmlParameter, StringsComeBackExactlyOrTheWriteIsRefused)
{
    TempFolder files;
    // Each text breaks if written carelessly: XML turns a plain tab or line break inside an
    // attribute into a blank, quotes and brackets need escaping, and the last text starts with a
    // surrogate pair.
    const QString kept[] = {
        QStringLiteral("tab\there"),
        QStringLiteral("line\nfeed and\r\nreturn"),
        QStringLiteral("  blanks around  "),
        QStringLiteral("a&b<c>\"'d ]]>"),
        QString::fromUtf8("\xF0\x9F\x93\x9C outside the plane"),
    };
    for (const QString& text : kept) {
        CParameterMap map;
        CStringParameter value(1, "Value", "", CUniString(text));
        value.GetValidValues()->insert(CUniString(text));
        map.Add(&value);
        ASSERT_TRUE(CMsXmlParameterWriter().WriteParameters(&map, files.Path("kept.xml").c_str()))
            << text.toStdString();
        CMapPtr read = Read(files.Path("kept.xml"));
        ASSERT_TRUE(read) << text.toStdString();
        auto* readValue = dynamic_cast<CStringParameter*>(read->GetParamForId(1));
        ASSERT_TRUE(readValue) << text.toStdString();
        EXPECT_EQ(readValue->GetValue(), text);
        EXPECT_EQ(*readValue->GetValidValues(), *value.GetValidValues()) << text.toStdString();
    }

    // XML 1.0 allows none of these: the control characters U+001B and U+0001, the noncharacter
    // U+FFFE, and a surrogate without its partner.
    const QString refused[] = {
        QStringLiteral("escape \x1b[0m"),
        QString(QChar(1)),
        QString(QChar(0xFFFE)),
        QString(QChar(0xD800)) + QStringLiteral("lone"),
    };
    // All 20 attempts, four texts in five places, aim at this existing file, whose content is
    // compared after each one.
    const std::string path = files.Write("old.xml", "<Parameters name=\"old\"/>");
    enum Where { VALUE, VALID_VALUE, NAME, DESCRIPTION, MAP_NAME };
    for (const QString& text : refused)
        for (Where where : {VALUE, VALID_VALUE, NAME, DESCRIPTION, MAP_NAME}) {
            // Map and parameter are new in each round, so the bad text sits in one place only and
            // that place alone must cause the refusal.
            CParameterMap map;
            CStringParameter value(1, "Value", "", CUniString("v"));
            if (where == VALUE)
                value.SetValue(CUniString(text));
            if (where == VALID_VALUE)
                value.GetValidValues()->insert(CUniString(text));
            if (where == NAME)
                value.SetName(CUniString(text));
            if (where == DESCRIPTION)
                value.SetDescription(CUniString(text));
            if (where == MAP_NAME)
                map.SetName(CUniString(text));
            map.Add(&value);
            EXPECT_FALSE(CMsXmlParameterWriter().WriteParameters(&map, path.c_str()))
                << int(text.at(0).unicode()) << " in " << where;
            EXPECT_EQ(files.Read("old.xml"), QByteArray("<Parameters name=\"old\"/>"));
        }
}

TEST(MsXmlParameter, ReadingDefaultsClampsAndSkips)
{
    TempFolder files;
    // Eight elements go in and four parameters come out: types 5 and 9, the one without a type and
    // the element called Other are skipped, and the comment does no harm.
    CMapPtr map = ReadText(
        files, "<Parameter type=\"2\"/>"
               "<!-- a comment between parameters -->"
               "<Parameter type=\"3\" value=\"120\" max=\"60\" sortIndex=\"7\"/>"
               "<Parameter type=\"5\" id=\"50\"/>"
               "<Parameter type=\"9\" id=\"51\"/>"
               "<Parameter id=\"52\"/>"
               "<Other type=\"3\" id=\"53\"/>"
               "<Parameter type=\"1\" value=\"abc\" min=\"x\"><Description>first</Description>"
               "<Description/><Description>last</Description><ValidValues><Value "
               "value=\"v\"/></ValidValues>"
               "</Parameter>"
               "<Parameter type=\"4\"><ValidValues><Value value=\"a\"/><Value/><Other value=\"o\"/>"
               "<Value value=\"b\"/></ValidValues></Parameter>");
    ASSERT_TRUE(map);
    ASSERT_EQ(map->GetSize(), 4);

    auto* flag = dynamic_cast<CBoolParameter*>(map->Get(0));
    ASSERT_TRUE(flag);
    // With no attributes but the type, the id is 0, the value false, the sort index 1 and the
    // parameter visible.
    EXPECT_EQ(flag->GetId(), 0);
    EXPECT_FALSE(flag->GetValue());
    EXPECT_FALSE(flag->IsSet());
    EXPECT_EQ(flag->GetSortIndex(), 1);
    EXPECT_TRUE(flag->IsVisible());

    auto* clamped = dynamic_cast<CIntParameter*>(map->Get(1));
    ASSERT_TRUE(clamped);
    // The value 120 lies above the maximum and is cut to 60. No isSet attribute is given: this
    // parameter has a value and counts as set, while the two without one do not.
    EXPECT_EQ(clamped->GetValue(), 60);
    EXPECT_TRUE(clamped->IsSet());
    EXPECT_EQ(clamped->GetSortIndex(), 7);

    auto* number = dynamic_cast<CDoubleParameter*>(map->Get(2));
    ASSERT_TRUE(number);
    // Text that is no number reads as 0. Of the three descriptions the last one wins, and valid
    // values inside a number are no obstacle.
    EXPECT_DOUBLE_EQ(number->GetValue(), 0.0);
    EXPECT_DOUBLE_EQ(number->GetMin(), 0.0);
    EXPECT_EQ(number->GetDescription(), QStringLiteral("last"));

    auto* text = dynamic_cast<CStringParameter*>(map->Get(3));
    ASSERT_TRUE(text);
    // A Value without its attribute and an element with another name add nothing, not even an
    // empty string.
    EXPECT_EQ(*text->GetValidValues(), (std::set<CUniString>{"a", "b"}));
    EXPECT_FALSE(text->IsSet());
}

TEST(MsXmlParameter, DescriptionsAreDecodedOnceMore)
{
    TempFolder files;
    // Entities escaped twice come out as characters; text outside ASCII stays as it is.
    CMapPtr map =
        ReadText(files, "<Parameter type=\"2\"><Description>Größe &amp;lt;x&amp;gt; &#x2192;\n"
                        "line</Description></Parameter>");
    ASSERT_TRUE(map);
    ASSERT_EQ(map->GetSize(), 1);
    EXPECT_EQ(map->Get(0)->GetDescription(), QString::fromUtf8("Größe <x> →\r\nline"));
}

TEST(MsXmlParameter, ForeignBrokenOrMissingFilesReadAsNull)
{
    TempFolder files;
    // The root must be called Parameters, even if the elements inside would be valid. The broken
    // file below gives null rather than a map of what was read before the error.
    EXPECT_FALSE(Read(files.Write("other.xml", "<Settings><Parameter type=\"2\"/></Settings>")));
    EXPECT_FALSE(Read(files.Write("broken.xml", "<Parameters><Parameter type=\"2\">")));
    EXPECT_FALSE(Read(files.Write("empty.xml", "")));
    EXPECT_FALSE(Read(files.Path("missing.xml")));
    // With neither a path nor a node there is nothing to read from.
    EXPECT_FALSE(CMsXmlParameterReader().ReadParameters());

    // A valid root without parameters is no failure: the map exists, is empty and has its name.
    CMapPtr empty = Read(files.Write("none.xml", "<Parameters name=\"n\"/>"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetSize(), 0);
    EXPECT_EQ(empty->GetName(), QStringLiteral("n"));
}

TEST(MsXmlParameter, AppendAndReadUnderANode)
{
    TempFolder files;
    CParameterMap map;
    CIntParameter count(1, "Count", "number", 4);
    CStringParameter label(2, "Label", "", CUniString("text"));
    map.Add(&count);
    map.Add(&label);
    {
        CMsXmlWriter writer(files.QPath("nested.xml"));
        writer.CreateXmlDoc();
        CMsXmlNode* root = writer.CreateRoot(u"Layout");
        CMsXmlNode* holder = root->AddChildNode(u"Options");
        CMsXmlParameterWriter(holder).AppendParameters(&map);
        // Neither a writer without a node nor a null map may add anything: the map read back below
        // still has two parameters.
        CMsXmlParameterWriter().AppendParameters(&map);
        CMsXmlParameterWriter(holder).AppendParameters(nullptr);
        ASSERT_TRUE(writer.SaveDocument());
    }
    CMsXmlReader reader(files.QPath("nested.xml"));
    xmlDocPtr document = reader.GetXmlDoc(false);
    ASSERT_TRUE(document);
    CMsXmlNode root(xmlDocGetRootElement(document), document);
    // The reader gets the same Options element that the writer appended to, here found as the
    // root's first child.
    CMapPtr read(CMsXmlParameterReader(root.GetFirstChild()).ReadParameters());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->GetSize(), 2);
    EXPECT_EQ(read->Get(0)->GetLogMessage(), QStringLiteral("Count=4"));
    EXPECT_EQ(read->Get(0)->GetDescription(), QStringLiteral("number"));
    EXPECT_EQ(read->Get(1)->GetLogMessage(), QStringLiteral("Label=text"));
}

// Each refused or failed write says which file and why; the previous file stays whole and nothing
// is left beside it.
TEST(MsXmlParameter, FailedWriteIsReportedAndKeepsThePreviousFile)
{
    TempFolder files;
    CParameterMap map;
    // 20000 characters exceed the limit of 4096 bytes in the last case, so that write fails for
    // its size although the path is valid.
    CStringParameter big(1, "Big", "", CUniString(QString(20000, QLatin1Char('x'))));
    map.Add(&big);
    CParameterMap unwritable;
    // A hex escape takes every hex digit that follows, so \x01b is the single character U+001B,
    // which XML cannot hold.
    CStringParameter control(1, "Control", "", CUniString(QStringLiteral("a\x01b")));
    unwritable.Add(&control);
    const std::string path = files.Write("settings.xml", "<Parameters name=\"old\"/>");
    const QString file = QString::fromStdString(path);
    // This path treats the regular file settings.xml as a folder, which the system reports as "Not
    // a directory"; in the next one the folder itself does not exist.
    const QString inFile = file + QStringLiteral("/x.xml");
    const QString missing = QString::fromStdString(files.Path("no/folder.xml"));

    const struct
    {
        CParameterMap* map;
        QString path;
        rlim_t sizeLimit; // 0: none
        QString message;
    } cases[] = {
        {nullptr, file, 0,
         QStringLiteral("Nothing was saved to %1: no parameters were given.").arg(file)},
        {&unwritable, file, 0,
         QStringLiteral("Nothing was saved to %1: a text holds a character XML cannot hold.")
             .arg(file)},
        {&map, missing, 0,
         QStringLiteral("The file could not be written: %1 (No such file or directory)")
             .arg(missing)},
        {&map, inFile, 0,
         QStringLiteral("The file could not be written: %1 (Not a directory)").arg(inFile)},
        {&map, file, 4096,
         QStringLiteral("The file could not be written: %1 (File too large)").arg(file)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // The writer is declared outside the block because its message is read after the limit has
        // ended.
        CMsXmlParameterWriter writer;
        bool written = true;
        {
            // Just the case with a size gets a limit, and the block ends it before the checks, so
            // that it covers the write alone.
            std::optional<FileSizeLimit> limit;
            if (c.sizeLimit) {
                limit.emplace(c.sizeLimit);
                ASSERT_TRUE(limit->IsSet());
            }
            written = writer.WriteParameters(c.map, c.path.toUtf8().constData());
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(QString(writer.GetErrorMsg()), c.message);
        EXPECT_EQ(files.Read("settings.xml"), QByteArray("<Parameters name=\"old\"/>"));
        // With settings.xml as the only entry, no partly written or temporary file can have stayed
        // behind.
        EXPECT_EQ(files.Files(), QStringList({"settings.xml"}));
    }
}

// The layout reader on files: loading, version detection, validation, the choice of handler,
// the reader's own messages and the conversion of physical units to pixels.

#include "LayoutDump.h"

#include "foundation/MsXmlNode.h"
#include "foundation/PageXmlValidatorProvider.h"
#include "geometry/RegionPointList.h"
#include "layout/MeasurementUnit.h"
#include "layoutfiles/Message.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"
#include "layoutfiles/XmlHandler.h"

#include "support/DiagnosticsCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Ostrel;
using LayoutDump::Points;
using LayoutDump::Provider;

namespace {

// Ends with a slash, so that the tests append bare file names.
const std::string DATA = std::string(OSTREL_TEST_DATA_DIR) + "/layoutfiles/";

// One reader serves all reads of a test, so that a test can also see what a second read does to
// the messages of the first. Files a test makes up go into a temporary folder.
class ReaderTest : public ::testing::Test
{
protected:
    // The reader gives a raw pointer that the caller owns; it is wrapped here at once. Null means
    // that the document was refused, and the reason is then in Messages(). A test must look at the
    // messages before its next Read, as each read starts with an empty list.
    std::unique_ptr<CDocumentLayout> Read(const std::string& path)
    {
        return std::unique_ptr<CDocumentLayout>(m_Reader.ReadDocLayout(path.c_str()));
    }
    CMessages& Messages() { return m_Reader.GetMessages(); }
    // The ids in the order the messages were added, separated by blanks, such as "10001 20001"; an
    // empty string when there are none.
    std::string Ids() { return LayoutDump::MessageIds(Messages()); }

    TestSupport::TempFolder m_Files;
    // The provider gives the reader the versions and schemas to compare with;
    // WithoutProviderEverythingIsReadByTheNewestRules shows what happens with null.
    CMsXmlDocLayoutReader m_Reader{&Provider()};
};

} // namespace

TEST_F(ReaderTest, CurrentVersionReadsWithoutMessages)
{
    const std::string path = DATA + "page-2013-07-15.xml";
    std::unique_ptr<CDocumentLayout> layout = Read(path);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(Ids(), "");
    EXPECT_FALSE(m_Reader.HasWarnings());
    EXPECT_FALSE(m_Reader.HasErrors());
    // The layout remembers the path exactly as it was passed in.
    EXPECT_EQ(layout->GetDocumentFileLocation().toStdString(), path);
    EXPECT_EQ(layout->GetRegionCount(), 14);
    EXPECT_EQ(layout->GetGTSID().toStdString(), "page-13");
}

TEST_F(ReaderTest, FileNameOutsideAsciiIsKept)
{
    // The content is that of the fixture the previous test reads without messages, so that a
    // failure here can come from the file name alone.
    QFile fixture(QString::fromStdString(DATA + "page-2013-07-15.xml"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const std::string path = m_Files.Write("Σελίδα 1.xml", fixture.readAll().toStdString());
    std::unique_ptr<CDocumentLayout> layout = Read(path);
    ASSERT_NE(layout, nullptr) << Messages().GetMessagesText(CMessage::TYPE_ERROR).toStdString();
    EXPECT_EQ(layout->GetDocumentFileLocation().toStdString(), path);
}

TEST_F(ReaderTest, OlderVersionsAreConverted)
{
    for (const char* version : {"2009-03-16", "2010-01-12", "2010-03-19"}) {
        const std::string path = DATA + "page-" + version + ".xml";
        std::unique_ptr<CDocumentLayout> layout = Read(path);
        // A refusal ends the whole test here, as the checks below use the layout and the first
        // message.
        ASSERT_NE(layout, nullptr)
            << Messages().GetMessagesText(CMessage::TYPE_ERROR).toStdString();
        // The conversion notice must stand alone: any further id would mean that converting lost
        // or changed something worth telling.
        ASSERT_EQ(Ids(), "10001");
        CMessage* message = Messages().GetMessage(0);
        EXPECT_EQ(message->m_Type, CMessage::TYPE_WARNING);
        EXPECT_EQ(message->GetCaption().toStdString(), "Document converted to latest format");
        EXPECT_EQ(
            message->GetDescription().toStdString(),
            "The format of the document has been converted to the latest version.\n\n  Document: "
                + path + "\n  Old version: " + version
                + "\n  New version: 2013-07-15\n\nSaving the document will produce an XML file "
                  "with the new "
                  "format.");
        EXPECT_EQ(layout->GetRegionCount(), 4) << version;
        // These versions write outlines as Point elements; the result has the same form as one
        // read from a "points" attribute.
        EXPECT_EQ(Points(layout->GetRegion(0)->GetCoords()), "[50,50 950,50 950,400 50,400]")
            << version;
    }
}

TEST_F(ReaderTest, NewerVersionIsReadByTheNewestRulesWithAWarning)
{
    const std::string path = DATA + "page-2019-07-15-prefixed.xml";
    std::unique_ptr<CDocumentLayout> layout = Read(path);
    ASSERT_NE(layout, nullptr) << Messages().GetMessagesText(CMessage::TYPE_ERROR).toStdString();
    // Files of a newer version are not checked against a schema, so that the two elements unknown
    // to version 2013-07-15 lead to this warning and not to a refusal.
    ASSERT_EQ(Ids(), "10021");
    EXPECT_EQ(Messages().GetMessage(0)->GetCaption().toStdString(),
              "Document of a newer format version");
    EXPECT_EQ(Messages().GetMessage(0)->GetDescription().toStdString(),
              "The document was read from PAGE version 2019-07-15. Saving writes version "
              "2013-07-15.\n\n  Document: "
                  + path
                  + "\n\nLeft out on saving, as version 2013-07-15 or the editor cannot hold "
                    "them:\n  MetadataItem (1)\n  CustomRegion (1)\n\nSave asks for a new file "
                    "name, so that the original file stays as it is.");

    // The region element the reader does not know is skipped; the comments between elements
    // hide nothing.
    ASSERT_EQ(layout->GetRegionCount(), 3);
    EXPECT_EQ(layout->GetRegion(0)->GetId().toStdString(), "tr1");
    EXPECT_EQ(layout->GetRegion(1)->GetId().toStdString(), "tr2");
    EXPECT_EQ(layout->GetRegion(2)->GetId().toStdString(), "im1");
    EXPECT_EQ(Points(layout->GetRegion(2)->GetCoords()), "[200,400 700,400 700,590 200,590]");
    auto* text = dynamic_cast<CTextRegionInfo*>(layout->GetRegion(0)->GetRegionInfo());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetTextUnicode().toStdString(), "Hello World");
    ASSERT_EQ(text->GetTextLineCount(), 1);
    CTextLine* line = text->GetTextLine(0);
    EXPECT_EQ(Points(line->GetBaseline()), "[10,90 790,90]");
    ASSERT_EQ(line->GetWordCount(), 2);
    EXPECT_EQ(line->GetWord(0)->GetTextUnicode().toStdString(), "Hello");
    EXPECT_DOUBLE_EQ(line->GetWord(0)->GetTextConfidence(), 0.9);
    EXPECT_EQ(line->GetWord(0)->GetGlyph(0)->GetTextUnicode().toStdString(), "H");
    EXPECT_EQ(line->GetWord(1)->GetTextUnicode().toStdString(), "World");
    EXPECT_EQ(LayoutDump::ReadingOrder(layout.get()),
              "ordered caption=Regions reading order\n  ref tr1\n  ref tr2\n");
    // Seconds since 1970 in UTC: 1564647330 is 2019-08-01 08:15:30.
    EXPECT_EQ(layout->GetCreated(), 1564647330);
}

// A page whose version the editor does not know is read unchecked by the oldest rules, which take
// the outlines from "Point" elements: outlines written as "points" are not read, so a save in
// place would replace the file with one that lacks those objects. The warning lists them and
// makes Save ask for a new name.
TEST_F(ReaderTest, UnknownVersionIsReadWithAWarningThatSaveWritesANewFile)
{
    // The warning names the last part of the namespace as the version, whether or not it looks
    // like a date: a namespace ending in "/pages" gives "pages". With no namespace there is
    // nothing to name, which has its own wording.
    const struct
    {
        const char* name;
        const char* nameSpace; // as written in the root element
        const char* named;     // how the warning names the version
    } cases[] = {
        {"no namespace", "", "The document names no PAGE version"},
        {"unlisted date", " xmlns=\"http://schema.quillora.org/PAGE/gts/pagecontent/2011-11-11\"",
         "The document names PAGE version \"2011-11-11\""},
        {"another namespace", " xmlns=\"http://example.org/pages\"",
         "The document names PAGE version \"pages\""},
    };
    for (const auto& c : cases) {
        // The outline is written as "points", which the oldest rules do not read. The region thus
        // has no outline to save and has to turn up in the list as "TextRegion (1)". Each round
        // overwrites the same file.
        const std::string path = m_Files.Write(
            "unknown.xml",
            std::string("<PcGts") + c.nameSpace
                + "><Metadata><Creator/><Created>2020-01-01T00:00:00</Created>"
                  "<LastChange>2020-01-01T00:00:00</LastChange></Metadata>"
                  "<Page imageFilename=\"a.tif\" imageWidth=\"100\" imageHeight=\"100\">"
                  "<TextRegion id=\"r1\"><Coords points=\"1,1 90,1 90,90 1,90\"/></TextRegion>"
                  "</Page></PcGts>");
        std::unique_ptr<CDocumentLayout> layout = Read(path);
        ASSERT_NE(layout, nullptr) << c.name;
        // One id alone: the unknown version brings neither a conversion notice nor a schema error.
        ASSERT_EQ(Ids(), "10023") << c.name;
        CMessage* message = Messages().GetMessage(0);
        EXPECT_EQ(message->m_Type, CMessage::TYPE_WARNING) << c.name;
        EXPECT_EQ(message->GetCaption().toStdString(), "Document of an unknown format version");
        EXPECT_EQ(message->GetDescription().toStdString(),
                  std::string(c.named)
                      + ", which the editor does not know. It was read without a schema check "
                        "by the rules of the oldest version. Saving writes version "
                        "2013-07-15.\n\n  Document: "
                      + path
                      + "\n\nLeft out on saving, as those rules do not read them:\n  "
                        "TextRegion (1)\n\nSave asks for a new file name, so that the original "
                        "file stays as it is.")
            << c.name;
    }
}

// Older versions give outlines as Point elements, with white space, comments and other elements
// between them as their schema allows; the page reads as the same page written in the current
// version, and what a save leaves out of the Points is listed.
TEST_F(ReaderTest, OlderVersionReadsAsTheSamePageInTheCurrentVersion)
{
    // A point as the older file spells it, with the numbers the reader must make of that spelling.
    // The current version is written from the numbers, so that both files describe the same
    // outline.
    struct Point
    {
        const char* x;
        const char* y;
        int readX;
        int readY;
    };
    const std::vector<Point> box = {
        {"10", "10", 10, 10}, {"90", "10", 90, 10}, {"90", "40", 90, 40}, {"10", "40", 10, 40}};
    // Spellings that the schema type xs:int allows: a plus sign, a negative zero, leading zeros
    // and both ends of the 32-bit range. "0012" must give 12; read as octal it would give 10.
    const std::vector<Point> odd = {{"+12", "+11", 12, 11},
                                    {"-0", "0012", 0, 12},
                                    {"2147483647", "-2147483648", 2147483647, -2147483648}};
    // Writes an outline in the form of either version. The current form puts all points into one
    // attribute, so box becomes points="10,10 90,10 90,40 10,40". The older form gives each point
    // its own element and puts the text in "between" before each of them and once more after the
    // last, so that the reader meets that text at both ends of the list too.
    const auto coords = [](const char* element, const std::vector<Point>& points, bool old,
                           const std::string& between) {
        std::string xml = "<" + std::string(element);
        if (old) {
            xml += ">";
            for (const Point& p : points)
                xml += between + "<Point x=\"" + p.x + "\" y=\"" + p.y + "\"/>";
            return xml + between + "</" + element + ">";
        }
        std::string list;
        // Uses the numbers and not the spellings, so that "+12" appears as 12 in the current
        // version.
        for (const Point& p : points)
            list +=
                (list.empty() ? "" : " ") + std::to_string(p.readX) + "," + std::to_string(p.readY);
        return xml + " points=\"" + list + "\"/>";
    };
    // The same page for each version; outlines differ in form, and the separators between Points
    // vary from object to object: none, blanks, line breaks, a comment.
    const auto page = [&](const std::string& version) {
        // Compares text, which works as the versions are dates with the year first: "2010-03-19"
        // sorts before "2013", while "2013-07-15" is longer than "2013" and sorts after it.
        const bool old = version < "2013";
        const auto text = [](const char* unicode) {
            return "<TextEquiv><Unicode>" + std::string(unicode) + "</Unicode></TextEquiv>";
        };
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<PcGts xmlns=\"http://schema.quillora.org/PAGE/gts/pagecontent/"
               + version
               + "\" pcGtsId=\"p\">\n\t<Metadata><Creator>c</Creator>"
                 "<Created>2010-01-01T00:00:00</Created><LastChange>2010-01-01T00:00:00</"
                 "LastChange>"
                 "</Metadata>\n\t<Page imageFilename=\"a.tif\" imageWidth=\"100\" "
                 "imageHeight=\"100\">\n\t<Border>"
               + coords("Coords", box, old, "\n\t\t") + "</Border>\n\t<PrintSpace>"
               + coords("Coords", odd, old, "") + "</PrintSpace>\n\t<TextRegion id=\"r1\">"
               + coords("Coords", box, old, "\r\n <!-- a point -->\t") + "\n\t<TextLine id=\"l1\">"
               + coords("Coords", box, old, " ") + coords("Baseline", {box[3], box[2]}, old, "\n")
               + "<Word id=\"w1\">" + coords("Coords", box, old, "\n") + "<Glyph id=\"g1\">"
               + coords("Coords", odd, old, "\n") + text("a") + "</Glyph>" + text("a") + "</Word>"
               + text("a") + "</TextLine>" + text("a") + "</TextRegion>\n\t<ImageRegion id=\"i1\">"
               + coords("Coords", box, old, "\n") + "</ImageRegion>\n\t</Page>\n</PcGts>\n";
    };
    // This layout is the measure for the three older files read below.
    std::unique_ptr<CDocumentLayout> current =
        Read(m_Files.Write("current.xml", page("2013-07-15")));
    ASSERT_NE(current, nullptr) << Messages().GetMessagesText(CMessage::TYPE_ERROR).toStdString();
    // The extreme points lie off the page.
    ASSERT_EQ(Ids(), "20001");
    for (const char* version : {"2009-03-16", "2010-01-12", "2010-03-19"}) {
        std::unique_ptr<CDocumentLayout> old = Read(m_Files.Write("old.xml", page(version)));
        ASSERT_NE(old, nullptr) << Messages().GetMessagesText(CMessage::TYPE_ERROR).toStdString();
        // The conversion notice comes first, then the same notice about points off the page that
        // the current version gave.
        EXPECT_EQ(Ids(), "10001 20001") << version;
        // Dumps are compared as text, so that a failure shows which part of the layout differs.
        EXPECT_EQ(LayoutDump::Dump(old.get()), LayoutDump::Dump(current.get())) << version;
    }

    // A Point the schema refuses is told as before, at its line, whatever Points precede it.
    std::string invalid = page("2010-03-19");
    invalid.replace(invalid.find("x=\"+12\""), 7, "x=\"1.5\"");
    EXPECT_EQ(Read(m_Files.Write("invalid.xml", invalid)), nullptr);
    ASSERT_EQ(Ids(), "10002");
    EXPECT_EQ(Messages().GetMessage(0)->GetDescription().toStdString(),
              "Element '{http://schema.quillora.org/PAGE/gts/pagecontent/2010-03-19}Point', "
              "attribute 'x': '1.5' is not a valid value of the atomic type 'xs:int'.\nLine: 11");

    // A Point's other attributes and the other elements among Points are left out.
    const std::string path = m_Files.Write(
        "extended.xml",
        "<PcGts xmlns=\"http://schema.quillora.org/PAGE/gts/pagecontent/2010-03-19\" "
        "xmlns:x=\"urn:x\"><Page imageFilename=\"a.tif\" imageWidth=\"100\" "
        "imageHeight=\"100\"><Border><Coords><Point x=\"1\" y=\"2\" x:x=\"3\" conf=\"1\"/>"
        "<x:Point x=\"5\" y=\"5\"/><Other a=\"b\"/><Point y=\"4\" x=\"3\"/></Coords></Border>"
        "<TextRegion id=\"r\"><Coords><Point x=\"1\" y=\"1\"/><Other a=\"b\"/><Point y=\"2\" "
        "x=\"2\"/></Coords></TextRegion></Page></PcGts>");
    // The border holds two real Points, one of them with y before x, and a Point from another
    // namespace. That foreign one must not become a corner, so 5,5 is absent from the outline.
    std::unique_ptr<CDocumentLayout> extended = Read(path);
    ASSERT_NE(extended, nullptr) << Messages().GetMessagesText(CMessage::TYPE_ERROR).toStdString();
    EXPECT_EQ(Points(extended->GetBorder()), "[1,2 3,4]");
    EXPECT_EQ(Points(extended->GetRegion(0)->GetCoords()), "[1,1 2,2]");
    // Other (2) in the text below adds up one in the border and one in the text region: the counts
    // are per name over the whole document.
    ASSERT_EQ(Ids(), "10001 10022");
    EXPECT_EQ(Messages().GetMessage(1)->GetDescription().toStdString(),
              "Saving the document writes PAGE version 2013-07-15 without these elements and "
              "attributes, which the editor does not keep:\n  Point attribute x:x (1)\n  Point "
              "attribute conf (1)\n  Point (1)\n  Other (2)\n\n  Document: "
                  + path);
}

// The schema lets most elements carry attributes of any name, as other tools' extensions do: a
// save cannot keep them, so the warning names each with its element, also deep in a word.
TEST_F(ReaderTest, AttributesTheEditorDoesNotKeepAreListed)
{
    // The extra attributes sit at different depths: on Page, on the region's Coords and on the
    // word's Coords. The schemaLocation on the root belongs to XML Schema itself and must not be
    // listed.
    const std::string path = m_Files.Write(
        "extended.xml",
        "<PcGts xmlns=\"http://schema.quillora.org/PAGE/gts/pagecontent/2013-07-15\" "
        "xmlns:x=\"urn:x\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:schemaLocation=\"urn:a b\"><Metadata><Creator/>"
        "<Created>2020-01-01T00:00:00</Created><LastChange>2020-01-01T00:00:00</LastChange>"
        "</Metadata><Page imageFilename=\"a.tif\" imageWidth=\"100\" imageHeight=\"100\" "
        "x:scanner=\"s1\"><TextRegion id=\"r1\"><Coords points=\"1,1 90,1 90,90 1,90\" "
        "conf=\"0.7\"/><TextLine id=\"l1\"><Coords points=\"2,2 80,2 80,20 2,20\"/>"
        "<Word id=\"w1\"><Coords points=\"2,2 30,2 30,20 2,20\" conf=\"0.9\"/>"
        "<TextEquiv index=\"1\"><Unicode>a</Unicode></TextEquiv></Word></TextLine>"
        "</TextRegion></Page></PcGts>");
    std::unique_ptr<CDocumentLayout> layout = Read(path);
    ASSERT_NE(layout, nullptr) << Messages().GetMessagesText(CMessage::TYPE_ERROR).toStdString();
    // The document passes the schema and has the current version, so that this warning stands
    // alone.
    ASSERT_EQ(Ids(), "10022");
    // The two conf attributes, one on the region's outline and one on the word's, are told as one
    // entry with the count 2.
    EXPECT_EQ(Messages().GetMessage(0)->GetDescription().toStdString(),
              "Saving the document writes PAGE version 2013-07-15 without these elements and "
              "attributes, which the editor does not keep:\n  Page attribute x:scanner (1)\n  "
              "Coords attribute conf (2)\n\n  Document: "
                  + path);
}

TEST_F(ReaderTest, PrefixedFileUnderAnotherHostIsValidatedAndReadAlike)
{
    std::unique_ptr<CDocumentLayout> plain = Read(DATA + "page-2013-07-15.xml");
    std::unique_ptr<CDocumentLayout> prefixed = Read(DATA + "page-2013-07-15-prefixed-host.xml");
    ASSERT_NE(prefixed, nullptr) << Messages().GetMessagesText(CMessage::TYPE_ERROR).toStdString();
    // Speaks of the second read alone, as the messages of the first are gone by then.
    EXPECT_EQ(Ids(), "");
    ASSERT_NE(plain, nullptr);
    // Neither the prefix nor the host in the namespace may change anything in the layout.
    EXPECT_EQ(LayoutDump::Dump(prefixed.get()), LayoutDump::Dump(plain.get()));
}

TEST_F(ReaderTest, InvalidDocumentIsRefused)
{
    // The version is known, so that the schema check comes first and the empty Page is refused
    // before a handler builds anything.
    const std::string path = m_Files.Write(
        "invalid.xml",
        "<PcGts "
        "xmlns=\"http://schema.quillora.org/PAGE/gts/pagecontent/2013-07-15\"><Page/></PcGts>");
    EXPECT_EQ(Read(path), nullptr);
    ASSERT_EQ(Ids(), "10002");
    EXPECT_EQ(Messages().GetMessage(0)->m_Type, CMessage::TYPE_ERROR);
    EXPECT_EQ(Messages().GetMessage(0)->GetCaption().toStdString(), "XML schema not valid");
    EXPECT_FALSE(Messages().GetMessage(0)->GetDescription().isEmpty());
}

TEST_F(ReaderTest, HandlerFailureBecomesAMessage)
{
    // Files of a newer version are not validated, so a malformed point reaches the handler,
    // whose refusal names the object and its line.
    const std::string path = m_Files.Write(
        "broken.xml", "<PcGts xmlns=\"http://other.example/PAGE/gts/pagecontent/2019-07-15\">\n"
                      "<Page imageWidth=\"9\" imageHeight=\"9\">\n"
                      "<TextRegion id=\"r7\">\n<Coords points=\"\"/></TextRegion>\n"
                      "</Page></PcGts>");
    // Must exist before Read, as the reason is also printed to the error stream while reading; it
    // is compared below.
    TestSupport::DiagnosticsCapture printed;
    EXPECT_EQ(Read(path), nullptr);
    // The outline stands on the fourth line: the root, Page and TextRegion take one line each
    // before it.
    const std::string reason = "Missing coord point in the outline of TextRegion \"r7\", line 4";
    EXPECT_EQ(printed.Error(), reason + "\n");
    ASSERT_EQ(Ids(), "10006");
    CMessage* message = Messages().GetMessage(0);
    EXPECT_EQ(message->m_Type, CMessage::TYPE_ERROR);
    EXPECT_EQ(message->GetCaption().toStdString(), "Document not read");
    EXPECT_EQ(message->GetDescription().toStdString(),
              "The document could not be read: " + reason + "\n\n  Document: " + path);
}

TEST_F(ReaderTest, UnreadableFilesGiveTheirReason)
{
    // The text breaks off inside a tag on its fourth line. The check below looks for "Line: 4"
    // alone, as the rest of the wording comes from the XML parser.
    const std::string truncated =
        m_Files.Write("truncated.xml", "<?xml version=\"1.0\"?>\n<PcGts>\n<Page>\n<Text");
    EXPECT_EQ(Read(truncated), nullptr);
    ASSERT_EQ(Ids(), "10003");
    CMessage* message = Messages().GetMessage(0);
    EXPECT_EQ(message->GetCaption().toStdString(), "Invalid XML structure");
    EXPECT_NE(message->GetDescription().toStdString().find("\nLine: 4"), std::string::npos)
        << message->GetDescription().toStdString();

    // A file that does not exist is no XML error: it gets the id of a document that could not be
    // read, as a handler's failure does.
    EXPECT_EQ(Read(m_Files.Path("missing.xml")), nullptr);
    EXPECT_EQ(Ids(), "10006");
}

TEST_F(ReaderTest, RootThatNoHandlerTakesIsReported)
{
    // Near misses: a namespace that merely ends in a file name, a root in lower case, a root whose
    // name is similar, and the right root name in a namespace that has nothing to do with pages.
    const char* documents[] = {
        "<document xmlns=\"urn:x/other.xml\"/>",
        "<page/>",
        "<PageContent/>",
        "<x:PcGts xmlns:x=\"urn:not-a-page-namespace\"/>",
    };
    for (const char* document : documents) {
        EXPECT_EQ(Read(m_Files.Write("root.xml", document)), nullptr) << document;
        ASSERT_EQ(Ids(), "10005") << document;
        CMessage* message = Messages().GetMessage(0);
        EXPECT_EQ(message->m_Type, CMessage::TYPE_ERROR);
        EXPECT_EQ(message->GetCaption().toStdString(), "Unknown document format");
    }
    // Looks at the message of the last document in the list, as each read drops the messages
    // before it. The root is named with its prefix, as it stands in the file.
    EXPECT_NE(Messages().GetMessage(0)->GetDescription().toStdString().find("\"x:PcGts\""),
              std::string::npos);
}

TEST_F(ReaderTest, NewReadStartsWithEmptyMessages)
{
    // The first read must fail, so that there is an error for the second read to clear.
    EXPECT_EQ(Read(m_Files.Write("root.xml", "<page/>")), nullptr);
    EXPECT_TRUE(m_Reader.HasErrors());
    EXPECT_NE(Read(DATA + "page-2013-07-15.xml"), nullptr);
    EXPECT_FALSE(m_Reader.HasErrors());
}

TEST_F(ReaderTest, WithoutProviderEverythingIsReadByTheNewestRules)
{
    // Takes a reader of its own, as the one in the fixture has a provider.
    CMsXmlDocLayoutReader reader(nullptr);
    std::unique_ptr<CDocumentLayout> layout(
        reader.ReadDocLayout((DATA + "page-2019-07-15-prefixed.xml").c_str()));
    ASSERT_NE(layout, nullptr);
    // Without versions to compare, what a save leaves out is still told.
    EXPECT_EQ(LayoutDump::MessageIds(reader.GetMessages()), "10022");
    // The outline comes from a "points" attribute, which shows that the newest rules were used and
    // not the oldest.
    EXPECT_EQ(Points(layout->GetRegion(0)->GetCoords()), "[10,10 790,10 790,100 10,100]");
}

namespace {

// A handler that gives a number of empty layouts, or fails after a warning.
class CountingHandler : public CXmlHandler
{
public:
    CountingHandler(CMessages* messages, int count, bool fail)
        : CXmlHandler("f", messages), m_Count(count), m_Fail(fail)
    {
    }
    bool ParseDocument(CMsXmlNode*, std::vector<CDocumentLayout*>* layouts) override
    {
        // The layouts are handed over before the failure is reported. With a count of 2 and a
        // failure the reader thus gets both two layouts and false, and has to drop the layouts
        // itself.
        for (int i = 0; i < m_Count; ++i)
            layouts->push_back(new CDocumentLayout());
        // Added before the failure, so that a test can see that the reader keeps it and puts its
        // own error after it.
        if (m_Fail)
            m_Messages->Add(
                new CMessage(CMessage::ID_READ_ONLY_FORMAT, CMessage::TYPE_WARNING, "w", "before"));
        return !m_Fail;
    }

private:
    int m_Count;
    bool m_Fail;
};

// Replaces the choice of handler, so that the number of layouts does not depend on the file; the
// file still has to exist and to be XML.
class CountingReader : public CMsXmlDocLayoutReader
{
public:
    CountingReader(int count, bool fail)
        : CMsXmlDocLayoutReader(nullptr), m_Count(count), m_Fail(fail)
    {
    }

protected:
    std::unique_ptr<CXmlHandler> CreateHandler(CMsXmlNode*, const CUniString&) override
    {
        // The handler writes into the reader's own list, so its warning and the reader's messages
        // end up in one order.
        return std::make_unique<CountingHandler>(&GetMessages(), m_Count, m_Fail);
    }

private:
    int m_Count;
    bool m_Fail;
};

} // namespace

TEST_F(ReaderTest, OmittedPagesAreCounted)
{
    const std::string path = m_Files.Write("pages.xml", "<pages/>");
    // The number left out is one less than the number of pages, and the wording follows it: 2
    // pages give "1 page has", 3 pages give "2 pages have".
    const struct
    {
        int pages;
        const char* ending;
    } cases[] = {{2, "1 page has been omitted."}, {3, "2 pages have been omitted."}};
    for (const auto& c : cases) {
        CountingReader reader(c.pages, false);
        std::unique_ptr<CDocumentLayout> layout(reader.ReadDocLayout(path.c_str()));
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->GetDocumentFileLocation().toStdString(), path);
        ASSERT_EQ(reader.GetMessages().GetSize(), 1);
        CMessage* message = reader.GetMessages().GetMessage(0);
        EXPECT_EQ(message->m_Id, CMessage::ID_PAGES_OMITTED);
        EXPECT_EQ(message->GetCaption().toStdString(), "Omitted Pages");
        EXPECT_EQ(message->GetDescription().toStdString(),
                  "The document contains " + std::to_string(c.pages)
                      + " pages.\nOnly the first page has been read.\n" + c.ending);
    }
    // A single page leaves nothing out, so there must be no message at all.
    CountingReader single(1, false);
    std::unique_ptr<CDocumentLayout> layout(single.ReadDocLayout(path.c_str()));
    EXPECT_EQ(single.GetMessages().GetSize(), 0);
}

TEST_F(ReaderTest, FailingHandlerLeavesNoLayoutAndSaysSo)
{
    CountingReader reader(2, true);
    // Uses the call that returns all layouts: the two that the handler gave before failing must
    // not come through.
    EXPECT_TRUE(reader.ReadDocLayouts(m_Files.Write("pages.xml", "<pages/>").c_str()).empty());
    ASSERT_EQ(reader.GetMessages().GetSize(), 2);
    EXPECT_EQ(reader.GetMessages().GetMessage(0)->GetDescription().toStdString(), "before");
    // The reader adds its error after the handler's warning and does not replace it.
    EXPECT_EQ(reader.GetMessages().GetMessage(1)->m_Id, CMessage::ID_READING_FAILED);
    EXPECT_TRUE(reader.HasErrors());
}

TEST(PostProcessLayoutTest, PhysicalUnitsBecomePixels)
{
    // A length becomes length / units per inch * dpi, rounded. In tenths of a millimetre there are
    // 254 to an inch: 2100 * 300 / 254 = 2480.3 gives 2480, and 2970 gives 3507.9, so 3508. In
    // 1200ths of an inch at 150 dpi, 300 * 150 / 1200 = 37.5 gives 38. The rows with different dpi
    // show that x and y are scaled separately, and pixels stay as they are.
    const struct
    {
        CMeasurementUnit* unit;
        double dpiX, dpiY;
        int width, height;
        const char* outline;
    } cases[] = {
        {&CMeasurementUnit::MM_BY_10, 300, 300, 2480, 3508, "[0,0 1181,0 1181,354]"},
        {&CMeasurementUnit::MM_BY_10, 300, 600, 2480, 7016, "[0,0 1181,0 1181,709]"},
        {&CMeasurementUnit::INCH_BY_1200, 300, 150, 525, 371, "[0,0 250,0 250,38]"},
        {&CMeasurementUnit::PIXEL, 300, 300, 2100, 2970, "[0,0 1000,0 1000,300]"},
    };
    for (const auto& c : cases) {
        CDocumentLayout layout;
        layout.SetWidth(2100);
        layout.SetHeight(2970);
        layout.SetMeasurementUnit(c.unit);
        auto* outline = new CRegionPointList();
        outline->AddPoint(0, 0);
        outline->AddPoint(1000, 0);
        outline->AddPoint(1000, 300);
        layout.SetBorder(outline);
        auto* region = new CLayoutRegion(&layout, false);
        // A copy, so that the border and the region do not point to the same list of points.
        region->SetCoords(static_cast<CRegionPointList*>(outline->Clone()));
        auto* info = new CTextRegionInfo(&layout, region, false);
        region->SetRegionInfo(info);
        CTextLine* line = info->AddTextLine();
        auto* baseline = new CPointList();
        // The baseline has just the outline's last corner, so that its expected value can be taken
        // from the outline's text.
        baseline->AddPoint(1000, 300);
        line->SetBaseline(baseline);
        layout.AddRegion(region);

        CMsXmlDocLayoutReader reader(nullptr);
        reader.PostProcessLayout(&layout, c.dpiX, c.dpiY);
        EXPECT_EQ(layout.GetWidth(), c.width);
        EXPECT_EQ(layout.GetHeight(), c.height);
        EXPECT_EQ(Points(layout.GetBorder()), c.outline);
        EXPECT_EQ(Points(region->GetCoords()), c.outline);
        // Cuts the last point out of the expected outline: "[0,0 1181,0 1181,354]" gives
        // "1181,354]" after its last blank, and with the bracket put back "[1181,354]".
        EXPECT_EQ(Points(line->GetBaseline()),
                  "[" + std::string(c.outline).substr(std::string(c.outline).rfind(' ') + 1));
        EXPECT_TRUE(layout.GetMeasurementUnit()->Equals(&CMeasurementUnit::PIXEL));

        // A second call must change nothing, as the unit is now the pixel. Scaling again would
        // turn the width of 2480 into 2929.
        reader.PostProcessLayout(&layout, c.dpiX, c.dpiY);
        EXPECT_EQ(layout.GetWidth(), c.width);
        EXPECT_EQ(Points(layout.GetBorder()), c.outline);
    }
    CMsXmlDocLayoutReader reader(nullptr);
    // A null layout is accepted; the check is that the call returns.
    reader.PostProcessLayout(nullptr, 300, 300);
}

// The page's last unit rounds up to the scaled side at a quarter: it must stay the last pixel,
// or a save writes outlines beyond the page. A point beyond the page in the file is not moved.
TEST(PostProcessLayoutTest, PointsOnThePageStayOnIt)
{
    CDocumentLayout layout;
    // At 300 dpi, 1200ths of an inch shrink to a quarter: 17836 gives 4459 and 24444 gives 6111,
    // so that the last pixels are 4458 and 6110.
    layout.SetWidth(17836);
    layout.SetHeight(24444);
    layout.SetMeasurementUnit(&CMeasurementUnit::INCH_BY_1200);
    auto* printSpace = new CRegionPointList();
    // 17835 / 4 = 4458.75 would round to 4459, one past the last pixel, and 24443 / 4 = 6110.75 to
    // 6111. Both are on the page in the file, so they are held at 4458 and 6110.
    for (const auto& [x, y] : {std::pair{0, 0}, {17835, 0}, {17835, 24443}, {0, 24443}})
        printSpace->AddPoint(x, y);
    layout.SetPrintSpace(printSpace);
    auto* region = new CLayoutRegion(&layout, false);
    auto* outline = new CRegionPointList();
    // The first point is on the page and rounds down to 4458,6110. The others lie beyond the width
    // of 17836 and are just scaled: 17844 / 4 = 4461 and 24450 / 4 = 6112.5, which rounds to 6113.
    for (const auto& [x, y] : {std::pair{17833, 24441}, {17844, 24441}, {17844, 24450}})
        outline->AddPoint(x, y);
    region->SetCoords(outline);
    layout.AddRegion(region);

    CMsXmlDocLayoutReader reader(nullptr);
    reader.PostProcessLayout(&layout, 300, 300);
    EXPECT_EQ(layout.GetWidth(), 4459);
    EXPECT_EQ(layout.GetHeight(), 6111);
    EXPECT_EQ(Points(layout.GetPrintSpace()), "[0,0 4458,0 4458,6110 0,6110]");
    EXPECT_EQ(Points(region->GetCoords()), "[4458,6110 4461,6110 4461,6113]");
}

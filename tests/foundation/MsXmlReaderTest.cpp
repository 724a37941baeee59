/*
 * Loads files from the test data folder and documents written on the spot through CMsXmlReader,
 * and checks which ones load, what the tree holds and how a refusal is worded. GetXmlDoc comes
 * first and gives the libxml2 document or null; GetParseError then gives the reason. With false
 * the document stays with the reader, so the reader has to outlive the nodes taken from it; with
 * true it passes to the caller.
 */
#include "foundation/MsXmlNode.h"
#include "foundation/MsXmlReader.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Ostrel;
using TestSupport::TempFolder;

namespace {

QString DataFile(const char* name)
{
    // The macro must expand to a string literal, because it is joined to "/xml/" by literal
    // concatenation.
    return QStringLiteral(OSTREL_TEST_DATA_DIR "/xml/") + QString::fromLatin1(name);
}

QString WriteFile(const TempFolder& folder, const char* name, const QByteArray& content)
{
    return QString::fromStdString(folder.Write(name, content.toStdString()));
}

// Gives null when the document did not load, so that a test can stop with the parse error as its
// message. The node only points into the document, which stays with the reader: keep the reader
// alive as long as the node.
std::unique_ptr<CMsXmlNode> Root(CMsXmlReader& reader)
{
    xmlDocPtr document = reader.GetXmlDoc(false);
    if (!document)
        return nullptr;
    return std::make_unique<CMsXmlNode>(xmlDocGetRootElement(document), document);
}

} // namespace

// No external DTD or entity is read. A reference to an entity that names a file refuses the
// document by name, for its text would be empty; the internal ones are substituted.
TEST(MsXmlReader, ExternalEntitiesAndDtdsAreNeverLoaded)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const QString secret = WriteFile(folder, "secret.txt", "TOP-SECRET");
    const QString dtd = WriteFile(folder, "external.dtd", "<!ENTITY leak \"TOP-SECRET\">");
    const auto document = [&](const QByteArray& content) {
        return "<?xml version=\"1.0\"?>\n"
               "<!DOCTYPE Root SYSTEM \""
               + dtd.toUtf8()
               + "\" [\n"
                 "  <!ENTITY file SYSTEM \""
               + secret.toUtf8()
               + "\">\n"
                 "  <!ENTITY url SYSTEM \"file://"
               + secret.toUtf8()
               + "\">\n"
                 "  <!ENTITY greeting \"hello\">\n"
                 "]>\n"
                 "<Root a=\"&greeting;\">\n"
               + content + "<C>&greeting;</C></Root>\n";
    };
    // Here both file entities are declared but not referenced, and the external DTD is named but
    // not needed, so the document must load. The internal entity is substituted in the attribute
    // as well as in the text.
    CMsXmlReader reader(WriteFile(folder, "doc.xml", document("")));
    auto root = Root(reader);
    ASSERT_TRUE(root) << reader.GetParseError().toStdString();
    EXPECT_EQ(root->GetAttribute(u"a"), QStringLiteral("hello"));
    // C is the first child only because the line break after the start tag of Root is dropped as
    // blank text.
    EXPECT_EQ(root->GetFirstChild()->GetTextContent(), QStringLiteral("hello"));

    for (const char* name : {"file", "url"}) {
        CMsXmlReader refused(WriteFile(
            folder, "doc.xml", document(QByteArray("<A>&") + name + ";</A>\n")));
        EXPECT_EQ(refused.GetXmlDoc(false), nullptr) << name;
        EXPECT_EQ(refused.GetParseError(),
                  QStringLiteral("The document uses the entity \"&%1;\", which names a file; an "
                                 "entity's file or an external DTD is never read.\nLine: 8")
                      .arg(QLatin1String(name)));
    }
}

TEST(MsXmlReader, BillionLaughsIsRefused)
{
    CMsXmlReader reader(DataFile("billion-laughs.xml"));
    EXPECT_EQ(reader.GetXmlDoc(false), nullptr);
    // Just the presence of a reason is checked, so its wording may change.
    EXPECT_FALSE(reader.GetParseError().isEmpty());
}

TEST(MsXmlReader, FailureGivesReasonAndLine)
{
    CMsXmlReader truncated(DataFile("truncated.xml"));
    EXPECT_EQ(truncated.GetXmlDoc(false), nullptr);
    const CUniString error = truncated.GetParseError();
    EXPECT_TRUE(error.endsWith(QLatin1String("\nLine: 6"))) << error.toStdString();
    // An index of 0 would mean a message without a reason, and -1 one without a line.
    EXPECT_GT(error.indexOf(QLatin1String("\nLine: ")), 0) << "the reason comes first";

    CMsXmlReader missing(DataFile("no-such-file.xml"));
    EXPECT_EQ(missing.GetXmlDoc(false), nullptr);
    // The refusal is a bare phrase, while the parse error is the same phrase as a sentence. It
    // carries no line, since nothing was parsed.
    EXPECT_EQ(missing.GetFileRefusal(), "the file does not exist");
    EXPECT_EQ(missing.GetParseError().toStdString(), "The file does not exist.");

    TempFolder folder;
    // A file that exists but has no content must fail with a reason too, not come back as an empty
    // document.
    CMsXmlReader empty(WriteFile(folder, "empty.xml", ""));
    EXPECT_EQ(empty.GetXmlDoc(false), nullptr);
    EXPECT_FALSE(empty.GetParseError().isEmpty());
}

TEST(MsXmlReader, InternalDtdSubsetLoadsAndBlankTextIsDropped)
{
    TempFolder folder;
    CMsXmlReader reader(WriteFile(folder, "doc.xml",
                                  "<?xml version=\"1.0\"?>\n<!DOCTYPE Root [ <!ENTITY e \"x\"> ]>\n"
                                  "<Root>\n  <Leaf/>\n  <Leaf/>\n</Root>\n"));
    auto root = Root(reader);
    ASSERT_TRUE(root);
    EXPECT_TRUE(reader.GetParseError().isEmpty());
    int nodes = 0;
    // Walks the raw libxml2 list, where leftover text would show up as a node. Three runs of blank
    // text surround the two leaves, so five nodes would be counted if they were kept.
    for (xmlNodePtr node = root->GetNodeObject()->children; node; node = node->next) {
        EXPECT_EQ(node->type, XML_ELEMENT_NODE);
        ++nodes;
    }
    EXPECT_EQ(nodes, 2);
}

// Blank text goes from elements that hold elements, most of it while parsing; every other text
// stays whole, also where an entity, a comment or the parser's buffer ends splits it.
TEST(MsXmlReader, OnlyBlankTextBesideElementsIsDropped)
{
    // Long enough to reach the tree builder in pieces. A piece that is blank by itself must
    // survive if the run ends in other text, as in the case with the "x".
    const std::string spaces(10000, ' ');
    // "content" goes between the tags of Root, and "kept" is what its children must give when
    // written one after the other. For example, in "<A/> &#32; <B/> &amp; <C/>" the first run is
    // blank even with its character reference and goes, while the run around the ampersand keeps
    // both its spaces.
    const struct
    {
        std::string content;
        std::string kept;
    } cases[] = {
        {"\n  <A/>\n  <B/>\n", "<A/><B/>"},
        {"<A> </A>\n<B>\n  x</B>", "<A> </A><B>\n  x</B>"},
        {"<A/>  text <B/>", "<A/>  text <B/>"},
        {"<A/> &#32; <B/> &amp; <C/>", "<A/><B/> &amp; <C/>"},
        {"\n<!-- c -->\n<A/>\n<?p i?>\n", "<!-- c --><A/><?p i?>"},
        {"<A/><![CDATA[ ]]> <B/>", "<A/><![CDATA[ ]]><B/>"},
        {"<A/>" + spaces + "x<B/>" + spaces, "<A/>" + spaces + "x<B/>"},
        {"<A/>" + spaces + "<B/>" + spaces + "<!-- c -->", "<A/><B/><!-- c -->"},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        // Cut to 40 characters, or the cases with long runs of spaces would flood the failure
        // message.
        SCOPED_TRACE(c.content.substr(0, 40));
        CMsXmlReader reader(WriteFile(folder, "doc.xml",
                                      QByteArray::fromStdString("<Root>" + c.content + "</Root>")));
        xmlDocPtr document = reader.GetXmlDoc(false);
        ASSERT_NE(document, nullptr) << reader.GetParseError().toStdString();
        std::string kept;
        for (xmlNodePtr node = xmlDocGetRootElement(document)->children; node; node = node->next) {
            xmlBufferPtr buffer = xmlBufferCreate();
            // Level 0 and format 0 add no indentation, so blank text in the result can come only
            // from the tree. The content belongs to the buffer and has to be copied before the
            // buffer is freed.
            xmlNodeDump(buffer, document, node, 0, 0);
            kept += reinterpret_cast<const char*>(xmlBufferContent(buffer));
            xmlBufferFree(buffer);
        }
        EXPECT_EQ(kept, c.kept);
    }
}

TEST(MsXmlReader, DetachHandsTheDocumentOver)
{
    xmlDocPtr document = nullptr;
    {
        CMsXmlReader reader(DataFile("comment-between-regions.xml"));
        document = reader.GetXmlDoc(true);
        ASSERT_TRUE(document);
        // Once handed over, the document is no longer available from the reader.
        EXPECT_EQ(reader.GetXmlDoc(false), nullptr);
    }
    // The reader is gone by now. Reading the name shows that its destructor left the document
    // alone, which is why this test has to free it.
    EXPECT_STREQ(reinterpret_cast<const char*>(xmlDocGetRootElement(document)->name), "PcGts");
    xmlFreeDoc(document);
}

TEST(MsXmlReader, UndeclaredEntityOfAnUnreadDtdIsRefusedByName)
{
    TempFolder folder;
    CMsXmlReader reader(WriteFile(folder, "doc.xml",
                                  "<?xml version=\"1.0\"?>\n<!DOCTYPE Root SYSTEM "
                                  "\"http://dtd.example.org/page.dtd\">\n<Root>\n"
                                  "<A>x&nbsp;y</A></Root>\n"));
    EXPECT_EQ(reader.GetXmlDoc(false), nullptr);
    EXPECT_EQ(reader.GetParseError().toStdString(),
              "The document uses the entity \"&nbsp;\", which it does not declare; an external "
              "DTD is never read.\nLine: 4");
}

TEST(MsXmlReader, UndeclaredEntityWithoutDocumentTypeIsNotWellFormed)
{
    TempFolder folder;
    CMsXmlReader reader(WriteFile(folder, "doc.xml",
                                  "<?xml version=\"1.0\"?>\n<Root>\n<A>x&nbsp;y</A></Root>\n"));
    EXPECT_EQ(reader.GetXmlDoc(false), nullptr);
    // Without a document type the undeclared entity is a plain syntax error. Its wording is left
    // open and only the line is checked.
    EXPECT_NE(reader.GetParseError().toStdString().find("Line: 3"), std::string::npos)
        << reader.GetParseError().toStdString();
}

TEST(MsXmlReader, DeepNestingIsRefusedInTheProjectsWords)
{
    TempFolder folder;
    const int depth = 100000;
    QByteArray document("<?xml version=\"1.0\"?>\n");
    for (int i = 0; i < depth; ++i)
        document += "<a>";
    for (int i = 0; i < depth; ++i)
        document += "</a>";
    CMsXmlReader reader(WriteFile(folder, "deep.xml", document));
    EXPECT_EQ(reader.GetXmlDoc(false), nullptr);
    EXPECT_EQ(reader.GetParseError().toStdString(),
              "The elements of the document are nested too deeply: more than 256 levels.\nLine: 2");
}

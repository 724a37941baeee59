/*
 * Checks how CMsXmlNode walks elements and reads text, names and attributes. CParsed stores an XML
 * text in a temporary file, loads it through CMsXmlReader and wraps the root element; ChildNames
 * then follows GetFirstChild and GetNextSibling until null. The tests use the nodes of a walk
 * without deleting them.
 */
#include "foundation/MsXmlNode.h"
#include "foundation/MsXmlReader.h"

#include "support/CommaLocale.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Ostrel;
using TestSupport::CommaLocale;

namespace {

// Parses text through the reader (so the reader's options apply) and keeps the document.
class CParsed
{
public:
    explicit CParsed(const QByteArray& text)
    {
        const std::string path = m_Folder.Write("doc.xml", text.toStdString());
        m_Reader = std::make_unique<CMsXmlReader>(CUniString(QString::fromStdString(path)));
        // If the text cannot be loaded, no root is made and Root() returns null, so tests assert
        // it before use.
        if (xmlDocPtr document = m_Reader->GetXmlDoc(false))
            m_Root = std::make_unique<CMsXmlNode>(xmlDocGetRootElement(document), document);
    }
    CMsXmlNode* Root() { return m_Root.get(); }

private:
    // Members are destroyed in reverse order: the root node goes first, then the reader its
    // document came from, then the folder.
    TestSupport::TempFolder m_Folder;
    std::unique_ptr<CMsXmlReader> m_Reader;
    std::unique_ptr<CMsXmlNode> m_Root;
};

QStringList ChildNames(CMsXmlNode* node)
{
    QStringList names;
    for (CMsXmlNode* child = node->GetFirstChild(); child; child = child->GetNextSibling())
        names << child->GetName();
    return names;
}

} // namespace

TEST(MsXmlNode, WalkSkipsEverythingButElements)
{
    struct Case
    {
        const char* xml;
        QStringList names;
    };
    // Comments stand before and between elements, and text, CDATA, an entity and a processing
    // instruction are mixed in; none may show up or end the walk early. Without elements the list
    // is empty.
    const Case cases[] = {
        {"<r><!--first--><a/></r>", {"a"}},
        {"<r><a/><!--between--><b/></r>", {"a", "b"}},
        {"<r><?pi data?><a/>text<b/><![CDATA[x]]><c/>&amp;</r>", {"a", "b", "c"}},
        {"<r>only text</r>", {}},
        {"<r/>", {}},
    };
    for (const Case& c : cases) {
        CParsed parsed(c.xml);
        ASSERT_TRUE(parsed.Root()) << c.xml;
        EXPECT_EQ(ChildNames(parsed.Root()), c.names) << c.xml;
    }
}

TEST(MsXmlNode, CommentBetweenRegionsLosesNeither)
{
    CMsXmlReader reader(QStringLiteral(OSTREL_TEST_DATA_DIR "/xml/comment-between-regions.xml"));
    xmlDocPtr document = reader.GetXmlDoc(false);
    ASSERT_TRUE(document);
    CMsXmlNode root(xmlDocGetRootElement(document), document);
    CMsXmlNode* page = root.GetFirstChild();
    ASSERT_TRUE(page);
    QStringList ids;
    for (CMsXmlNode* region = page->GetFirstChild(); region; region = region->GetNextSibling())
        ids << region->GetName() + QLatin1Char('/') + region->GetAttribute(u"id");
    EXPECT_EQ(ids, QStringList({"TextRegion/r1", "TextRegion/r2", "ImageRegion/r3"}));
}

TEST(MsXmlNode, WalkingAgainFreesTheFirstWalk)
{
    CParsed parsed("<r><a/><b/><c/></r>");
    ASSERT_TRUE(parsed.Root());
    // The second walk starts again at GetFirstChild and must give the same names. A leak or a
    // double free would show up only under a memory checker.
    EXPECT_EQ(ChildNames(parsed.Root()), QStringList({"a", "b", "c"}));
    EXPECT_EQ(ChildNames(parsed.Root()), QStringList({"a", "b", "c"}));
}

TEST(MsXmlNode, LongSiblingListIsFreedWithoutDeepRecursion)
{
    QByteArray xml = "<r>";
    // With one nested call per sibling, freeing 300000 nodes could exhaust the stack when parsed
    // goes out of scope.
    for (int i = 0; i < 300000; ++i)
        xml += "<a/>";
    xml += "</r>";
    CParsed parsed(xml);
    ASSERT_TRUE(parsed.Root());
    int count = 0;
    for (CMsXmlNode* child = parsed.Root()->GetFirstChild(); child; child = child->GetNextSibling())
        ++count;
    EXPECT_EQ(count, 300000);
}

TEST(MsXmlNode, TextContentIsTheWholeTextOfTheElement)
{
    // Comment and processing instruction vanish without splitting the text, CDATA stays literal,
    // both entities are replaced and the child's text is left out. An XML parser turns CR LF into
    // LF, so the result's line ends, all CR LF, are made afterwards.
    CParsed parsed(
        "<!DOCTYPE r [ <!ENTITY who \"world\"> ]>"
        "<r>one<!--c-->two<?pi x?><![CDATA[<three>]]>&amp;&who;<sub>not mine</sub>\nend\r\nx</r>");
    ASSERT_TRUE(parsed.Root());
    EXPECT_EQ(parsed.Root()->GetTextContent(), QStringLiteral("onetwo<three>&world\r\nend\r\nx"));

    CParsed elementOnly("<r><a>inner</a></r>");
    EXPECT_EQ(elementOnly.Root()->GetTextContent(), QString());
    EXPECT_TRUE(elementOnly.Root()->HasChildren());
}

TEST(MsXmlNode, NamesAndAttributesUseTheQualifiedName)
{
    // Names keep the prefix as written, which keeps pc:id and id apart. The declaration xmlns:pc
    // can be read like an attribute although libxml2 stores declarations separately; plain xmlns
    // is absent because no default namespace is declared.
    CParsed parsed(
        "<pc:PcGts xmlns:pc=\"urn:page\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:schemaLocation=\"urn:page page.xsd\" pc:id=\"p1\" id=\"plain\"><pc:Page/></pc:PcGts>");
    CMsXmlNode* root = parsed.Root();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetName(), QStringLiteral("pc:PcGts"));
    EXPECT_NE(root->GetName(), QStringLiteral("PcGts"));
    EXPECT_EQ(root->GetFirstChild()->GetName(), QStringLiteral("pc:Page"));
    EXPECT_EQ(root->GetAttribute(u"xsi:schemaLocation"), QStringLiteral("urn:page page.xsd"));
    EXPECT_FALSE(root->HasAttribute(u"schemaLocation"));
    EXPECT_EQ(root->GetAttribute(u"pc:id"), QStringLiteral("p1"));
    EXPECT_EQ(root->GetAttribute(u"id"), QStringLiteral("plain"));
    EXPECT_EQ(root->GetAttribute(u"xmlns:pc"), QStringLiteral("urn:page"));
    EXPECT_FALSE(root->HasAttribute(u"xmlns"));
}

TEST(MsXmlNode, TypedAttributes)
{
    // Under a decimal comma, a number parser that follows the locale would stop at the point and
    // read 2.5 as 2.
    CommaLocale comma;
    ASSERT_TRUE(comma.IsSet());

    CParsed parsed(
        "<r i1=\"42\" i2=\"12abc\" i3=\"abc\" i4=\"\" i5=\" -7\" d1=\"2.5\" d2=\"\" d3=\"x\" "
        "b1=\"true\" b2=\"1\" b3=\"TRUE\" b4=\"True\"/>");
    CMsXmlNode* r = parsed.Root();
    ASSERT_TRUE(r);
    struct IntCase
    {
        const char16_t* name;
        int value;
    };
    // Leading blanks are skipped and digits count up to the first other character: "12abc" gives
    // 12, "abc" gives 0. Empty and absent also give 0, so HasAttribute is needed to tell them
    // apart.
    for (const IntCase& c : {IntCase{u"i1", 42}, IntCase{u"i2", 12}, IntCase{u"i3", 0},
                             IntCase{u"i4", 0}, IntCase{u"i5", -7}, IntCase{u"absent", 0}})
        EXPECT_EQ(r->GetIntAttribute(c.name), c.value) << QString::fromUtf16(c.name).toStdString();
    EXPECT_DOUBLE_EQ(r->GetDoubleAttribute(u"d1"), 2.5);
    EXPECT_DOUBLE_EQ(r->GetDoubleAttribute(u"d2"), 0.0);
    EXPECT_DOUBLE_EQ(r->GetDoubleAttribute(u"d3"), 0.0);
    EXPECT_DOUBLE_EQ(r->GetDoubleAttribute(u"absent"), 0.0);
    EXPECT_TRUE(r->GetBoolAttribute(u"b1"));
    // Just the lowercase word true counts as true; "1", "TRUE" and "True" do not.
    for (const char16_t* name : {u"b2", u"b3", u"b4", u"absent"})
        EXPECT_FALSE(r->GetBoolAttribute(name)) << QString::fromUtf16(name).toStdString();
    EXPECT_TRUE(r->HasAttribute(u"i4"));
    EXPECT_FALSE(r->HasAttribute(u"absent"));
    EXPECT_EQ(r->GetAttribute(u"absent"), QString());
}

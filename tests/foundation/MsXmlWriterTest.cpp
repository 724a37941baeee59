/*
 * Builds documents with CMsXmlWriter and compares the saved files byte for byte, in some tests
 * also reading them back through CMsXmlReader. The calls have an order: CreateXmlDoc, then
 * CreateRoot, then nodes, text and attributes below the root, and SaveDocument last, which reports
 * success. The nodes come in two forms, pointers kept by their parent and values held by the
 * caller, and both must lead to the same layout.
 */
#include "foundation/MsXmlNode.h"
#include "foundation/MsXmlReader.h"
#include "foundation/MsXmlWriter.h"

#include "support/CommaLocale.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

using namespace Ostrel;
using TestSupport::CommaLocale;
using TestSupport::FileSizeLimit;
using TestSupport::ReadFile;
using TestSupport::TempFolder;

TEST(MsXmlWriter, EveryElementOnItsOwnLineAfterOneTab)
{
    TempFolder folder;
    const QString path = folder.QPath("tree.xml");
    CMsXmlWriter writer(path);
    ASSERT_TRUE(writer.CreateXmlDoc());
    // Asking again gives the existing document, just as a second CreateRoot below gives the
    // existing root and ignores the new name.
    EXPECT_EQ(writer.CreateXmlDoc(), writer.CreateXmlDoc());
    CMsXmlNode* root = writer.CreateRoot(u"Root");
    ASSERT_TRUE(root);
    EXPECT_EQ(writer.CreateRoot(u"Other"), root);
    CMsXmlNode* a = root->AddChildNode(u"A");
    CMsXmlNode* b = a->AddChildNode(u"B");
    b->AddChildNode(u"C");
    a->AddTextNode(u"T", u"x < y & \"z\"");
    ASSERT_TRUE(writer.SaveDocument());
    // Each added element comes after a line break and a single tab, whatever its depth, and end
    // tags follow with no break. In text "<" and "&" are escaped, but quotes are not.
    EXPECT_EQ(
        ReadFile(path),
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<Root>\n\t<A>\n\t<B>\n\t<C/></B>\n\t<T>x &lt; y &amp; \"z\"</T></A></Root>\n"));

    CMsXmlReader reader(path);
    xmlDocPtr document = reader.GetXmlDoc(false);
    ASSERT_TRUE(document);
    CMsXmlNode readRoot(xmlDocGetRootElement(document), document);
    // From A to its first child B and on to the sibling T. This works only if the reader has
    // dropped the indentation in between.
    CMsXmlNode* t = readRoot.GetFirstChild()->GetFirstChild()->GetNextSibling();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetTextContent(), QStringLiteral("x < y & \"z\""));
}

TEST(MsXmlWriter, NamespacedRootIsCopiedAndGivenToChildren)
{
    TempFolder folder;
    const QString path = folder.QPath("ns.xml");
    CMsXmlWriter writer(path);
    writer.CreateXmlDoc();
    {
        // The string is overwritten and then destroyed before the document is used, so a root that
        // kept the pointer instead of a copy would show up as "#" characters or worse.
        std::u16string nameSpace = u"urn:example:ns";
        CMsXmlNode* root = writer.CreateRoot(u"PcGts", nameSpace.c_str(),
                                             u"http://www.w3.org/2001/XMLSchema-instance",
                                             u"urn:example:ns urn:example:ns/pagecontent.xsd");
        ASSERT_TRUE(root);
        nameSpace.assign(nameSpace.size(), u'#');
    }
    // The root exists already, so this only fetches it.
    CMsXmlNode* root = writer.CreateRoot(u"ignored");
    EXPECT_EQ(root->GetNameSpace(), QStringLiteral("urn:example:ns"));
    CMsXmlNode* page = root->AddChildNode(u"Page");
    // The child takes the namespace from its parent, and the saved file declares it just once, on
    // the root.
    EXPECT_EQ(page->GetNameSpace(), QStringLiteral("urn:example:ns"));
    page->AddChildNode(u"TextRegion");
    ASSERT_TRUE(writer.SaveDocument());
    EXPECT_EQ(
        ReadFile(path),
        QByteArray(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<PcGts xmlns=\"urn:example:ns\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xsi:schemaLocation=\"urn:example:ns urn:example:ns/pagecontent.xsd\">\n\t<Page>\n\t"
            "<TextRegion/></Page></PcGts>\n"));
}

TEST(MsXmlWriter, AttributesWhateverTheLocale)
{
    CommaLocale comma;
    // Stops here when no locale with a decimal comma could be set, since the test would then prove
    // nothing.
    ASSERT_TRUE(comma.IsSet());

    TempFolder folder;
    const QString path = folder.QPath("attributes.xml");
    CMsXmlWriter writer(path);
    writer.CreateXmlDoc();
    CMsXmlNode* root = writer.CreateRoot(u"R");
    root->AddAttribute(u"d", 0.1);
    root->AddAttribute(u"n", -1234.5);
    root->AddAttribute(u"i", 42);
    root->AddAttribute(u"b", true);
    root->AddAttribute(u"f", false);
    root->AddAttribute(u"s", u"Grüße \"<&>\"");
    // A second value for the same name replaces the first in its place: "i" is written as 7 but
    // still stands between "n" and "b".
    root->AddAttribute(u"i", 7);
    ASSERT_TRUE(writer.SaveDocument());
    EXPECT_EQ(
        ReadFile(path),
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R d=\"0.10000\" n=\"-1234.50000\" "
                   "i=\"7\" b=\"true\" f=\"false\" s=\"Grüße &quot;&lt;&amp;&gt;&quot;\"/>\n"));
}

// A real keeps five decimals when they read back as the same number (so files written before
// stay byte for byte); any other is written in full, without an exponent.
TEST(MsXmlWriter, RealsReadBackAsTheSameNumber)
{
    CommaLocale comma;
    ASSERT_TRUE(comma.IsSet());
    // With five decimals 0.98765 reads back unchanged and stays so, while 0.987654 would become
    // 0.98765, another number, and therefore gets its sixth digit. 1e-9 would even become zero.
    // 0.1 + 0.2 needs 17 decimals to differ from 0.3.
    const struct
    {
        double value;
        const char* text;
    } cases[] = {
        {0.5, "0.50000"},
        {0.98765, "0.98765"},
        {-0.0, "-0.00000"},
        {1e21, "1000000000000000000000.00000"},
        {0.987654, "0.987654"},
        {0.000004, "0.000004"},
        {1e-9, "0.000000001"},
        {0.1 + 0.2, "0.30000000000000004"},
        {12345.678901, "12345.678901"},
        {-2.000001, "-2.000001"},
    };
    TempFolder folder;
    const QString path = folder.QPath("reals.xml");
    for (const auto& c : cases) {
        CMsXmlWriter writer(path);
        writer.CreateXmlDoc();
        writer.CreateRoot(u"R")->AddAttribute(u"d", c.value);
        ASSERT_TRUE(writer.SaveDocument());
        EXPECT_EQ(ReadFile(path), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R d=\"")
                                      + c.text + "\"/>\n")
            << c.text;
        // The comparison is exact, without a tolerance. It takes -0.0 and 0.0 as equal, so the
        // sign of that case is covered only by the text above.
        EXPECT_EQ(CUniString(c.text).ToDouble(), c.value) << c.text;
    }
}

TEST(MsXmlWriter, DeleteChildNodeRemovesTheElement)
{
    TempFolder folder;
    const QString path = folder.QPath("delete.xml");
    CMsXmlWriter writer(path);
    writer.CreateXmlDoc();
    CMsXmlNode* root = writer.CreateRoot(u"R");
    root->AddChildNode(u"Keep");
    CMsXmlNode* gone = root->AddChildNode(u"Gone");
    gone->AddChildNode(u"Inner");
    root->DeleteChildNode(gone);
    // A node that belongs to no document. Passing it must change nothing.
    CMsXmlNode stranger;
    root->DeleteChildNode(&stranger);
    ASSERT_TRUE(writer.SaveDocument());
    // The indentation written before the deleted element stays behind, hence the break and tab
    // before the end tag of R.
    EXPECT_EQ(ReadFile(path),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R>\n\t<Keep/>\n\t</R>\n"));
}

// Elements made as the caller's wrappers write the same document as those the node keeps: in
// the root's namespace, each after its own indentation, and one taken out again leaves only its
// indentation (which joins the next one's).
TEST(MsXmlWriter, ElementsMadeAsValuesWriteTheSameDocument)
{
    TempFolder folder;
    const QString path = folder.QPath("values.xml");
    CMsXmlWriter writer(path);
    writer.CreateXmlDoc();
    CMsXmlNode* root = writer.CreateRoot(u"R", u"urn:example:ns",
                                         u"http://www.w3.org/2001/XMLSchema-instance", u"urn:x");
    ASSERT_TRUE(root);
    CMsXmlNode word = root->AddChildElement(u"Word");
    ASSERT_TRUE(word.GetNodeObject());
    word.AddAttribute(u"id", u"w1");
    CMsXmlNode gone = word.AddChildElement(u"Glyph");
    gone.AddChildElement(u"Coords").AddAttribute(u"points", u"1,2 3,4");
    word.DeleteChildElement(gone);
    // Deleting also clears the caller's wrapper, so that it does not go on pointing to a removed
    // element.
    EXPECT_FALSE(gone.GetNodeObject());
    CMsXmlNode stranger = root->AddChildElement(u"Other");
    // This element is a child of the root and not of Word, so the call must leave it alone; it is
    // still in the expected file.
    word.DeleteChildElement(stranger);
    CMsXmlNode kept = word.AddChildElement(u"Glyph");
    kept.AddChildElement(u"Unicode").AppendText(u"Grüße <&>");
    const std::u16string longText(70, u'x');
    kept.AddChildElement(u"PlainText").AppendText(CUniString(QString::fromStdU16String(longText)));
    // Appending an empty string adds nothing, and the element is written as a single empty tag.
    kept.AddChildElement(u"Empty").AppendText(CUniString());
    ASSERT_TRUE(writer.SaveDocument());
    // The two breaks with a tab after Word are the one left by the deleted Glyph and the one of
    // the Glyph that was kept.
    EXPECT_EQ(ReadFile(path),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<R xmlns=\"urn:example:ns\" "
                         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                         "xsi:schemaLocation=\"urn:x\">\n\t<Word id=\"w1\">\n\t\n\t<Glyph>\n\t"
                         "<Unicode>Grüße &lt;&amp;&gt;</Unicode>\n\t<PlainText>")
                  + QByteArray(70, 'x')
                  + QByteArray("</PlainText>\n\t<Empty/></Glyph></Word>\n\t<Other/></R>\n"));

    CMsXmlReader reader(path);
    xmlDocPtr document = reader.GetXmlDoc(false);
    ASSERT_TRUE(document);
    // Looks at the direct children of the root. They have no prefix, so they must have picked up
    // the default namespace when the file was read.
    for (xmlNodePtr element = xmlDocGetRootElement(document)->children; element;
         element = element->next) {
        if (element->type == XML_ELEMENT_NODE) {
            EXPECT_STREQ(reinterpret_cast<const char*>(element->ns->href), "urn:example:ns");
        }
    }
}

TEST(MsXmlWriter, FailedSaveIsReportedAndKeepsThePreviousFile)
{
    // Without CreateXmlDoc there is nothing to hold a root, so both calls have to fail, and
    // without a crash.
    CMsXmlWriter noDocument(QStringLiteral("/tmp/never-written.xml"));
    EXPECT_EQ(noDocument.CreateRoot(u"R"), nullptr);
    EXPECT_FALSE(noDocument.SaveDocument());

    TempFolder folder;
    // The folder does not exist and saving does not create it.
    CMsXmlWriter noFolder(folder.QPath("missing/folder/out.xml"));
    noFolder.CreateXmlDoc();
    noFolder.CreateRoot(u"R");
    EXPECT_FALSE(noFolder.SaveDocument());

    // A document smaller than a write buffer fails only at the last flush, a larger one already
    // on a write.
    for (const auto& [length, bytes] : {std::pair{2000, 1024}, std::pair{20000, 4096}}) {
        CMsXmlWriter writer(QString::fromStdString(folder.Write("previous.xml", "<old/>")));
        writer.CreateXmlDoc();
        CMsXmlNode* root = writer.CreateRoot(u"R");
        root->AddTextNode(u"Long", CUniString(QString(length, QLatin1Char('x'))));
        // Starts as true, so that the check below depends on what SaveDocument returns.
        bool saved = true;
        {
            // The limit covers the save alone and ends with this block, before the checks and
            // before the next round writes its own file. In both rounds it is smaller than the
            // text: 1024 bytes for 2000 characters, 4096 for 20000.
            FileSizeLimit limit(bytes);
            ASSERT_TRUE(limit.IsSet());
            saved = writer.SaveDocument();
        }
        EXPECT_FALSE(saved) << length;
        EXPECT_EQ(folder.Read("previous.xml"), QByteArray("<old/>")) << length;
        // Hidden files are listed too, so a temporary file left behind by the failed save would be
        // found.
        EXPECT_EQ(QDir(folder.QPath("")).entryList(QDir::Files | QDir::Hidden),
                  QStringList({"previous.xml"}))
            << length;
    }
}

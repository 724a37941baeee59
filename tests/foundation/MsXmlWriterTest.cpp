#include "foundation/MsXmlNode.h"
#include "foundation/MsXmlReader.h"
#include "foundation/MsXmlWriter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <clocale>
#include <csignal>
#include <string>
#include <sys/resource.h>

using namespace Ostrel;

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(MsXmlWriter, EveryElementOnItsOwnLineAfterOneTab)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tree.xml"));
    CMsXmlWriter writer(path);
    ASSERT_TRUE(writer.CreateXmlDoc());
    EXPECT_EQ(writer.CreateXmlDoc(), writer.CreateXmlDoc());
    CMsXmlNode* root = writer.CreateRoot(u"Root");
    ASSERT_TRUE(root);
    EXPECT_EQ(writer.CreateRoot(u"Other"), root);
    CMsXmlNode* a = root->AddChildNode(u"A");
    CMsXmlNode* b = a->AddChildNode(u"B");
    b->AddChildNode(u"C");
    a->AddTextNode(u"T", u"x < y & \"z\"");
    ASSERT_TRUE(writer.SaveDocument());
    EXPECT_EQ(ReadAll(path), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<Root>\n\t<A>\n\t<B>\n\t<C/></B>\n\t<T>x &lt; y &amp; \"z\"</T></A></Root>\n"));

    CMsXmlReader reader(path);
    xmlDocPtr document = reader.GetXmlDoc(false);
    ASSERT_TRUE(document);
    CMsXmlNode readRoot(xmlDocGetRootElement(document), document);
    CMsXmlNode* t = readRoot.GetFirstChild()->GetFirstChild()->GetNextSibling();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetTextContent(), QStringLiteral("x < y & \"z\""));
}

TEST(MsXmlWriter, NamespacedRootIsCopiedAndGivenToChildren)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ns.xml"));
    CMsXmlWriter writer(path);
    writer.CreateXmlDoc();
    {
        std::u16string nameSpace = u"urn:example:ns";
        CMsXmlNode* root = writer.CreateRoot(u"PcGts", nameSpace.c_str(), u"http://www.w3.org/2001/XMLSchema-instance",
                                             u"urn:example:ns urn:example:ns/pagecontent.xsd");
        ASSERT_TRUE(root);
        nameSpace.assign(nameSpace.size(), u'#');
    }
    CMsXmlNode* root = writer.CreateRoot(u"ignored");
    EXPECT_EQ(root->GetNameSpace(), QStringLiteral("urn:example:ns"));
    CMsXmlNode* page = root->AddChildNode(u"Page");
    EXPECT_EQ(page->GetNameSpace(), QStringLiteral("urn:example:ns"));
    page->AddChildNode(u"TextRegion");
    ASSERT_TRUE(writer.SaveDocument());
    EXPECT_EQ(ReadAll(path),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<PcGts xmlns=\"urn:example:ns\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                         "xsi:schemaLocation=\"urn:example:ns urn:example:ns/pagecontent.xsd\">\n\t<Page>\n\t"
                         "<TextRegion/></Page></PcGts>\n"));
}

TEST(MsXmlWriter, AttributesWhateverTheLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("attributes.xml"));
    CMsXmlWriter writer(path);
    writer.CreateXmlDoc();
    CMsXmlNode* root = writer.CreateRoot(u"R");
    root->AddAttribute(u"d", 0.1);
    root->AddAttribute(u"n", -1234.5);
    root->AddAttribute(u"i", 42);
    root->AddAttribute(u"b", true);
    root->AddAttribute(u"f", false);
    root->AddAttribute(u"s", u"Grüße \"<&>\"");
    root->AddAttribute(u"i", 7);
    ASSERT_TRUE(writer.SaveDocument());
    EXPECT_EQ(ReadAll(path), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R d=\"0.10000\" n=\"-1234.50000\" "
                                        "i=\"7\" b=\"true\" f=\"false\" s=\"Grüße &quot;&lt;&amp;&gt;&quot;\"/>\n"));
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(MsXmlWriter, DeleteChildNodeRemovesTheElement)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("delete.xml"));
    CMsXmlWriter writer(path);
    writer.CreateXmlDoc();
    CMsXmlNode* root = writer.CreateRoot(u"R");
    root->AddChildNode(u"Keep");
    CMsXmlNode* gone = root->AddChildNode(u"Gone");
    gone->AddChildNode(u"Inner");
    root->DeleteChildNode(gone);
    CMsXmlNode stranger;
    root->DeleteChildNode(&stranger);
    ASSERT_TRUE(writer.SaveDocument());
    EXPECT_EQ(ReadAll(path), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R>\n\t<Keep/>\n\t</R>\n"));
}

TEST(MsXmlWriter, FailedSaveIsReportedAndKeepsThePreviousFile)
{
    CMsXmlWriter noDocument(QStringLiteral("/tmp/never-written.xml"));
    EXPECT_EQ(noDocument.CreateRoot(u"R"), nullptr);
    EXPECT_FALSE(noDocument.SaveDocument());

    QTemporaryDir dir;
    CMsXmlWriter noFolder(dir.filePath(QStringLiteral("missing/folder/out.xml")));
    noFolder.CreateXmlDoc();
    noFolder.CreateRoot(u"R");
    EXPECT_FALSE(noFolder.SaveDocument());

    // A file-size limit makes the write fail part-way, whoever runs the test.
    const QString path = dir.filePath(QStringLiteral("previous.xml"));
    {
        QFile previous(path);
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write("<old/>");
    }
    CMsXmlWriter writer(path);
    writer.CreateXmlDoc();
    CMsXmlNode* root = writer.CreateRoot(u"R");
    root->AddTextNode(u"Long", CUniString(QString(20000, QLatin1Char('x'))));
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved4k = writer.SaveDocument();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(saved4k);
    EXPECT_EQ(ReadAll(path), QByteArray("<old/>"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"previous.xml"}));
}

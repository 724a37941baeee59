// Other PAGE tools recognise a file by its namespace: a file read in another host's namespace is
// saved in that host's namespace, with its scheme, the written version in the path and a schema
// location made from it; a 2013-07-15 file saved without an edit differs from the original in
// the time of its last change alone. A layout not read from PAGE takes the new-document host.

#include "CanonicalPage.h"
#include "LayoutDump.h"
#include "PageSaveCheck.h"

#include "foundation/PageNamespace.h"
#include "foundation/PageXmlValidatorProvider.h"
#include "layout/DocumentLayout.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"
#include "layoutfiles/MsXmlDocLayoutWriter.h"

#include "support/TempFolder.h"

#include <libxml/parser.h>

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Ostrel;

namespace {

// The trailing slash matters: the bare file name of a fixture is appended directly.
const QString FIDELITY = QStringLiteral(OSTREL_TEST_DATA_DIR "/layoutfiles/fidelity/");
// The host that the fixtures are written with and that each case replaces by its own.
const QString FIXTURE_HOST = QStringLiteral("http://schema.example.org");
const QString XSI = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// The strings stay empty when the XML does not parse or the root lacks the value, so a broken file
// shows up as a failed comparison with the expected text.
struct RootNames
{
    std::string nameSpace;
    std::string schemaLocation;
    std::string schemaLocationNamespace;
};

// The parsed tree is freed on return, so the values are copied into strings and no pointer into
// the tree leaves the function.
RootNames RootOf(const std::string& xml)
{
    // XML_PARSE_NONET keeps libxml2 from fetching anything over the network.
    XmlTrees::DocPtr document(
        xmlReadMemory(xml.data(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET));
    const xmlNodePtr root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    RootNames names;
    if (!root)
        return names;
    if (root->ns && root->ns->href)
        names.nameSpace = reinterpret_cast<const char*>(root->ns->href);
    // The attribute is found by its local name in whatever namespace it has. One case writes the
    // schema-instance namespace with https, and a search by the usual namespace would miss it.
    for (xmlAttrPtr attribute = root->properties; attribute; attribute = attribute->next)
        if (attribute->ns && xmlStrEqual(attribute->name, BAD_CAST "schemaLocation")) {
            names.schemaLocation = XmlTrees::Attribute(root, "schemaLocation");
            // This is the namespace the prefix is bound to, which tells whether the writer kept
            // the spelling of the file it read.
            names.schemaLocationNamespace = reinterpret_cast<const char*>(attribute->ns->href);
        }
    return names;
}

// The saved file of a layout.
std::string Save(CDocumentLayout* layout, const TestSupport::TempFolder& files)
{
    CMsXmlDocLayoutWriter writer(LayoutDump::Provider().GetLatestValidator());
    // The name is fixed, so a second save into the same folder replaces the first.
    const std::string path = files.Path("saved.xml");
    // The function returns a string, so it has to use EXPECT: the ASSERT macros of GoogleTest
    // return without a value and compile only in void functions.
    EXPECT_TRUE(writer.WriteDocLayout(layout, path.c_str(), true))
        << writer.GetErrorMsg().toStdString();
    // The check rewrites the namespace in a copy beside the file, so the text read below still has
    // the host that the writer gave it.
    EXPECT_EQ(PageSaveCheck::XmllintErrors(path), "");
    return files.Read("saved.xml").toStdString();
}

} // namespace

TEST(PageNamespaceSave, AFileIsSavedInTheNamespaceOfItsHost)
{
    // Hosts vary in scheme and port, and fixtures in version. The last column is null where the
    // usual schema-instance namespace stays.
    const struct
    {
        const char* fixture;
        const char* host;
        const char* schemaInstance; // the namespace of "xsi:schemaLocation" in the file
    } cases[] = {
        {"page-2013-07-15.xml", "https://schema.example.net", nullptr},
        {"page-2013-07-15.xml", "http://ocr.example.com:8080",
         "https://www.w3.org/2001/XMLSchema-instance"},
        {"page-2013-07-15.xml", "http://schema.example.org", nullptr},
        {"page-2010-03-19.xml", "http://gt.example.org", nullptr},
        {"page-2010-03-19.xml", "https://archive.example.net", nullptr},
        {"page-2019-07-15.xml", "https://pipeline.example.com", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " " + c.host);
        // The name "page-2013-07-15.xml" has five characters before the version, which is ten
        // long, so mid(5, 10) gives "2013-07-15".
        const QString version = QString::fromLatin1(c.fixture).mid(5, 10);
        QString xml = QString::fromUtf8(TestSupport::ReadFile(FIDELITY + QLatin1String(c.fixture)));
        // If the fixture did not hold this text, the replacement below would change nothing and
        // the case would not test its host.
        ASSERT_TRUE(xml.contains(FIXTURE_HOST + QStringLiteral("/PAGE/")));
        xml.replace(FIXTURE_HOST + QStringLiteral("/PAGE/"), QLatin1String(c.host) + QStringLiteral("/PAGE/"));
        const QString schemaInstance = c.schemaInstance ? QLatin1String(c.schemaInstance) : XSI;
        // Where the case names no namespace this replaces XSI by itself and changes nothing.
        xml.replace(XSI, schemaInstance);
        TestSupport::TempFolder files;
        // The comparisons below use this rewritten text, which is what the reader gets, and not
        // the fixture on disk.
        const std::string original = xml.toStdString();
        const std::string path = files.Write("page.xml", original);
        CMsXmlDocLayoutReader reader(&LayoutDump::Provider());
        std::unique_ptr<CDocumentLayout> layout(reader.ReadDocLayout(path.c_str()));
        ASSERT_NE(layout, nullptr)
            << reader.GetMessages().GetMessagesText(CMessage::TYPE_ERROR).toStdString();

        const std::string saved = Save(layout.get(), files);
        // The path has 2013-07-15 for the 2010 and 2019 fixtures too: a save changes the version
        // but keeps the host.
        const std::string nameSpace = std::string(c.host) + "/PAGE/gts/pagecontent/2013-07-15";
        const RootNames root = RootOf(saved);
        EXPECT_EQ(root.nameSpace, nameSpace);
        // The value is a pair, the namespace and the address of its schema, with one space between
        // them.
        EXPECT_EQ(root.schemaLocation, nameSpace + " " + nameSpace + "/pagecontent.xsd");
        EXPECT_EQ(root.schemaLocationNamespace, schemaInstance.toStdString());
        // Whole contents can be compared only where the version read is also the version written.
        // For the others the test checks that the original really was in its own version's
        // namespace under the host of the case.
        if (version == QLatin1String("2013-07-15")) {
            EXPECT_EQ(root.schemaLocation, RootOf(original).schemaLocation);
            EXPECT_EQ(CanonicalPage::Text(CanonicalPage::FromXml(saved)),
                      CanonicalPage::Text(CanonicalPage::FromXml(original)));
        } else {
            EXPECT_EQ(RootOf(original).nameSpace,
                      std::string(c.host) + "/PAGE/gts/pagecontent/" + version.toStdString());
        }

        // Read back, the saved file keeps its host through the next save.
        std::unique_ptr<CDocumentLayout> again(reader.ReadDocLayout(files.Path("saved.xml").c_str()));
        ASSERT_NE(again, nullptr);
        // The host is held with its scheme and port and without the path, in the same form as the
        // case gives it.
        EXPECT_EQ(again->GetNamespaceHost().toStdString(), c.host);
    }
}

TEST(PageNamespaceSave, ALayoutNotReadFromPageTakesTheNewDocumentHost)
{
    TestSupport::TempFolder files;
    // The cases show the precedence: the configured host wins over the last one read, and the
    // built-in host is used when both are empty.
    const struct
    {
        const char* configured;
        const char* lastRead;
        // A std::string and not a literal, since the built-in host is asked for when the test
        // runs.
        std::string host;
    } cases[] = {
        {"", "", CPageNamespace::GetBuiltInHost().toStdString()},
        {"", "https://last.example.org", "https://last.example.org"},
        {"https://site.example.org", "https://last.example.org", "https://site.example.org"},
    };
    for (const auto& c : cases) {
        // Both hosts are static state shared by the whole process, so each case sets both and does
        // not depend on the case before it.
        CPageNamespace::SetConfiguredHost(CUniString(c.configured));
        CPageNamespace::SetLastReadHost(CUniString(c.lastRead));
        CDocumentLayout layout;
        const std::string nameSpace = c.host + "/PAGE/gts/pagecontent/2013-07-15";
        EXPECT_EQ(RootOf(Save(&layout, files)).nameSpace, nameSpace) << c.configured << c.lastRead;
        // A layout read from PAGE keeps its own host whatever the new documents take.
        layout.SetNamespaceHost(CUniString("http://own.example.net"));
        EXPECT_EQ(RootOf(Save(&layout, files)).nameSpace,
                  "http://own.example.net/PAGE/gts/pagecontent/2013-07-15");
    }
    // Clears the shared state for tests that run later in this process. The checks in the loop are
    // EXPECTs, so a failed one does not return before these lines.
    CPageNamespace::SetConfiguredHost(CUniString());
    CPageNamespace::SetLastReadHost(CUniString());
}

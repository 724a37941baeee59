/*
 * Checks the page validator against libxml2. For each test page, the library validates one parse
 * against the full schema, CMsXmlValidator validates a second parse of the same text, and the two
 * verdicts or first messages must be identical. The other test feeds CIdentityConstraints::Read
 * small schemas put together from text pieces and checks which ones it accepts, ending with the
 * real page schema.
 */
#include "foundation/IdentityConstraints.h"
#include "foundation/MsXmlValidator.h"
#include "platform/XmlLibrary.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <QFileInfo>
#include <QString>

#include <memory>
#include <string>

using namespace Ostrel;

namespace {

const QString SCHEMA = QStringLiteral(OSTREL_PROGRAM_DIR "/schema/2013-07-15/pagecontent.xsd");
const char NAMESPACE[] = "http://schema.quillora.org/PAGE/gts/pagecontent/2013-07-15";

struct CDocumentFree
{
    void operator()(xmlDocPtr document) const { xmlFreeDoc(document); }
};
using CDocument = std::unique_ptr<xmlDoc, CDocumentFree>;

CDocument Parse(const std::string& text)
{
    // Text that is not well formed gives a null document, so callers assert the result. The flags
    // keep the parser off the network and its reports off the error stream.
    CXmlLibrary::Init();
    return CDocument(xmlReadMemory(text.data(), int(text.size()), "page.xml", nullptr,
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

// A page with a reading order group, two regions and the attributes a case adds.
std::string Page(const std::string& group, const std::string& reference, const std::string& coords,
                 const std::string& secondId = "r2")
{
    // The arguments go in unescaped: group and coords are whole attributes such as region="r2",
    // while reference and secondId are bare values. The prefix q is bound on the root for the case
    // that needs it. Line breaks matter, because the line number is part of the compared message.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PcGts xmlns=\"") + NAMESPACE
           + "\" xmlns:q=\"urn:q\" pcGtsId=\"pg\">\n<Metadata><Creator/>"
             "<Created>2020-01-01T00:00:00</Created><LastChange>2020-01-01T00:00:00</LastChange>"
             "</Metadata>\n<Page imageFilename=\"a.png\" imageWidth=\"100\" imageHeight=\"100\">\n"
             "<ReadingOrder><OrderedGroup id=\"g1\" caption=\"x\" "
           + group + "><RegionRefIndexed index=\"0\" regionRef=\"" + reference
           + "\"/></OrderedGroup></ReadingOrder>\n<TextRegion id=\"r1\"><Coords points=\"1,1 5,1 "
             "5,5\" "
           + coords + "/></TextRegion>\n<TextRegion id=\"" + secondId
           + "\"><Coords points=\"1,1 5,1 5,5\"/></TextRegion>\n</Page></PcGts>\n";
}

void KeepFirst(void* data, xmlErrorPtr error)
{
    // Called by libxml2 for each error. The text doubles as the flag for the first one: once
    // written it holds at least the line part and is not empty again. Its layout must match that
    // of CMsXmlValidator::GetErrorMsg, as the two are compared character by character.
    auto* first = static_cast<QString*>(data);
    if (first->isEmpty() && error)
        *first = QString::fromUtf8(error->message ? error->message : "").trimmed()
                 + QStringLiteral("\nLine: %1").arg(error->line);
}

// The verdict and first message of the XML library checking the whole schema itself.
QString WholeSchemaVerdict(xmlDocPtr document)
{
    CXmlLibrary::Init();
    // Parsed on the first call and kept for the whole run, so the cases share one schema. The
    // folder scope lasts until the parse is done.
    static xmlSchemaPtr schema = [] {
        const CXmlLibrary::CSchemaFolderScope scope(QFileInfo(SCHEMA).absolutePath());
        xmlSchemaParserCtxtPtr context = xmlSchemaNewParserCtxt(SCHEMA.toUtf8().constData());
        xmlSchemaPtr parsed = xmlSchemaParse(context);
        xmlSchemaFreeParserCtxt(context);
        return parsed;
    }();
    QString first;
    xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(context, KeepFirst, &first);
    const int result = xmlSchemaValidateDoc(context, document);
    xmlSchemaFreeValidCtxt(context);
    // The result is 0 for a valid document. A failure without any report gives an empty text,
    // which cannot be taken for valid.
    return result == 0 ? QStringLiteral("valid") : first;
}

} // namespace

TEST(IdentityConstraints, TheValidatorGivesTheWholeSchemasVerdictAndMessage)
{
    struct Case
    {
        const char* what;
        std::string page;
    };
    const Case cases[] = {
        {"a reference to a region", Page("", "r1", "")},
        {"a reference to the page's own id", Page("", "pg", "")},
        {"a reference with white space around it", Page("", " r1 ", "")},
        {"a group standing for a region", Page("region=\"r2\"", "r1", "")},
        {"a reference to nothing", Page("", "r9", "")},
        {"a group standing for nothing", Page("region=\"r9\"", "r1", "")},
        {"an undeclared reference to nothing", Page("", "r1", "regionRef=\"zz\"")},
        {"an undeclared id repeating one", Page("", "r1", "id=\"r1\"")},
        {"a reference to an undeclared id", Page("", "zz", "id=\"zz\"")},
        {"a reference to an id of another namespace", Page("", "zz", "q:id=\"zz\"")},
        {"a reference to an xml:id", Page("", "zz", "xml:id=\"zz\"")},
        {"a repeated region id", Page("", "r1", "", "r1")},
        {"a reference to nothing and a broken element",
         [] {
             // Two errors in one page: as just the first message is compared, this fixes which of
             // them is reported first.
             std::string page = Page("", "r9", "");
             return page.insert(page.find("<TextRegion id=\"r2"), "<Broken/>");
         }()},
    };
    CMsXmlValidator validator(SCHEMA.toStdU16String().c_str(), nullptr, nullptr);
    ASSERT_TRUE(validator.HasSchema());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDocument document = Parse(c.page);
        ASSERT_TRUE(document);
        const QString expected = WholeSchemaVerdict(document.get());
        // Parsed again so that nothing the first validation leaves in the tree, such as registered
        // ids, can affect the second.
        CDocument again = Parse(c.page);
        const int result = validator.validate(again.get());
        EXPECT_EQ(result == 0 ? std::string("valid") : validator.GetErrorMsg().toStdString(),
                  expected.toStdString());
    }
}

TEST(IdentityConstraints, OnlyConstraintsOfTheKindCheckedApartAreRead)
{
    const std::string head = "<?xml version=\"1.0\"?><xs:schema "
                             "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:p=\"urn:p\" "
                             "targetNamespace=\"urn:p\"><xs:element name=\"Root\">";
    // Closes Root and opens type T, which tail closes. Constraints therefore go between head and
    // types, inside Root, and further attributes or content between types and tail.
    const std::string types = "</xs:element><xs:complexType name=\"T\"><xs:attribute name=\"id\" "
                              "type=\"xs:ID\"/><xs:attribute name=\"ref\" type=\"xs:IDREF\"/>";
    const std::string tail = "</xs:complexType></xs:schema>";
    const std::string unique = "<xs:unique name=\"Ids\"><xs:selector xpath=\". | .//p:*\"/>"
                               "<xs:field xpath=\"@id\"/></xs:unique>";
    const std::string keyref = "<xs:keyref name=\"Refs\" refer=\"p:Ids\"><xs:selector "
                               "xpath=\".//p:*\"/><xs:field xpath=\"@ref\"/></xs:keyref>";
    struct Case
    {
        const char* what;
        std::string schema;
        bool read;
    };
    // Where type U declares id as a string, T still has its xs:ID attribute, so one such
    // declaration is enough for a refusal. In the last case T refers to Root, so Root could also
    // occur below the top of a document.
    const Case cases[] = {
        {"ids and references", head + unique + keyref + types + tail, true},
        {"no constraints", head + types + tail, false},
        {"a key",
         head
             + "<xs:key name=\"Ids\"><xs:selector xpath=\".//p:*\"/><xs:field "
               "xpath=\"@id\"/></xs:key>"
             + types + tail,
         false},
        {"another path",
         head
             + "<xs:unique name=\"Ids\"><xs:selector xpath=\"p:A/p:B\"/>"
               "<xs:field xpath=\"@id\"/></xs:unique>"
             + types + tail,
         false},
        {"an element as field",
         head
             + "<xs:unique name=\"Ids\"><xs:selector xpath=\".//p:*\"/>"
               "<xs:field xpath=\"p:Id\"/></xs:unique>"
             + types + tail,
         false},
        {"an id that is no ID",
         head + unique + types
             + "</xs:complexType><xs:complexType name=\"U\"><xs:attribute "
               "name=\"id\" type=\"xs:string\"/>"
             + tail,
         false},
        {"a constrained element used elsewhere",
         head + unique + types + "<xs:sequence><xs:element ref=\"p:Root\"/></xs:sequence>" + tail,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDocument schema = Parse(c.schema);
        ASSERT_TRUE(schema);
        EXPECT_EQ(CIdentityConstraints::Read(schema.get()) != nullptr, c.read);
    }
    CDocument program = [] {
        CXmlLibrary::Init();
        const CXmlLibrary::CSchemaFolderScope scope(QFileInfo(SCHEMA).absolutePath());
        return CDocument(xmlReadFile(SCHEMA.toUtf8().constData(), nullptr, XML_PARSE_NONET));
    }();
    ASSERT_TRUE(program);
    // The first test compares results and cannot tell how the validator reached them; this shows
    // that Read accepts the page schema itself.
    EXPECT_NE(CIdentityConstraints::Read(program.get()), nullptr)
        << "the page schema's ids and references are checked apart";
}

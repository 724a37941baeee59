/*
 * Runs CMsXmlValidator on schemas and documents from the test data folder. The constructor loads
 * the schema and HasSchema tells whether that worked; validate then returns 0 for a document that
 * passes and another value for one that does not, with the reason in GetErrorMsg. The same object
 * also answers questions about the types, the enumerated values and the documentation in the
 * schema. The last tests share one validator between threads and make the allocations of the
 * schema compile fail one by one.
 */
#include "foundation/MsXmlReader.h"
#include "foundation/MsXmlValidator.h"
#include "platform/XmlLibrary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <new>
#include <thread>
#include <vector>

using namespace Ostrel;

namespace {

const QString DATA = QStringLiteral(OSTREL_TEST_DATA_DIR "/xml/");
const char16_t LATEST_NAMESPACE[] = u"http://schema.quillora.org/PAGE/gts/pagecontent/2013-07-15";

std::u16string Path(const char* name)
{
    return (DATA + QString::fromLatin1(name)).toStdU16String();
}

// Returned by value, so the tests that pass c_str() of the result directly give the constructor a
// pointer that is good only until the end of that statement.
std::u16string LatestSchema()
{
    return Path("program/schema/2013-07-15/pagecontent.xsd");
}

} // namespace

TEST(MsXmlValidator, ValidatesValidInvalidAndForeignHostDocuments)
{
    CMsXmlValidator validator(LatestSchema().c_str(), LATEST_NAMESPACE, nullptr);
    ASSERT_TRUE(validator.HasSchema()) << "the include beside the schema must load";
    struct Case
    {
        const char* file;
        bool valid;
    };
    // Each foreign-host document has an invalid twin, which shows that such a document is really
    // validated and not just waved through. A foreign path is refused.
    const Case cases[] = {
        {"page-valid.xml", true},         {"page-invalid.xml", false},
        {"page-foreign-host.xml", true},  {"page-foreign-host-invalid.xml", false},
        {"page-foreign-path.xml", false}, {"page-2010-03-19.xml", false},
    };
    for (const Case& c : cases) {
        CMsXmlReader reader(DATA + QString::fromLatin1(c.file));
        xmlDocPtr document = reader.GetXmlDoc(false);
        ASSERT_TRUE(document) << c.file;
        // The document is written out before and after validation and the bytes are compared, so a
        // change made to the tree for validation and not undone would show. Both buffers are
        // allocated by libxml2 and must go back through xmlFree.
        xmlChar* before = nullptr;
        int beforeLength = 0;
        xmlDocDumpMemory(document, &before, &beforeLength);

        // A marker for the error text. A document that passes leaves the earlier message in place,
        // so callers must go by the result and not by whether a message is there; a failure
        // replaces it.
        validator.SetErrorMsg(CUniString("stale"));
        const int result = validator.validate(document);
        EXPECT_EQ(result == 0, c.valid) << c.file;
        if (c.valid)
            EXPECT_EQ(validator.GetErrorMsg(), QStringLiteral("stale")) << c.file;
        else
            EXPECT_NE(validator.GetErrorMsg(), QStringLiteral("stale")) << c.file;

        xmlChar* after = nullptr;
        int afterLength = 0;
        xmlDocDumpMemory(document, &after, &afterLength);
        EXPECT_EQ(QByteArray(reinterpret_cast<char*>(before), beforeLength),
                  QByteArray(reinterpret_cast<char*>(after), afterLength))
            << c.file << ": validation must leave the document as read";
        xmlFree(before);
        xmlFree(after);
    }
}

TEST(MsXmlValidator, ErrorNamesTheViolationAndItsLine)
{
    CMsXmlValidator validator(LatestSchema().c_str(), LATEST_NAMESPACE, nullptr);
    CMsXmlReader reader(DATA + QStringLiteral("page-invalid.xml"));
    EXPECT_EQ(validator.validate(reader.GetXmlDoc(false)), CMsXmlValidator::INVALID);
    const CUniString error = validator.GetErrorMsg();
    EXPECT_TRUE(error.contains(QLatin1String("footnote"))) << error.toStdString();
    // The line closes the message, in the same "Line: n" form that the reader uses.
    EXPECT_TRUE(error.endsWith(QLatin1String("\nLine: 5"))) << error.toStdString();
}

TEST(MsXmlValidator, NullDocumentFailsAndClearsTheError)
{
    CMsXmlValidator validator(LatestSchema().c_str(), LATEST_NAMESPACE, nullptr);
    validator.SetErrorMsg(CUniString("previous failure"));
    // A null document counts as a failure but brings no message of its own: the earlier text is
    // emptied, whereas a valid document leaves it as it was.
    EXPECT_NE(validator.validate(nullptr), 0);
    EXPECT_EQ(validator.GetErrorMsg(), QString());
}

TEST(MsXmlValidator, WithoutSchemaDocumentsPassUnvalidated)
{
    // An invalid document on purpose: its passing shows that nothing was checked. The reader keeps
    // it, so the same document serves every round of the loop.
    CMsXmlReader reader(DATA + QStringLiteral("page-invalid.xml"));
    // The table below holds raw pointers into these strings, so they need names and must live as
    // long as the table.
    const std::u16string wrongNamespace = u"urn:not-the-target";
    const std::u16string missing = Path("program/schema/missing.xsd");
    const std::u16string escaping = Path("escape/inner/escaping.xsd");
    const std::u16string remote = Path("escape/inner/remote.xsd");
    const std::u16string latest = LatestSchema();
    struct Case
    {
        const char16_t* schema;
        const char16_t* nameSpace;
    };
    // A missing file, no path at all, a target namespace other than the expected one and a
    // forbidden include all end the same way: no schema, and every document accepted. Callers who
    // need to know the difference must ask HasSchema.
    const Case cases[] = {
        {missing.c_str(), nullptr},  {nullptr, nullptr}, {latest.c_str(), wrongNamespace.c_str()},
        {escaping.c_str(), nullptr}, // includes a file outside its folder
        {remote.c_str(), nullptr},   // includes a file from the network
    };
    for (const Case& c : cases) {
        CMsXmlValidator validator(c.schema, c.nameSpace, nullptr);
        EXPECT_FALSE(validator.HasSchema());
        EXPECT_EQ(validator.validate(reader.GetXmlDoc(false)), 0);
    }
}

TEST(MsXmlValidator, TypeMapsFromTheSchema)
{
    CMsXmlValidator validator(LatestSchema().c_str(), LATEST_NAMESPACE, nullptr);
    struct Case
    {
        const char* type;
        const char* attribute;
        const char* result;
    };
    // GetType takes the name of a type and of an attribute or element in it. An empty result means
    // that nothing was found, as for "id", which the type only inherits. An unknown type gives an
    // empty result even for PlainText, which is "string" under TextRegionType.
    const Case cases[] = {
        {"TextRegionType", "type", "TextTypeSimpleType"}, // "pc:" removed
        {"TextRegionType", "leading", "int"},             // no prefix: unchanged
        {"TextRegionType", "TextEquiv", "TextEquivType"}, // element of a sequence in an extension
        {"PcGtsType", "pcGtsId", "ID"},
        {"PageType", "TextRegion", "TextRegionType"}, // declared after a comment
        {"TextRegionType", "id", ""},                 // inherited: the base is not followed
        {"TextRegionType", "PlainText", "string"},
        {"TextRegionType", "UnicodeText", "string"},
        {"PageType", "Unicode", "string"},
        {"TextEquivType", "Unicode", ""}, // declared in the included file only
        {"UnknownType", "PlainText", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(validator.GetType(CUniString(c.type), CUniString(c.attribute)),
                  QString::fromLatin1(c.result))
            << c.type << "::" << c.attribute;

    // The two maps are inverse to each other. Numbering starts at 0 and is not alphabetical:
    // "paragraph" is 0 and "caption" 2. An unknown type gives a null pointer and not an empty map,
    // so the result must be tested before use.
    std::map<int, CUniString>* byIndex =
        validator.GetSimpleTypeValuesByIndex(CUniString("TextTypeSimpleType"));
    std::map<CUniString, int>* byName =
        validator.GetSimpleTypeValuesByName(CUniString("TextTypeSimpleType"));
    ASSERT_TRUE(byIndex);
    ASSERT_TRUE(byName);
    EXPECT_EQ(*byIndex,
              (std::map<int, CUniString>{{0, "paragraph"}, {1, "heading"}, {2, "caption"}}));
    EXPECT_EQ(*byName,
              (std::map<CUniString, int>{{"paragraph", 0}, {"heading", 1}, {"caption", 2}}));
    EXPECT_EQ(validator.GetSimpleTypeValuesByIndex(CUniString("NoSuchType")), nullptr);
    EXPECT_EQ(validator.GetSimpleTypeValuesByName(CUniString("NoSuchType")), nullptr);
}

TEST(MsXmlValidator, DocumentationReplacesTheSharedMapUnderItsLock)
{
    // The validator works on the caller's map and lock, so both are declared first and outlive it.
    // The old entry must be gone after construction: the map is replaced, not added to.
    std::map<CUniString, CUniString> documentation{{"Stale::entry", "from before"}};
    CCriticalSection lock;
    CMsXmlValidator validator(LatestSchema().c_str(), LATEST_NAMESPACE, &documentation, &lock);
    EXPECT_EQ(validator.GetDocumentationMap(), &documentation);
    // Keys have the form "type::attribute", and documentation of several lines is joined with
    // "\r\n".
    EXPECT_EQ(documentation,
              (std::map<CUniString, CUniString>{
                  {"TextRegionType::type", "The role of the text on the page."},
                  {"TextRegionType::leading",
                   "Distance between lines, in pixels.\r\nMeasured from baseline to baseline."}}));
    CUniString type("TextRegionType");
    CUniString attribute("type");
    EXPECT_EQ(validator.GetDocumentation(type, attribute),
              QStringLiteral("The role of the text on the page."));
    CUniString absent("id");
    EXPECT_EQ(validator.GetDocumentation(type, absent), QString());

    // Without a map no documentation is kept. A lookup then gives an empty string, the same answer
    // as for an attribute without documentation.
    CMsXmlValidator undocumented(LatestSchema().c_str(), LATEST_NAMESPACE, nullptr);
    EXPECT_EQ(undocumented.GetDocumentation(type, attribute), QString());
    EXPECT_EQ(undocumented.GetDocumentationMap(), nullptr);
}

TEST(MsXmlValidator, ValidatesFromSeveralThreads)
{
    CMsXmlValidator validator(LatestSchema().c_str(), LATEST_NAMESPACE, nullptr);
    std::vector<std::thread> threads;
    // One slot for each thread, so the counters need no lock. They are read only after the joins
    // below.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        // The index is captured by value, since the loop changes it while the threads run. The
        // validator is shared by reference, whereas the readers and their documents belong to one
        // thread and one round.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                CMsXmlReader valid(DATA + QStringLiteral("page-valid.xml"));
                CMsXmlReader invalid(DATA + QStringLiteral("page-invalid.xml"));
                if (validator.validate(valid.GetXmlDoc(false)) != 0
                    || validator.validate(invalid.GetXmlDoc(false)) == 0)
                    ++failures[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

// The XML library's schema compiler reads freed or half-made tables after one of its own
// allocations fails. Failing each allocation of the compile in turn, on a schema with identity
// constraints (compiled twice: without them at construction, whole for the first document that
// may break them): every failure is reported as one of memory, none crashes or leaves a schema
// that lets documents through, and the validator works afterwards.
TEST(MsXmlValidator, EachFailedAllocationOfTheSchemaCompileIsReported)
{
    const std::u16string schema = Path("constrained/schema.xsd");
    const char16_t nameSpace[] = u"urn:constrained";
    // Switches the failures off when the test ends, also when an ASSERT leaves it early; otherwise
    // an armed failure could hit a later test.
    struct CNoFailure
    {
        ~CNoFailure() { CXmlLibrary::CReserveScope::FailAllocationForTests(0); }
    } noFailureAfter;

    std::uint64_t failing = 1;
    // Arms the first allocation, then the second and so on, with a new validator each time. If
    // construction needed 500 allocations, rounds 1 to 500 would end in bad_alloc and round 501
    // would get through and leave the loop. A constructor that swallowed the failure and went on
    // without a schema would be caught by the HasSchema check.
    for (;; ++failing) {
        CXmlLibrary::CReserveScope::FailAllocationForTests(failing);
        try {
            CMsXmlValidator validator(schema.c_str(), nameSpace, nullptr);
            EXPECT_TRUE(validator.HasSchema()) << "allocation " << failing;
            break;
        } catch (const std::bad_alloc&) {
        }
    }
    // Guards against a loop that ends at once because the failures never reached the compile.
    EXPECT_GT(failing, 100u) << "the compile's allocations were failed in turn";

    CXmlLibrary::CReserveScope::FailAllocationForTests(0);
    CMsXmlValidator validator(schema.c_str(), nameSpace, nullptr);
    // The items define the keys "a" and "b". A link to "a" resolves, while one to "x" breaks only
    // the identity constraint, so this document tells the whole schema from the one compiled
    // without constraints.
    const std::string root = "<Root xmlns=\"urn:constrained\"><Item id=\"a\"/><Item id=\"b\"/>";
    const std::string valid = root + "<Link ref=\"a\"/></Root>";
    const std::string invalid = root + "<Link ref=\"x\"/></Root>";
    // Parsed while no failure is armed, so that those below strike in validation alone. The
    // documents come straight from libxml2 and are freed at the end of the test.
    xmlDocPtr validDocument =
        xmlReadMemory(valid.data(), int(valid.size()), "valid.xml", nullptr, 0);
    xmlDocPtr invalidDocument =
        xmlReadMemory(invalid.data(), int(invalid.size()), "invalid.xml", nullptr, 0);
    ASSERT_TRUE(validDocument && invalidDocument);
    // Starts at this value so that the loop is entered. The same validator is used in every round:
    // after a failed compile it has to be able to try again.
    int result = CMsXmlValidator::OUT_OF_MEMORY;
    for (failing = 1; result == CMsXmlValidator::OUT_OF_MEMORY; ++failing) {
        CXmlLibrary::CReserveScope::FailAllocationForTests(failing);
        result = validator.validate(invalidDocument);
        if (result == CMsXmlValidator::OUT_OF_MEMORY)
            EXPECT_EQ(validator.GetErrorMsg(),
                      QStringLiteral("There is not enough memory to validate it."));
    }
    EXPECT_GT(failing, 100u) << "the whole schema's compile was failed in turn";
    CXmlLibrary::CReserveScope::FailAllocationForTests(0);
    // With the failures off, the validator that went through all of them must still tell the two
    // documents apart.
    EXPECT_EQ(validator.validate(invalidDocument), CMsXmlValidator::INVALID);
    EXPECT_EQ(validator.validate(validDocument), 0);
    xmlFreeDoc(validDocument);
    xmlFreeDoc(invalidDocument);
}

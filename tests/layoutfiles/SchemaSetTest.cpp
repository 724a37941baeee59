// The schema files below the program folder: every fixture under tests/data/schema/<folder>/ is
// validated with libxml2 against the schema of its folder; "valid-*" files must pass and
// "invalid-*" files must fail. The PAGE schemas are also walked the way the schema validator
// reads them, to pin down the attribute types, value lists and documentation the dialogs use.

#include "platform/XmlLibrary.h"

#include "layoutfiles/XmlTrees.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using XmlTrees::Attribute;
using XmlTrees::DocPtr;

// Compiles the listed schemas with libxml2 and validates the fixtures of each folder, then reads
// the PAGE schemas as plain XML and checks what they declare. AllFixtures turns the folders into
// test parameters, and the parameterised test goes from CompileSchema through ReadXml to a
// validation context. The type and documentation tests use ReadMaps, which walks a schema tree
// into SchemaMaps with the help of Named and CollectComplexType. Files are loaded under a grant
// from GrantFolderOf, which has to be held until libxml2 has finished reading.
const fs::path kSchemaDir = fs::path(OSTREL_PROGRAM_DIR) / "schema";
const fs::path kFixtureDir = fs::path(OSTREL_TEST_DATA_DIR) / "schema";

// Fixture folder -> schema file below the program folder's "schema/".
const std::map<std::string, std::string> kSchemaOfFolder = {
    {"2009-03-16", "2009-03-16/pagecontent.xsd"},
    {"2010-01-12", "2010-01-12/pagecontent.xsd"},
    {"2010-03-19", "2010-03-19/pagecontent.xsd"},
    {"2013-07-15", "2013-07-15/pagecontent.xsd"},
    {"alto-1-4", "ALTO/alto-1-4.xsd"},
    {"alto-v2", "ALTO/alto-v2.0.xsd"},
};

// Kept apart from the folder map because the ALTO schemas don't take part in the PAGE checks. A
// new PAGE version has to be entered in both.
const std::vector<std::string> kPageVersions = {"2009-03-16", "2010-01-12", "2010-03-19",
                                                "2013-07-15"};

// libxml2 objects must be released by their own free functions, not by delete; these deleters let
// unique_ptr do so on every return path, including a failed ASSERT.
struct SchemaParserDeleter
{
    void operator()(xmlSchemaParserCtxtPtr p) const { xmlSchemaFreeParserCtxt(p); }
};
struct SchemaDeleter
{
    void operator()(xmlSchemaPtr p) const { xmlSchemaFree(p); }
};
struct ValidCtxtDeleter
{
    void operator()(xmlSchemaValidCtxtPtr p) const { xmlSchemaFreeValidCtxt(p); }
};

// Error callback for schema parsing and validation. The user data must be the std::string
// registered with it, and that string has to outlive the parse or validation. Messages are
// appended, so a run with several errors reports them all; an error without text is skipped
// because appending a null pointer is undefined.
void CollectError(void* userData, xmlErrorPtr error)
{
    auto* messages = static_cast<std::string*>(userData);
    if (error && error->message)
        *messages += error->message;
}

// The project's XML set-up refuses every file load outside a granted folder, whether or not
// another test in this process has already made it: grant the folder of the file at hand.
Ostrel::CXmlLibrary::CSchemaFolderScope GrantFolderOf(const fs::path& file)
{
    Ostrel::CXmlLibrary::Init();
    return Ostrel::CXmlLibrary::CSchemaFolderScope(
        QString::fromStdString(file.parent_path().string()));
}

// A compiled schema, or null with the reason in `messages`.
std::unique_ptr<xmlSchema, SchemaDeleter> CompileSchema(const fs::path& file, std::string& messages)
{
    // Held in a named local because the schema file is loaded by xmlSchemaParse at the end, not
    // when the parser context is made. A discarded temporary would be destroyed before that load.
    const auto granted = GrantFolderOf(file);
    std::unique_ptr<xmlSchemaParserCtxt, SchemaParserDeleter> parser(
        xmlSchemaNewParserCtxt(file.c_str()));
    if (!parser) {
        messages = "cannot open " + file.string();
        return nullptr;
    }
    // Must come before the parse, or the reasons for a failed compile would not reach the caller's
    // string.
    xmlSchemaSetParserStructuredErrors(parser.get(), &CollectError, &messages);
    return std::unique_ptr<xmlSchema, SchemaDeleter>(xmlSchemaParse(parser.get()));
}

// Gives null if the file can't be loaded or is not well-formed; the parser prints nothing itself,
// so the caller has to report it. Network access is off, which keeps the tests independent of
// outside hosts.
DocPtr ReadXml(const fs::path& file)
{
    const auto granted = GrantFolderOf(file);
    return DocPtr(xmlReadFile(file.c_str(), nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

struct Fixture
{
    std::string folder;
    std::string file;
};

// gtest finds this by argument lookup, so it must stay in the namespace of Fixture. Failures then
// show folder and file instead of raw bytes.
void PrintTo(const Fixture& fixture, std::ostream* out)
{
    *out << fixture.folder << "/" << fixture.file;
}

// Lists the .xml files of the known folders. A folder that can't be opened sets the error code and
// yields an empty range instead of throwing, so it adds no fixtures here;
// EveryFolderHasValidAndInvalidFixtures is what makes such a gap fail.
std::vector<Fixture> AllFixtures()
{
    std::vector<Fixture> fixtures;
    for (const auto& [folder, schema] : kSchemaOfFolder) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(kFixtureDir / folder, ec))
            if (entry.path().extension() == ".xml")
                fixtures.push_back({folder, entry.path().filename().string()});
    }
    // Directory iteration has no defined order; sorting gives the tests the same order on every
    // machine.
    std::sort(fixtures.begin(), fixtures.end(), [](const Fixture& a, const Fixture& b) {
        return a.folder + a.file < b.folder + b.file;
    });
    return fixtures;
}

class SchemaFixtureTest : public ::testing::TestWithParam<Fixture>
{
};

TEST_P(SchemaFixtureTest, ValidatesAsItsNameSays)
{
    const Fixture& fixture = GetParam();
    // rfind with position 0 is a "starts with" test. "invalid-x.xml" does contain "valid-", but at
    // index 2, so it doesn't match.
    const bool expectValid = fixture.file.rfind("valid-", 0) == 0;
    // A file named otherwise fails here instead of being silently taken for an invalid one.
    ASSERT_TRUE(expectValid || fixture.file.rfind("invalid-", 0) == 0)
        << fixture.file << ": a fixture's name begins with valid- or invalid-";

    std::string schemaErrors;
    auto schema = CompileSchema(kSchemaDir / kSchemaOfFolder.at(fixture.folder), schemaErrors);
    ASSERT_TRUE(schema) << schemaErrors;

    DocPtr doc = ReadXml(kFixtureDir / fixture.folder / fixture.file);
    ASSERT_TRUE(doc) << fixture.file << " is not well-formed";

    // Declared after the schema and the document, so it is destroyed before them; the context
    // points to the schema it was made from.
    std::unique_ptr<xmlSchemaValidCtxt, ValidCtxtDeleter> validator(
        xmlSchemaNewValidCtxt(schema.get()));
    ASSERT_TRUE(validator);
    std::string errors;
    xmlSchemaSetValidStructuredErrors(validator.get(), &CollectError, &errors);
    // Returns 0 for a valid document, a positive error code for an invalid one and -1 for an
    // internal failure. The check for invalid fixtures therefore asks for more than 0, so that an
    // internal failure doesn't pass as a rejection.
    const int result = xmlSchemaValidateDoc(validator.get(), doc.get());

    if (expectValid)
        EXPECT_EQ(result, 0) << errors;
    else
        EXPECT_GT(result, 0) << "accepted although invalid";
}

// Builds the test name from folder and file, dropping the four characters of ".xml", which
// AllFixtures guarantees. Folder "alto-v2" with "valid-a.xml" gives "alto_v2_valid_a". Names must
// be unique, so two fixtures of a folder may not differ in punctuation alone.
std::string FixtureName(const ::testing::TestParamInfo<Fixture>& info)
{
    std::string name =
        info.param.folder + "_" + info.param.file.substr(0, info.param.file.size() - 4);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// The folders are listed when gtest registers the tests, so a new .xml file in a known folder
// becomes a test without a change here.
INSTANTIATE_TEST_SUITE_P(SchemaSet, SchemaFixtureTest, ::testing::ValuesIn(AllFixtures()),
                         FixtureName);

// Without this test, an empty or misplaced fixture folder would just produce no parameterised
// tests, and the suite would pass.
TEST(SchemaSet, EveryFolderHasValidAndInvalidFixtures)
{
    std::map<std::string, std::pair<int, int>> counts;
    // The conditional yields a reference to one of the two counters, and the increment applies to
    // that one. Any name not starting with "valid-" counts as invalid.
    for (const Fixture& f : AllFixtures())
        (f.file.rfind("valid-", 0) == 0 ? counts[f.folder].first : counts[f.folder].second)++;
    for (const auto& [folder, schema] : kSchemaOfFolder) {
        // Indexing creates a pair of zeros for a folder without fixtures, so the check fails with
        // the folder's name.
        EXPECT_GT(counts[folder].first, 0) << folder;
        EXPECT_GT(counts[folder].second, 0) << folder;
    }
}

// What the schema validator reads from an XSD: element names without a prefix, named complex
// types (attributes, sequence elements, extensions) and named simple types with enumerations.
struct SchemaMaps
{
    // Attributes and child elements of a type share the inner map, keyed by name. Entries are
    // added with emplace, so the first declaration of a name stays.
    std::map<std::string, std::map<std::string, std::string>>
        types;                                              // complex type -> attribute -> type
    std::map<std::string, std::vector<std::string>> values; // simple type -> enumeration
    std::map<std::string, std::string> documentation;       // "Type::attribute" -> text
};

// Compares the local name and ignores the namespace prefix. The node type is checked first because
// the whitespace between elements appears as text nodes among the children.
bool Named(xmlNodePtr node, const char* name)
{
    return node->type == XML_ELEMENT_NODE
           && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Turns "pc:ColourSimpleType" into "ColourSimpleType", the form in which the simple types are
// keyed. Names without that prefix, such as "string", come back unchanged.
std::string WithoutPrefix(std::string type)
{
    return type.rfind("pc:", 0) == 0 ? type.substr(3) : type;
}

// Adds what is declared directly in the element to the entry of typeName. For an extension it
// calls itself with the same typeName, so the added attributes are filed under the derived type.
// The base type is not looked up, so inherited attributes don't appear there.
void CollectComplexType(xmlNodePtr element, const std::string& typeName, SchemaMaps& maps)
{
    for (xmlNodePtr child = element->children; child; child = child->next) {
        if (Named(child, "attribute")) {
            const std::string name = Attribute(child, "name");
            // An attribute with no type of its own gets no entry in the type map, but its
            // documentation is still collected below.
            if (!Attribute(child, "type").empty())
                maps.types[typeName].emplace(name, WithoutPrefix(Attribute(child, "type")));
            for (xmlNodePtr annotation = child->children; annotation; annotation = annotation->next)
                if (Named(annotation, "annotation"))
                    for (xmlNodePtr doc = annotation->children; doc; doc = doc->next)
                        if (Named(doc, "documentation")) {
                            // xmlNodeGetContent returns a newly allocated copy, which has to be
                            // released with xmlFree once the map has made its own string. With
                            // several documentation elements the first text is kept.
                            xmlChar* text = xmlNodeGetContent(doc);
                            maps.documentation.emplace(typeName + "::" + name,
                                                       reinterpret_cast<const char*>(text));
                            xmlFree(text);
                        }
        } else if (Named(child, "sequence")) {
            // Looks at direct children only; an element inside a nested group of the sequence is
            // not collected.
            for (xmlNodePtr item = child->children; item; item = item->next)
                if (Named(item, "element") && !Attribute(item, "type").empty())
                    maps.types[typeName].emplace(Attribute(item, "name"),
                                                 WithoutPrefix(Attribute(item, "type")));
        } else if (Named(child, "complexContent")) {
            for (xmlNodePtr extension = child->children; extension; extension = extension->next)
                if (Named(extension, "extension"))
                    CollectComplexType(extension, typeName, maps);
        }
    }
}

// An unreadable file gives empty maps, not an error, so callers notice it through their own checks
// for expected entries.
SchemaMaps ReadMaps(const fs::path& file)
{
    SchemaMaps maps;
    DocPtr doc = ReadXml(file);
    if (!doc)
        return maps;
    // Only direct children of the root are visited, since named types are declared at the top
    // level of a schema.
    for (xmlNodePtr child = xmlDocGetRootElement(doc.get())->children; child; child = child->next) {
        if (Named(child, "complexType") && !Attribute(child, "name").empty()) {
            CollectComplexType(child, Attribute(child, "name"), maps);
        } else if (Named(child, "simpleType") && !Attribute(child, "name").empty()) {
            // The entry is made even if no enumeration follows, so a simple type without values is
            // present with an empty list.
            auto& values = maps.values[Attribute(child, "name")];
            for (xmlNodePtr restriction = child->children; restriction;
                 restriction = restriction->next)
                if (Named(restriction, "restriction")) {
                    for (xmlNodePtr e = restriction->children; e; e = e->next)
                        if (Named(e, "enumeration"))
                            values.push_back(Attribute(e, "value"));
                    // Stops at the first restriction; the values keep the order of the schema.
                    break;
                }
        }
    }
    return maps;
}

TEST(SchemaSet, LatestPageSchemaGivesTheDialogsTypesAndValueLists)
{
    const SchemaMaps maps = ReadMaps(kSchemaDir / "2013-07-15/pagecontent.xsd");

    // One expectation: the attribute must have this simple type, whose list must contain
    // someValues. The values are a sample, so further ones in the schema are fine, and an empty
    // sample still requires a non-empty list.
    struct Row
    {
        std::string type, attribute, simpleType;
        std::vector<std::string> someValues;
    };
    const std::vector<Row> rows = {
        {"TextRegionType",
         "type",
         "TextTypeSimpleType",
         {"paragraph", "heading", "caption", "header", "footer", "page-number", "drop-capital",
          "credit", "floating", "signature-mark", "catch-word", "marginalia", "footnote",
          "footnote-continued", "endnote", "TOC-entry", "other"}},
        {"TextRegionType",
         "readingDirection",
         "ReadingDirectionSimpleType",
         {"left-to-right", "right-to-left"}},
        {"TextRegionType", "align", "AlignSimpleType", {"left", "centre", "right", "justify"}},
        {"TextRegionType", "primaryLanguage", "LanguageSimpleType", {"English", "German", "other"}},
        {"TextRegionType",
         "secondaryScript",
         "ScriptSimpleType",
         {"Latn - Latin", "Latf - Latin (Fraktur variant)"}},
        {"TextRegionType", "production", "ProductionSimpleType", {"printed", "typewritten"}},
        {"TextStyleType", "textColour", "ColourSimpleType", {"black", "white", "other"}},
        {"TextStyleType", "bgColour", "ColourSimpleType", {}},
        {"TextLineType", "primaryLanguage", "LanguageSimpleType", {}},
        {"WordType", "language", "LanguageSimpleType", {}},
        {"GlyphType", "production", "ProductionSimpleType", {}},
        {"ImageRegionType",
         "colourDepth",
         "ColourDepthSimpleType",
         {"bilevel", "greyscale", "colour"}},
        {"LineDrawingRegionType", "penColour", "ColourSimpleType", {}},
        {"GraphicRegionType", "type", "GraphicsTypeSimpleType", {"logo", "stamp", "other"}},
        {"ChartRegionType", "type", "ChartTypeSimpleType", {"bar", "pie", "other"}},
        {"TableRegionType", "lineColour", "ColourSimpleType", {}},
        {"SeparatorRegionType", "colour", "ColourSimpleType", {}},
        {"PageType", "type", "PageTypeSimpleType", {"content", "front-cover"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type + "::" + row.attribute);
        ASSERT_TRUE(maps.types.count(row.type));
        // A missing attribute is compared as an empty string, so the failure names the expected
        // type and the loop goes on, where at() alone would throw.
        EXPECT_EQ(maps.types.at(row.type).count(row.attribute)
                      ? maps.types.at(row.type).at(row.attribute)
                      : "",
                  row.simpleType);
        ASSERT_TRUE(maps.values.count(row.simpleType));
        const auto& values = maps.values.at(row.simpleType);
        EXPECT_FALSE(values.empty());
        // A set drops repeats, so the sizes differ as soon as a value occurs twice: three entries
        // with one repeated give 2 against 3.
        EXPECT_EQ(std::set<std::string>(values.begin(), values.end()).size(), values.size())
            << "duplicate values";
        for (const std::string& value : row.someValues)
            EXPECT_NE(std::find(values.begin(), values.end(), value), values.end()) << value;
    }

    // Free-text and number attributes keep the built-in type names the dialogs choose editors by.
    EXPECT_EQ(maps.types.at("TextStyleType").at("fontFamily"), "string");
    EXPECT_EQ(maps.types.at("TextStyleType").at("fontSize"), "float");
    EXPECT_EQ(maps.types.at("TableRegionType").at("rows"), "int");
    EXPECT_EQ(maps.types.at("GlyphType").at("ligature"), "boolean");
    // Created is expected in the type map alongside the attributes because sequence elements are
    // stored there too.
    EXPECT_EQ(maps.types.at("MetadataType").at("Created"), "dateTime");
}

TEST(SchemaSet, EveryPageVersionDocumentsTheModelAttributes)
{
    // Each PAGE validator refills the shared documentation map, so opening a file of an older
    // version must not take the tool tips away.
    const std::vector<std::string> keys = {
        "TextRegionType::orientation",
        "TextRegionType::readingDirection",
        "TextRegionType::type",
        "TextRegionType::primaryLanguage",
        "TextRegionType::primaryScript",
        "TextRegionType::production",
        "TextRegionType::align",
        "TextRegionType::indented",
        "TextRegionType::leading",
        "TextStyleType::fontSize",
        "TextStyleType::textColour",
        "TextStyleType::kerning",
        "TextStyleType::reverseVideo",
        "TextLineType::primaryLanguage",
        "WordType::language",
        "GlyphType::ligature",
        "GlyphType::symbol",
        "ImageRegionType::colourDepth",
        "LineDrawingRegionType::penColour",
        "GraphicRegionType::numColours",
        "TableRegionType::lineSeparators",
        "ChartRegionType::type",
        "SeparatorRegionType::colour",
        "MathsRegionType::bgColour",
        "ChemRegionType::orientation",
        "MusicRegionType::bgColour",
        "AdvertRegionType::orientation",
    };
    for (const std::string& version : kPageVersions) {
        // Read afresh for each version, so a text found in one schema can't hide its absence from
        // another.
        const SchemaMaps maps = ReadMaps(kSchemaDir / version / "pagecontent.xsd");
        for (const std::string& key : keys) {
            // An empty documentation element counts as missing, as it would leave nothing to show.
            auto it = maps.documentation.find(key);
            EXPECT_TRUE(it != maps.documentation.end() && !it->second.empty())
                << version << " " << key;
        }
    }
}

// The XSD's own elements must sit in the default namespace, written as "element" with no prefix,
// and the target namespace must end in the name of the version folder.
TEST(SchemaSet, PageSchemasUseTheVersionNamespaceAndAnUnprefixedVocabulary)
{
    for (const std::string& version : kPageVersions) {
        DocPtr doc = ReadXml(kSchemaDir / version / "pagecontent.xsd");
        ASSERT_TRUE(doc) << version;
        xmlNodePtr root = xmlDocGetRootElement(doc.get());
        ASSERT_TRUE(Named(root, "schema"));
        // Asserted before the lines below dereference it; an element in no namespace has a null
        // pointer here.
        ASSERT_TRUE(root->ns);
        // libxml2 stores a null prefix for a default namespace declaration.
        EXPECT_EQ(root->ns->prefix, nullptr) << version;
        EXPECT_STREQ(reinterpret_cast<const char*>(root->ns->href),
                     "http://www.w3.org/2001/XMLSchema");
        EXPECT_EQ(Attribute(root, "targetNamespace"),
                  "http://schema.quillora.org/PAGE/gts/pagecontent/" + version);
    }
}

} // namespace

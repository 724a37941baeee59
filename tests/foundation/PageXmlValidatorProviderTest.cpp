/*
 * Checks how a page format version leads to a validator: the mapping between versions, numbers and
 * namespaces, the lookup that hands out one shared validator per version, and the text that
 * loading the latest schema puts into the CAttributeDocumentation map. That map is reached through
 * static calls and outlives every provider, so the tests that depend on its content or fill it
 * last clear it. The final test builds its provider on the program's own folder, the others on
 * test data.
 */
#include "foundation/AttributeDocumentation.h"
#include "foundation/MsXmlReader.h"
#include "foundation/MsXmlValidator.h"
#include "foundation/PageXmlValidatorProvider.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

using namespace Ostrel;

namespace {

// The trailing slash is needed because relative file names are appended directly, as in PROGRAM +
// "../page-invalid.xml".
const QString PROGRAM = QStringLiteral(OSTREL_TEST_DATA_DIR "/xml/program/");

CUniString Documentation(const char* key)
{
    // The lock is held until the result has been copied, so the iterator stays valid while it is
    // read. A missing key yields an empty string, the same as a key with empty text.
    CSingleLock guard(CAttributeDocumentation::GetLock());
    const auto entry = CAttributeDocumentation::GetMap()->find(CUniString(key));
    return entry == CAttributeDocumentation::GetMap()->end() ? CUniString() : entry->second;
}

} // namespace

TEST(PageXmlValidatorProvider, NamespacesComeFromOneHost)
{
    EXPECT_EQ(CPageXmlValidatorProvider::GetPageNamespace(CUniString("2013-07-15")),
              QStringLiteral("http://schema.quillora.org/PAGE/gts/pagecontent/2013-07-15"));
    struct Case
    {
        const char* nameSpace;
        const char* version;
    };
    // Scheme, host and port may vary, but the path must be exactly /PAGE/gts/pagecontent/ plus a
    // known version. An extra folder, a trailing slash, an empty host or the unknown 2019-07-15
    // all give an empty version.
    const Case cases[] = {
        {"http://schema.quillora.org/PAGE/gts/pagecontent/2013-07-15", "2013-07-15"},
        {"http://pages.example.org/PAGE/gts/pagecontent/2009-03-16", "2009-03-16"},
        {"https://pages.example.org:8080/PAGE/gts/pagecontent/2010-01-12", "2010-01-12"},
        {"http://pages.example.org/PAGE/gts/pagecontent/2019-07-15", ""},
        {"http://pages.example.org/x/PAGE/gts/pagecontent/2013-07-15", ""},
        {"http:///PAGE/gts/pagecontent/2013-07-15", ""},
        {"urn:PAGE/gts/pagecontent/2013-07-15", ""},
        {"http://pages.example.org/PAGE/gts/pagecontent/2013-07-15/", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPageXmlValidatorProvider::GetPageVersionOfNamespace(CUniString(c.nameSpace)),
                  QString::fromLatin1(c.version))
            << c.nameSpace;
}

TEST(PageXmlValidatorProvider, VersionNumbersAndStrings)
{
    CPageXmlValidatorProvider provider(PROGRAM);
    struct Case
    {
        const char* version;
        int number;
    };
    // Numbers are positions in the list of versions, oldest first. The match is exact: a trailing
    // blank is enough for -1.
    for (const Case& c :
         {Case{"2009-03-16", 0}, Case{"2010-01-12", 1}, Case{"2010-03-19", 2},
          Case{"2013-07-15", 3}, Case{"2013-07-16", -1}, Case{"", -1}, Case{"2013-07-15 ", -1}})
        EXPECT_EQ(provider.GetVersionNumber(CUniString(c.version)), c.number) << c.version;
    EXPECT_EQ(provider.GetVersionString(0), QStringLiteral("2009-03-16"));
    EXPECT_EQ(provider.GetVersionString(3), QStringLiteral("2013-07-15"));
    // With four versions, 4 is the first number past the end; it and -1 give an empty string, not
    // an error message.
    EXPECT_EQ(provider.GetVersionString(4), QString());
    EXPECT_EQ(provider.GetVersionString(-1), QString());
    EXPECT_EQ(provider.GetLatestVersion(), QStringLiteral("2013-07-15"));
    EXPECT_EQ(provider.GetLastErrorMessage(), QString());
}

TEST(PageXmlValidatorProvider, OneValidatorPerVersionAndNoneWithoutSchema)
{
    CPageXmlValidatorProvider provider(PROGRAM);
    CValidator* latest = provider.GetLatestValidator();
    ASSERT_TRUE(latest);
    EXPECT_EQ(provider.GetValidator(CUniString("2013-07-15")), latest);
    EXPECT_NE(provider.GetValidator(CUniString("2010-03-19")), latest);
    // 2010-01-12 is a known version, number 1 above, yet has no validator here; asking twice shows
    // that the null result is stable. The two entries with ".." must not be resolved as paths to
    // the 2013-07-15 schema.
    for (const char* version :
         {"2010-01-12", "2010-01-12", "2019-07-15", "../2013-07-15", "2013-07-15/..", ""})
        EXPECT_EQ(provider.GetValidator(CUniString(version)), nullptr) << version;

    CMsXmlReader foreign(PROGRAM + QStringLiteral("../page-foreign-host.xml"));
    CMsXmlReader invalid(PROGRAM + QStringLiteral("../page-invalid.xml"));
    EXPECT_EQ(latest->validate(foreign.GetXmlDoc(false)), 0);
    EXPECT_NE(latest->validate(invalid.GetXmlDoc(false)), 0);

    // Formats whose schema file is absent: a validator that lets documents through.
    for (const char* version : {"alto-1-4.xsd", "ns-v2#", "FineReader10-schema-v1.xml"}) {
        CValidator* validator = provider.GetValidator(CUniString(version));
        ASSERT_TRUE(validator) << version;
        EXPECT_EQ(provider.GetValidator(CUniString(version)), validator);
        // HasSchema separates a validator that checks nothing from one that found no errors, since
        // both return 0.
        EXPECT_FALSE(static_cast<CMsXmlValidator*>(validator)->HasSchema());
        EXPECT_EQ(validator->validate(invalid.GetXmlDoc(false)), 0);
    }
}

TEST(PageXmlValidatorProvider, OnlyTheLatestVersionFillsTheDocumentationMap)
{
    CAttributeDocumentation::Clear();
    {
        CPageXmlValidatorProvider provider(PROGRAM);
        // An older version is loaded first to show that it leaves the map empty.
        ASSERT_TRUE(provider.GetValidator(CUniString("2010-03-19")));
        EXPECT_EQ(Documentation("TextRegionType::type"), QString());
        ASSERT_TRUE(provider.GetLatestValidator());
        EXPECT_EQ(Documentation("TextRegionType::type"),
                  QStringLiteral("The role of the text on the page."));
    }
    // The first provider is gone by now. Its text must survive both that and the loading of an
    // older schema by another provider.
    CPageXmlValidatorProvider later(PROGRAM);
    ASSERT_TRUE(later.GetValidator(CUniString("2010-03-19")));
    EXPECT_EQ(Documentation("TextRegionType::type"),
              QStringLiteral("The role of the text on the page."));
    CAttributeDocumentation::Clear();
}

TEST(PageXmlValidatorProvider, FirstRequestsFromSeveralThreadsShareOneValidator)
{
    CPageXmlValidatorProvider provider(PROGRAM);
    // Sized before the threads start, so each thread writes its own element and the vector never
    // reallocates under them.
    std::vector<CValidator*> seen(6, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
            // Odd indexes ask for 2013-07-15 and even ones for 2010-03-19, so three threads
            // compete for the first creation of each validator.
            seen[i] = provider.GetValidator(CUniString(i % 2 ? "2013-07-15" : "2010-03-19"));
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(std::set<CValidator*>(seen.begin(), seen.end()).size(), 2u);
    EXPECT_EQ(provider.GetLatestValidator(), seen[1]);
    EXPECT_EQ(provider.GetValidator(CUniString("2010-03-19")), seen[0]);
}

TEST(PageXmlValidatorProvider, TheProjectSchemasCompile)
{
    CPageXmlValidatorProvider provider(QStringLiteral(OSTREL_PROGRAM_DIR));
    for (const char* version :
         {"2009-03-16", "2010-01-12", "2010-03-19", "2013-07-15", "alto-1-4.xsd", "ns-v2#"}) {
        auto* validator = static_cast<CMsXmlValidator*>(provider.GetValidator(CUniString(version)));
        ASSERT_TRUE(validator) << version;
        EXPECT_TRUE(validator->HasSchema()) << version;
    }
    // The loop loaded the latest version, so the map is emptied for tests that run later in the
    // same process.
    CAttributeDocumentation::Clear();
}

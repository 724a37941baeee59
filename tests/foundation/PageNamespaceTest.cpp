/*
 * Checks how CPageNamespace takes the host out of a full namespace or out of a setting, and that
 * Make puts host and version together as the validator provider does. An unusable input gives an
 * empty host; for a setting, a flag tells this from one left blank.
 */
#include "foundation/PageNamespace.h"
#include "foundation/PageXmlValidatorProvider.h"

#include <gtest/gtest.h>

#include <string>

using namespace Ostrel;

TEST(PageNamespace, HostOfANamespaceKeepsItsSchemeAndPort)
{
    // A host is given only for http or https, with a name that is not empty and the expected path
    // after it. Scheme and port stay part of it.
    const struct
    {
        const char* nameSpace;
        const char* host;
    } cases[] = {
        {"http://schema.example.org/PAGE/gts/pagecontent/2013-07-15", "http://schema.example.org"},
        {"https://gt.example.net:8443/PAGE/gts/pagecontent/2010-03-19",
         "https://gt.example.net:8443"},
        {"https://gt.example.net/PAGE/gts/pagecontent/2019-07-15", "https://gt.example.net"},
        {"ftp://gt.example.net/PAGE/gts/pagecontent/2013-07-15", ""},
        {"http://gt.example.net/other/2013-07-15", ""},
        {"http:///PAGE/gts/pagecontent/2013-07-15", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPageNamespace::HostOf(CUniString(c.nameSpace)).toStdString(), c.host)
            << c.nameSpace;
    EXPECT_EQ(CPageNamespace::Make(CPageNamespace::GetBuiltInHost(), CUniString("2013-07-15")),
              CPageXmlValidatorProvider::GetPageNamespace(CUniString("2013-07-15")));
}

TEST(PageNamespace, HostOfTheSetting)
{
    const struct
    {
        const char* setting;
        const char* host;
        bool valid;
    } cases[] = {
        {"", "", true},
        {"   ", "", true},
        {"schema.example.org", "http://schema.example.org", true},
        {" https://schema.example.org/ ", "https://schema.example.org", true},
        {"http://localhost:8080", "http://localhost:8080", true},
        {"schema.example.org/PAGE", "", false},
        {"ftp://schema.example.org", "", false},
        {"https://", "", false},
        {"schema example.org", "", false},
        {"https://schema.example.org:port", "", false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so a call that never sets the flag fails
        // the check.
        bool valid = !c.valid;
        EXPECT_EQ(CPageNamespace::HostOfSetting(CUniString(c.setting), &valid).toStdString(),
                  c.host)
            << c.setting;
        EXPECT_EQ(valid, c.valid) << c.setting;
    }
}

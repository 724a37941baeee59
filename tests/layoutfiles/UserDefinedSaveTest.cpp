// The "UserDefined" element of the meta data, the page, every region, text line, word and glyph
// holds another tool's data that the editor does not use. Opening and saving a page writes each
// back in its place, and a copy of the layout or of an object carries it along.

#include "LayoutDump.h"
#include "PageSaveCheck.h"

#include "layoutfiles/Message.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"
#include "layoutfiles/MsXmlDocLayoutWriter.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Ostrel;
using LayoutDump::Provider;
using LayoutDump::Text;

namespace {

std::string UserDefined(const std::string& name)
{
    return "<UserDefined><UserAttribute name=\"" + name
           + "\" type=\"xsd:string\" value=\"a &amp; &quot;b&quot;\"/></UserDefined>";
}

std::string Page(const std::string& version)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<PcGts xmlns=\"http://schema.example.org/PAGE/gts/pagecontent/"
           + version
           + "\" xmlns:x=\"urn:example:extra\">\n"
             "<Metadata><Creator>tool</Creator><Created>2020-01-01T00:00:00</Created>"
             "<LastChange>2020-01-01T00:00:00</LastChange><Comments>c</Comments>"
           + UserDefined("meta")
           + "</Metadata>\n"
             "<Page imageFilename=\"p.png\" imageWidth=\"800\" imageHeight=\"600\">\n"
             "<ReadingOrder><OrderedGroup id=\"ro\"><RegionRefIndexed index=\"0\" "
             "regionRef=\"t\"/></OrderedGroup></ReadingOrder>\n"
           + UserDefined("page")
           + "<TextRegion id=\"t\" custom=\"k\"><Coords points=\"10,10 400,10 400,200 10,200\"/>"
             "<UserDefined><x:Note x:level=\"2\">kept &lt;<x:b>text</x:b></x:Note>"
             "<!-- by hand --></UserDefined>"
             "<ImageRegion id=\"nested\"><Coords points=\"300,20 390,20 390,90 300,90\"/>"
           + UserDefined("nested")
           + "</ImageRegion>"
             "<TextLine id=\"l\"><Coords points=\"20,20 290,20 290,60 20,60\"/>"
             "<Word id=\"w\"><Coords points=\"20,20 100,20 100,60 20,60\"/>"
             "<Glyph id=\"g\"><Coords points=\"20,20 40,20 40,60 20,60\"/>"
             "<TextEquiv><Unicode>a</Unicode></TextEquiv>"
           + UserDefined("glyph") + "</Glyph><TextEquiv><Unicode>ab</Unicode></TextEquiv>"
           + UserDefined("word")
           + "</Word><TextEquiv><Unicode>ab</Unicode></TextEquiv><TextStyle fontSize=\"9\"/>"
           + UserDefined("line")
           + "</TextLine></TextRegion>\n"
             "<SeparatorRegion id=\"s\"><Coords points=\"10,300 400,300 400,310 10,310\"/>"
           + UserDefined("separator") + "</SeparatorRegion>\n</Page></PcGts>\n";
}

struct Version
{
    const char* name;
    const char* messages;
};

class UserDefinedSave : public ::testing::TestWithParam<Version>
{
};

} // namespace

TEST_P(UserDefinedSave, EveryLevelKeepsItsUserDefinedElementThroughSaveAndCopy)
{
    TestSupport::TempFolder files;
    CMsXmlDocLayoutReader reader(&Provider());
    std::unique_ptr<CDocumentLayout> layout(
        reader.ReadDocLayout(files.Write("page.xml", Page(GetParam().name)).c_str()));
    ASSERT_NE(layout, nullptr)
        << reader.GetMessages().GetMessagesText(CMessage::TYPE_ERROR).toStdString();
    // Nothing is named as left out on saving.
    EXPECT_EQ(LayoutDump::MessageIds(reader.GetMessages()), GetParam().messages);
    const std::string warnings =
        reader.GetMessages().GetMessagesText(CMessage::TYPE_WARNING).toStdString();
    EXPECT_EQ(warnings.find("UserDefined"), std::string::npos) << warnings;

    const std::string expected = LayoutDump::Dump(layout.get());
    for (const char* name : {"meta", "page", "nested", "line", "word", "glyph", "separator"})
        EXPECT_NE(expected.find("name=\"" + std::string(name)
                                + "\" type=\"xsd:string\" "
                                  "value=\"a &amp; &quot;b&quot;\""),
                  std::string::npos)
            << name << "\n"
            << expected;
    EXPECT_NE(expected.find("<UserDefined><x:Note xmlns:x=\"urn:example:extra\" x:level=\"2\">"
                            "kept &lt;<x:b xmlns:x=\"urn:example:extra\">text</x:b></x:Note>"
                            "<!-- by hand --></UserDefined>"),
              std::string::npos)
        << expected;

    std::unique_ptr<CDocumentLayout> saved =
        PageSaveCheck::SaveAndReadBack(layout.get(), files.Path("saved.xml"));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(LayoutDump::Dump(saved.get()), expected);

    std::unique_ptr<CDocumentLayout> copy(layout->Clone());
    EXPECT_EQ(LayoutDump::Dump(copy.get()), expected);
}

INSTANTIATE_TEST_SUITE_P(Versions, UserDefinedSave,
                         ::testing::Values(Version{"2013-07-15", ""},
                                           Version{"2019-07-15", "10021"}),
                         [](const ::testing::TestParamInfo<Version>& info) {
                             return std::string(info.param.name).substr(0, 4);
                         });

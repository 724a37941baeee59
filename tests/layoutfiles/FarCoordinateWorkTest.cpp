// One coordinate far beyond the page must not make the import's outline fitting work over the
// whole distance: the page with it reads with about the work of the page without it. The work is
// the count of map pixels and cells the outline fitting made and smeared (MapWork), not a time.

#include "LayoutDump.h"

#include "geometry/MapWork.h"
#include "layout/DocumentLayout.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

using namespace Ostrel;

namespace {

const char* const PAGE_SIZE = " WIDTH='1148' HEIGHT='1852'";

// Ten lines of eight words; with `far`, the word of line 5, place 3 takes it as the given
// attribute.
std::string Alto(bool sized, const std::string& attribute, const long long* far)
{
    std::string xml = "<?xml version='1.0' encoding='UTF-8'?>"
                      "<alto xmlns='http://www.loc.gov/standards/alto/ns-v2#'>"
                      "<Description><MeasurementUnit>pixel</MeasurementUnit></Description>"
                      "<Layout><Page ID='p'"
                      + std::string(sized ? PAGE_SIZE : "")
                      + "><PrintSpace><TextBlock ID='b' HPOS='100' VPOS='100' WIDTH='900' "
                        "HEIGHT='600'>";
    for (int l = 0; l < 10; ++l) {
        xml += "<TextLine>";
        for (int w = 0; w < 8; ++w) {
            long long values[4] = {100 + w * 110, 100 + l * 50, 100, 40};
            const char* names[4] = {"HPOS", "VPOS", "WIDTH", "HEIGHT"};
            xml += "<String CONTENT='w'";
            for (int i = 0; i < 4; ++i) {
                const bool isFar = far && l == 5 && w == 3 && attribute == names[i];
                xml += std::string(" ") + names[i] + "='" + std::to_string(isFar ? *far : values[i])
                       + "'";
            }
            xml += "/>";
        }
        xml += "</TextLine>";
    }
    return xml + "</TextBlock></PrintSpace></Page></Layout></alto>";
}

// The same page with a character a word; with `far`, the character of line 5, word 3 takes it as
// the given attribute.
std::string FineReader(bool sized, const std::string& attribute, const long long* far)
{
    std::string xml = "<?xml version='1.0' encoding='UTF-8'?>"
                      "<document xmlns='http://ocr.example.org/FineReader_xml/"
                      "FineReader10-schema-v1.xml' version='1.0' producer='test'><page"
                      + std::string(sized ? " width='1148' height='1852'" : "")
                      + "><block blockType='Text'><region><rect l='100' t='100' r='999' "
                        "b='699'/></region><text><par>";
    for (int l = 0; l < 10; ++l) {
        const int top = 100 + l * 50;
        xml += "<line baseline='" + std::to_string(top + 35) + "' l='100' t='" + std::to_string(top)
               + "' r='979' b='" + std::to_string(top + 39) + "'><formatting>";
        for (int w = 0; w < 8; ++w) {
            long long values[4] = {100 + w * 110, top, 100 + w * 110 + 99, top + 39};
            const char* names[4] = {"l", "t", "r", "b"};
            if (w > 0)
                xml += "<charParams l='" + std::to_string(values[0] - 10) + "' t='"
                       + std::to_string(top) + "' r='" + std::to_string(values[0] - 1) + "' b='"
                       + std::to_string(top + 39) + "'> </charParams>";
            xml += "<charParams";
            for (int i = 0; i < 4; ++i) {
                const bool isFar = far && l == 5 && w == 3 && attribute == names[i];
                xml += std::string(" ") + names[i] + "='" + std::to_string(isFar ? *far : values[i])
                       + "'";
            }
            xml += ">w</charParams>";
        }
        xml += "</formatting></line>";
    }
    return xml + "</par></text></block></page></document>";
}

// The outline fitting's work of reading the file; the layout must be read.
std::int64_t WorkOfReading(const TestSupport::TempFolder& files, const std::string& content)
{
    const std::string path = files.Write("page.xml", content);
    CMsXmlDocLayoutReader reader(&LayoutDump::Provider());
    const std::int64_t before = MapWork();
    std::unique_ptr<CDocumentLayout> layout(reader.ReadDocLayout(path.c_str()));
    EXPECT_NE(layout, nullptr);
    return MapWork() - before;
}

} // namespace

// Far below, far to the right, far to the left, a huge width, with and without the page's size,
// for both formats that fit outlines on import.
TEST(FarCoordinateWork, APageWithOneFarCoordinateReadsWithTheWorkOfThePageWithoutIt)
{
    struct Case
    {
        bool alto;
        bool sized;
        const char* attribute;
        long long far;
    };
    const Case cases[] = {
        {true, true, "VPOS", 100000},   {true, true, "VPOS", 1000000},
        {true, false, "VPOS", 100000},  {true, false, "VPOS", 1000000},
        {true, true, "HPOS", -100000},  {true, true, "WIDTH", 1000000},
        {true, false, "WIDTH", 100000}, {false, true, "t", 100000},
        {false, true, "b", 1000000},    {false, false, "b", 100000},
        {false, false, "t", 1000000},   {false, true, "l", -100000},
        {false, false, "r", 1000000},
    };
    TestSupport::TempFolder files;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.alto ? "ALTO " : "FineReader ") + c.attribute + " "
                     + std::to_string(c.far) + (c.sized ? "" : ", page without size"));
        const auto page = [&c](const long long* far) {
            return c.alto ? Alto(c.sized, c.attribute, far) : FineReader(c.sized, c.attribute, far);
        };
        const std::int64_t without = WorkOfReading(files, page(nullptr));
        const std::int64_t with = WorkOfReading(files, page(&c.far));
        EXPECT_GT(without, 0);
        EXPECT_LE(with, 2 * without) << "without: " << without;
    }
}

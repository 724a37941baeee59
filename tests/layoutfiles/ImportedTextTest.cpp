// The text of imported lines and regions, assembled from their words, in hOCR, ALTO and
// FineReader files: an empty or blank word, wherever it stands, is passed over and takes no
// text with it; the texts are kept when the page is saved as PAGE XML.

#include "LayoutDump.h"
#include "PageSaveCheck.h"

#include "layoutfiles/MsXmlDocLayoutReader.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Ostrel;
using LayoutDump::Provider;
using LayoutDump::Text;

namespace {

// A word of the line is empty ("") or blank ("\u00A0", which no format folds away).
const char* const NBSP = "\u00A0";

struct Format
{
    const char* name;
    const char* file;
    // The document of one region with a line of the words and a line "end".
    std::string (*document)(const std::vector<std::string>& words);
};

std::string Hocr(const std::vector<std::string>& words)
{
    std::string line;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string x = std::to_string(10 + 100 * i);
        line += "<span class='ocrx_word' id='w" + std::to_string(i) + "' title='bbox " + x + " 10 "
                + std::to_string(90 + 100 * i) + " 40'>" + words[i] + "</span> ";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head></head><body>"
           "<div class='ocr_page' id='page_1' title='bbox 0 0 1000 800'>"
           "<div class='ocr_carea'><p class='ocr_par' id='par_1' title='bbox 10 10 400 90'>"
           "<span class='ocr_line' id='line_1' title='bbox 10 10 400 40'>"
           + line
           + "</span><span class='ocr_line' id='line_2' title='bbox 10 50 100 90'>"
             "<span class='ocrx_word' id='w9' title='bbox 10 50 100 90'>end</span></span>"
             "</p></div></div></body></html>\n";
}

std::string Alto(const std::vector<std::string>& words)
{
    std::string line;
    for (std::size_t i = 0; i < words.size(); ++i) {
        line += "<String CONTENT='" + words[i] + "' HPOS='" + std::to_string(10 + 100 * i)
                + "' VPOS='10' WIDTH='80' HEIGHT='30'/>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<alto xmlns=\"http://www.loc.gov/standards/alto/ns-v4#\">"
           "<Description><MeasurementUnit>pixel</MeasurementUnit></Description>"
           "<Layout><Page ID='p1' WIDTH='1000' HEIGHT='800'><PrintSpace>"
           "<TextBlock ID='b1' HPOS='10' VPOS='10' WIDTH='400' HEIGHT='80'>"
           "<TextLine HPOS='10' VPOS='10' WIDTH='400' HEIGHT='30'>"
           + line
           + "</TextLine><TextLine HPOS='10' VPOS='50' WIDTH='100' HEIGHT='30'>"
             "<String CONTENT='end' HPOS='10' VPOS='50' WIDTH='100' HEIGHT='30'/></TextLine>"
             "</TextBlock></PrintSpace></Page></Layout></alto>\n";
}

// Words are runs of characters between spaces; an empty word cannot be written, a blank-only one
// is a run of no-break spaces.
std::string FineReader(const std::vector<std::string>& words)
{
    const auto character = [](const std::string& text, int x) {
        return "<charParams l='" + std::to_string(x) + "' t='10' r='" + std::to_string(x + 9)
               + "' b='40'>" + text + "</charParams>";
    };
    std::string line;
    int x = 10;
    for (const std::string& word : words) {
        const std::string text = word.empty() ? NBSP : word;
        for (std::size_t i = 0; i < text.size(); x += 10) {
            const std::size_t length = text.compare(i, 2, NBSP) == 0 ? 2 : 1;
            line += character(text.substr(i, length), x);
            i += length;
        }
        line += character(" ", x);
        x += 10;
    }
    return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<document xmlns=\"http://ocr.example.org/FineReader_xml/FineReader10-schema-v1.xml\">"
           "<page width='1000' height='800'><block blockType='Text'>"
           "<region><rect l='0' t='0' r='500' b='500'/></region><text><par>"
           "<line l='10' t='10' r='400' b='40'><formatting>"
           + line + "</formatting></line><line l='10' t='50' r='100' b='90'><formatting>"
           + character("e", 10) + character("n", 20) + character("d", 30)
           + "</formatting></line></par></text></block></page></document>\n";
}

const Format FORMATS[] = {
    {"hOCR", "page.hocr", &Hocr},
    {"ALTO", "page.alto.xml", &Alto},
    {"FineReader", "page.xml", &FineReader},
};

} // namespace

TEST(ImportedText, EmptyAndBlankWordsArePassedOverWhereverTheyStand)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> words;
        const char* line;
        const char* region;
    };
    const Case cases[] = {
        {"empty first", {"", "beta", "gamma"}, "beta gamma", "beta gamma\r\nend"},
        {"blank first", {NBSP, "beta", "gamma"}, "beta gamma", "beta gamma\r\nend"},
        {"empty in the middle", {"alpha", "", "gamma"}, "alpha gamma", "alpha gamma\r\nend"},
        {"blank in the middle", {"alpha", NBSP, "gamma"}, "alpha gamma", "alpha gamma\r\nend"},
        {"empty last", {"alpha", "beta", ""}, "alpha beta", "alpha beta\r\nend"},
        {"all empty or blank", {"", NBSP, ""}, "", "end"},
    };
    for (const Format& format : FORMATS) {
        for (const Case& c : cases) {
            const std::string name = std::string(format.name) + ", " + c.name;
            TestSupport::TempFolder files;
            const std::string path = files.Write(format.file, format.document(c.words));
            CMsXmlDocLayoutReader reader(&Provider());
            std::unique_ptr<CDocumentLayout> layout(reader.ReadDocLayout(path.c_str()));
            ASSERT_NE(layout, nullptr) << name;
            ASSERT_EQ(layout->GetRegionCount(), 1) << name;
            auto* info = dynamic_cast<CTextRegionInfo*>(layout->GetRegion(0)->GetRegionInfo());
            ASSERT_NE(info, nullptr) << name;
            ASSERT_EQ(info->GetTextLineCount(), 2) << name;
            EXPECT_EQ(Text(info->GetTextLine(0)->GetTextUnicode()), c.line) << name;
            EXPECT_EQ(Text(info->GetTextUnicode()), c.region) << name;

            std::unique_ptr<CDocumentLayout> copy =
                PageSaveCheck::SaveAndReadBack(layout.get(), files.Path("saved.xml"));
            ASSERT_NE(copy, nullptr) << name;
            auto* saved = dynamic_cast<CTextRegionInfo*>(copy->GetRegion(0)->GetRegionInfo());
            EXPECT_EQ(Text(saved->GetTextLine(0)->GetTextUnicode()), c.line) << name;
            EXPECT_EQ(Text(saved->GetTextUnicode()), c.region) << name;
        }
    }
}

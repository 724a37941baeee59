// Entities on every reader path: documents whose entities expand far beyond their own size
// (one large entity referenced very often, or nested ones) are refused quickly and within a
// memory bound, in PAGE text, in an attribute and in hOCR; an internal entity in a validated
// file opens with its text; external entities load nothing; and no exception leaves the reader.

#include "LayoutDump.h"

#include "layoutfiles/Message.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"
#include "layoutfiles/XmlHandler.h"

#include "support/MemoryBound.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace Ostrel;
using LayoutDump::Provider;

namespace {

const std::string PAGE_2019 = "http://schema.quillora.org/PAGE/gts/pagecontent/2019-07-15";
const std::string PAGE_2013 = "http://schema.quillora.org/PAGE/gts/pagecontent/2013-07-15";

// Far more than the reader needs for these small files, far less than any of them would take
// when its entities were expanded.
constexpr unsigned long long MEMORY_BOUND = 256ull << 20;

std::string Repeat(const std::string& text, int count)
{
    std::string result;
    result.reserve(text.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

std::string Doctype(const std::string& root, const std::string& declarations)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE " + root + " [\n" + declarations
           + "]>\n";
}

// One entity of the size, referenced count times as "&e;".
std::string Flat(std::size_t size, int count, std::string& references)
{
    references = Repeat("&e;", count);
    return "<!ENTITY e \"" + std::string(size, 'x') + "\">\n";
}

// Ten levels of ten references each: 10^9 copies of "lol" in "&l9;".
std::string Laughs(std::string& references)
{
    std::string declarations = "<!ENTITY l0 \"lol\">\n";
    for (int level = 1; level < 10; ++level)
        declarations += "<!ENTITY l" + std::to_string(level) + " \""
                        + Repeat("&l" + std::to_string(level - 1) + ";", 10) + "\">\n";
    references = "&l9;";
    return declarations;
}

std::string PageInText(const std::string& declarations, const std::string& text)
{
    return Doctype("PcGts", declarations) + "<PcGts xmlns=\"" + PAGE_2019
           + "\"><Page imageFilename=\"p.tif\" imageWidth=\"100\" imageHeight=\"100\">"
             "<TextRegion id=\"r1\"><Coords points=\"1,1 9,1 9,9 1,9\"/><TextEquiv><Unicode>"
           + text + "</Unicode></TextEquiv></TextRegion></Page></PcGts>\n";
}

std::string PageInAttribute(const std::string& declarations, const std::string& value)
{
    return Doctype("PcGts", declarations) + "<PcGts xmlns=\"" + PAGE_2019
           + "\"><Page imageFilename=\"p.tif\" imageWidth=\"100\" imageHeight=\"100\" custom=\""
           + value + "\"/></PcGts>\n";
}

std::string Hocr(const std::string& declarations, const std::string& text)
{
    return Doctype("html", declarations)
           + "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title/></head><body>"
             "<div class=\"ocr_page\" id=\"page_1\" title=\"bbox 0 0 100 100\">"
             "<div class=\"ocr_carea\" id=\"block_1\" title=\"bbox 1 1 90 90\">"
             "<p class=\"ocr_par\" id=\"par_1\" title=\"bbox 1 1 90 90\">"
             "<span class=\"ocr_line\" id=\"line_1\" title=\"bbox 1 1 90 20\">"
             "<span class=\"ocrx_word\" id=\"word_1\" title=\"bbox 1 1 40 20\">"
           + text + "</span></span></p></div></div></body></html>\n";
}

class EntityExpansionTest : public ::testing::Test
{
protected:
    std::string Write(const std::string& name, const std::string& content)
    {
        return m_Files.Write(name, content);
    }

    TestSupport::TempFolder m_Files;
};

} // namespace

TEST_F(EntityExpansionTest, HostileDocumentsAreRefusedWithinAMemoryBound)
{
    std::string manyLarge;
    std::string many;
    std::string laughs;
    const std::string quadratic = Flat(50000, 50000, manyLarge);
    const std::string flat = Flat(50000, 2000, many);
    const std::string nested = Laughs(laughs);
    const struct
    {
        const char* name;
        std::string content;
    } cases[] = {
        {"quadratic-text.xml", PageInText(quadratic, manyLarge)},
        {"quadratic-attribute.xml", PageInAttribute(quadratic, manyLarge)},
        {"quadratic.hocr", Hocr(quadratic, manyLarge)},
        {"flat-text.xml", PageInText(flat, many)},
        {"flat-attribute.xml", PageInAttribute(flat, many)},
        {"flat.hocr", Hocr(flat, many)},
        {"laughs-text.xml", PageInText(nested, laughs)},
        {"laughs-attribute.xml", PageInAttribute(nested, laughs)},
        {"laughs.hocr", Hocr(nested, laughs)},
    };
    for (const auto& c : cases) {
        const std::string path = Write(c.name, c.content);
        // 0: refused while parsing, with the reason; 1: a layout was made; 2: another message.
        const int result = TestSupport::RunWithinMemoryBound(MEMORY_BOUND, [&] {
            CMsXmlDocLayoutReader reader(&Provider());
            std::vector<CDocumentLayout*> layouts = reader.ReadDocLayouts(path.c_str());
            if (!layouts.empty()) {
                for (CDocumentLayout* layout : layouts)
                    delete layout;
                return 1;
            }
            CMessages& messages = reader.GetMessages();
            const bool refused = messages.GetSize() == 1
                                 && messages.GetMessage(0)->m_Id == CMessage::ID_INVALID_STRUCTURE;
            return refused ? 0 : 2;
        });
        EXPECT_EQ(result, 0) << c.name;
    }

    // The reason says what happened.
    CMsXmlDocLayoutReader reader(&Provider());
    EXPECT_TRUE(
        reader.ReadDocLayouts(Write("laughs.xml", PageInText(nested, laughs)).c_str()).empty());
    ASSERT_EQ(reader.GetMessages().GetSize(), 1);
    const std::string description =
        reader.GetMessages().GetMessage(0)->GetDescription().toStdString();
    EXPECT_NE(description.find("entities would expand far beyond the document's own size"),
              std::string::npos)
        << description;
}

TEST_F(EntityExpansionTest, InternalEntityOpensInAValidatedFileAndExternalOnesAreRefused)
{
    const std::string secret = Write("secret.txt", "TOP-SECRET");
    const std::string dtd = Write("external.dtd", "<!ENTITY leak \"TOP-SECRET\">");
    const std::string declarations = "<!ENTITY place \"Gda&#324;sk harbour\">\n"
                                     "<!ENTITY file SYSTEM \""
                                     + secret
                                     + "\">\n"
                                       "<!ENTITY url SYSTEM \"file://"
                                     + secret
                                     + "\">\n"
                                       "<!ENTITY % dtd SYSTEM \""
                                     + dtd + "\">\n%dtd;\n";
    const auto page = [&](const std::string& text) {
        return Doctype("PcGts", declarations) + "<PcGts xmlns=\"" + PAGE_2013
               + "\"><Metadata><Creator/><Created>2014-03-05T09:30:00</Created>"
                 "<LastChange>2014-03-05T09:30:00</LastChange></Metadata>"
                 "<Page imageFilename=\"p.tif\" imageWidth=\"100\" imageHeight=\"100\">"
                 "<TextRegion id=\"r1\"><Coords points=\"1,1 9,1 9,9 1,9\"/><TextEquiv><Unicode>"
               + text + "</Unicode></TextEquiv></TextRegion></Page></PcGts>\n";
    };
    const auto unicode = [](CDocumentLayout* layout) {
        auto* info = dynamic_cast<CTextRegionInfo*>(layout->GetRegion(0)->GetRegionInfo());
        return info ? info->GetTextUnicode().toStdString() : std::string("?");
    };

    CMsXmlDocLayoutReader reader(&Provider());
    std::unique_ptr<CDocumentLayout> layout(
        reader.ReadDocLayout(Write("internal.xml", page("In &place;.")).c_str()));
    ASSERT_NE(layout, nullptr)
        << reader.GetMessages().GetMessagesText(CMessage::TYPE_ERROR).toStdString();
    EXPECT_EQ(unicode(layout.get()), "In Gda\xC5\x84sk harbour.");
    EXPECT_EQ(reader.GetMessages().GetSize(), 0);

    // An entity that names a file is refused by name: its text is never read, and the document is
    // not opened as if it were empty. One declared in the external DTD is refused as well.
    const struct
    {
        const char* reference;
        const char* reason;
    } externals[] = {
        {"&file;", "The document uses the entity \"&file;\", which names a file; an entity's file "
                   "or an external DTD is never read."},
        {"&url;", "The document uses the entity \"&url;\", which names a file; an entity's file "
                  "or an external DTD is never read."},
        {"&leak;", nullptr}, // declared in a DTD that is never read: the parser refuses it
    };
    for (const auto& external : externals) {
        std::unique_ptr<CDocumentLayout> layout(
            reader.ReadDocLayout(Write("external.xml", page(external.reference)).c_str()));
        EXPECT_EQ(layout, nullptr) << external.reference;
        ASSERT_EQ(LayoutDump::MessageIds(reader.GetMessages()), "10003") << external.reference;
        const std::string message =
            reader.GetMessages().GetMessage(0)->GetDescription().toStdString();
        if (external.reason) {
            EXPECT_EQ(message.substr(0, message.find("\nLine: ")), external.reason);
        }
        EXPECT_EQ(message.find("TOP-SECRET"), std::string::npos) << external.reference;
    }
}

namespace {

class ThrowingHandler : public CXmlHandler
{
public:
    ThrowingHandler(CMessages* messages, bool memory)
        : CXmlHandler(CUniString("thrown.xml"), messages), m_Memory(memory)
    {
    }
    bool ParseDocument(CMsXmlNode*, std::vector<CDocumentLayout*>* layouts) override
    {
        layouts->push_back(new CDocumentLayout());
        if (m_Memory)
            throw std::bad_alloc();
        throw std::runtime_error("broken");
    }

private:
    bool m_Memory;
};

class ThrowingReader : public CMsXmlDocLayoutReader
{
public:
    explicit ThrowingReader(bool memory) : CMsXmlDocLayoutReader(nullptr), m_Memory(memory) {}

protected:
    std::unique_ptr<CXmlHandler> CreateHandler(CMsXmlNode*, const CUniString&) override
    {
        return std::make_unique<ThrowingHandler>(&GetMessages(), m_Memory);
    }

private:
    bool m_Memory;
};

} // namespace

TEST_F(EntityExpansionTest, NoExceptionLeavesTheReader)
{
    const std::string path = Write("page.xml", "<page/>");
    for (bool memory : {true, false}) {
        ThrowingReader reader(memory);
        std::unique_ptr<CDocumentLayout> layout;
        ASSERT_NO_THROW(layout.reset(reader.ReadDocLayout(path.c_str())));
        EXPECT_EQ(layout, nullptr);
        ASSERT_EQ(reader.GetMessages().GetSize(), 1);
        CMessage* message = reader.GetMessages().GetMessage(0);
        EXPECT_EQ(message->m_Id, CMessage::ID_READING_FAILED);
        EXPECT_EQ(message->GetCaption().toStdString(), "Document not read");
        EXPECT_EQ(message->GetDescription().toStdString(),
                  std::string("The document could not be read: ")
                      + (memory ? "There is not enough memory to read it." : "broken")
                      + "\n\n  Document: " + path);
    }
}

TEST_F(EntityExpansionTest, UndeclaredEntityIsRefusedBeforeValidationByName)
{
    const std::string path = Write(
        "undeclared.xml",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE PcGts SYSTEM \"http://dtd.example.org/page.dtd\">\n"
        "<PcGts xmlns=\""
            + std::string(PAGE_2013)
            + "\"><Metadata><Creator/><Created>2014-03-05T09:30:00</Created>"
              "<LastChange>2014-03-05T09:30:00</LastChange></Metadata>\n"
              "<Page imageFilename=\"p.tif\" imageWidth=\"100\" imageHeight=\"100\">\n"
              "<TextRegion id=\"r1\"><Coords points=\"1,1 9,1 9,9 1,9\"/><TextEquiv>"
              "<Unicode>a&nbsp;b</Unicode></TextEquiv></TextRegion></Page></PcGts>\n");
    CMsXmlDocLayoutReader reader(&Provider());
    EXPECT_EQ(reader.ReadDocLayout(path.c_str()), nullptr);
    ASSERT_EQ(LayoutDump::MessageIds(reader.GetMessages()), "10003");
    EXPECT_EQ(reader.GetMessages().GetMessage(0)->GetDescription().toStdString(),
              "The document uses the entity \"&nbsp;\", which it does not declare; an external "
              "DTD is never read.\nLine: 5");
}

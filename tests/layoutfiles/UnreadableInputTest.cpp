// Layout files that cannot be read, or are built to hurt the reader: paths that name no regular
// file, a name that is no UTF-8, hOCR nested too deeply, a value beyond the parser's size
// limit, and memory running out at any point of a read. Each ends with a message that says why,
// never with a signal or a reader that waits for ever.

#include "LayoutDump.h"

#include "foundation/MsXmlReader.h"
#include "layout/DocumentLayout.h"
#include "layoutfiles/Message.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"

#include "support/EnginePages.h"
#include "support/MemoryBound.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <utility>

using namespace Ostrel;
using LayoutDump::Provider;

namespace {

std::string Repeat(const std::string& text, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

std::string Description(CMessages& messages)
{
    return messages.GetSize() == 1 ? messages.GetMessage(0)->GetDescription().toStdString()
                                   : "messages: " + LayoutDump::MessageIds(messages);
}

// An hOCR page with the levels of nested divisions, then an area with one word. With
// escaped true the file is XML; otherwise an unescaped "&" makes it HTML only.
std::string Hocr(int levels, bool escaped)
{
    return "<html><head><meta name=\"ocr-system\" content=\"engine\"/></head><body>\n"
           "<div class=\"ocr_page\" title=\"bbox 0 0 1000 1000\">\n"
           + Repeat("<div>", levels) + Repeat("</div>", levels)
           + "\n<div class=\"ocr_carea\" title=\"bbox 10 10 500 50\">"
             "<p class=\"ocr_par\" title=\"bbox 10 10 500 50\">"
             "<span class=\"ocr_line\" title=\"bbox 10 10 500 50\">"
             "<span class=\"ocrx_word\" title=\"bbox 10 10 100 50\">"
           + (escaped ? "A&amp;B" : "A&B") + "</span></span></p></div></div></body></html>\n";
}

std::string Page(const std::string& regions)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<PcGts xmlns=\"http://schema.quillora.org/PAGE/gts/pagecontent/2019-07-15\">"
           "<Metadata><Creator/><Created>2014-03-05T09:30:00</Created>"
           "<LastChange>2014-03-05T09:30:00</LastChange></Metadata>\n"
           "<Page imageFilename=\"p.tif\" imageWidth=\"30000\" imageHeight=\"30000\">\n"
           + regions + "</Page></PcGts>\n";
}

class UnreadableInputTest : public ::testing::Test
{
protected:
    // The layout read, or null; the messages stay in Messages().
    std::unique_ptr<CDocumentLayout> Read(const std::string& path)
    {
        return std::unique_ptr<CDocumentLayout>(m_Reader.ReadDocLayout(path.c_str()));
    }
    CMessages& Messages() { return m_Reader.GetMessages(); }

    TestSupport::TempFolder m_Files;
    CMsXmlDocLayoutReader m_Reader{&Provider()};
};

} // namespace

// A pipe without a writer would keep the reader waiting and a device such as /dev/zero give
// bytes until memory ran out: only a regular file is read, and what is not one is named.
TEST_F(UnreadableInputTest, WhatIsNoRegularFileIsRefusedWithTheReason)
{
    ASSERT_EQ(::mkfifo(m_Files.Path("pipe.xml").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("loop.xml", m_Files.Path("loop.xml").c_str()), 0);
    ASSERT_TRUE(QDir(m_Files.QPath("")).mkdir(QStringLiteral("folder.xml")));
    const std::pair<std::string, std::string> cases[] = {
        {m_Files.Path("missing.xml"), "The file does not exist."},
        {m_Files.Path("pipe.xml"), "It is not a file."},
        {"/dev/zero", "It is not a file."},
        {m_Files.Path("loop.xml"), "Its symbolic links lead round in a loop."},
        {m_Files.Path("folder.xml"), "It is a folder."},
    };
    for (const auto& [path, reason] : cases) {
        EXPECT_EQ(Read(path), nullptr) << path;
        ASSERT_EQ(LayoutDump::MessageIds(Messages()), "10006") << path;
        EXPECT_EQ(Description(Messages()),
                  "The document could not be read: " + reason + "\n\n  Document: " + path);
    }
    if (::geteuid() != 0) {
        const std::string locked = m_Files.Write("locked.xml", Page(""));
        ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
        EXPECT_EQ(Read(locked), nullptr);
        EXPECT_EQ(Description(Messages()), "The document could not be read: The file cannot be "
                                           "opened (Permission denied).\n\n  Document: "
                                               + locked);
    }
}

// Names are bytes: a file whose name is no valid UTF-8 is found by them.
TEST_F(UnreadableInputTest, ANameThatIsNoUtf8IsFound)
{
    const std::string path = m_Files.Path("page-") + "\xFF\xFE.xml";
    const std::string bytes = Page("<TextRegion id=\"r1\"><Coords points=\"1,1 9,1 9,9 1,9\"/>"
                                   "</TextRegion>");
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(file);
    const std::unique_ptr<CDocumentLayout> layout = Read(path);
    ASSERT_NE(layout, nullptr) << Description(Messages());
    EXPECT_EQ(layout->GetRegionCount(), 1);
}

// The HTML parser stops at the XML parser's depth and closes what is open without a word: an
// hOCR file nested deeper is refused as a PAGE file is, whether it is XML or HTML only.
TEST_F(UnreadableInputTest, HocrNestedTooDeeplyIsRefusedAsPageIs)
{
    const std::string deepPage =
        m_Files.Write("deep-page.xml", Page(Repeat("<TextRegion>", 300)
                                            + Repeat("</TextRegion>", 300)));
    EXPECT_EQ(Read(deepPage), nullptr);
    ASSERT_EQ(LayoutDump::MessageIds(Messages()), "10003");
    const std::string refusal = CMsXmlReader::NestedTooDeeply().toStdString();
    EXPECT_EQ(refusal, "The elements of the document are nested too deeply: more than 256 levels.");
    EXPECT_EQ(Description(Messages()), refusal + "\nLine: 4");

    for (bool escaped : {true, false}) {
        const std::string deep = m_Files.Write("deep.html", Hocr(300, escaped));
        EXPECT_EQ(Read(deep), nullptr) << escaped;
        ASSERT_EQ(LayoutDump::MessageIds(Messages()), "10003") << escaped;
        EXPECT_EQ(Description(Messages()), refusal + "\nLine: 3") << escaped;

        const std::string shallow = m_Files.Write("shallow.html", Hocr(250, escaped));
        const std::unique_ptr<CDocumentLayout> layout = Read(shallow);
        ASSERT_NE(layout, nullptr) << Description(Messages());
        EXPECT_EQ(layout->GetRegionCount(), 1) << escaped;
    }
}

// Beyond ten million characters the parser refuses a value in its own words ("AttValue length
// too long", "Huge input lookup", a text "huge" as if memory had run out): the reader names the
// element, and the line where it starts.
TEST_F(UnreadableInputTest, AValueBeyondTheParserLimitIsNamedByElementAndLine)
{
    std::string points;
    for (int i = 0; i < 900000; ++i)
        points += std::to_string(10000 + i % 9000) + "," + std::to_string(10000 + i / 900)
                  + (i % 1000 == 999 ? "\n" : " ");
    const std::string polygon = m_Files.Write(
        "polygon.xml", Page("<TextRegion id=\"r1\">\n<Coords points=\"" + points
                            + "\"/></TextRegion>"));
    EXPECT_EQ(Read(polygon), nullptr);
    EXPECT_EQ(Description(Messages()), "The element \"Coords\" holds a value too large to read: "
                                       "more than 10000000 characters.\nLine: 5");

    std::replace(points.begin(), points.end(), '\n', ' ');
    const std::string text = m_Files.Write(
        "text.xml", Page("<TextRegion id=\"r1\"><Coords points=\"1,1 9,1 9,9 1,9\"/>\n"
                         "<TextEquiv><Unicode>"
                         + points + "</Unicode></TextEquiv></TextRegion>"));
    EXPECT_EQ(Read(text), nullptr);
    EXPECT_EQ(Description(Messages()), "The element \"Unicode\" holds a value too large to read: "
                                       "more than 10000000 characters.\nLine: 5");
}

// Memory may run out anywhere in a read: in the parser, in the handler, in the wrappers of the
// elements. At every bound from far too little to enough the read ends with the layout or with
// the reader's memory message, never with a signal (a destructor that allocated while memory was
// out ended the program).
TEST_F(UnreadableInputTest, RunningOutOfMemoryAnywhereEndsInTheMemoryMessage)
{
    if (!TestSupport::IsMemoryBounded())
        GTEST_SKIP() << "the address space cannot be limited under the address sanitizer";
    const std::string path =
        m_Files.Write("engine.xml", TestSupport::EnginePageOfCharacters(20000));
    // A thread of the process that allocated and ended, as the toolkit's idle workers do: the
    // bound holds all the same.
    std::thread([] { EXPECT_NE(std::make_unique<char[]>(1000), nullptr); }).join();

    enum { READ = 0, OUT_OF_MEMORY = 1, OTHER = 2 };
    const std::string memory = "The document could not be read: There is not enough memory to "
                               "read it.\n\n  Document: "
                               + path;
    int outcomes[3] = {0, 0, 0};
    int last = -1;
    for (unsigned long long bound = 2ull << 20; bound <= 512ull << 20; bound += bound / 3) {
        const int outcome = TestSupport::RunWithinMemoryBound(bound, [&] {
            CMsXmlDocLayoutReader reader(&Provider());
            std::unique_ptr<CDocumentLayout> layout(reader.ReadDocLayout(path.c_str()));
            if (layout)
                return layout->GetRegionCount() == 1 ? READ : OTHER;
            return reader.GetMessages().GetSize() == 1
                           && reader.GetMessages().GetMessage(0)->GetDescription().toStdString()
                                  == memory
                       ? OUT_OF_MEMORY
                       : OTHER;
        });
        ASSERT_TRUE(outcome == READ || outcome == OUT_OF_MEMORY)
            << "bound " << (bound >> 10) << " KiB: outcome " << outcome;
        ++outcomes[outcome];
        last = outcome;
    }
    EXPECT_GT(outcomes[OUT_OF_MEMORY], 0);
    EXPECT_EQ(last, READ);
}

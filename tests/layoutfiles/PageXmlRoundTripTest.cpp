// Read, write, read: a PAGE file of any version, saved and opened again, gives the same model,
// and what is saved is a valid 2013-07-15 file. The local zone is set off UTC, so that dates
// read in local time would move on every cycle.

#include "LayoutDump.h"

#include "foundation/PageXmlValidatorProvider.h"
#include "geometry/RegionPointList.h"
#include "layoutfiles/Message.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"
#include "layoutfiles/MsXmlDocLayoutWriter.h"

#include "support/TempFolder.h"
#include "support/TimeZone.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Ostrel;
using LayoutDump::Provider;

namespace {

// Loads a layout, writes it out with validation, reads the written file back and compares text
// dumps of the two models. Read turns the reader's raw result into an owned layout, and Cycle
// joins writer and reader into one save-and-open step that the tests can chain. One reader serves
// a whole test, so the messages Cycle looks at are those it holds after the copy was read. Both
// helpers can return null after reporting a failure, so callers assert the result before using it.
class PageXmlRoundTripTest : public ::testing::TestWithParam<const char*>
{
protected:
    // Reads the file and expects it to hold a layout.
    std::unique_ptr<CDocumentLayout> Read(const std::string& path)
    {
        std::unique_ptr<CDocumentLayout> layout(m_Reader.ReadDocLayout(path.c_str()));
        // A non-fatal check, since gtest's ASSERT macros can't be used in a function that returns
        // a value; the null goes on to the caller.
        EXPECT_NE(layout, nullptr)
            << path << ": "
            << m_Reader.GetMessages().GetMessagesText(CMessage::TYPE_ERROR).toStdString();
        return layout;
    }

    // Writes with validation against the 2013-07-15 schema and reads the file back; a valid
    // file of the current version reads without any message.
    std::unique_ptr<CDocumentLayout> Cycle(CDocumentLayout* layout, const std::string& name)
    {
        CMsXmlDocLayoutWriter writer(Provider().GetLatestValidator());
        const std::string path = m_Files.Path(name);
        EXPECT_TRUE(writer.WriteDocLayout(layout, path.c_str(), true))
            << writer.GetErrorMsg().toStdString();
        // A file can be valid and still lack parts the writer left out, so validation alone would
        // not show a loss.
        EXPECT_TRUE(writer.GetOmissions().empty());
        std::unique_ptr<CDocumentLayout> copy = Read(path);
        EXPECT_EQ(m_Reader.GetMessages().GetSize(), 0)
            << m_Reader.GetMessages().GetMessagesText(CMessage::TYPE_WARNING).toStdString();
        return copy;
    }

    TestSupport::TempFolder m_Files;
    CMsXmlDocLayoutReader m_Reader{&Provider()};

private:
    // New York is five hours behind UTC in winter, so a UTC time taken for local would be off by
    // five hours after one cycle.
    TestSupport::TimeZone m_Zone{"America/New_York"};
};

} // namespace

TEST_P(PageXmlRoundTripTest, SavedAndOpenedAgainGivesTheSameModel)
{
    std::unique_ptr<CDocumentLayout> original =
        Read(std::string(OSTREL_TEST_DATA_DIR) + "/layoutfiles/" + GetParam());
    ASSERT_NE(original, nullptr);
    const std::string dump = LayoutDump::Dump(original.get());
    const std::int64_t created = original->GetCreated();
    // If the date were missing and read as 0 each time, the later comparison would hold without
    // proving anything.
    ASSERT_GT(created, 0);

    std::unique_ptr<CDocumentLayout> first = Cycle(original.get(), "first.xml");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LayoutDump::Dump(first.get()), dump);
    // Both dates are fetched after the write, so this compares the file with what the layout holds
    // once saved.
    EXPECT_EQ(first->GetLastModified(), original->GetLastModified());

    // Starts from the copy, not the original, so a small change made by each cycle would add up
    // and show against the first dump.
    std::unique_ptr<CDocumentLayout> second = Cycle(first.get(), "second.xml");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(LayoutDump::Dump(second.get()), dump);
    EXPECT_EQ(second->GetCreated(), created);
    EXPECT_EQ(second->GetLastModified(), first->GetLastModified());
}

TEST_F(PageXmlRoundTripTest, TemporaryObjectsComeBackAsTheLayoutsOwn)
{
    std::unique_ptr<CDocumentLayout> original =
        Read(std::string(OSTREL_TEST_DATA_DIR) + "/layoutfiles/page-2013-07-15.xml");
    ASSERT_NE(original, nullptr);
    CWord* word = original->GetTempWord();
    CGlyph* glyph = word->AddGlyph();
    auto* outline = new CRegionPointList();
    outline->AddPoint(5, 5);
    outline->AddPoint(9, 5);
    outline->AddPoint(9, 9);
    glyph->SetCoords(outline);
    glyph->SetTextUnicode("z");
    const std::string dump = LayoutDump::Dump(original.get());

    std::unique_ptr<CDocumentLayout> copy = Cycle(original.get(), "temporary.xml");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(LayoutDump::Dump(copy.get()), dump);
    // The temporary region is expected at the end of the region list, and as the very object
    // GetTempTextRegion returns, not an ordinary region beside it.
    const int last = copy->GetRegionCount() - 1;
    EXPECT_EQ(copy->GetRegion(last), copy->GetTempTextRegion());
    EXPECT_EQ(copy->GetTempWord()->GetGlyphCount(), 1);
    EXPECT_EQ(copy->GetRegionCount(), original->GetRegionCount());
}

INSTANTIATE_TEST_SUITE_P(EveryVersion, PageXmlRoundTripTest,
                         ::testing::Values("page-2009-03-16.xml", "page-2010-01-12.xml",
                                           "page-2010-03-19.xml", "page-2013-07-15.xml",
                                           "page-2013-07-15-prefixed-host.xml",
                                           "page-2019-07-15-prefixed.xml"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // gtest allows only letters, digits and underscores here:
                             // "page-2009-03-16.xml" becomes "page_2009_03_16_xml".
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-' || c == '.')
                                     c = '_';
                             return name;
                         });

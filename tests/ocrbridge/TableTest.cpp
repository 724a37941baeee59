// Text inside tables: the engine recognises a table block's text like a text block's; the
// bridge keeps it in a text region over the table region, never in the temporary region.

#include "OcrivaneRun.h"
#include "support/TempFolder.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace OcrivaneTest;
using TestSupport::TempFolder;

namespace {

// Renders a page with a table of known cells, runs the bridge on it in each text mode and checks
// that every cell's text survives in a proper text region. For each mode it finds the elements
// that hold the words, ties them to their region through their parents and collects their words.
// No text may sit in a region whose id marks it as temporary, and at least one ordinary region
// with table text must lie over the table's box.
bool Overlap(const Box& a, const Box& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

TEST(TableTest, TableTextGoesIntoTextRegionsOverTheTable)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    ASSERT_TRUE(RenderTablePage(folder.QPath("table.tif")));
    // Each cell is later looked up as one word in text split at white space, so a cell containing
    // a blank would not be found.
    QStringList cells;
    for (const QStringList& row : TablePage::Rows())
        cells += row;

    // The level whose texts hold the words: regions at ocr-regions, lines at ocr-lines, words
    // below.
    const std::pair<const char*, const char*> modes[] = {{"ocr-regions", "TextRegion"},
                                                         {"ocr-lines", "TextLine"},
                                                         {"ocr-words", "Word"},
                                                         {"ocr-glyphs", "Word"}};
    for (const auto& [mode, textLevel] : modes) {
        const QString result = folder.QPath(std::string(mode) + ".xml");
        const Outcome outcome =
            RunOcrivane({"-inp-img", folder.QPath("table.tif"), "-out-xml", result, "-rec-mode",
                         mode, "-tessPageSegMode", "AUTO"});
        ASSERT_EQ(outcome.exitCode, 0) << mode << ": " << outcome.err.toStdString();
        EXPECT_EQ(SchemaErrors(result), "") << mode;
        DocPtr doc = ParseFile(result);
        const std::vector<xmlNode*> tables = Elements(doc.get(), "TableRegion");
        // Fatal, because the box of the first table is taken right after it.
        ASSERT_EQ(tables.size(), 1u) << mode << ": the page's table is found as one";
        const Box table = CoordsBox(tables[0]);

        QStringList kept;
        bool overTable = false;
        for (xmlNode* region : Elements(doc.get(), "TextRegion")) {
            const bool temporary = Attribute(region, "id").startsWith("tempReg");
            // At region level the region itself is the holder. Otherwise the elements come from
            // the whole document, and the walk up the parents below picks out those of this
            // region.
            const std::vector<xmlNode*> holders = textLevel == std::string("TextRegion")
                                                      ? std::vector<xmlNode*>{region}
                                                      : Elements(doc.get(), textLevel);
            for (xmlNode* holder : holders) {
                // Climbs from the holder until it meets the region or runs off the top of the
                // tree. A region that is its own holder matches at once; null means the element
                // belongs to another region.
                xmlNode* owner = holder;
                while (owner != nullptr && owner != region)
                    owner = owner->parent;
                if (owner == nullptr || TextOf(holder).trimmed().isEmpty())
                    continue;
                EXPECT_FALSE(temporary) << mode << ": " << TextOf(holder).toStdString()
                                        << " lies in the temporary region";
                kept += TextOf(holder).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
            }
            // All three conditions must hold for the same region: text from the table in one
            // region and an overlap in another do not add up.
            overTable = overTable
                        || (!temporary && Overlap(CoordsBox(region), table)
                            && TextOf(region).contains("Aberdeen"));
        }
        // Only presence is checked, so cells may be read in any order.
        for (const QString& cell : cells)
            EXPECT_TRUE(kept.contains(cell)) << mode << ": " << cell.toStdString() << " lost";
        EXPECT_TRUE(overTable) << mode << ": a text region with the table's text lies over it";
    }
}

} // namespace

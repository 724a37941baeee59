// Full runs of the bridge program with the real engine on a rendered page of known words: each
// recognition mode gives the objects of its levels with matching text, and every result file
// passes the 2013-07-15 schema.

#include "OcrivaneRun.h"
#include "support/TempFolder.h"

#include <QRegularExpression>

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace OcrivaneTest;
using TestSupport::TempFolder;

namespace {

// Runs the bridge as a separate process on rendered page images and compares the XML it writes
// with the words, boxes and page size the page is known to have. The suite renders page.tif once
// into a static temporary folder that its tests share; some tests render further pages into the
// same folder. Recognise turns a mode and extra options into a command line, checks the exit code,
// the silence on standard output and the schema, and returns the parsed document. The tests then
// walk that document level by level, from region to line to word to glyph.
class RecognitionTest : public ::testing::Test
{
protected:
    // Called by gtest once before the first test of the suite. The folder must exist before the
    // page is rendered, because the image path is built from it.
    static void SetUpTestSuite()
    {
        s_Folder = new TempFolder();
        ASSERT_TRUE(RenderTestPage(s_Folder->QPath("page.tif")));
    }
    static void TearDownTestSuite()
    {
        // The pointer is cleared after the delete so that it does not dangle once the suite has
        // ended.
        delete s_Folder;
        s_Folder = nullptr;
    }

    // Runs the mode with the extra arguments, checks the exit code and the schema and returns
    // the parsed result.
    static DocPtr Recognise(const QString& mode, const QStringList& extra = {},
                            const QString& image = QStringLiteral("page.tif"))
    {
        const QString result = ResultPath(mode, image);
        QStringList arguments = {"-inp-img",  s_Folder->QPath(image.toStdString()),
                                 "-out-xml",  result,
                                 "-rec-mode", mode};
        // Extras go after the fixed arguments in the order given, so an option and its value, such
        // as -tessPageSegMode and AUTO, stay next to each other.
        arguments += extra;
        const Outcome outcome = RunOcrivane(arguments);
        // These are EXPECT checks because gtest's ASSERT macros can only be used in functions that
        // return void. After a failed run the code therefore still goes on to parse, and the
        // caller has to check the pointer before using it.
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
        EXPECT_EQ(outcome.out, QByteArray()) << "nothing is printed without -debug";
        EXPECT_EQ(SchemaErrors(result), "");
        return ParseFile(result);
    }

    static QString ResultPath(const QString& mode, const QString& image)
    {
        // The mode layout on page.tif gives page.tif.layout.xml. The extra arguments are not part
        // of the name, so two runs of one mode on one image write the same file and the later one
        // replaces the earlier; parse or check a result before the next run.
        return s_Folder->QPath((image + "." + mode + ".xml").toStdString());
    }

    static QStringList AllWords()
    {
        QStringList words;
        // Flattens the page's lines into one list in page order, so a comparison with it checks
        // the order and the number of words as well as their spelling.
        for (const QStringList& line : TestPage::Lines())
            words += line;
        return words;
    }

    // Static because the suite's set-up and tear-down are static and each test runs on its own
    // fixture object.
    static TempFolder* s_Folder;
};

TempFolder* RecognitionTest::s_Folder = nullptr;

// Equal edges count as inside: an inner box whose right edge is 100 fits an outer box whose right
// edge is 100, and a box lies inside itself.
bool Inside(const Box& inner, const Box& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
           && inner.bottom <= outer.bottom;
}

// Corners are inclusive, so boxes that share a single column or row overlap: a right edge of 50
// meets a left edge of 50, but not one of 51. Both the horizontal and the vertical ranges have to
// meet.
bool Overlap(const Box& a, const Box& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

TEST_F(RecognitionTest, LayoutModeGivesRegionsWithoutText)
{
    for (const bool boxesOnly : {false, true}) {
        DocPtr doc = Recognise(QStringLiteral("layout"),
                               boxesOnly ? QStringList{"-bounding-boxes"} : QStringList{});
        // A fatal check, because the lines below read the document through this pointer.
        ASSERT_NE(doc, nullptr);
        xmlNode* page = Elements(doc.get(), "Page").at(0);
        EXPECT_EQ(Attribute(page, "imageFilename"), "page.tif");
        EXPECT_EQ(Attribute(page, "imageWidth"), "1400");
        EXPECT_EQ(Attribute(page, "imageHeight"), "1100");
        const std::vector<xmlNode*> regions = Elements(doc.get(), "TextRegion");
        ASSERT_GE(regions.size(), 1u);
        int top = 0;
        int bottom = 0;
        for (xmlNode* region : regions) {
            EXPECT_EQ(TextOf(region), "");
            EXPECT_TRUE(Children(region, "TextLine").empty());
            const Box box = CoordsBox(region);
            // Only the run with -bounding-boxes promises four points; without it an outline may
            // have more, so the number is left open.
            if (boxesOnly) {
                EXPECT_EQ(box.points, 4);
            }
            // A region counts as top or bottom only if it lies wholly on one side of the gap. One
            // region merged from both blocks would span the gap, count for neither and fail the
            // two checks after the loop.
            top += box.bottom < TestPage::kBlockGap ? 1 : 0;
            bottom += box.top > TestPage::kBlockGap ? 1 : 0;
        }
        EXPECT_GE(top, 1);
        EXPECT_GE(bottom, 1);
    }
}

TEST_F(RecognitionTest, EachLevelNestsObjectsWithMatchingText)
{
    struct Case
    {
        const char* mode;
        int depth; // 0 regions, 1 lines, 2 words, 3 glyphs
    };
    // The depth says how far down the objects go: at 1 there are lines but no words, at 3 every
    // level is filled.
    const Case cases[] = {
        {"ocr-regions", 0}, {"ocr-lines", 1}, {"ocr-words", 2}, {"ocr-glyphs", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        DocPtr doc = Recognise(QString::fromLatin1(c.mode));
        ASSERT_NE(doc, nullptr);
        QStringList regionWords;
        QStringList lineTexts;
        QStringList wordTexts;
        for (xmlNode* region : Elements(doc.get(), "TextRegion")) {
            const Box regionBox = CoordsBox(region);
            // Splitting at runs of white space makes line breaks inside a region's text count like
            // blanks, and skipping empty parts drops what a leading or trailing break would leave.
            regionWords += TextOf(region).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
            const std::vector<xmlNode*> lines = Children(region, "TextLine");
            // Checks both directions at once: at depth 0 no region may have lines, and from depth
            // 1 on every region must have at least one. The word and glyph checks below work the
            // same way.
            EXPECT_EQ(lines.empty(), c.depth < 1);
            for (xmlNode* line : lines) {
                lineTexts += TextOf(line);
                const Box lineBox = CoordsBox(line);
                EXPECT_TRUE(Inside(lineBox, regionBox));
                const std::vector<xmlNode*> words = Children(line, "Word");
                EXPECT_EQ(words.empty(), c.depth < 2);
                QStringList wordsOfLine;
                for (xmlNode* word : words) {
                    wordsOfLine += TextOf(word);
                    EXPECT_TRUE(Inside(CoordsBox(word), lineBox));
                    const std::vector<xmlNode*> glyphs = Children(word, "Glyph");
                    EXPECT_EQ(glyphs.empty(), c.depth < 3);
                    // Above glyph depth there is nothing to join, and an empty string would
                    // wrongly be compared with the word's text.
                    if (glyphs.empty())
                        continue;
                    QString glyphText;
                    for (xmlNode* glyph : glyphs) {
                        glyphText += TextOf(glyph);
                        EXPECT_TRUE(Inside(CoordsBox(glyph), CoordsBox(word)));
                    }
                    // Glyphs are joined without a separator, so a lost, doubled or misplaced glyph
                    // shows up as a different word.
                    EXPECT_EQ(glyphText, TextOf(word));
                }
                // At depth 1 the line has text but no words, so the comparison is made only where
                // words exist.
                if (!words.empty()) {
                    EXPECT_EQ(wordsOfLine.join(u' '), TextOf(line));
                }
                wordTexts += wordsOfLine;
            }
        }
        // Region text is compared in every mode, since the regions carry the full text however
        // deep the objects below them go.
        EXPECT_EQ(regionWords, AllWords());
        if (c.depth >= 1) {
            QStringList expectedLines;
            for (const QStringList& line : TestPage::Lines())
                expectedLines += line.join(u' ');
            EXPECT_EQ(lineTexts, expectedLines);
        }
        if (c.depth >= 2) {
            EXPECT_EQ(wordTexts, AllWords());
        }
    }
}

TEST_F(RecognitionTest, OutlinesAreFittedToTheChildrenUnlessBoxesOnly)
{
    // Fitted outlines follow the words and glyphs: at least one line or region of the page
    // differs from a four-corner box. With -bounding-boxes every outline is the engine's box.
    for (const bool boxesOnly : {false, true}) {
        DocPtr doc = Recognise(QStringLiteral("ocr-glyphs"),
                               boxesOnly ? QStringList{"-bounding-boxes"} : QStringList{});
        // Counts the objects on all four levels whose outline does not have exactly four points.
        int fitted = 0;
        for (const char* level : {"TextRegion", "TextLine", "Word", "Glyph"})
            for (xmlNode* object : Elements(doc.get(), level))
                fitted += CoordsBox(object).points != 4 ? 1 : 0;
        // With boxes only the count must be zero; without the option it must be at least one. A
        // single comparison covers both cases.
        EXPECT_EQ(fitted == 0, boxesOnly);
    }
}

TEST_F(RecognitionTest, ReadingOrderListsTheParagraphsInOrder)
{
    DocPtr doc = Recognise(QStringLiteral("ocr-lines"), {"-reading-order"});
    ASSERT_NE(doc, nullptr);
    const std::vector<xmlNode*> groups = Elements(doc.get(), "OrderedGroup");
    // The one group is indexed below, so any other number ends the test here.
    ASSERT_EQ(groups.size(), 1u);
    QStringList referenced;
    for (xmlNode* reference : Children(groups[0], "RegionRefIndexed"))
        referenced += Attribute(reference, "regionRef");
    QStringList paragraphs;
    // Takes the ids of the regions that have text, in document order. A region without text is
    // left out, so a reference to one would make the two lists differ.
    for (xmlNode* region : Elements(doc.get(), "TextRegion"))
        if (!TextOf(region).isEmpty())
            paragraphs += Attribute(region, "id");
    // With fewer than two paragraphs the comparison of the order would prove nothing.
    EXPECT_GE(paragraphs.size(), 2);
    EXPECT_EQ(referenced, paragraphs);

    // Writes over the result file of the first run, which has already been parsed. Without the
    // option the element must be absent altogether.
    DocPtr without = Recognise(QStringLiteral("ocr-lines"));
    EXPECT_TRUE(Elements(without.get(), "ReadingOrder").empty());
}

TEST_F(RecognitionTest, BoxesAreTheEnginesWithInclusiveCorners)
{
    // The engine's own program reports each word's left, top, width and height: its right and
    // bottom edges lie one past the word.
    QProcess engine;
    // Starts from a copy of the current environment because setProcessEnvironment replaces all of
    // it; only the limit of one OpenMP thread is added.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    engine.setProcessEnvironment(environment);
    // The dash sends the table to standard output, and page segmentation mode 3 is the engine's
    // automatic mode, the same as the AUTO given to the bridge below. With different modes the two
    // could divide the page differently and their boxes would not be comparable.
    engine.start(QStringLiteral("tesseract"),
                 {s_Folder->QPath("page.tif"), "-", "--psm", "3", "tsv"});
    // Waits up to five minutes; the result is also false if the program could not be started.
    ASSERT_TRUE(engine.waitForFinished(300000));
    const QStringList rows = QString::fromUtf8(engine.readAllStandardOutput()).split(u'\n');
    // Level 5 rows are words: level, page, block, paragraph, line, word, left, top, width,
    // height, confidence, text.
    QStringList first;
    // Stops at the first word row. The heading row also has twelve columns but does not begin with
    // 5. If no word row exists, the list keeps the split of the last row, and the checks below
    // catch that.
    for (const QString& row : rows) {
        first = row.split(u'\t');
        if (first.size() == 12 && first[0] == "5")
            break;
    }
    ASSERT_EQ(first.size(), 12);
    ASSERT_EQ(first[11], "The");

    DocPtr doc =
        Recognise(QStringLiteral("ocr-words"), {"-bounding-boxes", "-tessPageSegMode", "AUTO"});
    const std::vector<xmlNode*> words = Elements(doc.get(), "Word");
    ASSERT_FALSE(words.empty());
    const Box box = CoordsBox(words[0]);
    EXPECT_EQ(TextOf(words[0]), "The");
    EXPECT_EQ(box.left, first[6].toInt());
    EXPECT_EQ(box.top, first[7].toInt());
    // Width counts pixels while the right corner is the last pixel covered: a word at left 100
    // with width 60 covers columns 100 to 159, hence the minus one. The bottom edge follows the
    // same rule with the height.
    EXPECT_EQ(box.right, first[6].toInt() + first[8].toInt() - 1);
    EXPECT_EQ(box.bottom, first[7].toInt() + first[9].toInt() - 1);
}

TEST_F(RecognitionTest, TextIsKeptAsTheEngineReadItOnEveryLevel)
{
    // Text that looks like markup is still plain text: the line, its words and their glyphs
    // all hold what the page shows.
    const QString text = QStringLiteral("Write &lt;b&gt; for bold and &amp; for AT&T");
    // The page shows the entities letter by letter. In the XML their ampersands have to be escaped
    // once more, and parsing undoes exactly that one step; a second decoding anywhere would turn
    // the second word into a bare tag and fail the comparison.
    ASSERT_TRUE(RenderLinePage(s_Folder->QPath("markup.tif"), text));
    DocPtr doc = Recognise(QStringLiteral("ocr-glyphs"), {"-tessPageSegMode", "SINGLE_LINE"},
                           QStringLiteral("markup.tif"));
    ASSERT_NE(doc, nullptr);
    const std::vector<xmlNode*> lines = Elements(doc.get(), "TextLine");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(TextOf(lines[0]), text);
    QStringList words;
    for (xmlNode* word : Children(lines[0], "Word")) {
        QString glyphs;
        for (xmlNode* glyph : Children(word, "Glyph"))
            glyphs += TextOf(glyph);
        // Each word is checked against its own glyphs first, so a difference can be placed on the
        // word or glyph level and not only on the line.
        EXPECT_EQ(TextOf(word), glyphs);
        words += TextOf(word);
    }
    EXPECT_EQ(words.join(u' '), text);
}

TEST_F(RecognitionTest, TurnedTextKeepsItsPlaceDownToTheGlyphs)
{
    // The engine gives the glyphs of a turned title boxes in its own turned frame, off the page;
    // the glyphs, and the outlines fitted to them, must stay on the title.
    ASSERT_TRUE(RenderVerticalPage(s_Folder->QPath("vertical.tif")));
    for (const bool boxesOnly : {false, true}) {
        SCOPED_TRACE(boxesOnly ? "boxes" : "masks");
        QStringList extra = {"-tessPageSegMode", "AUTO"};
        if (boxesOnly)
            extra += "-bounding-boxes";
        DocPtr doc = Recognise(QStringLiteral("ocr-glyphs"), extra, QStringLiteral("vertical.tif"));
        ASSERT_NE(doc, nullptr);
        // ResultPath gives the name Recognise has just written for this mode and image, so the
        // findings belong to the run of this pass.
        EXPECT_EQ(LayoutFindings(ResultPath("ocr-glyphs", "vertical.tif")), "");
        int titleGlyphs = 0;
        for (xmlNode* word : Elements(doc.get(), "Word")) {
            const Box wordBox = CoordsBox(word);
            for (xmlNode* glyph : Children(word, "Glyph")) {
                const Box box = CoordsBox(glyph);
                // Asks only for a shared pixel, not for full containment; a glyph left in the
                // turned frame would miss its word's box entirely.
                EXPECT_TRUE(Overlap(box, wordBox)) << TextOf(glyph).toStdString();
                // A glyph that ends left of the title's right edge is counted as part of the
                // title. The minimum below keeps the test from passing when the title's glyphs are
                // missing.
                titleGlyphs += box.right < VerticalPage::kTitleRight ? 1 : 0;
            }
        }
        EXPECT_GE(titleGlyphs, 20);
        bool titleRegion = false;
        for (xmlNode* region : Elements(doc.get(), "TextRegion")) {
            const Box box = CoordsBox(region);
            // The title's region must end left of the title's edge and also be more than 500
            // pixels high, so a small fragment of the title does not satisfy it.
            titleRegion = titleRegion
                          || (box.right < VerticalPage::kTitleRight && box.bottom - box.top > 500);
        }
        EXPECT_TRUE(titleRegion) << "the title's region runs down the page";
    }
}

TEST_F(RecognitionTest, OutlinesLieInsideThePageAtItsEdges)
{
    ASSERT_TRUE(RenderEdgePage(s_Folder->QPath("edge.tif")));
    bool edgeReached = false;
    for (const char* mode : {"layout", "ocr-regions", "ocr-lines", "ocr-words", "ocr-glyphs"}) {
        for (const bool boxesOnly : {false, true}) {
            SCOPED_TRACE(std::string(mode) + (boxesOnly ? " boxes" : " masks"));
            // All ten runs, five modes with and without boxes, write this one file. The fatal
            // check of the exit code stops the test before a result left by an earlier run could
            // be parsed as the new one.
            const QString result = s_Folder->QPath("edge.xml");
            QStringList arguments = {
                "-inp-img", s_Folder->QPath("edge.tif"), "-out-xml", result, "-rec-mode",
                mode,       "-tessPageSegMode",          "AUTO"};
            if (boxesOnly)
                arguments += "-bounding-boxes";
            const Outcome outcome = RunOcrivane(arguments);
            ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
            DocPtr doc = ParseFile(result);
            for (const char* level : {"TextRegion", "TextLine", "Word", "Glyph"})
                for (xmlNode* object : Elements(doc.get(), level)) {
                    const Box box = CoordsBox(object);
                    EXPECT_GE(box.left, 0);
                    EXPECT_GE(box.top, 0);
                    // Corners are inclusive, so the last valid column is the width minus one, and
                    // a right edge equal to the width is already off the page.
                    EXPECT_LT(box.right, EdgePage::kWidth) << Attribute(object, "id").toStdString();
                    EXPECT_LT(box.bottom, EdgePage::kHeight)
                        << Attribute(object, "id").toStdString();
                    // Gathered over all runs: at least one object has to touch the last column or
                    // row. Otherwise the bounds above could hold merely because nothing came near
                    // the edge.
                    edgeReached = edgeReached || box.right == EdgePage::kWidth - 1
                                  || box.bottom == EdgePage::kHeight - 1;
                }
            EXPECT_EQ(LayoutFindings(result), "");
        }
    }
    EXPECT_TRUE(edgeReached) << "the page's objects reach its last column or row";
}

// A narrow page of lines turned a quarter, from the editor's sample page: the engine reports
// picture blocks there that it has placed off the page, their boxes cut down to a line on the
// page's edge, each with an empty line, word and glyph. Every object of the result covers pixels.
TEST_F(RecognitionTest, EveryObjectCoversPixelsOfThePage)
{
    // The macro has to be a string literal, since it is joined with the rest of the path at
    // compile time.
    const QString image = QStringLiteral(OSTREL_TEST_DATA_DIR "/ocrbridge/turned-lines.tif");
    for (const char* mode : {"layout", "ocr-lines", "ocr-glyphs"}) {
        SCOPED_TRACE(mode);
        const QString result = s_Folder->QPath("turned.xml");
        const Outcome outcome =
            RunOcrivane({"-inp-img", image, "-out-xml", result, "-rec-mode", mode});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
        DocPtr doc = ParseFile(result);
        std::size_t texts = 0;
        // Goes by the Coords elements and their parents, so it reaches objects of every kind that
        // has an outline, picture regions included, not just the text levels.
        for (xmlNode* coords : Elements(doc.get(), "Coords")) {
            const Box box = CoordsBox(coords->parent);
            // Strictly greater, so a box cut down to a single column or row fails even though its
            // inclusive corners still name pixels.
            EXPECT_TRUE(box.right > box.left && box.bottom > box.top)
                << Attribute(coords->parent, "id").toStdString();
            texts += TextOf(coords->parent).isEmpty() ? 0 : 1;
        }
        // Guards against passing by dropping too much: at least four text regions must remain and,
        // outside layout mode, which writes no text, more than ten objects with text.
        EXPECT_GT(Elements(doc.get(), "TextRegion").size(), 3u);
        if (std::string(mode) != "layout") {
            EXPECT_GT(texts, 10u);
        }
    }
}

} // namespace

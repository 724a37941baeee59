// The OCR run with a stand-in bridge: the arguments and the clipping polygon it is given, the
// merge of its result as one undo step, and every way it can fail, each of which reports its
// own message and brings back what the run cleared.

#include "document/TesseractPageAnalysisAndOcr.h"
#include "document/undo/Operation.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/PageBuilderSupport.h"
#include "layout/ReadingOrder.h"
#include "layout/Relation.h"
#include "layout/Word.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"
#include "support/StandInHost.h"
#include "support/TempFolder.h"

#include "UndoFixture.h"
#include "layoutfiles/WrittenPage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <csignal>
#include <functional>

#include <sys/types.h>

using namespace Ostrel;
using namespace Ostrel::PageBuilder;
using TestSupport::ReadFile;

namespace {

// The number under which the host keeps the undo depth; the failure test runs all its cases with
// 10 and again with 0.
constexpr int PARAM_UNDO_DEPTH = 105;

const char* const FAKE_VARIABLES[] = {
    "FAKE_OCRIVANE_ARGV",   "FAKE_OCRIVANE_PID",  "FAKE_OCRIVANE_RESULT", "FAKE_OCRIVANE_SLEEP",
    "FAKE_OCRIVANE_SIGNAL", "FAKE_OCRIVANE_EXIT", "FAKE_OCRIVANE_STDERR"};

// A result of two text regions (r1 with a line, a word and a glyph; r2), a temporary region and a
// reading order of r1 and r2.
const char* const RESULT = R"(<?xml version="1.0" encoding="UTF-8"?>
<PcGts xmlns="http://schema.quillora.org/PAGE/gts/pagecontent/2013-07-15" pcGtsId="ocr">
<Metadata><Creator>ocr</Creator><Created>2026-01-01T00:00:00</Created><LastChange>2026-01-01T00:00:00</LastChange></Metadata>
<Page imageFilename="page.png" imageWidth="400" imageHeight="300">
<ReadingOrder><OrderedGroup id="g1" caption="Main"><RegionRefIndexed index="0" regionRef="r1"/><RegionRefIndexed index="1" regionRef="r2"/></OrderedGroup></ReadingOrder>
<TextRegion id="r1"><Coords points="10,10 200,10 200,50 10,50"/>
<TextLine id="l1"><Coords points="12,12 198,12 198,48 12,48"/>
<Word id="w1"><Coords points="12,12 90,12 90,48 12,48"/>
<Glyph id="c1"><Coords points="12,12 30,12 30,48 12,48"/><TextEquiv><Unicode>H</Unicode></TextEquiv></Glyph>
<TextEquiv><Unicode>Hello</Unicode></TextEquiv></Word>
<TextEquiv><Unicode>Hello world</Unicode></TextEquiv></TextLine>
<TextEquiv><Unicode>Hello world</Unicode></TextEquiv></TextRegion>
<TextRegion id="t1357564684568544579089"><Coords points="10,60 200,60 200,90 10,90"/></TextRegion>
<TextRegion id="r2"><Coords points="10,100 200,100 200,150 10,150"/><TextEquiv><Unicode>Second</Unicode></TextEquiv></TextRegion>
</Page></PcGts>
)";

// Signal 0 delivers nothing and just asks whether the process exists. One that has ended but has
// not been waited for still exists, so true also means that it was reaped. Numbers of 0 or less
// would address groups of processes and are answered with false, as is a pid file without a
// number, which reads as 0.
bool ProcessGone(qint64 pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0;
}

class OcrRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Temp.IsValid());
        for (const char* name : FAKE_VARIABLES)
            qunsetenv(name);
        // Blanks and a quote must reach the bridge as they are.
        m_Host.SetTempFolder(m_Temp.QPath("temp \"folder\"") + QLatin1Char('/'));
        ASSERT_TRUE(QDir().mkpath(m_Host.GetTempFolder()));
        // Set after the clearing above, which would otherwise remove them again. The files lie in
        // this test's own folder, so that they hold nothing from another test.
        qputenv("FAKE_OCRIVANE_ARGV", m_Temp.QPath("argv.txt").toLocal8Bit());
        qputenv("FAKE_OCRIVANE_PID", m_Temp.QPath("pid.txt").toLocal8Bit());
        MakeDocument();
    }

    void TearDown() override
    {
        if (m_Document)
            m_Document->SetView(nullptr);
        // The document closes while the variables are still set and before the prompts are
        // checked, so whatever its closing does is over by then. It may be gone already: one test
        // destroys it itself.
        m_Document.reset();
        for (const char* name : FAKE_VARIABLES)
            qunsetenv(name);
        EXPECT_TRUE(m_Host.Prompts().AllAnswered());
    }

    // Puts an empty document in place of the present one, for tests that go through several cases.
    // The shared view is taken off the old document before that is destroyed and is then pointed
    // at the new layout. Layout pointers taken before the call must be fetched anew.
    void MakeDocument()
    {
        if (m_Document)
            m_Document->SetView(nullptr);
        m_Document = std::make_unique<CQuilloraDoc>(&m_Host);
        m_Document->OnNewDocument();
        m_Document->SetView(&m_View);
        m_View.layout = Layout();
        m_View.SetDisplayMode(CDisplayMode::REGIONS);
    }

    CDocumentLayout* Layout() { return m_Document->GetDocumentLayout(); }

    // Stores the content in a file and gives the bridge its path. A test that does not call this
    // leaves the variable unset, and the run then fails for want of a result file.
    void SetResult(const std::string& content)
    {
        qputenv("FAKE_OCRIVANE_RESULT",
                QByteArray::fromStdString(m_Temp.Write("canned.xml", content)));
    }

    // Settings for a run on the whole page, or on the target if one is given. Replace is on, so
    // ClearOcrTarget empties the target first; tests that keep the user's objects switch it off.
    // The fixture creates neither the image nor the data folder: their names matter as arguments.
    // The fixed file base makes the names of the exchanged files predictable, base.xml and
    // base.txt.
    COcrRunSettings Settings(CRegion* target = nullptr)
    {
        COcrRunSettings settings;
        settings.replace = true;
        settings.targetObject = target;
        settings.programPath = CUniString(OSTREL_FAKE_OCRIVANE);
        settings.dataFolder = CUniString("/program/data/tesseract/");
        settings.imagePath = CUniString(m_Temp.QPath("my page \"1\".png"));
        settings.tempFolder = m_Host.GetTempFolder();
        settings.mode = CUniString("ocr-regions");
        settings.language = CUniString("eng");
        settings.tempFileBase = CUniString("base");
        return settings;
    }

    // Clears the target, starts the run as the dialog does and waits for its take-over.
    void Run(COcrRunSettings settings, int waitPeriod = 60000)
    {
        auto* run = new CTesseractPageAnalysisAndOcr(*m_Document, std::move(settings));
        run->SetWaitPeriod(waitPeriod);
        // Made before the target is cleared, so that undoing the step also brings back what the
        // clearing removed.
        SmartPtr<COperation> pending = m_Document->GetOperationHistory()->CreateGenericOperation(
            CUniString("Layout analysis and/or OCR"));
        run->ClearOcrTarget();
        // The document takes the algorithm over; it is not deleted here. A failed assertion in
        // this helper leaves the helper alone, and the calling test goes on with its own checks.
        ASSERT_TRUE(m_Document->RunAlgorithm(pending, run));
        // Waiting this way keeps the event loop turning, which the take-over of the result on this
        // thread needs; a plain sleep would block it.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !m_Document->IsAlgorithmRunning(); }, 30000));
    }

    // The bridge writes one argument per line, so blanks and quotes inside an argument survive.
    // The line break after the last one leaves an empty piece at the end of the split, which is
    // dropped: "a\nb\n" gives a, b and an empty string.
    QStringList Arguments() const
    {
        QStringList lines =
            QString::fromUtf8(ReadFile(m_Temp.QPath("argv.txt"))).split(QLatin1Char('\n'));
        lines.removeLast();
        return lines;
    }

    // Looks at the size and not at the file's existence, because the file can be there before the
    // number is in it. A new QFileInfo is made for each call, since one object may go on reporting
    // the size it has cached.
    bool BridgePidWritten() const { return QFileInfo(m_Temp.QPath("pid.txt")).size() > 0; }

    qint64 BridgePid() const
    {
        return QString::fromLatin1(ReadFile(m_Temp.QPath("pid.txt"))).toLongLong();
    }

    // The ids of the top-level regions in layout order; regions nested in others are not listed.
    std::vector<std::string> RegionIds()
    {
        std::vector<std::string> ids;
        for (int i = 0; i < Layout()->GetRegionCount(); ++i)
            ids.push_back(Name(Layout()->GetRegion(i)));
        return ids;
    }

    TestSupport::TempFolder m_Temp;
    TestSupport::StandInHost m_Host;
    RecordingView m_View;
    // Declared last, and so destroyed first if TearDown has not done it: the document holds
    // pointers to the host and the view above.
    std::unique_ptr<CQuilloraDoc> m_Document;
};

// One run for each kind of target. The complete argument list is compared, so that an argument too
// many or in another place fails the test too. The page segmentation mode narrows with the target,
// from a block through a line and a word to a single character.
TEST_F(OcrRunTest, TheBridgeGetsTheArgumentsAndClippingPolygonOfItsTarget)
{
    SetResult(RESULT);
    CLayoutRegion* region = AddRegion(Layout(), "p1", 10, 20, 110, 85);
    // A triangle: the outline's own points, in its order.
    auto* triangle = new CRegionPointList();
    triangle->AddPoint(10, 20);
    triangle->AddPoint(110, 20);
    triangle->AddPoint(110, 85);
    region->SetCoords(triangle);
    CTextLine* line = AddLine(region, "pl1", 10, 20, 110, 40);
    CWord* word = AddWord(line, "pw1", 10, 20, 50, 40);
    CGlyph* glyph = AddGlyph(word, "pc1");
    // A single point with a negative coordinate must reach the file as "-5,6", neither completed
    // to a box nor clipped to the page.
    auto* point = new CRegionPointList();
    point->AddPoint(-5, 6);
    glyph->SetCoords(point);

    const QString image = m_Temp.QPath("my page \"1\".png");
    // The folder's name already ends in a slash, and "base" is the file base that Settings gives.
    const QString result = m_Host.GetTempFolder() + QStringLiteral("base.xml");
    const QString polygon = m_Host.GetTempFolder() + QStringLiteral("base.txt");
    const QStringList common{
        QStringLiteral("-inp-img"),  image,
        QStringLiteral("-out-xml"),  result,
        QStringLiteral("-rec-mode"), QStringLiteral("ocr-regions"),
        QStringLiteral("-lang"),     QStringLiteral("eng"),
        QStringLiteral("-tessdata"), QStringLiteral("/program/data/tesseract/")};
    const QStringList clip{QStringLiteral("-clippingPolygon"), polygon};
    const QString readingOrder = QStringLiteral("-reading-order");
    struct Case
    {
        const char* name;
        CRegion* target;
        bool readingOrder;
        // The arguments expected after the common ones; the reading order switch comes last.
        QStringList tail;
        // The expected content of the polygon file; empty means that there must be no such file.
        QByteArray polygon;
    };
    // Points are separated by CR LF, with none after the last. The line and the word give the four
    // corners of their boxes: the line from 10,20 to 110,40 becomes 10,20, 110,20, 110,40 and
    // 10,40.
    const Case cases[] = {
        {"page", nullptr, false, {}, {}},
        {"page with reading order", nullptr, true, {readingOrder}, {}},
        {"region", region, false, clip + QStringList{"-tessPageSegMode", "SINGLE_BLOCK"},
         "10,20\r\n110,20\r\n110,85"},
        {"region with reading order", region, true,
         clip + QStringList{"-tessPageSegMode", "SINGLE_BLOCK", readingOrder},
         "10,20\r\n110,20\r\n110,85"},
        {"line", line, false, clip + QStringList{"-tessPageSegMode", "SINGLE_LINE"},
         "10,20\r\n110,20\r\n110,40\r\n10,40"},
        {"word", word, false, clip + QStringList{"-tessPageSegMode", "SINGLE_WORD"},
         "10,20\r\n50,20\r\n50,40\r\n10,40"},
        {"glyph", glyph, false, clip + QStringList{"-tessPageSegMode", "SINGLE_CHAR"}, "-5,6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one file name, so a polygon left by the case before could pass for one
        // written by this run.
        QFile::remove(polygon);
        COcrRunSettings settings = Settings(c.target);
        // Only the arguments are looked at here: nothing of the target is to be deleted.
        settings.replace = false;
        // Later cases use the same region, line, word and glyph, so a run on one of them is to set
        // its text and not to exchange its parts.
        settings.textOnly = c.target != nullptr;
        settings.readingOrder = c.readingOrder;
        Run(settings);
        EXPECT_EQ(Arguments(), common + c.tail);
        if (c.polygon.isEmpty())
            EXPECT_FALSE(QFile::exists(polygon));
        else
            EXPECT_EQ(ReadFile(polygon), c.polygon);
    }
}

// Merges into a page that holds objects already, and follows the renamed ids through the layout's
// lookup, the reading order and the undo step.
TEST_F(OcrRunTest, APageResultMergesAsOneUndoStepWithUniqueIdsAndItsReadingOrderFollows)
{
    SetResult(RESULT);
    // The page already holds r1 and l1: the result's objects of those ids must get new ones.
    CLayoutRegion* old = AddRegion(Layout(), "r1", 300, 10, 390, 90);
    AddLine(old, "l1", 300, 10, 390, 30);
    // Read after the page is filled, so that the difference at the end comes from the run alone.
    const int steps = m_Document->GetOperationHistory()->GetSize();
    COcrRunSettings settings = Settings();
    settings.replace = false;
    settings.readingOrder = true;
    Run(settings);

    // One region was there and the result brings three, of which the one between r1 and r2 is left
    // out: 1 + 2 = 3.
    ASSERT_EQ(Layout()->GetRegionCount(), 3) << "the temporary region is skipped";
    CLayoutRegion* first = Layout()->GetRegion(1);
    CLayoutRegion* second = Layout()->GetRegion(2);
    EXPECT_EQ(Layout()->GetRegion(0), old);
    EXPECT_EQ(Name(old), "r1");
    // The merged r1 gives way to the user's region, while r2 was free and keeps its id.
    EXPECT_NE(Name(first), "r1");
    EXPECT_EQ(Name(second), "r2");
    // The lookup has to lead to this very object under its new id; a rename that the layout's
    // lookup does not follow would fail here.
    EXPECT_EQ(Layout()->FindRegion(CRegion::TYPE_LAYOUT_REGION, first->GetId()), first);
    CTextLine* line = TextRegionInfoOf(first)->GetTextLine(0);
    EXPECT_NE(Name(line), "l1");
    EXPECT_EQ(Layout()->FindRegion(CRegion::TYPE_TEXT_LINE, line->GetId()), line);
    EXPECT_EQ(line->GetTextUnicode(), QStringLiteral("Hello world"));
    EXPECT_EQ(line->GetWord(0)->GetGlyph(0)->GetTextUnicode(), QStringLiteral("H"));

    CReadingOrder* order = Layout()->GetReadingOrder();
    ASSERT_NE(order, nullptr);
    CReadingOrderGroup* group = order->GetRoot();
    ASSERT_EQ(group->GetSize(), 2);
    // The result's order names r1. Left as it was, that reference would now point at the user's
    // region, so it has to change together with the region's id.
    EXPECT_EQ(group->GetElement(0)->GetId(), first->GetId());
    EXPECT_EQ(group->GetElement(1)->GetId(), QStringLiteral("r2"));
    EXPECT_TRUE(order->ContainsRegionRef(first->GetId()));
    EXPECT_FALSE(order->ContainsRegionRef(CUniString("r1")));

    ASSERT_EQ(m_View.messages.size(), 1u);
    EXPECT_EQ(m_View.messages[0].text, QStringLiteral("Analysis successful"));
    EXPECT_TRUE(m_Document->IsModified());
    ASSERT_EQ(m_Document->GetOperationHistory()->GetSize(), steps + 1);
    // The description given to the pending operation in Run, which shows that this operation
    // became the step.
    EXPECT_EQ(m_Document->GetOperationHistory()->GetCurrentOperation()->GetDescription(),
              QStringLiteral("Layout analysis and/or OCR"));
    // A single undo has to take away both regions and the reading order. Having no order at all is
    // accepted as well as having one without r2.
    ASSERT_TRUE(m_Document->GetOperationHistory()->Undo());
    EXPECT_EQ(RegionIds(), std::vector<std::string>{"r1"});
    EXPECT_TRUE(!Layout()->GetReadingOrder()
                || !Layout()->GetReadingOrder()->ContainsRegionRef(CUniString("r2")));
}

// Without "Create reading order" the page keeps its own: its references still name the user's
// regions after result regions of the same ids were merged under new ids.
TEST_F(OcrRunTest, WithoutReadingOrderThePagesOrderKeepsNamingTheUsersRegions)
{
    // The result brings its own r1 and r2 and an order naming them in turn, which must not get
    // into the page. The page's order runs the other way, r2 before r1, so that an order rebuilt
    // from the regions or taken from the result would be noticed.
    SetResult(RESULT);
    const std::string page = m_Temp.Write("page.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<PcGts xmlns="http://schema.quillora.org/PAGE/gts/pagecontent/2013-07-15" pcGtsId="p">
<Metadata><Creator>test</Creator><Created>2026-01-01T00:00:00</Created><LastChange>2026-01-01T00:00:00</LastChange></Metadata>
<Page imageFilename="page.png" imageWidth="400" imageHeight="300">
<ReadingOrder><OrderedGroup id="g7" caption="Mine"><RegionRefIndexed index="0" regionRef="r2"/><RegionRefIndexed index="1" regionRef="r1"/></OrderedGroup></ReadingOrder>
<TextRegion id="r1"><Coords points="300,10 390,10 390,90 300,90"/></TextRegion>
<TextRegion id="r2"><Coords points="300,100 390,100 390,190 300,190"/></TextRegion>
</Page></PcGts>
)");
    CMsXmlDocLayoutReader reader(nullptr);
    std::unique_ptr<CDocumentLayout> read(reader.ReadDocLayout(page.c_str()));
    ASSERT_NE(read, nullptr);
    Layout()->CopyFrom(read.get());
    COcrRunSettings settings = Settings();
    settings.replace = false;
    Run(settings);

    // Two regions of the page and two of the result. The page's own stay in front, so the merged
    // ones are at 2 and 3.
    ASSERT_EQ(Layout()->GetRegionCount(), 4);
    EXPECT_EQ(RegionIds()[0], "r1");
    EXPECT_EQ(RegionIds()[1], "r2");
    CReadingOrderGroup* group = Layout()->GetReadingOrder()->GetRoot();
    ASSERT_EQ(group->GetSize(), 2);
    EXPECT_EQ(group->GetId(), QStringLiteral("g7"));
    EXPECT_EQ(group->GetElement(0)->GetId(), QStringLiteral("r2"));
    EXPECT_EQ(group->GetElement(1)->GetId(), QStringLiteral("r1"));
    // The merged regions must not have been added to the page's order either.
    for (int i = 2; i < 4; ++i)
        EXPECT_FALSE(
            Layout()->GetReadingOrder()->ContainsRegionRef(Layout()->GetRegion(i)->GetId()));
}

// A region of the result may hold regions of its own (a table with a text region in it); their
// ids and those of their lines must not name objects of the page either, or the saved page would
// hold two objects of one id and the reading order would point at the user's region.
TEST_F(OcrRunTest, RegionsNestedInTheResultGetIdsOfTheirOwn)
{
    SetResult(R"(<?xml version="1.0" encoding="UTF-8"?>
<PcGts xmlns="http://schema.quillora.org/PAGE/gts/pagecontent/2013-07-15" pcGtsId="ocr">
<Metadata><Creator>ocr</Creator><Created>2026-01-01T00:00:00</Created><LastChange>2026-01-01T00:00:00</LastChange></Metadata>
<Page imageFilename="page.png" imageWidth="400" imageHeight="300">
<ReadingOrder><OrderedGroup id="g1" caption="Main"><RegionRefIndexed index="0" regionRef="r1"/></OrderedGroup></ReadingOrder>
<TableRegion id="t1"><Coords points="10,10 200,10 200,150 10,150"/>
<TextRegion id="r1"><Coords points="10,10 200,10 200,50 10,50"/>
<TextLine id="l1"><Coords points="12,12 198,12 198,48 12,48"/><TextEquiv><Unicode>cell</Unicode></TextEquiv></TextLine>
</TextRegion></TableRegion>
</Page></PcGts>
)");
    // The user's region and line have the ids of the nested region and its line in the result,
    // while the table's id t1 is free.
    AddLine(AddRegion(Layout(), "r1", 300, 10, 390, 90), "l1", 300, 10, 390, 30);
    COcrRunSettings settings = Settings();
    settings.replace = false;
    settings.readingOrder = true;
    Run(settings);

    ASSERT_EQ(RegionIds(), (std::vector<std::string>{"r1", "t1"}));
    // The table itself keeps its id, so a check of top-level regions alone would miss a clash one
    // level down.
    CLayoutRegion* nested = Layout()->GetRegion(1)->GetRegion(0);
    ASSERT_NE(nested, nullptr);
    EXPECT_NE(Name(nested), "r1");
    EXPECT_NE(Name(TextRegionInfoOf(nested)->GetTextLine(0)), "l1");
    const std::string page = WrittenPage(Layout(), m_Temp, "written.xml");
    // The blank in front keeps out attributes whose names merely end in these letters. The saved
    // page is searched as text, which also covers ids that have no region in the layout, such as
    // that of the reading order group.
    const QRegularExpression id(QStringLiteral(" id=\"([^\"]*)\""));
    QStringList ids;
    for (const auto& match : id.globalMatch(QString::fromStdString(page)))
        ids << match.captured(1);
    // A set drops repeated values, so the two sizes agree only when no id occurs twice.
    EXPECT_EQ(ids.size(), QSet<QString>(ids.begin(), ids.end()).size()) << page;
    CReadingOrderGroup* group = Layout()->GetReadingOrder()->GetRoot();
    ASSERT_EQ(group->GetSize(), 1);
    // The order named r1, which in the result was the nested region; the reference must lead to
    // that region's new id and not to the user's r1.
    EXPECT_EQ(group->GetElement(0)->GetId(), nested->GetId());
}

// Ids the page holds without an object, its own and its relations', are taken as well.
TEST_F(OcrRunTest, ResultIdsThatThePageOrARelationHoldsAreReplaced)
{
    SetResult(R"(<?xml version="1.0" encoding="UTF-8"?>
<PcGts xmlns="http://schema.quillora.org/PAGE/gts/pagecontent/2013-07-15" pcGtsId="ocr">
<Metadata><Creator>ocr</Creator><Created>2026-01-01T00:00:00</Created><LastChange>2026-01-01T00:00:00</LastChange></Metadata>
<Page imageFilename="page.png" imageWidth="400" imageHeight="300">
<ReadingOrder><OrderedGroup id="g1" caption="Main"><RegionRefIndexed index="0" regionRef="t1"/></OrderedGroup></ReadingOrder>
<TextRegion id="t1"><Coords points="10,10 200,10 200,50 10,50"/></TextRegion>
</Page></PcGts>
)");
    // Neither region uses t1 or g1. These ids are taken by a relation and by the page itself,
    // which a search among the regions would not find.
    CLayoutRegion* first = AddRegion(Layout(), "a", 300, 10, 390, 90);
    CLayoutRegion* second = AddRegion(Layout(), "b", 300, 100, 390, 190);
    auto* relations = new CRelations();
    relations
        ->AddRelation(CRegionIdentifier(first), CRegionIdentifier(second), CRelation::TYPE_LINK)
        ->SetId(CUniString("t1"));
    Layout()->SetRelations(relations);
    Layout()->SetGtsId(CUniString("g1"));
    COcrRunSettings settings = Settings();
    settings.replace = false;
    settings.readingOrder = true;
    Run(settings);

    ASSERT_EQ(Layout()->GetRegionCount(), 3);
    EXPECT_NE(Name(Layout()->GetRegion(2)), "t1");
    EXPECT_NE(Layout()->GetReadingOrder()->GetRoot()->GetId(), CUniString("g1"));
    const std::string page = WrittenPage(Layout(), m_Temp, "written.xml");
    // Covers the page's own id too, since its attribute has another name than those of the
    // objects.
    const QRegularExpression id(QStringLiteral(" (?:id|pcGtsId)=\"([^\"]*)\""));
    QStringList ids;
    for (const auto& match : id.globalMatch(QString::fromStdString(page)))
        ids << match.captured(1);
    EXPECT_EQ(ids.size(), QSet<QString>(ids.begin(), ids.end()).size()) << page;
    // Uniqueness alone would also hold if the page's ids had been changed. Both must still be
    // there: it is the result that gives way.
    EXPECT_TRUE(ids.contains(QStringLiteral("t1")) && ids.contains(QStringLiteral("g1"))) << page;
}

// Takes the steps of Run one by one, because the layout has to be looked at between the clearing
// and the start.
TEST_F(OcrRunTest, ReplacingThePageDeletesItsRegionsBeforeTheBridgeRuns)
{
    AddRegion(Layout(), "old1", 0, 0, 50, 50);
    AddRegion(Layout(), "old2", 60, 0, 90, 50);
    SetResult(RESULT);
    auto* run = new CTesseractPageAnalysisAndOcr(*m_Document, Settings());
    run->ClearOcrTarget();
    EXPECT_EQ(Layout()->GetRegionCount(), 0);
    ASSERT_TRUE(m_Document->RunAlgorithm(
        m_Document->GetOperationHistory()->CreateGenericOperation(CUniString("x")), run));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_Document->IsAlgorithmRunning(); }, 30000));
    // With the old regions gone nothing clashes, and the result keeps its ids.
    EXPECT_EQ(RegionIds(), (std::vector<std::string>{"r1", "r2"}));
}

// Each case lets the run fail at another point and then checks the same things: one message with
// the right text, the layout complete again, no undo step, no modified flag, and a second open
// document left untouched.
TEST_F(OcrRunTest, EveryFailureReportsItsMessageBringsBackTheLayoutAndRecordsNothing)
{
    struct Case
    {
        const char* name;
        // Called after the environment has been cleaned and the document filled, right before the
        // run; it changes either the bridge's variables or the settings.
        std::function<void(COcrRunSettings&)> arrange;
        QString message;
        // Needed where the polygon file cannot be written, as a run on the whole page writes none.
        // In that case a folder called base.txt stands in the file's way.
        bool onRegion = false;
    };
    const Case cases[] = {
        {"exit code 3", [](COcrRunSettings&) { qputenv("FAKE_OCRIVANE_EXIT", "3"); },
         QStringLiteral("Ocrivane process returned with error code 3")},
        {"exit code 4 with the bridge's reason",
         [](COcrRunSettings&) {
             qputenv("FAKE_OCRIVANE_EXIT", "4");
             // What the bridge writes to its error output follows the exit code after an empty
             // line, without its final line break.
             qputenv("FAKE_OCRIVANE_STDERR", "Image not read: p.tif: the file does not decode\n");
         },
         QStringLiteral("Ocrivane process returned with error code 4\n\nImage not read: p.tif: "
                        "the file does not decode")},
        {"no result file", [](COcrRunSettings&) {},
         QStringLiteral("Ocrivane process did not return a result file")},
        {"unreadable result", [this](COcrRunSettings&) { SetResult("<PcGts><Page"); },
         QStringLiteral("Could not read the result from Ocrivane process")},
        {"missing bridge",
         [this](COcrRunSettings& s) { s.programPath = CUniString(m_Temp.QPath("no bridge")); },
         QStringLiteral("Ocrivane process could not be started: ") + m_Temp.QPath("no bridge")},
        {"bridge out of memory",
         [](COcrRunSettings&) {
             // Here the words about memory are the bridge's own; the run just passes them on.
             qputenv("FAKE_OCRIVANE_EXIT", "4");
             qputenv("FAKE_OCRIVANE_STDERR",
                     "There is not enough memory to recognise the page: an allocation of the OCR "
                     "engine failed.\n");
         },
         QStringLiteral("Ocrivane process returned with error code 4\n\nThere is not enough "
                        "memory to recognise the page: an allocation of the OCR engine failed.")},
        // As the system's out-of-memory killer ends a process.
        {"bridge killed",
         [](COcrRunSettings&) {
             // Signal 9 adds the sentence about memory, placed between the status and the bridge's
             // own output. Signal 6 in the next case must not add it.
             qputenv("FAKE_OCRIVANE_SIGNAL", "9");
             qputenv("FAKE_OCRIVANE_STDERR", "Initialising\n");
         },
         QStringLiteral("Ocrivane process ended abnormally: it was ended by signal 9 (Killed).\n\n"
                        "There is not enough memory to recognise the page.\n\nInitialising")},
        {"bridge aborted",
         [](COcrRunSettings&) { qputenv("FAKE_OCRIVANE_SIGNAL", "6"); },
         QStringLiteral("Ocrivane process ended abnormally: it was ended by signal 6 (Aborted).")},
        {"polygon file not writable",
         [this](COcrRunSettings&) { QDir().mkpath(m_Host.GetTempFolder() + "base.txt"); },
         QStringLiteral("Could not write the clipping polygon file: "), true},
    };
    // Another document open beside the one the run is for.
    CQuilloraDoc other(&m_Host);
    other.OnNewDocument();
    AddRegion(other.GetDocumentLayout(), "o1", 0, 0, 50, 50);
    // Adding the region may have set the flag, so it is cleared to make a later true the run's
    // doing.
    other.SetModifiedFlag(false);
    // Depth 0 shows that bringing the layout back does not depend on room in the undo history.
    for (const int depth : {10, 0}) {
        m_Host.SetIntGuiParam(PARAM_UNDO_DEPTH, depth);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", undo depth " + std::to_string(depth));
            // The two variables that are kept hold the paths set in SetUp. The others come from
            // the case before and would add its failure to this one.
            for (const char* name : FAKE_VARIABLES)
                if (std::string(name) != "FAKE_OCRIVANE_ARGV"
                    && std::string(name) != "FAKE_OCRIVANE_PID")
                    qunsetenv(name);
            // Removes what earlier cases left, among it the folder called base.txt, which would
            // also block the polygon file of a later run on a region.
            QDir(m_Host.GetTempFolder()).removeRecursively();
            QDir().mkpath(m_Host.GetTempFolder());
            MakeDocument();
            // Clearing takes away both regions, or for the run on r1 the contents of that region.
            // The second region and the two lines show whether everything came back.
            CLayoutRegion* region = AddRegion(Layout(), "r1", 0, 0, 100, 100);
            AddLine(region, "l1", 0, 0, 100, 20);
            AddLine(region, "l2", 0, 30, 100, 50);
            AddRegion(Layout(), "r2", 0, 200, 100, 300);
            m_Document->SetModifiedFlag(false);
            COcrRunSettings settings = Settings(c.onRegion ? region : nullptr);
            c.arrange(settings);
            // Queued before the run, because the question is asked and answered while Run is still
            // waiting.
            m_Host.Prompts().ExpectMessage();
            // The list grows over all cases, so the number asked so far is needed to see that this
            // run adds exactly one.
            const std::size_t asked = m_Host.Prompts().Asked().size();
            Run(settings);

            const auto questions = m_Host.Prompts().Asked();
            ASSERT_EQ(questions.size(), asked + 1);
            EXPECT_EQ(questions.back().caption, QStringLiteral("Not Successful"));
            EXPECT_TRUE(questions.back().text.startsWith(
                QStringLiteral("Unfortunately the recognition was not successful.\n\nMessage:\n\n")
                + c.message))
                << questions.back().text.toStdString();
            // The comparison above looks only at the beginning of the text. This one catches a
            // sentence about memory added after it, as for signal 6, and holds for the other cases
            // in the same way.
            EXPECT_EQ(questions.back().text.contains(QStringLiteral("not enough memory")),
                      c.message.contains(QStringLiteral("not enough memory")));
            EXPECT_EQ(RegionIds(), (std::vector<std::string>{"r1", "r2"}));
            ASSERT_EQ(TextRegionInfoOf(Layout()->GetRegion(0))->GetTextLineCount(), 2);
            EXPECT_EQ(m_Document->GetOperationHistory()->GetSize(), 0);
            EXPECT_FALSE(m_Document->IsModified());
            // The view is shared by all cases, so this also says that none of the runs so far
            // reported a success.
            EXPECT_TRUE(m_View.messages.empty());
            ASSERT_EQ(other.GetDocumentLayout()->GetRegionCount(), 1);
            EXPECT_EQ(Name(other.GetDocumentLayout()->GetRegion(0)), "o1");
            EXPECT_FALSE(other.IsModified());
            EXPECT_EQ(other.GetOperationHistory()->GetSize(), 0);
        }
    }
}

// Text as the engine may give it: characters beyond the basic plane, tabs and line breaks, one
// very long line. It reaches the page as it was read and a save of the page reads back the same;
// text that no XML file can hold (a lone surrogate, a control character) is refused whole.
TEST_F(OcrRunTest, OddTextOfTheResultIsTakenAsItIsOrRefusedWhole)
{
    const struct
    {
        const char* name;
        std::string xml;
        // Null, as opposed to empty, marks text for which the whole result must be refused.
        QString text;
    } cases[] = {
        {"beyond the basic plane", "&#x1F600;&#x10FFFD;",
         QString::fromUcs4(U"\U0001F600\U0010FFFD")},
        {"tab and line breaks", "a\tb\r\nc&#13;d", QStringLiteral("a\tb\r\nc\rd")},
        {"a long line", std::string(200000, 'x'), QString(200000, QLatin1Char('x'))},
        {"a lone surrogate", "a&#xD800;b", {}},
        {"a control character", "a&#1;b", {}},
    };
    // The run replaces the page, so "mine" is gone after a success and must be back after a
    // refusal; the list of ids tells the two outcomes apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeDocument();
        AddRegion(Layout(), "mine", 300, 10, 390, 90);
        SetResult(std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<PcGts xmlns="http://schema.quillora.org/PAGE/gts/pagecontent/2013-07-15" pcGtsId="ocr">
<Metadata><Creator>ocr</Creator><Created>2026-01-01T00:00:00</Created><LastChange>2026-01-01T00:00:00</LastChange></Metadata>
<Page imageFilename="page.png" imageWidth="400" imageHeight="300">
<TextRegion id="r1"><Coords points="10,10 200,10 200,50 10,50"/>
<TextLine id="l1"><Coords points="12,12 198,12 198,48 12,48"/><TextEquiv><Unicode>)")
                  + c.xml + "</Unicode></TextEquiv></TextLine></TextRegion></Page></PcGts>\n");
        if (c.text.isNull())
            m_Host.Prompts().ExpectMessage();
        Run(Settings());
        if (c.text.isNull()) {
            EXPECT_TRUE(m_Host.Prompts().Asked().back().text.endsWith(
                QStringLiteral("Could not read the result from Ocrivane process")));
            EXPECT_EQ(RegionIds(), std::vector<std::string>{"mine"});
            continue;
        }
        ASSERT_EQ(RegionIds(), std::vector<std::string>{"r1"});
        EXPECT_EQ(TextRegionInfoOf(Layout()->GetRegion(0))->GetTextLine(0)->GetTextUnicode(),
                  c.text);
        // Called for the file it leaves, not for the text it returns: the page is read back from
        // there to compare the text once more.
        WrittenPage(Layout(), m_Temp, "written.xml");
        CMsXmlDocLayoutReader reader(nullptr);
        std::unique_ptr<CDocumentLayout> back(
            reader.ReadDocLayout(m_Temp.Path("written.xml").c_str()));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(TextRegionInfoOf(back->GetRegion(0))->GetTextLine(0)->GetTextUnicode(), c.text);
    }
}

// The old file has the name this run will expect, since Settings always gives the base "base".
// Were it taken, two regions would appear and the expected failure message would not come.
TEST_F(OcrRunTest, AResultLeftByAnEarlierRunIsNeverTaken)
{
    // The bridge writes nothing, but a result of the same name lies there already.
    m_Temp.Write("temp \"folder\"/base.xml", RESULT);
    m_Host.Prompts().ExpectMessage();
    Run(Settings());
    EXPECT_TRUE(m_Host.Prompts().Asked().back().text.endsWith(
        QStringLiteral("Ocrivane process did not return a result file")));
    EXPECT_EQ(Layout()->GetRegionCount(), 0);
}

TEST_F(OcrRunTest, EveryRunHasItsOwnTemporaryBaseName)
{
    // Both names are normally made within the same second by the same process, so that neither the
    // time nor the process id can tell them apart; the number at the end has to.
    const CUniString first = CTesseractPageAnalysisAndOcr::NewTempFileBase();
    const CUniString second = CTesseractPageAnalysisAndOcr::NewTempFileBase();
    EXPECT_NE(first, second);
    // Two editors of one user share the temporary folder and may start a run in the same second:
    // the process id keeps their names apart.
    const QRegularExpression form(
        QStringLiteral("^ocrivane_\\d\\d-\\d\\d-\\d{4}_\\d\\d-\\d\\d-\\d\\d_%1_\\d+$")
            .arg(QCoreApplication::applicationPid()));
    EXPECT_TRUE(form.match(first).hasMatch()) << first.toStdString();
}

// The bridge sleeps longer than the test is willing to wait, and the short wait period of 300
// makes the question come early. Three prompts are expected in this order: go on waiting, cancel,
// and the failure message.
TEST_F(OcrRunTest, CancelInTheWaitBoxEndsTheBridge)
{
    qputenv("FAKE_OCRIVANE_SLEEP", "60000");
    // Go on waiting once, then give up.
    m_Host.Prompts().ExpectMessage(PromptAnswer::Ok);
    m_Host.Prompts().ExpectMessage(PromptAnswer::Cancel);
    m_Host.Prompts().ExpectMessage();
    AddRegion(Layout(), "r1", 0, 0, 100, 100);
    QElapsedTimer clock;
    clock.start();
    Run(Settings(), 300);
    // Well below the bridge's sleep, so the run cannot have got here by letting the bridge finish.
    EXPECT_LT(clock.elapsed(), 20000);

    const auto questions = m_Host.Prompts().Asked();
    ASSERT_EQ(questions.size(), 3u);
    EXPECT_EQ(questions[0].caption, QStringLiteral("Waiting for Operation to Finish"));
    EXPECT_EQ(questions[0].text,
              QStringLiteral("Do you want to continue waiting (OK) or cancel the operation?"));
    EXPECT_EQ(questions[0].buttons, PromptButtons::OkCancel);
    EXPECT_TRUE(
        questions[2].text.endsWith(QStringLiteral("Timeout reached for Ocrivane process.")));
    EXPECT_TRUE(ProcessGone(BridgePid()));
    // The region was cleared before the start; cancelling brings it back like any other failure
    // and leaves no undo step.
    EXPECT_EQ(RegionIds(), std::vector<std::string>{"r1"});
    EXPECT_EQ(m_Document->GetOperationHistory()->GetSize(), 0);
}

TEST_F(OcrRunTest, ClosingTheDocumentDuringARunEndsTheBridge)
{
    qputenv("FAKE_OCRIVANE_SLEEP", "60000");
    // Started without Run, which would wait for the end. The empty operation means that no undo
    // step is pending.
    ASSERT_TRUE(m_Document->RunAlgorithm(
        SmartPtr<COperation>(), new CTesseractPageAnalysisAndOcr(*m_Document, Settings())));
    // Closing earlier might come before the bridge has started, and there would be no pid to check
    // afterwards.
    ASSERT_TRUE(QTest::qWaitFor([this] { return BridgePidWritten(); }, 10000));
    QElapsedTimer clock;
    clock.start();
    // The order used in TearDown too: first the view is taken off, then the document is destroyed,
    // which has to stop the run and end the process.
    m_Document->SetView(nullptr);
    m_Document.reset();
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(ProcessGone(BridgePid()));
}

// Replace is still on in the settings, yet text only must keep the clearing and the merge from
// touching the line's word: pw1 stays and the result's w1 does not come in.
TEST_F(OcrRunTest, TextOnlyOnALineSetsOnlyItsText)
{
    SetResult(RESULT);
    CLayoutRegion* region = AddRegion(Layout(), "p1", 0, 0, 100, 100);
    CTextLine* line = AddLine(region, "pl1", 0, 0, 100, 20);
    AddWord(line, "pw1", 0, 0, 40, 20);
    // The fixture starts in region mode; the view is switched to words to match the mode asked for
    // below.
    m_View.SetDisplayMode(CDisplayMode::WORDS);
    COcrRunSettings settings = Settings(line);
    settings.textOnly = true;
    settings.mode = CUniString("ocr-words");
    Run(settings);
    EXPECT_EQ(line->GetTextUnicode(), QStringLiteral("Hello world"));
    ASSERT_EQ(line->GetWordCount(), 1);
    EXPECT_EQ(Name(line->GetWord(0)), "pw1");
    EXPECT_EQ(RegionIds(), std::vector<std::string>{"p1"});
}

// With a line as target, the result's regions are not added to the page. The first line of its
// first region supplies the text and the words, which replace those of the target.
TEST_F(OcrRunTest, ALineTargetGetsTheWordsOfTheResultsFirstLine)
{
    SetResult(RESULT);
    CLayoutRegion* region = AddRegion(Layout(), "p1", 0, 0, 100, 100);
    CTextLine* line = AddLine(region, "pl1", 0, 0, 100, 20);
    AddWord(line, "pw1", 0, 0, 40, 20);
    // Another line holds a word w1, as does the result.
    AddWord(AddLine(region, "pl2", 0, 30, 100, 50), "w1", 0, 30, 40, 50);
    m_View.SetDisplayMode(CDisplayMode::WORDS);
    COcrRunSettings settings = Settings(line);
    settings.mode = CUniString("ocr-words");
    Run(settings);
    EXPECT_EQ(line->GetTextUnicode(), QStringLiteral("Hello world"));
    // The old word went; the new one has a fresh id.
    ASSERT_EQ(line->GetWordCount(), 1);
    EXPECT_NE(Name(line->GetWord(0)), "w1");
    EXPECT_EQ(line->GetWord(0)->GetTextUnicode(), QStringLiteral("Hello"));
    // The lookup must give the new word under its new id, and not the w1 of the other line.
    EXPECT_EQ(Layout()->FindRegion(CRegion::TYPE_WORD, line->GetWord(0)->GetId()),
              line->GetWord(0));
    ASSERT_EQ(m_Document->GetOperationHistory()->GetSize(), 1);
    ASSERT_TRUE(m_Document->GetOperationHistory()->Undo());
    // Fetched from the layout again, because after an undo the pointers taken before the run may
    // no longer be the objects in the layout.
    ASSERT_EQ(TextRegionInfoOf(Layout()->GetRegion(0))->GetTextLine(0)->GetWordCount(), 1);
    EXPECT_EQ(Name(TextRegionInfoOf(Layout()->GetRegion(0))->GetTextLine(0)->GetWord(0)), "pw1");
}

} // namespace

// The runs that change the layout, each started as its command starts it, on a page with text
// lines, words, glyphs, a table cell, a reading order, a layer, relations, a border, a print space,
// comments and page attributes: a finished run is one undo step whose undo gives back the file
// from before and whose redo the file after, and it leaves the table that it does not target as it
// was; a run stopped right after its start, or one that fails, leaves either the file from before
// and no step, or one step that undoes to it; closing the document during a run ends it. Steps of
// the black-and-white image undo and redo bit for bit among layout steps.

#include "analysis/BorderDetectionAlg.h"
#include "analysis/DensityWordSegmenter.h"
#include "analysis/HybridTextLineSegmenter.h"
#include "analysis/LayoutRegionSplitter.h"
#include "analysis/LoadNewImage.h"
#include "analysis/OtsuBinarizer.h"
#include "analysis/PepperNoiseFilter.h"
#include "analysis/ReassignRegions.h"
#include "analysis/SauvolaBinarizer.h"
#include "analysis/TextRegionAdjuster.h"
#include "analysis/TextRegionMerger.h"
#include "analysis/TextRegionSplitter.h"
#include "analysis/ThresholdBinarizer.h"
#include "document/AlgorithmTakeOver.h"
#include "document/TesseractPageAnalysisAndOcr.h"
#include "document/undo/Operation.h"
#include "imaging/BoundingBoxOutlineGeneratorAlgorithm.h"
#include "imaging/ComponentOutlineGeneratorAlgorithm.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/ImageFiles.h"
#include "imaging/OpenCvImage.h"
#include "layout/Word.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"
#include "layoutfiles/MsXmlDocLayoutWriter.h"
#include "support/FailingThreadStart.h"
#include "support/StandInHost.h"
#include "support/TempFolder.h"

#include "FailingAllocation.h"
#include "UndoFixture.h"
#include "layoutfiles/WrittenPage.h"

#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <random>
#include <string>

using namespace Ostrel;

namespace {

constexpr int RUN_UNDO_DEPTH_SETTING = 105;

// Text region r1 (three lines of blobs in the image; in the layout a line l1 with a word and a
// glyph, and a line l2 that lies in r2), text region r2 (two lines of blobs, no lines), an image
// region r3 with a slanted side over nothing, a table t1 over no ink whose cell tc1 holds a line
// and a word with text, a reading order of r1, r2 and (in a group of its own) the cell, a layer of
// r1, r3 and t1, relations of regions, lines and words to the cell's objects, a border and a print
// space, comments and every attribute of the page.
const char* const RUN_PAGE = R"(<?xml version="1.0" encoding="UTF-8"?>
<PcGts xmlns="http://schema.quillora.org/RUN_PAGE/gts/pagecontent/2013-07-15" pcGtsId="p">
<Metadata><Creator>test</Creator><Created>2026-01-01T00:00:00</Created><LastChange>2026-01-01T00:00:00</LastChange><Comments>scanned twice</Comments></Metadata>
<Page imageFilename="page.png" imageWidth="800" imageHeight="400" type="front-cover" custom="batch 7" imageXResolution="300" imageYResolution="300" imageResolutionUnit="PPI" orientation="-1.5" primaryLanguage="German" secondaryLanguage="Latin" primaryScript="Cyrl - Cyrillic" secondaryScript="Latn - Latin" readingDirection="right-to-left" textLineOrder="bottom-to-top">
<ReadingOrder><OrderedGroup id="g1" caption="Main"><RegionRefIndexed index="0" regionRef="r1"/><RegionRefIndexed index="1" regionRef="r2"/><UnorderedGroupIndexed id="g2" index="2"><RegionRef regionRef="tc1"/></UnorderedGroupIndexed></OrderedGroup></ReadingOrder>
<Layers><Layer id="lay1" zIndex="1"><RegionRef regionRef="r1"/><RegionRef regionRef="r3"/><RegionRef regionRef="t1"/></Layer></Layers>
<Relations><Relation id="rel1" type="link"><RegionRef regionRef="r1"/><RegionRef regionRef="tc1"/></Relation><Relation id="rel2" type="join"><RegionRef regionRef="l2"/><RegionRef regionRef="tl1"/></Relation><Relation id="rel3" type="link"><RegionRef regionRef="w1"/><RegionRef regionRef="tw1"/></Relation></Relations>
<Border><Coords points="10,10 790,10 790,390 10,390"/></Border>
<PrintSpace><Coords points="30,30 770,30 770,370 30,370"/></PrintSpace>
<TextRegion id="r1"><Coords points="40,40 760,40 760,200 40,200"/>
<TextLine id="l1"><Coords points="40,45 760,45 760,75 40,75"/>
<Word id="w1"><Coords points="40,45 200,45 200,75 40,75"/>
<Glyph id="c1"><Coords points="40,45 60,45 60,75 40,75"/><TextEquiv><Unicode>a</Unicode></TextEquiv></Glyph>
<TextEquiv><Unicode>abc</Unicode></TextEquiv></Word>
<TextEquiv><Unicode>abc def</Unicode></TextEquiv></TextLine>
<TextLine id="l2"><Coords points="40,250 300,250 300,270 40,270"/></TextLine>
<TextEquiv><Unicode>abc def</Unicode></TextEquiv></TextRegion>
<TextRegion id="r2"><Coords points="40,240 760,240 760,360 40,360"/><TextEquiv><Unicode>second</Unicode></TextEquiv></TextRegion>
<ImageRegion id="r3"><Coords points="770,20 785,20 795,380 770,380"/></ImageRegion>
<TableRegion id="t1"><Coords points="40,362 760,362 760,398 40,398"/>
<TextRegion id="tc1"><Coords points="45,364 300,364 300,396 45,396"/>
<TextLine id="tl1"><Coords points="46,365 299,365 299,395 46,395"/><Word id="tw1"><Coords points="46,365 150,365 150,395 46,395"/><TextEquiv><Unicode>cell</Unicode></TextEquiv></Word><TextEquiv><Unicode>cell</Unicode></TextEquiv></TextLine>
<TextEquiv><Unicode>cell</Unicode></TextEquiv></TextRegion>
</TableRegion>
</Page></PcGts>
)";

// The result of the stand-in OCR bridge: one region with a line, a word and a glyph.
const char* const RUN_OCR_RESULT = R"(<?xml version="1.0" encoding="UTF-8"?>
<PcGts xmlns="http://schema.quillora.org/RUN_PAGE/gts/pagecontent/2013-07-15" pcGtsId="ocr">
<Metadata><Creator>ocr</Creator><Created>2026-01-01T00:00:00</Created><LastChange>2026-01-01T00:00:00</LastChange></Metadata>
<Page imageFilename="page.png" imageWidth="800" imageHeight="400">
<TextRegion id="o1"><Coords points="40,40 760,40 760,200 40,200"/>
<TextLine id="ol1"><Coords points="40,45 760,45 760,75 40,75"/>
<Word id="ow1"><Coords points="40,45 200,45 200,75 40,75"/>
<Glyph id="oc1"><Coords points="40,45 60,45 60,75 40,75"/><TextEquiv><Unicode>r</Unicode></TextEquiv></Glyph>
<TextEquiv><Unicode>read</Unicode></TextEquiv></Word>
<TextEquiv><Unicode>read</Unicode></TextEquiv></TextLine>
</TextRegion>
</Page></PcGts>
)";

const char* const RUN_OCR_VARIABLES[] = {"FAKE_OCRIVANE_ARGV",   "FAKE_OCRIVANE_PID",
                                         "FAKE_OCRIVANE_RESULT", "FAKE_OCRIVANE_SLEEP",
                                         "FAKE_OCRIVANE_SIGNAL", "FAKE_OCRIVANE_EXIT"};

// A run as its command starts it: the step recorded before (and anything cleared for it), then
// the algorithm; both handed to RunAlgorithm.
struct Start
{
    SmartPtr<COperation> pending;
    CAlgorithm* algorithm = nullptr;
};

struct RunCase
{
    const char* name;
    std::function<Start(class AlgorithmRunUndoTest&)> start;
};

class AlgorithmRunUndoTest : public ::testing::Test
{
public:
    CDocumentLayout* Layout() { return m_Document->GetDocumentLayout(); }
    COperationHistory* History() { return m_Document->GetOperationHistory(); }
    CQuilloraDoc& Document() { return *m_Document; }
    CRegion* Find(int level, const char* id) { return Layout()->FindRegion(level, CUniString(id)); }
    SmartPtr<COperation> Snapshot(const char* description)
    {
        return History()->CreateGenericOperation(CUniString(description));
    }
    COcrRunSettings OcrSettings()
    {
        COcrRunSettings settings;
        settings.replace = true;
        settings.programPath = CUniString(OSTREL_FAKE_OCRIVANE);
        settings.dataFolder = CUniString("/program/data/tesseract/");
        settings.imagePath = CUniString(m_Files.QPath("page.png"));
        settings.tempFolder = CUniString(m_Files.QPath("temp"));
        settings.mode = CUniString("ocr-regions");
        settings.language = CUniString("eng");
        settings.tempFileBase = CTesseractPageAnalysisAndOcr::NewTempFileBase();
        return settings;
    }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Files.IsValid());
        ASSERT_TRUE(QDir().mkpath(m_Files.QPath("temp")));
        for (const char* name : RUN_OCR_VARIABLES)
            qunsetenv(name);
        qputenv("FAKE_OCRIVANE_RESULT",
                QByteArray::fromStdString(m_Files.Write("ocr.xml", RUN_OCR_RESULT)));
        MakeDocument(nullptr);
    }
    // The page and its image in a new document; host (borrowed) may be null.
    void MakeDocument(CEditorHost* host)
    {
        m_Document = std::make_unique<CQuilloraDoc>(host);
        m_Document->OnNewDocument();
        m_Document->SetTitle(CUniString("page.xml"));
        m_Document->SetView(&m_View);
        m_View.layout = Layout();
        m_View.SetDisplayMode(CDisplayMode::REGIONS);
        CMsXmlDocLayoutReader reader(nullptr);
        const std::string path = m_Files.Write("page.xml", RUN_PAGE);
        std::unique_ptr<CDocumentLayout> page(reader.ReadDocLayout(path.c_str()));
        ASSERT_NE(page, nullptr);
        Layout()->CopyFrom(page.get());
        // Blobs of 8 by 20 pixels, 4 apart, in words of four with 20 between the words.
        COpenCvImage* image = COpenCvBiLevelImage::Create(800, 400, RGBCOLOUR_WHITE);
        for (const int top : {50, 100, 150, 250, 300})
            for (int x = 50; x + 8 < 750; x += 12 + ((x / 12) % 4 == 3 ? 20 : 0))
                for (int y = top; y < top + 20; ++y)
                    for (int dx = 0; dx < 8; ++dx)
                        image->SetBlack(x + dx, y);
        m_Document->SetBiLevelImage(image);
        auto* components = new CConnectedComponents();
        ASSERT_TRUE(components->CreateFromImage(image, true, true, 0, nullptr, nullptr));
        m_Document->SetConnectedComponents(components);
        m_Document->SetModifiedFlag(false);
    }
    void TearDown() override
    {
        m_Document->SetView(nullptr);
        m_Document.reset();
        for (const char* name : RUN_OCR_VARIABLES)
            qunsetenv(name);
    }

    std::string Xml() { return WrittenPage(Layout(), m_Files, "written.xml"); }
    // The table region of the written page, with its cell.
    static std::string Table(const std::string& xml)
    {
        const std::size_t start = xml.find("<TableRegion");
        const std::size_t end = xml.find("</TableRegion>");
        return start == std::string::npos || end == std::string::npos
                   ? std::string()
                   : xml.substr(start, end - start);
    }

    // Starts the case's run; stop: sends the stop signal right after the start. Waits for the
    // take-over.
    void Run(const RunCase& c, bool stop)
    {
        Start start = c.start(*this);
        ASSERT_NE(start.algorithm, nullptr);
        ASSERT_TRUE(m_Document->RunAlgorithm(start.pending, start.algorithm));
        if (stop)
            m_Document->StopAlgorithm();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !m_Document->IsAlgorithmRunning(); }, 30000));
    }

    TestSupport::TempFolder m_Files;
    // The host of the documents with a history of another depth than the default one.
    TestSupport::StandInHost m_Host;
    RecordingView m_View;
    std::unique_ptr<CQuilloraDoc> m_Document;
};

std::unique_ptr<std::vector<CRegion*>> Objects(AlgorithmRunUndoTest& t, int level,
                                               std::initializer_list<const char*> ids)
{
    auto objects = std::make_unique<std::vector<CRegion*>>();
    for (const char* id : ids)
        objects->push_back(t.Find(level, id));
    return objects;
}

std::unique_ptr<std::vector<CRegionPoint>> Cut(int x1, int y1, int x2, int y2)
{
    auto line = std::make_unique<std::vector<CRegionPoint>>();
    line->emplace_back(x1, y1);
    line->emplace_back(x2, y2);
    return line;
}

// Clears the lines (or words) of the region as the detection commands do before their run.
Start Segmentation(AlgorithmRunUndoTest& t, bool words)
{
    Start start{t.Snapshot(words ? "Detect Words" : "Detect Text Lines"), nullptr};
    auto* region = static_cast<CLayoutRegion*>(t.Find(CRegion::TYPE_LAYOUT_REGION, "r1"));
    CTextRegionInfo* info = TextRegionInfoOf(region);
    if (words) {
        CTextLine* line = info->GetTextLine(0);
        while (line->GetWordCount() > 0)
            line->DeleteWord(0, false);
    } else {
        while (info->GetTextLineCount() > 0)
            info->DeleteTextLine(0, false);
    }
    CSegmenter* segmenter = words ? static_cast<CSegmenter*>(new CDensityWordSegmenter)
                                  : static_cast<CSegmenter*>(new CHybridTextLineSegmenter);
    segmenter->SetDocumentLayout(t.Document().GetSharedLayout());
    segmenter->SetImage(t.Document().GetSharedBiLevelImage());
    segmenter->SetRegionToProcess(region);
    start.algorithm = segmenter;
    return start;
}

Start Outline(AlgorithmRunUndoTest& t, bool components, std::initializer_list<const char*> ids)
{
    std::vector<CRegionPointList*> outlines;
    for (const char* id : ids)
        outlines.push_back(t.Find(CRegion::TYPE_LAYOUT_REGION, id)->GetCoords());
    CConnectedComponents* all = t.Document().GetConnectedComponents();
    return {t.Snapshot("Recalculate outline"),
            components
                ? static_cast<CAlgorithm*>(new CComponentOutlineGeneratorAlgorithm(all, outlines))
                : new CBoundingBoxOutlineGeneratorAlgorithm(all, outlines)};
}

Start Ocr(AlgorithmRunUndoTest& t, CRegion* target)
{
    COcrRunSettings settings = t.OcrSettings();
    settings.targetObject = target;
    auto* run = new CTesseractPageAnalysisAndOcr(t.Document(), std::move(settings));
    Start start{t.Snapshot("Layout analysis and/or OCR"), run};
    run->ClearOcrTarget();
    return start;
}

const RunCase RUNS[] = {
    {"DetectTextLines", [](AlgorithmRunUndoTest& t) { return Segmentation(t, false); }},
    {"DetectWords", [](AlgorithmRunUndoTest& t) { return Segmentation(t, true); }},
    {"ComponentOutlineOfOneRegion",
     [](AlgorithmRunUndoTest& t) { return Outline(t, true, {"r2"}); }},
    {"ComponentOutlineOfTwoRegions",
     [](AlgorithmRunUndoTest& t) {
         return Outline(t, true, {"r1", "r2"});
     }},
    {"BoundingBoxOutlineOfTwoRegions",
     [](AlgorithmRunUndoTest& t) {
         return Outline(t, false, {"r1", "r2"});
     }},
    {"SplitTextLine",
     [](AlgorithmRunUndoTest& t) {
         return Start{t.Snapshot("Split text line"),
                      new CTextRegionSplitter(CRegion::TYPE_TEXT_LINE, false, Cut(300, 30, 300, 90),
                                              t.Layout(), t.Document().GetConnectedComponents())};
     }},
    {"SplitRegion",
     [](AlgorithmRunUndoTest& t) {
         return Start{t.Snapshot("Split region"),
                      new CLayoutRegionSplitter(Cut(400, 20, 400, 380), t.Layout(), nullptr)};
     }},
    {"MergeRegions",
     [](AlgorithmRunUndoTest& t) {
         return Start{t.Snapshot("Merge regions"),
                      new CTextRegionMerger(t.Layout(),
                                            Objects(t, CRegion::TYPE_LAYOUT_REGION, {"r1", "r2"}))};
     }},
    {"CreateRegionFromLine",
     [](AlgorithmRunUndoTest& t) {
         return Start{t.Snapshot("Create text region from lines"),
                      new CTextRegionMerger(t.Layout(), Objects(t, CRegion::TYPE_TEXT_LINE, {"l1"}),
                                            true, true, true)};
     }},
    {"AdjustRegions",
     [](AlgorithmRunUndoTest& t) {
         return Start{t.Snapshot("Adjust outline(s)"),
                      new CTextRegionAdjuster(Objects(t, CRegion::TYPE_LAYOUT_REGION, {"r1", "r2"}),
                                              t.Layout(), true)};
     }},
    {"ReassignRegions",
     [](AlgorithmRunUndoTest& t) {
         return Start{t.Snapshot("Reassign regions"),
                      new CReassignRegions(
                          t.Layout(), Objects(t, CRegion::TYPE_TEXT_LINE, {"l2"}).release(), true)};
     }},
    {"DetectBorder",
     [](AlgorithmRunUndoTest& t) {
         Start start{t.History()->CreateBorderOperation(), nullptr};
         t.Layout()->SetBorder(nullptr);
         start.algorithm = new CBorderDetectionAlg(t.Document().GetBiLevelImage(), t.Layout());
         return start;
     }},
    {"OcrOfThePage", [](AlgorithmRunUndoTest& t) { return Ocr(t, nullptr); }},
    {"OcrOfARegion",
     [](AlgorithmRunUndoTest& t) { return Ocr(t, t.Find(CRegion::TYPE_LAYOUT_REGION, "r1")); }},
    {"OcrOfALine",
     [](AlgorithmRunUndoTest& t) { return Ocr(t, t.Find(CRegion::TYPE_TEXT_LINE, "l1")); }},
    {"OcrOfAWord",
     [](AlgorithmRunUndoTest& t) { return Ocr(t, t.Find(CRegion::TYPE_WORD, "w1")); }},
    {"OcrOfAGlyph",
     [](AlgorithmRunUndoTest& t) { return Ocr(t, t.Find(CRegion::TYPE_GLYPH, "c1")); }},
};

TEST_F(AlgorithmRunUndoTest, AFinishedRunIsOneStepThatUndoesToTheFileBefore)
{
    for (const RunCase& c : RUNS) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const std::string before = Xml();
        Run(c, false);
        const std::string after = Xml();
        EXPECT_NE(after, before) << "the run changed nothing";
        // Only the analysis of the whole page reaches the table, which no other run targets.
        ASSERT_NE(Table(before), "");
        if (std::string(c.name) != "OcrOfThePage") {
            EXPECT_EQ(Table(after), Table(before));
        }
        ASSERT_EQ(History()->GetSize(), 1);
        EXPECT_TRUE(m_Document->IsModified());
        ASSERT_TRUE(History()->Undo());
        EXPECT_EQ(Xml(), before) << "after the undo";
        EXPECT_FALSE(m_Document->IsModified());
        ASSERT_TRUE(History()->Redo());
        EXPECT_EQ(Xml(), after) << "after the redo";
        ASSERT_TRUE(History()->Undo());
        EXPECT_EQ(Xml(), before) << "after the second undo";
    }
}

// Runs that fail: the component outline of a region over no components.
const RunCase FAILING_RUNS[] = {
    {"ComponentOutlineOverNothing",
     [](AlgorithmRunUndoTest& t) { return Outline(t, true, {"r3"}); }},
};

TEST_F(AlgorithmRunUndoTest, AStoppedOrFailedRunLeavesTheFileBeforeOrOneStepThatUndoesToIt)
{
    std::vector<std::pair<const RunCase*, bool>> runs;
    for (const RunCase& c : RUNS)
        runs.emplace_back(&c, true);
    for (const RunCase& c : FAILING_RUNS)
        runs.emplace_back(&c, false);
    for (const auto& [c, stop] : runs) {
        SCOPED_TRACE(c->name);
        TearDown();
        SetUp();
        const std::string before = Xml();
        Run(*c, stop);
        const std::string after = Xml();
        if (History()->GetSize() == 0) {
            EXPECT_EQ(after, before) << "changed without a step";
            EXPECT_FALSE(m_Document->IsModified());
        } else {
            ASSERT_EQ(History()->GetSize(), 1);
            EXPECT_TRUE(m_Document->IsModified());
            ASSERT_TRUE(History()->Undo());
            EXPECT_EQ(Xml(), before) << "after the undo";
            EXPECT_FALSE(m_Document->IsModified());
            ASSERT_TRUE(History()->Redo());
            EXPECT_EQ(Xml(), after) << "after the redo";
        }
    }
}

TEST_F(AlgorithmRunUndoTest, ClosingTheDocumentRightAfterTheStartEndsTheRun)
{
    for (const RunCase& c : RUNS) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Start start = c.start(*this);
        ASSERT_TRUE(m_Document->RunAlgorithm(start.pending, start.algorithm));
        m_Document->SetView(nullptr);
        m_Document.reset();
        m_Document = std::make_unique<CQuilloraDoc>(nullptr);
    }
}

// Seeded sequences of black-and-white image steps (pixels drawn as the pencil does, the noise
// removal run) and layout steps, with a history of a few steps: each undo and redo gives back the
// image bit for bit and the file of that position, and the image's modified flag is right after
// each, also once its save point was dropped with layout steps only.
TEST_F(AlgorithmRunUndoTest, ImageStepsAmongLayoutStepsUndoAndRedoBitForBit)
{
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const int depth = 2 + static_cast<int>(seed % 4) * 3;
        m_Host.SetIntGuiParam(RUN_UNDO_DEPTH_SETTING, depth);
        TearDown();
        MakeDocument(&m_Host);
        std::mt19937 random(seed);
        const auto number = [&random](int limit) {
            return std::uniform_int_distribution<int>(0, limit)(random);
        };
        const auto pixels = [this] {
            const cv::Mat mat = m_Document->GetBiLevelImage()->GetMat();
            return std::vector<uchar>(mat.datastart, mat.dataend);
        };
        const int length = 4 + number(10);
        const int saved = number(length);
        std::vector<std::pair<std::vector<uchar>, std::string>> states = {{pixels(), Xml()}};
        std::vector<bool> imageSteps = {false};
        History()->MarkBiLevelImageSaved();
        for (int i = 1; i <= length; ++i) {
            const int kind = number(2);
            if (kind == 0) {
                History()->AddModifyBinaryImageOperation();
                const int x = number(700);
                const int y = number(300);
                for (int dy = 0; dy < 20; ++dy)
                    for (int dx = 0; dx < 20; ++dx)
                        m_Document->GetBiLevelImage()->SetBlack(x + dx, y + dy);
                m_Document->SetBiLevelImageModified(true);
            } else if (kind == 1) {
                ASSERT_TRUE(m_Document->RunAlgorithm(
                    History()->CreateModifyBinaryImageOperation(),
                    new CPepperNoiseFilter(m_Document->GetBiLevelImage(),
                                           m_Document->GetConnectedComponents())));
                ASSERT_TRUE(
                    QTest::qWaitFor([this] { return !m_Document->IsAlgorithmRunning(); }, 30000));
            } else {
                Layout()->AddRegion(true);
                CLayoutRegion* region = Layout()->GetRegion(Layout()->GetRegionCount() - 1);
                auto* outline = new CRegionPointList();
                const int x = number(700);
                const int y = number(300);
                outline->AddPoint(x, y);
                outline->AddPoint(790, y);
                outline->AddPoint(790, 390);
                outline->AddPoint(x, 390);
                region->SetCoords(outline);
                History()->AddCreateRegionOperation(region);
            }
            ASSERT_EQ(History()->GetSize(), std::min(i, depth)) << "step " << i;
            states.emplace_back(pixels(), Xml());
            imageSteps.push_back(kind < 2);
            if (i == saved)
                History()->MarkBiLevelImageSaved();
        }
        // Whether the image differs from the saved one: an image step lies between the position
        // and the save, also when the save point left the history.
        const auto imageChanged = [&](int position) {
            for (int i = std::min(position, saved) + 1; i <= std::max(position, saved); ++i)
                if (imageSteps[i])
                    return true;
            return false;
        };
        int position = length;
        while (History()->CanUndo()) {
            ASSERT_TRUE(History()->Undo());
            --position;
            EXPECT_TRUE(pixels() == states[position].first) << "image after undo to " << position;
            EXPECT_EQ(Xml(), states[position].second) << "file after undo to " << position;
            EXPECT_EQ(m_Document->IsBiLevelImageModified(), imageChanged(position))
                << "after undo to " << position;
        }
        EXPECT_EQ(position, length - std::min(length, depth));
        while (History()->CanRedo()) {
            ASSERT_TRUE(History()->Redo());
            ++position;
            EXPECT_TRUE(pixels() == states[position].first) << "image after redo to " << position;
            EXPECT_EQ(Xml(), states[position].second) << "file after redo to " << position;
            EXPECT_EQ(m_Document->IsBiLevelImageModified(), imageChanged(position))
                << "after redo to " << position;
        }
    }
}

// A binariser run on a page that had no black-and-white image yet makes one: its undo gives the
// page back without one and with the modified flags from before, so that nothing asks to keep an
// image the user undid; its redo brings the same image back.
// A run that gives back through its step what it changed when it fails does not start when the
// step could not copy the page or the image: nothing is changed, and the user learns why.
TEST_F(AlgorithmRunUndoTest, ARunThatCouldNotBeRolledBackDoesNotStart)
{
    struct Case
    {
        const char* name;
        std::function<Start(AlgorithmRunUndoTest&)> start;
    };
    const Case cases[] = {
        {"noise removal",
         [](AlgorithmRunUndoTest& t) {
             FailingAllocation::FailImageAfter(0);
             SmartPtr<COperation> step = t.History()->CreateModifyBinaryImageOperation();
             FailingAllocation::FailImageAfter(-1);
             return Start{step, new CPepperNoiseFilter(t.Document().GetBiLevelImage(),
                                                       t.Document().GetConnectedComponents())};
         }},
        {"text line detection",
         [](AlgorithmRunUndoTest& t) {
             const long copy = FailingAllocation::Count([&t] { delete t.Layout()->Clone(); });
             FailingAllocation::FailAfter(copy / 2);
             SmartPtr<COperation> step = t.Snapshot("Detect Text Lines");
             FailingAllocation::FailAfter(-1);
             auto* segmenter = new CHybridTextLineSegmenter;
             segmenter->SetDocumentLayout(t.Document().GetSharedLayout());
             segmenter->SetImage(t.Document().GetSharedBiLevelImage());
             segmenter->SetRegionToProcess(t.Find(CRegion::TYPE_LAYOUT_REGION, "r1"));
             return Start{step, segmenter};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        MakeDocument(&m_Host);
        const std::string before = Xml();
        const cv::Mat pixels = m_Document->GetBiLevelImage()->GetMat().clone();
        Start start = c.start(*this);
        ASSERT_FALSE(start.pending->IsRecorded());
        ASSERT_TRUE(CAlgorithmTakeOver::UndoesOnFailure(start.algorithm));
        m_Host.Prompts().ExpectMessage();
        EXPECT_FALSE(m_Document->RunAlgorithm(start.pending, start.algorithm));
        delete start.algorithm;
        ASSERT_TRUE(m_Host.Prompts().AllAnswered());
        const auto told = m_Host.Prompts().Asked().back();
        EXPECT_EQ(told.caption, QStringLiteral("Out of Memory"));
        EXPECT_EQ(told.text,
                  QStringLiteral("There is not enough memory to keep a copy for undoing \"%1\": "
                                 "nothing was changed. To solve this problem close open documents "
                                 "and try again.")
                      .arg(start.pending->GetDescription()));
        EXPECT_FALSE(m_Document->IsAlgorithmRunning());
        EXPECT_EQ(Xml(), before);
        const cv::Mat after = m_Document->GetBiLevelImage()->GetMat();
        EXPECT_EQ(cv::countNonZero(after != pixels), 0);
        EXPECT_EQ(History()->GetSize(), 0);
    }
}

// A run whose thread cannot be started (no address space left for its stack) ends at once with
// the memory message: the page, its image and the history are as before.
TEST_F(AlgorithmRunUndoTest, ARunWhoseThreadCannotStartEndsWithTheMemoryMessage)
{
    if (!FailingThreadStart::Available())
        GTEST_SKIP() << "the address sanitizer starts threads through its own pthread_create";
    const RunCase cases[] = {
        {"noise removal",
         [](AlgorithmRunUndoTest& t) {
             return Start{t.History()->CreateModifyBinaryImageOperation(),
                          new CPepperNoiseFilter(t.Document().GetBiLevelImage(),
                                                 t.Document().GetConnectedComponents())};
         }},
        {"text line detection",
         [](AlgorithmRunUndoTest& t) {
             auto* segmenter = new CHybridTextLineSegmenter;
             segmenter->SetDocumentLayout(t.Document().GetSharedLayout());
             segmenter->SetImage(t.Document().GetSharedBiLevelImage());
             segmenter->SetRegionToProcess(t.Find(CRegion::TYPE_LAYOUT_REGION, "r1"));
             return Start{t.Snapshot("Detect Text Lines"), segmenter};
         }},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        MakeDocument(&m_Host);
        const std::string before = Xml();
        const cv::Mat pixels = m_Document->GetBiLevelImage()->GetMat().clone();
        const Start start = c.start(*this);
        m_Host.Prompts().ExpectMessage();
        FailingThreadStart::Fail(true);
        const bool started = m_Document->RunAlgorithm(start.pending, start.algorithm);
        FailingThreadStart::Fail(false);
        ASSERT_TRUE(started);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !m_Document->IsAlgorithmRunning(); }, 30000));
        ASSERT_TRUE(m_Host.Prompts().AllAnswered());
        const auto told = m_Host.Prompts().Asked().back();
        EXPECT_EQ(told.caption, QStringLiteral("Out of Memory"));
        EXPECT_EQ(told.text,
                  QStringLiteral("There is not enough memory to complete the run. To solve this "
                                 "problem close open documents and try again."));
        EXPECT_EQ(Xml(), before);
        EXPECT_EQ(cv::countNonZero(m_Document->GetBiLevelImage()->GetMat() != pixels), 0);
        EXPECT_EQ(History()->GetSize(), 0);
    }
}

TEST_F(AlgorithmRunUndoTest, UndoingTheFirstBinarisationRemovesTheImageItMade)
{
    struct BinariserCase
    {
        const char* name;
        std::function<CAlgorithm*(COpenCvImage*)> make;
        bool layoutModified;
    };
    const BinariserCase cases[] = {
        {"Otsu", [](COpenCvImage* colour) { return new COtsuBinarizer(colour); }, false},
        {"Sauvola", [](COpenCvImage* colour) { return new CSauvolaBinarizer(colour); }, true},
        {"Threshold", [](COpenCvImage* colour) { return new CThresholdBinarizer(colour); }, false},
    };
    for (const BinariserCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        MakeDocument(&m_Host);
        COpenCvImage* colour =
            COpenCvImage::Create(800, 400, COpenCvImage::KIND_COLOUR, RGBCOLOUR_WHITE);
        for (int y = 50; y < 70; ++y)
            for (int x = 50; x < 750; x += 2)
                colour->SetBlack(x, y);
        m_Document->SetColourImage(colour);
        m_Document->SetBiLevelImage(nullptr);
        m_Document->SetConnectedComponents(nullptr);
        if (c.layoutModified) {
            Layout()->AddRegion(true);
            CLayoutRegion* region = Layout()->GetRegion(Layout()->GetRegionCount() - 1);
            auto* outline = new CRegionPointList();
            outline->AddPoint(100, 300);
            outline->AddPoint(200, 300);
            outline->AddPoint(200, 350);
            region->SetCoords(outline);
            History()->AddCreateRegionOperation(region);
            m_Document->SetModifiedFlag(true);
        }
        const std::string before = Xml();

        ASSERT_TRUE(m_Document->RunAlgorithm(History()->CreateModifyBinaryImageOperation(),
                                             c.make(colour)));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !m_Document->IsAlgorithmRunning(); }, 30000));
        ASSERT_NE(m_Document->GetBiLevelImage(), nullptr);
        ASSERT_TRUE(m_Document->IsBiLevelImageModified());
        const cv::Mat made = m_Document->GetBiLevelImage()->GetMat().clone();

        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(History()->Undo());
            EXPECT_EQ(m_Document->GetBiLevelImage(), nullptr) << "round " << round;
            EXPECT_FALSE(m_Document->HasConnectedComponents());
            EXPECT_FALSE(m_Document->IsBiLevelImageModified());
            EXPECT_EQ(m_Document->IsModified(), c.layoutModified);
            EXPECT_EQ(Xml(), before);

            ASSERT_TRUE(History()->Redo());
            ASSERT_NE(m_Document->GetBiLevelImage(), nullptr);
            const cv::Mat again = m_Document->GetBiLevelImage()->GetMat();
            EXPECT_TRUE(again.size() == made.size() && cv::countNonZero(again != made) == 0);
            EXPECT_TRUE(m_Document->HasConnectedComponents());
            EXPECT_TRUE(m_Document->IsBiLevelImageModified());
        }
        // Closing after the undo asks only about the layout, as before the run.
        ASSERT_TRUE(History()->Undo());
        if (c.layoutModified)
            m_Host.Prompts().ExpectMessage(PromptAnswer::No);
        EXPECT_TRUE(m_Document->SaveModified());
        EXPECT_TRUE(m_Host.Prompts().AllAnswered());
        EXPECT_EQ(m_Document->GetBiLevelImage(), nullptr);

        // The image was saved to its file, then undone: there is no image to ask about, and the
        // document closes.
        ASSERT_TRUE(History()->Redo());
        History()->MarkBiLevelImageSaved();
        m_Document->SetBiLevelImageModified(false);
        ASSERT_TRUE(History()->Undo());
        if (c.layoutModified)
            m_Host.Prompts().ExpectMessage(PromptAnswer::No);
        EXPECT_TRUE(m_Document->SaveModified());
        EXPECT_TRUE(m_Host.Prompts().AllAnswered());
    }
}

} // namespace

// Loading another colour or black-and-white image is no step of the history: undoing and redoing
// an earlier layout run leaves the page naming the images the document shows.
TEST_F(AlgorithmRunUndoTest, UndoingARunKeepsTheImagesLoadedAfterIt)
{
    for (const bool biLevel : {false, true}) {
        SCOPED_TRACE(biLevel ? "black-and-white" : "colour");
        TearDown();
        SetUp();
        Run(RUNS[0], false);
        ASSERT_EQ(History()->GetSize(), 1);

        std::unique_ptr<COpenCvImage> image(
            biLevel ? COpenCvBiLevelImage::Create(800, 400, RGBCOLOUR_WHITE)
                    : COpenCvImage::Create(800, 400, COpenCvImage::KIND_COLOUR, RGBCOLOUR_WHITE));
        image->SetBlack(5, 5);
        if (!biLevel) {
            cv::Mat pixels = image->GetMat();
            pixels.at<cv::Vec3b>(6, 6) = cv::Vec3b(10, 120, 200);
        }
        const QString path = m_Files.QPath(biLevel ? "other.tif" : "other.png");
        ASSERT_TRUE(SaveOpenCvImage(image.get(), CUniString(path)));
        ASSERT_TRUE(m_Document->RunAlgorithmNoUndo(new CLoadNewImage(biLevel, CUniString(path))));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !m_Document->IsAlgorithmRunning(); }, 30000));
        const COpenCvImage* shown =
            biLevel ? m_Document->GetBiLevelImage() : m_Document->GetColourImage();
        ASSERT_NE(shown, nullptr);
        const auto named = [this, biLevel] {
            const char* name =
                biLevel ? Layout()->GetImageFileNameBW() : Layout()->GetImageFileNameCol();
            return std::string(name ? name : "");
        };
        const std::string loaded = biLevel ? "other.tif" : "other.png";
        ASSERT_EQ(named(), loaded);
        const std::string after = Xml();

        ASSERT_TRUE(History()->Undo());
        EXPECT_EQ(named(), loaded) << "after the undo";
        ASSERT_TRUE(History()->Redo());
        EXPECT_EQ(named(), loaded) << "after the redo";
        EXPECT_EQ(Xml(), after);
    }
}

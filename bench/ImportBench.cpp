// Opening three newspaper pages (bench/ImportPages.h: a grid of 4,608 words, a page of eight
// whole columns and a page of seven columns in the shape of a US newspaper page of the early
// 1900s) given as ALTO (1200 dpi units), the first two also as FineReader XML (pixels, one
// element per character), beside reading the same layouts once they were saved as PAGE XML.
// Each import is read through the layout reader with schema validation, as the editor opens a
// file, and prints its time as a multiple of the PAGE read (the aim is at most 3). The columns
// page's ALTO gives its Strings ALTERNATIVE children (seven in eight) and SP elements with
// positions, as real files do; the seven-column page is given as ALTO 1.x (no namespace,
// positions written as "1234.0") and as ALTO 2.x, with SP elements with positions and 32 hyphens
// whose box starts left of their word's start.
//
// A real newspaper page given as ALTO by another program (bench/Corpus.h) is read the same way,
// in the same run, beside the same layout saved as PAGE; it is skipped with a note when absent.

#include "bench/Corpus.h"
#include "bench/FairRun.h"
#include "bench/ImportPages.h"
#include "bench/RatioReporter.h"
#include "foundation/PageXmlValidatorProvider.h"
#include "layout/DocumentLayout.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"
#include "layoutfiles/MsXmlDocLayoutWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Ostrel;
using namespace ImportPages;

namespace {

std::string Number(int value)
{
    return std::to_string(value);
}

// How a page is written as ALTO.
struct AltoForm
{
    // The page's size in units, four times its pixels when 0.
    int unitsWide = 0;
    int unitsHigh = 0;
    // Every String but every eighth has an ALTERNATIVE.
    bool alternatives = false;
    // Every SP has a position.
    bool placedSpaces = false;
    // ALTO 1.x (no namespace, positions written with a decimal point) or 2.x.
    int version = 2;
};

std::string MakeAlto(const std::vector<Block>& blocks, int pageWidth, int pageHeight,
                     const AltoForm& form)
{
    const std::string root =
        form.version == 1
            ? "<alto xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xsi:noNamespaceSchemaLocation=\"alto-1-4.xsd\">\n"
            : "<alto xmlns=\"http://www.loc.gov/standards/alto/ns-v2#\">\n";
    // ALTO 1.x files of digitisation projects write every position as "1234.0".
    const std::string unit = form.version == 1 ? ".0\"" : "\"";
    const auto box = [&unit](const Box& b) {
        return " HPOS=\"" + Number(4 * b.left) + unit + " VPOS=\"" + Number(4 * b.top) + unit
               + " WIDTH=\"" + Number(4 * (b.right - b.left + 1)) + unit + " HEIGHT=\""
               + Number(4 * (b.bottom - b.top + 1)) + unit;
    };
    const int wide = form.unitsWide > 0 ? form.unitsWide : 4 * pageWidth;
    const int high = form.unitsHigh > 0 ? form.unitsHigh : 4 * pageHeight;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + root
                      + "<Description><MeasurementUnit>inch1200</MeasurementUnit>"
                        "<sourceImageInformation><fileName>page.tif</fileName>"
                        "</sourceImageInformation></Description>\n"
                        "<Layout><Page ID=\"P1\" PHYSICAL_IMG_NR=\"1\" WIDTH=\""
                      + Number(wide) + "\" HEIGHT=\"" + Number(high) + "\">\n<PrintSpace"
                      + box({0, 0, wide / 4 - 1, high / 4 - 1}) + ">\n";
    int id = 0;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const std::string next =
            b + 1 < blocks.size() ? " IDNEXT=\"TB" + Number(int(b) + 1) + "\"" : "";
        xml += "<TextBlock ID=\"TB" + Number(int(b)) + "\"" + next + box(blocks[b].box) + ">\n";
        for (const Line& line : blocks[b].lines) {
            xml += " <TextLine ID=\"TL" + Number(id++) + "\"" + box(line.box) + ">\n";
            for (std::size_t w = 0; w < line.words.size(); ++w) {
                const Word& word = line.words[w];
                if (w > 0 && form.placedSpaces) {
                    const Box& before = line.words[w - 1].box;
                    xml += "  <SP HPOS=\"" + Number(4 * (before.right + 1)) + unit + " VPOS=\""
                           + Number(4 * line.box.top) + unit + " WIDTH=\""
                           + Number(4 * (word.box.left - before.right - 1)) + unit + "/>\n";
                } else if (w > 0) {
                    xml += "  <SP/>\n";
                }
                xml += "  <String ID=\"S" + Number(id) + "\"" + box(word.box) + " CONTENT=\""
                       + word.text + "\" WC=\"0.9\"";
                if (form.alternatives && id % 8 != 0)
                    xml += "><ALTERNATIVE>" + word.text + "e</ALTERNATIVE></String>\n";
                else
                    xml += "/>\n";
                ++id;
                if (word.hyphenated) {
                    const int start = word.hyphenAtStart ? word.box.left - 2 : word.box.right + 1;
                    xml += "  <HYP CONTENT=\"-\""
                           + box({start, word.box.top, start + 7, word.box.bottom}) + "/>\n";
                }
            }
            xml += " </TextLine>\n";
        }
        xml += "</TextBlock>\n";
    }
    return xml + "</PrintSpace>\n</Page></Layout>\n</alto>\n";
}

std::string FineReaderBox(const Box& box)
{
    return " l=\"" + Number(box.left) + "\" t=\"" + Number(box.top) + "\" r=\"" + Number(box.right)
           + "\" b=\"" + Number(box.bottom) + "\"";
}

std::string MakeFineReader(const std::vector<Block>& blocks, int pageWidth, int pageHeight)
{
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<document xmlns=\"http://ocr.example.org/FineReader_xml/FineReader10-schema-v1.xml\" "
        "version=\"1.0\" producer=\"bench\">\n<page width=\""
        + Number(pageWidth) + "\" height=\"" + Number(pageHeight)
        + "\" resolution=\"300\" originalCoords=\"1\">\n";
    for (const Block& block : blocks) {
        xml += "<block blockType=\"Text\"" + FineReaderBox(block.box) + "><region><rect"
               + FineReaderBox(block.box) + "/></region>\n<text>\n<par>\n";
        for (const Line& line : block.lines) {
            xml += "<line baseline=\"" + Number(line.box.bottom - 5) + "\""
                   + FineReaderBox(line.box) + "><formatting lang=\"English\">\n";
            for (std::size_t w = 0; w < line.words.size(); ++w) {
                const Word& word = line.words[w];
                if (w > 0) {
                    const Box& before = line.words[w - 1].box;
                    xml += "<charParams"
                           + FineReaderBox(
                               {before.right + 1, word.box.top, word.box.left - 1, word.box.bottom})
                           + "> </charParams>\n";
                }
                for (std::size_t i = 0; i < word.text.size(); ++i)
                    xml += "<charParams" + FineReaderBox(word.characters[i])
                           + " charConfidence=\"90\">" + word.text[i] + "</charParams>\n";
            }
            xml += "</formatting></line>\n";
        }
        xml += "</par>\n</text>\n</block>\n";
    }
    return xml + "</page>\n</document>\n";
}

CPageXmlValidatorProvider& Provider()
{
    static CPageXmlValidatorProvider provider(OSTREL_PROGRAM_DIR);
    return provider;
}

// The real newspaper page in ALTO (1200 dpi units, about 3,100 words).
const char* const REAL_ALTO = "logan-1911.alto.xml";

struct Files
{
    QTemporaryDir folder;
    std::string alto, fineReader, altoPage, fineReaderPage;
    std::string columnsAlto, columnsFineReader, columnsAltoPage, columnsFineReaderPage;
    std::string newspaperAlto1, newspaperAlto2, newspaperAlto1Page, newspaperAlto2Page;
    // Empty when the real page is absent.
    std::string realAlto, realAltoPage;
};

bool Write(const std::string& path, const std::string& content)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::WriteOnly)
           && file.write(content.data(), qint64(content.size())) == qint64(content.size());
}

// The import as PAGE XML, or false.
bool SaveAsPage(const std::string& from, const std::string& to)
{
    CMsXmlDocLayoutReader reader(&Provider());
    std::unique_ptr<CDocumentLayout> layout(reader.ReadDocLayout(from.c_str()));
    if (!layout)
        return false;
    reader.PostProcessLayout(layout.get(), 300, 300);
    CMsXmlDocLayoutWriter writer(Provider().GetLatestValidator());
    return writer.WriteDocLayout(layout.get(), to.c_str(), true);
}

Files* MakeFiles()
{
    static Files files;
    static bool made = false;
    if (made)
        return &files;
    made = true;
    const std::vector<Block> blocks = MakePage();
    const std::vector<Block> columns = MakeColumnsPage();
    const std::string folder = files.folder.path().toStdString() + "/";
    files.alto = folder + "page.alto.xml";
    files.fineReader = folder + "page.fr.xml";
    files.altoPage = folder + "alto.page.xml";
    files.fineReaderPage = folder + "fr.page.xml";
    files.columnsAlto = folder + "columns.alto.xml";
    files.columnsFineReader = folder + "columns.fr.xml";
    files.columnsAltoPage = folder + "columns-alto.page.xml";
    files.columnsFineReaderPage = folder + "columns-fr.page.xml";
    const std::vector<Block> newspaper = MakeNewspaperPage();
    files.newspaperAlto1 = folder + "newspaper.alto1.xml";
    files.newspaperAlto2 = folder + "newspaper.alto2.xml";
    files.newspaperAlto1Page = folder + "newspaper-alto1.page.xml";
    files.newspaperAlto2Page = folder + "newspaper-alto2.page.xml";
    AltoForm columnsForm;
    columnsForm.alternatives = true;
    columnsForm.placedSpaces = true;
    AltoForm newspaperForm;
    newspaperForm.unitsWide = NEWSPAPER_UNITS_WIDE;
    newspaperForm.unitsHigh = NEWSPAPER_UNITS_HIGH;
    newspaperForm.placedSpaces = true;
    newspaperForm.version = 1;
    const std::string newspaperAlto1 = MakeAlto(newspaper, 0, 0, newspaperForm);
    newspaperForm.version = 2;
    const std::string newspaperAlto2 = MakeAlto(newspaper, 0, 0, newspaperForm);
    if (!Write(files.alto, MakeAlto(blocks, PAGE_WIDTH, PAGE_HEIGHT, AltoForm()))
        || !Write(files.fineReader, MakeFineReader(blocks, PAGE_WIDTH, PAGE_HEIGHT))
        || !Write(files.columnsAlto,
                  MakeAlto(columns, COLUMNS_PAGE_WIDTH, COLUMNS_PAGE_HEIGHT, columnsForm))
        || !Write(files.newspaperAlto1, newspaperAlto1)
        || !Write(files.newspaperAlto2, newspaperAlto2)
        || !Write(files.columnsFineReader,
                  MakeFineReader(columns, COLUMNS_PAGE_WIDTH, COLUMNS_PAGE_HEIGHT))
        || !SaveAsPage(files.alto, files.altoPage)
        || !SaveAsPage(files.fineReader, files.fineReaderPage)
        || !SaveAsPage(files.columnsAlto, files.columnsAltoPage)
        || !SaveAsPage(files.columnsFineReader, files.columnsFineReaderPage)
        || !SaveAsPage(files.newspaperAlto1, files.newspaperAlto1Page)
        || !SaveAsPage(files.newspaperAlto2, files.newspaperAlto2Page)) {
        std::fprintf(stderr, "the benchmark's files could not be made\n");
        return nullptr;
    }
    files.realAlto = CorpusFile(REAL_ALTO);
    if (!files.realAlto.empty()) {
        files.realAltoPage = folder + "real.page.xml";
        if (!SaveAsPage(files.realAlto, files.realAltoPage)) {
            std::fprintf(stderr, "%s could not be saved as PAGE: left out\n", REAL_ALTO);
            files.realAlto.clear();
        }
    }
    return &files;
}

void Read(benchmark::State& state, std::string Files::*file, int words = WORDS)
{
    Files* files = MakeFiles();
    if (!files) {
        state.SkipWithError("no files");
        return;
    }
    const std::string path = files->*file;
    for (auto _ : state) {
        CMsXmlDocLayoutReader reader(&Provider());
        std::unique_ptr<CDocumentLayout> layout(reader.ReadDocLayout(path.c_str()));
        if (!layout) {
            state.SkipWithError("not read");
            return;
        }
        reader.PostProcessLayout(layout.get(), 300, 300);
        benchmark::DoNotOptimize(layout.get());
    }
    state.counters["words"] = words;
}

void AltoImport(benchmark::State& state)
{
    Read(state, &Files::alto);
}
void AltoAsPage(benchmark::State& state)
{
    Read(state, &Files::altoPage);
}
void FineReaderImport(benchmark::State& state)
{
    Read(state, &Files::fineReader);
}
void FineReaderAsPage(benchmark::State& state)
{
    Read(state, &Files::fineReaderPage);
}

int ColumnsWords()
{
    static const int words = CountWords(MakeColumnsPage());
    return words;
}
void ColumnsAltoImport(benchmark::State& state)
{
    Read(state, &Files::columnsAlto, ColumnsWords());
}
void ColumnsAltoAsPage(benchmark::State& state)
{
    Read(state, &Files::columnsAltoPage, ColumnsWords());
}
void ColumnsFineReaderImport(benchmark::State& state)
{
    Read(state, &Files::columnsFineReader, ColumnsWords());
}
void ColumnsFineReaderAsPage(benchmark::State& state)
{
    Read(state, &Files::columnsFineReaderPage, ColumnsWords());
}

void NewspaperAlto1Import(benchmark::State& state)
{
    Read(state, &Files::newspaperAlto1, NEWSPAPER_WORDS);
}
void NewspaperAlto1AsPage(benchmark::State& state)
{
    Read(state, &Files::newspaperAlto1Page, NEWSPAPER_WORDS);
}
void NewspaperAlto2Import(benchmark::State& state)
{
    Read(state, &Files::newspaperAlto2, NEWSPAPER_WORDS);
}
void NewspaperAlto2AsPage(benchmark::State& state)
{
    Read(state, &Files::newspaperAlto2Page, NEWSPAPER_WORDS);
}

// The real page's words (String elements).
constexpr int REAL_WORDS = 3111;

void RealAltoImport(benchmark::State& state)
{
    Read(state, &Files::realAlto, REAL_WORDS);
}
void RealAltoAsPage(benchmark::State& state)
{
    Read(state, &Files::realAltoPage, REAL_WORDS);
}

// Reads take up to half a second on a busy machine: a repetition runs for at least 1 s.
BENCHMARK(AltoImport)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(AltoAsPage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(FineReaderImport)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(FineReaderAsPage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(ColumnsAltoImport)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(ColumnsAltoAsPage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(NewspaperAlto1Import)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(NewspaperAlto1AsPage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(NewspaperAlto2Import)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(NewspaperAlto2AsPage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
// The columns page as FineReader XML reads in up to a second, its PAGE file (every character a
// glyph) as long: their repetitions run for at least 2 s.
BENCHMARK(ColumnsFineReaderImport)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(ColumnsFineReaderAsPage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    InitializeFairRun(argc, argv);
    const Files* files = MakeFiles();
    const bool real = files != nullptr && !files->realAlto.empty();
    if (real) {
        // The real page's import has taken seconds: its repetitions run for at least 2 s.
        benchmark::RegisterBenchmark("RealAltoImport", RealAltoImport)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2.0);
        benchmark::RegisterBenchmark("RealAltoAsPage", RealAltoAsPage)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(1.0);
    }
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintFairness();
    if (Provider().GetLatestValidator() == nullptr)
        std::printf("NOT FAIR: no schemas in %s, every file was read without validation\n",
                    OSTREL_PROGRAM_DIR);
    const auto ratio = [&reporter](const char* import, const char* page) {
        const double a = reporter.Time(std::string(import) + "/real_time");
        const double b = reporter.Time(std::string(page) + "/real_time");
        if (a > 0 && b > 0)
            std::printf("%s / %s: %.2f (aim: at most 3)\n", import, page, a / b);
    };
    std::printf("%d words per page\n", WORDS);
    ratio("AltoImport", "AltoAsPage");
    ratio("FineReaderImport", "FineReaderAsPage");
    std::printf("columns page, %d words:\n", ColumnsWords());
    ratio("ColumnsAltoImport", "ColumnsAltoAsPage");
    ratio("ColumnsFineReaderImport", "ColumnsFineReaderAsPage");
    std::printf("newspaper page, %d words, %d hyphens starting left of their words:\n",
                CountWords(MakeNewspaperPage()), CountHyphens(MakeNewspaperPage()));
    ratio("NewspaperAlto1Import", "NewspaperAlto1AsPage");
    ratio("NewspaperAlto2Import", "NewspaperAlto2AsPage");
    if (real) {
        std::printf("%s, %d words:\n", REAL_ALTO, REAL_WORDS);
        ratio("RealAltoImport", "RealAltoAsPage");
    } else {
        std::printf("%s\n", MissingCorpusFileNote(REAL_ALTO).c_str());
    }
    benchmark::Shutdown();
    return 0;
}

// Opening a newspaper page of 4,608 words given as ALTO (1200 dpi units) and as FineReader XML
// (pixels, one element per character), beside reading the same layouts once they were saved as
// PAGE XML. Each import is read through the layout reader with schema validation, as the editor
// opens a file, and prints its time as a multiple of the PAGE read (the aim is at most 5).
//
// The page has 6 columns of 2 articles; an article holds 4 paragraphs of 8 lines of 12 words of 3
// to 9 characters, and every fourth line ends in a hyphenated word.
//
// A real newspaper page given as ALTO by another program (bench/Corpus.h) is read the same way,
// in the same run, beside the same layout saved as PAGE; it is skipped with a note when absent.

#include "bench/Corpus.h"
#include "bench/FairRun.h"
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

namespace {

constexpr int COLUMNS = 6;
constexpr int BLOCKS_PER_COLUMN = 2;
constexpr int LINES_PER_BLOCK = 32;
constexpr int WORDS_PER_LINE = 12;
constexpr int WORDS = COLUMNS * BLOCKS_PER_COLUMN * LINES_PER_BLOCK * WORDS_PER_LINE;

// In pixels of a 300 dpi scan; ALTO gives them in 1/1200 inch (four times as many units).
constexpr int LETTER_WIDTH = 14;
constexpr int LETTER_GAP = 2;
constexpr int WORD_GAP = 12;
constexpr int LINE_HEIGHT = 30;
constexpr int LINE_PITCH = 40;
constexpr int COLUMN_WIDTH = WORDS_PER_LINE * (9 * (LETTER_WIDTH + LETTER_GAP) + WORD_GAP);
constexpr int COLUMN_PITCH = COLUMN_WIDTH + 60;
// Every eighth line starts a paragraph, further from the line above than the outline fitting's
// first smear distance reaches at 1200 dpi.
constexpr int LINES_PER_PARAGRAPH = 8;
constexpr int PARAGRAPH_GAP = 30;
constexpr int BLOCK_PITCH =
    LINES_PER_BLOCK * LINE_PITCH + (LINES_PER_BLOCK / LINES_PER_PARAGRAPH) * PARAGRAPH_GAP + 50;
constexpr int MARGIN = 100;
constexpr int PAGE_WIDTH = 2 * MARGIN + COLUMNS * COLUMN_PITCH;
constexpr int PAGE_HEIGHT = 2 * MARGIN + BLOCKS_PER_COLUMN * BLOCK_PITCH;

struct Box
{
    int left, top, right, bottom; // edges included
};

struct Word
{
    std::string text;
    Box box;
    std::vector<Box> characters;
    bool hyphenated;
};

struct Line
{
    Box box;
    std::vector<Word> words;
};

struct Block
{
    Box box;
    std::vector<Line> lines;
};

// The page's blocks, words of 3 to 9 letters in a repeating pattern.
std::vector<Block> MakePage()
{
    std::vector<Block> blocks;
    int n = 0;
    for (int c = 0; c < COLUMNS; ++c) {
        for (int b = 0; b < BLOCKS_PER_COLUMN; ++b) {
            Block block;
            const int left = MARGIN + c * COLUMN_PITCH;
            const int top = MARGIN + b * BLOCK_PITCH;
            block.box = {left, top, left + COLUMN_WIDTH - 1, top + BLOCK_PITCH - 50};
            for (int l = 0; l < LINES_PER_BLOCK; ++l) {
                Line line;
                const int y = top + l * LINE_PITCH + (l / LINES_PER_PARAGRAPH) * PARAGRAPH_GAP;
                int x = left;
                for (int w = 0; w < WORDS_PER_LINE; ++w, ++n) {
                    Word word;
                    const int length = 3 + (n * 7) % 7;
                    for (int i = 0; i < length; ++i) {
                        word.text += static_cast<char>('a' + (n + i) % 26);
                        // Descenders and capitals make the boxes of a line differ in height.
                        const int drop = (n + i) % 5 == 0 ? 6 : 0;
                        word.characters.push_back({x, y + (i == 0 ? 0 : 4), x + LETTER_WIDTH - 1,
                                                   y + LINE_HEIGHT - 1 + drop});
                        x += LETTER_WIDTH + LETTER_GAP;
                    }
                    word.box = {word.characters.front().left, y, word.characters.back().right,
                                y + LINE_HEIGHT + 5};
                    word.hyphenated = w == WORDS_PER_LINE - 1 && l % 4 == 3;
                    x += WORD_GAP;
                    line.words.push_back(std::move(word));
                }
                line.box = {left, y, x, y + LINE_HEIGHT + 5};
                block.lines.push_back(std::move(line));
            }
            blocks.push_back(std::move(block));
        }
    }
    return blocks;
}

std::string Number(int value)
{
    return std::to_string(value);
}

// ALTO position attributes in 1/1200 inch.
std::string AltoBox(const Box& box)
{
    return " HPOS=\"" + Number(4 * box.left) + "\" VPOS=\"" + Number(4 * box.top) + "\" WIDTH=\""
           + Number(4 * (box.right - box.left + 1)) + "\" HEIGHT=\""
           + Number(4 * (box.bottom - box.top + 1)) + "\"";
}

std::string MakeAlto(const std::vector<Block>& blocks)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<alto xmlns=\"http://www.loc.gov/standards/alto/ns-v2#\">\n"
                      "<Description><MeasurementUnit>inch1200</MeasurementUnit>"
                      "<sourceImageInformation><fileName>page.tif</fileName>"
                      "</sourceImageInformation></Description>\n"
                      "<Layout><Page ID=\"P1\" PHYSICAL_IMG_NR=\"1\" WIDTH=\""
                      + Number(4 * PAGE_WIDTH) + "\" HEIGHT=\"" + Number(4 * PAGE_HEIGHT)
                      + "\">\n<PrintSpace" + AltoBox({0, 0, PAGE_WIDTH - 1, PAGE_HEIGHT - 1})
                      + ">\n";
    int id = 0;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const std::string next =
            b + 1 < blocks.size() ? " IDNEXT=\"TB" + Number(int(b) + 1) + "\"" : "";
        xml += "<TextBlock ID=\"TB" + Number(int(b)) + "\"" + next + AltoBox(blocks[b].box) + ">\n";
        for (const Line& line : blocks[b].lines) {
            xml += " <TextLine ID=\"TL" + Number(id++) + "\"" + AltoBox(line.box) + ">\n";
            for (std::size_t w = 0; w < line.words.size(); ++w) {
                const Word& word = line.words[w];
                if (w > 0)
                    xml += "  <SP/>\n";
                xml += "  <String ID=\"S" + Number(id++) + "\"" + AltoBox(word.box) + " CONTENT=\""
                       + word.text + "\" WC=\"0.9\"/>\n";
                if (word.hyphenated)
                    xml += "  <HYP CONTENT=\"-\""
                           + AltoBox({word.box.right + 1, word.box.top, word.box.right + 8,
                                      word.box.bottom})
                           + "/>\n";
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

std::string MakeFineReader(const std::vector<Block>& blocks)
{
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<document xmlns=\"http://ocr.example.org/FineReader_xml/FineReader10-schema-v1.xml\" "
        "version=\"1.0\" producer=\"bench\">\n<page width=\""
        + Number(PAGE_WIDTH) + "\" height=\"" + Number(PAGE_HEIGHT)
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
    const std::string folder = files.folder.path().toStdString() + "/";
    files.alto = folder + "page.alto.xml";
    files.fineReader = folder + "page.fr.xml";
    files.altoPage = folder + "alto.page.xml";
    files.fineReaderPage = folder + "fr.page.xml";
    if (!Write(files.alto, MakeAlto(blocks)) || !Write(files.fineReader, MakeFineReader(blocks))
        || !SaveAsPage(files.alto, files.altoPage)
        || !SaveAsPage(files.fineReader, files.fineReaderPage)) {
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
            std::printf("%s / %s: %.2f (aim: at most 5)\n", import, page, a / b);
    };
    std::printf("%d words per page\n", WORDS);
    ratio("AltoImport", "AltoAsPage");
    ratio("FineReaderImport", "FineReaderAsPage");
    if (real) {
        std::printf("%s, %d words:\n", REAL_ALTO, REAL_WORDS);
        ratio("RealAltoImport", "RealAltoAsPage");
    } else {
        std::printf("%s\n", MissingCorpusFileNote(REAL_ALTO).c_str());
    }
    benchmark::Shutdown();
    return 0;
}

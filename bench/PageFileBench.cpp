// Reading and writing a PAGE XML page of 20,000 glyphs (about 3.2 MB), made by the benchmark:
// - PageRead: the layout reader (parse, schema validation, the model) against libxml2 parsing
//   the same file with the same options and validating it against the same schema; the page in
//   the current version (2013-07-15, outlines as "points" attributes) and in the 2010-03-19
//   version (outlines as Point elements, one a line as files of that version are written, about
//   4.9 MB), which the reader converts to the current one;
// - PageWrite: the layout writer (document, validation, the file replaced whole) against libxml2
//   validating the document the writer makes (parsed from its file with its white space) and
//   writing it the same way (serialised, then the file replaced whole with the same flushes);
// - the peak memory of reading each page once in a process that does nothing else (the build's
//   layoutdump, which reads a file as the editor does and prints a summary) against the
//   schema-validating command-line tool of libxml2 on the same file.
//
// The page has 20 text regions of 20 lines of 10 words of 5 glyphs, each level with its outline
// and text, and a reading order of the regions. Aims: read at most 1.3 times, write at most 1.5
// times the peer; the peak memory of reading at most 1.5 times the peer's.

#include "bench/FairRun.h"
#include "bench/GlyphGrid.h"
#include "bench/RatioReporter.h"
#include "foundation/PageXmlValidatorProvider.h"
#include "layout/DocumentLayout.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"
#include "layoutfiles/MsXmlDocLayoutWriter.h"
#include "platform/FileReplacement.h"
#include "platform/XmlLibrary.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Ostrel;

namespace {

using namespace GlyphGrid;

constexpr int REGIONS = 20;
constexpr int GLYPHS = REGIONS * GLYPHS_PER_REGION;
constexpr int PAGE_WIDTH = PageWidth(REGIONS);
constexpr int PAGE_HEIGHT = PageHeight(REGIONS);

// The same parse options as the layout reader's.
constexpr int PARSE_OPTIONS = XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOBLANKS
                              | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// The two versions of the page: the current one, and one the reader converts on reading.
constexpr const char* CURRENT = "2013-07-15";
constexpr const char* CONVERTED = "2010-03-19";

// An outline as the version writes it: a "points" attribute from 2013 on, Point elements one a
// line before.
std::string Coords(bool points, int left, int top, int right, int bottom)
{
    const std::string l = std::to_string(left), t = std::to_string(top);
    const std::string r = std::to_string(right), b = std::to_string(bottom);
    if (!points) {
        std::string xml = "<Coords>\n";
        for (const auto& [x, y] :
             {std::pair(l, t), std::pair(r, t), std::pair(r, b), std::pair(l, b)})
            xml += "<Point x=\"" + x + "\" y=\"" + y + "\"/>\n";
        return xml + "</Coords>";
    }
    return "<Coords points=\"" + l + "," + t + " " + r + "," + t + " " + r + "," + b + " " + l + ","
           + b + "\"/>";
}

std::string TextEquiv(const std::string& text)
{
    return "<TextEquiv><Unicode>" + text + "</Unicode></TextEquiv>";
}

std::string MakePageXml(const std::string& version)
{
    const bool points = version >= "2013";
    const auto Coords = [points](int left, int top, int right, int bottom) {
        return ::Coords(points, left, top, right, bottom);
    };
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PcGts xmlns=\"";
    xml += QString::fromUtf16(PAGE_NAMESPACE_BASE).toStdString();
    xml += version
           + "\" pcGtsId=\"bench\">\n<Metadata><Creator>bench</Creator>"
             "<Created>2026-01-01T00:00:00</Created><LastChange>2026-01-01T00:00:00</LastChange>"
             "</Metadata>\n<Page imageFilename=\"page.png\" imageWidth=\""
           + std::to_string(PAGE_WIDTH) + "\" imageHeight=\"" + std::to_string(PAGE_HEIGHT)
           + "\">\n<ReadingOrder><OrderedGroup id=\"g\" caption=\"Regions\">";
    for (int r = 0; r < REGIONS; ++r)
        xml += "<RegionRefIndexed index=\"" + std::to_string(r) + "\" regionRef=\"r"
               + std::to_string(r) + "\"/>";
    xml += "</OrderedGroup></ReadingOrder>\n";
    const std::string word(GLYPHS_PER_WORD, 'a');
    std::string line = word;
    for (int w = 1; w < WORDS_PER_LINE; ++w)
        line += " " + word;
    for (int r = 0; r < REGIONS; ++r) {
        const std::string region = "r" + std::to_string(r);
        const int left = RegionLeft(r);
        const int top = RegionTop(r);
        xml += "<TextRegion id=\"" + region + "\" type=\"paragraph\">"
               + Coords(left, top, left + REGION_WIDTH - 1, top + REGION_HEIGHT - 1) + "\n";
        std::string regionText;
        for (int l = 0; l < LINES_PER_REGION; ++l) {
            const std::string lineId = region + "l" + std::to_string(l);
            const int lineTop = LineTop(top, l);
            const int bottom = lineTop + GLYPH_HEIGHT - 1;
            xml += "<TextLine id=\"" + lineId + "\">"
                   + Coords(left + 10, lineTop, left + 10 + LINE_WIDTH - 1, bottom) + "\n";
            for (int w = 0; w < WORDS_PER_LINE; ++w) {
                const std::string wordId = lineId + "w" + std::to_string(w);
                const int wordLeft = WordLeft(left, w);
                xml += "<Word id=\"" + wordId + "\">"
                       + Coords(wordLeft, lineTop, wordLeft + WORD_WIDTH - 1, bottom) + "\n";
                for (int g = 0; g < GLYPHS_PER_WORD; ++g) {
                    const int glyphLeft = GlyphLeft(wordLeft, g);
                    xml += "<Glyph id=\"" + wordId + "g" + std::to_string(g) + "\">"
                           + Coords(glyphLeft, lineTop, glyphLeft + GLYPH_WIDTH - 1, bottom)
                           + TextEquiv("a") + "</Glyph>\n";
                }
                xml += TextEquiv(word) + "</Word>\n";
            }
            xml += TextEquiv(line) + "</TextLine>\n";
            regionText += (l > 0 ? "\n" : "") + line;
        }
        xml += TextEquiv(regionText) + "</TextRegion>\n";
    }
    return xml + "</Page>\n</PcGts>\n";
}

CPageXmlValidatorProvider& Provider()
{
    static CPageXmlValidatorProvider provider(OSTREL_PROGRAM_DIR);
    return provider;
}

std::string SchemaFile(const std::string& version)
{
    return std::string(OSTREL_PROGRAM_DIR) + "/schema/" + version + "/pagecontent.xsd";
}

struct Files
{
    QTemporaryDir folder;
    // The page in each version, by version.
    std::map<std::string, std::string> pages;
    std::map<std::string, std::size_t> bytes;
    std::string ours, peers;
};

Files* MakeFiles()
{
    static Files files;
    static bool made = false;
    if (made)
        return files.pages.empty() ? nullptr : &files;
    made = true;
    const std::string folder = files.folder.path().toStdString() + "/";
    for (const char* version : {CURRENT, CONVERTED}) {
        const std::string xml = MakePageXml(version);
        const std::string path = folder + "page-" + version + ".xml";
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::WriteOnly)
            || file.write(xml.data(), qint64(xml.size())) != qint64(xml.size())) {
            std::fprintf(stderr, "the benchmark's page could not be written\n");
            files.pages.clear();
            return nullptr;
        }
        files.pages[version] = path;
        files.bytes[version] = xml.size();
    }
    files.ours = folder + "ours.xml";
    files.peers = folder + "peers.xml";
    return &files;
}

// The layout of the page, read and validated, or null.
std::unique_ptr<CDocumentLayout> ReadPage(const std::string& path)
{
    CMsXmlDocLayoutReader reader(&Provider());
    return std::unique_ptr<CDocumentLayout>(reader.ReadDocLayout(path.c_str()));
}

// The PAGE schema of the version as libxml2 parses it, once.
xmlSchemaPtr Schema(const std::string& version)
{
    static std::map<std::string, xmlSchemaPtr> schemas;
    if (const auto found = schemas.find(version); found != schemas.end())
        return found->second;
    CXmlLibrary::Init();
    const CXmlLibrary::CSchemaFolderScope scope(
        QString::fromStdString(std::string(OSTREL_PROGRAM_DIR) + "/schema/" + version));
    xmlSchemaParserCtxtPtr context = xmlSchemaNewParserCtxt(SchemaFile(version).c_str());
    xmlSchemaPtr parsed = context ? xmlSchemaParse(context) : nullptr;
    xmlSchemaFreeParserCtxt(context);
    return schemas[version] = parsed;
}

// The file parsed by libxml2 (the file read into memory first: the loader of external entities
// that the layout library sets refuses every file outside a schema folder), or null.
xmlDocPtr Parse(const std::string& path, int options = PARSE_OPTIONS)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    return xmlReadMemory(bytes.constData(), int(bytes.size()), path.c_str(), nullptr, options);
}

bool Valid(xmlDocPtr document, const std::string& version = CURRENT)
{
    xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(Schema(version));
    const bool valid = context && xmlSchemaValidateDoc(context, document) == 0;
    xmlSchemaFreeValidCtxt(context);
    return valid;
}

void PageRead(benchmark::State& state, const char* version)
{
    const Files* files = MakeFiles();
    if (!files) {
        state.SkipWithError("no page");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<CDocumentLayout> layout = ReadPage(files->pages.at(version));
        if (!layout) {
            state.SkipWithError("not read");
            return;
        }
        benchmark::DoNotOptimize(layout.get());
    }
    state.counters["glyphs"] = GLYPHS;
}

void LibxmlRead(benchmark::State& state, const char* version)
{
    const Files* files = MakeFiles();
    if (!files || !Schema(version)) {
        state.SkipWithError("no page or schema");
        return;
    }
    for (auto _ : state) {
        xmlDocPtr document = Parse(files->pages.at(version));
        const bool valid = document && Valid(document, version);
        xmlFreeDoc(document);
        if (!valid) {
            state.SkipWithError("not valid");
            return;
        }
    }
}

void PageWrite(benchmark::State& state)
{
    const Files* files = MakeFiles();
    std::unique_ptr<CDocumentLayout> layout = files ? ReadPage(files->pages.at(CURRENT)) : nullptr;
    if (!layout) {
        state.SkipWithError("no page");
        return;
    }
    for (auto _ : state) {
        CMsXmlDocLayoutWriter writer(Provider().GetLatestValidator());
        if (!writer.WriteDocLayout(layout.get(), files->ours.c_str(), true)) {
            state.SkipWithError("not written");
            return;
        }
    }
}

void LibxmlWrite(benchmark::State& state)
{
    // The document our writer makes, white space included, so that both write the same bytes.
    const Files* files = MakeFiles();
    std::unique_ptr<CDocumentLayout> layout = files ? ReadPage(files->pages.at(CURRENT)) : nullptr;
    CMsXmlDocLayoutWriter writer(Provider().GetLatestValidator());
    xmlDocPtr document =
        layout && Schema(CURRENT) && writer.WriteDocLayout(layout.get(), files->peers.c_str(), true)
            ? Parse(files->peers, PARSE_OPTIONS & ~XML_PARSE_NOBLANKS)
            : nullptr;
    if (!document) {
        state.SkipWithError("no page or schema");
        return;
    }
    const QString target = QString::fromStdString(files->peers);
    for (auto _ : state) {
        xmlChar* text = nullptr;
        int length = 0;
        if (Valid(document))
            xmlDocDumpFormatMemoryEnc(document, &text, &length, "UTF-8", 0);
        const bool written =
            text && WriteFileReplacing(target, QByteArray(reinterpret_cast<char*>(text), length));
        xmlFree(text);
        if (!written) {
            state.SkipWithError("not written");
            break;
        }
    }
    xmlFreeDoc(document);
}

BENCHMARK_CAPTURE(PageRead, current, CURRENT)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK_CAPTURE(LibxmlRead, current, CURRENT)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK_CAPTURE(PageRead, converted, CONVERTED)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK_CAPTURE(LibxmlRead, converted, CONVERTED)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(PageWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(LibxmlWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The peak resident set of a process running arguments, in MB, or -1. The process is stopped
// as it exits to read its high-water mark: the kernel's figure for a finished child would also
// count this process, whose memory the child shared until it started the program.
double PeakMegabytes(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    double peak = -1;
    int status = 0;
    // Stopped at the start of the program.
    if (waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
        ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACEEXIT);
        ptrace(PTRACE_CONT, child, nullptr, nullptr);
        while (waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
            if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
                std::FILE* file =
                    std::fopen(("/proc/" + std::to_string(child) + "/status").c_str(), "r");
                char line[256];
                while (file && std::fgets(line, sizeof line, file))
                    if (std::strncmp(line, "VmHWM:", 6) == 0)
                        peak = std::atof(line + 6) / 1024.0;
                if (file)
                    std::fclose(file);
            }
            const int signal = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
            ptrace(PTRACE_CONT, child, nullptr, signal);
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return peak;
}

double MedianOfFive(const std::vector<std::string>& arguments)
{
    std::vector<double> peaks;
    for (int i = 0; i < 5; ++i)
        peaks.push_back(PeakMegabytes(arguments));
    std::sort(peaks.begin(), peaks.end());
    return peaks[2];
}

void PrintMemory(const Files& files)
{
    const std::string reader = std::string(OSTREL_PROGRAM_DIR) + "/layoutdump";
    std::printf("Peak memory reading the page of %d glyphs in a process of its own (medians of 5 "
                "processes), layoutdump ÷ xmllint --noout --schema:\n",
                GLYPHS);
    for (const char* version : {CURRENT, CONVERTED}) {
        const std::string& page = files.pages.at(version);
        const double ours = MedianOfFive({reader, page});
        const double peer =
            MedianOfFive({"xmllint", "--noout", "--schema", SchemaFile(version), page});
        std::printf("  %s (%.1f MB): %.1f MB ÷ %.1f MB: %.2f (aim: at most 1.5)\n", version,
                    double(files.bytes.at(version)) / 1e6, ours, peer,
                    ours > 0 && peer > 0 ? ours / peer : 0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    InitializeFairRun(argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintFairness();
    const auto ratio = [&reporter](const char* ours, const char* peer, const char* aim) {
        const double a = reporter.Time(std::string(ours) + "/real_time");
        const double b = reporter.Time(std::string(peer) + "/real_time");
        if (a > 0 && b > 0)
            std::printf("%s / %s: %.2f (aim: at most %s)\n", ours, peer, a / b, aim);
    };
    ratio("PageRead/current", "LibxmlRead/current", "1.3");
    ratio("PageRead/converted", "LibxmlRead/converted", "1.3");
    ratio("PageWrite", "LibxmlWrite", "1.5");
    if (const Files* files = MakeFiles())
        PrintMemory(*files);
    benchmark::Shutdown();
    return 0;
}

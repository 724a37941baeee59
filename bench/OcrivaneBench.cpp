// The time of a full recognition by the bridge program (regions, lines, words and glyphs with
// fitted outlines, written as PAGE XML) against the engine's own command-line program writing
// hOCR, on the same rendered page in the same run; main prints the ratio (target <= 1.05).
// Both programs run with one engine thread, and each run is timed by the processor time its
// process used (user and system), so that the figure does not follow the machine's load.

#include "RatioReporter.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <allheaders.h>
#include <arrayaccess.h>

#include <sys/resource.h>

#include <cstdio>
#include <random>

namespace {

constexpr int PAGE_WIDTH = 2480;
constexpr int PAGE_HEIGHT = 1750;

// A 300 dpi page of 24 lines of text in two paragraphs under a heading, written as a TIFF.
bool RenderPage(const QString& path)
{
    static const char* const vocabulary[] = {
        "the",      "of",      "and",     "to",       "in",      "harbour", "merchant",
        "voyage",   "island",  "letters", "winter",   "council", "printed", "between",
        "northern", "river",   "ledger",  "quietly",  "measure", "company", "written",
        "account",  "several", "gardens", "almanac",  "bridge",  "weather", "journey",
        "market",   "against", "history", "ordinary", "evening", "surveyor"};
    const int fontId = QFontDatabase::addApplicationFont(
        QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"));
    if (fontId < 0)
        return false;
    QImage page(PAGE_WIDTH, PAGE_HEIGHT, QImage::Format_Grayscale8);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.setPen(Qt::black);
        QFont font(QFontDatabase::applicationFontFamilies(fontId).value(0));
        font.setPixelSize(64);
        painter.setFont(font);
        painter.drawText(200, 180, QStringLiteral("Accounts of the Northern Harbour"));
        font.setPixelSize(40);
        painter.setFont(font);
        std::mt19937 random(25);
        std::uniform_int_distribution<int> pick(0, int(std::size(vocabulary)) - 1);
        int baseline = 300;
        for (int line = 0; line < 24; ++line) {
            if (line == 12)
                baseline += 40;
            QString text;
            while (text.size() < 90)
                text += QString::fromLatin1(vocabulary[pick(random)]) + u' ';
            painter.drawText(200, baseline, text.trimmed());
            baseline += 56;
        }
    }
    Pix* pix = pixCreate(PAGE_WIDTH, PAGE_HEIGHT, 1);
    for (int y = 0; y < PAGE_HEIGHT; ++y) {
        const uchar* source = page.constScanLine(y);
        l_uint32* row = pixGetData(pix) + std::ptrdiff_t(y) * pixGetWpl(pix);
        for (int x = 0; x < PAGE_WIDTH; ++x)
            if (source[x] < 128)
                SET_DATA_BIT(row, x);
    }
    const bool written = pixWrite(path.toUtf8().constData(), pix, IFF_TIFF_G4) == 0;
    pixDestroy(&pix);
    return written;
}

QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    return folder;
}

QString PagePath()
{
    static const QString path = [] {
        const QString file = QDir(Folder().path()).filePath(QStringLiteral("page.tif"));
        return RenderPage(file) ? file : QString();
    }();
    return path;
}

// The processor time, in seconds, of the children that have ended so far.
double ChildrenSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the program to its end and reports the processor time it took as the iteration's time.
void Run(benchmark::State& state, const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    const double before = ChildrenSeconds();
    process.start(program, arguments);
    const bool ran = process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit
                     && process.exitCode() == 0;
    state.SetIterationTime(ChildrenSeconds() - before);
    if (!ran)
        state.SkipWithError("the program failed");
}

void BM_Ocrivane(benchmark::State& state)
{
    const QString output = QDir(Folder().path()).filePath(QStringLiteral("page.xml"));
    for (auto _ : state)
        Run(state, QStringLiteral(OSTREL_PROGRAM_DIR "/ocrivane"),
            {"-inp-img", PagePath(), "-out-xml", output, "-rec-mode", "ocr-glyphs",
             "-tessPageSegMode", "AUTO"});
}
BENCHMARK(BM_Ocrivane)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_EngineHocr(benchmark::State& state)
{
    const QString output = QDir(Folder().path()).filePath(QStringLiteral("page"));
    for (auto _ : state)
        Run(state, QStringLiteral("tesseract"), {PagePath(), output, "hocr"});
}
BENCHMARK(BM_EngineHocr)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // The page is rendered without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (PagePath().isEmpty()) {
        std::fprintf(stderr, "The benchmark page could not be rendered.\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string ours = "BM_Ocrivane/iterations:5/manual_time";
    const std::string peer = "BM_EngineHocr/iterations:5/manual_time";
    if (reporter.times.count(ours) != 0 && reporter.times.count(peer) != 0)
        std::printf("ocrivane / tesseract hocr = %.3f (target <= 1.05)\n",
                    reporter.times[ours] / reporter.times[peer]);
    benchmark::Shutdown();
    return 0;
}

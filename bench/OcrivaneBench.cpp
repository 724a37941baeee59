// The bridge program against the engine's own command-line program, both run as whole processes
// on the same five rendered pages of different sizes (a small test page, a letter page, a table
// page, a dense two-column page and a newspaper page). The same work on both sides: the bridge
// recognises down to glyphs and writes PAGE XML (regions, lines, words and glyphs with their
// outlines and text); the engine's program writes hOCR with a box for every character (blocks,
// paragraphs, lines, words and characters with their boxes and text). Both run with one engine
// thread (OMP_THREAD_LIMIT=1), in two settings: page segmentation mode 3 on both (automatic, no
// orientation pass: the bridge's -tessPageSegMode AUTO, the engine's program's default), and the
// bridge's defaults (AUTO_OSD, automatic with orientation and script detection) against the
// engine's program with the same mode 1. The runs are interleaved, page by page and round by
// round with the order of the two programs swapped every round, and each figure is the median of
// five. The start-up row times the usage print alone, median of 21 interleaved pairs. The load is
// printed before and after. Wall time follows the machine's load; processor time (user and
// system) of each process less so. Where the wall time goes beyond the processor time is printed
// for each side: the time off the processor, the waits (the process giving the processor up, for
// a file or a flush) and the preemptions (the processor taken for another process). Both
// programs run on the one processor the benchmark starts on (`taskset -c N` chooses it): the
// same run took 1.7 s on one processor of the shared machine and 2.3 s on another, on either
// side, so that a median of five runs spread over the processors could differ by a third for
// the same work. Targets:
// start-up under 0.08 s, pages within 1.10 times the engine's program, within 1.05 times from 2
// megapixels on, wall and processor time alike.

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "support/MeasuredRun.h"

#include <allheaders.h>
#include <arrayaccess.h>

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int ROUNDS = 5;
// Starting alone takes a fraction of a second and varies more with the load.
constexpr int STARTUP_ROUNDS = 21;

struct PageSpec
{
    const char* name;
    int width;
    int height;
    int columns;
    int fontPixels;
    bool table;
    bool photo;
};

const PageSpec kPages[] = {
    {"test page", 640, 480, 1, 22, false, false},
    {"letter page", 1275, 1650, 1, 25, false, false},
    {"table page", 1700, 2200, 1, 30, true, false},
    {"two-column page", 2528, 3300, 2, 36, false, false},
    {"newspaper page", 3400, 4400, 4, 30, false, true},
};

const char* const kVocabulary[] = {
    "the",     "of",       "and",     "to",       "in",      "harbour", "merchant", "voyage",
    "island",  "letters",  "winter",  "council",  "printed", "between", "northern", "river",
    "ledger",  "quietly",  "measure", "company",  "written", "account", "several",  "gardens",
    "almanac", "bridge",   "weather", "journey",  "market",  "against", "history",  "ordinary",
    "evening", "surveyor", "energy",  "particle", "field",   "motion",  "velocity", "charge"};

// Random words until the text is as wide as the width in the painter's font.
QString LineOfWords(const QFontMetrics& metrics, int width, std::mt19937& random)
{
    std::uniform_int_distribution<int> pick(0, int(std::size(kVocabulary)) - 1);
    QString text;
    for (;;) {
        const QString next = text + QString::fromLatin1(kVocabulary[pick(random)]) + u' ';
        if (metrics.horizontalAdvance(next.trimmed()) > width)
            return text.trimmed();
        text = next;
    }
}

// Paragraphs of text in a column box, a blank line between paragraphs of eight lines.
void DrawColumn(QPainter& painter, const QRect& box, std::mt19937& random)
{
    const QFontMetrics metrics = painter.fontMetrics();
    const int step = metrics.height() * 13 / 10;
    int line = 0;
    for (int baseline = box.top() + metrics.ascent(); baseline + metrics.descent() < box.bottom();
         baseline += step) {
        if (++line % 9 == 0)
            continue;
        painter.drawText(box.left(), baseline, LineOfWords(metrics, box.width(), random));
    }
}

void DrawTable(QPainter& painter, const QRect& box, std::mt19937& random)
{
    constexpr int columns = 5;
    constexpr int rows = 12;
    const int rowHeight = box.height() / rows;
    const int columnWidth = box.width() / columns;
    painter.save();
    painter.setPen(QPen(Qt::black, 4));
    for (int row = 0; row <= rows; ++row)
        painter.drawLine(box.left(), box.top() + row * rowHeight,
                         box.left() + columns * columnWidth, box.top() + row * rowHeight);
    for (int column = 0; column <= columns; ++column)
        painter.drawLine(box.left() + column * columnWidth, box.top(),
                         box.left() + column * columnWidth, box.top() + rows * rowHeight);
    painter.restore();
    std::uniform_int_distribution<int> number(10, 99999);
    std::uniform_int_distribution<int> pick(0, int(std::size(kVocabulary)) - 1);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const QString cell = column == 0 ? QString::fromLatin1(kVocabulary[pick(random)])
                                             : QString::number(number(random));
            painter.drawText(box.left() + column * columnWidth + 20,
                             box.top() + row * rowHeight + rowHeight * 2 / 3, cell);
        }
}

// A photograph stand-in: a halftone of dots whose size follows a gradient.
void DrawPhoto(QPainter& painter, const QRect& box)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int y = box.top(); y < box.bottom(); y += 12)
        for (int x = box.left(); x < box.right(); x += 12) {
            const int radius =
                1 + 5 * (x - box.left() + y - box.top()) / (box.width() + box.height());
            painter.drawEllipse(QPoint(x, y), radius, radius);
        }
    painter.restore();
}

// Renders the page as a one-bit G4 TIFF, as scans arrive for ground truth.
bool RenderPage(const PageSpec& spec, const QString& family, const QString& path)
{
    QImage page(spec.width, spec.height, QImage::Format_Grayscale8);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.setPen(Qt::black);
        std::mt19937 random(unsigned(spec.width));
        const int margin = spec.width / 12;
        QFont font(family);
        font.setPixelSize(spec.fontPixels * 2);
        painter.setFont(font);
        int top = margin + painter.fontMetrics().height();
        painter.drawText(margin, top, QStringLiteral("Accounts of the Northern Harbour"));
        top += painter.fontMetrics().height();
        font.setPixelSize(spec.fontPixels);
        painter.setFont(font);
        const int gutter = spec.fontPixels * 2;
        const int columnWidth =
            (spec.width - 2 * margin - (spec.columns - 1) * gutter) / spec.columns;
        const int bottom = spec.height - margin;
        if (spec.table) {
            DrawColumn(painter, QRect(margin, top, columnWidth, spec.height / 5), random);
            const QRect table(margin, top + spec.height / 5 + gutter, columnWidth,
                              spec.height * 2 / 5);
            DrawTable(painter, table, random);
            DrawColumn(painter,
                       QRect(margin, table.bottom() + gutter, columnWidth,
                             bottom - table.bottom() - gutter),
                       random);
        } else {
            for (int column = 0; column < spec.columns; ++column) {
                const int left = margin + column * (columnWidth + gutter);
                int columnTop = top;
                if (spec.photo && column < 2) {
                    const QRect photo(left, top, columnWidth, spec.height / 4);
                    if (column == 0)
                        DrawPhoto(painter, photo.adjusted(0, 0, columnWidth + gutter, 0));
                    columnTop = photo.bottom() + gutter;
                }
                DrawColumn(painter, QRect(left, columnTop, columnWidth, bottom - columnTop),
                           random);
            }
        }
    }
    Pix* pix = pixCreate(spec.width, spec.height, 1);
    if (pix == nullptr)
        return false;
    for (int y = 0; y < spec.height; ++y) {
        const uchar* source = page.constScanLine(y);
        l_uint32* row = pixGetData(pix) + std::ptrdiff_t(y) * pixGetWpl(pix);
        for (int x = 0; x < spec.width; ++x)
            if (source[x] < 128)
                SET_DATA_BIT(row, x);
    }
    const bool written = pixWrite(path.toUtf8().constData(), pix, IFF_TIFF_G4) == 0;
    pixDestroy(&pix);
    return written;
}

double Load()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Row
{
    std::string name;
    std::string size;
    std::vector<double> oursWall, oursProcessor, peerWall, peerProcessor;
    std::vector<double> oursOff, peerOff, oursWaits, peerWaits, oursPreemptions, peerPreemptions;
    double megapixels = 0;
};

void PrintRow(const Row& row)
{
    const double oursWall = Median(row.oursWall);
    const double peerWall = Median(row.peerWall);
    const double oursProcessor = Median(row.oursProcessor);
    const double peerProcessor = Median(row.peerProcessor);
    const double wall = oursWall / peerWall;
    const double processor = oursProcessor / peerProcessor;
    // The start-up row's goal is its time, the pages' their ratios.
    const double target = row.megapixels >= 2.0 ? 1.05 : 1.10;
    const bool met = row.megapixels == 0 ? oursWall < 0.08 : wall <= target && processor <= target;
    std::printf("| %-16s | %-11s | %8.3f | %8.3f | %5.2f | %8.3f | %8.3f | %5.2f | %5.3f %5.3f | "
                "%4.0f %4.0f | %4.0f %4.0f | %-7s |\n",
                row.name.c_str(), row.size.c_str(), oursWall, peerWall, wall, oursProcessor,
                peerProcessor, processor, Median(row.oursOff), Median(row.peerOff),
                Median(row.oursWaits), Median(row.peerWaits), Median(row.oursPreemptions),
                Median(row.peerPreemptions), met ? "met" : "NOT MET");
}

void PrintTable(const char* title, const Row* startUp, const std::vector<Row>& rows)
{
    std::printf("\n%s\n\n", title);
    std::printf("| %-16s | %-11s | %8s | %8s | %5s | %8s | %8s | %5s | %-11s | %-9s | %-9s | %-7s "
                "|\n",
                "page", "pixels", "ocr wall", "tes wall", "ratio", "ocr cpu", "tes cpu", "ratio",
                "off cpu o t", "waits o t", "preempt", "target");
    std::printf("|------------------|-------------|----------|----------|-------|----------|----"
                "------|-------|-------------|-----------|-----------|---------|\n");
    if (startUp)
        PrintRow(*startUp);
    for (const Row& row : rows)
        PrintRow(row);
}

} // namespace

int main(int argc, char** argv)
{
    // The children take this process's processor set.
    const int processor = sched_getcpu();
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    if (processor < 0 || sched_setaffinity(0, sizeof one, &one) != 0) {
        std::fprintf(stderr, "The benchmark cannot keep its programs on one processor.\n");
        return 1;
    }
    // The page is rendered without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int fontId = QFontDatabase::addApplicationFont(
        QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"));
    QTemporaryDir folder;
    if (fontId < 0 || !folder.isValid()) {
        std::fprintf(stderr, "The benchmark pages cannot be rendered.\n");
        return 1;
    }
    const QString family = QFontDatabase::applicationFontFamilies(fontId).value(0);
    const std::string ocrivane = OSTREL_PROGRAM_DIR "/ocrivane";
    const std::string outputXml = QDir(folder.path()).filePath("page.xml").toStdString();
    const std::string outputBase = QDir(folder.path()).filePath("page").toStdString();

    std::vector<Row> rows;
    std::vector<std::string> paths;
    for (const PageSpec& spec : kPages) {
        const QString path = QDir(folder.path()).filePath(QString::fromLatin1(spec.name) + ".tif");
        if (!RenderPage(spec, family, path)) {
            std::fprintf(stderr, "The page \"%s\" cannot be rendered.\n", spec.name);
            return 1;
        }
        paths.push_back(path.toStdString());
        Row row;
        row.name = spec.name;
        row.size = std::to_string(spec.width) + "x" + std::to_string(spec.height);
        row.megapixels = double(spec.width) * spec.height / 1e6;
        rows.push_back(row);
    }
    std::vector<Row> defaultRows = rows;
    Row startUp;
    startUp.name = "start-up (usage)";
    startUp.size = "-";

    const double loadBefore = Load();
    const auto both = [&](Row& row, const std::vector<std::string>& ours,
                          const std::vector<std::string>& peer, bool checkExit, bool oursFirst) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool runOurs = (turn == 0) == oursFirst;
            const TestSupport::MeasuredRun timing = TestSupport::RunMeasured(runOurs ? ours : peer);
            if (checkExit && timing.exitCode != 0) {
                std::fprintf(stderr, "%s failed on the %s (exit %d).\n",
                             runOurs ? "ocrivane" : "tesseract", row.name.c_str(), timing.exitCode);
                std::exit(1);
            }
            (runOurs ? row.oursWall : row.peerWall).push_back(timing.wallSeconds);
            (runOurs ? row.oursProcessor : row.peerProcessor).push_back(timing.processorSeconds);
            (runOurs ? row.oursOff : row.peerOff)
                .push_back(timing.wallSeconds - timing.processorSeconds);
            (runOurs ? row.oursWaits : row.peerWaits).push_back(double(timing.waits));
            (runOurs ? row.oursPreemptions : row.peerPreemptions)
                .push_back(double(timing.preemptions));
        }
    };
    // The peer writes hOCR with every character's box, as the bridge writes every glyph.
    const auto peer = [&](std::size_t page, const char* mode) {
        return std::vector<std::string>{"tesseract", paths[page], outputBase,          "--psm",
                                        mode,        "-c",        "hocr_char_boxes=1", "hocr"};
    };
    for (int round = 0; round < STARTUP_ROUNDS; ++round)
        both(startUp, {ocrivane}, {"tesseract"}, false, round % 2 == 0);
    for (int round = 0; round < ROUNDS; ++round) {
        for (std::size_t page = 0; page < rows.size(); ++page) {
            both(rows[page],
                 {ocrivane, "-inp-img", paths[page], "-out-xml", outputXml, "-rec-mode",
                  "ocr-glyphs", "-tessPageSegMode", "AUTO"},
                 peer(page, "3"), true, round % 2 == 0);
            both(defaultRows[page],
                 {ocrivane, "-inp-img", paths[page], "-out-xml", outputXml, "-rec-mode",
                  "ocr-glyphs"},
                 peer(page, "1"), true, round % 2 == 1);
        }
        std::fprintf(stderr, "round %d of %d done\n", round + 1, ROUNDS);
    }

    std::printf("OMP_THREAD_LIMIT=1; both programs on processor %d; medians of %d interleaved "
                "runs (start-up %d), seconds; load %.2f before, %.2f after; off cpu: wall less "
                "processor time (ours, the peer's), "
                "waits: the process gave up the processor, preempt: it was taken from it\n",
                processor, ROUNDS, STARTUP_ROUNDS, loadBefore, Load());
    PrintTable("ocrivane -rec-mode ocr-glyphs -tessPageSegMode AUTO  vs  tesseract IMG OUT --psm "
               "3 -c hocr_char_boxes=1 hocr",
               &startUp, rows);
    PrintTable("defaults: ocrivane -rec-mode ocr-glyphs (AUTO_OSD)  vs  tesseract IMG OUT --psm 1 "
               "-c hocr_char_boxes=1 hocr",
               nullptr, defaultRows);
    std::printf("\ntargets: start-up < 0.08 s; ratio <= 1.10, and <= 1.05 from 2 megapixels on, "
                "wall and processor time\n");
    return 0;
}

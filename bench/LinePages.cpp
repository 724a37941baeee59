/*
 * Builds the benchmark's test pages in two ways: drawing them from a seed, or loading them from
 * the corpus. Drawn pages record what they contain as they are painted (line count and column
 * boxes for print, line boxes for handwriting), while corpus handwriting takes its line boxes from
 * an XML file. AddScanMarks runs after a page is drawn and dirties its pixels in place. The
 * readers return false after printing a note, so a caller can leave that page out. Pixels end up
 * as one 8-bit channel, and nothing is shared between pages except the registered font.
 */
#include "bench/LinePages.h"

#include "analysis/Binarize.h"
#include "analysis/SauvolaBinarize.h"
#include "bench/Corpus.h"
#include "bench/CursiveWriting.h"
#include "foundation/UniString.h"
#include "imaging/ImageFiles.h"
#include "imaging/OpenCvImage.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QXmlStreamReader>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>

namespace LinePages {

namespace {

// At 300 dpi this is 8.5 by 11 inches.
constexpr int PAGE_WIDTH = 2550;
constexpr int PAGE_HEIGHT = 3300;
constexpr int MARGIN = 150;

const char* const FEYN = "feyn.tif";
const char* const HANDWRITTEN_IMAGE = "handwritten-0074/170025120000003,0074.jpg";
const char* const HANDWRITTEN_TRUTH = "handwritten-0074/170025120000003,0074.xml";

// Grey pixels to 0 and 255 at the middle grey.
cv::Mat Threshold(const cv::Mat& grey)
{
    // The result gets its own buffer, so the input may wrap memory that is about to go away. A
    // value of 127 turns black, 128 white.
    cv::Mat bits;
    cv::threshold(grey, bits, 127, 255, cv::THRESH_BINARY);
    return bits;
}

} // namespace

CPage RenderPrinted(const std::string& name, const CLayoutSpec& spec, unsigned seed)
{
    static const char* const vocabulary[] = {
        "the",      "of",      "and",     "to",       "in",      "harbour",  "merchant",
        "voyage",   "island",  "letters", "winter",   "council", "printed",  "between",
        "northern", "river",   "ledger",  "quietly",  "measure", "company",  "written",
        "account",  "several", "gardens", "almanac",  "bridge",  "weather",  "journey",
        "market",   "against", "history", "ordinary", "evening", "surveyor", "a",
        "was",      "which",   "with",    "for",      "from",    "their",    "that"};
    // Static, so the font is registered with Qt once per process however many pages are rendered.
    static const int fontId = QFontDatabase::addApplicationFont(
        QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"));
    CPage page;
    page.name = name;
    QImage image(PAGE_WIDTH, PAGE_HEIGHT, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    QFont font(QFontDatabase::applicationFontFamilies(fontId).value(0));
    font.setPixelSize(spec.pixelSize);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    // The seed fixes the word sequence for a given standard library; the distribution's algorithm
    // is not the same in every library.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pick(0, int(std::size(vocabulary)) - 1);
    // Two columns with a gap of 100 give (2550 - 300 - 100) / 2 = 1075 pixels each; the second
    // starts at 1325 and ends at the right margin, 2400.
    const int width = (PAGE_WIDTH - 2 * MARGIN - (spec.columns - 1) * spec.gap) / spec.columns;
    for (int column = 0; column < spec.columns; ++column) {
        const int left = MARGIN + column * (width + spec.gap);
        // Top and bottom start inverted so that the first line's ink sets them. The left side
        // starts at the column's edge, because the first line is indented and would not reach it.
        CBox box{left, PAGE_HEIGHT, left, 0};
        int inParagraph = 0;
        // With 38-pixel type and a pitch of 46, baselines run from 188 to 3132, which is 65 lines
        // a column.
        for (int baseline = MARGIN + spec.pixelSize + column * spec.offset;
             baseline < PAGE_HEIGHT - MARGIN; baseline += spec.pitch) {
            const int indent = inParagraph == 0 ? 3 * spec.pixelSize : 0;
            // Paragraphs have nine lines, counted 0 to 8; the first is indented and the last gets
            // at most half the width.
            const bool last = inParagraph == 8;
            const int room = (last ? width / 2 : width) - indent;
            QStringList words;
            for (;;) {
                const QString word = QString::fromLatin1(vocabulary[pick(random)]);
                // The word that does not fit is dropped, not carried to the next line, yet it has
                // used up a random draw. A change in font metrics therefore changes all the text
                // that follows.
                if (metrics.horizontalAdvance((words + QStringList{word}).join(u' ')) > room)
                    break;
                words << word;
            }
            const QString text = words.join(u' ');
            // Justified: the room left over widens the spaces, except on a paragraph's last line.
            const int spare = last || words.size() < 2 ? 0 : room - metrics.horizontalAdvance(text);
            int x = left + indent;
            for (int i = 0; i < words.size(); ++i) {
                painter.drawText(x, baseline, words[i]);
                x += metrics.horizontalAdvance(words[i] + u' ')
                     + (i + 1 < words.size() ? spare / int(words.size() - 1) : 0);
            }
            // The metrics give a box relative to the text's origin on the baseline, hence the
            // shift. The full spare is added on the right, so the box can exceed the ink by the
            // few pixels lost in rounding.
            QRect ink = metrics.boundingRect(text).translated(left + indent, baseline);
            ink.setRight(ink.right() + spare);
            box = Unite(box, CBox{ink.left(), ink.top(), ink.right(), ink.bottom()});
            ++page.printedLines;
            inParagraph = last ? 0 : inParagraph + 1;
        }
        page.columns.push_back(box);
    }
    painter.end();
    // This matrix only borrows the image's memory. QImage pads rows to a multiple of 4 bytes (2550
    // becomes 2552), so the row step has to be passed.
    const cv::Mat grey(PAGE_HEIGHT, PAGE_WIDTH, CV_8UC1, image.bits(),
                       std::size_t(image.bytesPerLine()));
    page.pixels = Threshold(grey);
    return page;
}

CPage RenderHandwriting(const std::string& name, unsigned seed)
{
    CPage page;
    page.name = name;
    page.pixels = cv::Mat(PAGE_HEIGHT, PAGE_WIDTH, CV_8UC1, cv::Scalar(255));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> jitter(-40, 40);
    constexpr int X_HEIGHT = 26;
    constexpr int PITCH = 96;
    // Baselines run from 420 to 3012, giving 28 lines whose ends each shift by up to 40 pixels.
    for (int baseline = 420; baseline < PAGE_HEIGHT - 250; baseline += PITCH) {
        const CBox box = WriteLine(page.pixels, 330 + jitter(random),
                                   PAGE_WIDTH - 330 + jitter(random), baseline, X_HEIGHT, random);
        // An inverted box means that the line left no ink, so it must not count as truth.
        if (box.x2 >= box.x1)
            page.truth.push_back(box);
    }
    return page;
}

void AddScanMarks(CPage& page, bool facingPage, unsigned seed)
{
    cv::Mat& pixels = page.pixels;
    // Finds the first row that is not wholly white. This has to come before any mark is drawn, as
    // the dark edge starts at row 0.
    int firstInk = 0;
    while (firstInk < pixels.rows && cv::countNonZero(pixels.row(firstInk)) == pixels.cols)
        ++firstInk;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Both ends are included: pick(2, 5) is 2 plus 0 to 3, since unit stays below 1.
    const auto pick = [&](int low, int high) { return low + int(unit(random) * (high - low + 1)); };
    // The edge: pieces of a dark band, broken where the scanner's light caught it.
    const int edge = pixels.cols - 70;
    for (int y = 0; y < pixels.rows;) {
        const int height = pick(2, 130);
        const int x = edge + pick(-4, 4);
        // OpenCV fills both corner points, hence the - 1 for a piece of the picked size. The
        // specks below omit it, so offsets of 0 to 2 give 1 to 3 pixels.
        cv::rectangle(pixels, cv::Point(x, y), cv::Point(x + pick(1, 12) - 1, y + height - 1),
                      cv::Scalar(0), cv::FILLED);
        y += height + pick(1, 6);
    }
    // Specks over the whole page, and a few blots.
    for (int i = 0; i < 2500; ++i) {
        const int x = pick(0, pixels.cols - 4);
        const int y = pick(0, pixels.rows - 4);
        cv::rectangle(pixels, cv::Point(x, y), cv::Point(x + pick(0, 2), y + pick(0, 2)),
                      cv::Scalar(0), cv::FILLED);
    }
    for (int i = 0; i < 40; ++i)
        cv::circle(pixels, cv::Point(pick(0, pixels.cols - 1), pick(0, pixels.rows - 1)),
                   pick(2, 5), cv::Scalar(0), cv::FILLED);
    // A stamp in the top margin: a ring round short strokes.
    const int radius = std::min(95, (firstInk - 20) / 2);
    const cv::Point centre(pixels.cols - 420, firstInk / 2);
    cv::circle(pixels, centre, radius, cv::Scalar(0), 4);
    for (int i = 0; i < 14; ++i) {
        const double angle = 2 * PI * i / 14;
        const cv::Point a(centre.x + int(0.75 * radius * std::cos(angle)),
                          centre.y + int(0.75 * radius * std::sin(angle)));
        // The inner end is turned by 0.2 radians against the outer one, so the strokes slant
        // instead of pointing at the centre.
        const cv::Point b(centre.x + int(0.5 * radius * std::cos(angle + 0.2)),
                          centre.y + int(0.5 * radius * std::sin(angle + 0.2)));
        cv::line(pixels, a, b, cv::Scalar(0), 3);
    }
    if (facingPage) {
        // The facing page's lines, cut by the left margin, and its dark gutter.
        for (int y = 300; y < pixels.rows - 200; y += 96)
            WriteLine(pixels, -600, 70, y + pick(-20, 20), 26, random);
        for (int y = 0; y < pixels.rows;) {
            const int height = pick(20, 300);
            cv::rectangle(pixels, cv::Point(92, y), cv::Point(92 + pick(3, 10), y + height - 1),
                          cv::Scalar(0), cv::FILLED);
            y += height + pick(1, 10);
        }
    }
    // Without columns the benchmark treats the page as one region. The truth and the printed line
    // count stay, as the marks add no text of the page's own.
    page.columns.clear();
}

bool ReadFeyn(CPage& page)
{
    const std::string path = CorpusFile(FEYN);
    if (path.empty()) {
        std::printf("%s\n", MissingCorpusFileNote(FEYN).c_str());
        return false;
    }
    std::string reason;
    std::unique_ptr<Ostrel::COpenCvImage> image(
        Ostrel::LoadOpenCvImage(Ostrel::CUniString(path), 1, &reason));
    if (image == nullptr || image->GetMat().type() != CV_8UC1) {
        std::printf("Note: %s could not be read as a bi-level page (%s); it is skipped.\n",
                    path.c_str(), reason.c_str());
        return false;
    }
    page.name = FEYN;
    // The page keeps its own copy, because the loaded image is destroyed on return.
    page.pixels = image->GetMat().clone();
    return true;
}

bool ReadTruthLines(const std::string& path, std::vector<CBox>& truth)
{
    // The reader resolves no entities and loads no document type.
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::printf("Note: %s could not be read; the page is skipped.\n", path.c_str());
        return false;
    }
    QXmlStreamReader xml(&file);
    // True from a TextLine's start until its first Coords; clearing it there keeps word outlines
    // from being taken for lines.
    bool inLine = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"TextLine")
            inLine = true;
        else if (xml.isEndElement() && xml.name() == u"TextLine")
            inLine = false;
        else if (inLine && xml.isStartElement() && xml.name() == u"Coords") {
            // Starts inverted so that the first point sets all sides. Without points, the width
            // test below sees -1 - INT32_MAX, which still fits an int and is negative, so the box
            // is dropped.
            CBox box{INT32_MAX, INT32_MAX, -1, -1};
            for (const QString& point : xml.attributes()
                                            .value(QStringLiteral("points"))
                                            .toString()
                                            .split(u' ', Qt::SkipEmptyParts)) {
                const int x = point.section(u',', 0, 0).toInt();
                const int y = point.section(u',', 1, 1).toInt();
                box = Unite(box, CBox{x, y, x, y});
            }
            // A placeholder line of a pixel or two holds no text.
            if (box.x2 - box.x1 >= 2 && box.y2 - box.y1 >= 2)
                truth.push_back(box);
            // The line's own outline comes first; those of its words follow.
            inLine = false;
        }
    }
    // A parse error also ends the loop, and boxes appended before it remain in truth. The
    // emptiness test looks at the whole vector, so it speaks for this file only if the caller
    // passed an empty one.
    if (xml.hasError() || truth.empty()) {
        std::printf("Note: %s holds no readable text lines; the page is skipped.\n", path.c_str());
        return false;
    }
    return true;
}

bool ReadHandwritten(CPage& page, bool sauvola)
{
    const std::string imagePath = CorpusFile(HANDWRITTEN_IMAGE);
    const std::string truthPath = CorpusFile(HANDWRITTEN_TRUTH);
    if (imagePath.empty() || truthPath.empty()) {
        std::printf("%s\n", MissingCorpusFileNote(HANDWRITTEN_IMAGE).c_str());
        return false;
    }
    std::string reason;
    std::unique_ptr<Ostrel::COpenCvImage> grey(
        Ostrel::LoadOpenCvImage(Ostrel::CUniString(imagePath), 1, &reason));
    std::unique_ptr<Ostrel::COpenCvImage> bits;
    if (grey != nullptr)
        bits.reset(sauvola ? Ostrel::SauvolaBinarize(grey.get(), nullptr, 0.3, 40)
                           : Ostrel::OtsuBinarize(grey.get()));
    // Covers both a failed load, which leaves bits null, and a failed binarisation.
    if (bits == nullptr || bits->GetMat().type() != CV_8UC1) {
        std::printf("Note: %s could not be read and binarised (%s); it is skipped.\n",
                    imagePath.c_str(), reason.c_str());
        return false;
    }
    // No message here, as ReadTruthLines has printed its own.
    if (!ReadTruthLines(truthPath, page.truth))
        return false;
    // The method is part of the name because the benchmark stores results and looks pages up by
    // name; the two variants must differ.
    page.name = std::string("handwritten-0074, ") + (sauvola ? "Sauvola" : "Otsu");
    page.pixels = bits->GetMat().clone();
    return true;
}

} // namespace LinePages

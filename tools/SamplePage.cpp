// samplepage: renders the sample page that the editor opens without a file: a colour page image
// (dark text on tinted paper), its black-and-white twin and the PAGE file describing its regions,
// text lines and words. Usage: samplepage <folder>; writes page.png, pageb.png and page.xml.
// Each file is replaced whole or not at all; the exit code is 0 when all three were written, 1
// when one was not (its name and the reason on the standard error stream) and 2 for a wrong
// command line. When memory runs out (in the program or the image library) the run ends with
// exit code 1 and "samplepage: there is not enough memory to render the page" on the standard
// error stream, after the files written before, if any.

#include "imaging/ImageMemoryFailure.h"
#include "imaging/ImageThreads.h"
#include "platform/FileNameBytes.h"
#include "platform/FileReplacement.h"
#include "platform/StartUpRoom.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Before the libraries' initialisers (platform/StartUpRoom.h). Measured, their start-up takes
// about 5.2 MB beyond the address space mapped then; with less, an initialiser of the image
// library throws std::bad_alloc where nothing can catch it.
constexpr std::uint64_t START_UP_ROOM = std::uint64_t(6) << 20;

OSTREL_REFUSE_START_UP_WITHOUT_ROOM(START_UP_ROOM,
                                    "samplepage: there is not enough memory to render the page\n",
                                    1);

constexpr int WIDTH = 1240;
constexpr int HEIGHT = 1754;
constexpr int FONT = cv::FONT_HERSHEY_SIMPLEX;

std::string Points(int x1, int y1, int x2, int y2)
{
    std::ostringstream text;
    text << x1 << ',' << y1 << ' ' << x2 << ',' << y1 << ' ' << x2 << ',' << y2 << ' ' << x1 << ','
         << y2;
    return text.str();
}

std::string Coords(int x1, int y1, int x2, int y2)
{
    return "<Coords points=\"" + Points(x1, y1, x2, y2) + "\"/>";
}

struct Block
{
    const char* id;
    double scale;
    int thickness;
    std::vector<std::string> lines;
};

// Draws one block of lines from top y; returns its region element and moves y below it.
std::string DrawBlock(cv::Mat& page, const Block& block, int& y, int& lineNumber, int& wordNumber)
{
    const int left = 120;
    std::ostringstream lines;
    int right = left;
    const int top = y;
    for (const std::string& line : block.lines) {
        int baseline = 0;
        const cv::Size lineSize =
            cv::getTextSize(line, FONT, block.scale, block.thickness, &baseline);
        const int lineTop = y;
        const int lineBottom = y + lineSize.height + baseline;
        cv::putText(page, line, {left, y + lineSize.height}, FONT, block.scale,
                    cv::Scalar(40, 30, 25), block.thickness, cv::LINE_AA);
        std::ostringstream words;
        std::size_t from = 0;
        std::istringstream split(line);
        std::string word;
        while (split >> word) {
            // Measured from the line's start, so that the boxes follow the drawn line exactly.
            const std::size_t at = line.find(word, from);
            from = at + word.size();
            const int x1 = left
                           + (at ? cv::getTextSize(line.substr(0, at), FONT, block.scale,
                                                   block.thickness, &baseline)
                                       .width
                                 : 0);
            const int x2 = left
                           + cv::getTextSize(line.substr(0, from), FONT, block.scale,
                                             block.thickness, &baseline)
                                 .width;
            words << "<Word id=\"w" << ++wordNumber << "\">" << Coords(x1, lineTop, x2, lineBottom)
                  << "<TextEquiv><Unicode>" << word << "</Unicode></TextEquiv></Word>";
        }
        right = std::max(right, left + lineSize.width);
        lines << "<TextLine id=\"l" << ++lineNumber << "\">"
              << Coords(left, lineTop, left + lineSize.width, lineBottom) << words.str()
              << "<TextEquiv><Unicode>" << line << "</Unicode></TextEquiv></TextLine>";
        y = lineBottom + static_cast<int>(18 * block.scale);
    }
    std::ostringstream region;
    region << "<TextRegion id=\"" << block.id << "\">"
           << Coords(left - 10, top - 10, right + 10, y - 5) << lines.str() << "</TextRegion>";
    y += 40;
    return region.str();
}

// The image as a PNG file. Encoding 8-bit images into memory fails for want of memory alone: the
// encoder's failure, which the image library may turn into an assertion, is std::bad_alloc.
std::vector<uchar> Png(const cv::Mat& image)
{
    std::vector<uchar> bytes;
    try {
        if (cv::imencode(".png", image, bytes))
            return bytes;
    } catch (const cv::Exception&) {
    }
    throw std::bad_alloc();
}

// Renders the page and writes its files into folder; the exit code.
int Render(const std::string& folder)
{
    cv::Mat page(HEIGHT, WIDTH, CV_8UC3, cv::Scalar(222, 238, 246));
    const std::vector<Block> blocks = {
        {"r1", 1.6, 3, {"A Sample Page"}},
        {"r2",
         0.9,
         2,
         {"This page was drawn by the project itself, so that the",
          "editor has something to show when it starts",
          "without a file. Each line and each word below has its",
          "own outline in the layout file beside it."}},
        {"r3",
         0.9,
         2,
         {"Press F6 for the regions, F7 for the text lines, F8 for",
          "the words and F3 for the image alone. The keypad",
          "plus and minus keys zoom, and so does the wheel", "while the Ctrl key is held down."}},
    };
    std::ostringstream regions;
    int y = 140;
    int lineNumber = 0;
    int wordNumber = 0;
    for (const Block& block : blocks)
        regions << DrawBlock(page, block, y, lineNumber, wordNumber);
    const int figureTop = y;
    const int figureBottom = std::min(HEIGHT - 140, y + 520);
    cv::rectangle(page, {120, figureTop}, {WIDTH - 120, figureBottom}, cv::Scalar(150, 90, 40),
                  cv::FILLED);
    cv::circle(page, {WIDTH / 2, (figureTop + figureBottom) / 2}, 180, cv::Scalar(60, 170, 230),
               cv::FILLED);
    regions << "<ImageRegion id=\"r4\">" << Coords(120, figureTop, WIDTH - 120, figureBottom)
            << "</ImageRegion>";

    cv::Mat grey;
    cv::Mat bilevel;
    cv::cvtColor(page, grey, cv::COLOR_BGR2GRAY);
    cv::threshold(grey, bilevel, 160, 255, cv::THRESH_BINARY);
    // Every file is made before the first is written: a page that cannot be encoded replaces
    // none of them.
    const std::vector<uchar> colour = Png(page);
    const std::vector<uchar> blackAndWhite = Png(bilevel);
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<PcGts xmlns=\"http://schema.quillora.org/PAGE/gts/pagecontent/2013-07-15\" "
           "pcGtsId=\"sample\">\n"
        << "<Metadata><Creator>samplepage</Creator><Created>2026-01-01T00:00:00</Created>"
        << "<LastChange>2026-01-01T00:00:00</LastChange></Metadata>\n"
        << "<Page imageFilename=\"page.png\" imageWidth=\"" << WIDTH << "\" imageHeight=\""
        << HEIGHT << "\">\n"
        << "<ReadingOrder><OrderedGroup id=\"g1\" caption=\"Main\">"
        << "<RegionRefIndexed index=\"0\" regionRef=\"r1\"/><RegionRefIndexed index=\"1\" "
           "regionRef=\"r2\"/>"
        << "<RegionRefIndexed index=\"2\" regionRef=\"r3\"/></OrderedGroup></ReadingOrder>\n"
        << regions.str() << "\n</Page>\n</PcGts>\n";
    const std::string text = xml.str();
    const struct
    {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"page.png",
         QByteArray(reinterpret_cast<const char*>(colour.data()), qsizetype(colour.size()))},
        {"pageb.png", QByteArray(reinterpret_cast<const char*>(blackAndWhite.data()),
                                 qsizetype(blackAndWhite.size()))},
        {"page.xml", QByteArray(text.data(), qsizetype(text.size()))},
    };
    for (const auto& file : files) {
        const QString path = Ostrel::FileNameFromBytes(folder + file.name);
        QString reason;
        if (!Ostrel::WriteFileReplacing(path, file.bytes, &reason)) {
            std::fprintf(stderr, "samplepage: %s was not written: %s\n",
                         (folder + file.name).c_str(), reason.toUtf8().constData());
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: samplepage <folder>\n");
        return 2;
    }
    try {
        return Ostrel::WithMemoryFailuresAsBadAlloc(
            [&] {
                Ostrel::FitImageThreadsToAddressSpace();
                // The image library sets up its codecs at their first use, and one of them
                // registers the drivers of a library that ends the process when an allocation
                // fails. Here, with the page not yet drawn, that fits in the start-up room.
                cv::haveImageWriter(".png");
                return Render(std::string(argv[1]) + "/");
            },
            Ostrel::IsImageMemoryFailure);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "samplepage: there is not enough memory to render the page\n");
        return 1;
    }
}

// Opening a TIFF page with our loader, with libtiff's own scanline decode of the same file and
// with the image library's reader, in the same process: bi-level pages compressed with G4, with
// LZW and uncompressed, and a colour page compressed with JPEG, each at 300 and 600 dpi (A4).
// libtiff is timed three times: decoding every row into one row buffer, which produces no page;
// decoding every strip straight into a page of its own format (packed bits, RGB), allocated once
// and reused; and decoding every strip into a reused page of our loader's format (a byte a pixel,
// blue first), which does the whole job. Prints the ratios of the median times of our loader to
// each peer, and against the peer doing the whole job also the ratio of the processor time of
// every thread of the process (a loader handing work to other threads is charged for it). The
// goal is set on both against that peer: the other two do less (they write a bit or a byte where
// a page of our format takes a byte or three), so their ratios are printed for what they tell,
// not held to it.
//
// The pages are rendered here (lines of word-like strokes) and written to a temporary folder
// before timing; the files then sit in the page cache, so the times are those of decoding.

#include "bench/FairRun.h"
#include "bench/RatioReporter.h"
#include "imaging/ImageFiles.h"
#include "imaging/OpenCvImage.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <tiffio.h>

#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Ostrel;

namespace {

struct CPageFile
{
    const char* name;
    std::uint16_t compression;
    bool colour;
};

const CPageFile FILES[] = {
    {"G4", COMPRESSION_CCITTFAX4, false},
    {"LZW", COMPRESSION_LZW, false},
    {"None", COMPRESSION_NONE, false},
    {"JPEG", COMPRESSION_JPEG, true},
};

// A page of `scale` x A4 at 300 dpi: dark text on a light background, in colour with a tint.
cv::Mat RenderPage(int scale, bool colour)
{
    const int width = 2480 * scale;
    const int height = 3508 * scale;
    cv::Mat page(height, width, CV_8UC3,
                 colour ? cv::Scalar(215, 235, 245) : cv::Scalar(255, 255, 255));
    std::mt19937 random(1234);
    const auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const int margin = 200 * scale;
    const int lineHeight = 50 * scale;
    for (int baseline = margin + lineHeight; baseline < height - margin; baseline += lineHeight) {
        for (int x = margin; x < width - margin;) {
            std::string word;
            for (int i = uniform(1, 10); i > 0; --i)
                word += letters[uniform(0, static_cast<int>(sizeof letters) - 2)];
            int base = 0;
            const cv::Size size =
                cv::getTextSize(word, cv::FONT_HERSHEY_SIMPLEX, 1.1 * scale, 2 * scale, &base);
            if (x + size.width > width - margin)
                break;
            const cv::Scalar ink = colour
                                       ? cv::Scalar(uniform(0, 90), uniform(0, 60), uniform(0, 60))
                                       : cv::Scalar(0, 0, 0);
            cv::putText(page, word, cv::Point(x, baseline), cv::FONT_HERSHEY_SIMPLEX, 1.1 * scale,
                        ink, 2 * scale);
            x += size.width + 20 * scale;
        }
    }
    return page;
}

bool WritePage(const std::string& path, const cv::Mat& page, const CPageFile& file, int scale)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff)
        return false;
    const auto width = static_cast<std::uint32_t>(page.cols);
    const auto height = static_cast<std::uint32_t>(page.rows);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 300.0f * static_cast<float>(scale));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 300.0f * static_cast<float>(scale));
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, file.compression);
    bool ok = true;
    if (file.colour) {
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 80);
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 64);
        cv::Mat rgb;
        cv::cvtColor(page, rgb, cv::COLOR_BGR2RGB);
        for (std::uint32_t y = 0; y < height && ok; ++y)
            ok = TIFFWriteScanline(tiff, rgb.ptr<unsigned char>(static_cast<int>(y)), y, 0) >= 0;
    } else {
        // One strip for the whole page, as scanners write bi-level pages.
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
        std::vector<unsigned char> line((width + 7) / 8);
        for (std::uint32_t y = 0; y < height && ok; ++y) {
            std::fill(line.begin(), line.end(), 0);
            const auto* row = page.ptr<cv::Vec3b>(static_cast<int>(y));
            for (std::uint32_t x = 0; x < width; ++x)
                if (row[x][0] < 128)
                    line[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
            ok = TIFFWriteScanline(tiff, line.data(), y, 0) >= 0;
        }
    }
    TIFFClose(tiff);
    return ok;
}

QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    return folder;
}

// The page file of the kind (an index into FILES) and scale, written on first use.
const std::string& PagePath(int file, int scale)
{
    static std::string paths[std::size(FILES)][2];
    std::string& path = paths[file][scale - 1];
    if (path.empty()) {
        const CPageFile& kind = FILES[file];
        const QString name = QString::fromLatin1("%1-%2.tif").arg(kind.name).arg(300 * scale);
        path = Folder().filePath(name).toStdString();
        if (!WritePage(path, RenderPage(scale, kind.colour), kind, scale))
            std::fprintf(stderr, "could not write %s\n", path.c_str());
    }
    return path;
}

void Ours(benchmark::State& state)
{
    const std::string& path =
        PagePath(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const CUniString name(QString::fromStdString(path));
    CProcessCpuCounter cpu(state);
    for (auto _ : state) {
        std::unique_ptr<COpenCvImage> image(LoadOpenCvImage(name));
        if (!image) {
            state.SkipWithError("the page did not load");
            return;
        }
        benchmark::DoNotOptimize(image->GetMat().data);
    }
}

// Every row decoded by libtiff's scanline reader (RGB for JPEG pages) into one row buffer:
// libtiff's decoding alone, without the memory of a page to hold it.
void LibTiff(benchmark::State& state)
{
    const std::string& path =
        PagePath(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    CProcessCpuCounter cpu(state);
    for (auto _ : state) {
        TIFF* tiff = TIFFOpen(path.c_str(), "r");
        if (!tiff) {
            state.SkipWithError("libtiff could not open the page");
            return;
        }
        std::uint32_t height = 0;
        std::uint16_t compression = COMPRESSION_NONE;
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
        if (compression == COMPRESSION_JPEG)
            TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        std::vector<unsigned char> line(static_cast<std::size_t>(TIFFScanlineSize64(tiff)));
        bool ok = true;
        for (std::uint32_t y = 0; y < height && ok; ++y) {
            ok = TIFFReadScanline(tiff, line.data(), y, 0) >= 0;
            benchmark::DoNotOptimize(line.data());
        }
        TIFFClose(tiff);
        if (!ok) {
            state.SkipWithError("libtiff could not decode the page");
            return;
        }
    }
}

// libtiff's own decode of the whole page: every strip decoded by libtiff straight into its place
// in a page of libtiff's own format (bi-level pages packed, eight pixels a byte; colour pages RGB),
// the page allocated once and reused across iterations. It does less than a loader that hands
// over a page of one byte a pixel, or blue first.
void LibTiffStrips(benchmark::State& state)
{
    const std::string& path =
        PagePath(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<unsigned char> page;
    CProcessCpuCounter cpu(state);
    for (auto _ : state) {
        TIFF* tiff = TIFFOpen(path.c_str(), "r");
        if (!tiff) {
            state.SkipWithError("libtiff could not open the page");
            return;
        }
        std::uint16_t compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
        if (compression == COMPRESSION_JPEG)
            TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        const auto stripSize = static_cast<std::size_t>(TIFFStripSize64(tiff));
        const std::uint32_t strips = TIFFNumberOfStrips(tiff);
        if (page.size() < stripSize * strips)
            page.resize(stripSize * strips);
        bool ok = true;
        for (std::uint32_t strip = 0; strip < strips && ok; ++strip)
            ok = TIFFReadEncodedStrip(tiff, strip, page.data() + strip * stripSize,
                                      static_cast<tmsize_t>(stripSize))
                 >= 0;
        TIFFClose(tiff);
        if (!ok) {
            state.SkipWithError("libtiff could not decode the page");
            return;
        }
        benchmark::DoNotOptimize(page.data());
    }
}

// The eight pixels of each byte of bits of a white-is-zero page, a set bit black.
const std::array<std::uint64_t, 256>& PixelsOfBits()
{
    static const auto table = [] {
        std::array<std::uint64_t, 256> pixels{};
        for (int byte = 0; byte < 256; ++byte) {
            unsigned char eight[8];
            for (int bit = 0; bit < 8; ++bit)
                eight[bit] = (byte & (0x80 >> bit)) ? 0 : 255;
            std::memcpy(&pixels[static_cast<std::size_t>(byte)], eight, 8);
        }
        return pixels;
    }();
    return table;
}

// libtiff's strip decode doing the whole job of a loader: every strip decoded by libtiff, then
// turned into a page of our loader's format while it is in the cache: bi-level strips decoded
// into a reused strip buffer and unpacked eight pixels a byte through a table, colour strips
// decoded straight into the page's rows and their red and blue swapped in place. The page, one
// byte a pixel or three blue first, is allocated once and reused.
void LibTiffOurPage(benchmark::State& state)
{
    const int file = static_cast<int>(state.range(0));
    const std::string& path = PagePath(file, static_cast<int>(state.range(1)));
    const auto& pixelsOfBits = PixelsOfBits();
    std::vector<unsigned char> page;
    std::vector<unsigned char> strip;
    CProcessCpuCounter cpu(state);
    for (auto _ : state) {
        TIFF* tiff = TIFFOpen(path.c_str(), "r");
        if (!tiff) {
            state.SkipWithError("libtiff could not open the page");
            return;
        }
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::uint32_t rowsPerStrip = 0;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        rowsPerStrip = std::min(rowsPerStrip, height);
        const bool colour = FILES[file].colour;
        if (colour)
            TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        const std::size_t pixelBytes = colour ? 3 : 1;
        const std::size_t pageRow = width * pixelBytes;
        page.resize(pageRow * height);
        const auto scanline = static_cast<std::size_t>(TIFFScanlineSize64(tiff));
        if (!colour)
            strip.resize(scanline * rowsPerStrip);
        bool ok = true;
        for (std::uint32_t row = 0, index = 0; row < height && ok; row += rowsPerStrip, ++index) {
            const std::uint32_t rows = std::min(rowsPerStrip, height - row);
            unsigned char* target = page.data() + row * pageRow;
            unsigned char* decoded = colour ? target : strip.data();
            ok = TIFFReadEncodedStrip(tiff, index, decoded, static_cast<tmsize_t>(rows * scanline))
                 >= 0;
            if (colour) {
                for (std::size_t i = 0; i < rows * pageRow; i += 3)
                    std::swap(target[i], target[i + 2]);
                continue;
            }
            for (std::uint32_t y = 0; y < rows; ++y) {
                const unsigned char* bits = decoded + y * scanline;
                unsigned char* pixels = target + y * pageRow;
                const std::size_t whole = width / 8;
                for (std::size_t i = 0; i < whole; ++i)
                    std::memcpy(pixels + 8 * i, &pixelsOfBits[bits[i]], 8);
                for (std::size_t x = whole * 8; x < width; ++x)
                    pixels[x] = (bits[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;
            }
        }
        TIFFClose(tiff);
        if (!ok) {
            state.SkipWithError("libtiff could not decode the page");
            return;
        }
        benchmark::DoNotOptimize(page.data());
    }
}

// The image library's reader, reading as our loader does: grey for bi-level, colour otherwise.
void Library(benchmark::State& state)
{
    const int file = static_cast<int>(state.range(0));
    const std::string& path = PagePath(file, static_cast<int>(state.range(1)));
    const int flags = (FILES[file].colour ? cv::IMREAD_COLOR : cv::IMREAD_GRAYSCALE)
                      | cv::IMREAD_IGNORE_ORIENTATION;
    CProcessCpuCounter cpu(state);
    for (auto _ : state) {
        cv::Mat pixels = cv::imread(path, flags);
        benchmark::DoNotOptimize(pixels.data);
    }
}

void Arguments(benchmark::internal::Benchmark* benchmark)
{
    for (int file = 0; file < static_cast<int>(std::size(FILES)); ++file)
        for (int scale : {1, 2})
            benchmark->Args({file, scale});
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

// Arguments: the page file (0 G4, 1 LZW, 2 uncompressed, 3 colour JPEG), then the scale (1: 300
// dpi, 2: 600 dpi).
BENCHMARK(Ours)->Apply(Arguments);
BENCHMARK(LibTiff)->Apply(Arguments);
BENCHMARK(LibTiffStrips)->Apply(Arguments);
BENCHMARK(LibTiffOurPage)->Apply(Arguments);
BENCHMARK(Library)->Apply(Arguments);

int main(int argc, char** argv)
{
    InitializeFairRun(argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintFairness();
    const auto time = [&](const std::string& name) { return reporter.Time(name + "/real_time"); };
    const auto cpu = [&](const std::string& name) {
        return reporter.Counter(name + "/real_time", "process_cpu_ms");
    };
    const auto verdict = [](double ratio) { return ratio <= 1.2 ? "met" : "NOT MET"; };
    for (int file = 0; file < static_cast<int>(std::size(FILES)); ++file)
        for (int scale : {1, 2}) {
            const std::string args = "/" + std::to_string(file) + "/" + std::to_string(scale);
            const double ours = time("Ours" + args);
            const double libtiff = time("LibTiff" + args);
            const double libtiffStrips = time("LibTiffStrips" + args);
            const double libtiffOurPage = time("LibTiffOurPage" + args);
            const double library = time("Library" + args);
            const double oursCpu = cpu("Ours" + args);
            const double libtiffOurPageCpu = cpu("LibTiffOurPage" + args);
            if (ours <= 0 || libtiff <= 0 || libtiffStrips <= 0 || libtiffOurPage <= 0
                || library <= 0 || oursCpu <= 0 || libtiffOurPageCpu <= 0)
                continue;
            const double wall = ours / libtiffOurPage;
            const double processor = oursCpu / libtiffOurPageCpu;
            std::printf(
                "%-4s %d dpi: ours %.1f ms wall, %.1f ms processor (every thread); ours / libtiff "
                "strips into a page of ours (a byte a pixel, blue first: the whole job, one "
                "thread): wall %.2f (target <= 1.2: %s), processor %.2f (target <= 1.2: %s); "
                "doing less (wall): ours / libtiff rows, no page = %.2f; ours / libtiff strips "
                "into its own page = %.2f; ours / image library, a page = %.2f\n",
                FILES[file].name, 300 * scale, ours, oursCpu, wall, verdict(wall), processor,
                verdict(processor), ours / libtiff, ours / libtiffStrips, ours / library);
        }
    benchmark::Shutdown();
    return 0;
}

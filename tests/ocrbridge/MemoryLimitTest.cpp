// The bridge program short of memory: whatever the address-space limit, a run ends with exit
// code 4 and says why, never with a signal, and a damaged file takes the memory of what it
// holds, not of what it declares.

#include "OcrivaneRun.h"
#include "imaging/TiffFile.h"
#include "ocrbridge/EngineMemory.h"
#include "support/BoundedRun.h"
#include "support/FailingResources.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace OcrivaneTest;
using TestSupport::BoundedRun;
using TestSupport::TempFolder;

namespace {

const std::string PROGRAM = OSTREL_PROGRAM_DIR "/ocrivane";
constexpr unsigned long long MB = 1ull << 20;

// One engine thread, as the other tests of the program run it.
BoundedRun RunOcrivane(const QString& image, const QString& result, const char* mode,
                       unsigned long long limit)
{
    return TestSupport::RunBounded(
        PROGRAM,
        {"-inp-img", image.toStdString(), "-out-xml", result.toStdString(), "-rec-mode", mode},
        limit, {"OMP_THREAD_LIMIT=1"});
}

// A fax-coded 1-bit page of the size, with a black bar across its top.
bool WriteFaxPage(const QString& path, std::uint32_t width, std::uint32_t height)
{
    Ostrel::CTiffFile file(path.toUtf8().constData(), "w");
    if (!file.IsOpen())
        return false;
    TIFF* tiff = file.Get();
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    std::vector<unsigned char> row((width + 7) / 8);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::fill(row.begin(), row.end(), y >= 10 && y < 30 ? 0xff : 0x00);
        if (TIFFWriteScanline(tiff, row.data(), y, 0) < 0)
            return false;
    }
    return file.Close();
}

// Sets the image length of the little-endian TIFF file's first directory, as a LONG.
bool DeclareImageLength(const QString& path, std::uint32_t length)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    const auto number = [&bytes](qsizetype at, int size) {
        std::uint32_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = (value << 8) | std::uint8_t(bytes[at + i]);
        return value;
    };
    if (bytes.size() < 8 || !bytes.startsWith("II"))
        return false;
    const qsizetype directory = number(4, 4);
    const std::uint32_t entries = number(directory, 2);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const qsizetype entry = directory + 2 + 12 * qsizetype(i);
        if (number(entry, 2) != TIFFTAG_IMAGELENGTH)
            continue;
        const char type[2] = {TIFF_LONG, 0};
        bytes.replace(entry + 2, 2, type, 2);
        for (int b = 0; b < 4; ++b)
            bytes[entry + 8 + b] = char((length >> (8 * b)) & 0xff);
        return file.seek(0) && file.write(bytes) == bytes.size();
    }
    return false;
}

} // namespace

// A page of a hundred rows whose directory was damaged to declare 106,000: its strips cannot
// fill the declared size, and it is refused before any decoder allocates a gigabyte for it.
TEST(MemoryLimitTest, ADamagedTiffIsRefusedBeforeItsDeclaredPixelsAreAllocated)
{
    TempFolder folder;
    const QString image = folder.QPath("damaged.tif");
    ASSERT_TRUE(WriteFaxPage(image, 2528, 100));
    ASSERT_TRUE(DeclareImageLength(image, 106000));
    const QString result = folder.QPath("result.xml");
    const QByteArray refusal = "the image data of the file cannot fill the declared size 2528 x "
                               "106000: strip 2 of";

    const BoundedRun unbounded = RunOcrivane(image, result, "layout", 0);
    EXPECT_EQ(unbounded.exitCode, 4);
    EXPECT_NE(unbounded.err.indexOf(refusal), -1) << unbounded.err.toStdString();
    if (!TestSupport::IsMemoryBounded())
        GTEST_SKIP() << "the address space cannot be limited under the address sanitizer";
    EXPECT_LT(unbounded.peakKilobytes, 400l << 10);
    for (const unsigned long long limit : {160 * MB, 256 * MB, 512 * MB, 1000 * MB, 2048 * MB}) {
        const BoundedRun bounded = RunOcrivane(image, result, "ocr-words", limit);
        EXPECT_EQ(bounded.signal, 0) << limit / MB << " MB";
        EXPECT_EQ(bounded.exitCode, 4) << limit / MB << " MB";
        EXPECT_NE(bounded.err.indexOf(refusal), -1)
            << limit / MB << " MB: " << bounded.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(result));
}

// A whole scan of 2,500 x 3,500 pixels under limits too small for it: reading it or running the
// engine on it fails with the memory message, wherever the memory runs out.
TEST(MemoryLimitTest, APageThatDoesNotFitEndsWithTheMemoryMessage)
{
    if (!TestSupport::IsMemoryBounded())
        GTEST_SKIP() << "the address space cannot be limited under the address sanitizer";
    TempFolder folder;
    const QString image = folder.QPath("scan.tif");
    ASSERT_TRUE(WriteFaxPage(image, 2500, 3500));
    for (const char* mode : {"layout", "ocr-words"}) {
        for (const unsigned long long limit : {100 * MB, 130 * MB, 150 * MB, 175 * MB}) {
            const BoundedRun run = RunOcrivane(image, folder.QPath("result.xml"), mode, limit);
            EXPECT_EQ(run.signal, 0) << mode << " " << limit / MB << " MB";
            if (run.exitCode == 0 && std::strcmp(mode, "layout") == 0)
                continue; // the layout analysis fitted
            EXPECT_EQ(run.exitCode, 4) << mode << " " << limit / MB << " MB";
            EXPECT_NE(run.err.indexOf("not enough memory"), -1)
                << mode << " " << limit / MB << " MB: " << run.err.toStdString();
        }
    }
}

// The engine's need is estimated before it starts: under a limit that leaves a little less room
// than the estimate the run is refused, and a little more room is enough for it.
TEST(MemoryLimitTest, TheEngineIsRefusedJustUnderItsEstimatedNeedAndRunsJustOverIt)
{
    if (!TestSupport::IsMemoryBounded())
        GTEST_SKIP() << "the address space cannot be limited under the address sanitizer";
    TempFolder folder;
    const QString image = folder.QPath("page.tif");
    ASSERT_TRUE(RenderTestPage(image));
    const QString result = folder.QPath("result.xml");
    const unsigned long long need =
        Ostrel::EstimateEngineMemoryNeed(std::int64_t(TestPage::kWidth) * TestPage::kHeight, true);

    // What the process holds when the engine would start: the limit less the room it leaves.
    const unsigned long long probe = 160 * MB;
    const BoundedRun probed = RunOcrivane(image, result, "ocr-words", probe);
    const QRegularExpressionMatch room =
        QRegularExpression(QStringLiteral("the process's limit leaves (\\d+) MB"))
            .match(QString::fromUtf8(probed.err));
    ASSERT_TRUE(room.hasMatch()) << probed.err.toStdString();
    const unsigned long long held = probe - room.captured(1).toULongLong() * MB;

    const BoundedRun under = RunOcrivane(image, result, "ocr-words", held + need - 4 * MB);
    EXPECT_EQ(under.exitCode, 4);
    EXPECT_NE(under.err.indexOf("There is not enough memory to recognise the page"), -1)
        << under.err.toStdString();
    EXPECT_FALSE(QFile::exists(result));

    const BoundedRun over = RunOcrivane(image, result, "ocr-words", held + need + 4 * MB);
    EXPECT_EQ(over.signal, 0);
    EXPECT_EQ(over.exitCode, 0) << over.err.toStdString();
    EXPECT_TRUE(QFile::exists(result));
}

namespace {

// The result without its time stamps, which differ from run to run; empty when none was written.
QByteArray ResultWithoutTimes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray kept;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.contains("<Created>") && !line.contains("<LastChange>"))
            kept += line + '\n';
    }
    return kept;
}

// A whole scan of 2,500 x 3,500 pixels for runs of the program with the failing-resources library
// preloaded.
class InjectedFailureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestSupport::IsMemoryBounded())
            GTEST_SKIP() << "no library can be preloaded before the address sanitizer";
        ASSERT_TRUE(WriteFaxPage(m_Image, 2500, 3500));
    }

    // The arguments that have the program read the scan in the mode and write m_Result.
    std::vector<std::string> Arguments(const char* mode) const
    {
        return {"-inp-img", m_Image.toStdString(), "-out-xml", m_Result.toStdString(), "-rec-mode",
                mode};
    }

    TempFolder m_Folder;
    const QString m_Image = m_Folder.QPath("page.tif");
    const QString m_Result = m_Folder.QPath("result.xml");
};

} // namespace

// One request that fails in a run: an allocation at thirty places after the start (a run without
// arguments makes the allocations before), each block of a megabyte or more (the page's pixels,
// the engine's images, in the process the engine runs in), and, under an address-space limit, every
// thread start (the engine's threads end the process when one cannot start, so the run takes one
// engine thread there). Each run writes the whole result or ends with the memory message and exit
// code 4, writing nothing.
TEST_F(InjectedFailureTest, InjectedFailuresEndInTheWholeResultOrTheMemoryMessage)
{
    const std::vector<std::string> oneThread = {"OMP_THREAD_LIMIT=1"};
    const auto check = [&](const BoundedRun& run, const QByteArray& whole, const std::string& what) {
        if (run.exitCode == 0) {
            EXPECT_EQ(ResultWithoutTimes(m_Result), whole) << what;
        } else {
            EXPECT_EQ(run.exitCode, 4) << what << ", signal " << run.signal << "\n"
                                       << run.err.toStdString();
            EXPECT_NE(run.err.indexOf("There is not enough memory to recognise the page"), -1)
                << what << ": " << run.err.toStdString();
            EXPECT_FALSE(QFile::exists(m_Result)) << what;
        }
        QFile::remove(m_Result);
        return run.exitCode != 0;
    };

    ASSERT_EQ(TestSupport::RunFailing(PROGRAM, Arguments("layout"), oneThread).exitCode, 0);
    const QByteArray layout = ResultWithoutTimes(m_Result);
    ASSERT_FALSE(layout.isEmpty());
    QFile::remove(m_Result);
    const long start = TestSupport::CountRequests(PROGRAM, {}, oneThread).news;
    const TestSupport::Requests all =
        TestSupport::CountRequests(PROGRAM, Arguments("layout"), oneThread);
    QFile::remove(m_Result);
    ASSERT_GT(all.news, start);
    ASSERT_GT(all.large, 0);
    int memory = 0;
    constexpr long SAMPLES = 30;
    for (long i = 1; i <= SAMPLES; ++i) {
        const long n = start + (all.news - start) * i / (SAMPLES + 1);
        std::vector<std::string> variables = oneThread;
        variables.push_back("OSTREL_FAIL_NEW=" + std::to_string(n));
        memory += check(TestSupport::RunFailing(PROGRAM, Arguments("layout"), variables), layout,
                        "allocation " + std::to_string(n));
    }
    // The engine's own image allocations are among the large blocks: the engine goes on without
    // an image it could not have, to a crash or a poorer result, so its run ends there.
    int engineAllocations = 0;
    for (long n = 1; n <= all.large; ++n) {
        std::vector<std::string> variables = oneThread;
        variables.push_back("OSTREL_FAIL_LARGE=" + std::to_string(n));
        const BoundedRun run = TestSupport::RunFailing(PROGRAM, Arguments("layout"), variables);
        memory += check(run, layout, "large block " + std::to_string(n));
        engineAllocations += run.err.contains("an allocation of the OCR engine failed");
    }
    EXPECT_GT(memory, SAMPLES / 2);
    EXPECT_GT(engineAllocations, 0);

    // Recognition with the engine's threads as a user runs it, under a limit that leaves room.
    ASSERT_EQ(TestSupport::RunFailing(PROGRAM, Arguments("ocr-words"), oneThread).exitCode, 0);
    const QByteArray words = ResultWithoutTimes(m_Result);
    QFile::remove(m_Result);
    const BoundedRun noThreads = TestSupport::RunFailing(PROGRAM, Arguments("ocr-words"),
                                                         {"OSTREL_FAIL_THREADS=1"}, 4096 * MB);
    EXPECT_EQ(noThreads.exitCode, 0) << noThreads.err.toStdString();
    EXPECT_EQ(ResultWithoutTimes(m_Result), words);
}

// Every allocation from the start of a run to the engine's first fails in turn: reading the
// arguments and the settings file, checking the result's path, reading the page. Each run ends
// with the memory message and exit code 4, never by a signal: Qt makes a thread's data with the
// first QObject made on it and crashes in its own cleanup when an allocation fails in the making,
// so a run makes none.
TEST_F(InjectedFailureTest, EachAllocationBeforeTheEngineEndsInTheMemoryMessage)
{
    const std::vector<std::string> oneThread = {"OMP_THREAD_LIMIT=1"};
    const long start = TestSupport::CountRequests(PROGRAM, {}, oneThread).news;
    // Far more than the program makes before the engine's first.
    constexpr long MAX_RUNS = 1000;
    bool engineReached = false;
    for (long n = start + 1; n <= start + MAX_RUNS && !engineReached; ++n) {
        std::vector<std::string> variables = oneThread;
        variables.push_back("OSTREL_FAIL_NEW=" + std::to_string(n));
        const BoundedRun run = TestSupport::RunFailing(PROGRAM, Arguments("layout"), variables);
        EXPECT_EQ(run.signal, 0) << "allocation " << n;
        EXPECT_EQ(run.exitCode, 4) << "allocation " << n;
        EXPECT_NE(run.err.indexOf("There is not enough memory to recognise the page"), -1)
            << "allocation " << n << ": " << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(m_Result)) << "allocation " << n;
        engineReached = run.err.contains("an allocation of the OCR engine failed");
    }
    EXPECT_TRUE(engineReached);
}

// The engine crashes at each of its blocks of a megabyte or more in turn (injected), in the process
// it runs in: every run ends with exit code 4, writes nothing and says why. Under an address-space
// limit, where an allocation that fails makes the engine crash so, that is memory; without one it
// is the engine's failure.
TEST_F(InjectedFailureTest, AnEngineThatCrashesEndsWithItsReasonAndCode4)
{
    const std::vector<std::string> arguments = Arguments("ocr-words");

    // The program's large blocks before the engine's process starts and in all: that process
    // counts on from its parent's numbers and ends first, the program after it.
    const QString counts = m_Folder.QPath("counts");
    TestSupport::RunFailing(PROGRAM, arguments,
                            {"OMP_THREAD_LIMIT=1", "OSTREL_COUNT=" + counts.toStdString()});
    QFile::remove(m_Result);
    QList<QByteArray> lines = TestSupport::ReadFile(counts).trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    const long engineFrom = lines[1].split(' ').value(1).toLong() + 1;
    const long engineTo = lines[0].split(' ').value(1).toLong();
    ASSERT_GE(engineTo, engineFrom);

    for (long n = engineFrom; n <= engineTo; ++n) {
        for (const bool limited : {true, false}) {
            const std::string what =
                "block " + std::to_string(n) + (limited ? ", limited" : ", unlimited");
            const BoundedRun run = TestSupport::RunFailing(
                PROGRAM, arguments,
                {"OMP_THREAD_LIMIT=1", "OSTREL_CRASH_LARGE=" + std::to_string(n)},
                limited ? 8192 * MB : 0);
            EXPECT_EQ(run.signal, 0) << what;
            EXPECT_EQ(run.exitCode, 4) << what;
            const QByteArray reason =
                limited ? "There is not enough memory to recognise the page: the OCR engine ended "
                          "by signal 11 (Segmentation fault), as it does where an allocation "
                          "fails under the process's address-space limit."
                        : "The OCR engine failed on the page: it ended by signal 11 "
                          "(Segmentation fault).";
            EXPECT_NE(run.err.indexOf(reason), -1) << what << ": " << run.err.toStdString();
            EXPECT_FALSE(QFile::exists(m_Result)) << what;
        }
    }
}

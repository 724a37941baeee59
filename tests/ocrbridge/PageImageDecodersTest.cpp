// Ocrivane refuses the files the editor refuses because the image library would hand them to the
// decoder of another format, and those of formats not read (also those that only the engine's
// image library reads), before any decoder runs, within 100 MB and a second, under every name; a
// file that reaches its own decoder first is read.

#include "ocrbridge/PageImage.h"

#include "support/ForeignDecoderFiles.h"
#include "support/TempFolder.h"

#include <allheaders.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Ostrel;
using TestSupport::ForeignDecoderFile;

namespace {

// 0: refused with the reason, 1: the page was read, 2: refused for another reason.
int ReadOutcome(const QString& path, const std::string& reason)
{
    CUniString error;
    Pix* image = ReadPageImage(CUniString(path), error);
    if (image != nullptr) {
        pixDestroy(&image);
        return 1;
    }
    const QString expected = "Image not read: " + path + ": " + QString::fromStdString(reason);
    if (QString(error) != expected) {
        std::fprintf(stderr, "%s\n", QString(error).toUtf8().constData());
        return 2;
    }
    return 0;
}

TEST(PageImageDecodersTest, FilesThatWouldReachAnotherFormatsDecoderAreRefusedUnderEveryName)
{
    TestSupport::TempFolder folder;
    std::vector<ForeignDecoderFile> files = TestSupport::FilesReachingForeignDecoders();
    for (ForeignDecoderFile& file : TestSupport::FilesOfForeignFormats())
        files.push_back(std::move(file));
    for (ForeignDecoderFile& file : TestSupport::FilesOfEngineOnlyFormats()) {
        ASSERT_TRUE(TestSupport::WriteFile(folder.QPath("page.png"), file.bytes));
        l_int32 format = IFF_UNKNOWN;
        findFileFormat(folder.Path("page.png").c_str(), &format);
        EXPECT_NE(format, IFF_UNKNOWN) << file.what;
        files.push_back(std::move(file));
    }
    TestSupport::ExpectRefusedUnderEveryName(folder, files, ReadOutcome);
}

TEST(PageImageDecodersTest, AFileReachingItsOwnDecoderFirstIsReadWithOtherSignaturesInside)
{
    TestSupport::TempFolder folder;
    // A grey PGM page of 96 x 64 pixels whose samples at bytes 128 and 140 spell the signatures.
    QByteArray pgm = QByteArray("P5\n96 64\n255\n") + QByteArray(96 * 64, char(200));
    pgm.replace(128, 4, "DICM").replace(140, 4, "DTED");
    ASSERT_TRUE(TestSupport::WriteFile(folder.QPath("page.pgm"), pgm));
    CUniString error;
    Pix* image = ReadPageImage(CUniString(folder.QPath("page.pgm")), error);
    ASSERT_NE(image, nullptr) << QString(error).toStdString();
    EXPECT_EQ(pixGetWidth(image), 96);
    pixDestroy(&image);
}

} // namespace

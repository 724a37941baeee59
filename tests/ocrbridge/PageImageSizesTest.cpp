// Ocrivane hands the engine's image library only a file whose size, where that library reads it,
// is the size checked: a PNM comment that a lone carriage return ends for the check hides a
// larger size from it, which the library would allocate for. Such files, and those whose other
// fields give a huge size, are refused within 100 MB and a second; PNM comments of whole lines
// are read.

#include "ocrbridge/PageImage.h"

#include "support/DeclaredSizeFiles.h"
#include "support/ForeignDecoderFiles.h"
#include "support/TempFolder.h"

#include <allheaders.h>

#include <gtest/gtest.h>

#include <cstdio>

using namespace Ostrel;

namespace {

// 0: read at 96 x 64 when no reason is expected, refused with the reason when one is; 1 otherwise.
int ReadOutcome(const QString& path, const std::string& reason)
{
    CUniString error;
    Pix* image = ReadPageImage(CUniString(path), error);
    if (image != nullptr) {
        const bool size = pixGetWidth(image) == 96 && pixGetHeight(image) == 64;
        pixDestroy(&image);
        return reason.empty() && size ? 0 : 1;
    }
    std::fprintf(stderr, "%s\n", QString(error).toUtf8().constData());
    const QString expected = "Image not read: " + path + ": " + QString::fromStdString(reason);
    return !reason.empty() && QString(error) == expected ? 0 : 1;
}

TEST(PageImageSizesTest, FilesGivingTheEngineAnotherSizeThanTheCheckedOneAreRefused)
{
    TestSupport::TempFolder folder;
    for (const TestSupport::DeclaredSizeFile& file : TestSupport::DeclaredSizeFiles()) {
        const QString path = folder.QPath(file.name);
        ASSERT_TRUE(TestSupport::WriteFile(path, file.bytes));
        EXPECT_EQ(TestSupport::RunWithinRefusalBounds(
                      [&] { return ReadOutcome(path, file.ocrivaneReason); }),
                  0)
            << file.what;
    }
}

} // namespace

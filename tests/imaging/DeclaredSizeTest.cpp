// The editor's image library takes a file's size from the field the header check reads: a file
// whose other fields give a huge size is refused or read at the size checked, within 100 MB and a
// second.

#include "imaging/ImageFiles.h"

#include "support/DeclaredSizeFiles.h"
#include "support/ForeignDecoderFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace Ostrel;

namespace {

constexpr const char* UNDECODED = "the image data could not be decoded: the file is damaged, cut "
                                  "short or of a kind that is not read";

// 0: read at 96 x 64 when expected, refused as undecodable when not; 1 otherwise.
int LoadOutcome(const QString& path, bool read)
{
    std::string reason;
    const std::unique_ptr<COpenCvImage> image(LoadOpenCvImage(CUniString(path), 1, &reason));
    if (image)
        return read && image->GetWidth() == 96 && image->GetHeight() == 64 ? 0 : 1;
    std::fprintf(stderr, "refused for: %s\n", reason.c_str());
    return !read && reason == UNDECODED ? 0 : 1;
}

TEST(DeclaredSizeTest, FilesGivingAHugeSizeOutsideTheCheckedFieldAreNeverDecodedAtIt)
{
    TestSupport::TempFolder folder;
    for (const TestSupport::DeclaredSizeFile& file : TestSupport::DeclaredSizeFiles()) {
        const QString path = folder.QPath(file.name);
        ASSERT_TRUE(TestSupport::WriteFile(path, file.bytes));
        EXPECT_EQ(TestSupport::RunWithinRefusalBounds(
                      [&] { return LoadOutcome(path, file.editorReads); }),
                  0)
            << file.what;
    }
}

} // namespace

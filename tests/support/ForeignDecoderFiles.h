#pragma once
// Test support: small files that would reach a decoder of the image library for a format that is
// not read here, and the names page images are opened under. Both loaders (the editor's and
// Ocrivane's) must refuse each of them before any decoder runs.

#include "support/MemoryBound.h"
#include "support/TempFolder.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace TestSupport {

// The names the file dialogs offer, the format's own name added by each case.
inline const std::vector<std::string> PAGE_IMAGE_EXTENSIONS = {".tif", ".tiff", ".png", ".jpg",
                                                               ".jpeg"};

struct ForeignDecoderFile
{
    const char* what;
    const char* ownExtension;
    QByteArray bytes;
    // What the refusal says.
    std::string reason;
};

// A file found by fuzzing: a JPEG 2000 file (signature, ftyp, jp2h and jp2c boxes) whose
// codestream holds "DICM" at byte 128. The DICOM decoder believed a length in it and took 3.9 GB.
inline QByteArray FuzzedJpeg2000()
{
    return QByteArray::fromBase64("AAAADGpQICANCocKAAAAFGZ0eXBqcDIgAAAAAGpwMiAAAAAtanAyaAAAABZpaGRy"
                                  "AAAAQAAAAGAAAwcHAAAAAAAPY29scgEAAAAAABAAAA6+anAyY/9P/1EALwAAAAAA"
                                  "YAAAAEAA//9fMAA5mA0AAGAAAMPpDw+kPB9ESUNNxjFESUNNqUW/Tj8/SSromQWg"
                                  "ZPD69//Z");
}

// The bytes, padded with zeros to 200.
inline QByteArray Padded(QByteArray bytes)
{
    bytes.append(QByteArray(std::max<qsizetype>(0, 200 - bytes.size()), '\0'));
    return bytes;
}

// The bytes, padded with zeros to 200, with the four bytes of the signature put at the offset.
inline QByteArray Marked(const QByteArray& bytes, int offset, const char* signature)
{
    return Padded(bytes).replace(offset, 4, QByteArray(signature, 4));
}

// The start of a JPEG 2000 codestream of one 8-bit component of 96 x 64 pixels in one tile.
inline QByteArray Codestream()
{
    return QByteArray("\xff\x4f\xff\x51\0\x29\0\0"
                      "\0\0\0\x60\0\0\0\x40\0\0\0\0\0\0\0\0"
                      "\0\0\0\x60\0\0\0\x40\0\0\0\0\0\0\0\0"
                      "\0\x01\x07\x01\x01",
                      45);
}

// A WebP header of 64 x 48 pixels (extended format) whose RIFF size is 0: the WebP decoder of
// the image library declines it, and the library goes on to the decoders after it.
inline QByteArray DeclinedWebP()
{
    return QByteArray("RIFF\0\0\0\0WEBPVP8X\x0a\0\0\0\0\0\0\0\x3f\0\0\x2f\0\0", 30);
}

inline const char* DICOM_REASON = "the file also bears the signature of a DICOM medical image "
                                  "(\"DICM\" at byte 128): the image library would decode it as "
                                  "that, a format that is not read";
inline const char* DTED_REASON = "the file also bears the signature of DTED elevation data "
                                 "(\"DTED\" at byte 140): the image library would decode it as "
                                 "that, a format that is not read";
inline const char* UNKNOWN_REASON = "the file is not of an image format that is read";

// Files of formats read here that the image library would hand to another format's decoder.
inline std::vector<ForeignDecoderFile> FilesReachingForeignDecoders()
{
    return {
        {"the fuzzed JPEG 2000 file", ".jp2", FuzzedJpeg2000(), DICOM_REASON},
        {"DICOM in a JPEG 2000 codestream", ".j2k", Marked(Codestream(), 128, "DICM"),
         DICOM_REASON},
        {"DICOM in a WebP file", ".webp", Marked(DeclinedWebP(), 128, "DICM"), DICOM_REASON},
        {"DTED in a WebP file", ".webp", Marked(DeclinedWebP(), 140, "DTED"), DTED_REASON},
    };
}

// Files that the image library's decoders of the formats not read here take by their first
// bytes.
inline std::vector<ForeignDecoderFile> FilesOfForeignFormats()
{
    return {
        {"DICOM", ".dcm", Marked(QByteArray(), 128, "DICM"), UNKNOWN_REASON},
        {"DTED", ".dt0", Marked(QByteArray("UHL1"), 140, "DTED"), UNKNOWN_REASON},
        {"NITF", ".ntf", Padded("NITF02.10"), UNKNOWN_REASON},
        {"OpenEXR", ".exr", Padded(QByteArray("\x76\x2f\x31\x01\x02\0\0\0", 8)), UNKNOWN_REASON},
        {"Radiance HDR", ".hdr", Padded("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 4 +X 4\n"),
         UNKNOWN_REASON},
        {"PAM", ".pam",
         Padded("P7\nWIDTH 4\nHEIGHT 4\nDEPTH 1\nMAXVAL 255\nTUPLTYPE GRAYSCALE\nENDHDR\n"),
         UNKNOWN_REASON},
        {"PFM", ".pfm", Padded("Pf\n4 4\n-1.0\n"), UNKNOWN_REASON},
    };
}

// Files that only the engine's image library takes by their first bytes; it reads PAM files too,
// which are among FilesOfForeignFormats.
inline std::vector<ForeignDecoderFile> FilesOfEngineOnlyFormats()
{
    return {
        {"GIF", ".gif", Padded("GIF89a"), UNKNOWN_REASON},
        {"a serialized image of the engine's library", ".spix", Padded("spix"), UNKNOWN_REASON},
    };
}

// Runs load in a child process that may take 100 MB of address space more than the test holds
// (no bound under the address sanitizer) and one second of processor time. load gives 0 for the
// refusal expected; the result is what it gives, -1 when the child went beyond a bound.
inline int RunWithinRefusalBounds(const std::function<int()>& load)
{
    return RunWithinMemoryBound(100ull << 20, [&] {
        const rlimit second{1, 1};
        if (setrlimit(RLIMIT_CPU, &second) != 0)
            return 255;
        return load();
    });
}

// Writes each file in the folder under every name a page image may have and under its own, and
// expects the loader to refuse it there with the file's reason within the refusal bounds.
// outcome(path, reason) gives 0 for that refusal.
inline void ExpectRefusedUnderEveryName(
    const TempFolder& folder, const std::vector<ForeignDecoderFile>& files,
    const std::function<int(const QString& path, const std::string& reason)>& outcome)
{
    for (const ForeignDecoderFile& file : files) {
        std::vector<std::string> extensions = PAGE_IMAGE_EXTENSIONS;
        extensions.push_back(file.ownExtension);
        for (const std::string& extension : extensions) {
            const QString path = folder.QPath("page" + extension);
            ASSERT_TRUE(WriteFile(path, file.bytes));
            EXPECT_EQ(RunWithinRefusalBounds([&] { return outcome(path, file.reason); }), 0)
                << file.what << " named " << extension;
        }
    }
}

} // namespace TestSupport

#pragma once
// The format of an image file as its first bytes tell, and the size its header declares, read
// before any decoder allocates pixel memory. The formats are those the loader accepts; any other
// file (including formats the image library could decode but whose headers are not read here)
// is of unknown format.

#include "foundation/UniString.h"

#include <cstdint>
#include <string>

namespace Ostrel {

enum class ImageFileFormat { Unknown, Tiff, Png, Jpeg, Bmp, Jpeg2000, Pnm, WebP, SunRaster };

struct ImageFileHeader
{
    ImageFileFormat format = ImageFileFormat::Unknown;
    // False when the header ends or is malformed before it gives the size. TIFF sizes are left
    // to libtiff, which reads them from the directory.
    bool sizeRead = false;
    std::int64_t width = 0;
    std::int64_t height = 0;
    // Whether a PNG file's header gives it transparency: an alpha channel or a transparent
    // colour (tRNS chunk, when it comes within the first few kilobytes).
    bool transparency = false;
    // The file's first bytes, as many as the image library reads to choose a decoder (fewer for a
    // shorter file): the header reader has them at hand, and ForeignDecoderRefusal judges them.
    std::string start;
};

// The UTF-8 path's header; the unknown format when the file cannot be opened.
ImageFileHeader ReadImageFileHeader(const std::string& path);

// Why a file with this header is not decoded: it is of no format read here, its header does not
// give the size, or the size is beyond the image limits. Empty when it may be decoded; a TIFF
// header always passes, its size being read from the directory (ImageFileRefusal).
std::string HeaderRefusal(const ImageFileHeader& header);
// Why the path gives no bytes to read as an image, in the system's words where it gave them:
// missing, a loop of symbolic links, a folder, no plain file (a pipe or device gives its bytes once, while the head is read
// before the pixels, and a named pipe without a writer would keep the reader waiting for ever),
// a file that may not be opened, or an empty one. Empty when it does.
std::string FileOpeningRefusal(const CUniString& path);
// The refusal of a declared size beyond the image limits; empty for a size within them.
std::string SizeRefusal(std::int64_t width, std::int64_t height);
// The size the image file at the UTF-8 path declares: its header's, a TIFF file's first
// directory's. False when it cannot be told.
bool ReadDeclaredImageSize(const std::string& path, std::int64_t& width, std::int64_t& height);
// Why the file at the UTF-8 path, which has this header, is not decoded: as HeaderRefusal, a file
// that the image library would hand to the decoder of a format that is not read
// (ForeignDecoderRefusal), a JPEG file of more scans than any encoder writes and a PNG file with
// a chunk longer than what is left of the file. Empty when it may be. With cutShort given, a
// JPEG file's one walk of its markers also tells whether it is cut short (IsJpegCutShort).
std::string DecodeRefusal(const std::string& path, const ImageFileHeader& header,
                          bool* cutShort = nullptr);
// Why the image file at the UTF-8 path is not decoded, told before any decoder sees it: as
// DecodeRefusal, and for a TIFF file the size of its first directory and strips or tiles that
// size needs but the file does not hold. Empty when it may be.
std::string ImageFileRefusal(const std::string& path);

// Why a decoder most likely gave no pixels for the image file at the UTF-8 path: not enough
// memory for an image of its size, when a block of four bytes a pixel of that size cannot be had
// now (decoders tell a failed allocation as a damaged file). Empty when the memory is there or
// the size is not known.
std::string MemoryRefusal(const std::string& path);
// The reason MemoryRefusal gives for an image of the size.
std::string MemoryRefusalFor(std::int64_t width, std::int64_t height);
// Whether the reason is one that MemoryRefusal gives, or another that begins as it does ("there
// is not enough memory").
bool IsMemoryRefusal(const std::string& reason);

// Whether the JPEG file at the UTF-8 path ends before its end-of-image marker: a file cut short
// (a copy or download that broke off), whose decoder fills the part of the page it lacks. False
// for a whole file, for a file that cannot be read and for one that is no JPEG file.
bool IsJpegCutShort(const std::string& path);

// The number of pages (directories) of a TIFF file, whatever its name; 0 when the file is
// missing or no TIFF file.
int CountTiffPages(const CUniString& path);

} // namespace Ostrel

#include "imaging/ImageFileHeader.h"

#include "foundation/ExtraFileHelper.h"
#include "foundation/ReadableFile.h"
#include "geometry/ImageLimits.h"
#include "imaging/ForeignImageDecoders.h"
#include "imaging/TiffFile.h"
#include "platform/FileNameBytes.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include <sys/stat.h>

namespace Ostrel {

namespace {

// Enough for every fixed header below and for the text header of a PNM file with comments.
constexpr std::size_t HEAD_SIZE = 4096;
// JPEG 2000 files put a few boxes before the header box; more than this is not a page scan.
constexpr int MAX_JP2_BOXES = 64;

std::uint64_t BigEndian(const unsigned char* bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

std::uint64_t LittleEndian(const unsigned char* bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

bool StartsWith(const std::vector<unsigned char>& head, std::initializer_list<unsigned char> magic)
{
    return head.size() >= magic.size() && std::equal(magic.begin(), magic.end(), head.begin());
}

void SetSize(ImageFileHeader& header, std::int64_t width, std::int64_t height)
{
    header.width = width;
    header.height = height;
    header.sizeRead = true;
}

void ReadPngSize(const std::vector<unsigned char>& head, ImageFileHeader& header)
{
    // The first chunk is IHDR: width and height right after its type.
    if (head.size() >= 24 && std::equal(head.begin() + 12, head.begin() + 16, "IHDR"))
        SetSize(header, static_cast<std::int64_t>(BigEndian(&head[16], 4)),
                static_cast<std::int64_t>(BigEndian(&head[20], 4)));
    // Colour types 4 and 6 carry an alpha sample; the others may name a transparent colour in a
    // tRNS chunk, which comes before the image data.
    constexpr std::size_t COLOUR_TYPE = 25;
    if (head.size() > COLOUR_TYPE && (head[COLOUR_TYPE] == 4 || head[COLOUR_TYPE] == 6)) {
        header.transparency = true;
        return;
    }
    for (std::size_t chunk = 8; chunk + 8 <= head.size();) {
        const std::uint64_t length = BigEndian(&head[chunk], 4);
        if (std::equal(head.begin() + chunk + 4, head.begin() + chunk + 8, "IDAT"))
            return;
        if (std::equal(head.begin() + chunk + 4, head.begin() + chunk + 8, "tRNS")) {
            header.transparency = true;
            return;
        }
        if (length > head.size())
            return;
        chunk += static_cast<std::size_t>(length) + 12;
    }
}

// The frame header follows a chain of marker segments that may hold large metadata.
void ReadJpegSize(std::ifstream& in, ImageFileHeader& header)
{
    in.clear();
    in.seekg(2);
    for (;;) {
        int byte = in.get();
        if (byte != 0xFF)
            return;
        while (byte == 0xFF)
            byte = in.get();
        if (byte == EOF)
            return;
        if (byte == 0x01 || (byte >= 0xD0 && byte <= 0xD7))
            continue;
        std::array<unsigned char, 2> lengthBytes{};
        if (!in.read(reinterpret_cast<char*>(lengthBytes.data()), 2))
            return;
        const std::uint64_t length = BigEndian(lengthBytes.data(), 2);
        const bool frame =
            byte >= 0xC0 && byte <= 0xCF && byte != 0xC4 && byte != 0xC8 && byte != 0xCC;
        if (frame) {
            std::array<unsigned char, 5> frameHeader{};
            if (in.read(reinterpret_cast<char*>(frameHeader.data()), 5))
                SetSize(header, static_cast<std::int64_t>(BigEndian(&frameHeader[3], 2)),
                        static_cast<std::int64_t>(BigEndian(&frameHeader[1], 2)));
            return;
        }
        if (length < 2)
            return;
        in.seekg(static_cast<std::streamoff>(length - 2), std::ios::cur);
    }
}

void ReadBmpSize(const std::vector<unsigned char>& head, ImageFileHeader& header)
{
    if (head.size() < 26)
        return;
    const std::uint64_t infoSize = LittleEndian(&head[14], 4);
    if (infoSize == 12) {
        SetSize(header, static_cast<std::int64_t>(LittleEndian(&head[18], 2)),
                static_cast<std::int64_t>(LittleEndian(&head[20], 2)));
        return;
    }
    if (infoSize < 16)
        return;
    // Signed: a negative height is a top-down image of that many rows.
    const auto width = static_cast<std::int32_t>(LittleEndian(&head[18], 4));
    const auto height = static_cast<std::int32_t>(LittleEndian(&head[22], 4));
    SetSize(header, width, height < 0 ? -static_cast<std::int64_t>(height) : height);
}

// A JPEG 2000 codestream: the SIZ segment right after the start of codestream gives the
// reference grid and the image offset in it.
void ReadCodestreamSize(const unsigned char* siz, std::size_t available, ImageFileHeader& header)
{
    if (available < 22 || siz[0] != 0xFF || siz[1] != 0x51)
        return;
    const auto width = static_cast<std::int64_t>(BigEndian(siz + 6, 4));
    const auto height = static_cast<std::int64_t>(BigEndian(siz + 10, 4));
    const auto left = static_cast<std::int64_t>(BigEndian(siz + 14, 4));
    const auto top = static_cast<std::int64_t>(BigEndian(siz + 18, 4));
    SetSize(header, width - left, height - top);
}

// A JP2 file: boxes at the top level until the header box, whose first box gives height and
// width.
void ReadJp2Size(std::ifstream& in, ImageFileHeader& header)
{
    in.clear();
    std::uint64_t position = 0;
    for (int box = 0; box < MAX_JP2_BOXES; ++box) {
        in.seekg(static_cast<std::streamoff>(position));
        std::array<unsigned char, 16> boxHeader{};
        if (!in.read(reinterpret_cast<char*>(boxHeader.data()), 8))
            return;
        std::uint64_t length = BigEndian(boxHeader.data(), 4);
        std::uint64_t headerLength = 8;
        if (length == 1) {
            if (!in.read(reinterpret_cast<char*>(boxHeader.data() + 8), 8))
                return;
            length = BigEndian(boxHeader.data() + 8, 8);
            headerLength = 16;
        }
        if (std::equal(boxHeader.begin() + 4, boxHeader.begin() + 8, "jp2h")) {
            std::array<unsigned char, 16> ihdr{};
            if (in.read(reinterpret_cast<char*>(ihdr.data()), ihdr.size())
                && std::equal(ihdr.begin() + 4, ihdr.begin() + 8, "ihdr"))
                SetSize(header, static_cast<std::int64_t>(BigEndian(&ihdr[12], 4)),
                        static_cast<std::int64_t>(BigEndian(&ihdr[8], 4)));
            return;
        }
        if (length < headerLength)
            return;
        position += length;
    }
}

// "P1" to "P6": width and height are the next two numbers, with comments from '#' to the end
// of a line allowed between them.
void ReadPnmSize(const std::vector<unsigned char>& head, ImageFileHeader& header)
{
    std::size_t i = 2;
    std::int64_t numbers[2] = {0, 0};
    for (std::int64_t& number : numbers) {
        for (;;) {
            while (i < head.size() && std::isspace(head[i]))
                ++i;
            if (i < head.size() && head[i] == '#') {
                while (i < head.size() && head[i] != '\n' && head[i] != '\r')
                    ++i;
                continue;
            }
            break;
        }
        if (i >= head.size() || !std::isdigit(head[i]))
            return;
        for (; i < head.size() && std::isdigit(head[i]); ++i) {
            number = number * 10 + (head[i] - '0');
            if (number > (std::int64_t(1) << 40))
                return;
        }
    }
    if (i < head.size())
        SetSize(header, numbers[0], numbers[1]);
}

void ReadWebPSize(const std::vector<unsigned char>& head, ImageFileHeader& header)
{
    if (head.size() < 30)
        return;
    const unsigned char* chunk = &head[12];
    const unsigned char* data = &head[20];
    if (std::equal(chunk, chunk + 4, "VP8X")) {
        SetSize(header, static_cast<std::int64_t>(LittleEndian(data + 4, 3)) + 1,
                static_cast<std::int64_t>(LittleEndian(data + 7, 3)) + 1);
    } else if (std::equal(chunk, chunk + 4, "VP8L")) {
        if (data[0] != 0x2F)
            return;
        const std::uint64_t bits = LittleEndian(data + 1, 4);
        SetSize(header, static_cast<std::int64_t>(bits & 0x3FFF) + 1,
                static_cast<std::int64_t>((bits >> 14) & 0x3FFF) + 1);
    } else if (std::equal(chunk, chunk + 4, "VP8 ")) {
        if (data[3] != 0x9D || data[4] != 0x01 || data[5] != 0x2A)
            return;
        SetSize(header, static_cast<std::int64_t>(LittleEndian(data + 6, 2) & 0x3FFF),
                static_cast<std::int64_t>(LittleEndian(data + 8, 2) & 0x3FFF));
    }
}

// Reads a file byte by byte through its stream buffer, which a scan of a whole page's JPEG data
// needs to be fast.
class ByteReader
{
public:
    explicit ByteReader(std::ifstream& in) : m_Buffer(in.rdbuf()) {}
    // The next byte; EOF at the end of the file.
    int Next() { return m_Buffer->sbumpc(); }
    // False when the file ends within the bytes skipped.
    bool Skip(std::uint64_t count)
    {
        for (; count > 0; --count)
            if (Next() == EOF)
                return false;
        return true;
    }

private:
    std::streambuf* m_Buffer;
};

// A marker without a length: the restart markers, TEM and the start of image.
bool IsStandAloneMarker(int marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

constexpr int NOT_A_MARKER = -2;

// The code of the marker that comes next (after any fill bytes); EOF at the end of the file,
// NOT_A_MARKER when something else comes.
int NextMarker(ByteReader& reader)
{
    const int byte = reader.Next();
    if (byte != 0xFF)
        return byte == EOF ? EOF : NOT_A_MARKER;
    int marker = reader.Next();
    while (marker == 0xFF)
        marker = reader.Next();
    return marker;
}

// The code of the marker that ends the entropy-coded data of a scan, or EOF: within the data a
// 0xFF is followed by 0 (a stuffed byte) or by a restart marker.
int MarkerAfterScan(ByteReader& reader)
{
    for (;;) {
        int byte = reader.Next();
        if (byte == EOF)
            return EOF;
        if (byte != 0xFF)
            continue;
        while (byte == 0xFF)
            byte = reader.Next();
        if (byte != 0x00 && !(byte >= 0xD0 && byte <= 0xD7))
            return byte;
    }
}

// A progressive file decodes every scan over the whole page: a few hundred bytes of scans that
// each cover a large page keep the decoder busy for minutes. Encoders write about ten.
constexpr int MAX_JPEG_SCANS = 100;

struct JpegWalk
{
    // Whether the file ends before its end-of-image marker.
    bool cutShort = false;
    int scans = 0;
};

// The markers of a JPEG file up to its end-of-image marker; nothing for a file that is no JPEG
// file, cannot be read, or holds something else where a marker belongs.
JpegWalk WalkJpeg(const std::string& path)
{
    JpegWalk walk;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return walk;
    ByteReader reader(in);
    if (reader.Next() != 0xFF || reader.Next() != 0xD8)
        return walk;
    int marker = NextMarker(reader);
    for (;;) {
        if (marker == EOF) {
            walk.cutShort = true;
            return walk;
        }
        if (marker == NOT_A_MARKER || marker == 0xD9)
            return walk;
        if (!IsStandAloneMarker(marker)) {
            const int high = reader.Next();
            const int low = reader.Next();
            if (high == EOF || low == EOF) {
                walk.cutShort = true;
                return walk;
            }
            const int length = (high << 8) | low;
            if (length < 2)
                return walk;
            if (!reader.Skip(static_cast<std::uint64_t>(length - 2))) {
                walk.cutShort = true;
                return walk;
            }
        }
        if (marker == 0xDA)
            ++walk.scans;
        marker = marker == 0xDA ? MarkerAfterScan(reader) : NextMarker(reader);
    }
}

// The first chunk of a PNG file, before its end chunk, that declares more bytes than are left in
// the file: its decoder sets aside what a text or profile chunk declares before it finds the file
// shorter, up to 2 GB for a file of a hundred bytes. Empty when there is none.
std::string PngChunkRefusal(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return std::string();
    const auto size = static_cast<std::uint64_t>(std::max<std::streamoff>(in.tellg(), 0));
    // Every chunk is 12 bytes at least: the walk ends within size / 12 steps.
    for (std::uint64_t position = 8; position + 12 <= size;) {
        std::array<unsigned char, 8> chunk{};
        in.seekg(static_cast<std::streamoff>(position));
        if (!in.read(reinterpret_cast<char*>(chunk.data()), 8))
            return std::string();
        const std::uint64_t length = BigEndian(chunk.data(), 4);
        const std::string type(chunk.begin() + 4, chunk.end());
        if (type == "IEND")
            return std::string();
        const std::uint64_t left = size - position - 12;
        if (length > left) {
            const bool named = std::all_of(type.begin(), type.end(), [](char c) {
                return std::isalpha(static_cast<unsigned char>(c));
            });
            return "the file is damaged or cut short: its " + (named ? type + " " : std::string())
                   + "chunk declares " + std::to_string(length) + " bytes, more than the "
                   + std::to_string(left) + " left in the file";
        }
        position += 12 + length;
    }
    return std::string();
}

} // namespace

ImageFileHeader ReadImageFileHeader(const std::string& path)
{
    ImageFileHeader header;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return header;
    std::vector<unsigned char> head(HEAD_SIZE);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    header.start.assign(head.begin(), head.begin() + std::min(head.size(), DECODER_CHOICE_BYTES));

    if (StartsWith(head, {'I', 'I', 42, 0}) || StartsWith(head, {'M', 'M', 0, 42})
        || StartsWith(head, {'I', 'I', 43, 0}) || StartsWith(head, {'M', 'M', 0, 43})) {
        header.format = ImageFileFormat::Tiff;
    } else if (StartsWith(head, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) {
        header.format = ImageFileFormat::Png;
        ReadPngSize(head, header);
    } else if (StartsWith(head, {0xFF, 0xD8, 0xFF})) {
        header.format = ImageFileFormat::Jpeg;
        ReadJpegSize(in, header);
    } else if (StartsWith(head, {'B', 'M'})) {
        header.format = ImageFileFormat::Bmp;
        ReadBmpSize(head, header);
    } else if (StartsWith(head, {0, 0, 0, 12, 'j', 'P', ' ', ' ', '\r', '\n', 0x87, '\n'})) {
        header.format = ImageFileFormat::Jpeg2000;
        ReadJp2Size(in, header);
    } else if (StartsWith(head, {0xFF, 0x4F, 0xFF, 0x51})) {
        header.format = ImageFileFormat::Jpeg2000;
        ReadCodestreamSize(&head[2], head.size() - 2, header);
    } else if (head.size() >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6'
               && std::isspace(head[2])) {
        header.format = ImageFileFormat::Pnm;
        ReadPnmSize(head, header);
    } else if (head.size() >= 12 && StartsWith(head, {'R', 'I', 'F', 'F'})
               && std::equal(head.begin() + 8, head.begin() + 12, "WEBP")) {
        header.format = ImageFileFormat::WebP;
        ReadWebPSize(head, header);
    } else if (StartsWith(head, {0x59, 0xA6, 0x6A, 0x95})) {
        header.format = ImageFileFormat::SunRaster;
        if (head.size() >= 12)
            SetSize(header, static_cast<std::int64_t>(BigEndian(&head[4], 4)),
                    static_cast<std::int64_t>(BigEndian(&head[8], 4)));
    }
    return header;
}

std::string FileOpeningRefusal(const CUniString& path)
{
    const CReadableFile file(FileNameToBytes(path));
    if (!file.IsOpen())
        return file.GetRefusal();
    if (file.GetSize() == 0)
        return "the file is empty";
    return std::string();
}

std::string SizeRefusal(std::int64_t width, std::int64_t height)
{
    if (IsImageSizeSane(width, height))
        return std::string();
    return "the declared size " + std::to_string(width) + " x " + std::to_string(height)
           + " is beyond the accepted limits";
}

std::string HeaderRefusal(const ImageFileHeader& header)
{
    if (header.format == ImageFileFormat::Unknown)
        return "the file is not of an image format that is read";
    if (header.format == ImageFileFormat::Tiff)
        return std::string();
    if (!header.sizeRead)
        return "the image header does not give the size";
    return SizeRefusal(header.width, header.height);
}

std::string DecodeRefusal(const std::string& path, const ImageFileHeader& header, bool* cutShort)
{
    std::string refusal = HeaderRefusal(header);
    if (refusal.empty())
        refusal = ForeignDecoderRefusal(header.start, header.format);
    if (refusal.empty() && header.format == ImageFileFormat::Png)
        return PngChunkRefusal(path);
    if (!refusal.empty() || header.format != ImageFileFormat::Jpeg)
        return refusal;
    const JpegWalk walk = WalkJpeg(path);
    if (cutShort)
        *cutShort = walk.cutShort;
    if (walk.scans > MAX_JPEG_SCANS)
        return "the JPEG file holds " + std::to_string(walk.scans) + " scans, more than the "
               + std::to_string(MAX_JPEG_SCANS) + " accepted";
    return std::string();
}

namespace {

// The size the first TIFF directory gives; false when it gives none.
bool ReadTiffSize(const std::string& path, std::int64_t& width, std::int64_t& height)
{
    CTiffFile file(path.c_str(), "r");
    std::uint32_t tiffWidth = 0;
    std::uint32_t tiffHeight = 0;
    if (!file.IsOpen() || !TIFFGetField(file.Get(), TIFFTAG_IMAGEWIDTH, &tiffWidth)
        || !TIFFGetField(file.Get(), TIFFTAG_IMAGELENGTH, &tiffHeight))
        return false;
    width = tiffWidth;
    height = tiffHeight;
    return true;
}

// Why the first TIFF directory's strips (or tiles) cannot fill its declared size: one the size
// needs has no bytes, or lies beyond the end of the file. A directory whose image length was
// damaged to a hundred thousand rows would otherwise have its decoder allocate the pixels of
// rows the file never held. Empty when every one is there.
std::string TiffDataRefusal(const std::string& path, std::int64_t width, std::int64_t height)
{
    CTiffFile file(path.c_str(), "r");
    struct stat status
    {
    };
    if (!file.IsOpen() || ::stat(path.c_str(), &status) != 0)
        return std::string();
    TIFF* tiff = file.Get();
    const auto fileSize = std::uint64_t(status.st_size);
    const bool tiled = TIFFIsTiled(tiff) != 0;
    const std::uint32_t pieces = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    for (std::uint32_t piece = 0; piece < pieces; ++piece) {
        const std::uint64_t bytes = TIFFGetStrileByteCount(tiff, piece);
        const std::uint64_t offset = TIFFGetStrileOffset(tiff, piece);
        if (bytes == 0 || offset > fileSize || bytes > fileSize - offset)
            return "the image data of the file cannot fill the declared size "
                   + std::to_string(width) + " x " + std::to_string(height) + ": "
                   + (tiled ? "tile " : "strip ") + std::to_string(piece + 1) + " of "
                   + std::to_string(pieces) + " is missing or lies beyond the end of the file";
    }
    return std::string();
}

} // namespace

bool ReadDeclaredImageSize(const std::string& path, std::int64_t& width, std::int64_t& height)
{
    const ImageFileHeader header = ReadImageFileHeader(path);
    if (header.format == ImageFileFormat::Tiff)
        return ReadTiffSize(path, width, height);
    width = header.width;
    height = header.height;
    return header.sizeRead;
}

std::string ImageFileRefusal(const std::string& path)
{
    const ImageFileHeader header = ReadImageFileHeader(path);
    std::string refusal = DecodeRefusal(path, header);
    if (!refusal.empty() || header.format != ImageFileFormat::Tiff)
        return refusal;
    std::int64_t width = 0;
    std::int64_t height = 0;
    if (!ReadTiffSize(path, width, height))
        return "the TIFF directory does not give the size";
    refusal = SizeRefusal(width, height);
    return refusal.empty() ? TiffDataRefusal(path, width, height) : refusal;
}

std::string MemoryRefusal(const std::string& path)
{
    ImageFileHeader header = ReadImageFileHeader(path);
    if (header.format == ImageFileFormat::Tiff)
        header.sizeRead = ReadTiffSize(path, header.width, header.height);
    if (!header.sizeRead || !SizeRefusal(header.width, header.height).empty())
        return std::string();
    const auto bytes = static_cast<std::size_t>(header.width) * static_cast<std::size_t>(header.height) * 4;
    // Through a volatile pointer: an optimizer may leave out a block that is freed unused, and
    // the probe would then always succeed.
    void* volatile block = std::malloc(bytes);
    if (block != nullptr) {
        std::free(block);
        return std::string();
    }
    return MemoryRefusalFor(header.width, header.height);
}

namespace {

constexpr char NOT_ENOUGH_MEMORY[] = "there is not enough memory";

} // namespace

std::string MemoryRefusalFor(std::int64_t width, std::int64_t height)
{
    return std::string(NOT_ENOUGH_MEMORY) + " for an image of " + std::to_string(width) + " x "
           + std::to_string(height) + " pixels";
}

bool IsMemoryRefusal(const std::string& reason)
{
    return reason.rfind(NOT_ENOUGH_MEMORY, 0) == 0;
}

bool IsJpegCutShort(const std::string& path)
{
    return WalkJpeg(path).cutShort;
}

int CountTiffPages(const CUniString& path)
{
    if (path.isEmpty() || !CExtraFileHelper::FileExists(path))
        return 0;
    const QByteArray narrow = FileNameToBytes(path);
    if (ReadImageFileHeader(narrow.toStdString()).format != ImageFileFormat::Tiff)
        return 0;
    CTiffFile file(narrow.constData(), "r");
    return file.IsOpen() ? static_cast<int>(TIFFNumberOfDirectories(file.Get())) : 0;
}

} // namespace Ostrel

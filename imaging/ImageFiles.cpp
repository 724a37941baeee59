#include "imaging/ImageFiles.h"

#include "foundation/ExtraFileHelper.h"
#include "imaging/BiLevelImage.h"
#include "geometry/ImageLimits.h"
#include "imaging/TiffFile.h"
#include "imaging/TiffImageWriter.h"

#include <opencv2/imgcodecs.hpp>

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <string>
#include <typeinfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ostrel {

namespace {

bool HasTiffExtension(const CUniString& path)
{
    const QString lower = path.toLower();
    return lower.endsWith(QLatin1String(".tif")) || lower.endsWith(QLatin1String(".tiff"));
}

std::uint32_t BigEndian(const unsigned char* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// Width and height a JPEG stream declares in its frame header; false when none is found.
bool ReadJpegSize(std::ifstream& in, std::int64_t& width, std::int64_t& height)
{
    in.seekg(2);
    for (;;) {
        int byte = in.get();
        if (byte != 0xFF)
            return false;
        while (byte == 0xFF)
            byte = in.get();
        if (byte == EOF)
            return false;
        if (byte == 0x01 || (byte >= 0xD0 && byte <= 0xD7))
            continue;
        std::array<unsigned char, 2> lengthBytes{};
        if (!in.read(reinterpret_cast<char*>(lengthBytes.data()), 2))
            return false;
        const std::uint32_t length = BigEndian(lengthBytes.data(), 2);
        const bool frame = byte >= 0xC0 && byte <= 0xCF && byte != 0xC4 && byte != 0xC8 && byte != 0xCC;
        if (frame) {
            std::array<unsigned char, 5> header{};
            if (!in.read(reinterpret_cast<char*>(header.data()), 5))
                return false;
            height = BigEndian(header.data() + 1, 2);
            width = BigEndian(header.data() + 3, 2);
            return true;
        }
        if (length < 2)
            return false;
        in.seekg(length - 2, std::ios::cur);
    }
}

// The size a TIFF, PNG or JPEG file declares, read from its header before the image library
// allocates anything; false for other formats or when the header does not say.
bool ReadDeclaredSize(const std::string& path, std::int64_t& width, std::int64_t& height)
{
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, 24> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size()) && in.gcount() < 4)
        return false;
    static constexpr unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (in.gcount() == 24 && std::equal(PNG_SIGNATURE, PNG_SIGNATURE + 8, head.begin())) {
        width = BigEndian(head.data() + 16, 4);
        height = BigEndian(head.data() + 20, 4);
        return true;
    }
    if (head[0] == 0xFF && head[1] == 0xD8) {
        in.clear();
        return ReadJpegSize(in, width, height);
    }
    const bool tiff = (head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M');
    if (!tiff)
        return false;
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

// Writes a file through write(temporaryPath) beside the target and renames it over the target
// only when write succeeded. The temporary name keeps the target's extension, which decides the
// image library's format; the file takes over the permissions of a target it replaces.
template <typename Write>
bool WriteReplacing(const std::string& target, Write write)
{
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = target.substr(folder.size());
    const std::size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    std::string temporary;
    for (int attempt = 0; attempt < 100 && temporary.empty(); ++attempt) {
        const std::string candidate = folder + ".~" + name + "."
            + std::to_string(QRandomGenerator::global()->bounded(1000000000)) + extension;
        const int descriptor = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            ::close(descriptor);
            temporary = candidate;
        } else if (errno != EEXIST) {
            return false;
        }
    }
    if (temporary.empty())
        return false;
    bool written = false;
    try {
        written = write(temporary);
    } catch (const cv::Exception&) {
        written = false;
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    struct stat previous {};
    if (written && ::stat(target.c_str(), &previous) == 0)
        written = ::chmod(temporary.c_str(), previous.st_mode & 07777) == 0;
    if (written && ::rename(temporary.c_str(), target.c_str()) == 0)
        return true;
    ::unlink(temporary.c_str());
    return false;
}

} // namespace

std::unique_ptr<ImageFileInfo> ReadTiffImageInfo(const CUniString& path)
{
    auto info = std::make_unique<ImageFileInfo>();
    if (path.isEmpty() || !CExtraFileHelper::FileExists(path) || !HasTiffExtension(path))
        return info;
    const QByteArray narrow = path.toUtf8();
    CTiffFile file(narrow.constData(), "r");
    TIFF* tiff = file.Get();
    if (!tiff)
        return info;
    float xResolution = 0.0f;
    float yResolution = 0.0f;
    file.GetResolution(xResolution, yResolution);
    info->xResolution = xResolution;
    info->yResolution = yResolution;

    std::uint16_t bitsPerSample = 1;
    std::uint16_t photometric = 0;
    std::uint16_t samplesPerPixel = 0;
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric)) {
        if (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK
            || photometric == PHOTOMETRIC_PALETTE)
            info->bitsPerPixel = bitsPerSample;
        else if (photometric == PHOTOMETRIC_RGB && TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel))
            info->bitsPerPixel = samplesPerPixel * bitsPerSample;
    }
    return info;
}

COpenCvImage* LoadOpenCvImage(const CUniString& path, int mode)
{
    if (path.isEmpty() || !CExtraFileHelper::FileExists(path))
        return nullptr;
    const QByteArray narrowBytes = path.toUtf8();
    const std::string narrow(narrowBytes.constData(), static_cast<std::size_t>(narrowBytes.size()));
    const std::unique_ptr<ImageFileInfo> info = ReadTiffImageInfo(path);

    std::int64_t width = 0;
    std::int64_t height = 0;
    if (ReadDeclaredSize(narrow, width, height) && !IsImageSizeSane(width, height))
        return nullptr;

    int readFlags = cv::IMREAD_GRAYSCALE;
    int kind = mode;
    bool binarise = false;
    if (mode == 1 && info->bitsPerPixel == 1) {
        kind = COpenCvImage::KIND_BILEVEL;
    } else if (mode == 1 || mode == 2) {
        readFlags = cv::IMREAD_COLOR;
        kind = mode == 1 ? COpenCvImage::KIND_DETECT : COpenCvImage::KIND_COLOUR;
    } else {
        binarise = mode == COpenCvImage::KIND_BILEVEL;
    }
    cv::Mat pixels;
    try {
        pixels = cv::imread(narrow, readFlags | cv::IMREAD_IGNORE_ORIENTATION);
    } catch (const cv::Exception&) {
        return nullptr;
    }
    if (pixels.empty())
        return nullptr;
    COpenCvImage* image = COpenCvImage::CreateFromMat(kind, pixels, binarise);
    if (!image)
        return nullptr;
    image->SetImageInfo(info.get());
    QString folder;
    QString file;
    CExtraFileHelper::SplitPath(path, folder, file);
    image->SetFileName(file);
    image->SetFilePath(path);
    return image;
}

bool SaveOpenCvImage(COpenCvImage* image, const CUniString& path)
{
    if (!image || path.isEmpty())
        return false;
    const QByteArray narrowBytes = path.toUtf8();
    const std::string narrow(narrowBytes.constData(), static_cast<std::size_t>(narrowBytes.size()));
    if (typeid(*image) == typeid(COpenCvBiLevelImage) && HasTiffExtension(path)) {
        CBiLevelImage biLevel;
        if (!biLevel.Create(image->GetWidth(), image->GetHeight(), RGBCOLOUR_WHITE, nullptr, false))
            return false;
        for (int y = 0; y < image->GetHeight(); ++y) {
            unsigned char* row = biLevel.GetLineArray()[y];
            for (int x = 0; x < image->GetWidth(); ++x)
                if (image->IsBlack(x, y))
                    row[x] = 0;
        }
        if (const ImageFileInfo* info = image->GetImageInfo())
            biLevel.SetResolution(info->xResolution, info->yResolution);
        return WriteReplacing(narrow, [&](const std::string& temporary) {
            return CTiffImageWriter().WriteImage(&biLevel, temporary.c_str());
        });
    }
    const cv::Mat pixels = image->GetMat();
    if (pixels.empty())
        return false;
    return WriteReplacing(narrow, [&](const std::string& temporary) { return cv::imwrite(temporary, pixels); });
}

} // namespace Ostrel

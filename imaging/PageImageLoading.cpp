#include "imaging/PageImageLoading.h"

#include "foundation/Diagnostics.h"
#include "foundation/ExtraFileHelper.h"
#include "geometry/ImageLimits.h"
#include "imaging/ImageFileHeader.h"
#include "imaging/ImageFileResolution.h"
#include "imaging/ScaledPnmReader.h"
#include "imaging/TiffFile.h"
#include "imaging/TiffMatReader.h"
#include "imaging/TiffPageTags.h"
#include "platform/FileNameBytes.h"

#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <string>

namespace Ostrel {

namespace {

// The bits per pixel and resolution of the open file's current directory.
std::unique_ptr<ImageFileInfo> InfoOf(CTiffFile& file)
{
    auto info = std::make_unique<ImageFileInfo>();
    TIFF* tiff = file.Get();
    float xResolution = 0.0f;
    float yResolution = 0.0f;
    file.GetResolution(xResolution, yResolution);
    info->xResolution = xResolution;
    info->yResolution = yResolution;
    std::uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    info->resolutionUnit = unit;
    info->tiffTags = CTiffPageTags::Read(tiff);

    std::uint16_t bitsPerSample = 1;
    std::uint16_t photometric = 0;
    std::uint16_t samplesPerPixel = 0;
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric)) {
        if (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK
            || photometric == PHOTOMETRIC_PALETTE)
            info->bitsPerPixel = bitsPerSample;
        else if (photometric == PHOTOMETRIC_RGB
                 && TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel))
            info->bitsPerPixel = samplesPerPixel * bitsPerSample;
    }
    return info;
}

// How the mode and the file's bits per pixel say a page is read.
struct ReadChoice
{
    bool colour = false;
    int kind = 0;
    bool binarise = false;
};

ReadChoice ChooseRead(int mode, const ImageFileInfo& info)
{
    ReadChoice choice;
    choice.kind = mode;
    if (mode == 1 && info.bitsPerPixel == 1) {
        choice.kind = COpenCvImage::KIND_BILEVEL;
    } else if (mode == 1 || mode == 2) {
        choice.colour = true;
        choice.kind = mode == 1 ? COpenCvImage::KIND_DETECT : COpenCvImage::KIND_COLOUR;
    } else {
        choice.binarise = mode == COpenCvImage::KIND_BILEVEL;
    }
    return choice;
}

// Tells on the standard error stream why a file gives no image, and hands the reason to the
// caller, who reports the failure to the user.
COpenCvImage* Refuse(const std::string& path, const std::string& reason, std::string* told)
{
    CDiagnostics::Print(CDiagnostics::Stream::Error,
                        "Image not loaded: " + path + ": " + reason + "\n");
    if (told)
        *told = reason;
    return nullptr;
}

// What a decoder that tells no reason of its own says for a file it could not decode.
constexpr const char* UNDECODED = "the image data could not be decoded: the file is damaged, cut "
                                  "short or of a kind that is not read";

// Said after the file's name when the image lacks the transparency of its file.
constexpr const char* TRANSPARENCY_LEFT_OUT =
    "holds transparent pixels: the image is shown and saved without its transparency.";

void AddNote(std::string& notes, const char* note)
{
    notes += notes.empty() ? note : std::string(" It ") + note;
}

// The reason, followed by libtiff's own words when it gave any.
std::string WithTiffError(const char* reason, const CTiffFile& file)
{
    return file.HasError() ? reason + std::string(" (") + file.GetLastError() + ")" : reason;
}

// The page in colour (three channels, blue first) or as one grey channel, weighted as the image
// library turns a colour file grey; empty when it has no pixels.
cv::Mat MatOf(const ScaledPnmPage& page, bool colour)
{
    if (page.samples.empty())
        return cv::Mat();
    // The samples stay the page's own until copied below.
    const cv::Mat samples(page.height, page.width, CV_8UC(page.channels),
                          const_cast<unsigned char*>(page.samples.data()));
    if (page.channels == 1 && !colour)
        return samples.clone();
    cv::Mat pixels;
    cv::cvtColor(samples, pixels,
                 page.channels == 1 ? cv::COLOR_GRAY2BGR
                 : colour           ? cv::COLOR_RGB2BGR
                                    : cv::COLOR_RGB2GRAY);
    return pixels;
}

} // namespace

bool HasTiffExtension(const CUniString& path)
{
    const QString lower = path.toLower();
    return lower.endsWith(QLatin1String(".tif")) || lower.endsWith(QLatin1String(".tiff"));
}

std::unique_ptr<ImageFileInfo> ReadTiffImageInfo(const CUniString& path)
{
    if (path.isEmpty() || !CExtraFileHelper::FileExists(path) || !HasTiffExtension(path))
        return std::make_unique<ImageFileInfo>();
    const QByteArray narrow = FileNameToBytes(path);
    CTiffFile file(narrow.constData(), "r");
    if (!file.IsOpen())
        return std::make_unique<ImageFileInfo>();
    return InfoOf(file);
}

COpenCvImage* LoadPageImage(const CUniString& path, int mode, DecodeOtherFormat decodeOther,
                            std::string* reason)
{
    if (path.isEmpty()) {
        if (reason)
            *reason = "no file name";
        return nullptr;
    }
    const QByteArray narrowBytes = FileNameToBytes(path);
    const std::string narrow(narrowBytes.constData(), static_cast<std::size_t>(narrowBytes.size()));
    const auto Refuse = [&](const std::string& why) { return Ostrel::Refuse(narrow, why, reason); };
    if (const std::string refusal = FileOpeningRefusal(path); !refusal.empty())
        return Refuse(refusal);

    const ImageFileHeader header = ReadImageFileHeader(narrow);
    bool jpegCutShort = false;
    if (const std::string refusal = DecodeRefusal(narrow, header, &jpegCutShort); !refusal.empty())
        return Refuse(refusal);

    // Only a file named as TIFF has its bits per pixel and resolution taken from its TIFF
    // fields; PNG and JPEG files give their resolution and their EXIF block.
    std::unique_ptr<ImageFileInfo> info = std::make_unique<ImageFileInfo>();
    ReadChoice choice;
    cv::Mat pixels;
    if (header.format == ImageFileFormat::Tiff) {
        // Decoded once, by libtiff, straight into the matrix; the size is checked before.
        CTiffFile file(narrow.c_str(), "r");
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        if (!file.IsOpen())
            return Refuse(WithTiffError("the TIFF file could not be opened", file));
        if (!TIFFGetField(file.Get(), TIFFTAG_IMAGEWIDTH, &width)
            || !TIFFGetField(file.Get(), TIFFTAG_IMAGELENGTH, &height))
            return Refuse("the TIFF file does not give the image size");
        if (const std::string refusal = SizeRefusal(width, height); !refusal.empty())
            return Refuse(refusal);
        if (HasTiffExtension(path))
            info = InfoOf(file);
        choice = ChooseRead(mode, *info);
        // A 1-bit page libtiff turns into colours (a palette of two colours that need not be
        // black and white, tiles) is grey once read: its pixels are made black and white here,
        // for a save writes anything but black as white.
        if (choice.kind == COpenCvImage::KIND_BILEVEL && !IsPackedBiLevelPage(file))
            choice.binarise = true;
        TiffMatNotes notes;
        bool outOfMemory = false;
        try {
            pixels = ReadTiffMat(file, choice.colour, &notes);
        } catch (const cv::Exception& exception) {
            pixels = cv::Mat();
            outOfMemory = exception.code == cv::Error::StsNoMem;
        }
        if (pixels.empty() && !notes.unsupported.empty())
            return Refuse("this kind of TIFF file is not read (" + notes.unsupported + ")");
        if (outOfMemory)
            return Refuse(MemoryRefusalFor(width, height));
        if (pixels.empty()) {
            const std::string memory = MemoryRefusal(narrow);
            return Refuse(memory.empty() ? WithTiffError("the image data could not be decoded", file)
                                         : memory);
        }
        if (const tdir_t pages = TIFFNumberOfDirectories(file.Get()); pages > 1)
            info->incomplete =
                "holds " + std::to_string(pages) + " pages: only the first one is opened.";
        if (notes.transparent)
            AddNote(info->incomplete, TRANSPARENCY_LEFT_OUT);
    } else {
        if (decodeOther == nullptr)
            return Refuse("only TIFF files are read here");
        ReadImageFileResolution(narrow, header.format, *info);
        info->tiffTags = CTiffPageTags::ReadExif(ReadExifBlock(narrow, header.format));
        choice = ChooseRead(mode, *info);
        bool transparent = false;
        bool outOfMemory = false;
        try {
            pixels = header.format == ImageFileFormat::Pnm && IsScaledPnm(narrow)
                         ? MatOf(ReadScaledPnm(narrow), choice.colour)
                         : decodeOther(narrow, choice.colour,
                                       header.transparency ? &transparent : nullptr);
        } catch (const cv::Exception& exception) {
            pixels = cv::Mat();
            outOfMemory = exception.code == cv::Error::StsNoMem;
        }
        if (pixels.empty()) {
            const std::string memory = MemoryRefusal(narrow);
            if (outOfMemory && memory.empty())
                return Refuse("there is not enough memory to decode the image");
            return Refuse(memory.empty() ? UNDECODED : memory);
        }
        // The decoder fills what a file cut short lacks without a word.
        if (jpegCutShort)
            info->incomplete = "ends before its image data does: the part of the page it lacks "
                               "is shown grey.";
        if (transparent)
            AddNote(info->incomplete, TRANSPARENCY_LEFT_OUT);
    }
    if (const std::string refusal = SizeRefusal(pixels.cols, pixels.rows); !refusal.empty())
        return Refuse(refusal);
    COpenCvImage* image = COpenCvImage::CreateFromMat(choice.kind, pixels, choice.binarise);
    if (!image)
        return Refuse("the image could not be made from the decoded pixels");
    image->SetImageInfo(info.get());
    QString folder;
    QString file;
    CExtraFileHelper::SplitPath(path, folder, file);
    image->SetFileName(file);
    image->SetFilePath(path);
    return image;
}

} // namespace Ostrel

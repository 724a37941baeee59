#include "imaging/ImageFiles.h"

#include "imaging/BiLevelImage.h"
#include "imaging/PageImageLoading.h"
#include "imaging/TiffImageWriter.h"
#include "platform/FileNameBytes.h"
#include "platform/FileReplacement.h"

#include <opencv2/imgcodecs.hpp>

#include <QByteArrayView>

#include <cerrno>
#include <cstring>
#include <string>
#include <typeinfo>

#include <unistd.h>

namespace Ostrel {

namespace {

// The image library's decoder of the formats other than TIFF. The transparency is read in a
// second pass of the file's own samples, asked for only of files whose header gives them any.
cv::Mat DecodeWithTheImageLibrary(const std::string& path, bool colour, bool* transparent)
{
    cv::Mat pixels = cv::imread(path, (colour ? cv::IMREAD_COLOR : cv::IMREAD_GRAYSCALE)
                                          | cv::IMREAD_IGNORE_ORIENTATION);
    if (!transparent || pixels.empty())
        return pixels;
    *transparent = false;
    const cv::Mat samples = cv::imread(path, cv::IMREAD_UNCHANGED | cv::IMREAD_IGNORE_ORIENTATION);
    if (samples.channels() != 2 && samples.channels() != 4)
        return pixels;
    cv::Mat alpha;
    cv::extractChannel(samples, alpha, samples.channels() - 1);
    double least = 0.0;
    cv::minMaxLoc(alpha, &least);
    *transparent = least < (alpha.depth() == CV_16U ? 65535.0 : 255.0);
    return pixels;
}

// Sets to 0 (black) the bytes of target whose pixel in row y is darker than half the white
// value. A page classed black and white by sampling may hold grey or coloured pixels the
// sampling missed; they are shown as they are and saved as the nearer of black and white, as
// binarising does.
template <typename Sample>
void MarkDarkRow(const cv::Mat& pixels, int y, int whiteValue, unsigned char* target)
{
    const Sample* row = pixels.ptr<Sample>(y);
    const int threshold = whiteValue / 2;
    if (pixels.channels() == 1) {
        for (int x = 0; x < pixels.cols; ++x)
            if (row[x] < threshold)
                target[x] = 0;
        return;
    }
    // Weighted as the image library turns blue, green, red into grey.
    for (int x = 0; x < pixels.cols; ++x, row += 3)
        if (row[0] * 114 + row[1] * 587 + row[2] * 299 < threshold * 1000)
            target[x] = 0;
}

void MarkDarkPixels(const cv::Mat& pixels, int y, int whiteValue, unsigned char* target)
{
    if (pixels.depth() == CV_8U)
        MarkDarkRow<unsigned char>(pixels, y, whiteValue, target);
    else
        MarkDarkRow<unsigned short>(pixels, y, whiteValue, target);
}

// Writes a file through write(temporaryPath) beside the target and puts it in the target's
// place only when write succeeded (platform/FileReplacement.h). The temporary name keeps the
// target's extension, which decides the image library's format. The image libraries tell no
// reason of their own: a failed write gives the system's, when one was set while they wrote.
template <typename Write>
bool WriteReplacing(const std::string& target, QString* errorMessage, Write write)
{
    // The name's bytes need not be UTF-8.
    const QString path = FileNameFromBytes(QByteArrayView(target.data(), qsizetype(target.size())));
    const QString temporary = CreateTemporaryBeside(path, errorMessage);
    if (temporary.isEmpty())
        return false;
    bool written = false;
    errno = 0;
    try {
        written = write(FileNameToBytes(temporary).toStdString());
    } catch (const cv::Exception&) {
        written = false;
    } catch (...) {
        ::unlink(FileNameToBytes(temporary).constData());
        throw;
    }
    if (written)
        return CommitTemporary(temporary, path, errorMessage);
    const int error = errno;
    ::unlink(FileNameToBytes(temporary).constData());
    if (errorMessage)
        *errorMessage = error != 0 ? QString::fromLocal8Bit(std::strerror(error))
                                   : QStringLiteral("the image could not be encoded");
    return false;
}

} // namespace

COpenCvImage* LoadOpenCvImage(const CUniString& path, int mode, std::string* reason)
{
    return LoadPageImage(path, mode, &DecodeWithTheImageLibrary, reason);
}

bool SaveOpenCvImage(COpenCvImage* image, const CUniString& path, QString* errorMessage)
{
    if (!image || path.isEmpty()) {
        if (errorMessage)
            *errorMessage = QStringLiteral("no image or no file name");
        return false;
    }
    const QByteArray narrowBytes = FileNameToBytes(path);
    const std::string narrow(narrowBytes.constData(), static_cast<std::size_t>(narrowBytes.size()));
    if (typeid(*image) == typeid(COpenCvBiLevelImage) && HasTiffExtension(path)) {
        CBiLevelImage biLevel;
        if (!biLevel.Create(image->GetWidth(), image->GetHeight(), RGBCOLOUR_WHITE, nullptr,
                            false)) {
            if (errorMessage)
                *errorMessage = QStringLiteral("not enough memory");
            return false;
        }
        const cv::Mat pixels = image->GetMat();
        for (int y = 0; y < image->GetHeight(); ++y)
            MarkDarkPixels(pixels, y, image->GetWhiteValue(), biLevel.GetLineArray()[y]);
        CTiffImageWriter writer;
        if (const ImageFileInfo* info = image->GetImageInfo()) {
            biLevel.SetResolution(info->xResolution, info->yResolution);
            writer.KeepFromSource(info->resolutionUnit, info->tiffTags);
        }
        return WriteReplacing(narrow, errorMessage, [&](const std::string& temporary) {
            return writer.WriteImage(&biLevel, temporary.c_str());
        });
    }
    const cv::Mat pixels = image->GetMat();
    if (pixels.empty()) {
        if (errorMessage)
            *errorMessage = QStringLiteral("the image is empty");
        return false;
    }
    return WriteReplacing(narrow, errorMessage, [&](const std::string& temporary) {
        return cv::imwrite(temporary, pixels);
    });
}

} // namespace Ostrel

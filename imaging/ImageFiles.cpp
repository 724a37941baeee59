#include "imaging/ImageFiles.h"

#include "imaging/BiLevelImage.h"
#include "imaging/PageImageLoading.h"
#include "imaging/TiffImageWriter.h"
#include "platform/FileReplacement.h"

#include <opencv2/imgcodecs.hpp>

#include <QFile>

#include <string>
#include <typeinfo>

namespace Ostrel {

namespace {

// The image library's decoder of the formats other than TIFF.
cv::Mat DecodeWithTheImageLibrary(const std::string& path, bool colour)
{
    return cv::imread(path, (colour ? cv::IMREAD_COLOR : cv::IMREAD_GRAYSCALE)
                                | cv::IMREAD_IGNORE_ORIENTATION);
}

// Writes a file through write(temporaryPath) beside the target and puts it in the target's
// place only when write succeeded (platform/FileReplacement.h). The temporary name keeps the
// target's extension, which decides the image library's format.
template <typename Write>
bool WriteReplacing(const std::string& target, Write write)
{
    const QString path = QString::fromStdString(target);
    const QString temporary = CreateTemporaryBeside(path);
    if (temporary.isEmpty())
        return false;
    bool written = false;
    try {
        written = write(temporary.toStdString());
    } catch (const cv::Exception&) {
        written = false;
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
    if (written)
        return CommitTemporary(temporary, path);
    QFile::remove(temporary);
    return false;
}

} // namespace

COpenCvImage* LoadOpenCvImage(const CUniString& path, int mode)
{
    return LoadPageImage(path, mode, &DecodeWithTheImageLibrary);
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
    return WriteReplacing(
        narrow, [&](const std::string& temporary) { return cv::imwrite(temporary, pixels); });
}

} // namespace Ostrel

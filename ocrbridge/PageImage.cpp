#include "ocrbridge/PageImage.h"

#include "geometry/RegionPointList.h"
#include "imaging/ImageFileHeader.h"
#include "ocrbridge/PolygonMask.h"

#include <QFile>
#include <QFileInfo>

#include <allheaders.h>
#include <arrayaccess.h>

#include <algorithm>
#include <cstddef>

namespace Ostrel {

namespace {

// Why no image can be read at the path at all: it is missing, a folder or a file the process
// may not open. Empty otherwise.
std::string FileRefusal(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return "the file does not exist";
    if (info.isDir())
        return "it is a folder";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "the file cannot be opened (" + file.errorString().toStdString() + ")";
    return std::string();
}

} // namespace

Pix* ReadPageImage(const CUniString& path, CUniString& error)
{
    const QByteArray narrow = path.toUtf8();
    std::string refusal = FileRefusal(path);
    if (refusal.empty())
        refusal = ImageFileRefusal(narrow.toStdString());
    Pix* image = refusal.empty() ? pixRead(narrow.constData()) : nullptr;
    if (image == nullptr)
        error =
            CUniString(QStringLiteral("Image not read: %1: %2")
                           .arg(path, refusal.empty() ? QStringLiteral("the file does not decode")
                                                      : QString::fromStdString(refusal)));
    return image;
}

bool IntersectWithImage(ClipRectangle& rectangle, int width, int height)
{
    const ClipRectangle inside{std::max(rectangle.left, 0), std::max(rectangle.top, 0),
                               std::min(rectangle.right, width),
                               std::min(rectangle.bottom, height)};
    if (inside.left >= inside.right || inside.top >= inside.bottom)
        return false;
    rectangle = inside;
    return true;
}

Pix* ClipImageToRectangle(const ClipRectangle& rectangle, Pix* image)
{
    Box* box = boxCreateValid(rectangle.left, rectangle.top, rectangle.right - rectangle.left,
                              rectangle.bottom - rectangle.top);
    if (box == nullptr)
        return nullptr;
    Pix* clipped = pixClipRectangle(image, box, nullptr);
    boxDestroy(&box);
    return clipped;
}

namespace {

// The value that paints a pixel white: 0 in a one-bit image (1 is black there), the largest
// grey value in a grey image, white in a colour or colour-mapped image.
l_uint32 WhiteValue(Pix* image)
{
    const int depth = pixGetDepth(image);
    if (pixGetColormap(image) != nullptr || depth == 32)
        return pixGetSpp(image) == 4 ? 0xffffffffu : 0xffffff00u;
    if (depth == 1)
        return 0;
    return (l_uint32(1) << depth) - 1;
}

} // namespace

bool ClearPixelsOutsidePolygon(CRegionPointList* polygon, Pix* image, int originX, int originY)
{
    if (polygon == nullptr || polygon->GetNoPoints() == 0 || image == nullptr)
        return false;
    PolygonMask mask;
    if (!MakePolygonMask(*polygon, mask))
        return false;
    const int width = pixGetWidth(image);
    const int height = pixGetHeight(image);
    Pix* outside = pixCreate(width, height, 1);
    if (outside == nullptr)
        return false;
    l_uint32* rows = pixGetData(outside);
    const int wordsPerLine = pixGetWpl(outside);
    for (int y = 0; y < height; ++y) {
        l_uint32* row = rows + std::ptrdiff_t(y) * wordsPerLine;
        for (int x = 0; x < width; ++x) {
            if (!mask.Contains(x + originX, y + originY))
                SET_DATA_BIT(row, x);
        }
    }
    const bool painted = pixPaintThroughMask(image, outside, 0, 0, WhiteValue(image)) == 0;
    pixDestroy(&outside);
    return painted;
}

} // namespace Ostrel

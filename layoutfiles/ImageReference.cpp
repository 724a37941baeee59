#include "layoutfiles/ImageReference.h"

#include "layout/DocumentLayout.h"

#include <QDir>
#include <QFileInfo>

namespace Ostrel {

namespace {

QString Absolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

CUniString ImageReference(const QString& imagePath, const QString& layoutPath,
                          const QString& reference)
{
    const QString fileName = QFileInfo(imagePath).fileName();
    if (layoutPath.isEmpty()) {
        const bool keep =
            !reference.isEmpty()
            && (reference == fileName || reference.endsWith(QLatin1Char('/') + fileName));
        return CUniString(keep ? reference : fileName);
    }
    const QDir folder = QFileInfo(layoutPath).absoluteDir();
    const QString image = Absolute(imagePath);
    if (!reference.isEmpty()
        && Absolute(QDir::isAbsolutePath(reference) ? reference : folder.filePath(reference))
               == image)
        return CUniString(reference);
    const QString relative = folder.relativeFilePath(image);
    if (!relative.startsWith(QLatin1String("../")) && !QDir::isAbsolutePath(relative))
        return CUniString(relative);
    // An image found through a reference such as "../images/x.tif" has a path through the folder
    // of the file it was read from; written as it is, the new file would lose its image with
    // that folder.
    return CUniString(image);
}

void SetImageReferences(CDocumentLayout* layout, const QString& colourPath,
                        const QString& biLevelPath, const QString& layoutPath)
{
    if (!layout)
        return;
    const auto current = [](const char* name) {
        return name ? QString::fromUtf8(name) : QString();
    };
    if (!colourPath.isEmpty()) {
        const CUniString reference =
            ImageReference(colourPath, layoutPath, current(layout->GetImageFileNameCol()));
        layout->SetImageFileNameCol(reference.toUtf8().constData());
    }
    if (!biLevelPath.isEmpty()) {
        const CUniString reference =
            ImageReference(biLevelPath, layoutPath, current(layout->GetImageFileNameBW()));
        layout->SetImageFileNameBW(reference.toUtf8().constData());
    }
}

} // namespace Ostrel

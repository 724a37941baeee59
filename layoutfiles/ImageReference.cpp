#include "layoutfiles/ImageReference.h"

#include "layout/DocumentLayout.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace Ostrel {

namespace {

QString Absolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The existing path that path names when each of its steps is matched ignoring letter case;
// empty when there is none.
QString FindIgnoringCase(const QString& path)
{
    const QStringList steps = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString found = QStringLiteral("/");
    for (const QString& step : steps) {
        QString next = found + step;
        if (!QFileInfo::exists(next)) {
            const QStringList entries = QDir(found).entryList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
            const auto match = std::find_if(entries.begin(), entries.end(), [&](const QString& e) {
                return e.compare(step, Qt::CaseInsensitive) == 0;
            });
            if (match == entries.end())
                return QString();
            next = found + *match;
        }
        found = next + QLatin1Char('/');
    }
    found.chop(1);
    return found;
}

} // namespace

QString ResolveImageReference(const QString& folder, const QString& reference)
{
    const auto named = [&folder](const QString& name) {
        return Absolute(QDir::isAbsolutePath(name) ? name : QDir(folder).filePath(name));
    };
    const QString written = named(reference);
    if (reference.isEmpty() || QFileInfo::exists(written))
        return written;
    QStringList readings{written};
    if (reference.contains(QLatin1Char('\\'))) {
        const QString slashed =
            named(QString(reference).replace(QLatin1Char('\\'), QLatin1Char('/')));
        if (QFileInfo::exists(slashed))
            return slashed;
        readings << slashed;
    }
    for (const QString& reading : readings)
        if (const QString found = FindIgnoringCase(reading); !found.isEmpty())
            return found;
    return written;
}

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
    if (!reference.isEmpty() && ResolveImageReference(folder.path(), reference) == image)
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

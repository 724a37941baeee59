#include "layoutfiles/ImageReference.h"

#include "layout/DocumentLayout.h"
#include "platform/FileNameBytes.h"
#include "platform/FilePaths.h"

#include <QDir>

#include <algorithm>

namespace Ostrel {

namespace {

// Names are looked for by their bytes, which need not be UTF-8.
bool Exists(const QString& path)
{
    return KindOfFile(path) != FileKind::Missing;
}

// A name as it compares with another: letters in either case, an accented letter as one
// character or as a letter followed by its accent (as some systems store file names).
bool SameNameLoosely(const QString& a, const QString& b)
{
    return a.normalized(QString::NormalizationForm_C)
               .compare(b.normalized(QString::NormalizationForm_C), Qt::CaseInsensitive)
           == 0;
}

// The existing path that path names when each of its steps is matched loosely (SameNameLoosely);
// empty when there is none.
QString FindLoosely(const QString& path)
{
    const QStringList steps = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString found = QStringLiteral("/");
    for (const QString& step : steps) {
        QString next = found + step;
        if (!Exists(next)) {
            QStringList entries = FolderEntries(found);
            entries.sort();
            const auto match = std::find_if(entries.begin(), entries.end(), [&](const QString& e) {
                return SameNameLoosely(e, step);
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

// The layout file that a save to layoutPath writes: the end of a symbolic link, else the path.
QString WrittenFile(const QString& layoutPath)
{
    const QString target = IsSymbolicLink(layoutPath) ? CanonicalFileName(layoutPath) : QString();
    return target.isEmpty() ? layoutPath : target;
}

} // namespace

QString ResolveImageReference(const QString& folder, const QString& reference)
{
    const auto named = [&folder](const QString& name) {
        return AbsoluteFileName(QDir::isAbsolutePath(name) ? name : QDir(folder).filePath(name));
    };
    const QString written = named(reference);
    if (reference.isEmpty() || Exists(written))
        return written;
    QStringList readings{written};
    if (reference.contains(QLatin1Char('\\'))) {
        const QString slashed =
            named(QString(reference).replace(QLatin1Char('\\'), QLatin1Char('/')));
        if (Exists(slashed))
            return slashed;
        readings << slashed;
    }
    for (const QString& reading : readings)
        if (const QString found = FindLoosely(reading); !found.isEmpty())
            return found;
    return written;
}

QString ResolvePageImageReference(const QString& layoutPath, const QString& reference)
{
    const QString folder = FolderOfFileName(AbsoluteFileName(layoutPath));
    const QString fromPage = ResolveImageReference(folder, reference);
    if (Exists(fromPage))
        return fromPage;
    // A reference such as "../images/x.tif" read from the page's folder as named would leave a
    // linked folder the other way than it was entered.
    const QString realFolder = FolderOfFileName(CanonicalFileName(layoutPath));
    if (realFolder.isEmpty() || realFolder == folder)
        return fromPage;
    const QString fromRealFolder = ResolveImageReference(realFolder, reference);
    return Exists(fromRealFolder) ? fromRealFolder : fromPage;
}

namespace {

CUniString ReferenceToWrite(const QString& imagePath, const QString& layoutPath,
                            const QString& reference)
{
    const QString fileName = imagePath.mid(imagePath.lastIndexOf(QLatin1Char('/')) + 1);
    if (layoutPath.isEmpty()) {
        const bool keep =
            !reference.isEmpty()
            && (reference == fileName || reference.endsWith(QLatin1Char('/') + fileName));
        return CUniString(keep ? reference : fileName);
    }
    const QString image = AbsoluteFileName(imagePath);
    if (!reference.isEmpty() && ResolvePageImageReference(layoutPath, reference) == image)
        return CUniString(reference);
    // An image moved away while the page is open (its folder renamed, say): where it is now is
    // not known, and a path to where it was would name nothing.
    if (!reference.isEmpty() && !Exists(image))
        return CUniString(reference);
    // A page that is a link is written where the link leads, and read from there by others.
    const QString written = WrittenFile(layoutPath);
    const QDir folder(FolderOfFileName(AbsoluteFileName(written)));
    const QString realImage = CanonicalFileName(image);
    const QString relative =
        folder.relativeFilePath(written == layoutPath || realImage.isEmpty() ? image : realImage);
    if (!relative.startsWith(QLatin1String("../")) && !QDir::isAbsolutePath(relative))
        return CUniString(relative);
    // An image found through a reference such as "../images/x.tif" has a path through the folder
    // of the file it was read from; written as it is, the new file would lose its image with
    // that folder.
    return CUniString(image);
}

} // namespace

CUniString ImageReference(const QString& imagePath, const QString& layoutPath,
                          const QString& reference)
{
    // The file is UTF-8 text, which cannot name bytes that are no UTF-8: such a reference would
    // name another file, so the one read is kept.
    const CUniString written = ReferenceToWrite(imagePath, layoutPath, reference);
    return HoldsForeignBytes(written) ? CUniString(reference) : written;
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

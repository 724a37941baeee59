#include "ocrbridge/OutputFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace Ostrel {

namespace {

CUniString Refusal(const QString& path, const QString& reason)
{
    return CUniString(QStringLiteral("The result cannot be written to %1: %2").arg(path, reason));
}

} // namespace

CUniString OutputFileRefusal(const CUniString& path)
{
    // Neither the path nor any link on the way to where it leads can be opened; the save would
    // fail the same way after the whole run.
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        if (errno == ENAMETOOLONG)
            return Refusal(path, QStringLiteral("the name is too long"));
        if (errno == ELOOP)
            return Refusal(path, QStringLiteral("its symbolic links lead round in a loop"));
    }
    // A link is replaced where it points, so that is the folder that must take the new file.
    const QFileInfo link(path);
    const QFileInfo target(!link.isSymLink()                     ? link.filePath()
                           : !link.canonicalFilePath().isEmpty() ? link.canonicalFilePath()
                                                                 : link.symLinkTarget());
    if (target.isDir())
        return Refusal(path, QStringLiteral("it is a folder"));
    const QFileInfo folder(target.absolutePath());
    if (!folder.exists())
        return Refusal(path, QStringLiteral("the folder %1 does not exist").arg(folder.filePath()));
    if (!folder.isDir())
        return Refusal(path, QStringLiteral("%1 is not a folder").arg(folder.filePath()));
    // The save renames a new file over the target: a named pipe or a device node would be
    // replaced by a plain file instead of receiving the result.
    if (target.exists() && !target.isFile())
        return Refusal(path, QStringLiteral("it is not a file"));
    if (target.exists() && !target.isWritable())
        return Refusal(path, QStringLiteral("the file may not be written"));
    // The save writes a new file beside the target and renames it: the folder must take one. Made
    // with the system's call, not a QTemporaryFile: the program makes no QObject (Ocrivane.cpp).
    QByteArray probe =
        QFile::encodeName(folder.filePath() + QStringLiteral("/.ocrivane-probe-XXXXXX"));
    const int descriptor = ::mkstemp(probe.data());
    if (descriptor < 0) {
        const int error = errno;
        return Refusal(path,
                       QStringLiteral("no file can be created in the folder %1 (%2)")
                           .arg(folder.filePath(), QString::fromLocal8Bit(std::strerror(error))));
    }
    ::close(descriptor);
    ::unlink(probe.constData());
    return CUniString();
}

CUniString InputFileRefusal(const CUniString& path, const CUniString& inputPath,
                            const QString& what)
{
    // The save replaces the file a symbolic link points to, so links are followed here too.
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty() || target != QFileInfo(inputPath).canonicalFilePath())
        return CUniString();
    return Refusal(path, QStringLiteral("it is %1").arg(what));
}

} // namespace Ostrel

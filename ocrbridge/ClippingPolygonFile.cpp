#include "ocrbridge/ClippingPolygonFile.h"

#include "foundation/ReadableFile.h"
#include "geometry/RegionPointList.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <cstring>

namespace Ostrel {

namespace {

bool ParsePoint(const QByteArray& line, int& x, int& y)
{
    const QList<QByteArray> fields = line.split(',');
    if (fields.size() != 2)
        return false;
    bool xRead = false;
    bool yRead = false;
    x = fields[0].trimmed().toInt(&xRead, 10);
    y = fields[1].trimmed().toInt(&yRead, 10);
    return xRead && yRead;
}

} // namespace

std::unique_ptr<CRegionPointList> ReadClippingPolygon(const CUniString& path, CUniString& error)
{
    const auto refuse = [&](const QString& why) {
        error = CUniString(
            QStringLiteral("The clipping polygon file cannot be read: %1: %2").arg(path, why));
        return nullptr;
    };
    // Only a plain file is read: a named pipe without a writer would keep the run waiting for
    // ever, and a device such as /dev/zero gives bytes without end.
    CReadableFile file(QFile::encodeName(path));
    if (!file.IsOpen())
        return refuse(QString::fromStdString(file.GetRefusal()));
    const auto tooLarge = [&] {
        return refuse(
            QStringLiteral("it is larger than %1 MB").arg(MAX_CLIPPING_POLYGON_FILE_BYTES >> 20));
    };
    if (file.GetSize() > MAX_CLIPPING_POLYGON_FILE_BYTES)
        return tooLarge();
    // The file may grow while it is read: no more than the bound is taken.
    QByteArray content;
    switch (file.ReadAll(content, MAX_CLIPPING_POLYGON_FILE_BYTES)) {
    case CReadableFile::ReadAllResult::Failed:
        return refuse(QString::fromLocal8Bit(std::strerror(errno)));
    case CReadableFile::ReadAllResult::TooLarge:
        return tooLarge();
    case CReadableFile::ReadAllResult::Read:
        break;
    }
    // Text editors on some systems start a UTF-8 file with a byte order mark.
    if (content.startsWith("\xEF\xBB\xBF"))
        content.remove(0, 3);
    auto polygon = std::make_unique<CRegionPointList>();
    int number = 0;
    for (const QByteArray& text : content.split('\n')) {
        ++number;
        const QByteArray line = text.trimmed();
        if (line.isEmpty())
            continue;
        int x = 0;
        int y = 0;
        if (!ParsePoint(line, x, y)) {
            error = CUniString(
                QStringLiteral("Line %1 of the clipping polygon file %2 is not a point 'x,y': %3")
                    .arg(number)
                    .arg(path, QString::fromUtf8(line.left(80))));
            return nullptr;
        }
        polygon->AddPoint(x, y);
    }
    if (polygon->GetNoPoints() == 0) {
        error =
            CUniString(QStringLiteral("The clipping polygon file holds no points: %1").arg(path));
        return nullptr;
    }
    return polygon;
}

} // namespace Ostrel

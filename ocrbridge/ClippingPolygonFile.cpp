#include "ocrbridge/ClippingPolygonFile.h"

#include "geometry/RegionPointList.h"

#include <QFile>
#include <QList>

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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = CUniString(QStringLiteral("The clipping polygon file cannot be read: %1: %2")
                               .arg(path, file.errorString()));
        return nullptr;
    }
    auto polygon = std::make_unique<CRegionPointList>();
    int number = 0;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        ++number;
        // Text editors on some systems start a UTF-8 file with a byte order mark.
        if (number == 1 && line.startsWith("\xEF\xBB\xBF"))
            line.remove(0, 3);
        line = line.trimmed();
        if (file.error() != QFileDevice::NoError) {
            error = CUniString(QStringLiteral("The clipping polygon file cannot be read: %1: %2")
                                   .arg(path, file.errorString()));
            return nullptr;
        }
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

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
    // Read whole before it is parsed: a pipe (a script's process substitution) may not yet hold
    // its first line when it is opened.
    QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = CUniString(QStringLiteral("The clipping polygon file cannot be read: %1: %2")
                               .arg(path, file.errorString()));
        return nullptr;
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

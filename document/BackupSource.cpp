/*
 * Stores the origin of a backup as a small JSON object and reads it back. New content goes into a
 * temporary first and is then committed over the record, in one call or in two steps that let the
 * caller place the backup in between. Failures come back as an empty result or false, not as
 * exceptions raised here.
 */
#include "document/BackupSource.h"

#include "platform/FileNameBytes.h"
#include "platform/FileReplacement.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace Ostrel {

namespace {

// A record is a few paths; anything larger is no record of ours.
constexpr qint64 MAX_RECORD_BYTES = 64 * 1024;

QString RecordPath(const CUniString& backupPath)
{
    return backupPath + QStringLiteral(".source");
}

} // namespace

std::optional<CBackupSource> CBackupSource::Read(const CUniString& backupPath)
{
    QFile file(RecordPath(backupPath));
    // The size is checked before anything is read, so an oversized file is never loaded; exactly
    // 65536 bytes still passes.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MAX_RECORD_BYTES)
        return std::nullopt;
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll());
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject record = json.object();
    const auto path = [&record](const char* key) {
        // A key that is missing or holds no string gives empty text; the read itself still
        // succeeds.
        return CUniString(FileNameFromText(record.value(QLatin1String(key)).toString()));
    };
    return CBackupSource{path("layout"), path("colourImage"), path("biLevelImage"),
                         record.value(QLatin1String("newerVersion")).toBool()};
}

bool CBackupSource::Write(const CUniString& backupPath, QString* errorMessage) const
{
    const QString temporary = WriteTemporary(backupPath, errorMessage);
    return !temporary.isEmpty() && PutInPlace(temporary, backupPath, errorMessage);
}

QString CBackupSource::WriteTemporary(const CUniString& backupPath, QString* errorMessage) const
{
    const QString temporary = CreateTemporaryBeside(RecordPath(backupPath), errorMessage);
    if (temporary.isEmpty())
        return QString();
    // JSON text is UTF-8: a name's bytes that are no UTF-8 are held in its text form.
    QJsonObject record{{QLatin1String("layout"), FileNameToText(layoutPath)},
                       {QLatin1String("colourImage"), FileNameToText(colourImagePath)},
                       {QLatin1String("biLevelImage"), FileNameToText(biLevelImagePath)}};
    // Left out when false, which Read takes a missing key to mean.
    if (layoutOfNewerVersion)
        record.insert(QLatin1String("newerVersion"), true);
    const QByteArray bytes = QJsonDocument(record).toJson();
    QFile file(temporary);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    // Closing flushes buffered bytes, so a full disk may show up only here; the error is therefore
    // checked afterwards.
    file.close();
    if (written && file.error() == QFileDevice::NoError)
        return temporary;
    if (errorMessage)
        *errorMessage = file.errorString();
    QFile::remove(temporary);
    return QString();
}

bool CBackupSource::PutInPlace(const QString& temporary, const CUniString& backupPath,
                               QString* errorMessage)
{
    return CommitTemporary(temporary, RecordPath(backupPath), errorMessage);
}

void CBackupSource::DeleteBackup(const CUniString& backupPath)
{
    // The backup goes first: an interruption then leaves a stray record, not a backup without its
    // origin.
    QFile::remove(backupPath);
    QFile::remove(RecordPath(backupPath));
}

} // namespace Ostrel

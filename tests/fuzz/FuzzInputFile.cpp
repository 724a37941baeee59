/*
 * Writes one input to the process's folder and records whether every byte was accepted.
 */
#include "FuzzInputFile.h"

#include <QFile>

CFuzzInputFile::CFuzzInputFile(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    if (!Folder().isValid())
        return;
    m_Path = Folder().filePath(QString::fromStdString(name)).toStdString();
    QFile file(QString::fromStdString(m_Path));
    // A short write counts as a failure too.
    m_Written = file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                && file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size))
                       == static_cast<qint64>(size);
}

QTemporaryDir& CFuzzInputFile::Folder()
{
    // Made on first use and kept for later inputs.
    static QTemporaryDir folder;
    return folder;
}

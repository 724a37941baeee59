#pragma once
// Test support: a folder that is removed with its files at the end of the test, and reading a
// whole file.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace TestSupport {

// The file's bytes; a file that cannot be read fails the test and gives none.
inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Writes the bytes to the file at path, replacing it; false when it cannot be written whole.
inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class TempFolder
{
public:
    bool IsValid() const { return m_Folder.isValid(); }
    std::string Path(const std::string& name) const { return QPath(name).toStdString(); }
    // The same path for the classes that take a QString.
    QString QPath(const std::string& name) const
    {
        return QDir(m_Folder.path()).filePath(QString::fromStdString(name));
    }
    // Writes the bytes to name in the folder, replacing the file, and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = Path(name);
        EXPECT_TRUE(WriteFile(QString::fromStdString(path), QByteArray::fromStdString(bytes)))
            << path;
        return path;
    }
    QByteArray Read(const std::string& name) const { return ReadFile(QPath(name)); }
    // The names of the files in the folder, sorted.
    QStringList Files() const { return QDir(m_Folder.path()).entryList(QDir::Files); }

private:
    QTemporaryDir m_Folder;
};

} // namespace TestSupport

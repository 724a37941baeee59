#pragma once
// Test support: files and folders whose names are bytes that are no UTF-8, made and removed by
// those bytes (Qt's own file classes would name other files), and the current folder changed for
// the test's scope.

#include <QByteArray>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace TestSupport {

// Removes the folder's tree by its bytes, the folder itself too.
inline void RemoveTreeByBytes(const QByteArray& folder)
{
    ::nftw(
        folder.constData(),
        [](const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); },
        16, FTW_DEPTH | FTW_PHYS);
}

// The folder named by bytes for the test's scope, with its tree: made when it is not there.
class ForeignFolder
{
public:
    explicit ForeignFolder(QByteArray path) : m_Path(std::move(path))
    {
        EXPECT_TRUE(::mkdir(m_Path.constData(), 0700) == 0 || errno == EEXIST)
            << m_Path.toHex().toStdString();
    }
    ~ForeignFolder() { RemoveTreeByBytes(m_Path); }
    ForeignFolder(const ForeignFolder&) = delete;
    ForeignFolder& operator=(const ForeignFolder&) = delete;
    const QByteArray& Path() const { return m_Path; }

private:
    QByteArray m_Path;
};

// The current folder set to bytes for the test's scope.
class CurrentFolderScope
{
public:
    explicit CurrentFolderScope(const QByteArray& folder)
    {
        char buffer[4096];
        if (::getcwd(buffer, sizeof buffer))
            m_Previous = buffer;
        m_Changed = ::chdir(folder.constData()) == 0;
    }
    ~CurrentFolderScope()
    {
        if (!m_Previous.isEmpty())
            (void)!::chdir(m_Previous.constData());
    }
    CurrentFolderScope(const CurrentFolderScope&) = delete;
    CurrentFolderScope& operator=(const CurrentFolderScope&) = delete;
    bool IsChanged() const { return m_Changed; }

private:
    QByteArray m_Previous;
    bool m_Changed = false;
};

// Writes the bytes to the file named by bytes; false when it cannot be written whole.
inline bool WriteFileByBytes(const QByteArray& path, const QByteArray& bytes)
{
    std::FILE* file = std::fopen(path.constData(), "wb");
    if (!file)
        return false;
    const bool written =
        std::fwrite(bytes.constData(), 1, bytes.size(), file) == std::size_t(bytes.size());
    return std::fclose(file) == 0 && written;
}

// The file's bytes, read by its name's bytes; empty when it cannot be read.
inline QByteArray ReadFileByBytes(const QByteArray& path)
{
    QByteArray bytes;
    if (std::FILE* file = std::fopen(path.constData(), "rb")) {
        char buffer[65536];
        while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, file))
            bytes.append(buffer, qsizetype(count));
        std::fclose(file);
    }
    return bytes;
}

} // namespace TestSupport

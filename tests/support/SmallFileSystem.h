#pragma once
// Test support: a small file system of its own (tmpfs) mounted on a new folder while the object
// lives, so that a save meets a really full disk. Mounting needs the right to mount; where the
// test may not, IsMounted is false and the test is skipped.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>

namespace TestSupport {

class SmallFileSystem
{
public:
    explicit SmallFileSystem(int kibibytes)
    {
        const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k,mode=0700";
        m_Mounted = m_Folder.isValid()
                    && ::mount("tmpfs", QFile::encodeName(m_Folder.path()).constData(), "tmpfs",
                               MS_NOSUID | MS_NODEV | MS_NOEXEC, options.constData())
                           == 0;
    }
    ~SmallFileSystem()
    {
        if (m_Mounted)
            ::umount2(QFile::encodeName(m_Folder.path()).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool IsMounted() const { return m_Mounted; }
    QString Path(const QString& name) const { return QDir(m_Folder.path()).filePath(name); }

    // Mounts the file system again read-only: no file in it can be made or replaced, not even
    // by the superuser, whom folder permissions do not stop.
    bool MakeReadOnly() const
    {
        return m_Mounted
               && ::mount("tmpfs", QFile::encodeName(m_Folder.path()).constData(), "tmpfs",
                          MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr)
                      == 0;
    }

    // Fills the file system with a file of zeros until a write fails: nothing more fits.
    void Fill() const
    {
        QFile filler(Path(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray block(512, '\0');
        while (filler.write(block) == block.size()) {
        }
    }

private:
    QTemporaryDir m_Folder;
    bool m_Mounted = false;
};

} // namespace TestSupport

#pragma once
// Test support for the main frame: a program folder of its own with the schemas, the shipped data
// files and a "quillora.ini" of the test's choice, and a settings folder beside it.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

class ProgramFolder
{
public:
    // settingsFilePath: the value written into "quillora.ini"; withSchemas false leaves the
    // schema folder out.
    explicit ProgramFolder(const QString& settingsFilePath = QString(), bool withSchemas = true,
                           const QString& loggingBufferSize = QString())
    {
        EXPECT_TRUE(m_Root.isValid());
        QDir().mkpath(Program());
        QDir().mkpath(Settings());
        const QString shipped = QStringLiteral(OSTREL_PROGRAM_DIR "/");
        if (withSchemas)
            QFile::link(shipped + QStringLiteral("schema"), Program() + QStringLiteral("schema"));
        QDir().mkpath(Program() + QStringLiteral("data"));
        for (const char* file :
             {"data/AttributeSortOrder.ini", "data/implicit_character_replacements.xml",
              "data/QuilloraSans.ttf", "default_settings.xml"})
            QFile::copy(shipped + QLatin1String(file), Program() + QLatin1String(file));
        WriteIni(settingsFilePath.isNull() ? Settings() : settingsFilePath, loggingBufferSize);
    }

    void WriteIni(const QString& settingsFilePath,
                  const QString& loggingBufferSize = QString()) const
    {
        Write(QStringLiteral("quillora.ini"),
              QStringLiteral("[main]\nsettingsFilePath=%1\nLoggingBufferSize=%2\n")
                  .arg(settingsFilePath, loggingBufferSize)
                  .toUtf8());
    }

    // With a trailing '/'.
    QString Program() const { return m_Root.path() + QStringLiteral("/program/"); }
    QString Settings() const { return m_Root.path() + QStringLiteral("/settings/"); }
    QString Root() const { return m_Root.path() + QLatin1Char('/'); }

    // Writes a file below the program folder.
    QString Write(const QString& name, const QByteArray& bytes) const
    {
        return WriteAt(Program() + name, bytes);
    }

    static QString WriteAt(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
        return path;
    }

    // Sets the file's last change so many seconds into the past.
    static void Age(const QString& path, qint64 seconds)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-seconds),
                                     QFileDevice::FileModificationTime));
    }

    static int Mode(const QString& path)
    {
        struct stat status
        {
        };
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
        return status.st_mode & 07777;
    }

private:
    QTemporaryDir m_Root;
};

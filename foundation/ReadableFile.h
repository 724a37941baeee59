#pragma once
// CReadableFile: a regular file opened for reading by its path as the system names it (bytes,
// which need not be valid UTF-8), or the reason it is not. Only a regular file is opened: a
// named pipe without a writer would keep the reader waiting for ever, and a device such as
// /dev/zero gives bytes without end. The path is looked at before anything is opened, and what
// was opened is looked at again, so nothing swapped in between is read either.

#include <QByteArray>

#include <string>

namespace Ostrel {

enum class FileAccess { Readable, Missing, Loop, Folder, NotAFile, Unopenable };

class CReadableFile
{
public:
    explicit CReadableFile(const QByteArray& path);
    ~CReadableFile();
    CReadableFile(const CReadableFile&) = delete;
    CReadableFile& operator=(const CReadableFile&) = delete;

    bool IsOpen() const { return m_Descriptor >= 0; }
    FileAccess GetAccess() const { return m_Access; }
    // Why the file was not opened, in words that follow "The file could not be read: " (no
    // capital, no full stop); empty when it was opened.
    const std::string& GetRefusal() const { return m_Refusal; }
    // The size in bytes when it was opened.
    long long GetSize() const { return m_Size; }
    // Up to length bytes into buffer: the number read, 0 at the end, -1 on an error.
    int Read(char* buffer, int length);
    // The rest of the file appended to content, no more than most bytes in all (the file may
    // grow while it is read): Read, TooLarge when it holds more, Failed on an error (errno says
    // which).
    enum class ReadAllResult { Read, TooLarge, Failed };
    ReadAllResult ReadAll(QByteArray& content, long long most);

private:
    void Refuse(FileAccess access, std::string reason);

    int m_Descriptor = -1;
    FileAccess m_Access = FileAccess::Readable;
    std::string m_Refusal;
    long long m_Size = 0;
};

// What CReadableFile would tell of the path, without keeping it open.
FileAccess CheckReadableFile(const QByteArray& path, std::string* refusal = nullptr);

} // namespace Ostrel

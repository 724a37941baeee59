#pragma once
// CFuzzInputFile: the fuzzer's input written to a file of a chosen name in a folder of the
// process, for readers that take a path. The folder goes when the process ends.

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <string>

class CFuzzInputFile
{
public:
    // Writes the bytes to name (replacing the previous input of that name).
    CFuzzInputFile(const std::string& name, const std::uint8_t* data, std::size_t size);

    bool IsWritten() const { return m_Written; }
    const std::string& GetPath() const { return m_Path; }

private:
    static QTemporaryDir& Folder();

    std::string m_Path;
    bool m_Written = false;
};

#pragma once
// CTiffFile: one libtiff handle, opened and closed within one call of the TIFF code. libtiff's
// errors and warnings are collected here instead of being printed to the terminal, and its
// single allocations are capped so that a damaged file cannot demand absurd memory.

#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Ostrel {

class CTiffFile
{
public:
    // Opens the UTF-8 path with the libtiff mode ("r" or "w"); IsOpen tells whether it worked.
    CTiffFile(const char* path, const char* mode);
    // Opens TIFF bytes held in memory for reading, with the libtiff mode "r" or "rh" (the header
    // alone, for a block whose first directory is no image's). The bytes are borrowed and must
    // outlive the handle.
    CTiffFile(const std::vector<unsigned char>& bytes, const char* mode);
    CTiffFile(const CTiffFile&) = delete;
    CTiffFile& operator=(const CTiffFile&) = delete;
    ~CTiffFile();

    bool IsOpen() const { return m_Tiff != nullptr; }
    TIFF* Get() const { return m_Tiff; }
    // The resolution of the current directory in dots per inch (centimetre units converted); an
    // axis the file does not give, and both of a file whose unit is "none", read 0.
    void GetResolution(float& xResolution, float& yResolution) const;
    // Closes the file (flushing what was written); false when libtiff reported an error at any
    // time since opening.
    bool Close();
    bool HasError() const { return !m_LastError.empty(); }
    // libtiff's last error message; empty when there was none.
    const std::string& GetLastError() const { return m_LastError; }

private:
    static int OnError(TIFF*, void* userData, const char* module, const char* format, va_list args);
    static int OnWarning(TIFF*, void* userData, const char* module, const char* format,
                         va_list args);

    // libtiff's input procedures over the borrowed bytes.
    static tmsize_t ReadBytes(thandle_t handle, void* buffer, tmsize_t size);
    static tmsize_t WriteNothing(thandle_t, void*, tmsize_t);
    static toff_t SeekBytes(thandle_t handle, toff_t offset, int whence);
    static int CloseNothing(thandle_t);
    static toff_t SizeOfBytes(thandle_t handle);
    static int MapNothing(thandle_t, void**, toff_t*);
    static void UnmapNothing(thandle_t, void*, toff_t);

    TIFF* m_Tiff = nullptr;
    std::string m_LastError;
    const std::vector<unsigned char>* m_Bytes = nullptr;
    std::uint64_t m_Position = 0;
};

} // namespace Ostrel

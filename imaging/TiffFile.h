#pragma once
// CTiffFile: one libtiff handle, opened and closed within one call of the TIFF code. libtiff's
// errors and warnings are collected here instead of being printed to the terminal, and its
// single allocations are capped so that a damaged file cannot demand absurd memory.

#include <tiffio.h>

#include <string>

namespace Ostrel {

class CTiffFile
{
public:
    // Opens the UTF-8 path with the libtiff mode ("r" or "w"); IsOpen tells whether it worked.
    CTiffFile(const char* path, const char* mode);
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

    TIFF* m_Tiff = nullptr;
    std::string m_LastError;
};

} // namespace Ostrel

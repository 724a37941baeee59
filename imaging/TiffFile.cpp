#include "imaging/TiffFile.h"

#include "imaging/ResolutionUnits.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace Ostrel {

namespace {

// Larger than the biggest strip or table a sane page needs; the pixel buffers themselves are
// allocated by our own code after the declared size has been checked.
constexpr tmsize_t MAX_LIBTIFF_ALLOCATION = tmsize_t(256) << 20;

// Options that collect libtiff's words in the file and cap its allocations; null when out of
// memory. The caller frees them.
TIFFOpenOptions* NewOptions(CTiffFile* file, TIFFErrorHandlerExtR onError,
                            TIFFErrorHandlerExtR onWarning)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, onError, file);
    TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, file);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, MAX_LIBTIFF_ALLOCATION);
    return options;
}

} // namespace

CTiffFile::CTiffFile(const char* path, const char* mode)
{
    TIFFOpenOptions* options = NewOptions(this, &CTiffFile::OnError, &CTiffFile::OnWarning);
    if (!options)
        return;
    m_Tiff = TIFFOpenExt(path, mode, options);
    TIFFOpenOptionsFree(options);
}

CTiffFile::CTiffFile(const std::vector<unsigned char>& bytes, const char* mode) : m_Bytes(&bytes)
{
    TIFFOpenOptions* options = NewOptions(this, &CTiffFile::OnError, &CTiffFile::OnWarning);
    if (!options)
        return;
    m_Tiff =
        TIFFClientOpenExt("memory", mode, this, &CTiffFile::ReadBytes, &CTiffFile::WriteNothing,
                          &CTiffFile::SeekBytes, &CTiffFile::CloseNothing, &CTiffFile::SizeOfBytes,
                          &CTiffFile::MapNothing, &CTiffFile::UnmapNothing, options);
    TIFFOpenOptionsFree(options);
}

tmsize_t CTiffFile::ReadBytes(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* file = static_cast<CTiffFile*>(handle);
    const std::uint64_t length = file->m_Bytes->size();
    if (size <= 0 || file->m_Position >= length)
        return 0;
    const std::uint64_t count =
        std::min<std::uint64_t>(std::uint64_t(size), length - file->m_Position);
    std::memcpy(buffer, file->m_Bytes->data() + file->m_Position, count);
    file->m_Position += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t CTiffFile::WriteNothing(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t CTiffFile::SeekBytes(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<CTiffFile*>(handle);
    const std::uint64_t base = whence == SEEK_CUR   ? file->m_Position
                               : whence == SEEK_END ? file->m_Bytes->size()
                                                    : 0;
    file->m_Position = base + offset;
    return file->m_Position;
}

int CTiffFile::CloseNothing(thandle_t)
{
    return 0;
}

toff_t CTiffFile::SizeOfBytes(thandle_t handle)
{
    return static_cast<CTiffFile*>(handle)->m_Bytes->size();
}

int CTiffFile::MapNothing(thandle_t, void**, toff_t*)
{
    return 0;
}

void CTiffFile::UnmapNothing(thandle_t, void*, toff_t) {}

CTiffFile::~CTiffFile()
{
    Close();
}

void CTiffFile::GetResolution(float& xResolution, float& yResolution) const
{
    xResolution = 0.0f;
    yResolution = 0.0f;
    std::uint16_t unit = RESUNIT_INCH;
    TIFFGetField(m_Tiff, TIFFTAG_XRESOLUTION, &xResolution);
    TIFFGetField(m_Tiff, TIFFTAG_YRESOLUTION, &yResolution);
    TIFFGetField(m_Tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Without a unit the values give only the pixels' aspect: the resolution is not known.
    if (unit == RESUNIT_NONE) {
        xResolution = 0.0f;
        yResolution = 0.0f;
    } else if (unit == RESUNIT_CENTIMETER) {
        xResolution = static_cast<float>(xResolution * CENTIMETRES_PER_INCH);
        yResolution = static_cast<float>(yResolution * CENTIMETRES_PER_INCH);
    }
}

bool CTiffFile::Close()
{
    if (m_Tiff) {
        TIFFClose(m_Tiff);
        m_Tiff = nullptr;
    }
    return !HasError();
}

int CTiffFile::OnError(TIFF*, void* userData, const char* module, const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    auto* file = static_cast<CTiffFile*>(userData);
    file->m_LastError = module ? std::string(module) + ": " + text : std::string(text);
    return 1;
}

int CTiffFile::OnWarning(TIFF*, void*, const char*, const char*, va_list)
{
    // Warnings (unknown tags and the like) do not stop reading and are not shown to the user.
    return 1;
}

} // namespace Ostrel

#include "imaging/TiffFile.h"

#include "imaging/ResolutionUnits.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

namespace Ostrel {

namespace {

// Larger than the biggest strip or table a sane page needs; the pixel buffers themselves are
// allocated by our own code after the declared size has been checked.
constexpr tmsize_t MAX_LIBTIFF_ALLOCATION = tmsize_t(256) << 20;

} // namespace

CTiffFile::CTiffFile(const char* path, const char* mode)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return;
    TIFFOpenOptionsSetErrorHandlerExtR(options, &CTiffFile::OnError, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options, &CTiffFile::OnWarning, this);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, MAX_LIBTIFF_ALLOCATION);
    m_Tiff = TIFFOpenExt(path, mode, options);
    TIFFOpenOptionsFree(options);
}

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

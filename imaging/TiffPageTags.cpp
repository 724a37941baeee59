#include "imaging/TiffPageTags.h"

#include "imaging/ExifDirectory.h"
#include "imaging/TiffFile.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace Ostrel {

namespace {

// Tags that describe the page and stay true for any page made from its pixels. Tags of the pixel
// layout are the writer's own.
constexpr std::uint32_t TEXT_TAGS[] = {
    TIFFTAG_DOCUMENTNAME, TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_MAKE,     TIFFTAG_MODEL,
    TIFFTAG_PAGENAME,     TIFFTAG_SOFTWARE,         TIFFTAG_DATETIME, TIFFTAG_ARTIST,
    TIFFTAG_HOSTCOMPUTER, TIFFTAG_COPYRIGHT};
// Blocks given with their length in bytes.
constexpr std::uint32_t BLOCK_TAGS[] = {TIFFTAG_ICCPROFILE, TIFFTAG_XMLPACKET, TIFFTAG_PHOTOSHOP};
// Passed on as libtiff reads them, whatever type the file gave them.
constexpr std::uint32_t CARRIED_TAGS[] = {TIFFTAG_RICHTIFFIPTC};

// The fields of the EXIF or GPS directory that the image directory of the open file links to
// by tag. Read through a handle of their own, so that the caller's stays on its directory.
std::vector<TiffFieldValue> ReadSubDirectory(TIFF* tiff, std::uint32_t tag,
                                             int (*read)(TIFF*, toff_t))
{
    toff_t offset = 0;
    if (!TIFFGetField(tiff, tag, &offset) || offset == 0)
        return {};
    CTiffFile file(TIFFFileName(tiff), "r");
    if (!file.IsOpen() || !TIFFSetDirectory(file.Get(), TIFFCurrentDirectory(tiff))
        || !read(file.Get(), offset))
        return {};
    return ReadTiffFieldValues(file.Get());
}

// Writes one sub-directory made by create; offset stays 0 when there is nothing to write.
bool WriteSubDirectory(TIFF* tiff, const std::vector<TiffFieldValue>& fields, int (*create)(TIFF*),
                       std::uint64_t& offset)
{
    if (fields.empty())
        return true;
    if (create(tiff) != 0)
        return false;
    for (const TiffFieldValue& field : fields)
        WriteTiffFieldValue(tiff, field);
    return TIFFWriteCustomDirectory(tiff, &offset) != 0;
}

// Whether a colour profile can describe the page being written: a profile holds one colour space
// (bytes 16 to 19 of its header), and the profile of a colour page does not fit the grey or
// 1-bit page made from it, which colour-managed readers then refuse. A profile too short to
// tell, or a page of another kind, keeps its profile.
bool FitsPage(TIFF* tiff, const std::vector<unsigned char>& profile)
{
    std::uint16_t photometric = 0;
    if (profile.size() < 20 || !TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric))
        return true;
    const std::string space(profile.begin() + 16, profile.begin() + 20);
    switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
        return space == "GRAY";
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_PALETTE:
        return space == "RGB ";
    default:
        return true;
    }
}

} // namespace

std::shared_ptr<const CTiffPageTags> CTiffPageTags::Read(TIFF* tiff)
{
    auto tags = std::make_shared<CTiffPageTags>();
    if (!tiff)
        return tags;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &tags->m_Compression);
    std::uint16_t bitsPerSample = 1;
    std::uint16_t samplesPerPixel = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    tags->m_BiLevel = bitsPerSample == 1 && samplesPerPixel == 1;

    std::uint16_t unit = RESUNIT_INCH;
    if (TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &unit) && unit == RESUNIT_NONE
        && TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &tags->m_UnitlessX)
        && TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &tags->m_UnitlessY))
        tags->m_HasUnitlessResolution = true;

    for (const std::uint32_t tag : TEXT_TAGS) {
        const char* text = nullptr;
        if (TIFFGetField(tiff, tag, &text) && text) {
            Field field;
            field.tag = tag;
            field.bytes.assign(text, text + std::strlen(text));
            tags->m_Fields.push_back(std::move(field));
        }
    }
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    if (TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation)) {
        Field field;
        field.tag = TIFFTAG_ORIENTATION;
        field.kind = Field::Kind::Short;
        field.shorts[0] = orientation;
        tags->m_Fields.push_back(std::move(field));
    }
    Field pageNumber;
    if (TIFFGetField(tiff, TIFFTAG_PAGENUMBER, &pageNumber.shorts[0], &pageNumber.shorts[1])) {
        pageNumber.tag = TIFFTAG_PAGENUMBER;
        pageNumber.kind = Field::Kind::TwoShorts;
        tags->m_Fields.push_back(std::move(pageNumber));
    }
    for (const std::uint32_t tag : BLOCK_TAGS) {
        std::uint32_t length = 0;
        const void* data = nullptr;
        if (TIFFGetField(tiff, tag, &length, &data) && data && length > 0) {
            Field field;
            field.tag = tag;
            field.kind = Field::Kind::Block;
            const auto* bytes = static_cast<const unsigned char*>(data);
            field.bytes.assign(bytes, bytes + length);
            tags->m_Fields.push_back(std::move(field));
        }
    }
    for (const std::uint32_t tag : CARRIED_TAGS)
        if (std::optional<TiffFieldValue> value = ReadTiffFieldValue(tiff, tag))
            tags->m_Carried.push_back(std::move(*value));
    tags->m_Exif = ReadSubDirectory(tiff, TIFFTAG_EXIFIFD, &TIFFReadEXIFDirectory);
    tags->m_Gps = ReadSubDirectory(tiff, TIFFTAG_GPSIFD, &TIFFReadGPSDirectory);
    return tags;
}

std::shared_ptr<const CTiffPageTags>
CTiffPageTags::ReadExif(const std::vector<unsigned char>& block)
{
    const CExifDirectory directory(block);
    if (!directory.IsValid() || directory.Read(2, 2) != 42)
        return nullptr;
    const std::size_t size = directory.GetSize();

    // The first directory lacks the fields of an image, which libtiff's reader requires: it is
    // read here; the EXIF and GPS directories it links to are libtiff's to read.
    auto tags = std::make_shared<CTiffPageTags>();
    std::uint32_t exifOffset = 0;
    std::uint32_t gpsOffset = 0;
    directory.ForEachEntry([&](std::uint32_t tag, std::uint32_t type, std::uint32_t count,
                               std::size_t at) {
        if (type == TIFF_ASCII && count > 0
            && std::find(std::begin(TEXT_TAGS), std::end(TEXT_TAGS), tag) != std::end(TEXT_TAGS)) {
            const std::size_t value = count <= 4 ? at + 8 : directory.Read(at + 8, 4);
            if (value > size || count > size - value)
                return true;
            const unsigned char* text = directory.GetBytes() + value;
            const std::size_t length = std::find(text, text + count, '\0') - text;
            if (length == 0)
                return true;
            Field field;
            field.tag = tag;
            field.bytes.assign(text, text + length);
            tags->m_Fields.push_back(std::move(field));
        } else if (tag == TIFFTAG_ORIENTATION && type == TIFF_SHORT && count == 1) {
            Field field;
            field.tag = tag;
            field.kind = Field::Kind::Short;
            field.shorts[0] = static_cast<std::uint16_t>(directory.Read(at + 8, 2));
            tags->m_Fields.push_back(std::move(field));
        } else if ((tag == TIFFTAG_EXIFIFD || tag == TIFFTAG_GPSIFD)
                   && (type == TIFF_LONG || type == TIFF_IFD) && count == 1) {
            (tag == TIFFTAG_EXIFIFD ? exifOffset : gpsOffset) = directory.Read(at + 8, 4);
        }
        return true;
    });
    if (exifOffset == 0 && gpsOffset == 0)
        return tags;
    // Opened without reading the first directory, the handle has none to hold the fields yet.
    CTiffFile file(block, "rh");
    if (!file.IsOpen() || TIFFCreateDirectory(file.Get()) != 0)
        return tags;
    if (exifOffset != 0 && TIFFReadEXIFDirectory(file.Get(), exifOffset))
        tags->m_Exif = ReadTiffFieldValues(file.Get());
    if (gpsOffset != 0 && TIFFReadGPSDirectory(file.Get(), gpsOffset))
        tags->m_Gps = ReadTiffFieldValues(file.Get());
    return tags;
}

bool CTiffPageTags::WriteSubDirectories(TIFF* tiff, SubDirectories& written) const
{
    written = SubDirectories();
    if (m_Exif.empty() && m_Gps.empty())
        return true;
    if (!WriteSubDirectory(tiff, m_Exif, &TIFFCreateEXIFDirectory, written.exif)
        || !WriteSubDirectory(tiff, m_Gps, &TIFFCreateGPSDirectory, written.gps))
        return false;
    // Back to an image directory, which the page's fields go into.
    return TIFFCreateDirectory(tiff) == 0;
}

bool CTiffPageTags::GetUnitlessResolution(float& x, float& y) const
{
    if (!m_HasUnitlessResolution)
        return false;
    x = m_UnitlessX;
    y = m_UnitlessY;
    return true;
}

bool CTiffPageTags::Has(std::uint32_t tag) const
{
    return std::any_of(m_Fields.begin(), m_Fields.end(),
                       [tag](const Field& field) { return field.tag == tag; });
}

bool CTiffPageTags::Write(TIFF* tiff, const SubDirectories& subDirectories) const
{
    if ((subDirectories.exif != 0 && !TIFFSetField(tiff, TIFFTAG_EXIFIFD, subDirectories.exif))
        || (subDirectories.gps != 0 && !TIFFSetField(tiff, TIFFTAG_GPSIFD, subDirectories.gps)))
        return false;
    for (const TiffFieldValue& value : m_Carried)
        if (!WriteTiffFieldValue(tiff, value))
            return false;
    for (const Field& field : m_Fields) {
        int set = 0;
        switch (field.kind) {
        case Field::Kind::Text: {
            const std::string text(field.bytes.begin(), field.bytes.end());
            set = TIFFSetField(tiff, field.tag, text.c_str());
            break;
        }
        case Field::Kind::Short:
            set = TIFFSetField(tiff, field.tag, field.shorts[0]);
            break;
        case Field::Kind::TwoShorts:
            set = TIFFSetField(tiff, field.tag, field.shorts[0], field.shorts[1]);
            break;
        case Field::Kind::Block:
            if (field.tag == TIFFTAG_ICCPROFILE && !FitsPage(tiff, field.bytes))
                continue;
            set = TIFFSetField(tiff, field.tag, static_cast<std::uint32_t>(field.bytes.size()),
                               field.bytes.data());
            break;
        }
        if (!set)
            return false;
    }
    return true;
}

} // namespace Ostrel

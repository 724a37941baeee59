#pragma once
// CTiffPageTags: what a TIFF page states besides its pixels: its compression, its orientation,
// names, dates, page number, embedded profiles and packets, its EXIF and GPS directories, and
// the resolution of a page that gives it without a unit; of a JPEG or PNG page, what its EXIF
// block states. Read when a page is loaded so that a page written from it (the black-and-white
// image saved, a binarised page) keeps what it did not change.
// Immutable once read; shared between the images made from one page.

#include "imaging/TiffFieldValue.h"

#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Ostrel {

class CTiffPageTags
{
public:
    // The tags of the open file's current directory; never null.
    static std::shared_ptr<const CTiffPageTags> Read(TIFF* tiff);
    // The descriptive tags of an EXIF block (TIFF bytes whose first directory describes a picture
    // of another format, without its pixels): its names, dates and orientation and its EXIF and
    // GPS directories. Null when the block is empty or holds no TIFF bytes.
    static std::shared_ptr<const CTiffPageTags> ReadExif(const std::vector<unsigned char>& block);

    // The page's compression as stored (none when it gave none).
    std::uint16_t GetCompression() const { return m_Compression; }
    // Whether the page held one sample of one bit.
    bool IsBiLevel() const { return m_BiLevel; }
    // The resolution of a page whose unit is "none": only a pixel aspect, not dots per inch.
    // False when the page gave no such resolution.
    bool GetUnitlessResolution(float& x, float& y) const;
    // Whether the page gave the tag, one of those Write sets.
    bool Has(std::uint32_t tag) const;

    // Where WriteSubDirectories put the page's EXIF and GPS directories; 0 for none.
    struct SubDirectories
    {
        std::uint64_t exif = 0;
        std::uint64_t gps = 0;
    };

    // Writes the page's EXIF and GPS directories to a file just opened for writing, before its
    // image directory is begun, which Write then links to them. A field the directory cannot
    // take is left out. False when a directory cannot be written.
    bool WriteSubDirectories(TIFF* tiff, SubDirectories& written) const;

    // Sets the descriptive tags on a file being written, whose photometric interpretation is set
    // already: a colour profile of another colour space than the page's is left out; the links
    // to the directories written before are set. False when libtiff refuses a tag.
    bool Write(TIFF* tiff, const SubDirectories& subDirectories) const;

private:
    struct Field
    {
        std::uint32_t tag = 0;
        enum class Kind { Text, Short, TwoShorts, Block } kind = Kind::Text;
        std::vector<unsigned char> bytes; // text without its end, or a block
        std::uint16_t shorts[2] = {0, 0};
    };

    std::uint16_t m_Compression = COMPRESSION_NONE;
    bool m_BiLevel = false;
    bool m_HasUnitlessResolution = false;
    float m_UnitlessX = 0.0f;
    float m_UnitlessY = 0.0f;
    std::vector<Field> m_Fields;
    std::vector<TiffFieldValue> m_Carried; // fields of the image directory passed on unread
    std::vector<TiffFieldValue> m_Exif;
    std::vector<TiffFieldValue> m_Gps;
};

} // namespace Ostrel

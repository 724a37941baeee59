#include "imaging/ForeignImageDecoders.h"

namespace Ostrel {

namespace {

struct ForeignDecoder
{
    // The format, as the refusal names it.
    const char* what;
    std::size_t offset;
    char signature[5];
    // The fewest bytes of the file with which the check can accept it.
    std::size_t fewestBytes;
    // The formats read here whose files reach the decoder, one bit each (Bit).
    unsigned reaching;
};

constexpr unsigned Bit(ImageFileFormat format)
{
    return 1u << static_cast<unsigned>(format);
}

constexpr ForeignDecoder FOREIGN_DECODERS[] = {
    {"a DICOM medical image", 128, "DICM", 132,
     Bit(ImageFileFormat::Jpeg2000) | Bit(ImageFileFormat::WebP)},
    // The check wants more bytes than the signature's end.
    {"DTED elevation data", 140, "DTED", 145, Bit(ImageFileFormat::WebP)},
};

} // namespace

std::string ForeignDecoderRefusal(std::string_view start, ImageFileFormat format)
{
    for (const ForeignDecoder& decoder : FOREIGN_DECODERS) {
        if ((decoder.reaching & Bit(format)) == 0 || start.size() < decoder.fewestBytes
            || start.substr(decoder.offset, 4) != decoder.signature)
            continue;
        return std::string("the file also bears the signature of ") + decoder.what + " (\""
               + decoder.signature + "\" at byte " + std::to_string(decoder.offset)
               + "): the image library would decode it as that, a format that is not read";
    }
    return std::string();
}

} // namespace Ostrel

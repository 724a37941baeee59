#include "imaging/ForeignImageDecoders.h"

#include <array>
#include <cstring>
#include <fstream>

namespace Ostrel {

namespace {

// The bytes the image library reads to choose a decoder: as many as the longest check needs.
constexpr std::size_t CHOICE_BYTES = 161;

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

std::string ForeignDecoderRefusal(const std::string& path, ImageFileFormat format)
{
    std::array<char, CHOICE_BYTES> head{};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::string();
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    const auto size = static_cast<std::size_t>(in.gcount());
    for (const ForeignDecoder& decoder : FOREIGN_DECODERS) {
        if ((decoder.reaching & Bit(format)) == 0 || size < decoder.fewestBytes
            || std::memcmp(&head[decoder.offset], decoder.signature, 4) != 0)
            continue;
        return std::string("the file also bears the signature of ") + decoder.what + " (\""
               + decoder.signature + "\" at byte " + std::to_string(decoder.offset)
               + "): the image library would decode it as that, a format that is not read";
    }
    return std::string();
}

} // namespace Ostrel

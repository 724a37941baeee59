#include "ocrbridge/EnginePnmHeader.h"

#include "imaging/ImageFileHeader.h"
#include "imaging/ScaledPnmReader.h"

#include <cctype>
#include <cstdint>
#include <fstream>
#include <optional>
#include <vector>

namespace Ostrel {

namespace {

// As much of the file as the header check reads.
constexpr std::size_t HEAD_BYTES = 4096;
// Beyond any size the engine's library takes as an int.
constexpr std::int64_t BEYOND_INT = std::int64_t(1) << 31;

struct PnmSize
{
    std::int64_t width = 0;
    std::int64_t height = 0;
};

void SkipSpace(const std::vector<unsigned char>& head, std::size_t& at)
{
    while (at < head.size() && std::isspace(head[at]))
        ++at;
}

// A decimal number after white space, as scanf reads one; nothing when none comes or it is beyond
// an int.
std::optional<std::int64_t> ScanNumber(const std::vector<unsigned char>& head, std::size_t& at)
{
    SkipSpace(head, at);
    bool negative = false;
    if (at < head.size() && (head[at] == '+' || head[at] == '-'))
        negative = head[at++] == '-';
    if (at >= head.size() || !std::isdigit(head[at]))
        return std::nullopt;
    std::int64_t number = 0;
    for (; at < head.size() && std::isdigit(head[at]); ++at) {
        number = number * 10 + (head[at] - '0');
        if (number >= BEYOND_INT)
            return std::nullopt;
    }
    return negative ? -number : number;
}

// The magic number, then white space and whole lines of comment (from '#' to a line feed), then
// width and height apart by white space only.
std::optional<PnmSize> EngineSize(const std::vector<unsigned char>& head)
{
    std::size_t at = 2;
    SkipSpace(head, at);
    while (at < head.size() && head[at] == '#') {
        while (at < head.size() && head[at] != '\n')
            ++at;
        if (at == head.size())
            return std::nullopt;
        ++at;
    }
    const std::optional<std::int64_t> width = ScanNumber(head, at);
    const std::optional<std::int64_t> height = width ? ScanNumber(head, at) : std::nullopt;
    if (!height)
        return std::nullopt;
    return PnmSize{*width, *height};
}

} // namespace

std::string EnginePnmSizeRefusal(const std::string& path)
{
    const ImageFileHeader header = ReadImageFileHeader(path);
    if (header.format != ImageFileFormat::Pnm || IsScaledPnm(path))
        return std::string();
    std::vector<unsigned char> head(HEAD_BYTES);
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    const std::optional<PnmSize> engine = EngineSize(head);
    const std::string checked =
        std::to_string(header.width) + " x " + std::to_string(header.height);
    if (!engine)
        return "the engine's image library would read no size from the PNM header, not the "
               + checked + " read: it ends a comment only at a line feed";
    if (engine->width == header.width && engine->height == header.height)
        return std::string();
    return "the engine's image library would read the size " + std::to_string(engine->width) + " x "
           + std::to_string(engine->height) + " from the PNM header, not the " + checked
           + " read: it ends a comment only at a line feed";
}

} // namespace Ostrel

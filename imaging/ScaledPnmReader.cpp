/*
 * Reads PNM files of types P2, P3, P5 and P6 whose maximum is not 255 and scales their samples to
 * 8 bits. IsScaledPnm looks at the first 4096 bytes, while ReadScaledPnm reads the whole file and
 * parses the header again, so neither needs the other to have run. ScaledHeader decides for both
 * which files qualify, and CPnmText parses the header's numbers and the samples of text files. The
 * page is filled in only after the last sample is read, so a failure leaves it without samples.
 */
#include "imaging/ScaledPnmReader.h"

#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace Ostrel {

namespace {

constexpr std::uint32_t MAX_SAMPLE = 65535;
// Enough for the magic number, three numbers and comments between them.
constexpr std::size_t HEAD_SIZE = 4096;

struct PnmHeader
{
    bool binary = false;
    int channels = 1;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t maximum = 0;
    std::size_t dataStart = 0; // offset of the first sample
};

// Reads the bytes as a PNM text stream: numbers apart by white space, '#' to the end of a line
// a comment.
class CPnmText
{
public:
    // Keeps a reference, so the bytes must outlive this object.
    CPnmText(const std::vector<unsigned char>& bytes, std::size_t at) : m_Bytes(bytes), m_At(at) {}

    std::optional<std::uint32_t> Number()
    {
        // Loops because a comment may be followed by more white space or another comment.
        for (;;) {
            while (m_At < m_Bytes.size() && std::isspace(m_Bytes[m_At]))
                ++m_At;
            if (m_At < m_Bytes.size() && m_Bytes[m_At] == '#') {
                while (m_At < m_Bytes.size() && m_Bytes[m_At] != '\n' && m_Bytes[m_At] != '\r')
                    ++m_At;
                continue;
            }
            break;
        }
        if (m_At >= m_Bytes.size() || !std::isdigit(m_Bytes[m_At]))
            return std::nullopt;
        std::uint64_t number = 0;
        for (; m_At < m_Bytes.size() && std::isdigit(m_Bytes[m_At]); ++m_At) {
            number = number * 10 + (m_Bytes[m_At] - '0');
            // Tested after each digit, so the 64-bit number cannot overflow: 4294967296 already
            // gives none.
            if (number > UINT32_MAX)
                return std::nullopt;
        }
        return static_cast<std::uint32_t>(number);
    }

    std::size_t Position() const { return m_At; }

private:
    const std::vector<unsigned char>& m_Bytes;
    std::size_t m_At;
};

// Reads at most limit bytes, or the whole file when limit is 0. A file that cannot be opened gives
// no bytes, which ScaledHeader turns down as too short.
std::vector<unsigned char> ReadBytes(const std::string& path, std::size_t limit)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes;
    if (!in)
        return bytes;
    if (limit == 0)
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    else {
        bytes.resize(limit);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(limit));
        bytes.resize(static_cast<std::size_t>(in.gcount()));
    }
    return bytes;
}

// The header of a PNM file whose maximum is not 255; none for any other file.
std::optional<PnmHeader> ScaledHeader(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() < 3 || bytes[0] != 'P' || !std::isspace(bytes[2]))
        return std::nullopt;
    PnmHeader header;
    switch (bytes[1]) {
    case '2':
        break;
    case '3':
        header.channels = 3;
        break;
    case '5':
        header.binary = true;
        break;
    case '6':
        header.binary = true;
        header.channels = 3;
        break;
    default:
        return std::nullopt;
    }
    CPnmText text(bytes, 2);
    const std::optional<std::uint32_t> width = text.Number();
    const std::optional<std::uint32_t> height = text.Number();
    const std::optional<std::uint32_t> maximum = text.Number();
    // A maximum of 0 would make Scaled divide by zero.
    if (!width || !height || !maximum || *maximum == 0 || *maximum == 255 || *maximum > MAX_SAMPLE)
        return std::nullopt;
    header.width = *width;
    header.height = *height;
    header.maximum = *maximum;
    // One white-space character ends the header of a binary file.
    header.dataStart = text.Position() + 1;
    return header;
}

// Brings a sample to 0 to 255, one above the maximum counting as the maximum. For 65535 the high
// byte is taken; otherwise the division rounds to nearest: 50 of 100 gives (12750 + 50) / 100 =
// 128.
unsigned char Scaled(std::uint32_t sample, std::uint32_t maximum)
{
    if (sample > maximum)
        sample = maximum;
    if (maximum == MAX_SAMPLE)
        return static_cast<unsigned char>(sample >> 8);
    return static_cast<unsigned char>((sample * 255 + maximum / 2) / maximum);
}

} // namespace

bool IsScaledPnm(const std::string& path)
{
    return ScaledHeader(ReadBytes(path, HEAD_SIZE)).has_value();
}

ScaledPnmPage ReadScaledPnm(const std::string& path)
{
    const std::vector<unsigned char> bytes = ReadBytes(path, 0);
    const std::optional<PnmHeader> header = ScaledHeader(bytes);
    ScaledPnmPage page;
    if (!header || header->width == 0 || header->height == 0)
        return page;
    const std::size_t count =
        std::size_t(header->width) * header->height * std::size_t(header->channels);
    // A binary sample takes two bytes when the maximum does not fit in one.
    const std::size_t sampleSize = header->maximum > 255 ? 2 : 1;
    // Checked once here, since the loop below indexes binary samples without a test. Comparing
    // dataStart first keeps the subtraction from wrapping.
    if (header->binary
        && (header->dataStart > bytes.size()
            || (bytes.size() - header->dataStart) / sampleSize < count))
        return page;
    std::vector<unsigned char> samples(count);
    // Text samples are read from right after the maximum, one before dataStart, so that a '#'
    // standing there still starts a comment.
    CPnmText text(bytes, header->dataStart - 1);
    std::size_t at = header->dataStart;
    for (unsigned char& sample : samples) {
        std::uint32_t value = 0;
        if (header->binary) {
            // Two-byte samples have the high byte first: 1 and 44 give 300.
            value = sampleSize == 2 ? std::uint32_t(bytes[at]) << 8 | bytes[at + 1] : bytes[at];
            at += sampleSize;
        } else if (const std::optional<std::uint32_t> number = text.Number()) {
            value = *number;
        } else {
            // A text file with too few numbers gives the empty page, not a partly filled one.
            return page;
        }
        sample = Scaled(value, header->maximum);
    }
    page.width = static_cast<int>(header->width);
    page.height = static_cast<int>(header->height);
    page.channels = header->channels;
    page.samples = std::move(samples);
    return page;
}

} // namespace Ostrel

#include "ocrbridge/EngineMemory.h"

#include "platform/AddressSpace.h"

#include <QString>

#include <cstdio>
#include <cstring>
#include <optional>

namespace Ostrel {

namespace {

// Measured with one engine thread: the memory a run took at its peak beyond what the process
// held before the engine started, on a page of printed text at 300 dpi (2528 x 3300 pixels), on
// that page at half its size and on two of it side by side (2.1, 8.3 and 16.7 million pixels):
//   layout analysis   9, 17 and 25 MB
//   recognition      66, 74 and 93 MB (most of it the language model)
// Runs under an address-space limit that left 54 MB for recognition on the 8.3 million pixel page
// crashed in the engine; with 104 MB they ended well. The estimate lies above every measure.
constexpr std::uint64_t MB = std::uint64_t(1) << 20;
constexpr std::uint64_t LAYOUT_BASE = 12 * MB;
constexpr std::uint64_t LAYOUT_PER_MILLION_PIXELS = 2 * MB;
constexpr std::uint64_t RECOGNITION_BASE = 72 * MB;
constexpr std::uint64_t RECOGNITION_PER_MILLION_PIXELS = 3 * MB;

// The memory the system can give without swapping (MemAvailable); 0 when it cannot be told.
std::uint64_t AvailableMemory()
{
    std::FILE* meminfo = std::fopen("/proc/meminfo", "r");
    if (meminfo == nullptr)
        return 0;
    char line[256];
    unsigned long long kilobytes = 0;
    while (std::fgets(line, sizeof line, meminfo) != nullptr) {
        if (std::sscanf(line, "MemAvailable: %llu kB", &kilobytes) == 1)
            break;
    }
    std::fclose(meminfo);
    return kilobytes * 1024;
}

QString Megabytes(std::uint64_t bytes, bool roundUp)
{
    return QString::number((bytes + (roundUp ? MB - 1 : 0)) / MB);
}

} // namespace

std::uint64_t EstimateEngineMemoryNeed(std::int64_t pixels, bool recognition)
{
    const std::uint64_t count = std::uint64_t(pixels > 0 ? pixels : 0);
    if (recognition)
        return RECOGNITION_BASE + count * RECOGNITION_PER_MILLION_PIXELS / 1000000;
    return LAYOUT_BASE + count * LAYOUT_PER_MILLION_PIXELS / 1000000;
}

CUniString EngineMemoryShortage(std::uint64_t need)
{
    if (const std::optional<std::uint64_t> room = AddressSpaceRoom(); room && *room < need)
        return CUniString(QStringLiteral("There is not enough memory to recognise the page: the "
                                         "OCR engine needs about %1 MB of address space for it, "
                                         "and the process's limit leaves %2 MB.")
                              .arg(Megabytes(need, true), Megabytes(*room, false)));
    const std::uint64_t available = AvailableMemory();
    if (available != 0 && available < need)
        return CUniString(QStringLiteral("There is not enough memory to recognise the page: the "
                                         "OCR engine needs about %1 MB for it, and the system "
                                         "has %2 MB available.")
                              .arg(Megabytes(need, true), Megabytes(available, false)));
    return CUniString();
}

} // namespace Ostrel

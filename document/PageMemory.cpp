#include "document/PageMemory.h"

#include "imaging/ImageFileHeader.h"
#include "platform/AddressSpace.h"
#include "platform/FileNameBytes.h"

#include <QString>

#include <optional>

namespace Ostrel {

namespace {

constexpr std::uint64_t MB = std::uint64_t(1) << 20;
// Measured under an address-space limit, from what the editor held before a page was opened to
// what it held once the page was shown: 44 MB for a 1-bit scan of 8.3 million pixels, 74 MB for a
// grey scan of 10.9 million and 111 MB for a colour one of 17.2 million (the decoded image, the
// view's bitmap copy of it where its rows need padding, the view's bands). The estimate lies
// above every measure.
constexpr std::uint64_t PAGE_BASE = 16 * MB;
constexpr std::uint64_t PAGE_BYTES_PER_PIXEL = 7;
// The room kept for drawing once the page is shown, also measured: the first message box takes
// 4 MB, the main window's backing store at 1600 x 1000 pixels 6 MB, and each of the image
// library's workers that the page's work starts 8 MB (its stack); with a margin.
constexpr std::uint64_t TOOLKIT_DRAWING_ROOM = 48 * MB;

} // namespace

std::uint64_t EstimatePageMemoryNeed(std::int64_t pixels)
{
    return PAGE_BASE + std::uint64_t(pixels > 0 ? pixels : 0) * PAGE_BYTES_PER_PIXEL;
}

CUniString PageMemoryShortage(const CUniString& imagePath)
{
    const std::optional<std::uint64_t> room = AddressSpaceRoom();
    if (!room)
        return CUniString();
    std::int64_t width = 0;
    std::int64_t height = 0;
    if (!ReadDeclaredImageSize(FileNameToBytes(imagePath).toStdString(), width, height)
        || !SizeRefusal(width, height).empty())
        return CUniString();
    const std::uint64_t need = EstimatePageMemoryNeed(width * height) + TOOLKIT_DRAWING_ROOM;
    if (*room >= need)
        return CUniString();
    return CUniString(QStringLiteral("There is not enough memory to open the page of %1 x %2 "
                                     "pixels: it needs about %3 MB of address space with the "
                                     "room to draw it, and the editor's limit leaves %4 MB. To "
                                     "solve this problem close open documents and try again.")
                          .arg(width)
                          .arg(height)
                          .arg((need + MB - 1) / MB)
                          .arg(*room / MB));
}

} // namespace Ostrel

// The image loader. The first byte chooses the mode (its two low bits, 1 to 4) and whether the
// file is named as TIFF (bit 2); the rest is the file.

#include "FuzzInputFile.h"

#include "imaging/ImageFiles.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int mode = (data[0] & 3) + 1;
    const CFuzzInputFile input((data[0] & 4) ? "page.tif" : "page.img", data + 1, size - 1);
    if (!input.IsWritten())
        return 0;
    std::unique_ptr<Ostrel::COpenCvImage> image(
        Ostrel::LoadOpenCvImage(Ostrel::CUniString(QString::fromStdString(input.GetPath())), mode));
    return 0;
}

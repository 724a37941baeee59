#pragma once
// CImageReader: reads an array-backed image from a file.

namespace Ostrel {

class CImage;

class CImageReader
{
public:
    virtual ~CImageReader() = default;
    // New image read from the UTF-8 path, owned by the caller; null in the base.
    virtual CImage* ReadImage(const char*) { return nullptr; }
};

} // namespace Ostrel

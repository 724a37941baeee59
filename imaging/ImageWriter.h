#pragma once
// CImageWriter: writes an array-backed image to a file.

namespace Ostrel {

class CImage;

class CImageWriter
{
public:
    virtual ~CImageWriter() = default;
    // Writes the image to the UTF-8 path; true when the whole file was written. The base
    // writes nothing.
    virtual bool WriteImage(CImage*, const char*) { return false; }
};

} // namespace Ostrel

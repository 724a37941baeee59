#pragma once
// TiffFieldValue: the value of one TIFF field as libtiff holds it, taken from a directory and
// given to another of the same kind whatever the field's type and count. Used for the fields a
// page carries over without looking into them (its EXIF and GPS directories, its IPTC block).

#include <tiffio.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace Ostrel {

struct TiffFieldValue
{
    std::uint32_t tag = 0;
    // How libtiff passes the value: a count of 2 or 4 bytes before a pointer, a pointer alone
    // (text, fixed arrays), or one value.
    enum class Form { CountAndPointer, Pointer, Single } form = Form::Single;
    std::uint32_t count = 0;
    std::vector<unsigned char> bytes;
};

// The field's value in the open file's current directory; none when the directory lacks it,
// the field is of no definition libtiff knows (a private tag it made up while reading) or of a
// form not carried.
std::optional<TiffFieldValue> ReadTiffFieldValue(TIFF* tiff, std::uint32_t tag);

// Every field of the current directory that ReadTiffFieldValue takes, in libtiff's order.
std::vector<TiffFieldValue> ReadTiffFieldValues(TIFF* tiff);

// Sets the value on the directory being written, which must know the field as the directory it
// was read from did. False when it does not or libtiff refuses the value.
bool WriteTiffFieldValue(TIFF* tiff, const TiffFieldValue& value);

} // namespace Ostrel

/*
 * Copies the value of a TIFF field out of one directory as raw bytes and sets it on another
 * without interpreting it. libtiff's get and set calls are variadic and take different arguments
 * from field to field, so the reader asks the field's definition how its value is passed and
 * records that form beside the bytes. The writer then picks the matching call from the recorded
 * form. The bytes are copies, so a value stays usable after the source directory is left or its
 * file closed.
 */
#include "imaging/TiffFieldValue.h"

#include <cstring>

namespace Ostrel {

namespace {

// The EXIF directory's link to its interoperability directory, typed as a plain number.
constexpr std::uint32_t INTEROPERABILITY_IFD = 40965;

// The largest value libtiff hands back for a field of one value (a double or a 64-bit number).
constexpr std::size_t LARGEST_SINGLE = 8;

// Copies instead of casting the pointer, as a byte vector promises no type for its contents. The
// value must hold at least sizeof(Number) bytes; SetSingle picks Number by the stored size.
template <typename Number>
Number Stored(const TiffFieldValue& value)
{
    Number number{};
    std::memcpy(&number, value.bytes.data(), sizeof number);
    return number;
}

// libtiff takes one value by its promoted type: int for 8- and 16-bit numbers, double for
// floating and rational ones, the 32- or 64-bit number otherwise.
bool SetSingle(TIFF* tiff, const TIFFField* field, const TiffFieldValue& value)
{
    // The sign matters when a narrow number is widened to int: the byte 0xFF goes out as -1 for
    // TIFF_SBYTE but as 255 for an unsigned type.
    const bool isSigned =
        TIFFFieldDataType(field) == TIFF_SBYTE || TIFFFieldDataType(field) == TIFF_SSHORT
        || TIFFFieldDataType(field) == TIFF_SLONG || TIFFFieldDataType(field) == TIFF_SLONG8;
    switch (TIFFFieldDataType(field)) {
    case TIFF_FLOAT:
    case TIFF_RATIONAL:
    case TIFF_SRATIONAL:
    case TIFF_DOUBLE:
        // A rational is held in memory as a float or a double, depending on the field, so the
        // stored size tells which. Both go out as double, since a variadic call passes no float.
        return TIFFSetField(tiff, value.tag,
                            value.bytes.size() == sizeof(float)
                                ? static_cast<double>(Stored<float>(value))
                                : Stored<double>(value));
    default:
        break;
    }
    switch (value.bytes.size()) {
    case 1:
        return TIFFSetField(tiff, value.tag,
                            isSigned ? int(Stored<std::int8_t>(value))
                                     : int(Stored<std::uint8_t>(value)));
    case 2:
        return TIFFSetField(tiff, value.tag,
                            isSigned ? int(Stored<std::int16_t>(value))
                                     : int(Stored<std::uint16_t>(value)));
    case 4:
        return isSigned ? TIFFSetField(tiff, value.tag, Stored<std::int32_t>(value))
                        : TIFFSetField(tiff, value.tag, Stored<std::uint32_t>(value));
    case 8:
        return isSigned ? TIFFSetField(tiff, value.tag, Stored<std::int64_t>(value))
                        : TIFFSetField(tiff, value.tag, Stored<std::uint64_t>(value));
    default:
        return false;
    }
}

} // namespace

std::optional<TiffFieldValue> ReadTiffFieldValue(TIFF* tiff, std::uint32_t tag)
{
    const TIFFField* field = TIFFFieldWithTag(tiff, tag);
    // A link to another directory holds an offset into the file read, wrong in any other.
    if (!field || TIFFFieldIsAnonymous(field) || TIFFFieldDataType(field) == TIFF_IFD
        || TIFFFieldDataType(field) == TIFF_IFD8 || tag == INTEROPERABILITY_IFD)
        return std::nullopt;
    // The size of one element as libtiff holds it in memory, which can differ from its size in the
    // file.
    const int size = TIFFFieldSetGetSize(field);
    if (size <= 0)
        return std::nullopt;
    TiffFieldValue value;
    value.tag = tag;
    const void* data = nullptr;
    switch (TIFFFieldSetGetCountSize(field)) {
    case 2: {
        // libtiff writes the count through this pointer in the field's own width, so a 16-bit
        // count needs a 16-bit variable before it is widened.
        std::uint16_t count = 0;
        if (!TIFFGetField(tiff, tag, &count, &data))
            return std::nullopt;
        value.count = count;
        value.form = TiffFieldValue::Form::CountAndPointer;
        break;
    }
    case 4:
        if (!TIFFGetField(tiff, tag, &value.count, &data))
            return std::nullopt;
        value.form = TiffFieldValue::Form::CountAndPointer;
        break;
    default: {
        const int readCount = TIFFFieldReadCount(field);
        if (TIFFFieldPassCount(field))
            return std::nullopt;
        if (TIFFFieldDataType(field) == TIFF_ASCII) {
            const char* text = nullptr;
            if (!TIFFGetField(tiff, tag, &text) || !text)
                return std::nullopt;
            value.form = TiffFieldValue::Form::Pointer;
            // The terminator is kept and counted, because the writer passes text without a length:
            // "ab" becomes 3 bytes and a count of 3.
            value.bytes.assign(text, text + std::strlen(text) + 1);
            value.count = static_cast<std::uint32_t>(value.bytes.size());
            return value;
        }
        if (readCount > 1) {
            if (!TIFFGetField(tiff, tag, &data))
                return std::nullopt;
            // An array of fixed length comes without a count, so the count is taken from the
            // field's definition; 3 values of 8 bytes are copied below as 24 bytes.
            value.count = static_cast<std::uint32_t>(readCount);
            value.form = TiffFieldValue::Form::Pointer;
            break;
        }
        // Negative read counts stand for variable lengths. Without a count passed along the length
        // would be unknown, so such fields are not carried.
        if (readCount != 1 || size > static_cast<int>(LARGEST_SINGLE))
            return std::nullopt;
        // libtiff stores the number at the start of the buffer in its own type, hence the
        // alignment; the first size bytes are then the whole value on either byte order.
        alignas(8) unsigned char single[LARGEST_SINGLE] = {};
        if (!TIFFGetField(tiff, tag, single))
            return std::nullopt;
        value.count = 1;
        value.bytes.assign(single, single + size);
        return value;
    }
    }
    // A null pointer is accepted only with a count of zero, which gives an empty value.
    if (!data && value.count > 0)
        return std::nullopt;
    const auto* bytes = static_cast<const unsigned char*>(data);
    value.bytes.assign(bytes, bytes + static_cast<std::size_t>(value.count) * size);
    return value;
}

std::vector<TiffFieldValue> ReadTiffFieldValues(TIFF* tiff)
{
    std::vector<TiffFieldValue> values;
    const int count = TIFFGetTagListCount(tiff);
    // Fields that cannot be carried are skipped, so the result may be shorter than the tag list.
    for (int i = 0; i < count; ++i)
        if (std::optional<TiffFieldValue> value =
                ReadTiffFieldValue(tiff, TIFFGetTagListEntry(tiff, i)))
            values.push_back(std::move(*value));
    return values;
}

bool WriteTiffFieldValue(TIFF* tiff, const TiffFieldValue& value)
{
    const TIFFField* field = TIFFFindField(tiff, value.tag, TIFF_ANY);
    if (!field)
        return false;
    switch (value.form) {
    case TiffFieldValue::Form::CountAndPointer:
        // One call serves both count widths: a 16-bit count travels through a variadic call
        // widened to int, so the 32-bit variable fits there too.
        return TIFFSetField(tiff, value.tag, value.count, value.bytes.data()) != 0;
    case TiffFieldValue::Form::Pointer:
        return TIFFSetField(tiff, value.tag, value.bytes.data()) != 0;
    case TiffFieldValue::Form::Single:
        return SetSingle(tiff, field, value) != 0;
    }
    return false;
}

} // namespace Ostrel

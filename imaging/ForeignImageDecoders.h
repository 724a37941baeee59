#pragma once
// Decoders of formats that are not read here, which the image libraries could pick for a file of
// a format that is. The image library hands a file to the first of its decoders whose check
// accepts the file's first bytes, whatever its name, and so does the engine's. Most decoders of
// either check the file's very first bytes, which tell one format only (ImageFileHeader.h). Two
// of the image library's look further in: its DICOM decoder ("DICM" at byte 128), which it tries
// before its JPEG 2000 decoders, and its geodata decoder ("DTED" at byte 140), which it tries last
// and which opens the file with the readers of every format the geodata library knows. Both
// believe what such a file declares: a file of 150 bytes has the DICOM decoder take gigabytes.

#include "imaging/ImageFileHeader.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace Ostrel {

// The bytes of a file's start the image library reads to choose a decoder: as many as the
// longest check needs.
constexpr std::size_t DECODER_CHOICE_BYTES = 161;

// Why the file that starts with these bytes (DECODER_CHOICE_BYTES of them, fewer for a shorter
// file), whose first bytes tell the format, is not decoded: the image library would hand it to the
// decoder of a format that is not read. A JPEG 2000 file reaches the DICOM decoder; so does a WebP
// file, and the geodata decoder too, since the WebP decoder declines one whose first bytes its own
// library cannot parse (which is not judged here). Files of the other formats reach their own
// decoder first. Empty when the file reaches none of them.
std::string ForeignDecoderRefusal(std::string_view start, ImageFileFormat format);

} // namespace Ostrel

#pragma once
// The result file's check before a run: an OCR run takes seconds to minutes, so a result that
// cannot be saved is reported before the engine starts, not after.

#include "foundation/UniString.h"

namespace Ostrel {

// Why the result cannot be saved at the path: it names a folder or something else that is no
// plain file (a named pipe, a device), its folder is missing or not a folder, a file cannot be
// created in that folder, or the file exists and may not be written.
// Empty when the save can be attempted. Creates and removes a probe file in the folder.
CUniString OutputFileRefusal(const CUniString& path);

// Why the result may not be saved at the path: it names the input file at inputPath (itself, by
// another path or through a symbolic link), which the save would replace. what names the input
// in the reason ("the input image"). Empty when the two are different files or either is missing.
CUniString InputFileRefusal(const CUniString& path, const CUniString& inputPath,
                            const QString& what);

} // namespace Ostrel

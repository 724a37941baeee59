#pragma once
// What opening a page takes in address space, and whether the process has it. Short of memory
// the toolkit cannot draw: its images come back null, a window it cannot paint shows black, and
// the program cannot even tell the user why. So a page is opened only when, beside its images
// and the view's copies of them, the room the toolkit needs to keep drawing the windows is left.
//
// Any thread.

#include "foundation/UniString.h"

#include <cstdint>

namespace Ostrel {

// Bytes that opening and showing a page of the pixels takes beyond what the process holds.
std::uint64_t EstimatePageMemoryNeed(std::int64_t pixels);

// Why the page image at the path cannot be opened now: the address-space limit of the process
// leaves less room than the page and the toolkit's drawing need. Empty when it fits, when there
// is no limit, and when the image's size cannot be told (its loading says why).
CUniString PageMemoryShortage(const CUniString& imagePath);

} // namespace Ostrel

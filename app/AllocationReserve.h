#pragma once
// The editor's reserve of address space for the moment memory runs out. The toolkit does not
// check every allocation it makes: one that fails under an address-space limit is written
// through as a null pointer and the process crashes. So every C allocation of the process that
// fails releases the reserve and is tried again; one that still fails while no reserve is left,
// and that the reserve would have held, ends the editor with its memory message and exit code 1
// (app/OutOfMemoryEnd.h). A larger one fails as before: its caller checks it (an image's pixels)
// and says that memory ran out, in the room the reserve left. The reserve is taken again after
// an event, once the room left is twice its size.
//
// Nothing under the sanitizer build, whose runtime owns the allocator.
//
// Any thread; RetakeAllocationReserve on the GUI thread.

#include <cstddef>

namespace Ostrel {

// Takes the reserve and from then on answers failed allocations as above; false when the
// address space leaves no room for it (nothing changes then). True under the sanitizer build.
bool KeepAllocationReserve(std::size_t bytes);

// Takes the reserve again when a failed allocation released it and there is room; true when
// it is held afterwards.
bool RetakeAllocationReserve();

} // namespace Ostrel

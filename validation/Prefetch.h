#pragma once
// PrefetchObject: asks for the first two cache lines of an object (may be null) that a walk over
// many scattered objects will read a few steps later, so that the processor waits for several
// of them at once instead of for one after another. Only a hint: nothing changes if it is
// wrong.

#include <cstddef>

namespace Ostrel {

// How many objects ahead a walk asks. A walk reads several lines of each object, so a few
// objects ahead already keep the memory busy; asking further only makes the requests queue (a
// page of 20,000 glyphs validated faster with 4 than with 8 or 16).
constexpr std::size_t PREFETCH_AHEAD = 4;

inline void PrefetchObject(const void* object)
{
    if (object != nullptr) {
        __builtin_prefetch(object);
        __builtin_prefetch(static_cast<const char*>(object) + 64);
    }
}

} // namespace Ostrel

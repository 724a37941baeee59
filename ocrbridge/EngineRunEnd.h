#pragma once
// The OCR engine's run on a page in a process of its own (ocrbridge/IsolatedRun.h): the bounds it
// runs within, and how its end is told to the user when it gave no answer.

#include "foundation/UniString.h"
#include "ocrbridge/IsolatedRun.h"

#include <cstdint>

namespace Ostrel {

// The bounds of a run of the engine on a page of the pixels: processor time that grows with the
// page and with the processors its threads may spin on, and the idle time of IsolatedRunBounds.
IsolatedRunBounds EngineRunBounds(std::int64_t pixels);

// Why the engine's run ended without an answer, as one sentence for the user. Memory is named
// only where an allocation failed, or where the end is one that a failed allocation brings under
// the process's address-space limit; a signal that another process sent is named with it.
CUniString EngineRunFailure(const IsolatedRunEnd& end);

} // namespace Ostrel

#pragma once
// What a run of the OCR engine on a page needs in memory, and whether the process can have it.
// The need is estimated before the engine starts, from the page's size and the mode, so that a
// run that cannot fit is refused at once, saying what it needs. What the engine takes depends on
// what the page holds, so no estimate holds for every page: where it falls short, the engine,
// which does not check every allocation it makes, fails in the process it runs in
// (ocrbridge/IsolatedRun.h).

#include "foundation/UniString.h"

#include <cstdint>

namespace Ostrel {

// Bytes the engine's run on a page of the pixels takes beyond what the process holds before it
// starts: layout analysis alone, or with recognition (the engine recognises the whole page
// whichever level of results is asked for).
std::uint64_t EstimateEngineMemoryNeed(std::int64_t pixels, bool recognition);

// Why a need of that many bytes cannot be met now: the address-space limit of the process
// (RLIMIT_AS) leaves less room beyond what it holds, or the system has less memory available.
// Empty when it fits.
CUniString EngineMemoryShortage(std::uint64_t need);

} // namespace Ostrel

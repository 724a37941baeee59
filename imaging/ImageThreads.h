#pragma once
// The image library's worker threads, kept within the process's address-space limit. Its thread
// pool starts workers from inside other workers when work arrives; a worker that cannot be made
// there (each takes a stack and a heap arena of address space) ends the process, far from any
// caller that could report it. Where a limit leaves too little room for the pool, its work runs
// on the calling thread instead, where a failed allocation reaches the caller.
//
// Call once at start-up, from the main thread, before any image work.

namespace Ostrel {

void FitImageThreadsToAddressSpace();

// The image library's work from now on runs on the thread that asks for it, starting no worker.
void RunImageWorkOnCallingThread();

} // namespace Ostrel

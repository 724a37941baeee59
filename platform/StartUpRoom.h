#pragma once
// Refusing to start under an address-space limit (RLIMIT_AS) that leaves the shared libraries'
// own start-up too little room. Some of them end the process, or wait for ever on a lock of
// their own, when an allocation of their initialiser fails, before any code of the program runs
// (the event loop library that the toolkit's core brings in, the OpenMP runtime). A program calls
// RefuseStartUpWithoutRoom from a function of its executable's .preinit_array: that runs once
// the loader has mapped and relocated the libraries, and before any of their initialisers.
//
// Uses system calls only: no library around it has been initialised yet.

#include <cstdint>

namespace Ostrel {

// Under a limit that leaves less than startUpBytes beyond the address space held now, writes
// message (a whole line) to the standard error stream and ends the process with exitCode.
// Nothing without a limit.
void RefuseStartUpWithoutRoom(std::uint64_t startUpBytes, const char* message, int exitCode);

} // namespace Ostrel

// Puts the check into the executable's .preinit_array; to be used once, in the file of main.
// The entry must lie in the executable itself: an object of a static library that nothing
// refers to would be left out of the link.
#define OSTREL_REFUSE_START_UP_WITHOUT_ROOM(startUpBytes, message, exitCode)                       \
    [[gnu::used, gnu::section(".preinit_array")]] void (*g_RefuseStartUpWithoutRoom)(              \
        int, char**, char**) = [](int, char**, char**) {                                           \
        Ostrel::RefuseStartUpWithoutRoom(startUpBytes, message, exitCode);                         \
    }

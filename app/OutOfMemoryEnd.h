#pragma once
// The editor's end when memory runs out where no handler of ours can answer: a std::bad_alloc
// thrown through code that may not pass an exception on (the toolkit's icon engine, the event
// loop outside any event, a thread's body) would end the process with SIGABRT. Instead it ends
// with the memory message on the standard error stream and exit code 1; documents keep their
// crash backup, which the next start offers. Any other exception ends as before.
//
// Any thread.

namespace Ostrel {

// Installs the terminate handler at the first call; later calls change the message (a string
// that lives until the end, ending with a new line), as the editor goes from starting to running.
void EndOnUnhandledOutOfMemory(const char* message);

// Ends the editor at once with that message and exit code 1; it allocates nothing.
[[noreturn]] void EndForWantOfMemory();

} // namespace Ostrel

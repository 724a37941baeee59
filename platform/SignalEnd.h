#pragma once
// A process that ended by a signal, as the user is told of it, and whether the end is taken for
// memory that ran out: a program that does not check every allocation it makes (the OCR engine)
// crashes where one fails, and the system's out-of-memory killer ends a process with SIGKILL.
//
// Any thread; no state.

#include <QString>

namespace Ostrel {

// The signal by number and the system's description: "signal 11 (Segmentation fault)".
QString SignalDescription(int signal);

// Whether a process that ended by the signal is taken to have run out of memory: under an
// address-space limit (which a child inherits) a signal that a crash brings (SIGSEGV, SIGBUS,
// SIGABRT, SIGILL, SIGFPE) or SIGKILL, without one only SIGKILL. A signal that no crash brings
// (SIGTERM, SIGINT, SIGHUP, ...) was sent, whatever the limit.
bool SignalMeansMemoryRanOut(int signal, bool addressSpaceLimited);

} // namespace Ostrel

#pragma once
// The developer checks of "-run-tests": each runs one stage of the engine run or the conversion
// on the sample pages in the temporary folder's "Tesseract/input" and writes what it produced
// to a new folder of the run's own below the temporary folder for inspection. They compare
// nothing. Every check runs the engine in a process of its own (ocrbridge/IsolatedRun.h), so that
// the engine's worker threads never run in the process that starts the next.

namespace Ostrel {

// Switches the debug prints on, runs the checks in order, then waits for ENTER. False when an
// output a check made was not written (each is named on the standard error stream, and no part
// of it is left) or no output folder could be made; a check that misses its input page, its
// polygon file or the engine data says so and writes nothing, which is no failure; so does a
// check whose engine fails or is stopped, with the reason.
bool RunSelfTests();

} // namespace Ostrel

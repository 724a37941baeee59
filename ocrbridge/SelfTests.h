#pragma once
// The developer checks of "-run-tests": each runs one stage of the engine run or the conversion
// on the sample pages in the temporary folder's "Tesseract/input" and writes what it produced
// to "Tesseract/output" for inspection. They compare nothing.

namespace Ostrel {

// Switches the debug prints on, runs the checks in order, then waits for ENTER.
void RunSelfTests();

} // namespace Ostrel

#pragma once
// The toolkit's shared thread pool, on which it converts and scales large images while the GUI
// thread waits for them. A pool thread that cannot be started (no address space left for its
// stack) leaves its share of that work undone and the GUI thread waiting for ever: a window that
// stays black. So the pool's threads are started once, at start-up, as many as the address-space
// limit leaves room for, and kept; the pool never starts another one.
//
// Call once, from the main thread, after the application object exists and before any window.

namespace Ostrel {

// The threads the pool keeps; 0 when not even one could be started, and then the toolkit cannot
// draw a large image: the program ends with its memory message.
int KeepToolkitThreads();

} // namespace Ostrel

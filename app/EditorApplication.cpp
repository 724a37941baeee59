#include "app/EditorApplication.h"

#include "app/AllocationReserve.h"

#include <cstdio>
#include <new>

namespace Ostrel {

CEditorApplication::CEditorApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool CEditorApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    try {
        handled = QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        std::fputs("quillora: there was not enough memory to handle an event; it was left "
                   "undone\n",
                   stderr);
    }
    // The event that ran out of memory has given back what it could by now.
    RetakeAllocationReserve();
    return handled;
}

} // namespace Ostrel

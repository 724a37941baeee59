#include "app/EditorApplication.h"

#include <cstdio>
#include <new>

namespace Ostrel {

CEditorApplication::CEditorApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool CEditorApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        std::fputs("quillora: there was not enough memory to handle an event; it was left "
                   "undone\n",
                   stderr);
        return false;
    }
}

} // namespace Ostrel

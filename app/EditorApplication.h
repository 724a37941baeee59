#pragma once
// CEditorApplication: the editor's application object. An event whose handler runs out of memory
// (std::bad_alloc) is dropped, with a note on the standard error stream, instead of the exception
// crossing the toolkit, which is not made for it: the toolkit would end the process, or crash
// while it takes down a dialog whose event loop the exception left. Under a tight address-space
// limit this happens in the toolkit's own work (drawing a message box's icon, reading its
// resources) while the editor says that memory ran out. After each event the allocation reserve
// that a failed allocation released is taken again (app/AllocationReserve.h).
//
// GUI thread.

#include <QApplication>

namespace Ostrel {

class CEditorApplication : public QApplication
{
public:
    // argc must live as long as the object (QApplication's rule).
    CEditorApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace Ostrel

#pragma once
// CWindowManagerDialog: the list of open document windows, to activate one or close several.

#include <QDialog>
#include <QPointer>

#include <vector>

class QListWidget;
class QMdiArea;
class QMdiSubWindow;

namespace Ostrel {

class CWindowManagerDialog : public QDialog
{
    Q_OBJECT
public:
    // area: borrowed, outlives the dialog.
    CWindowManagerDialog(QMdiArea* area, QWidget* parent = nullptr);

private:
    void Fill();
    void OnActivate();
    void OnCloseWindows();

    QMdiArea* m_Area;
    QListWidget* m_List;
    // The window of each row. A window may go while the list shows (a document whose loading
    // failed is closed by the frame's timer): its row stays until the list is filled again.
    std::vector<QPointer<QMdiSubWindow>> m_Windows;
};

} // namespace Ostrel

#pragma once
// CWindowManagerDialog: the list of open document windows, to activate one or close several.

#include <QDialog>

class QListWidget;
class QMdiArea;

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
};

} // namespace Ostrel

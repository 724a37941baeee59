#pragma once
// CQuickAccessToolbarDialog: chooses which of the offered commands the quick access toolbar
// shows, keeping the order in which they are offered.

#include <QDialog>
#include <QList>

class QAction;
class QListWidget;

namespace Ostrel {

class CQuickAccessToolbarDialog : public QDialog
{
    Q_OBJECT
public:
    // The commands are borrowed; shown: those ticked at the start.
    CQuickAccessToolbarDialog(const QList<QAction*>& offered, const QList<QAction*>& shown,
                              QWidget* parent);

    // The ticked commands, in the offered order.
    QList<QAction*> GetChosen() const;

private:
    QList<QAction*> m_Offered;
    QListWidget* m_List;
};

} // namespace Ostrel

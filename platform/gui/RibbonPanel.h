#pragma once
// CRibbonPanel: one named group of a ribbon category: large buttons, columns of up to three small
// buttons or check boxes, separators, drop-down buttons and an optional launch button in the
// corner with its own drop-down list. Every element triggers a command (a QAction, borrowed)
// under the element's own label.

#include <QFrame>
#include <QIcon>
#include <QString>

class QAction;
class QHBoxLayout;
class QMenu;
class QVBoxLayout;

namespace Ostrel {

class CRibbonPanel : public QFrame
{
    Q_OBJECT
public:
    CRibbonPanel(const QString& name, QWidget* parent);

    QString GetName() const { return m_Name; }

    void AddLargeButton(QAction* command, const QString& label);
    void AddSmallButton(QAction* command, const QString& label);
    void AddCheckBox(QAction* command, const QString& label);
    void AddSeparator();
    // A button without a command of its own that opens a menu; returns the menu to fill.
    QMenu* AddDropDown(const QString& label, const QIcon& icon, bool large);
    // The corner button of the panel with its command; returns its drop-down list to fill.
    QMenu* SetLaunchButton(QAction* command);

    // Adds a menu item for the command under the label.
    static QAction* AddMenuItem(QMenu* menu, QAction* command, const QString& label);
    // Adds a check box item for the command under the label.
    static QAction* AddMenuCheckBox(QMenu* menu, QAction* command, const QString& label);

private:
    // The column that takes the next small element, started anew after three.
    QVBoxLayout* SmallColumn();

    QString m_Name;
    QHBoxLayout* m_Content;
    QHBoxLayout* m_Caption;
    QVBoxLayout* m_Column = nullptr;
    int m_ColumnCount = 0;
};

} // namespace Ostrel

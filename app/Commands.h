#pragma once
// CCommands: one QAction per command of the command table, owned here. Ribbon buttons, menus and
// keys all trigger these actions. The enabling pass (UpdateCommands) runs when the state it
// depends on changes, never on a timer.

#include <QObject>

#include <functional>
#include <map>

class QAction;
class QKeySequence;
class QWidget;

namespace Ostrel {

class CCommands : public QObject
{
    Q_OBJECT
public:
    // The actions are added to the window (borrowed), so that their keys work anywhere in it.
    explicit CCommands(QWidget* window);

    // The action of the id; null for an id outside the table.
    QAction* Get(int id) const;
    // The command whose installed keys hold the key; 0 for none.
    int FindKey(const QKeySequence& key) const;

    // Enables each command by its rule and installs the keys of the document windows' table
    // only while a document window is active. checked: the check rule of a checkable command.
    // viewEnabled: the enabling rule of the commands whose rule is the application object's;
    // frameEnabled: the main frame's.
    void UpdateCommands(bool documentWindowActive, const std::function<bool(int id)>& checked,
                        const std::function<bool(int id)>& viewEnabled = {},
                        const std::function<bool(int id)>& frameEnabled = {});

private:
    std::map<int, QAction*> m_Actions;
};

} // namespace Ostrel

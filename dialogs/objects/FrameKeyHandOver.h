#pragma once
// CFrameKeyHandOver: hands the main window's shortcut keys that a tool window lists to the main
// window's actions and consumes them, before the tool window's own controls see them. The main
// window is the tool window's parent; its actions are the commands with their shortcuts.

#include <QObject>

#include <functional>
#include <initializer_list>

class QKeyEvent;
class QWidget;

namespace Ostrel {

class CFrameKeyHandOver : public QObject
{
public:
    // Whether a key (Qt key code and modifiers) is one the tool window hands over.
    using KeyList = std::function<bool(int key, Qt::KeyboardModifiers modifiers)>;

    // window: the tool window, which owns this object.
    CFrameKeyHandOver(QWidget* window, KeyList listed);

    // The common form of a tool window's list: with Ctrl the keys given; without it F1 to F12,
    // Page Up, Page Down, Tab and the keypad keys given.
    static bool IsFrameKey(int key, Qt::KeyboardModifiers modifiers,
                           std::initializer_list<int> withControl,
                           std::initializer_list<int> keypad);

    // Watches the widget and every widget below it; call again for widgets made later.
    void Watch(QWidget* widget);
    // Triggers the enabled action of the main window whose shortcut is the key; true when the
    // key is listed (then it is consumed, whether or not an action took it).
    bool HandOver(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_Window;
    KeyList m_Listed;
};

} // namespace Ostrel

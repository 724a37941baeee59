#pragma once
// CFrameKeyFilter: gives the main frame the keys before the shortcuts see them. A key the frame
// consumes also claims its shortcut override, so no action fires for it. It also keeps a window
// of ours active for the keys once a modal window closes.

#include <QObject>

class QKeyEvent;
class QWidget;

namespace Ostrel {

class CMainFrame;

class CFrameKeyFilter : public QObject
{
    Q_OBJECT
public:
    explicit CFrameKeyFilter(CMainFrame& frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The command whose table key is the keypad key that the receiver gets, a control other than
    // a text field of the main window or of one of its tool windows while no modal dialog is
    // open; 0 for none. Text fields type the keypad's characters.
    int KeypadCommand(const QWidget* receiver, const QKeyEvent& key) const;
    // Without a window manager the X server gives the focus of a closed modal window to the root
    // window, where no key reaches the editor until a click: once the events of the closing are
    // handled, the window the modal one belonged to (the main window for one of its own) is
    // activated again, unless a shown window holds the activation.
    void ReturnActivation(const QWidget& closed);

    CMainFrame& m_Frame;
};

} // namespace Ostrel

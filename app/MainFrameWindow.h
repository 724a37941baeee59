#pragma once
// CMainFrameWindow: the main window of CMainFrame: it hands closing, moves and size changes to
// the frame.

#include <QMainWindow>

namespace Ostrel {

class CMainFrame;

class CMainFrameWindow : public QMainWindow
{
    Q_OBJECT
public:
    // frame: borrowed; it owns this window.
    explicit CMainFrameWindow(CMainFrame& frame);

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Files dropped on the window open as documents.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The first activation looks for automatic backups.
    bool event(QEvent* event) override;

private:
    CMainFrame& m_Frame;
    bool m_Shown = false;
    bool m_Activated = false;
};

} // namespace Ostrel

#pragma once
// CFrameKeyFilter: gives the main frame the keys before the shortcuts see them. A key the frame
// consumes also claims its shortcut override, so no action fires for it.

#include <QObject>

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
    CMainFrame& m_Frame;
};

} // namespace Ostrel

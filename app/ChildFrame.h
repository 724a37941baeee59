#pragma once
// CChildFrame: the window of one open document in the document area, holding its one view. It
// keeps the main frame's tool windows and ribbon in step when it becomes active, and passes its
// client size to the view. The caption is the view's to write.

#include <QMdiSubWindow>

namespace Ostrel {

class CMainFrame;
class CQuilloraDoc;
class CQuilloraView;

class CChildFrame : public QMdiSubWindow
{
    Q_OBJECT
public:
    // document: borrowed, may be null. viewWidget: the view's widget, taken over as this
    // window's widget; view: the same object as the shell sees it.
    CChildFrame(CMainFrame& frame, CQuilloraDoc* document, QWidget* viewWidget,
                CQuilloraView* view);

    CQuilloraDoc* GetDocument() const { return m_Document; }
    CQuilloraView* GetView() const { return m_View; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The document's close step decides; a refused close keeps the window.
    void closeEvent(QCloseEvent* event) override;

private:
    void OnChildActivate();
    // Before this active window closes: the document window in front of the others becomes
    // the active one.
    void ActivateDocumentInFront();

    CMainFrame& m_Frame;
    CQuilloraDoc* m_Document;
    CQuilloraView* m_View;
};

} // namespace Ostrel

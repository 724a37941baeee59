#pragma once
// CFollowedDocument: the document a tool window follows, with its view, and the window's
// registration as a listener of the document's layout and of the view's selection. The view is
// watched: once it has gone (taking its document and layout with it) the window follows nothing,
// does not unregister from what went, and is told as of a deleted layout, since the document's
// layout leaves its listeners unheard when it goes. GUI thread only.

#include <QMetaObject>
#include <QPointer>

namespace Ostrel {

class CDocumentChangeListener;
class CDocumentView;
class CQuilloraDoc;
class CSelectionChangeListener;

class CFollowedDocument
{
public:
    // The listeners are the window's; borrowed.
    CFollowedDocument(CDocumentChangeListener* layoutListener,
                      CSelectionChangeListener* selectionListener);
    ~CFollowedDocument();
    CFollowedDocument(const CFollowedDocument&) = delete;
    CFollowedDocument& operator=(const CFollowedDocument&) = delete;

    // Null while nothing is followed or after the view went.
    CQuilloraDoc* GetDocument() const;
    CDocumentView* GetView() const;
    // The view a window shows the document (borrowed) in; null for none, or for a document
    // without a layout, which is left, and the window is told as of a deleted layout.
    CDocumentView* ViewToShow(CQuilloraDoc* document);
    // Leaves what was followed and follows the document (borrowed), registering with its layout
    // and its view's selection; false, following nothing, for a document without such a view.
    bool Follow(CQuilloraDoc* document);
    // Unregisters and follows nothing.
    void Leave();
    // Follows nothing without unregistering: for a layout that is being deleted.
    void Forget();

private:
    CDocumentChangeListener* m_LayoutListener;
    CSelectionChangeListener* m_SelectionListener;
    CQuilloraDoc* m_Document = nullptr;
    QPointer<CDocumentView> m_View;
    QMetaObject::Connection m_ViewGone;
};

} // namespace Ostrel

/*
 * Keeps a window's two listeners registered with one document and its view at a time. Follow first
 * ends the old registration through Leave, then registers and watches the view. Leave unregisters
 * and then calls Forget, which only clears the state; when the view is destroyed, Forget runs
 * alone and the layout listener is told.
 */
#include "dialogs/objects/FollowedDocument.h"

#include "document/QuilloraDoc.h"
#include "layout/DocumentChangeListener.h"
#include "view/DocumentView.h"

namespace Ostrel {

CFollowedDocument::CFollowedDocument(CDocumentChangeListener* layoutListener,
                                     CSelectionChangeListener* selectionListener)
    : m_LayoutListener(layoutListener), m_SelectionListener(selectionListener)
{
}

CFollowedDocument::~CFollowedDocument()
{
    Leave();
}

CQuilloraDoc* CFollowedDocument::GetDocument() const
{
    return m_View ? m_Document : nullptr;
}

CDocumentView* CFollowedDocument::GetView() const
{
    return m_Document ? m_View.data() : nullptr;
}

CDocumentView* CFollowedDocument::ViewToShow(CQuilloraDoc* document)
{
    if (!document)
        return nullptr;
    if (!document->GetDocumentLayout()) {
        Leave();
        m_LayoutListener->DocumentLayoutDeleted(nullptr);
        return nullptr;
    }
    return dynamic_cast<CDocumentView*>(document->GetView());
}

bool CFollowedDocument::Follow(CQuilloraDoc* document)
{
    Leave();
    auto* view = document ? dynamic_cast<CDocumentView*>(document->GetView()) : nullptr;
    if (!view)
        return false;
    view->AddSelectionChangeListener(m_SelectionListener);
    document->AddLayoutListener(m_LayoutListener);
    m_Document = document;
    m_View = view;
    // The connection is stored so that Forget can cut it; otherwise the end of a view left earlier
    // would clear the document followed now.
    m_ViewGone = QObject::connect(view, &QObject::destroyed, [this] {
        Forget();
        m_LayoutListener->DocumentLayoutDeleted(nullptr);
    });
    return true;
}

void CFollowedDocument::Leave()
{
    // GetView is null once the view has gone, so the document pointer is not used then.
    if (CDocumentView* view = GetView()) {
        view->GetSelectionHandler().RemoveSelectionChangeListener(m_SelectionListener);
        m_Document->RemoveLayoutListener(m_LayoutListener);
    }
    Forget();
}

void CFollowedDocument::Forget()
{
    QObject::disconnect(m_ViewGone);
    m_Document = nullptr;
    m_View = nullptr;
}

} // namespace Ostrel

// CMainFrame as the host of the documents, views and dialogs (CEditorHost): the services they
// ask for that the frame's other parts do not already offer under the same name.

#include "app/MainFrame.h"

#include "app/Commands.h"
#include "app/QuilloraApp.h"
#include "app/RecentDocuments.h"
#include "app/RibbonWithoutMinimize.h"
#include "dialogs/document/SelectImageDialog.h"
#include "dialogs/objects/PropertiesDialog.h"
#include "dialogs/objects/ReadingOrderDialog.h"
#include "dialogs/objects/TextDialog.h"
#include "document/DisplayMode.h"
#include "document/QuilloraDoc.h"
#include "platform/gui/PromptService.h"

#include <QAction>
#include <QLabel>

namespace Ostrel {

// The call is queued, so the image folder is emptied only once control is back in the event loop,
// not while the caller is still running. With the frame as context object, Qt drops the call if
// the frame is destroyed first.
void CMainFrame::ForgetImageFolderLater()
{
    QMetaObject::invokeMethod(
        this, [this] { SetImageFolder(CUniString()); }, Qt::QueuedConnection);
}

void CMainFrame::ShowMessageLater(const CPromptMessage& message)
{
    // The message is captured by copy, because the caller's reference may be gone when the queued
    // call runs.
    QMetaObject::invokeMethod(
        this, [this, message] { m_Prompts.ShowMessage(message); }, Qt::QueuedConnection);
}

std::unique_ptr<CImageSelection> CMainFrame::CreateImageSelection() const
{
    return std::make_unique<CSelectImageDialog>();
}

bool CMainFrame::IsOpenInAnotherDocument(const CUniString& path, const CQuilloraDoc* document) const
{
    return m_App && m_App->FindDocumentWindow(path, document);
}

void CMainFrame::AddRecentDocument(const CUniString& path, const CUniString& colourImage,
                                   const CUniString& bilevelImage)
{
    if (m_RecentDocuments)
        m_RecentDocuments->AddEntry(path, colourImage, bilevelImage);
}

void CMainFrame::TriggerCommand(int id)
{
    // A missing command table and an id without an action both end as null here, so such a request
    // does nothing.
    QAction* action = m_Commands ? m_Commands->Get(id) : nullptr;
    if (action && action->isEnabled())
        action->trigger();
}

void CMainFrame::SetStatusText(const CUniString& text)
{
    if (QLabel* pane = GetStatusPane(STATUS_PANE_TEXT)) {
        pane->setText(text);
        // Painted at once instead of at the next pass of the event loop, so the text shows even
        // while the caller goes on with long work.
        pane->repaint();
    }
}

void CMainFrame::ShowRibbonCategory(const CDisplayMode* mode)
{
    if (!m_Ribbon)
        return;
    // Without a display mode the first category, index 0, is made active.
    if (mode)
        ActivateRibbonCategoryForDisplayMode(*mode, m_Ribbon);
    else
        m_Ribbon->SetActiveCategory(0);
}

void CMainFrame::ApplyPendingEdits()
{
    // These getters also return hidden windows, so edits left in one are applied too, unlike in
    // ApplyToolWindowChanges(), which takes visible windows only and leaves out the metadata.
    if (CTextDialog* text = GetTextDialog())
        text->ApplyChanges();
    if (CPropertiesDialog* properties = GetPropertiesDialog())
        properties->Apply();
    if (CPropertiesDialog* metaData = GetMetaDataDialog())
        metaData->Apply();
}

bool CMainFrame::QueryApplyPendingEdits()
{
    bool apply = true;
    // The call stands before "&& apply" so that the second form is asked even when the first has
    // refused. The text window is asked only if both agreed.
    if (CPropertiesDialog* properties = GetPropertiesDialog())
        apply = properties->QueryApply() && apply;
    if (CPropertiesDialog* metaData = GetMetaDataDialog())
        apply = metaData->QueryApply() && apply;
    if (!apply)
        return false;
    CTextDialog* text = GetTextDialog();
    // No text window counts as agreement.
    return !text || text->QueryApplyChanges();
}

bool CMainFrame::HasPendingEdits() const
{
    if (CTextDialog* text = GetTextDialog(); text && text->IsEdited())
        return true;
    // Either pointer is null until its window has been made.
    for (CPropertiesDialog* form : {GetPropertiesDialog(), GetMetaDataDialog()})
        if (form && form->HasChanges())
            return true;
    return false;
}

void CMainFrame::AddSelectedRegionsToReadingOrder(CQuilloraDoc* document)
{
    CReadingOrderDialog* window = GetReadingOrderDialog();
    if (!window || !window->GetWindow()->isVisible())
        return;
    // Held until the function returns, so the document stays locked while the window adds the
    // regions.
    std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(document));
    window->AddSelectedRegions();
}

} // namespace Ostrel

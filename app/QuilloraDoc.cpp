/*
 * Keeps one page document together (layout, images, components, undo history) and loads it on a
 * thread of its own. A start method hands its body to StartLoadThread; the body reads the layout
 * if there is one, then the images, and ends in OnImagesLoaded on success or RequestClose on
 * failure. The paths must be set before the start, because the thread reads them. The loaded flag
 * is the sign to other threads that loading is over, and the destructor waits for the thread.
 */
#include "app/QuilloraDoc.h"

#include "app/BackupEngine.h"
#include "app/MainFrame.h"
#include "app/RecentDocuments.h"
#include "app/undo/OperationHistory.h"
#include "dialogs/document/SelectImageDialog.h"
#include "foundation/Algorithm.h"
#include "foundation/PageXmlValidatorProvider.h"
#include "foundation/ParameterMap.h"
#include "geometry/RegionPointList.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layoutfiles/Message.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"
#include "layoutfiles/MsXmlDocLayoutWriter.h"
#include "platform/gui/PromptService.h"
#include "view/QuilloraView.h"

#include <QCoreApplication>

#include <new>

namespace Ostrel {

namespace {

constexpr int PARAM_UNDO_DEPTH = 105;

CUniString NamePart(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole name.
    return CUniString(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
}

void ShowBox(PromptIcon icon, const QString& caption, const QString& text)
{
    if (CMainFrame* frame = CMainFrame::GetMainFrame())
        frame->GetPrompts().ShowMessage({caption, text, PromptButtons::Ok, icon});
}

} // namespace

CQuilloraDoc::CQuilloraDoc()
{
    // The frame may be null: the reader then gets no validator provider, the writer no validator,
    // and the history its default depth.
    CMainFrame* frame = CMainFrame::GetMainFrame();
    CXmlValidatorProvider* provider = frame ? frame->GetValidatorProvider() : nullptr;
    m_Reader = std::make_unique<CMsXmlDocLayoutReader>(provider);
    m_Writer = std::make_unique<CMsXmlDocLayoutWriter>(provider ? provider->GetLatestValidator()
                                                                : nullptr);
    const int depth =
        frame ? frame->GetIntGuiParam(PARAM_UNDO_DEPTH).value_or(COperationHistory::DEFAULT_LIMIT)
              : COperationHistory::DEFAULT_LIMIT;
    m_History = std::make_unique<COperationHistory>(depth, this);
}

CQuilloraDoc::~CQuilloraDoc()
{
    // While the document is whole: the backup worker lets go of it and its backup goes.
    if (CMainFrame* frame = CMainFrame::GetMainFrame(); frame && frame->GetBackupEngine())
        frame->GetBackupEngine()->CloseDocument(this);
    if (!m_LoadThread.joinable())
        return;
    // Events are still handled while waiting, so work the load thread has queued for this thread
    // can go on; a bare join would hold it up until the load ends.
    while (!m_LoadFinished)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    m_LoadThread.join();
}

void CQuilloraDoc::OnEditUndo()
{
    m_History->Undo();
}

void CQuilloraDoc::OnEditRedo()
{
    m_History->Redo();
}

CSingleLock* CQuilloraDoc::LockDocument(CQuilloraDoc* document)
{
    // Waits until the mutex is free. The caller owns the lock and gives it back through
    // DeleteLock; until then the document stays locked.
    return new CSingleLock(document->m_DocumentLock);
}

CSingleLock* CQuilloraDoc::TryLockDocument(CQuilloraDoc* document)
{
    auto lock = std::make_unique<CSingleLock>(document->m_DocumentLock, std::try_to_lock);
    // Ownership passes to the caller only if the mutex was obtained. Otherwise the unique_ptr
    // deletes the idle lock object and the caller gets null, which DeleteLock accepts.
    return lock->owns_lock() ? lock.release() : nullptr;
}

void CQuilloraDoc::DeleteLock(CSingleLock* lock)
{
    delete lock;
}

bool CQuilloraDoc::OnNewDocument()
{
    CMainFrame* frame = CMainFrame::GetMainFrame();
    if (frame)
        frame->Log(m_Title, CUniString("New"));
    m_Layout = std::make_unique<CDocumentLayout>();
    if (frame && frame->GetUserSettings()) {
        m_Layout->GetMetadataParameters()->CopyValues(frame->GetUserSettings());
        CDocumentLayout::SetDefaultValues(frame->GetUserSettings());
    }
    return true;
}

void CQuilloraDoc::SetXmlFileName(const CUniString& path)
{
    // An empty path leaves the earlier name in place.
    if (!path.isEmpty())
        m_FileName = NamePart(path);
}

void CQuilloraDoc::SetColourImage(COpenCvImage* image)
{
    // The document takes ownership and deletes the image it held before, so pointers obtained
    // earlier become invalid. The two setters below work the same way.
    m_ColourImage.reset(image);
}

void CQuilloraDoc::SetBiLevelImage(COpenCvImage* image)
{
    m_BiLevelImage.reset(image);
}

void CQuilloraDoc::SetConnectedComponents(CConnectedComponents* components)
{
    m_Components.reset(components);
}

bool CQuilloraDoc::HasConnectedComponents() const
{
    return m_Components && m_Components->GetCcCount() > 0;
}

COpenCvImage* CQuilloraDoc::GetEditImage()
{
    // The copy is made at the first call and handed out again afterwards, so edits gather in it
    // and the bilevel image stays as loaded. Null while there is no bilevel image.
    if (!m_EditImage && m_BiLevelImage)
        m_EditImage.reset(m_BiLevelImage->Clone());
    return m_EditImage.get();
}

void CQuilloraDoc::SetModifiedFlag(bool modified)
{
    m_Modified = modified;
    if (m_View)
        m_View->UpdateFrameTitle();
}

void CQuilloraDoc::SetAlgorithm(std::unique_ptr<CAlgorithm> algorithm)
{
    m_Algorithm = std::move(algorithm);
}

bool CQuilloraDoc::IsLoaded() const
{
    // The load thread writes this flag while others ask for it, hence the lock.
    std::lock_guard<std::mutex> guard(m_LoadedFlagLock);
    return m_Loaded;
}

void CQuilloraDoc::RequestClose()
{
    // Only marks the document and starts the frame's timer. The load thread calls this too, and
    // destroying the document there would never end: the destructor waits for m_LoadFinished,
    // which is set after the body returns.
    m_CloseRequested = true;
    if (CMainFrame* frame = CMainFrame::GetMainFrame())
        frame->StartCloseTimer();
}

void CQuilloraDoc::RefreshViewsAfterLoad()
{
    if (m_View) {
        m_View->UpdateZoomAnchor();
        m_View->UpdateScrollSizes();
    }
}

void CQuilloraDoc::StartLoadThread(void (*body)(CQuilloraDoc*))
{
    // A document loads once; a later start is ignored, even with another body.
    if (m_LoadStarted)
        return;
    m_LoadStarted = true;
    m_LoadThread = std::thread([this, body] {
        body(this);
        // Set last, so that the destructor's join has next to nothing left to wait for.
        m_LoadFinished = true;
    });
}

void CQuilloraDoc::StartImageLoadThread()
{
    StartLoadThread([](CQuilloraDoc* document) {
        if (document->LoadImageFile(document->m_FilePath)) {
            // Cleared before OnImagesLoaded sets the loaded flag, so whoever sees the document as
            // loaded no longer finds the image's path as its file. The empty path passed on keeps
            // the image out of the recent documents.
            document->m_FilePath.clear();
            document->OnImagesLoaded(CUniString());
        } else {
            document->RequestClose();
        }
    });
}

void CQuilloraDoc::StartXmlLoadThread()
{
    StartLoadThread([](CQuilloraDoc* document) { document->LoadXml(); });
}

bool CQuilloraDoc::LoadImageFile(const CUniString& path)
{
    return LoadImages(path, CUniString());
}

bool CQuilloraDoc::LoadImages(const CUniString& colourPath, const CUniString& bilevelPath)
{
    CSelectImageDialog dialog;
    return dialog.LoadImages(this, colourPath, bilevelPath);
}

void CQuilloraDoc::RemoveRegionsWithoutOutline(CDocumentLayout* layout)
{
    // Counting down keeps the indices still to be visited valid after a deletion. Regions with no
    // outline, or with fewer than two points, go; two points are enough to stay.
    for (int i = layout->GetRegionCount() - 1; i >= 0; --i) {
        CPointList* outline = layout->GetRegion(i)->GetCoords();
        if (!outline || outline->GetNoPoints() < 2)
            layout->DeleteRegion(i, false);
    }
}

bool CQuilloraDoc::LoadXml()
{
    if (!m_Reader)
        return false;
    CMainFrame* frame = CMainFrame::GetMainFrame();
    if (frame)
        frame->Log(m_Title, CUniString("Load XML"));
    const CUniString name = NamePart(m_FilePath);
    try {
        // The old layout goes before the new one is read, so a failed read leaves the document
        // without a layout.
        m_Layout.reset();
        CUniString path = m_FilePath;
        // Held locally until the warnings have been shown; null means the file could not be read.
        std::unique_ptr<CDocumentLayout> layout(m_Reader->ReadDocLayout(path.ToC_Str()));
        CMessages& messages = m_Reader->GetMessages();
        if (!layout) {
            ShowBox(PromptIcon::Error, QStringLiteral("Error for ") + name,
                    QStringLiteral("The selected XML file could not be opened.\n\n")
                        + messages.GetMessagesText(CMessage::TYPE_ERROR));
            RequestClose();
            return false;
        }
        if (messages.GetWarningCount() == 1) {
            ShowBox(PromptIcon::Warning, QStringLiteral("Warning for ") + name,
                    messages.GetMessagesText(CMessage::TYPE_WARNING));
        } else if (messages.GetWarningCount() > 1 && frame) {
            frame->GetPrompts().ShowLongMessage(QStringLiteral("Warnings for ") + name,
                                                messages.GetMessagesText(CMessage::TYPE_WARNING));
        }
        m_Layout = std::move(layout);
        CDocumentLayout::SetDefaultValues(frame ? frame->GetUserSettings() : nullptr);
        RemoveRegionsWithoutOutline(m_Layout.get());

        CUniString colourPath = m_ColourImagePath;
        CUniString bilevelPath = m_BiLevelImagePath;
        // Images are looked for only when neither path was given. An image name in the layout is
        // taken from the XML file's folder: "/a/p.xml" with "p.png" gives "/a/p.png". Without a
        // name, "/a/p.xml" gives "/a/p.tif".
        if (colourPath.isEmpty() && bilevelPath.isEmpty() && !m_FilePath.isEmpty()) {
            const char* imageName = m_Layout->GetImageFileNameCol();
            if (imageName && *imageName)
                colourPath =
                    CUniString(m_FilePath.left(m_FilePath.lastIndexOf(QLatin1Char('/')) + 1)
                               + QString::fromUtf8(imageName));
            else
                colourPath = CUniString(
                    QString(m_FilePath).replace(QStringLiteral(".xml"), QStringLiteral(".tif")));
        }
        bool import = false;
        // One message with the read-only format id is enough to make this an import.
        for (int i = 0; i < messages.GetSize(); ++i)
            import = import || messages.GetMessage(i)->m_Id == CMessage::ID_READ_ONLY_FORMAT;
        // Kept because an import loses m_FilePath just below, while the recent documents still
        // need the path that was opened.
        const CUniString openedPath = m_FilePath;
        if (import)
            m_FilePath.clear();
        else
            SetXmlFileName(m_FilePath);

        if (!LoadImages(colourPath, bilevelPath)) {
            RequestClose();
            // True although the document will close: the result tells that the layout was read,
            // not that its images were.
            return true;
        }
        // Comes last, when layout, path and images are all in place.
        OnImagesLoaded(openedPath);
    } catch (const std::bad_alloc&) {
        // Frees the layout first, which gives memory back for the closing. Caught here, the
        // shortage costs this document only; leaving the thread's body, the exception would end
        // the process.
        m_Layout.reset();
        RequestClose();
        return false;
    }
    return true;
}

void CQuilloraDoc::OnImagesLoaded(const CUniString& path)
{
    {
        // The block releases the lock before the recent documents are updated, so IsLoaded need
        // not wait for that.
        std::lock_guard<std::mutex> guard(m_LoadedFlagLock);
        m_Loaded = true;
    }
    CMainFrame* frame = CMainFrame::GetMainFrame();
    // An image that is not there is entered with an empty path.
    if (frame && frame->GetRecentDocuments() && !path.isEmpty())
        frame->GetRecentDocuments()->AddEntry(
            path, m_ColourImage ? m_ColourImage->GetFilePath() : CUniString(),
            m_BiLevelImage ? m_BiLevelImage->GetFilePath() : CUniString());
}

} // namespace Ostrel

#include "document/QuilloraDoc.h"

#include "analysis/BilevelImageModifier.h"
#include "analysis/BorderEraser.h"
#include "analysis/ConnectedComponentAnalysis.h"
#include "analysis/DrawingTool.h"
#include "analysis/LoadNewImage.h"
#include "analysis/PepperNoiseFilter.h"
#include "analysis/SauvolaBinarizer.h"
#include "analysis/ThresholdBinarizer.h"
#include "document/AlgorithmTakeOver.h"
#include "document/BackupEngine.h"
#include "document/EditorHost.h"
#include "document/ImageSelection.h"
#include "document/QuilloraView.h"
#include "document/ToolModes.h"
#include "document/undo/Operation.h"
#include "document/undo/OperationHistory.h"
#include "foundation/Algorithm.h"
#include "foundation/Exceptions.h"
#include "foundation/PageNamespace.h"
#include "foundation/PageXmlValidatorProvider.h"
#include "foundation/ParameterMap.h"
#include "geometry/RegionPointList.h"
#include "imaging/BoundingBoxOutlineGeneratorAlgorithm.h"
#include "imaging/ComponentOutlineGeneratorAlgorithm.h"
#include "imaging/ConnectedComponents.h"
#include "imaging/OpenCvImage.h"
#include "imaging/OutlineAlgorithm.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/Region.h"
#include "layout/RegionIdentifier.h"
#include "layout/TextRegionInfo.h"
#include "layoutfiles/ImageReference.h"
#include "layoutfiles/Message.h"
#include "layoutfiles/MsXmlDocLayoutReader.h"
#include "layoutfiles/MsXmlDocLayoutWriter.h"
#include "platform/FileNameBytes.h"
#include "platform/gui/PromptService.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <new>
#include <system_error>

namespace Ostrel {

namespace {

constexpr int PARAM_UNDO_DEPTH = 105;

CUniString NamePart(const QString& path)
{
    return CUniString(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
}

constexpr int PARAM_MIN_COMPONENT_AREA = 106;
constexpr int POLL_MS = 100;

int MinComponentArea(CEditorHost* host)
{
    CParameterMap* settings = host ? host->GetUserSettings() : nullptr;
    const auto* area =
        settings
            ? dynamic_cast<const CIntParameter*>(settings->GetParamForId(PARAM_MIN_COMPONENT_AREA))
            : nullptr;
    return area ? area->GetValue() : 0;
}

// The image a layout that names none is taken to have: its name with ".tif" for ".xml", or for
// its last extension when it has no ".xml" (an hOCR file would otherwise name itself).
QString ImageNameOfLayout(const QString& layoutPath)
{
    QString name = QFileInfo(layoutPath).fileName();
    if (name.contains(QStringLiteral(".xml"), Qt::CaseInsensitive))
        return name.replace(QStringLiteral(".xml"), QStringLiteral(".tif"), Qt::CaseInsensitive);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot > 0 ? name.left(dot) : name) + QStringLiteral(".tif");
}

void ShowBox(CEditorHost* host, PromptIcon icon, const QString& caption, const QString& text)
{
    if (host)
        host->GetPrompts().ShowMessage({caption, text, PromptButtons::Ok, icon});
}

void ShowOutOfMemory(CEditorHost* host, const QString& text)
{
    ShowBox(host, PromptIcon::Error, QStringLiteral("Out of Memory"), text);
}

} // namespace

CQuilloraDoc::CQuilloraDoc(CEditorHost* host) : m_Host(host)
{
    CXmlValidatorProvider* provider = host ? host->GetValidatorProvider() : nullptr;
    m_Reader = std::make_unique<CMsXmlDocLayoutReader>(provider);
    m_Writer = std::make_unique<CMsXmlDocLayoutWriter>(provider ? provider->GetLatestValidator()
                                                                : nullptr);
    m_PollTimer.setInterval(POLL_MS);
    QObject::connect(&m_PollTimer, &QTimer::timeout, [this] { PollAlgorithm(); });
    const int depth =
        host ? host->GetIntGuiParam(PARAM_UNDO_DEPTH).value_or(COperationHistory::DEFAULT_LIMIT)
             : COperationHistory::DEFAULT_LIMIT;
    m_History = std::make_unique<COperationHistory>(depth, this);
}

CQuilloraDoc::~CQuilloraDoc()
{
    StopAndWaitForAlgorithm();
    // While the document is whole: the backup worker lets go of it and its backup goes.
    if (CEditorHost* host = m_Host; host && host->GetBackupEngine())
        host->GetBackupEngine()->CloseDocument(this);
    // No algorithm holds a copy of the shared references any more.
    m_SharedLayout.reset();
    m_SharedBiLevelImage.reset();
    if (!m_LoadThread.joinable())
        return;
    while (!m_LoadFinished)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    m_LoadThread.join();
}

void CQuilloraDoc::OnEditUndo()
{
    if (IsUndoAllowed())
        m_History->Undo();
}

void CQuilloraDoc::OnEditRedo()
{
    if (IsRedoAllowed())
        m_History->Redo();
}

bool CQuilloraDoc::IsUndoAllowed() const
{
    return m_History->CanUndo() && IsHistoryMoveAllowed();
}

bool CQuilloraDoc::IsRedoAllowed() const
{
    return m_History->CanRedo() && IsHistoryMoveAllowed();
}

bool CQuilloraDoc::IsHistoryMoveAllowed() const
{
    // The worker owns the layout and images until the take-over.
    if (m_RunningAlgorithm || m_EditImage)
        return false;
    if (m_View && m_View->HasOutlineBeingDrawn())
        return false;
    return !m_Host || !m_Host->HasPendingEdits();
}

CSingleLock* CQuilloraDoc::LockDocument(CQuilloraDoc* document)
{
    return new CSingleLock(document->m_DocumentLock);
}

CSingleLock* CQuilloraDoc::TryLockDocument(CQuilloraDoc* document)
{
    auto lock = std::make_unique<CSingleLock>(document->m_DocumentLock, std::try_to_lock);
    return lock->owns_lock() ? lock.release() : nullptr;
}

void CQuilloraDoc::DeleteLock(CSingleLock* lock)
{
    delete lock;
}

bool CQuilloraDoc::OnNewDocument()
{
    CEditorHost* host = m_Host;
    if (host)
        host->Log(m_Title, CUniString("New"));
    m_Layout = std::make_unique<CDocumentLayout>();
    if (host && host->GetUserSettings()) {
        m_Layout->GetMetadataParameters()->CopyValues(host->GetUserSettings());
        CDocumentLayout::SetDefaultValues(host->GetUserSettings());
    }
    return true;
}

void CQuilloraDoc::SetXmlFileName(const CUniString& path)
{
    if (!path.isEmpty())
        m_FileName = NamePart(path);
}

void CQuilloraDoc::SetColourImage(COpenCvImage* image)
{
    m_ColourImage.reset(image);
}

void CQuilloraDoc::SetBiLevelImage(COpenCvImage* image)
{
    m_SharedBiLevelImage.reset();
    m_BiLevelImage.reset(image);
}

void CQuilloraDoc::AddLayoutListener(CDocumentChangeListener* listener)
{
    m_LayoutRelay.SetLayout(m_Layout.get());
    m_LayoutRelay.AddListener(listener);
}

void CQuilloraDoc::RemoveLayoutListener(CDocumentChangeListener* listener)
{
    m_LayoutRelay.RemoveListener(listener);
}

SmartPtr<CDocumentLayout> CQuilloraDoc::GetSharedLayout()
{
    if (!m_Layout)
        return SmartPtr<CDocumentLayout>();
    if (!m_SharedLayout)
        m_SharedLayout = std::make_unique<CBorrowedPointer<CDocumentLayout>>(m_Layout.get());
    return m_SharedLayout->Get();
}

SmartPtr<COpenCvBiLevelImage> CQuilloraDoc::GetSharedBiLevelImage()
{
    auto* image = dynamic_cast<COpenCvBiLevelImage*>(m_BiLevelImage.get());
    if (!image)
        return SmartPtr<COpenCvBiLevelImage>();
    if (!m_SharedBiLevelImage)
        m_SharedBiLevelImage = std::make_unique<CBorrowedPointer<COpenCvBiLevelImage>>(image);
    return m_SharedBiLevelImage->Get();
}

void CQuilloraDoc::SetConnectedComponents(CConnectedComponents* components)
{
    // The view's picks point into the set being replaced.
    if (m_View)
        m_View->GetSelectedComponents().clear();
    m_Components.reset(components);
}

bool CQuilloraDoc::HasConnectedComponents() const
{
    return m_Components && m_Components->GetCcCount() > 0;
}

bool CQuilloraDoc::HasUnappliedImageEdits() const
{
    if (!m_EditImage || !m_BiLevelImage)
        return false;
    const cv::Mat edited = m_EditImage->GetMat();
    const cv::Mat image = m_BiLevelImage->GetMat();
    return edited.size() != image.size() || edited.type() != image.type()
           || cv::norm(edited, image, cv::NORM_INF) != 0;
}

std::pair<QByteArray, QString> CQuilloraDoc::GetPageImage() const
{
    if (!m_Layout)
        return {};
    if (const char* colour = m_Layout->GetImageFileNameCol())
        return {QByteArray(colour),
                m_ColourImage ? QString(m_ColourImage->GetFilePath()) : QString()};
    const char* bilevel = m_Layout->GetImageFileNameBW();
    return {bilevel ? QByteArray(bilevel) : QByteArray(),
            m_BiLevelImage ? QString(m_BiLevelImage->GetFilePath()) : QString()};
}

void CQuilloraDoc::MarkChangedPageImage(const std::pair<QByteArray, QString>& before)
{
    if (GetPageImage() == before)
        return;
    m_History->MarkLayoutChangedWithoutStep();
    SetModifiedFlag(true);
}

COpenCvImage* CQuilloraDoc::GetEditImage()
{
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

void CQuilloraDoc::SetBiLevelImageModified(bool modified)
{
    m_BiLevelImageModified = modified;
    if (m_View)
        m_View->UpdateFrameTitle();
}

bool CQuilloraDoc::IsLoaded() const
{
    std::lock_guard<std::mutex> guard(m_LoadedFlagLock);
    return m_Loaded;
}

void CQuilloraDoc::RequestClose()
{
    m_CloseRequested = true;
    if (CEditorHost* host = m_Host)
        host->StartCloseTimer();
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
    if (m_LoadStarted)
        return;
    m_LoadStarted = true;
    try {
        m_LoadThread = std::thread([this, body] {
            body(this);
            m_LoadFinished = true;
        });
    } catch (const std::system_error&) {
        // No thread can be made for the load: the document closes, and the others stay.
        ShowOutOfMemory(m_Host, QStringLiteral("There is not enough memory to open the document. "
                                               "To solve this problem close open documents and "
                                               "try again."));
        RequestClose();
    }
}

void CQuilloraDoc::StartImageLoadThread()
{
    StartLoadThread([](CQuilloraDoc* document) {
        if (document->LoadImageFile(document->m_FilePath)) {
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
    std::unique_ptr<CImageSelection> selection = m_Host ? m_Host->CreateImageSelection() : nullptr;
    return selection && selection->LoadImages(this, colourPath, bilevelPath);
}

QStringList CQuilloraDoc::RemoveRegionsWithoutOutline(CDocumentLayout* layout)
{
    QStringList withContent;
    for (int i = layout->GetRegionCount() - 1; i >= 0; --i) {
        CLayoutRegion* region = layout->GetRegion(i);
        CPointList* outline = region->GetCoords();
        if (outline && outline->GetNoPoints() >= 2)
            continue;
        const auto* text = dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo());
        if (region->GetRegionCount() > 0
            || (text
                && (!text->IsEmpty() || !text->GetTextUnicode().isEmpty()
                    || !text->GetTextPlain().isEmpty())))
            withContent.prepend(region->GetId());
        layout->DeleteRegion(i, false);
    }
    return withContent;
}

bool CQuilloraDoc::LoadXml()
{
    if (!m_Reader)
        return false;
    CEditorHost* host = m_Host;
    if (host)
        host->Log(m_Title, CUniString("Load XML"));
    const CUniString name = NamePart(m_FilePath);
    try {
        m_Layout.reset();
        CUniString path = m_FilePath;
        std::unique_ptr<CDocumentLayout> layout(m_Reader->ReadDocLayout(FileNameToBytes(path).constData()));
        CMessages& messages = m_Reader->GetMessages();
        if (!layout) {
            ShowBox(m_Host, PromptIcon::Error, QStringLiteral("Error for ") + name,
                    QStringLiteral("The selected XML file could not be opened.\n\n")
                        + messages.GetMessagesText(CMessage::TYPE_ERROR));
            // No image is looked for: a folder set for this page's images serves no other.
            if (host)
                host->ForgetImageFolderLater();
            RequestClose();
            return false;
        }
        if (messages.GetWarningCount() == 1) {
            ShowBox(m_Host, PromptIcon::Warning, QStringLiteral("Warning for ") + name,
                    messages.GetMessagesText(CMessage::TYPE_WARNING));
        } else if (messages.GetWarningCount() > 1 && host) {
            host->GetPrompts().ShowLongMessage(QStringLiteral("Warnings for ") + name,
                                               messages.GetMessagesText(CMessage::TYPE_WARNING));
        }
        m_Layout = std::move(layout);
        CDocumentLayout::SetDefaultValues(host ? host->GetUserSettings() : nullptr);
        const QStringList removed = RemoveRegionsWithoutOutline(m_Layout.get());
        if (!removed.isEmpty())
            ShowBox(m_Host, PromptIcon::Warning, QStringLiteral("Warning for ") + name,
                    QStringLiteral("These regions have no outline and were left out with all "
                                   "they hold (text lines, text, nested regions); a save does "
                                   "not write them:\n\n")
                        + removed.join(QLatin1Char('\n')));

        CUniString colourPath = m_ColourImagePath;
        CUniString bilevelPath = m_BiLevelImagePath;
        if (colourPath.isEmpty() && bilevelPath.isEmpty() && !m_FilePath.isEmpty()) {
            const char* imageName = m_Layout->GetImageFileNameCol();
            // A full path names the image wherever the layout lies; a save writes one for an
            // image outside the layout's folder.
            if (imageName && *imageName)
                colourPath =
                    CUniString(ResolvePageImageReference(m_FilePath, QString::fromUtf8(imageName)));
            else
                colourPath =
                    CUniString(ResolvePageImageReference(m_FilePath, ImageNameOfLayout(m_FilePath)));
        }
        bool import = false;
        bool newerVersion = false;
        for (int i = 0; i < messages.GetSize(); ++i) {
            import = import || messages.GetMessage(i)->m_Id == CMessage::ID_READ_ONLY_FORMAT;
            const int id = messages.GetMessage(i)->m_Id;
            newerVersion = newerVersion || id == CMessage::ID_NEWER_VERSION
                           || id == CMessage::ID_UNKNOWN_VERSION;
        }
        // A backup is no file of the user's: saving asks for one, and it is no recent document.
        const bool recovered = !m_RecoveredBackupPath.isEmpty();
        // New documents take the host of the PAGE files the user works with, unless the site
        // configured one.
        if (!recovered && !m_Layout->GetNamespaceHost().isEmpty())
            CPageNamespace::SetLastReadHost(m_Layout->GetNamespaceHost());
        const CUniString openedPath = recovered ? CUniString() : m_FilePath;
        m_ReadFilePath = recovered ? m_RecoveredLayoutPath : m_FilePath;
        // A recovered layout names its images from the page's own file, not from the backup
        // folder, so that its save writes the names a save without the crash would have written.
        // Its work is in no file of the user's yet: closing asks to save it. The view's ready
        // step shows the mark.
        if (recovered) {
            m_Layout->SetDocumentFileLocation(m_RecoveredLayoutPath);
            m_Modified = true;
        }
        // Saving narrows a newer or unknown version: the original is replaced only when the user
        // picks it.
        if (newerVersion && !recovered) {
            m_NewerVersionPath = openedPath;
            m_SaveAsProposal = ProposeNewVersionName(openedPath);
        }
        if (import || recovered || newerVersion)
            m_FilePath.clear();
        else
            SetXmlFileName(m_FilePath);

        if (!LoadImages(colourPath, bilevelPath)) {
            RequestClose();
            return true;
        }
        OnImagesLoaded(openedPath);
    } catch (const std::bad_alloc&) {
        m_Layout.reset();
        if (host)
            host->ForgetImageFolderLater();
        RequestClose();
        return false;
    }
    return true;
}

void CQuilloraDoc::OnImagesLoaded(const CUniString& path)
{
    {
        std::lock_guard<std::mutex> guard(m_LoadedFlagLock);
        m_Loaded = true;
    }
    // The view learns it on the GUI thread as soon as that is free, not at its next poll; the
    // call goes with the timer when the document is destroyed first.
    QMetaObject::invokeMethod(
        &m_PollTimer,
        [this] {
            if (m_View)
                m_View->OnDocumentLoaded();
        },
        Qt::QueuedConnection);
    CEditorHost* host = m_Host;
    if (host && !path.isEmpty())
        host->AddRecentDocument(path, m_ColourImage ? m_ColourImage->GetFilePath() : CUniString(),
                                m_BiLevelImage ? m_BiLevelImage->GetFilePath() : CUniString());
}

bool CQuilloraDoc::RunAlgorithmNoUndo(CAlgorithm* algorithm)
{
    return RunAlgorithm(SmartPtr<COperation>(), algorithm);
}

bool CQuilloraDoc::RunAlgorithm(SmartPtr<COperation> pendingOperation, CAlgorithm* algorithm)
{
    if (!algorithm || m_RunningAlgorithm)
        return false;
    if (CAlgorithmTakeOver::UndoesOnFailure(algorithm) && !CanRollBack(pendingOperation))
        return false;
    CEditorHost* host = m_Host;
    if (host && host->IsLogging())
        host->Log(m_Title,
                  CUniString(QStringLiteral("Run Algorithm ") + algorithm->GetLogMessage()));
    if (auto* modifier = dynamic_cast<CBilevelImageModifier*>(algorithm))
        modifier->SetMinComponentArea(MinComponentArea(m_Host));
    else if (auto* analysis = dynamic_cast<CConnectedComponentAnalysis*>(algorithm))
        analysis->SetMinComponentArea(MinComponentArea(m_Host));
    else if (auto* load = dynamic_cast<CLoadNewImage*>(algorithm))
        load->SetMinComponentArea(MinComponentArea(m_Host));
    if (algorithm == m_ToolAlgorithm)
        RefetchToolAlgorithmInputs();
    m_RunLock.reset(LockDocument(this));
    m_LayoutRelay.SetLayout(m_Layout.get());
    TakePaintCopies(algorithm);
    try {
        algorithm->RunAsync();
    } catch (const CBaseException&) {
        // A run of it that was given up has not ended yet.
        m_PaintLayout.reset();
        m_PaintBiLevelImage.reset();
        m_RunLock.reset();
        return false;
    }
    m_RunningAlgorithm = algorithm;
    m_PendingOperation = pendingOperation;
    if (m_View) {
        m_PollTimer.start();
        m_View->ShowProgress(true);
        m_View->Invalidate();
    }
    if (host)
        host->UpdateCommands();
    return true;
}

bool CQuilloraDoc::CanRollBack(const SmartPtr<COperation>& pending) const
{
    if (pending.IsNull() || pending->IsRecorded())
        return true;
    if (m_Host)
        m_Host->GetPrompts().ShowMessage(
            {QStringLiteral("Out of Memory"),
             QStringLiteral("There is not enough memory to keep a copy for undoing \"%1\": "
                            "nothing was changed. To solve this problem close open documents "
                            "and try again.")
                 .arg(pending->GetDescription()),
             PromptButtons::Ok, PromptIcon::Error});
    return false;
}

void CQuilloraDoc::RefetchToolAlgorithmInputs()
{
    // The same inputs ToolChanged makes each tool algorithm with.
    CAlgorithm* algorithm = m_ToolAlgorithm;
    if (auto* filter = dynamic_cast<CPepperNoiseFilter*>(algorithm)) {
        filter->SetImages(nullptr, m_BiLevelImage.get());
        filter->SetDocumentComponents(m_Components.get());
    } else if (auto* drawing = dynamic_cast<CDrawingTool*>(algorithm)) {
        drawing->SetImages(nullptr, m_BiLevelImage.get());
        drawing->SetEditCopy(m_EditImage.get());
    } else if (dynamic_cast<CThresholdBinarizer*>(algorithm)
               || dynamic_cast<CSauvolaBinarizer*>(algorithm)) {
        static_cast<CBilevelImageModifier*>(algorithm)->SetImages(m_ColourImage.get(), nullptr);
    } else if (auto* outline = dynamic_cast<COutlineAlgorithm*>(algorithm)) {
        outline->SetComponents(m_Components.get());
        outline->HoldLookedUpOutlines();
    }
}

void CQuilloraDoc::TakePaintCopies(CAlgorithm* algorithm)
{
    // Only what the worker may touch is copied: a page-sized image copy for every run would
    // double the largest part of a document's memory. Only the in-place image tools write the
    // document's image; the labelling, the binarisers and the image loader leave the layout
    // alone, except the border eraser, which reads the border.
    auto* modifier = dynamic_cast<CBilevelImageModifier*>(algorithm);
    const bool layoutUntouched = dynamic_cast<CConnectedComponentAnalysis*>(algorithm)
                                 || dynamic_cast<CLoadNewImage*>(algorithm)
                                 || (modifier && !dynamic_cast<CBorderEraser*>(algorithm));
    if (m_Layout && !layoutUntouched)
        m_PaintLayout.reset(m_Layout->Clone());
    if (m_BiLevelImage && modifier && modifier->IsInPlace())
        m_PaintBiLevelImage.reset(m_BiLevelImage->Clone());
}

CDocumentLayout* CQuilloraDoc::GetPaintLayout() const
{
    return m_RunningAlgorithm && m_PaintLayout ? m_PaintLayout.get() : m_Layout.get();
}

COpenCvImage* CQuilloraDoc::GetPaintBiLevelImage() const
{
    return m_RunningAlgorithm && m_PaintBiLevelImage ? m_PaintBiLevelImage.get()
                                                     : m_BiLevelImage.get();
}

void CQuilloraDoc::StopAlgorithm()
{
    if (m_RunningAlgorithm && m_RunningAlgorithm->IsStoppable())
        m_RunningAlgorithm->SendStopSignal();
}

void CQuilloraDoc::PollAlgorithm()
{
    std::lock_guard<CCriticalSection> guard(m_PollLock);
    if (m_TakingOver)
        return;
    if (m_RunningAlgorithm) {
        if (m_View)
            m_View->UpdateProgress();
        if (m_RunningAlgorithm->IsRunning()) {
            if (m_View)
                m_View->Invalidate();
        } else {
            OnAlgorithmFinished();
        }
    }
    if (!m_RunningAlgorithm)
        m_PollTimer.stop();
}

void CQuilloraDoc::OnAlgorithmFinished()
{
    m_PollTimer.stop();
    m_TakingOver = true;
    CAlgorithm* algorithm = m_RunningAlgorithm;
    // The worker has ended: from here the view paints the live layout and images again.
    m_PaintLayout.reset();
    m_PaintBiLevelImage.reset();
    // The run may have rewritten outlines that the edit tool holds points of.
    if (m_View)
        m_View->ForgetEditPoints();
    CEditorHost* host = m_Host;
    if (host && host->IsLogging())
        host->Log(m_Title,
                  CUniString(QStringLiteral("Algorithm finished ") + algorithm->GetLogMessage()));
    if (host && host->GetUserSettings())
        host->GetUserSettings()->CopyValues(algorithm->GetParams());
    bool success = algorithm->IsSuccess();
    bool outOfMemory = algorithm->RanOutOfMemory();
    CAlgorithmTakeOver takeOver(*this);
    bool keep = false;
    try {
        keep = takeOver.Apply(algorithm, success);
    } catch (const std::bad_alloc&) {
        // Ended here the run would leave the document locked and the editor with it: it goes
        // on as a failed run, whose steps below give back what the command removed.
        success = false;
        outOfMemory = true;
    }
    if (!m_PendingOperation.IsNull()) {
        // A failed run that is not rolled back but changed the layout part way is recorded
        // too: otherwise its change could not be undone, and an undo back to the save point
        // would count the changed layout as saved.
        if ((success
             || (takeOver.ChangedLayout() && !CAlgorithmTakeOver::UndoesOnFailure(algorithm)))
            && CAlgorithmTakeOver::RecordsUndo(algorithm)) {
            m_History->AddOperation(m_PendingOperation);
        } else if (!success && CAlgorithmTakeOver::UndoesOnFailure(algorithm)) {
            // What the command removed before the run comes back.
            std::unique_ptr<CSingleLock> lock(LockDocument(this));
            m_PendingOperation->TryUndo();
            m_History->NotifyListeners(m_PendingOperation._UnsafeGetConventionalPointer());
            if (m_View)
                m_View->Invalidate();
        }
        m_PendingOperation = SmartPtr<COperation>();
    }
    m_RunLock.reset();
    if (!keep || algorithm != m_ToolAlgorithm) {
        if (algorithm == m_ToolAlgorithm) {
            m_ToolAlgorithm = nullptr;
            if (m_View)
                m_View->ShowParameterBar(false);
        }
        CAlgorithm::Delete(algorithm);
    }
    m_RunningAlgorithm = nullptr;
    m_TakingOver = false;
    m_LayoutRelay.Flush();
    if (m_View)
        m_View->ShowProgress(false);
    if (host) {
        host->RefillRegionsDialog(this);
        // The worker's removals were not announced: the items of a removed reference are gone.
        host->UpdateReadingOrderDialog(true);
        // The text window kept what it showed while the run owned the layout.
        host->UpdateTextDialog(false);
        host->UpdateCommands();
    }
    if (outOfMemory && host)
        host->GetPrompts().ShowMessage(
            {QStringLiteral("Out of Memory"),
             QStringLiteral("There is not enough memory to complete the run. To solve this "
                            "problem close open documents and try again."),
             PromptButtons::Ok, PromptIcon::Error});
}

void CQuilloraDoc::StopAndWaitForAlgorithm()
{
    m_PollTimer.stop();
    if (!m_RunningAlgorithm) {
        CAlgorithm::Delete(m_ToolAlgorithm);
        m_ToolAlgorithm = nullptr;
        return;
    }
    m_RunningAlgorithm->SendStopSignal();
    // The worker may ask the user through the GUI thread; keep answering while waiting.
    while (m_RunningAlgorithm->IsInDoRun())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    CAlgorithmTakeOver::DiscardResults(m_RunningAlgorithm, *this);
    if (m_RunningAlgorithm != m_ToolAlgorithm)
        CAlgorithm::Delete(m_RunningAlgorithm);
    m_RunningAlgorithm = nullptr;
    CAlgorithm::Delete(m_ToolAlgorithm);
    m_ToolAlgorithm = nullptr;
    m_PendingOperation = SmartPtr<COperation>();
    m_PaintLayout.reset();
    m_PaintBiLevelImage.reset();
    m_RunLock.reset();
}

void CQuilloraDoc::StopRunAndRollBack()
{
    if (!m_RunningAlgorithm)
        return;
    m_PollTimer.stop();
    CAlgorithm* algorithm = m_RunningAlgorithm;
    algorithm->SendStopSignal();
    // The worker may ask the user through the GUI thread; keep answering while waiting.
    while (algorithm->IsInDoRun())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    m_PaintLayout.reset();
    m_PaintBiLevelImage.reset();
    if (m_View)
        m_View->ForgetEditPoints();
    CAlgorithmTakeOver::DiscardResults(algorithm, *this);
    m_LayoutRelay.Flush();
    if (!m_PendingOperation.IsNull()) {
        std::unique_ptr<CSingleLock> lock(LockDocument(this));
        m_PendingOperation->TryUndo();
        m_History->NotifyListeners(m_PendingOperation._UnsafeGetConventionalPointer());
        m_PendingOperation = SmartPtr<COperation>();
    }
    m_RunLock.reset();
    if (algorithm != m_ToolAlgorithm)
        CAlgorithm::Delete(algorithm);
    m_RunningAlgorithm = nullptr;
    if (m_View) {
        m_View->ShowProgress(false);
        m_View->Invalidate();
    }
    if (m_Host) {
        m_Host->UpdateReadingOrderDialog(true);
        m_Host->UpdateCommands();
    }
}

void CQuilloraDoc::SetRecoveredFrom(const CUniString& backupPath, const CUniString& layoutPath,
                                    bool layoutOfNewerVersion)
{
    m_RecoveredBackupPath = backupPath;
    m_RecoveredLayoutPath = layoutPath;
    if (layoutOfNewerVersion) {
        m_NewerVersionPath = layoutPath;
        m_SaveAsProposal = ProposeNewVersionName(layoutPath);
    }
}

void CQuilloraDoc::ToolChanged(int, int newMode)
{
    // A running tool algorithm stays with the run, which frees it after its take-over.
    if (m_ToolAlgorithm != m_RunningAlgorithm)
        CAlgorithm::Delete(m_ToolAlgorithm);
    m_ToolAlgorithm = nullptr;
    if (m_EditImage && newMode != TOOL_MODE_PENCIL && newMode != TOOL_MODE_ERASER)
        m_EditImage.reset();
    if (!m_View)
        return;
    // The objects selected now are named, not held: an undo or a delete before the run may free
    // them, and an undone delete brings them back as new objects.
    const auto onSelection = [this](COutlineAlgorithm* algorithm) {
        std::vector<CRegionIdentifier> objects;
        if (std::unique_ptr<std::vector<CRegion*>> selected = m_View->GetSelectedRegions())
            for (CRegion* object : *selected)
                objects.emplace_back(object);
        algorithm->SetOutlineLookup([this, objects] {
            std::vector<CRegionPointList*> outlines;
            if (!m_Layout)
                return outlines;
            std::vector<const CRegionIdentifier*> lookups;
            for (const CRegionIdentifier& identifier : objects)
                lookups.push_back(&identifier);
            for (CRegion* object : m_Layout->FindRegions(lookups))
                if (object)
                    outlines.push_back(object->GetCoords());
            return outlines;
        });
        return algorithm;
    };
    switch (newMode) {
    case TOOL_MODE_COMPONENTRECTANGLE:
    case TOOL_MODE_COMPONENTPOLYGON:
        m_ToolAlgorithm =
            onSelection(new CComponentOutlineGeneratorAlgorithm(m_Components.get(), {}));
        break;
    case TOOL_MODE_TEXTREGIONPOLYGON:
    case TOOL_MODE_TEXTREGIONRECTANGLE:
        m_ToolAlgorithm =
            onSelection(new CBoundingBoxOutlineGeneratorAlgorithm(m_Components.get(), {}));
        break;
    case TOOL_MODE_THRESHOLD_BINARIZATION:
        m_ToolAlgorithm = new CThresholdBinarizer(m_ColourImage.get());
        break;
    case TOOL_MODE_SAUVOLA_BINARIZATION:
        m_ToolAlgorithm = new CSauvolaBinarizer(m_ColourImage.get());
        break;
    case TOOL_MODE_PEPPER_NOISE_FILTER:
        m_ToolAlgorithm = new CPepperNoiseFilter(m_BiLevelImage.get(), m_Components.get());
        break;
    case TOOL_MODE_PENCIL:
    case TOOL_MODE_ERASER:
        m_ToolAlgorithm = new CDrawingTool(m_BiLevelImage.get(), GetEditImage());
        break;
    default:
        break;
    }
    m_View->ShowParameterBar(m_ToolAlgorithm != nullptr);
}

} // namespace Ostrel

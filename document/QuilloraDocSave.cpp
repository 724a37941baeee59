// CQuilloraDoc: saving as PAGE XML, the save-changes questions and the close step.

#include "document/BackupSource.h"
#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "document/QuilloraView.h"
#include "document/undo/OperationHistory.h"
#include "foundation/Exceptions.h"
#include "geometry/RegionPointList.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layout/Region.h"
#include "layout/RegionIterator.h"
#include "layoutfiles/ImageReference.h"
#include "layoutfiles/LayoutObjects.h"
#include "layoutfiles/MsXmlDocLayoutWriter.h"
#include "platform/FileNameBytes.h"
#include "platform/FilePaths.h"
#include "platform/gui/PromptService.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <memory>
#include <optional>

namespace Ostrel {

namespace {

constexpr int PARAM_SAVE_ISOTHETIC = 102;

void Log(CEditorHost* host, const CUniString& title, const char* text)
{
    if (host)
        host->Log(title, CUniString(text));
}

PromptAnswer Ask(CEditorHost* host, const CPromptMessage& message)
{
    return host ? host->GetPrompts().ShowMessage(message) : PromptAnswer::Cancel;
}

// Calls f for every object of the four levels that has an outline.
template <class F>
void ForEachOutline(CDocumentLayout* layout, F f)
{
    for (int level = CRegion::TYPE_LAYOUT_REGION; level <= CRegion::TYPE_GLYPH; ++level) {
        std::unique_ptr<CRegionIterator> iterator(
            CRegionIterator::GetRegionIterator(layout, level, -1, nullptr));
        while (iterator && iterator->HasNext())
            if (CRegionPointList* outline = iterator->Next()->GetCoords())
                f(outline);
    }
}

// The image references of a layout, as it holds them between saves.
struct ImageReferences
{
    std::optional<QByteArray> colour;
    std::optional<QByteArray> biLevel;

    explicit ImageReferences(const CDocumentLayout& layout)
        : colour(Name(layout.GetImageFileNameCol())), biLevel(Name(layout.GetImageFileNameBW()))
    {
    }
    void RestoreTo(CDocumentLayout& layout) const
    {
        layout.SetImageFileNameCol(colour ? colour->constData() : nullptr);
        layout.SetImageFileNameBW(biLevel ? biLevel->constData() : nullptr);
    }

private:
    static std::optional<QByteArray> Name(const char* name)
    {
        return name ? std::optional<QByteArray>(QByteArray(name)) : std::nullopt;
    }
};

} // namespace

CUniString CQuilloraDoc::ProposeSaveName(const CUniString& imageName)
{
    for (const char* extension : {".tif", ".tiff", ".png", ".jpg", ".jpeg"})
        if (imageName.endsWith(QLatin1String(extension)))
            return CUniString(imageName.left(imageName.indexOf(QLatin1String(extension))));
    return CUniString();
}

CUniString CQuilloraDoc::ProposeNewVersionName(const CUniString& path)
{
    const QFileInfo file(path);
    return CUniString(
        file.dir().filePath(file.completeBaseName() + QStringLiteral("-2013-07-15.xml")));
}

bool CQuilloraDoc::PrepareOutlinesForSaving()
{
    CEditorHost* host = m_Host;
    const bool isothetic = host && host->GetBoolGuiParam(PARAM_SAVE_ISOTHETIC);
    std::unique_ptr<CSingleLock> lock(LockDocument(this));
    bool changed = false;
    // Outlines not changed since they were read or saved go back to the file as they stand, so
    // that a save changes nothing the user did not change; the setting that makes every outline
    // isothetic on saving is a change the user asked for.
    ForEachOutline(m_Layout.get(), [isothetic, &changed](CRegionPointList* outline) {
        const bool modified = outline->IsModified();
        if (!modified && !isothetic)
            return;
        const int before = outline->GetNoPoints();
        outline->SimplifyPolygon();
        if (isothetic)
            outline->ConvertToIsothetic(modified);
        changed = changed || outline->GetNoPoints() != before;
    });
    // The writer simplifies these as it writes them; done here, the change is seen.
    for (CRegionPointList* outline : {m_Layout->GetBorder(), m_Layout->GetPrintSpace()}) {
        if (!outline || !outline->IsModified())
            continue;
        const int before = outline->GetNoPoints();
        outline->SimplifyPolygon();
        changed = changed || outline->GetNoPoints() != before;
    }
    return changed;
}

void CQuilloraDoc::ResetOutlineMarks()
{
    for (CPointList* outline : CollectOutlines(m_Layout.get()))
        if (outline)
            outline->ResetModified();
}

void CQuilloraDoc::OnFileSave()
{
    Save();
}

void CQuilloraDoc::OnFileSaveAs()
{
    SaveAs();
}

SaveResult CQuilloraDoc::Save()
{
    // What a worker is writing is no state to save; the command is off meanwhile.
    if (m_RunningAlgorithm)
        return SaveResult::Failed;
    if (m_FilePath.isEmpty())
        return SaveAs();
    Log(m_Host, m_Title, "Save");
    if (m_Host)
        m_Host->ApplyPendingEdits();
    bool ok = false;
    m_SaveFailure.clear();
    if (m_Layout && m_Writer) {
        // Held edit points are indexes into the outlines: after points went they name others.
        if (PrepareOutlinesForSaving() && m_View)
            m_View->ForgetEditPoints();
        // The layout keeps the image references it was read with (or given when its images were
        // chosen), and each save writes the form for its own file: a full path made for a Save As
        // into another folder must not go into a later save beside the image, nor a failed save
        // leave one for the next. The backup worker copies the layout under the lock.
        const ImageReferences references(*m_Layout);
        const CUniString location = m_Layout->GetDocumentFileLocation();
        bool invalid = false;
        {
            // The writer stamps the layout as it writes (the time of the change, the file's
            // location): the backup worker, which copies the layout, waits until it is done.
            std::unique_ptr<CSingleLock> lock(LockDocument(this));
            SetImageReferences(
                m_Layout.get(), m_ColourImage ? m_ColourImage->GetFilePath() : QString(),
                m_BiLevelImage ? m_BiLevelImage->GetFilePath() : QString(), m_FilePath);
            try {
                ok =
                    m_Writer->WriteDocLayout(m_Layout.get(), FileNameToBytes(m_FilePath).constData(), true);
            } catch (const CXmlParseException&) {
                invalid = true;
                ok = false;
            }
            references.RestoreTo(*m_Layout);
            if (!ok)
                m_Layout->SetDocumentFileLocation(location);
        }
        // The validator's text has its own box below; any other failure is told with the
        // writer's reason, which names the file and what the system said.
        if (!ok && !invalid)
            m_SaveFailure = m_Writer->GetErrorMsg();
        if (invalid)
            Ask(m_Host,
                {QStringLiteral("Error"),
                 QStringLiteral("The document layout is invalid.\n\n") + m_Writer->GetErrorMsg(),
                 PromptButtons::Ok, PromptIcon::Error});
    }
    if (ok)
        OnSaved();
    // Objects the file cannot hold stay in the editor; the user learns that the file lacks them.
    if (ok && !m_Writer->GetOmissions().empty()) {
        QStringList omissions;
        for (const CUniString& omission : m_Writer->GetOmissions())
            omissions << omission;
        Ask(m_Host, {QStringLiteral("Content left out"),
                     QStringLiteral("The document was saved to %1 without these objects, which "
                                    "stay in the open document:\n\n%2")
                         .arg(m_FilePath, omissions.join(QLatin1Char('\n'))),
                     PromptButtons::Ok, PromptIcon::Warning});
    }
    if (m_Layout)
        ResetOutlineMarks();
    if (m_View) {
        if (ok) {
            m_View->UpdateFrameTitle();
            m_View->ShowMessage(CUniString("Document saved"), CMessageSeconds(2), MessageAlarm::No);
            m_View->Invalidate();
        } else {
            m_View->ShowMessage(CUniString("Saving failed"), CMessageSeconds(4), MessageAlarm::Yes);
        }
    }
    // A note of four seconds cannot carry the reason the user needs to act on. While closing,
    // the close's own box tells it.
    if (!ok && !m_SaveFailure.isEmpty() && !m_SavingToClose)
        Ask(m_Host,
            {QStringLiteral("Saving failed"), m_SaveFailure, PromptButtons::Ok, PromptIcon::Error});
    return ok ? SaveResult::Saved : SaveResult::Failed;
}

void CQuilloraDoc::OnSaved()
{
    m_History->MarkLayoutSaved();
    SetModifiedFlag(false);
    if (m_Host)
        m_Host->AddRecentDocument(m_FilePath,
                                  m_ColourImage ? m_ColourImage->GetFilePath() : CUniString(),
                                  m_BiLevelImage ? m_BiLevelImage->GetFilePath() : CUniString());
    // The work of a recovered document is in its own file now: the backup it came from goes,
    // so that it is not offered for recovery again.
    if (!m_RecoveredBackupPath.isEmpty()) {
        CBackupSource::DeleteBackup(m_RecoveredBackupPath);
        m_RecoveredBackupPath.clear();
        m_RecoveredLayoutPath.clear();
    }
}

QString CQuilloraDoc::GetSaveFolder() const
{
    const COpenCvImage* image = m_ColourImage ? m_ColourImage.get() : m_BiLevelImage.get();
    return !m_FilePath.isEmpty()                      ? QFileInfo(m_FilePath).path()
           : image && !image->GetFilePath().isEmpty() ? QFileInfo(image->GetFilePath()).path()
                                                      : QString();
}

SaveResult CQuilloraDoc::SaveAs()
{
    CEditorHost* host = m_Host;
    if (!host || m_RunningAlgorithm)
        return SaveResult::Failed;
    // A recovered document proposes the file it was recovered for, one of a newer version a
    // new name beside it.
    CUniString proposal = m_RecoveredLayoutPath.isEmpty() || !m_SaveAsProposal.isEmpty()
                              ? m_SaveAsProposal
                              : m_RecoveredLayoutPath;
    if (proposal.isEmpty() && m_FileName.isEmpty() && m_Layout) {
        const char* image = m_Layout->GetImageFileNameCol();
        if (!image || !*image)
            image = m_Layout->GetImageFileNameBW();
        if (image && *image)
            proposal = ProposeSaveName(CUniString(QString::fromUtf8(image)));
    }
    host->Log(m_Title, CUniString("Opening Save dialogue"));
    if (!proposal.isEmpty())
        host->Log(m_Title, proposal);
    const QString folder = GetSaveFolder();
    QString path;
    for (;;) {
        path = host->GetPrompts().AskSaveFile(QStringLiteral("Save As"),
                                              QStringLiteral("Document Layout File (*.xml)"),
                                              proposal, folder);
        if (path.isEmpty())
            return SaveResult::Cancelled;
        const QString chosenName = QFileInfo(path).fileName();
        // Only the name's own ending counts: a folder such as "v.xml.d" must not stop the
        // extension.
        if (!chosenName.endsWith(QLatin1String(".xml"))
            && !chosenName.endsWith(QLatin1String(".XML"))
            && !chosenName.endsWith(QLatin1String(".Xml"))) {
            path += QStringLiteral(".xml");
            if (KindOfFile(path) != FileKind::Missing
                && host->GetPrompts().ShowMessage(
                       {QStringLiteral("Overwrite?"),
                        QStringLiteral("A file with the specified name already exists.\nContinue?"),
                        PromptButtons::YesNo, PromptIcon::Question, PromptAnswer::No})
                       != PromptAnswer::Yes)
                return SaveResult::Cancelled;
        }
        // Two windows on one file would each overwrite the other's work at their next save.
        if (!host->IsOpenInAnotherDocument(CUniString(path), this))
            break;
        host->GetPrompts().ShowMessage(
            {QStringLiteral("Save As"),
             QStringLiteral("%1\nis open in another window. Choose another name, or close that "
                            "window first.")
                 .arg(QDir::toNativeSeparators(path)),
             PromptButtons::Ok, PromptIcon::Warning});
        proposal = CUniString(path);
    }
    // A failed save leaves the document with the file it had: nothing was written to the new one.
    const CUniString previousPath = m_FilePath;
    const CUniString previousName = m_FileName;
    const CUniString previousTitle = m_Title;
    // The title is the name of the file written, with the ".xml" that may have been added.
    const CUniString name(QFileInfo(path).fileName());
    SetFileNames(CUniString(path), name, name);
    const SaveResult saved = Save();
    if (saved != SaveResult::Saved)
        SetFileNames(previousPath, previousName, previousTitle);
    else
        m_SaveAsProposal.clear();
    return saved;
}

void CQuilloraDoc::SetFileNames(const CUniString& path, const CUniString& name,
                                const CUniString& title)
{
    // The backup worker reads them under the lock.
    std::unique_ptr<CSingleLock> lock(LockDocument(this));
    m_FilePath = path;
    m_FileName = name;
    m_Title = title;
}

bool CQuilloraDoc::SaveModified()
{
    // A layout the user lets go stays marked until no later question keeps the document open.
    bool discardLayout = false;
    if (m_Modified) {
        const PromptAnswer answer =
            Ask(m_Host, {QStringLiteral("Quillora"), QStringLiteral("Save changes to ") + m_Title,
                         PromptButtons::YesNoCancel, PromptIcon::Warning});
        if (answer == PromptAnswer::Cancel)
            return false;
        if (answer == PromptAnswer::Yes) {
            // Closing goes on only once the layout is on the disk.
            m_SavingToClose = true;
            const SaveResult saved = Save();
            m_SavingToClose = false;
            if (saved == SaveResult::Failed)
                ReportFailedSaveOnClose();
            if (saved != SaveResult::Saved)
                return false;
        } else {
            discardLayout = true;
        }
    }
    if (m_BiLevelImageModified) {
        const PromptAnswer answer = Ask(
            m_Host, {QStringLiteral("Quillora"),
                     QStringLiteral("Save changes to black-and-white image of document ") + m_Title,
                     PromptButtons::YesNoCancel, PromptIcon::Warning});
        if (answer == PromptAnswer::Cancel)
            return false;
        if (answer == PromptAnswer::Yes && m_View) {
            m_View->OnSaveBilevelImage();
            // Not saved (cancelled or the write failed): the document stays open with its image.
            if (m_BiLevelImageModified)
                return false;
        }
        m_BiLevelImageModified = false;
    }
    if (discardLayout)
        SetModifiedFlag(false);
    return true;
}

void CQuilloraDoc::ReportFailedSaveOnClose()
{
    // The view may be on its way out: the frame shows the failure.
    Ask(m_Host,
        {QStringLiteral("Saving failed"),
         QStringLiteral("%1 could not be saved. The document stays open with its changes.")
                 .arg(m_FilePath.isEmpty() ? QString(m_Title) : QString(m_FilePath))
             + (m_SaveFailure.isEmpty() ? QString() : QStringLiteral("\n\n") + m_SaveFailure),
         PromptButtons::Ok, PromptIcon::Error});
}

bool CQuilloraDoc::ConfirmDiscardingImageEdits() const
{
    return Ask(m_Host,
               {QStringLiteral("Discard Changes?"),
                QStringLiteral("You are about to leave the image edit mode. Changes will be "
                               "discarded.\nContinue?"),
                PromptButtons::YesNo, PromptIcon::Warning, PromptAnswer::No})
           == PromptAnswer::Yes;
}

bool CQuilloraDoc::OnCloseDocument()
{
    Log(m_Host, m_Title, "Close");
    if (!m_View || (!m_View->IsReady() && !IsCloseRequested()))
        return false;
    // Values typed in the tool windows during a run can be neither applied nor asked about
    // while the run owns the page: a close that goes on stops the run first. What a save below
    // writes is the layout as it was before the run.
    const bool running = IsAlgorithmRunning();
    if (running
        && Ask(m_Host, {QStringLiteral("Warning"),
                        QStringLiteral("A tool hasn't finished yet. Close the document anyway?"),
                        PromptButtons::YesNo, PromptIcon::Warning, PromptAnswer::No})
               != PromptAnswer::Yes)
        return false;
    if (running)
        StopRunAndRollBack();
    if (m_Host && !m_Host->QueryApplyPendingEdits())
        return false;
    // Strokes not applied are in no image that a save question would offer.
    if (!running && HasUnappliedImageEdits() && !ConfirmDiscardingImageEdits())
        return false;
    if (!SaveModified())
        return false;
    m_View->SaveViewSettings();
    return true;
}

} // namespace Ostrel

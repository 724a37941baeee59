// CQuilloraDoc: saving as PAGE XML, the save-changes questions and the close step.

#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "document/QuilloraView.h"
#include "foundation/Exceptions.h"
#include "geometry/RegionPointList.h"
#include "imaging/OpenCvImage.h"
#include "layout/DocumentLayout.h"
#include "layout/Region.h"
#include "layout/RegionIterator.h"
#include "layoutfiles/MsXmlDocLayoutWriter.h"
#include "platform/gui/PromptService.h"

#include <QFileInfo>

#include <memory>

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

} // namespace

CUniString CQuilloraDoc::ProposeSaveName(const CUniString& imageName)
{
    for (const char* extension : {".tif", ".tiff", ".png", ".jpg", ".jpeg"})
        if (imageName.endsWith(QLatin1String(extension)))
            return CUniString(imageName.left(imageName.indexOf(QLatin1String(extension))));
    return CUniString();
}

void CQuilloraDoc::PrepareOutlinesForSaving()
{
    CEditorHost* host = m_Host;
    const bool isothetic = host && host->GetBoolGuiParam(PARAM_SAVE_ISOTHETIC);
    std::unique_ptr<CSingleLock> lock(LockDocument(this));
    ForEachOutline(m_Layout.get(), [isothetic](CRegionPointList* outline) {
        outline->SimplifyPolygon();
        if (isothetic)
            outline->ConvertToIsothetic(outline->IsModified());
    });
}

void CQuilloraDoc::ResetOutlineMarks()
{
    ForEachOutline(m_Layout.get(), [](CRegionPointList* outline) { outline->ResetModified(); });
}

void CQuilloraDoc::OnFileSave()
{
    if (m_FilePath.isEmpty()) {
        OnFileSaveAs();
        return;
    }
    Log(m_Host, m_Title, "Save");
    CEditorHost* host = m_Host;
    if (host)
        host->ApplyPendingEdits();
    bool ok = false;
    if (m_Layout && m_Writer) {
        PrepareOutlinesForSaving();
        try {
            ok = m_Writer->WriteDocLayout(m_Layout.get(), m_FilePath.toUtf8().constData(), true);
        } catch (const CXmlParseException&) {
            Ask(m_Host,
                {QStringLiteral("Error"),
                 QStringLiteral("The document layout is invalid.\n\n") + m_Writer->GetErrorMsg(),
                 PromptButtons::Ok, PromptIcon::Error});
            ok = false;
        }
    }
    if (ok) {
        SetModifiedFlag(false);
        if (host)
            host->AddRecentDocument(m_FilePath,
                                    m_ColourImage ? m_ColourImage->GetFilePath() : CUniString(),
                                    m_BiLevelImage ? m_BiLevelImage->GetFilePath() : CUniString());
    }
    if (m_Layout)
        ResetOutlineMarks();
    if (!m_View)
        return;
    if (ok) {
        m_View->UpdateFrameTitle();
        m_View->ShowMessage(CUniString("Document saved"), CMessageSeconds(2), MessageAlarm::No);
        m_View->Invalidate();
    } else {
        m_View->ShowMessage(CUniString("Saving failed"), CMessageSeconds(4), MessageAlarm::Yes);
    }
}

void CQuilloraDoc::OnFileSaveAs()
{
    CEditorHost* host = m_Host;
    if (!host)
        return;
    CUniString proposal;
    if (m_FileName.isEmpty() && m_Layout) {
        const char* image = m_Layout->GetImageFileNameCol();
        if (!image || !*image)
            image = m_Layout->GetImageFileNameBW();
        if (image && *image)
            proposal = ProposeSaveName(CUniString(QString::fromUtf8(image)));
    }
    host->Log(m_Title, CUniString("Opening Save dialogue"));
    if (!proposal.isEmpty())
        host->Log(m_Title, proposal);
    QString path = host->GetPrompts().AskSaveFile(
        QStringLiteral("Save As"), QStringLiteral("Document Layout File (*.xml)"), proposal);
    if (path.isEmpty())
        return;
    const QString chosenName = QFileInfo(path).fileName();
    // Only the name's own ending counts: a folder such as "v.xml.d" must not stop the extension.
    if (!chosenName.endsWith(QLatin1String(".xml")) && !chosenName.endsWith(QLatin1String(".XML"))
        && !chosenName.endsWith(QLatin1String(".Xml"))) {
        path += QStringLiteral(".xml");
        if (QFileInfo::exists(path)
            && host->GetPrompts().ShowMessage(
                   {QStringLiteral("Overwrite?"),
                    QStringLiteral("A file with the specified name already exists.\nContinue?"),
                    PromptButtons::YesNo, PromptIcon::Question})
                   != PromptAnswer::Yes)
            return;
    }
    m_FilePath = CUniString(path);
    SetXmlFileName(m_FilePath);
    m_Title = CUniString(chosenName);
    OnFileSave();
}

bool CQuilloraDoc::SaveModified()
{
    if (m_Modified) {
        const PromptAnswer answer =
            Ask(m_Host, {QStringLiteral("Quillora"), QStringLiteral("Save changes to ") + m_Title,
                         PromptButtons::YesNoCancel, PromptIcon::Warning});
        if (answer == PromptAnswer::Cancel)
            return false;
        if (answer == PromptAnswer::Yes)
            OnFileSave();
        else
            SetModifiedFlag(false);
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
    return true;
}

bool CQuilloraDoc::OnCloseDocument()
{
    Log(m_Host, m_Title, "Close");
    if (!m_View || (!m_View->IsReady() && !IsCloseRequested()))
        return false;
    if (m_Host && !m_Host->QueryApplyPendingEdits())
        return false;
    if (IsAlgorithmRunning()
        && Ask(m_Host, {QStringLiteral("Warning"),
                        QStringLiteral("A tool hasn't finished yet. Close the document anyway?"),
                        PromptButtons::YesNo, PromptIcon::Warning})
               != PromptAnswer::Yes)
        return false;
    if (!SaveModified())
        return false;
    m_View->SaveViewSettings();
    return true;
}

} // namespace Ostrel

/*
 * Opens the program's dialogs on behalf of the document views. Most calls build the dialog on the
 * stack, run it with exec() and read any answer before it is destroyed. The validation dialog is
 * different: it is created here but handed to the caller without being run. The one piece of
 * shared state is the borrowed host pointer, which may be null and is used just for the validation
 * dialog's replacement filter.
 */
#include "dialogs/objects/ViewDialogService.h"

#include "dialogs/document/PageAnalysisDialog.h"
#include "dialogs/document/TextExportDialog.h"
#include "dialogs/document/ValidationWindow.h"
#include "dialogs/document/ViewOptionsDialog.h"
#include "dialogs/objects/GlyphPropertiesDialog.h"
#include "dialogs/objects/MergeRegionsDialog.h"
#include "dialogs/objects/MergerParamsDialog.h"
#include "dialogs/objects/ObjectDialogHost.h"
#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "foundation/PageXmlValidatorProvider.h"

namespace Ostrel {

// Works on copies of the three values; properties is written only after confirmation, so a false
// return leaves the caller's data as it was.
bool CViewDialogService::AskGlyphProperties(CGlyphProperties& properties, QWidget* parent)
{
    CGlyphPropertiesDialog dialog(properties.symbolState, properties.ligatureState, properties.text,
                                  parent);
    dialog.exec();
    if (!dialog.IsConfirmed())
        return false;
    properties = {dialog.GetSymbolState(), dialog.GetLigatureState(), dialog.GetText()};
    return true;
}

// The array is passed on by reference, so the dialog gets the caller's own table and not a copy;
// the result of exec() is not reported.
void CViewDialogService::EditOutlineStyles(int (&table)[9][9], QWidget* parent)
{
    CViewOptionsDialog dialog(table, parent);
    dialog.exec();
}

// An empty optional means the user did not accept, which differs from accepting with all three
// options off.
std::optional<CMergerParams> CViewDialogService::AskMergerParams(CEditorHost* host, QWidget* parent)
{
    CMergerParamsDialog dialog(host, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return CMergerParams{dialog.GetAdjustOutlines(), dialog.GetAdjustTexts(),
                         dialog.GetDeleteEmptyParents()};
}

// The list of regions moves into the dialog and is gone for the caller; the regions it points to
// are plain pointers.
void CViewDialogService::MergeRegions(CQuilloraView* view, CQuilloraDoc* document,
                                      std::unique_ptr<std::vector<CRegion*>> regions,
                                      QWidget* parent)
{
    CMergeRegionsDialog dialog(view, document, std::move(regions), parent);
    dialog.exec();
}

// The caller owns the returned dialog and decides when to show it and how long it lives.
std::unique_ptr<CValidationDialog>
CViewDialogService::CreateValidationDialog(CQuilloraView& view, CQuilloraDoc& document,
                                           QWidget* parent)
{
    return std::make_unique<CValidationWindow>(
        view, document, m_Host ? m_Host->GetImplicitReplacementFilter() : nullptr, parent);
}

void CViewDialogService::ExportText(CQuilloraView& view, CQuilloraDoc& document, QWidget* parent)
{
    // Either the host or its provider may be missing; the dialog then gets a null validator.
    CEditorHost* host = document.GetHost();
    CPageXmlValidatorProvider* provider = host ? host->GetValidatorProvider() : nullptr;
    CTextExportDialog dialog(document, provider ? provider->GetLatestValidator() : nullptr, view,
                             parent);
    dialog.exec();
}

void CViewDialogService::AnalysePage(CQuilloraView& view, CQuilloraDoc& document, CRegion* target,
                                     bool textOnly, QWidget* parent)
{
    CPageAnalysisDialog dialog(view, document, target, textOnly, parent);
    dialog.exec();
}

} // namespace Ostrel

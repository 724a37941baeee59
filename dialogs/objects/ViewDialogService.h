#pragma once
// CViewDialogService: the program's dialogs for its document views (CViewDialogs), each a modal
// dialog of this folder.

#include "view/ViewDialogs.h"

namespace Ostrel {

class CObjectDialogHost;

class CViewDialogService : public CViewDialogs
{
public:
    // host: the main frame's services for the dialogs (borrowed, outlives the service); null for
    // none.
    explicit CViewDialogService(CObjectDialogHost* host = nullptr) : m_Host(host) {}

    bool AskGlyphProperties(CGlyphProperties& properties, QWidget* parent) override;
    void EditOutlineStyles(int (&table)[9][9], QWidget* parent) override;
    std::optional<CMergerParams> AskMergerParams(CEditorHost* host, QWidget* parent) override;
    void MergeRegions(CQuilloraView* view, CQuilloraDoc* document,
                      std::unique_ptr<std::vector<CRegion*>> regions, QWidget* parent) override;
    void AnalysePage(CQuilloraView& view, CQuilloraDoc& document, CRegion* target, bool textOnly,
                     QWidget* parent) override;
    std::unique_ptr<CValidationDialog>
    CreateValidationDialog(CQuilloraView& view, CQuilloraDoc& document, QWidget* parent) override;
    void ExportText(CQuilloraView& view, CQuilloraDoc& document, QWidget* parent) override;

private:
    CObjectDialogHost* m_Host;
};

} // namespace Ostrel

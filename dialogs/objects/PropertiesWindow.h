#pragma once
// CPropertiesWindow: a properties grid that the main frame sees as a CPropertiesDialog (the
// region properties and meta data windows): it refreshes through Init, applies only what the
// user changed, and asks about pending edits in its close step.

#include "dialogs/objects/HostedPropertiesGrid.h"
#include "dialogs/objects/PropertiesDialog.h"

namespace Ostrel {

class CPropertiesWindow : public CHostedPropertiesGrid, public CPropertiesDialog
{
    Q_OBJECT
public:
    // Shows the document (borrowed, may be null).
    virtual void Init(CQuilloraDoc* document) = 0;

    // CToolWindow
    QWidget* GetWindow() override { return this; }
    // Closes as the window's own close does: an edit the user declines is dropped, so that the
    // documents' close steps do not ask about it again.
    bool CloseStep() override { return CloseForm(); }
    // CPropertiesDialog
    void Apply() override
    {
        if (HasChanges())
            ApplyEdits();
    }
    bool HasChanges() override { return CPropertiesGrid::HasChanges(); }
    bool QueryApply() override { return CPropertiesGrid::QueryApply(); }
    void Refresh(CQuilloraDoc* document) override { Init(document); }

protected:
    using CHostedPropertiesGrid::CHostedPropertiesGrid;
};

} // namespace Ostrel

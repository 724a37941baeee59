#pragma once
// CUserSettingsDialog: the settings window. One row per visible user setting in the settings'
// sort order, headline rows between groups, and editable limits for bounded numbers that follow
// an entered value beyond them. The form is built once; each later refresh shows the current
// value of every row the user has not edited, so that a setting changed elsewhere is never
// written back stale. "Restore Defaults" resets through the main frame and rebuilds the form.
// GUI thread only.

#include "dialogs/objects/HostedPropertiesGrid.h"
#include "dialogs/objects/SettingsDialog.h"

namespace Ostrel {

class CUserSettingsDialog : public CHostedPropertiesGrid, public CSettingsDialog
{
    Q_OBJECT
public:
    // The hosts outlive the window.
    CUserSettingsDialog(CEditorHost& editor, CObjectDialogHost& host, QWidget* parent);

    void Init();

    // CToolWindow
    QWidget* GetWindow() override { return this; }
    bool CloseStep() override { return QueryApply(); }
    // CSettingsDialog
    void Refresh() override { Init(); }

protected:
    bool ApplyEdits() override;
    void ClearRows(bool) override { CPropertiesGrid::ClearRows(true); }
    void CreateLabels() override;
    void CreateValueControls() override;
    void UpdateValues() override;
    void UpdateHeader() override { SetHeaderTitle(QString()); }
    void UpdateTitle() override { setWindowTitle(QStringLiteral("Quillora Settings")); }
    bool ValidateValues() override { return true; }
    int GetFirstParameterRow() const override { return 0; }
    bool IsMultiSelection() const override { return false; }
    bool IsEmpty() const override;
    bool HasTarget() const override { return true; }
    void OnGenericButton1() override;
    QString GetGenericButton1Caption() const override { return QStringLiteral("Restore Defaults"); }
    QString GetGenericButton1Tooltip() const override;
    void OnListSelectionChanged(int) override {}
};

} // namespace Ostrel

#include "dialogs/objects/UserSettingsDialog.h"

#include "dialogs/objects/ObjectDialogHost.h"
#include "document/EditorHost.h"
#include "foundation/PageXmlValidatorProvider.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "foundation/Validator.h"
#include "layout/LayoutRegion.h"
#include "platform/gui/PromptService.h"

namespace Ostrel {

CUserSettingsDialog::CUserSettingsDialog(CEditorHost& editor, CObjectDialogHost& host,
                                         QWidget* parent)
    : CHostedPropertiesGrid(false, editor, host, parent)
{
    setObjectName(QStringLiteral("settings"));
    m_LimitsFollowValues = true;
    UpdateTitle();
}

bool CUserSettingsDialog::IsEmpty() const
{
    return m_Editor.GetUserSettings() == nullptr;
}

void CUserSettingsDialog::Init()
{
    Log(QStringLiteral("Init settings dialogue"));
    // Rows left alone show what the settings hold now, also when it changed elsewhere.
    if (HeaderExists())
        for (int i = 0; i < GetParameterRowCount(); ++i)
            if (!IsRowEdited(i))
                SetRowValue(i);
    if (HasChanges()
        && Prompts().ShowMessage({QStringLiteral("Apply Changes"), QStringLiteral("Apply changes?"),
                                  PromptButtons::YesNo, PromptIcon::Question})
               == PromptAnswer::Yes)
        ApplyEdits();
    CPageXmlValidatorProvider* provider = m_Editor.GetValidatorProvider();
    m_Validator = provider ? dynamic_cast<CXmlValidator*>(provider->GetLatestValidator()) : nullptr;
    if (HeaderExists())
        return;
    ClearRows(true);
    if (CParameterMap* settings = m_Editor.GetUserSettings())
        AddParameters(settings);
    BuildForm();
    m_RestoreFocus = false;
}

void CUserSettingsDialog::CreateLabels()
{
    if (!IsEmpty())
        CreateNamedLabels();
}

void CUserSettingsDialog::CreateValueControls()
{
    if (!IsEmpty())
        CreateDescribedValueControls();
}

void CUserSettingsDialog::UpdateValues()
{
    UpdateHeader();
    if (IsEmpty())
        return;
    for (int i = 0; i < GetParameterRowCount(); ++i)
        SetRowValue(i);
}

bool CUserSettingsDialog::ApplyEdits()
{
    if (!ApplyValues())
        return false;
    // The form is kept: every row shows what its setting now holds (a value the limits could not
    // follow is stored clamped), so that typing the earlier value back counts as an edit.
    UpdateValues();
    // A changed default region type applies to the next new region.
    if (CParameterMap* settings = m_Editor.GetUserSettings())
        if (CParameterMap* defaults = CLayoutRegion::GetParams())
            defaults->CopyValues(settings);
    return true;
}

QString CUserSettingsDialog::GetGenericButton1Tooltip() const
{
    return QStringLiteral("Restore all user defined settings to the default values");
}

void CUserSettingsDialog::OnGenericButton1()
{
    m_Host.ResetSettings();
    ClearRows(true);
    Init();
}

} // namespace Ostrel

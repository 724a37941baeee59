/*
 * Ties the general properties grid to the running program: log lines go to the editor host, and
 * enumeration values take the order the dialog host gives them. The two row builders walk the
 * parameter rows from first to last and take name, description and read-only state from the first
 * parameter of a row.
 */
#include "dialogs/objects/HostedPropertiesGrid.h"

#include "dialogs/objects/ObjectDialogHost.h"
#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "foundation/Parameter.h"

#include <QPlainTextEdit>

namespace Ostrel {

CHostedPropertiesGrid::CHostedPropertiesGrid(bool rowMenus, CEditorHost& editor,
                                             CObjectDialogHost& host, QWidget* parent)
    : CPropertiesGrid(rowMenus, editor.GetPrompts(), parent), m_Editor(editor), m_Host(host)
{
}

void CHostedPropertiesGrid::Log(const QString& text)
{
    // Without a document the line is logged with no title.
    const CQuilloraDoc* document = GetLogDocument();
    m_Editor.Log(document ? std::optional<CUniString>(document->GetTitle()) : std::nullopt,
                 CUniString(text));
}

std::vector<CUniString> CHostedPropertiesGrid::OrderChoices(const CUniString& xmlType,
                                                            const std::map<int, CUniString>& values)
{
    std::vector<CUniString> ordered;
    // The index only serves the sorting; the caller gets the bare values, their order carried by
    // the sequence alone.
    for (const auto& [index, value] : m_Host.ApplyAttributeSortOrder(xmlType, values))
        ordered.push_back(value);
    return ordered;
}

void CHostedPropertiesGrid::CreateNamedLabels()
{
    for (int i = 0; i < GetParameterRowCount(); ++i) {
        const CParameter* first = GetFirstParameter(i);
        // Null for a parameter that is not a string, whose label is then never bold.
        const auto* text = dynamic_cast<const CStringParameter*>(first);
        AddLabelRow(first->GetName(), first->GetDescription(),
                    text && text->GetValue() == QLatin1String(HEADLINE));
    }
}

void CHostedPropertiesGrid::CreateDescribedValueControls()
{
    for (int i = 0; i < GetParameterRowCount(); ++i) {
        QWidget* control = CreateRowControl(i);
        // A row may have no control; it gets neither tooltip nor read-only treatment.
        if (!control)
            continue;
        control->setToolTip(GetFirstParameter(i)->GetDescription());
        if (!GetFirstParameter(i)->IsReadOnly())
            continue;
        // A read-only text box stays enabled, so its text can still be scrolled, selected and
        // copied.
        if (auto* text = qobject_cast<QPlainTextEdit*>(control))
            text->setReadOnly(true);
        else
            DisableRow(i);
    }
}

} // namespace Ostrel

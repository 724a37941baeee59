/*
 * Shows three check boxes, preset from the user settings, and on OK copies their states into plain
 * members and passes them to the host for storing. Stored supplies the start values while AddBox
 * builds the boxes; accept goes the other way, from box to member to host. Both directions use the
 * same parameter ids, so a box and its write must name the same constant. Cancel bypasses accept
 * and leaves members and settings as they were.
 */
#include "dialogs/objects/MergerParamsDialog.h"

#include "document/EditorHost.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace Ostrel {

namespace {

constexpr int PARAM_ADJUST_OUTLINES = 4031;
constexpr int PARAM_DELETE_EMPTY_PARENTS = 4032;
constexpr int PARAM_ADJUST_TEXTS = 4033;

// A null host, a missing settings map, an unknown id and a parameter that is not boolean all give
// false, so the box starts unticked.
bool Stored(const CEditorHost* host, int id)
{
    CParameterMap* settings = host ? host->GetUserSettings() : nullptr;
    const auto* value =
        settings ? dynamic_cast<const CBoolParameter*>(settings->GetParamForId(id)) : nullptr;
    return value && value->GetValue();
}

QCheckBox* AddBox(const CEditorHost* host, QVBoxLayout* layout, const QString& text,
                  const QString& name, int id)
{
    auto* box = new QCheckBox(text);
    box->setObjectName(name);
    box->setChecked(Stored(host, id));
    // The box was made without a parent; the layout is already installed on the dialog, so adding
    // the box makes the dialog its owner.
    layout->addWidget(box);
    return box;
}

} // namespace

CMergerParamsDialog::CMergerParamsDialog(CEditorHost* host, QWidget* parent)
    : QDialog(parent), m_Host(host)
{
    setObjectName(QStringLiteral("mergerParamsDialog"));
    setWindowTitle(QStringLiteral("Options"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select options and press OK.")));
    m_AdjustOutlinesBox = AddBox(
        host, layout,
        QStringLiteral("Adjust the outline of old parent regions to their remaining children"),
        QStringLiteral("adjustOutlines"), PARAM_ADJUST_OUTLINES);
    m_AdjustTextsBox =
        AddBox(host, layout,
               QStringLiteral("Adjust the text of old parent regions to their remaining children"),
               QStringLiteral("adjustTexts"), PARAM_ADJUST_TEXTS);
    m_DeleteEmptyParentsBox =
        AddBox(host, layout, QStringLiteral("Delete empty parent regions afterwards"),
               QStringLiteral("deleteEmptyParents"), PARAM_DELETE_EMPTY_PARENTS);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // QDialog::accept is virtual, so OK lands in the override below, which reads the boxes before
    // closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CMergerParamsDialog::accept()
{
    m_AdjustOutlines = m_AdjustOutlinesBox->isChecked();
    m_AdjustTexts = m_AdjustTextsBox->isChecked();
    m_DeleteEmptyParents = m_DeleteEmptyParentsBox->isChecked();
    if (m_Host) {
        m_Host->SetBoolGuiParam(PARAM_ADJUST_OUTLINES, m_AdjustOutlines);
        m_Host->SetBoolGuiParam(PARAM_DELETE_EMPTY_PARENTS, m_DeleteEmptyParents);
        m_Host->SetBoolGuiParam(PARAM_ADJUST_TEXTS, m_AdjustTexts);
    }
    QDialog::accept();
}

} // namespace Ostrel

#pragma once
// CHostedPropertiesGrid: a properties grid of the program: it logs through the editor host and
// orders enumeration values by the main frame's attribute sort order. Also the rows that show a
// parameter by its name, as the meta data and settings windows do.

#include "platform/gui/PropertiesGrid.h"

#include <optional>

namespace Ostrel {

class CEditorHost;
class CObjectDialogHost;
class CQuilloraDoc;

class CHostedPropertiesGrid : public CPropertiesGrid
{
    Q_OBJECT
protected:
    // The hosts outlive the window.
    CHostedPropertiesGrid(bool rowMenus, CEditorHost& editor, CObjectDialogHost& host,
                          QWidget* parent);

    void Log(const QString& text) override;
    std::vector<CUniString> OrderChoices(const CUniString& xmlType,
                                         const std::map<int, CUniString>& values) override;
    // The document whose title the log lines carry; none by default.
    virtual CQuilloraDoc* GetLogDocument() const { return nullptr; }

    // Per parameter row: a label with the parameter's name (bold for a headline) and its
    // description as tooltip.
    void CreateNamedLabels();
    // Per parameter row: its value control with the description as tooltip; a read-only
    // parameter's text box is read-only, any other control of it disabled.
    void CreateDescribedValueControls();

    CEditorHost& m_Editor;
    CObjectDialogHost& m_Host;
};

} // namespace Ostrel

#pragma once
// CPropertiesGrid: the scrollable form of parameter rows on which the region properties, meta
// data and settings windows are built. One row per attribute (the same attribute of several
// objects shares a row, "[...]" standing for values that differ), a label on the left, a value
// control chosen by the parameter's type and XML type on the right, optional limit boxes and
// row menus, a header, a dialog menu and two generic buttons that the subclass fills in.
//
// Row indexes count every row of the form, including the subclass's own leading rows;
// parameter row n is form row GetFirstParameterRow() + n. The row lists refer to the objects'
// parameters and never own them. Numbers are shown and read in the C locale. GUI thread only.
//
// Each value control of a parameter row has the parameter's name as its accessible name.
// Object names: "header", "headerNote", "dialogMenu", "scrollBar", "generic1", "generic2", "ok",
// "cancel", "valueHead", "lowerHead", "upperHead"; per form row n: "label<n>", "value<n>",
// "lower<n>", "upper<n>", "rowMenu<n>".

#include "foundation/UniString.h"

#include <QDialog>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QToolButton;

namespace Ostrel {

class CNumEdit;
class CParameter;
class CParameterMap;
class CPromptService;
class CXmlValidator;

class CPropertiesGrid : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char* NOT_SET = "<not set>";
    static constexpr const char* DIFFERING = "[...]";
    static constexpr const char* HEADLINE = "[Headline]";

    struct MenuItem
    {
        QString caption;
        int command;
    };

    ~CPropertiesGrid() override;

    // Whether a control holds a value other than its parameters' (false without a target).
    bool HasChanges();
    // True without changes; otherwise "Apply changes?": Yes applies (its result), No drops the
    // typed values and gives true, Cancel false.
    bool QueryApply();
    // Asks about pending changes (Yes/No/Cancel), logs, clears the form and hides the window;
    // false when the user kept it open. Values typed for a target that a run owns cannot be
    // applied yet: Yes keeps them in the open window for after the run, only No drops them.
    virtual bool CloseForm();

    bool IsModified() const { return m_Modified; }
    int GetRowCount() const { return static_cast<int>(m_FormRows.size()); }
    int GetParameterRowCount() const { return static_cast<int>(m_Rows.size()); }

protected:
    // Every reading of a row control: no change ("[...]" left, or a number as it was shown),
    // not set (empty), or set with the text.
    struct Reading
    {
        enum State { NoChange, NotSet, Set } state = NoChange;
        QString text;
    };

    CPropertiesGrid(bool rowMenus, CPromptService& prompts, QWidget* parent);

    // The subclass's operations.
    virtual bool ApplyEdits() { return ApplyValues(); }
    virtual void ClearRows(bool all);
    virtual void CreateLabels() = 0;
    virtual void CreateValueControls() = 0;
    virtual void UpdateValues() = 0;
    virtual void UpdateHeader() = 0;
    virtual void UpdateHiddenNote() {}
    virtual void UpdateTitle() {}
    // Fills m_ErrorText for what it refuses.
    virtual bool ValidateValues() = 0;
    virtual int GetFirstParameterRow() const = 0;
    virtual void GoToNext() {}
    virtual void GoToPrevious() {}
    virtual bool IsMultiSelection() const = 0;
    virtual bool IsEmpty() const = 0;
    virtual bool HasTarget() const = 0;
    // Whether values were typed for a target that a run owns for now: they can be neither applied
    // nor compared until the run ends.
    bool IsWaitingForTarget() const { return m_Modified && !IsEmpty() && !HasTarget(); }
    virtual void OnGenericButton1() {}
    virtual void OnGenericButton2() {}
    // A null text means no button.
    virtual QString GetGenericButton1Caption() const { return {}; }
    virtual QString GetGenericButton2Caption() const { return {}; }
    virtual QString GetGenericButton1Tooltip() const { return {}; }
    virtual QString GetGenericButton2Tooltip() const { return {}; }
    virtual std::vector<MenuItem> GetMenuItems(bool /*rowMenu*/, int /*parameterRow*/)
    {
        return {};
    }
    virtual void OnMenuCommand(bool /*rowMenu*/, int /*item*/, int /*parameterRow*/) {}
    // A drop-down list of form row `row` was chosen from.
    virtual void OnListSelectionChanged(int row) = 0;
    // One activity-log line.
    virtual void Log(const QString& text) = 0;
    // The values of an enumeration in the order the user sees them.
    virtual std::vector<CUniString> OrderChoices(const CUniString& xmlType,
                                                 const std::map<int, CUniString>& values);
    // Cancel, Escape and the system close: the window is hidden.
    virtual void OnCancel() { hide(); }

    // Building blocks for the subclasses.
    // Adds each visible parameter to the row of its key; false when one was hidden.
    bool AddParameters(CParameterMap* map);
    // Orders the rows by their first parameters' sort indexes.
    void BuildRows();
    void CreateControls();
    void LayoutRows();
    // The whole build after AddParameters: rows, controls, layout and values; unmodified.
    void BuildForm();
    void SetRowValue(int parameterRow);
    // The value control of a parameter row (null for headline and multi rows).
    QWidget* CreateRowControl(int parameterRow);
    // Validates, then writes every value that differs from its parameter; false (and nothing
    // written) when a value is not valid.
    bool ApplyValues();
    // The two halves of ApplyValues: the check, which shows "Some values are not valid:" on a
    // failure, and the writing.
    bool CheckValues();
    void WriteValues();

    // A form row with a read-only label; the label's font: bold for headlines.
    QLineEdit* AddLabelRow(const QString& text, const QString& tooltip, bool bold = false);
    // Makes widget the value control of form row `row` and follows its edits.
    void SetRowControl(int row, QWidget* widget);
    QWidget* GetValueControl(int row) const;
    const std::vector<CParameter*>& GetRowParameters(int parameterRow) const;
    CParameter* GetFirstParameter(int parameterRow) const;
    CUniString GetRowSchemaType(int parameterRow) const;
    // The parameter row whose first parameter has that id, or -1.
    int FindParameterRow(int attributeId) const;
    Reading ReadRow(int parameterRow) const;
    void SetRowReadOnly(int parameterRow, bool readOnly);
    // Disables the value control and the limit boxes of a parameter row.
    void DisableRow(int parameterRow);
    // Whether the user typed or chose in the row since its value was last shown.
    bool IsRowEdited(int parameterRow) const;
    // Each row the user typed or chose a new value in, as "label: value" ("<not set>" for an
    // emptied one). Read from the controls alone: it serves once the target is gone.
    QStringList DescribeEditedRows() const;
    void SetHeaderTitle(const QString& text);
    void SetHeaderNote(const QString& text);
    bool HeaderExists() const { return m_HeaderExists; }
    void CreateHeader() { m_HeaderExists = true; }
    void ShowDialogMenuButton(bool show);
    QPushButton* GetGenericButton1() const { return m_Generic1; }
    QPushButton* GetOkButton() const { return m_Ok; }
    // The form row whose control has the focus, or -1.
    int GetFocusRow() const;
    void FocusRow(int row);
    CPromptService& Prompts() const { return m_Prompts; }

    CXmlValidator* m_Validator = nullptr;
    bool m_LimitBoxesAllowed = true;
    bool m_LimitsFollowValues = false;
    bool m_Modified = false;
    bool m_RestoreFocus = false;
    QString m_ErrorText;

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // "Apply changes?" with Yes, No and Cancel: Yes applies where it can and gives its result,
    // No drops the typed values (where they could have been applied) and gives true.
    bool AskToApply(bool canApply);
    // Shows the target's values again in place of the typed ones: the form holds no changes.
    void DiscardEdits();

    enum class Kind { None, Bool, Int, Double, Headline, MultiLine, SingleLine, Enumeration };

    struct ParameterRow
    {
        std::vector<CParameter*> parameters;
        CUniString schemaType;
        CUniString xmlType;
        Kind kind = Kind::None;
    };

    struct FormRow
    {
        QLineEdit* label = nullptr;
        QFrame* separator = nullptr;
        QWidget* value = nullptr;
        CNumEdit* lower = nullptr;
        CNumEdit* upper = nullptr;
        QToolButton* menu = nullptr;
        // What SetRowValue put into the value control (number or text box, list), as the
        // control gives it back: left as it is, it is no change, even when the setting changed
        // elsewhere meanwhile (a box may not give back a value exactly: a multi-line box turns a
        // paragraph separator into a line break).
        QString shownValue;
        QString shownLower;
        QString shownUpper;
        // The row shows "[...]" for values that differ.
        bool differing = false;
        bool edited = false;
    };

    void OnOk();
    bool OnCancelButton();
    void OnEdited(QObject* control);
    void ShowMenu(QToolButton* button, bool rowMenu, int parameterRow);
    void CreateLimitBoxes(int parameterRow, FormRow& row);
    Kind KindOf(const ParameterRow& row) const;
    CUniString XmlTypeOf(const CUniString& schemaType, const CParameter* parameter) const;
    std::vector<CUniString> EnumerationValues(const ParameterRow& row);
    bool RowDiffers(int parameterRow);
    bool CheckNumbers();
    void WriteRow(int parameterRow);
    static Reading ReadNumberBox(const CNumEdit* box, const QString& shown);
    // The main window's keys that the form hands on to it.
    static bool IsHandedOnKey(const QKeyEvent& event);
    bool ForwardKey(QKeyEvent* event);
    void TabToNextRow();
    void DeleteRowControls();

    CPromptService& m_Prompts;
    bool m_RowMenus;
    bool m_HeaderExists = false;
    bool m_Filling = false;
    std::map<QString, std::unique_ptr<ParameterRow>> m_RowMap;
    std::vector<ParameterRow*> m_Rows;
    std::vector<FormRow> m_FormRows;

    QLabel* m_Header;
    QLabel* m_HeaderNote;
    QToolButton* m_DialogMenu;
    // The names of the value and limit columns above the form, while a row has limit boxes.
    QWidget* m_ColumnHeads;
    QLabel* m_NameHead;
    QLabel* m_ValueHead;
    QLabel* m_LowerHead;
    QLabel* m_UpperHead;
    QWidget* m_Form;
    QScrollBar* m_ScrollBar;
    QPushButton* m_Generic1;
    QPushButton* m_Generic2;
    QPushButton* m_Ok;
    QPushButton* m_Cancel;
};

} // namespace Ostrel

#pragma once
// CValidationWindow: the modeless window "Document Validity" of one view: the user picks rules
// and levels, has the document run a CDocLayoutValidator on them, browses the findings and jumps
// to the object of a finding. The rules ticked and the level boxes of the last validation are
// remembered for the life of the program and start every window built later.
//
// The view owns the window; the view and its document outlive it. The window owns the result
// tree it shows and listens to the objects the findings name, forgetting a deleted one.
// GUI thread only.

#include "document/ValidationDialog.h"
#include "layout/RegionListener.h"

#include <QDialog>

#include <map>
#include <mutex>
#include <set>
#include <vector>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace Ostrel {

class CQuilloraDoc;
class CQuilloraView;
class CTextFilter;

class CValidationWindow : public QDialog, public CValidationDialog, public CRegionListener
{
    Q_OBJECT
public:
    static constexpr int PARAM_LEFT = 10431;
    static constexpr int PARAM_TOP = 10432;
    static constexpr int COMPONENTS_RULE = 0x100000;

    // textFilter: the implicit character replacements for the deprecated-characters rule;
    // borrowed, may be null. The window is hidden until Open.
    CValidationWindow(CQuilloraView& view, CQuilloraDoc& document, CTextFilter* textFilter,
                      QWidget* parent);
    ~CValidationWindow() override;

    void Open() override;
    bool IsOpen() const override { return isVisible(); }
    void ShowResults(CValidationMessageTree results) override;
    void AddComponentsCheck() override;
    void SavePosition() override;
    void UpdateTitle() override;
    void RegionDeleted(CRegion* region) override;

    // Collects the ticked rules and levels and has the document run the validator; nothing while
    // the document runs an algorithm.
    void Validate();

    QTreeWidget* GetResultTree() const { return m_ResultTree; }
    QTreeWidget* GetRuleTree() const { return m_RuleTree; }
    // The program-wide memory of the last validation back to its start (every rule but the
    // components rule, all levels).
    static void ForgetLastChoices();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    // The main frame's shortcut keys reach its commands while this window has the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The stored place, moved onto the window's screen when it lies on none.
    QPoint OnScreen(QPoint place) const;
    void BuildRuleTree();
    QTreeWidgetItem* AddRule(QTreeWidgetItem* parent, const char* caption, const char* description,
                             int bit);
    void InsertComponentsRule();
    int CollectCheckWord() const;
    void ClearResults();
    // With m_ResultsLock held.
    void StopListening();
    void OnResultSelected();
    // The finding of the current item; null for none.
    const CValidationMessage* CurrentMessage() const;
    // Whether the view shows the finding as picking it does (its level, its object alone
    // selected).
    bool IsShown(const CValidationMessage& message) const;
    // A double click or Enter on a finding that leads to an object, the border or the print space
    // goes to it: the view that shows it takes the keyboard, its page's window in front.
    void GoToResult();

    CQuilloraView& m_View;
    CQuilloraDoc& m_Document;
    CTextFilter* m_TextFilter;
    QTreeWidget* m_ResultTree;
    QTreeWidget* m_RuleTree;
    QTreeWidgetItem* m_RegionGroup = nullptr;
    QPlainTextEdit* m_Status;
    QPushButton* m_ValidateButton;
    QCheckBox* m_Levels[4];
    bool m_ComponentsOffered = false;
    bool m_BeingDestroyed = false;
    CValidationMessageTree m_Results;
    // The objects the shown findings name, each listened to once, with the findings that name
    // it: a deleted object forgets its own findings without a walk of them all.
    std::map<CRegion*, std::vector<CValidationMessage*>> m_Listened;
    // A run's worker tells of the objects it deletes: it then changes the findings and the
    // listened objects while the GUI thread may be clearing them.
    std::mutex m_ResultsLock;
};

} // namespace Ostrel

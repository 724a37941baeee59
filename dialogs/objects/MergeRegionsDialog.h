#pragma once
// CMergeRegionsDialog: merges several layout regions into one. While the user orders the regions
// and picks the master (whose type and attributes the new region takes), the merged outline is
// calculated on a worker thread; "Merge" then replaces the regions by one region with that
// outline, the combined text and all text lines. GUI thread only.
//
// Object names: "order" (1030), "moveUp" (1031), "moveDown" (1032), "setMaster" (1033),
// "master" (1035), "showLabels" (1036), "text" (1028), "state" (1015), "progress" (1034),
// "merge" (1) and "cancel" (2).

#include <QDialog>
#include <QTimer>

#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace Ostrel {

class CLayoutRegion;
class CLayoutRegionMerger;
class CQuilloraDoc;
class CQuilloraView;
class CRegion;

class CMergeRegionsDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int POLL_MS = 200;

    // view, document: borrowed. regions: the selected layout regions of the document's layout,
    // in the order of their selection. The outline calculation starts at once.
    CMergeRegionsDialog(CQuilloraView* view, CQuilloraDoc* document,
                        std::unique_ptr<std::vector<CRegion*>> regions, QWidget* parent = nullptr);
    // Stops a calculation still going and waits for its worker, which reads the regions.
    ~CMergeRegionsDialog() override;

    CLayoutRegion* GetMaster() const { return m_Master; }
    // The text the merged region gets, with "\r\n" between the regions' texts.
    QString GetMergedText() const { return m_MergedText; }

    void reject() override;

private:
    void OnTimer();
    void OnSelectionChanged();
    void Move(int step);
    void OnSetMaster();
    void OnMerge();
    void ShowMaster();
    void BuildMergedText();
    void UpdateMoveButtons();
    CLayoutRegion* RegionOfRow(int row) const;
    // Ends the merger's worker before anything it reads can go.
    void StopMerger();

    CQuilloraView* m_View;
    CQuilloraDoc* m_Document;
    std::vector<CLayoutRegion*> m_Regions;
    CLayoutRegion* m_Master = nullptr;
    // Owned; freed with CAlgorithm::Delete.
    CLayoutRegionMerger* m_Merger = nullptr;
    QString m_MergedText;
    QTimer m_Timer;
    QListWidget* m_Order;
    QPushButton* m_MoveUp;
    QPushButton* m_MoveDown;
    QPushButton* m_SetMaster;
    QCheckBox* m_ShowLabels;
    QLabel* m_MasterText;
    QPlainTextEdit* m_Text;
    QLabel* m_State;
    QProgressBar* m_Progress;
    QPushButton* m_Merge;
    QPushButton* m_Cancel;
};

} // namespace Ostrel

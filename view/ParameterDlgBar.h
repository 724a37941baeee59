#pragma once
// CParameterDlgBar: the floating bar in which the view shows the visible parameters of the
// current tool's algorithm, one row each, and the button that runs it. Every control writes into
// its parameter at once. The bar never owns the algorithm (the document's tool does). GUI thread
// only.
//
// Object names: "label_<row>", "value_<row>" (check box, CParameterSlider or spin box),
// "valueLabel_<row>" and "run".

#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;

namespace Ostrel {

class CAlgorithm;
class CParameter;
class CQuilloraDoc;

class CParameterDlgBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int WIDTH = 280;

    // parent: the window the bar floats over.
    explicit CParameterDlgBar(QWidget* parent);
    ~CParameterDlgBar() override;

    // One row per visible bool, int or double parameter of the algorithm (borrowed) and, when it
    // can run, the run button. False when nothing was made.
    bool CreateControls(CAlgorithm* algorithm);
    // Destroys every control made by CreateControls.
    void RemoveControls();
    // Fixes the bar's size to the one its rows need.
    void InitSizes();
    // The document that runs the algorithm and the tool the bar is built for.
    void SetDocument(CQuilloraDoc* document, int toolMode);
    int GetToolMode() const { return m_ToolMode; }
    // 280 wide, 60 + 35 per row high, 40 less without the run button.
    QSize CalcFixedLayout() const;
    // The run button is enabled while the bar has an algorithm and no run of the document is
    // going on; the value controls are disabled while the bar's own algorithm runs.
    void UpdateEnabling();

Q_SIGNALS:
    // The user hid the bar (not a hide by the view).
    void HiddenByUser();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void AddRow(CParameter* parameter);
    void OnRun();

    CQuilloraDoc* m_Document = nullptr;
    CAlgorithm* m_Algorithm = nullptr;
    int m_ToolMode = 0;
    // Children of the bar, by row.
    std::vector<QWidget*> m_Labels;
    std::vector<QWidget*> m_Values;
    std::vector<QLabel*> m_ValueLabels;
    std::vector<CParameter*> m_Parameters;
    QPushButton* m_RunButton = nullptr;
};

} // namespace Ostrel

/*
 * Shows an algorithm's visible parameters as rows of controls and starts the algorithm from a
 * button. CreateControls builds a row for each parameter of a known type, and the controls write
 * each change straight into the parameter, so a run needs no separate step to collect values.
 * OnRun picks the undo operation that fits the algorithm and passes both to the document.
 * UpdateEnabling locks the controls while the algorithm's own run lasts. The controls keep bare
 * parameter pointers, so RemoveControls must run before the algorithm goes away.
 */
#include "view/ParameterDlgBar.h"

#include "analysis/DrawingTool.h"
#include "analysis/PepperNoiseFilter.h"
#include "analysis/SauvolaBinarizer.h"
#include "analysis/ThresholdBinarizer.h"
#include "document/QuilloraDoc.h"
#include "document/undo/Operation.h"
#include "document/undo/OperationHistory.h"
#include "foundation/Algorithm.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "imaging/BoundingBoxOutlineGeneratorAlgorithm.h"
#include "imaging/ComponentOutlineGeneratorAlgorithm.h"
#include "platform/gui/FrameShortcuts.h"
#include "view/ParameterSlider.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QStyle>
#include <QToolTip>

namespace Ostrel {

namespace {

constexpr int ROW_TOP = 15;
constexpr int ROW_HEIGHT = 35;
constexpr int CONTROL_HEIGHT = 25;
constexpr int BASE_HEIGHT = 60;
constexpr int NO_RUN_BUTTON = 40;
constexpr int RUN_WIDTH = 120;
constexpr double DOUBLE_SCALE = 1000.0;

constexpr int TOOLTIP_WIDTH = 300;
constexpr int TOOLTIP_MILLISECONDS = 10000;

// Rows are counted from 0: row 2 starts at 15 + 35 * 2 = 85.
int RowTop(int row)
{
    return ROW_TOP + ROW_HEIGHT * row;
}

// The description broken into lines that fit a tooltip at most TOOLTIP_WIDTH pixels wide, its
// frame included; a word wider than a line keeps a line of its own.
QString ToolTipText(const QString& description, const QStyle* style)
{
    const int frame = 1 + style->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth);
    const int width = TOOLTIP_WIDTH - 2 * frame;
    const QFontMetrics metrics(QToolTip::font());
    QStringList lines;
    // Line breaks in the description are kept, and an empty paragraph gives an empty line.
    // Repeated spaces collapse because empty parts are skipped.
    for (const QString& paragraph : description.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // The test for an empty line lets a word wider than the limit through; without it an
            // empty line would be put before that word.
            if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
                lines << line;
                line = word;
            } else {
                line = longer;
            }
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

CParameterDlgBar::CParameterDlgBar(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("parameterBar"));
    setWindowTitle(QStringLiteral("Parameters"));
}

CParameterDlgBar::~CParameterDlgBar()
{
    RemoveControls();
}

void CParameterDlgBar::SetDocument(CQuilloraDoc* document, int toolMode)
{
    m_Document = document;
    m_ToolMode = toolMode;
}

// Deleting a control also ends its connections, so no handler is left holding a parameter. A
// deleted child leaves its parent's list, so the QWidget destructor does not delete it again. Null
// entries among the value labels are harmless to delete.
void CParameterDlgBar::RemoveControls()
{
    for (std::vector<QWidget*>* list : {&m_Labels, &m_Values})
        for (QWidget* widget : *list)
            delete widget;
    for (QLabel* label : m_ValueLabels)
        delete label;
    delete m_RunButton;
    m_RunButton = nullptr;
    m_Labels.clear();
    m_Values.clear();
    m_ValueLabels.clear();
    m_Parameters.clear();
    m_Algorithm = nullptr;
}

// Call RemoveControls first: rows are appended to the lists and the button pointer is overwritten.
// False means there is nothing to show, either no algorithm or one with neither a row nor a run
// button.
bool CParameterDlgBar::CreateControls(CAlgorithm* algorithm)
{
    m_Algorithm = algorithm;
    if (!algorithm)
        return false;
    CParameterMap* parameters = algorithm->GetParams();
    for (int i = 0; i < parameters->GetSize(); ++i) {
        CParameter* parameter = parameters->Get(i);
        if (parameter && parameter->IsVisible())
            AddRow(parameter);
    }
    if (m_Parameters.empty() && !algorithm->CanRun())
        return false;
    if (algorithm->CanRun()) {
        m_RunButton = new QPushButton(QString::fromUtf16(algorithm->GetRunButtonLabel()), this);
        m_RunButton->setObjectName(QStringLiteral("run"));
        // The button sits 40 pixels below the top of the last row: with three rows at 85 + 40 =
        // 125. Without rows there is no last one to measure from, so it gets a fixed place.
        const int top = m_Parameters.empty() ? 20 : RowTop(int(m_Parameters.size()) - 1) + 40;
        m_RunButton->setGeometry((WIDTH - RUN_WIDTH) / 2, top, RUN_WIDTH, CONTROL_HEIGHT);
        m_RunButton->show();
        connect(m_RunButton, &QPushButton::clicked, this, &CParameterDlgBar::OnRun);
    }
    UpdateEnabling();
    update();
    return true;
}

void CParameterDlgBar::AddRow(CParameter* parameter)
{
    const int row = static_cast<int>(m_Parameters.size());
    const int top = RowTop(row);
    const QString description = parameter->GetDescription();
    QWidget* value = nullptr;
    QLabel* valueLabel = nullptr;
    switch (parameter->GetType()) {
    case CParameter::TYPE_BOOL: {
        auto* box = new QCheckBox(this);
        box->setChecked(static_cast<CBoolParameter*>(parameter)->GetValue());
        // The clicked signal comes from the user's clicks and not from setChecked, so filling the
        // box does not write to the parameter.
        connect(box, &QCheckBox::clicked, this, [parameter](bool checked) {
            static_cast<CBoolParameter*>(parameter)->SetValue(checked);
        });
        value = box;
        break;
    }
    case CParameter::TYPE_INT:
    case CParameter::TYPE_DOUBLE: {
        // Null for an integer parameter. Integers and doubles without a step therefore go on to
        // the slider below.
        auto* real = dynamic_cast<CDoubleParameter*>(parameter);
        if (real && real->GetStep() != 0) {
            // A stepped double edits its value in thousandths.
            auto* spin = new QSpinBox(this);
            // The spin box holds whole numbers, so 0.25 is shown as 250 and an edit to 300 is
            // stored as 0.3.
            spin->setRange(static_cast<int>(real->GetMin() * DOUBLE_SCALE),
                           static_cast<int>(real->GetMax() * DOUBLE_SCALE));
            spin->setValue(static_cast<int>(real->GetValue() * DOUBLE_SCALE));
            // Connected after the range and the value are set; earlier, setting them could write a
            // clamped or rounded value back into the parameter.
            connect(spin, &QSpinBox::valueChanged, this,
                    [real](int position) { real->SetValue(position / DOUBLE_SCALE); });
            value = spin;
            break;
        }
        valueLabel = new QLabel(this);
        valueLabel->setObjectName(QStringLiteral("valueLabel_%1").arg(row));
        valueLabel->setGeometry(230, top, 50, CONTROL_HEIGHT);
        value = new CParameterSlider(parameter, valueLabel, this);
        break;
    }
    default:
        // An unknown type leaves before anything is created or listed, so the next parameter takes
        // this row and no gap appears.
        return;
    }
    auto* label = new QLineEdit(parameter->GetName(), this);
    label->setReadOnly(true);
    label->setObjectName(QStringLiteral("label_%1").arg(row));
    label->setGeometry(5, top, 100, CONTROL_HEIGHT);
    value->setObjectName(QStringLiteral("value_%1").arg(row));
    value->setGeometry(120, top, 100, CONTROL_HEIGHT);
    const QString toolTip = ToolTipText(description, style());
    for (QWidget* widget : {static_cast<QWidget*>(label), value}) {
        widget->setToolTip(toolTip);
        widget->setToolTipDuration(TOOLTIP_MILLISECONDS);
        widget->show();
    }
    if (valueLabel)
        valueLabel->show();
    // The four lists grow together so that one index means the same row in each. A row without a
    // value label stores null to keep them in step.
    m_Labels.push_back(label);
    m_Values.push_back(value);
    m_ValueLabels.push_back(valueLabel);
    m_Parameters.push_back(parameter);
}

// Follows the row layout above: three parameters with a run button give 60 + 105 = 165, and
// without the button 40 less, 125. Call it after CreateControls, since it counts the rows made.
QSize CParameterDlgBar::CalcFixedLayout() const
{
    const int height = BASE_HEIGHT + ROW_HEIGHT * static_cast<int>(m_Parameters.size())
                       - (m_RunButton ? 0 : NO_RUN_BUTTON);
    return {WIDTH, height};
}

void CParameterDlgBar::InitSizes()
{
    setFixedSize(CalcFixedLayout());
}

void CParameterDlgBar::UpdateEnabling()
{
    // The worker reads the parameters during the run, and the take-over reads some of them
    // again afterwards (the noise filter's "Select only" decides whether the changed image is
    // taken over with an undo step): until the run has been taken over they stay as they were.
    const bool ownRun = m_Algorithm
                        && (m_Algorithm->IsRunning()
                            || (m_Document && m_Document->GetRunningAlgorithm() == m_Algorithm));
    for (QWidget* value : m_Values)
        value->setEnabled(!ownRun);
    // Stricter than the value controls: a run of some other algorithm also disables the button,
    // while the parameters stay editable.
    if (m_RunButton)
        m_RunButton->setEnabled(m_Algorithm && !ownRun
                                && !(m_Document && m_Document->IsAlgorithmRunning()));
}

void CParameterDlgBar::OnRun()
{
    if (!m_Document || !m_Algorithm)
        return;
    COperationHistory* history = m_Document->GetOperationHistory();
    // Stays null for an algorithm of no listed kind, which then runs without an undo operation
    // from here.
    SmartPtr<COperation> pending;
    if (dynamic_cast<CComponentOutlineGeneratorAlgorithm*>(m_Algorithm)
        || dynamic_cast<CBoundingBoxOutlineGeneratorAlgorithm*>(m_Algorithm))
        pending = history->CreateGenericOperation(CUniString("Recalculate outline"));
    else if (dynamic_cast<CThresholdBinarizer*>(m_Algorithm)
             || dynamic_cast<CSauvolaBinarizer*>(m_Algorithm)
             || dynamic_cast<CPepperNoiseFilter*>(m_Algorithm)
             || dynamic_cast<CDrawingTool*>(m_Algorithm))
        pending = history->CreateModifyBinaryImageOperation();
    m_Document->RunAlgorithm(pending, m_Algorithm);
    // Locks the controls as soon as the run was started. Unlocking them takes another call once
    // the run has been taken over.
    UpdateEnabling();
}

bool CParameterDlgBar::event(QEvent* event)
{
    // Qt fires the main window's shortcuts while this bar is active. The plain keys its controls
    // use stay here: as the main window's, Space on a check box switched the view's tool (which
    // took the bar's controls away), Delete deleted the selected objects and Tab toggled the image
    // instead of moving to the next control. Keys with Ctrl or Alt, the function keys and the
    // keypad still reach the main window.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift is not in the mask, so Shift with a plain key counts as a plain key and can be
        // claimed for the bar.
        const bool frameKey =
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier))
            || (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F35);
        if (!frameKey
            && ClaimFrameShortcut(parentWidget() ? parentWidget()->window() : nullptr, *key))
            return true;
    }
    return QWidget::event(event);
}

// Hiding a widget from code sends no close event, so the signal reports a close and not a plain
// hide.
void CParameterDlgBar::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    Q_EMIT HiddenByUser();
}

} // namespace Ostrel

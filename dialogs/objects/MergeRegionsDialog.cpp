/*
 * Merges several layout regions into one, with a master region as the template for the result. The
 * constructor starts the outline calculation at once and a timer polls it; Merge becomes available
 * only when it has succeeded. Meanwhile the user can order the regions and choose the master, and
 * each such change rebuilds the merged text. OnMerge then replaces the regions by a copy of the
 * master that carries the outline, the text, the text lines and the nested regions. The merger has
 * to be stopped before it is deleted, which StopMerger does for reject and the destructor.
 */
#include "dialogs/objects/MergeRegionsDialog.h"

#include "analysis/LayoutRegionMerger.h"
#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "document/QuilloraView.h"
#include "document/undo/Operation.h"
#include "document/undo/OperationHistory.h"
#include "geometry/RegionPointList.h"
#include "layout/DocumentLayout.h"
#include "layout/Layer.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "platform/gui/PromptService.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Ostrel {

namespace {

// Null for a null region, for one that is not a text region and for region info of another class,
// so callers pass a lookup result or the master without testing it first.
CTextRegionInfo* TextInfo(const CLayoutRegion* region)
{
    return region && region->GetType() == CLayoutRegion::TYPE_TEXT
               ? dynamic_cast<CTextRegionInfo*>(region->GetRegionInfo())
               : nullptr;
}

} // namespace

CMergeRegionsDialog::CMergeRegionsDialog(CQuilloraView* view, CQuilloraDoc* document,
                                         std::unique_ptr<std::vector<CRegion*>> regions,
                                         QWidget* parent)
    : QDialog(parent), m_View(view), m_Document(document)
{
    setObjectName(QStringLiteral("mergeRegionsDialog"));
    setWindowTitle(QStringLiteral("Merge"));
    // The layout regions are picked out before the list itself moves to the merger, after which
    // this pointer is empty. The merger gets the list unfiltered.
    if (regions)
        for (CRegion* region : *regions)
            if (auto* layoutRegion = dynamic_cast<CLayoutRegion*>(region))
                m_Regions.push_back(layoutRegion);
    m_Merger = new CLayoutRegionMerger(document ? document->GetDocumentLayout() : nullptr,
                                       std::move(regions));
    m_Merger->RunAsync();

    m_Order = new QListWidget;
    m_Order->setObjectName(QStringLiteral("order"));
    m_Order->setMaximumHeight(110);
    m_MoveUp = new QPushButton(QStringLiteral("Move up"));
    m_MoveUp->setObjectName(QStringLiteral("moveUp"));
    m_MoveDown = new QPushButton(QStringLiteral("Move down"));
    m_MoveDown->setObjectName(QStringLiteral("moveDown"));
    m_SetMaster = new QPushButton(QStringLiteral("Set Master"));
    m_SetMaster->setObjectName(QStringLiteral("setMaster"));
    m_ShowLabels = new QCheckBox(QStringLiteral("Show region labels"));
    m_ShowLabels->setObjectName(QStringLiteral("showLabels"));
    m_MasterText = new QLabel(QStringLiteral("Master Region"));
    m_MasterText->setObjectName(QStringLiteral("master"));
    m_Text = new QPlainTextEdit;
    m_Text->setObjectName(QStringLiteral("text"));
    m_Text->setReadOnly(true);
    m_Text->setFont(QFont(QStringLiteral("Quillora Sans"), 11));
    m_State = new QLabel(QStringLiteral("Calculating outline"));
    m_State->setObjectName(QStringLiteral("state"));
    m_Progress = new QProgressBar;
    m_Progress->setObjectName(QStringLiteral("progress"));
    m_Progress->setRange(0, 100);
    m_Merge = new QPushButton(QStringLiteral("Merge"));
    m_Merge->setObjectName(QStringLiteral("merge"));
    m_Cancel = new QPushButton(QStringLiteral("Cancel"));
    m_Cancel->setObjectName(QStringLiteral("cancel"));
    // The first three wait for a selected row, Merge and Cancel for the end of the calculation in
    // OnTimer.
    for (QPushButton* button : {m_MoveUp, m_MoveDown, m_SetMaster, m_Merge, m_Cancel}) {
        button->setEnabled(false);
        // Otherwise QDialog would let Enter press one of these buttons.
        button->setAutoDefault(false);
    }

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_MoveUp);
    buttons->addWidget(m_MoveDown);
    buttons->addWidget(m_SetMaster);
    buttons->addStretch();
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Region order:")), 0, 0);
    top->addWidget(m_Order, 1, 0);
    top->addLayout(buttons, 1, 1);
    top->addWidget(m_ShowLabels, 2, 0);
    top->addWidget(new QLabel(QStringLiteral("Master Region (template for the new region):")), 0,
                   2);
    top->addWidget(m_MasterText, 1, 2, Qt::AlignTop);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_State);
    bottom->addWidget(m_Progress, 1);
    bottom->addWidget(m_Merge);
    bottom->addWidget(m_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("Text content after merge:")));
    layout->addWidget(m_Text, 1);
    layout->addLayout(bottom);
    resize(700, 520);

    // A copy is sorted because m_Regions must keep the order of the selection, which decides the
    // first master and the order in which lines and nested regions are taken over. Ids compare as
    // text without regard to case: with r2, r10 and r1 selected, the list shows r1, r10, r2, while
    // r2 is the master.
    std::vector<CLayoutRegion*> sorted = m_Regions;
    std::sort(sorted.begin(), sorted.end(), [](CLayoutRegion* a, CLayoutRegion* b) {
        return QString::compare(a->GetId(), b->GetId(), Qt::CaseInsensitive) < 0;
    });
    for (CLayoutRegion* region : sorted)
        m_Order->addItem(region->GetId());
    m_Master = m_Regions.empty() ? nullptr : m_Regions.front();
    ShowMaster();
    BuildMergedText();
    // The toggled signal is not connected yet, so ticking the box does not reach the view; it is
    // told directly below.
    m_ShowLabels->setChecked(true);
    if (m_View)
        m_View->SetShowRegionIds(true);

    connect(m_Order, &QListWidget::currentRowChanged, this,
            &CMergeRegionsDialog::OnSelectionChanged);
    connect(m_MoveUp, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(m_MoveDown, &QPushButton::clicked, this, [this] { Move(1); });
    connect(m_SetMaster, &QPushButton::clicked, this, &CMergeRegionsDialog::OnSetMaster);
    connect(m_ShowLabels, &QCheckBox::toggled, this, [this](bool checked) {
        if (m_View)
            m_View->SetShowRegionIds(checked);
    });
    connect(m_Merge, &QPushButton::clicked, this, &CMergeRegionsDialog::OnMerge);
    connect(m_Cancel, &QPushButton::clicked, this, &CMergeRegionsDialog::reject);
    m_Timer.setInterval(POLL_MS);
    connect(&m_Timer, &QTimer::timeout, this, &CMergeRegionsDialog::OnTimer);
    m_Timer.start();
}

// After a merge the merger still exists, as OnMerge leaves it alone, and is freed here. After
// reject it is already gone.
CMergeRegionsDialog::~CMergeRegionsDialog()
{
    StopMerger();
}

// Asks the merger to stop, waits until its run has ended and only then deletes it, since the run
// still uses the object. The timer stops first because the wait processes events, and a tick among
// them would report on a merger that is being shut down. With no merger left, only the timer is
// stopped.
void CMergeRegionsDialog::StopMerger()
{
    m_Timer.stop();
    if (!m_Merger)
        return;
    m_Merger->SendStopSignal();
    // Each pass handles events for at most 10 ms, so the window goes on repainting during the
    // wait.
    while (m_Merger->IsInDoRun())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    CAlgorithm::Delete(m_Merger);
    m_Merger = nullptr;
}

void CMergeRegionsDialog::OnTimer()
{
    if (!m_Merger)
        return;
    m_Progress->setValue(m_Merger->GetProgress());
    // While the merger runs, a tick only moves the progress bar. The first tick after its end
    // stops the timer, so the rest happens once.
    if (m_Merger->IsRunning())
        return;
    m_Timer.stop();
    // After a failure Merge stays disabled and Cancel is the way out; without a document or host
    // no message is shown.
    if (m_Merger->IsSuccess()) {
        m_Merge->setEnabled(true);
    } else if (CEditorHost* host = m_Document ? m_Document->GetHost() : nullptr) {
        host->GetPrompts().ShowMessage({QStringLiteral("Error"),
                                        QStringLiteral("Outline could not be calculated."),
                                        PromptButtons::Ok, PromptIcon::Error});
    }
    m_Cancel->setEnabled(true);
    m_Progress->hide();
    m_State->setText(QStringLiteral("Outline complete"));
}

// The list items hold nothing but the id, so the region is found by comparing ids. A row outside
// the list, such as -1 for no current row, gives null, and so does any row once OnMerge has
// emptied m_Regions.
CLayoutRegion* CMergeRegionsDialog::RegionOfRow(int row) const
{
    QListWidgetItem* item = m_Order->item(row);
    if (!item)
        return nullptr;
    for (CLayoutRegion* region : m_Regions)
        if (region->GetId() == item->text())
            return region;
    return nullptr;
}

void CMergeRegionsDialog::UpdateMoveButtons()
{
    const int row = m_Order->currentRow();
    // With three rows, row 0 allows only down (0 < 2), row 1 both ways and row 2 only up; with no
    // current row (-1) all three buttons are off.
    m_MoveUp->setEnabled(row > 0);
    m_MoveDown->setEnabled(row >= 0 && row < m_Order->count() - 1);
    m_SetMaster->setEnabled(row >= 0);
}

void CMergeRegionsDialog::OnSelectionChanged()
{
    UpdateMoveButtons();
    CLayoutRegion* region = RegionOfRow(m_Order->currentRow());
    if (!region || !m_View)
        return;
    m_View->SelectAll(false);
    m_View->SelectObjectById(region->GetId(), true, true);
    m_View->Invalidate();
}

void CMergeRegionsDialog::Move(int step)
{
    const int row = m_Order->currentRow();
    const int target = row + step;
    if (row < 0 || target < 0 || target >= m_Order->count())
        return;
    // The list gives up the item and owns it again after the insertion. The target also fits once
    // the item is out: moving B down in A, B, C, D leaves A, C, D, and inserting at 2 gives A, C,
    // B, D. Taking the item out changes the current row, so it is set again to let repeated clicks
    // move the same region.
    QListWidgetItem* item = m_Order->takeItem(row);
    m_Order->insertItem(target, item);
    m_Order->setCurrentRow(target);
    UpdateMoveButtons();
    BuildMergedText();
}

void CMergeRegionsDialog::OnSetMaster()
{
    if (CLayoutRegion* region = RegionOfRow(m_Order->currentRow())) {
        m_Master = region;
        ShowMaster();
        // The text depends on the master too: it is empty unless the master is a text region.
        BuildMergedText();
    }
}

void CMergeRegionsDialog::ShowMaster()
{
    if (!m_Master)
        return;
    QString text = QStringLiteral("ID: ") + m_Master->GetId() + QStringLiteral("\nType: ")
                   + m_Master->GetTypeName();
    if (const CTextRegionInfo* info = TextInfo(m_Master))
        text += QStringLiteral("\nText type: ") + info->GetTextType();
    m_MasterText->setText(text);
}

// Joins the texts of the text regions in list order; other regions are passed over. The line break
// goes in only when there is text already, so an empty first region adds no blank line, whereas
// "ab", "" and "cd" give "ab", a blank line and "cd".
void CMergeRegionsDialog::BuildMergedText()
{
    m_MergedText.clear();
    if (TextInfo(m_Master))
        for (int row = 0; row < m_Order->count(); ++row)
            if (const CTextRegionInfo* info = TextInfo(RegionOfRow(row))) {
                if (!m_MergedText.isEmpty())
                    m_MergedText += QStringLiteral("\r\n");
                m_MergedText += info->GetTextUnicode();
            }
    // The box shows plain line feeds, while m_MergedText keeps the \r\n breaks that OnMerge writes
    // into the region.
    m_Text->setPlainText(
        QString(m_MergedText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void CMergeRegionsDialog::OnMerge()
{
    std::unique_ptr<CRegionPointList> outline = m_Merger ? m_Merger->GetMergedOutline() : nullptr;
    CDocumentLayout* layout = m_Document ? m_Document->GetDocumentLayout() : nullptr;
    // Up to here the document is untouched, and the dialog stays open.
    if (!outline || !layout || !m_Master)
        return;
    COperationHistory* history = m_Document->GetOperationHistory();
    history->AddOperation(history->CreateGenericOperation(CUniString("Merge regions")));
    {
        // Held only for this block: the lock is released before the view is redrawn, the regions
        // window refilled and the dialog closed.
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(m_Document));
        // A copy, as the master gets another id and is deleted before this one is used for the
        // last time.
        const CUniString masterId = m_Master->GetId();
        CLayoutRegion* merged = m_Master->Clone(layout, false);
        merged->SetCoords(outline.release());
        if (CTextRegionInfo* mergedInfo = TextInfo(merged)) {
            mergedInfo->SetTextUnicode(CUniString(m_MergedText));
            // Each region's lines keep their stored order, region after region in the order of
            // the selection.
            for (CLayoutRegion* region : m_Regions)
                if (CTextRegionInfo* info = TextInfo(region))
                    while (info->GetTextLineCount() > 0) {
                        // The lines are moved, not copied. The pointer is fetched before the line
                        // leaves its region; the next line then has index 0, and the loop ends
                        // when the count reaches 0.
                        CTextLine* line = info->GetTextLine(0);
                        info->RemoveTextLine(0);
                        mergedInfo->AddTextLine(line);
                    }
        }
        // The regions nested in any of them (the master's among them, which its copy lacks)
        // would go with them: the merged region takes them all, in the order of the selection.
        for (CLayoutRegion* region : m_Regions)
            for (CLayoutRegion* nested : region->TakeRegions())
                merged->AddRegion(nested);
        // With a current layer the view puts the merged region into that layer instead.
        CLayerCollection* layers = layout->GetLayers();
        CLayer* layer = layers ? layers->GetLayerOfRegionRef(masterId) : nullptr;
        if (layer && m_View && m_View->GetCurrentLayer())
            layer->RemoveRegionRef(masterId);
        // The merged region goes on under the master's id, and so keeps the master's entry in the
        // reading order, its layer and its relations: the master leaves under another id, so
        // that its deletion takes none of them with it. The relations of the other regions go
        // over to it as well.
        for (CLayoutRegion* region : m_Regions)
            if (region != m_Master)
                layout->PassRelationsOn(region->GetId(), {m_Master});
        m_Master->SetId(layout->GetIdRegister()->GetValidId(), true);
        for (CLayoutRegion* region : m_Regions)
            layout->DeleteRegion(region, false);
        // These still point at the deleted regions; once cleared, RegionOfRow and ShowMaster can
        // no longer reach them.
        m_Regions.clear();
        m_Master = nullptr;
        // The copy could not take the master's id while the master held it.
        merged->SetId(masterId, false);
        // Added only now that it carries the master's id, so it enters the layout under its final
        // id.
        layout->AddRegion(merged);
        if (m_View) {
            m_View->SelectAll(false);
            m_View->SetObjectSelected(merged, true);
        }
    }
    if (m_View) {
        m_View->SetShowRegionIds(false);
        m_View->Invalidate();
    }
    m_Document->SetModifiedFlag(true);
    // The master was removed under a new id, which the regions window cannot find its item by.
    if (CEditorHost* host = m_Document->GetHost())
        host->RefillRegionsDialog(m_Document);
    accept();
}

void CMergeRegionsDialog::reject()
{
    // Closing from the title bar while the outline is calculated waits for the merger.
    StopMerger();
    // The constructor switched the labels on; they go off here as they do in OnMerge, so neither
    // way of closing leaves them in the view.
    if (m_View) {
        m_View->SetShowRegionIds(false);
        m_View->Invalidate();
    }
    QDialog::reject();
}

} // namespace Ostrel

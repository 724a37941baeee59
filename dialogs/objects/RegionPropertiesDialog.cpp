/*
 * Fills a form with the attributes of the regions selected in the followed document's view and
 * writes edited values back under the document lock. Init drives it: it compares the view's
 * selection with m_Objects, offers to apply open edits, changes documents if needed and rebuilds
 * the rows. Changes of selection, undo steps, removed regions and a deleted layout arrive through
 * listeners, which Listen, Init and Detach keep in step with the followed document. Region
 * removals can arrive on a worker thread, so m_Objects is changed under m_ObjectsLock. While an
 * algorithm runs, the layout is the worker's and edits are not written.
 */
#include "dialogs/objects/RegionPropertiesDialog.h"

#include "document/DisplayMode.h"
#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "document/QuilloraView.h"
#include "document/undo/ModifyTextOperation.h"
#include "document/undo/OperationHistory.h"
#include "foundation/PageXmlValidatorProvider.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "foundation/Validator.h"
#include "layout/DocumentLayout.h"
#include "layout/LayoutRegion.h"
#include "layout/Region.h"
#include "platform/CriticalSection.h"
#include "platform/gui/PromptService.h"
#include "view/DocumentView.h"

#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>

namespace Ostrel {

namespace {

// Row 0 holds the ID. This row exists only while m_TypeRow is set; otherwise row 1 is the first
// attribute, so the number has to be tested together with the flag.
constexpr int TYPE_ROW = 1;
// Ids of the dialog menu. The row menu's "Hide" also has id 0, so OnMenuCommand has to look at
// rowMenu before it compares the id.
constexpr int MENU_RESTORE_HIDDEN = 0;
constexpr int MENU_SAVE_AS_DEFAULT = 1;
constexpr int PLAIN_TEXT_SETTING = 103;

// Gives 0 for an object that is not a layout region, so several such objects count as being of one
// type.
int TypeOf(const CRegion* object)
{
    const auto* region = dynamic_cast<const CLayoutRegion*>(object);
    return region ? region->GetType() : 0;
}

} // namespace

// The order of this table is the order of the entries in the type list. ShowCommonType turns a
// code into a place in it and ChangeRegionType turns the place back into a code, so both depend on
// the list being filled from it unchanged.
const std::vector<CRegionPropertiesDialog::RegionType>& CRegionPropertiesDialog::GetRegionTypes()
{
    static const std::vector<RegionType> types = {
        {"Text region", CLayoutRegion::TYPE_TEXT},
        {"Image region", CLayoutRegion::TYPE_IMAGE},
        {"Line drawing region", CLayoutRegion::TYPE_LINEART},
        {"Graphic region", CLayoutRegion::TYPE_GRAPHIC},
        {"Table region", CLayoutRegion::TYPE_TABLE},
        {"Chart region", CLayoutRegion::TYPE_CHART},
        {"Separator region", CLayoutRegion::TYPE_SEPARATOR},
        {"Maths region", CLayoutRegion::TYPE_MATHS},
        {"Chem region", CLayoutRegion::TYPE_CHEM},
        {"Music region", CLayoutRegion::TYPE_MUSIC},
        {"Advert region", CLayoutRegion::TYPE_ADVERT},
        {"Noise region", CLayoutRegion::TYPE_NOISE},
        {"Unknown region", CLayoutRegion::TYPE_UNKNOWN},
    };
    return types;
}

CRegionPropertiesDialog::CRegionPropertiesDialog(CEditorHost& editor, CObjectDialogHost& host,
                                                 QWidget* parent)
    : CPropertiesWindow(true, editor, host, parent)
{
    setObjectName(QStringLiteral("regionProperties"));
    m_LimitBoxesAllowed = false;
    // The header has to exist before UpdateHeader, which does nothing without one. With no regions
    // yet it reads "No objects selected"; the attribute rows come with Init.
    CreateHeader();
    UpdateHeader();
    UpdateTitle();
    LayoutRows();
}

CRegionPropertiesDialog::~CRegionPropertiesDialog()
{
    // Takes this window off the regions' listener lists while m_Objects still names them. The
    // argument true leaves out the header update, which has no use in a window being destroyed.
    ClearRows(true);
    Detach();
}

// --- Following the document ---------------------------------------------------------------

void CRegionPropertiesDialog::Listen(CQuilloraDoc* document)
{
    m_Document = document;
    m_View = document ? document->GetView() : nullptr;
    // The view is reached through an interface, so a cast finds its QObject side, whose destroyed
    // signal leads to Forget. A view without that side gives null and no such notice.
    m_ViewObject = dynamic_cast<QObject*>(m_View);
    if (m_ViewObject)
        connect(m_ViewObject, &QObject::destroyed, this, &CRegionPropertiesDialog::Forget,
                Qt::UniqueConnection);
    m_SelectionView = dynamic_cast<CDocumentView*>(m_View);
    if (m_SelectionView)
        m_SelectionView->GetSelectionHandler().AddSelectionChangeListener(this);
    if (document) {
        document->AddLayoutListener(this);
        // Only remembered at this point; Init registers with the history when it builds the rows.
        m_History = document->GetOperationHistory();
    }
}

// Removes the registrations first and clears the pointers last, because the removals go through
// them. A second call finds null everywhere and does nothing.
void CRegionPropertiesDialog::Detach()
{
    if (m_SelectionView)
        m_SelectionView->GetSelectionHandler().RemoveSelectionChangeListener(this);
    if (m_Document && m_ViewObject) {
        m_Document->RemoveLayoutListener(this);
        if (m_History)
            m_History->RemoveListener(this);
    }
    // The view left may close later, while another document's is followed.
    if (m_ViewObject)
        disconnect(m_ViewObject, &QObject::destroyed, this, &CRegionPropertiesDialog::Forget);
    m_ViewObject = nullptr;
    m_SelectionView = nullptr;
    m_Document = nullptr;
    m_View = nullptr;
    m_History = nullptr;
}

// The view went, and its document with it: nothing of them may be touched any more.
void CRegionPropertiesDialog::Forget()
{
    ClearRows(false);
    // Unlike Detach, this drops the pointers without going through them to remove listeners.
    m_SelectionView = nullptr;
    m_Document = nullptr;
    m_View = nullptr;
    m_History = nullptr;
    // Comes after m_Document is cleared, so that the title no longer names the page.
    UpdateTitle();
}

// Brings the window into line with the document's selection; a null document leaves it with no
// regions. The rows are rebuilt only when the header is missing or the document, the selection or
// the need for a type row has changed. Otherwise they stay as they are, typed values included.
void CRegionPropertiesDialog::Init(CQuilloraDoc* document)
{
    Log(QStringLiteral("Init region properties dialogue"));
    QElapsedTimer elapsed;
    elapsed.start();

    // The layout is the worker's until the run ends; the window then is refreshed again.
    const bool running = document && document->IsAlgorithmRunning();
    if (running && document == m_Document)
        return;
    // Values typed for the followed page while it runs cannot be applied, nor be asked about: the
    // window stays with them and their page until the run has ended.
    if (document != m_Document && IsWaitingForTarget())
        return;
    CQuilloraView* view = document ? document->GetView() : nullptr;
    // Stays null without a view or a layout, or during a run. That counts as a difference only if
    // regions are still shown.
    std::unique_ptr<std::vector<CRegion*>> selected;
    if (view && document->GetDocumentLayout() && !running)
        selected = view->GetSelectedRegions();
    // The order counts too: with A, B shown and B, A selected, the form is built again, because
    // the first region is the one whose ID and type are read.
    const bool differs = !selected ? !m_Objects.empty() : *selected != m_Objects;
    // Asked while m_Document, m_Objects and the rows still belong to the old selection. After
    // Detach, ApplyEdits would find no document and write nothing.
    if (differs && HasChanges()
        && Prompts().ShowMessage({QStringLiteral("Apply Changes"), QStringLiteral("Apply changes?"),
                                  PromptButtons::YesNo, PromptIcon::Question})
               == PromptAnswer::Yes)
        ApplyEdits();

    const bool documentChanged = document != m_Document;
    if (documentChanged) {
        // Has to come before Listen, which overwrites the pointers Detach needs to take the
        // listeners off the old document.
        Detach();
        Listen(document);
    }
    // CloseForm takes this listener off. Listen is skipped when the same document is shown again,
    // so the registration is renewed here.
    if (m_SelectionView)
        m_SelectionView->GetSelectionHandler().AddSelectionChangeListener(this);
    if (auto* provider = m_Editor.GetValidatorProvider())
        m_Validator = dynamic_cast<CXmlValidator*>(provider->GetLatestValidator());
    // The form's rows follow the type row: a change of it rebuilds them.
    const bool typeRow = view && &view->GetDisplayMode() == &CDisplayMode::REGIONS;
    const bool typeRowChanged = typeRow != m_TypeRow;

    if (!HeaderExists() || documentChanged || differs || typeRowChanged) {
        // Read before ClearRows removes the controls. A negative result means that no row has the
        // focus, and the row remembered earlier is kept.
        if (const int focus = GetFocusRow(); focus >= 0)
            m_FocusRow = focus;
        ClearRows(false);
        // Set before BuildForm, since labels, controls and values all consult it to decide whether
        // row 1 is the type.
        m_TypeRow = typeRow;
        m_SomeHidden = false;
        CParameterMap* settings = m_Editor.GetUserSettings();
        for (CRegion* object : selected ? *selected : std::vector<CRegion*>()) {
            {
                // RegionDeleted may search and empty the list on a worker thread. The lock covers
                // the entry and its listener together, so the worker sees both or neither.
                std::lock_guard<std::mutex> guard(m_ObjectsLock);
                m_Objects.push_back(object);
                object->AddListener(this);
            }
            CParameterMap* attributes = object->GetParameters();
            // Only what the user hid counts: some attributes (confidences) are never shown.
            bool hidden = false;
            for (int i = 0; settings && i < attributes->GetSize(); ++i) {
                CParameter* attribute = attributes->Get(i);
                CParameter* setting = settings->GetParamForId(attribute->GetId());
                if (!setting || attribute->GetId() <= 0)
                    continue;
                // Visibility is kept in the user settings and copied to the attribute at each
                // fill, so hiding a property for one region also hides it for others with the same
                // attribute id. When restoring, the setting is made visible first and the
                // attribute then copies that.
                if (m_RestoreHidden)
                    setting->SetVisible(true);
                attribute->SetVisible(setting->IsVisible());
                hidden = hidden || !setting->IsVisible();
            }
            AddParameters(attributes);
            m_SomeHidden = hidden;
        }
        // Good for one fill only; otherwise each later fill would bring back what the user hides
        // next.
        m_RestoreHidden = false;
        if (!selected)
            CreateHeader();
        if (m_History)
            m_History->AddListener(this);
        BuildForm();
    }
    m_RestoreFocus = false;
    Log(QStringLiteral("  Finished init (%1)").arg(elapsed.elapsed()));
}

// False when no document is followed. Methods that write to the regions or reread a single row
// test this first, as the layout is the worker's during a run.
bool CRegionPropertiesDialog::IsRunning() const
{
    return m_Document && m_Document->IsAlgorithmRunning();
}

// Empties the form and the list of regions and stops listening to them, so they must still exist.
// The caller must not hold m_ObjectsLock: the mutex is not recursive, and taking it twice on one
// thread would hang. A following Init with a selection sees a difference from the empty list and
// builds the form anew.
void CRegionPropertiesDialog::ClearRows(bool all)
{
    CPropertiesGrid::ClearRows(all);
    std::lock_guard<std::mutex> guard(m_ObjectsLock);
    for (CRegion* object : m_Objects)
        object->RemoveListener(this);
    m_Objects.clear();
    if (!all)
        UpdateHeader();
}

bool CRegionPropertiesDialog::CloseForm()
{
    // Taken off first so that a change of selection while the form closes does not fill it again.
    // If closing is refused, the listener goes back on; if it succeeds, the next Init adds it.
    if (m_SelectionView)
        m_SelectionView->GetSelectionHandler().RemoveSelectionChangeListener(this);
    if (CPropertiesGrid::CloseForm())
        return true;
    if (m_SelectionView)
        m_SelectionView->GetSelectionHandler().AddSelectionChangeListener(this);
    return false;
}

void CRegionPropertiesDialog::OnCancel()
{
    // From here on ApplyEdits has no document and returns false, so what was typed cannot reach
    // the regions while the window is cancelled.
    Detach();
    CPropertiesGrid::OnCancel();
}

void CRegionPropertiesDialog::hideEvent(QHideEvent* event)
{
    CPropertiesGrid::hideEvent(event);
    m_Editor.UpdateCommands();
}

// --- Listeners ----------------------------------------------------------------------------

void CRegionPropertiesDialog::RegionDeleted(CRegion* region)
{
    if (QThread::currentThread() == thread()) {
        if (std::find(m_Objects.begin(), m_Objects.end(), region) != m_Objects.end()) {
            // Typed values are saved only when a run removed the region. They are read from the
            // rows, so this must precede ClearRows, which empties the whole form even if only one
            // of several regions went.
            if (IsRunning())
                KeepValuesOfDeletedObjects();
            ClearRows(false);
        }
        return;
    }
    // An algorithm's worker: the objects are the worker's now, the widgets the GUI thread's.
    std::lock_guard<std::mutex> guard(m_ObjectsLock);
    if (std::find(m_Objects.begin(), m_Objects.end(), region) == m_Objects.end())
        return;
    // Done at once on the worker, because the regions may be gone by the time the queued call
    // runs. That call then finds m_Objects empty and clears only the widgets, which belong to the
    // GUI thread.
    for (CRegion* object : m_Objects)
        object->RemoveListener(this);
    m_Objects.clear();
    QMetaObject::invokeMethod(
        this,
        [this] {
            KeepValuesOfDeletedObjects();
            ClearRows(false);
        },
        Qt::QueuedConnection);
}

void CRegionPropertiesDialog::KeepValuesOfDeletedObjects()
{
    // Collected at once, as the callers clear the rows right afterwards; the queued call carries
    // its own copy. With no edited row, nothing is shown and the clipboard keeps its content.
    const QStringList values = DescribeEditedRows();
    if (values.isEmpty())
        return;
    // Told once the removal is over: no box may wait inside it.
    QMetaObject::invokeMethod(
        this,
        [this, text = values.join(QLatin1Char('\n'))] {
            QGuiApplication::clipboard()->setText(text);
            Prompts().ShowMessage(
                {QStringLiteral("Values Not Applied"),
                 QStringLiteral("The object for which these values were typed was removed by a "
                                "run, so they were not applied. They are on the clipboard:\n\n")
                     + text,
                 PromptButtons::Ok, PromptIcon::Warning});
        },
        Qt::QueuedConnection);
}

// Ignores the handler, since Init reads the selection from the view itself. The document is the
// same, so open edits are asked about only if the selection really differs.
void CRegionPropertiesDialog::SelectionChanged(CSelectionHandler*)
{
    // A hidden window is filled again when it is shown.
    if (isVisible())
        Init(m_Document);
}

// Reacts only to text changes of the followed document's own history, and only while regions are
// shown.
void CRegionPropertiesDialog::UndoRedoPerformed(COperation* operation)
{
    if (!dynamic_cast<CModifyTextOperation*>(operation) || operation->GetHistory() != m_History
        || m_Objects.empty())
        return;
    // The texts show what the undo gave back; what the user typed into a row and has not
    // applied yet stays, or the edit would be lost without a question.
    bool edited = false;
    for (int i = 0; i < GetParameterRowCount(); ++i) {
        if (IsRowEdited(i))
            edited = true;
        else
            SetRowValue(i);
    }
    // Worked out anew from the rows: if only row 1 of three was edited, the other two are reread
    // and the title keeps its star; if none was, the star goes.
    m_Modified = edited;
    UpdateTitle();
}

void CRegionPropertiesDialog::DocumentLayoutDeleted(CDocumentLayout*)
{
    // Clears the rows while the regions can still be reached. After Detach no document is
    // followed, so an Init with the same document counts as a change and registers everything
    // again.
    ClearRows(false);
    Detach();
    setWindowTitle(QStringLiteral("Region Properties"));
}

// --- The form -----------------------------------------------------------------------------

void CRegionPropertiesDialog::CreateLabels()
{
    if (m_Objects.empty())
        return;
    // The order has to match CreateValueControls: ID in row 0, then the type if shown, then the
    // attributes. The first attribute is thus in row 2 with a type row and in row 1 without.
    AddLabelRow(QStringLiteral("ID"), QString());
    if (m_TypeRow)
        AddLabelRow(QStringLiteral("Region type"), QString());
    for (int i = 0; i < GetParameterRowCount(); ++i) {
        const CParameter* first = GetFirstParameter(i);
        const CUniString* title = CRegion::GetAttributeTitle(GetRowSchemaType(i), first->GetName());
        // An attribute with no known title for this schema type still gets its row, with an empty
        // label, so that labels and controls stay paired.
        AddLabelRow(title ? QString(*title) : QString(), first->GetDescription());
    }
}

void CRegionPropertiesDialog::CreateValueControls()
{
    if (m_Objects.empty())
        return;
    auto* id = new QLineEdit;
    id->setReadOnly(true);
    SetRowControl(0, id);
    if (m_TypeRow) {
        auto* types = new QComboBox;
        // With several regions the list starts with an extra entry for differing types, which
        // moves each type down by one. ShowCommonType and ChangeRegionType allow for the same
        // shift.
        if (IsMultiSelection())
            types->addItem(QLatin1String(DIFFERING));
        for (const RegionType& type : GetRegionTypes())
            types->addItem(QLatin1String(type.caption));
        SetRowControl(TYPE_ROW, types);
    }
    for (int i = 0; i < GetParameterRowCount(); ++i) {
        if (QWidget* control = CreateRowControl(i)) {
            // A row can be edited only if every selected region has the attribute: with three
            // selected and two having it, the control is disabled.
            control->setEnabled(GetRowParameters(i).size() == m_Objects.size());
            control->setToolTip(GetFirstParameter(i)->GetDescription());
        }
    }
    // The new form may be shorter than the last one: a remembered row 9 in a form of 6 rows falls
    // back to row 1, the one after the read-only ID.
    if (m_RestoreFocus)
        FocusRow(m_FocusRow < GetRowCount() ? m_FocusRow : 1);
}

void CRegionPropertiesDialog::UpdateValues()
{
    if (!m_Document)
        return;
    UpdateTitle();
    UpdateHeader();
    UpdateHiddenNote();
    ShowDialogMenuButton(true);
    // Stepping to a neighbour starts from one region, so it is offered neither for several regions
    // nor for a region whose parent is temporary.
    const bool nextAllowed =
        m_Objects.size() == 1
        && !(m_Objects.front()->GetParent() && m_Objects.front()->GetParent()->IsTemporary());
    GetGenericButton1()->setEnabled(nextAllowed);
    if (m_Objects.empty())
        return;
    if (auto* id = qobject_cast<QLineEdit*>(GetValueControl(0)))
        id->setText(IsMultiSelection() ? QString::fromLatin1(DIFFERING)
                                       : QString(m_Objects.front()->GetId()));
    if (m_TypeRow)
        ShowCommonType();
    CParameterMap* settings = m_Editor.GetUserSettings();
    const auto* plainTextSetting =
        settings ? dynamic_cast<CBoolParameter*>(settings->GetParamForId(PLAIN_TEXT_SETTING))
                 : nullptr;
    // A missing setting, or one that is not a boolean, counts as off and leaves the plain text
    // read-only.
    const bool plainTextEditable = plainTextSetting && plainTextSetting->GetValue();
    for (int i = 0; i < GetParameterRowCount(); ++i) {
        if (GetFirstParameter(i)->GetName() == QLatin1String("PlainText"))
            SetRowReadOnly(i, !plainTextEditable);
        SetRowValue(i);
    }
}

// Needs at least one region in m_Objects; both callers check that. A type common to all is shown
// at its place in the table: "Table region" is entry 4 for one region and entry 5 for several.
// Differing types disable the list and show its first entry.
void CRegionPropertiesDialog::ShowCommonType()
{
    auto* list = qobject_cast<QComboBox*>(GetValueControl(TYPE_ROW));
    if (!list)
        return;
    const int type = TypeOf(m_Objects.front());
    bool same = true;
    for (const CRegion* object : m_Objects)
        same = same && TypeOf(object) == type;
    int index = -1;
    const std::vector<RegionType>& types = GetRegionTypes();
    for (std::size_t i = 0; i < types.size(); ++i)
        if (types[i].code == type)
            index = static_cast<int>(i);
    // Setting the index from code must not be taken for a choice by the user, which would queue
    // ChangeRegionType.
    const QSignalBlocker quiet(list);
    list->setEnabled(same);
    list->setCurrentIndex(same && index >= 0 ? index + (IsMultiSelection() ? 1 : 0) : 0);
}

void CRegionPropertiesDialog::UpdateHeader()
{
    // ClearRows also calls this, possibly before a header has been made.
    if (!HeaderExists())
        return;
    if (m_Objects.empty())
        SetHeaderTitle(QStringLiteral("No objects selected"));
    else if (IsMultiSelection())
        SetHeaderTitle(QStringLiteral("Multiple Objects"));
    else
        SetHeaderTitle(m_Objects.front()->GetParameters()->GetName());
}

void CRegionPropertiesDialog::UpdateHiddenNote()
{
    SetHeaderNote(m_SomeHidden ? QStringLiteral("Some properties are hidden") : QString());
}

// A page titled "Page 7" with open edits gives "Properties for Page 7*".
void CRegionPropertiesDialog::UpdateTitle()
{
    QString title = QStringLiteral("Properties");
    if (m_Document)
        title += QStringLiteral(" for ") + m_Document->GetTitle();
    if (m_Modified)
        title += QLatin1Char('*');
    setWindowTitle(title);
}

QString CRegionPropertiesDialog::GetGenericButton1Tooltip() const
{
    return QStringLiteral("Apply current settings and go to the next region [Page Down]");
}

QString CRegionPropertiesDialog::GetGenericButton2Tooltip() const
{
    return QStringLiteral("Apply current settings and go to the previous region [Page Up]");
}

// Rereads one attribute without building the form again. An attribute that has no row, or a run in
// progress, makes it do nothing.
void CRegionPropertiesDialog::RefreshParameterRow(int attributeId)
{
    const int row = FindParameterRow(attributeId);
    if (row >= 0 && m_Document && !m_Objects.empty() && !IsRunning())
        SetRowValue(row);
}

// --- Applying -----------------------------------------------------------------------------

bool CRegionPropertiesDialog::ApplyEdits()
{
    // False means that nothing was written; GoTo then stays on the region so that the values can
    // be corrected.
    if (!m_Document || IsRunning() || !CheckValues())
        return false;
    SmartPtr<COperation> operation;
    if (m_History)
        operation = m_History->CreateGenericOperation(CUniString("Modify properties"));
    {
        // Held only while the values are written. The braces release it before the view and the
        // text dialog are told to update.
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(m_Document));
        WriteValues();
    }
    if (m_History)
        m_History->AddOperation(operation);
    m_Document->SetModifiedFlag(true);
    if (m_View)
        m_View->Invalidate();
    m_Editor.UpdateTextDialog(false);
    return true;
}

void CRegionPropertiesDialog::OnListSelectionChanged(int row)
{
    // A choice of type takes effect at once and does not mark the form as modified; a choice in
    // another list waits as an edit until it is applied.
    if (m_TypeRow && row == TYPE_ROW) {
        // The change rebuilds the form, the type list with it: it runs once the list has
        // returned from the signal that reports the choice.
        QMetaObject::invokeMethod(this, &CRegionPropertiesDialog::ChangeRegionType,
                                  Qt::QueuedConnection);
        return;
    }
    m_Modified = true;
    UpdateTitle();
}

void CRegionPropertiesDialog::ChangeRegionType()
{
    // This runs from the event queue, so the list, the regions or the document may have gone, or a
    // run may have begun, since the choice was made.
    auto* list = qobject_cast<QComboBox*>(GetValueControl(TYPE_ROW));
    if (!list || m_Objects.empty() || !m_Document || IsRunning())
        return;
    // With several regions, entry 5 becomes 4, "Table region", while the entry for differing types
    // becomes -1 and is refused below. Comparing with the first region is enough, as the list is
    // enabled only when all types agree.
    const int index = list->currentIndex() - (IsMultiSelection() ? 1 : 0);
    const std::vector<RegionType>& types = GetRegionTypes();
    if (index < 0 || index >= static_cast<int>(types.size())
        || types[static_cast<std::size_t>(index)].code == TypeOf(m_Objects.front())) {
        ShowCommonType();
        return;
    }
    const int code = types[static_cast<std::size_t>(index)].code;
    if (m_History)
        m_History->AddOperation(
            m_History->CreateGenericOperation(CUniString("Change of region type")));
    // A copy, because ClearRows empties m_Objects before the types are changed.
    const std::vector<CRegion*> objects = m_Objects;
    // The region infos go; so do the rows that show their attributes.
    ClearRows(false);
    {
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(m_Document));
        for (CRegion* object : objects)
            if (auto* region = dynamic_cast<CLayoutRegion*>(object))
                region->SetType(code, true);
    }
    // The form stays empty until this fires. By then the window may follow no document, hence the
    // test; if the window is destroyed first, the timer's call is dropped with it.
    QTimer::singleShot(100, this, [this] {
        if (m_Document)
            Init(m_Document);
    });
    m_Document->SetModifiedFlag(true);
    // The regions window names each region by its type and hears of no change of type.
    m_Editor.RefillRegionsDialog(m_Document);
    if (m_View)
        m_View->Invalidate();
}

void CRegionPropertiesDialog::GoTo(bool previous)
{
    // Open edits are applied before moving on. If they cannot be, the selection stays where it is.
    if (CPropertiesGrid::HasChanges() && !ApplyEdits())
        return;
    if (m_Objects.empty() || !m_Document || !m_View || IsRunning())
        return;
    CRegion* object = m_Objects.front();
    CRegion* found = nullptr;
    // A document view moves the selection itself. For other views the neighbour is looked up in
    // the layout on the current layer, and the old region is deselected before the new one is
    // selected.
    if (m_SelectionView) {
        found = m_SelectionView->SelectNextOrPreviousObject(object, previous);
    } else if (CDocumentLayout* layout = m_Document->GetDocumentLayout()) {
        found = previous ? layout->GetPreviousRegion(object, m_View->GetCurrentLayer(), true)
                         : layout->GetNextRegion(object, m_View->GetCurrentLayer(), true);
        if (found) {
            m_View->SetObjectSelected(object, false);
            m_View->SetObjectSelected(found, true);
        }
    }
    // At the end of the sequence the form stays on the same region, with its edits already
    // applied.
    if (!found)
        return;
    m_RestoreFocus = true;
    Init(m_Document);
    m_Editor.UpdateTextDialog(false);
    m_Editor.UpdateReadingOrderDialog(false);
}

// --- Menus --------------------------------------------------------------------------------

std::vector<CPropertiesGrid::MenuItem> CRegionPropertiesDialog::GetMenuItems(bool rowMenu, int)
{
    if (rowMenu)
        return {{QStringLiteral("Hide"), 0}};
    std::vector<MenuItem> items;
    if (m_SomeHidden)
        items.push_back({QStringLiteral("Restore hidden properties"), MENU_RESTORE_HIDDEN});
    items.push_back({QStringLiteral("Save current properties as default"), MENU_SAVE_AS_DEFAULT});
    return items;
}

void CRegionPropertiesDialog::OnMenuCommand(bool rowMenu, int item, int parameterRow)
{
    CParameterMap* settings = m_Editor.GetUserSettings();
    if (!settings || IsRunning())
        return;
    // Hiding and restoring build the form again: an edit still open is asked about first.
    if ((rowMenu || item == MENU_RESTORE_HIDDEN) && !QueryApply())
        return;
    if (rowMenu) {
        if (parameterRow < 0 || parameterRow >= GetParameterRowCount())
            return;
        // An attribute without a positive id has no setting to hold its visibility, so it cannot
        // be hidden and the form is merely built again.
        const int id = GetFirstParameter(parameterRow)->GetId();
        if (CParameter* setting = id > 0 ? settings->GetParamForId(id) : nullptr)
            setting->SetVisible(false);
        // Emptying m_Objects makes Init see a changed selection. Without this it would find
        // nothing different and leave the hidden row in place.
        ClearRows(false);
        Init(m_Document);
    } else if (item == MENU_RESTORE_HIDDEN) {
        ClearRows(false);
        // Has to be set before Init, which makes the settings visible again and clears the flag.
        m_RestoreHidden = true;
        Init(m_Document);
    } else if (item == MENU_SAVE_AS_DEFAULT && m_Document) {
        // The defaults are copied from the attributes, not from the controls, so typed values must
        // be written to the regions first.
        if (CPropertiesGrid::HasChanges())
            ApplyEdits();
        for (int i = 0; i < GetParameterRowCount(); ++i) {
            const CParameter* value = GetFirstParameter(i);
            if (CParameter* setting = settings->GetParamForId(value->GetId());
                setting && value->GetId() > 0) {
                setting->SetValue(value);
                // Copied along with the value, so that an attribute which is not set gives a
                // default which is not set either.
                setting->SetSet(value->IsSet());
            }
        }
    }
}

} // namespace Ostrel

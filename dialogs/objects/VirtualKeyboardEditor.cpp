// CVirtualKeyboardEditor: layouts, key panels and key commands of the keyboard editor.

#include "dialogs/objects/VirtualKeyboardEditor.h"

#include "dialogs/objects/CharacterCode.h"
#include "dialogs/objects/KeyboardLayoutStore.h"
#include "dialogs/objects/PictureBox.h"
#include "dialogs/objects/PlainButton.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "platform/gui/FontCache.h"
#include "platform/gui/PromptService.h"

#include <QDesktopServices>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QUrl>

#include <chrono>
#include <vector>

namespace Ostrel {

namespace {

// Distance in pixels from one key button to the next, across and down; one scroll step also moves
// a panel by this much.
constexpr int KEY_PITCH = 33;
// A key's id is the number behind its hex code: 63 is 3F, the value OnNewKey gives a fresh key.
// OnApply keeps the two in step.
constexpr int NEW_KEY_ID = 63;
const QString EDITOR_CAPTION = QStringLiteral("Virtual Keyboard Layouts");

QToolButton* MakeArrow(QWidget* parent, const char* name, QStyle::StandardPixmap pixmap,
                       const QString& tip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(parent->style()->standardIcon(pixmap));
    button->setToolTip(tip);
    return button;
}

// Takes a snapshot of the key pointers in their present order, so MoveVertically can address keys
// by position while it changes their sort indexes. The map still owns the keys.
std::vector<CParameter*> Keys(const CParameterMap& map)
{
    std::vector<CParameter*> keys;
    for (int i = 0; i < map.GetSize(); ++i)
        keys.push_back(map.Get(i));
    return keys;
}

} // namespace

// Builds the controls, connects them, fills the list from the store and then selects the starting
// layout. Edits go straight into the store's layouts; closing the dialog only decides whether they
// are written out.
CVirtualKeyboardEditor::CVirtualKeyboardEditor(CKeyboardLayoutStore& store, CParameterMap* layout,
                                               CKeyboardEditorEnvironment environment,
                                               QWidget* parent)
    : QDialog(parent),
      m_Store(store),
      m_Environment(std::move(environment)),
      m_Available(new CParameterMap),
      m_KeyFont(CFontCache::GetFont(CUniString(CFontCache::UI_FACE), -17, false))
{
    setObjectName(QStringLiteral("virtualKeyboardEditor"));
    setWindowTitle(EDITOR_CAPTION);
    m_Available->SetSorted(true);

    m_List = new QListWidget(this);
    m_List->setObjectName(QStringLiteral("layouts"));
    m_Name = new QLineEdit(this);
    m_Name->setObjectName(QStringLiteral("name"));
    m_Name->setToolTip(QStringLiteral("Name of keyboard layout"));
    m_New =
        MakePlainButton(this, "new", QStringLiteral("New"), QStringLiteral("Create new layout"));
    m_Copy = MakePlainButton(this, "copy", QStringLiteral("Copy"),
                             QStringLiteral("Create a copy of the selected layout"));
    m_Delete = MakePlainButton(this, "delete", QStringLiteral("Delete"),
                               QStringLiteral("Delete the selected layout"));
    m_SelectedPanel = new QGroupBox(QStringLiteral("Selected Keys"), this);
    m_SelectedPanel->setObjectName(QStringLiteral("selectedKeys"));
    m_SelectedScroll = new QScrollBar(Qt::Vertical, this);
    m_SelectedScroll->setObjectName(QStringLiteral("selectedScroll"));
    m_AvailablePanel = new QGroupBox(QStringLiteral("Available Keys"), this);
    m_AvailablePanel->setObjectName(QStringLiteral("availableKeys"));
    m_AvailableScroll = new QScrollBar(Qt::Vertical, this);
    m_AvailableScroll->setObjectName(QStringLiteral("availableScroll"));
    m_Add = MakePlainButton(this, "add", QStringLiteral("<"), QStringLiteral("Add key to layout"));
    m_AddAll = MakePlainButton(this, "addAll", QStringLiteral("<<"),
                               QStringLiteral("Add all keys to the layout"));
    m_Remove = MakePlainButton(this, "remove", QStringLiteral(">"),
                               QStringLiteral("Remove key from layout"));
    m_RemoveAll = MakePlainButton(this, "removeAll", QStringLiteral(">>"),
                                  QStringLiteral("Remove all keys from the layout"));
    m_Up = MakeArrow(this, "up", QStyle::SP_ArrowUp, QStringLiteral("Move key up"));
    m_Down = MakeArrow(this, "down", QStyle::SP_ArrowDown, QStringLiteral("Move key down"));
    m_Left = MakeArrow(this, "left", QStyle::SP_ArrowLeft, QStringLiteral("Move key left"));
    m_Right = MakeArrow(this, "right", QStyle::SP_ArrowRight, QStringLiteral("Move key right"));
    m_HexLabel = new QLabel(QStringLiteral("Hex code:"), this);
    m_Hex = new QLineEdit(this);
    m_Hex->setObjectName(QStringLiteral("hexCode"));
    m_DescriptionLabel = new QLabel(QStringLiteral("Description:"), this);
    m_Description = new QLineEdit(this);
    m_Description->setObjectName(QStringLiteral("description"));
    m_Apply = MakePlainButton(this, "apply", QStringLiteral("Apply"));
    m_NewKey = MakePlainButton(this, "newKey", QStringLiteral("New key"));
    m_ShowMyLayouts = new QLabel(QStringLiteral("<a href=\"#\">Show my layouts</a>"), this);
    m_ShowMyLayouts->setObjectName(QStringLiteral("showMyLayouts"));
    m_ShowMyLayouts->setToolTip(QStringLiteral("Open folder with private profiles"));
    m_SaveAndClose = MakePlainButton(this, "saveAndClose", QStringLiteral("Save and close"));
    m_Close = MakePlainButton(this, "close", QStringLiteral("Close"));
    // Apply and New key show in developer mode alone; OnApply and OnNewKey test the mode again
    // themselves.
    m_Apply->setVisible(m_Environment.developerMode);
    m_NewKey->setVisible(m_Environment.developerMode);

    // Each scroll bar lays out both panels again, since a key button belongs to the dialog and not
    // to one panel.
    for (QScrollBar* scroll : {m_SelectedScroll, m_AvailableScroll}) {
        scroll->setPageStep(3);
        connect(scroll, &QScrollBar::valueChanged, this, [this, scroll] { ScrollPanel(scroll); });
    }
    connect(m_List, &QListWidget::currentRowChanged, this,
            &CVirtualKeyboardEditor::OnLayoutSelected);
    connect(m_List, &QListWidget::itemDoubleClicked, this, &CVirtualKeyboardEditor::OnSaveAndClose);
    // textEdited fires for typing only, so the setText calls made while a layout or key is being
    // selected do not count as a rename or a new description.
    connect(m_Name, &QLineEdit::textEdited, this, &CVirtualKeyboardEditor::OnRename);
    connect(m_Description, &QLineEdit::textEdited, this, &CVirtualKeyboardEditor::OnDescription);
    connect(m_New, &QAbstractButton::clicked, this, &CVirtualKeyboardEditor::OnNew);
    connect(m_Copy, &QAbstractButton::clicked, this, &CVirtualKeyboardEditor::OnCopy);
    connect(m_Delete, &QAbstractButton::clicked, this, &CVirtualKeyboardEditor::OnDelete);
    connect(m_Add, &QAbstractButton::clicked, this, &CVirtualKeyboardEditor::OnAdd);
    connect(m_AddAll, &QAbstractButton::clicked, this, &CVirtualKeyboardEditor::OnAddAll);
    connect(m_Remove, &QAbstractButton::clicked, this, &CVirtualKeyboardEditor::OnRemove);
    connect(m_RemoveAll, &QAbstractButton::clicked, this, &CVirtualKeyboardEditor::OnRemoveAll);
    connect(m_Up, &QAbstractButton::clicked, this, [this] { MoveVertically(true); });
    connect(m_Down, &QAbstractButton::clicked, this, [this] { MoveVertically(false); });
    connect(m_Left, &QAbstractButton::clicked, this, [this] { MoveSideways(true); });
    connect(m_Right, &QAbstractButton::clicked, this, [this] { MoveSideways(false); });
    connect(m_Apply, &QAbstractButton::clicked, this, &CVirtualKeyboardEditor::OnApply);
    connect(m_NewKey, &QAbstractButton::clicked, this, &CVirtualKeyboardEditor::OnNewKey);
    connect(m_ShowMyLayouts, &QLabel::linkActivated, this, [this] {
        const QString folder = m_Store.GetUserLayoutFolder();
        if (m_Environment.openFolder)
            m_Environment.openFolder(folder);
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    });
    connect(m_SaveAndClose, &QAbstractButton::clicked, this,
            &CVirtualKeyboardEditor::OnSaveAndClose);
    // reject is virtual, so this reaches the override below, which asks about unsaved layouts
    // first.
    connect(m_Close, &QAbstractButton::clicked, this, &QDialog::reject);
    // The arrow keys move the selected key whichever control has the focus.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    resize(800, 540);
    setMinimumSize(640, 420);
    // List rows and store indexes run in parallel: row n shows layout n. LayoutIndex, OnRename and
    // OnDelete rely on it. Row 0 is always labelled Default, whatever name that layout carries.
    for (int i = 0; i < m_Store.GetLayoutCount(); ++i)
        m_List->addItem(i == 0 ? QStringLiteral("Default")
                               : QString(m_Store.GetLayout(i)->GetName()));
    // Makes the buttons for the default keys up front, in the default layout's order, which also
    // fixes their object names.
    if (CParameterMap* defaults = m_Store.GetLayout(0))
        for (int i = 0; i < defaults->GetSize(); ++i)
            KeyButtonFor(defaults->Get(i)->GetId());
    for (QAbstractButton* button : {m_Delete, m_Add, m_AddAll, m_Remove, m_RemoveAll})
        button->setEnabled(false);
    UpdateKeyFields();
    // Without the default layout a new layout would take its place: nothing can be made.
    m_New->setEnabled(m_Store.GetLayout(0) != nullptr);
    m_Copy->setEnabled(m_Store.GetLayout(0) != nullptr);
    // A negative index, for a layout the store does not find, opens the first row instead.
    const int first = m_Store.IndexOf(layout);
    m_List->setCurrentRow(first >= 0 ? first : 0);
    OnLayoutSelected();
}

// Only the map of available keys needs deleting by hand; the controls and key buttons are children
// of the dialog and go with it.
CVirtualKeyboardEditor::~CVirtualKeyboardEditor()
{
    // The available keys are copies of the default layout's, owned here.
    m_Available->DeleteAll();
    delete m_Available;
}

// Time in milliseconds for telling a double click. A clock supplied by the environment must use
// the same unit; otherwise the steady clock serves, which does not jump when the system time is
// changed. Only differences between two readings matter.
std::int64_t CVirtualKeyboardEditor::Now() const
{
    if (m_Environment.clock)
        return m_Environment.clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Also true when no layout is selected, so a command that has passed this test may use m_Layout
// without checking it. Developer mode opens the static layouts for editing.
bool CVirtualKeyboardEditor::IsLocked() const
{
    return !m_Layout || (CKeyboardLayoutStore::IsStatic(*m_Layout) && !m_Environment.developerMode);
}

// The result serves both as store index and as list row.
int CVirtualKeyboardEditor::LayoutIndex() const
{
    return m_Store.IndexOf(m_Layout);
}

CPictureBox* CVirtualKeyboardEditor::GetKeyButton(int keyId) const
{
    const auto found = m_KeyButtons.find(keyId);
    return found == m_KeyButtons.end() ? nullptr : found->second;
}

// Returns the one button for this key id, making it hidden on first use. Both panels and all
// layouts share it, so an id must not be in both panels at once, and a selection stays with the id
// when its key changes panel.
CPictureBox* CVirtualKeyboardEditor::KeyButtonFor(int keyId)
{
    if (CPictureBox* button = GetKeyButton(keyId))
        return button;
    auto* button = new CPictureBox(nullptr, m_KeyFont, this);
    // The name counts buttons in order of creation (key20000, key20001 and so on) and does not
    // contain the key id.
    button->setObjectName(QStringLiteral("key%1").arg(20000 + m_KeyButtons.size()));
    button->hide();
    connect(button, &QAbstractButton::clicked, this, [this, button] { OnKeyClicked(button); });
    m_KeyButtons[keyId] = button;
    return button;
}

// Switches the whole dialog to the layout of the current row. The available keys are rebuilt
// first, because the fields and panels are filled from them and from m_Layout. With no current
// row, the layout edited so far stays in place.
void CVirtualKeyboardEditor::OnLayoutSelected()
{
    const int row = m_List->currentRow();
    if (row < 0 || !m_Store.GetLayout(row))
        return;
    m_Layout = m_Store.GetLayout(row);
    RebuildAvailable();
    // Buttons are shared between layouts, so a selection left over would pick the key with the
    // same id in the new layout.
    for (const auto& [id, button] : m_KeyButtons)
        button->SetSelected(false);
    for (QScrollBar* scroll : {m_SelectedScroll, m_AvailableScroll}) {
        // Without the block, each reset could lay out the panels through ScrollPanel; one pass
        // below covers both.
        scroll->blockSignals(true);
        scroll->setValue(0);
        scroll->blockSignals(false);
    }
    UpdateKeyFields();
    LayOutPanels();
    // The text comes from the list, so the first layout reads Default here too.
    m_Name->setText(m_List->item(row)->text());
    m_Name->setReadOnly(m_Store.IsShipped(row));
    const bool locked = IsLocked();
    // The default layout and the shipped ones are never deleted.
    m_Delete->setEnabled(!locked && !m_Store.IsShipped(row));
    for (QAbstractButton* button : {m_Add, m_AddAll, m_Remove, m_RemoveAll})
        button->setEnabled(!locked);
    update();
}

// Fills the right-hand panel with the default layout's keys that the current layout lacks,
// compared by id. If the default layout holds ids 65, 66 and 67 and the current one 66, copies of
// 65 and 67 become available. With the default layout itself selected, nothing is left over. Needs
// m_Layout set.
void CVirtualKeyboardEditor::RebuildAvailable()
{
    // The key buttons were last given these keys, so callers lay out the panels afterwards to hand
    // them the new ones.
    m_Available->DeleteAll();
    const CParameterMap* defaults = m_Store.GetLayout(0);
    if (!defaults)
        return;
    for (int i = 0; i < defaults->GetSize(); ++i) {
        const CParameter* key = defaults->Get(i);
        // A clone, because the key may later move into another layout, while the default layout
        // keeps its own.
        if (!m_Layout->GetParamForId(key->GetId()))
            m_Available->Add(key->Clone());
    }
    m_Available->Sort();
}

void CVirtualKeyboardEditor::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int w = width();
    const int h = height();
    // The fixed parts are 200 up to the first panel, 70 for the column of buttons with its gaps,
    // and 10 at the right edge; both panels share the rest. At 800 by 540 each is 260 wide and 410
    // high, the button column starts at 470 and the second panel at 530, ending at 790.
    const int panelWidth = (w - 200 - 70 - 10) / 2;
    const int panelHeight = h - 130;
    m_List->setGeometry(10, 10, 170, h - 170);
    m_Name->setGeometry(10, h - 152, 170, 24);
    m_New->setGeometry(10, h - 122, 54, 26);
    m_Copy->setGeometry(68, h - 122, 54, 26);
    m_Delete->setGeometry(126, h - 122, 54, 26);
    m_SelectedPanel->setGeometry(200, 10, panelWidth, panelHeight);
    m_SelectedScroll->setGeometry(200 + panelWidth - 22, 32, 15, panelHeight - 32);
    const int middle = 200 + panelWidth + 10;
    int y = 60;
    for (QAbstractButton* button : {m_Add, m_AddAll, m_Remove, m_RemoveAll}) {
        button->setGeometry(middle, y, 50, 26);
        y += 32;
    }
    y += 20;
    m_Up->setGeometry(middle + 13, y, 24, 24);
    m_Left->setGeometry(middle, y + 26, 24, 24);
    m_Right->setGeometry(middle + 26, y + 26, 24, 24);
    m_Down->setGeometry(middle + 13, y + 52, 24, 24);
    m_AvailablePanel->setGeometry(middle + 60, 10, panelWidth, panelHeight);
    m_AvailableScroll->setGeometry(middle + 60 + panelWidth - 22, 32, 15, panelHeight - 32);
    const int fieldsY = h - 110;
    m_HexLabel->setGeometry(200, fieldsY, 70, 24);
    m_Hex->setGeometry(270, fieldsY, 70, 24);
    m_DescriptionLabel->setGeometry(350, fieldsY, 80, 24);
    m_Description->setGeometry(430, fieldsY, w - 430 - 190, 24);
    m_Apply->setGeometry(w - 180, fieldsY, 80, 26);
    m_NewKey->setGeometry(w - 92, fieldsY, 80, 26);
    m_ShowMyLayouts->setGeometry(10, h - 40, 170, 24);
    m_SaveAndClose->setGeometry(w - 232, h - 44, 120, 30);
    m_Close->setGeometry(w - 104, h - 44, 92, 30);
    // Comes last, because the keys are placed from the panel geometry set above.
    LayOutPanels();
}

// Shows the keys of both panels anew. Called after a change of layout, key order, scroll position
// or size; a resize before the first layout is selected does nothing.
void CVirtualKeyboardEditor::LayOutPanels()
{
    if (!m_Layout)
        return;
    // Buttons stay for keys of layouts selected before; only the keys laid out below show.
    for (const auto& [id, button] : m_KeyButtons)
        button->hide();
    LayOutPanel(m_SelectedPanel, m_Layout, m_SelectedScroll);
    LayOutPanel(m_AvailablePanel, m_Available, m_AvailableScroll);
}

// Places the keys row by row in the panel's area and then sets the scroll range from the number of
// rows. The buttons are children of the dialog, so positions are in dialog coordinates and the
// group box does not clip them.
void CVirtualKeyboardEditor::LayOutPanel(QGroupBox* panel, CParameterMap* keys, QScrollBar* scroll)
{
    const QRect box = panel->geometry();
    const int left = box.left() + 5;
    int x = left;
    // Scrolling shifts the start upwards by whole rows: at value 2 the first row begins 66 pixels
    // higher, and rows 0 and 1 are hidden below.
    int y = box.top() + 20 - KEY_PITCH * scroll->value();
    int row = 0;
    int inRow = 0;
    for (int i = 0; i < keys->GetSize(); ++i) {
        const CParameter* key = keys->Get(i);
        CPictureBox* button = KeyButtonFor(key->GetId());
        // The tooltip on the next line is read back from the button, so the key has to be set
        // first.
        button->SetKey(key);
        button->setToolTip(button->GetDescription() + QStringLiteral("\nU+") + button->GetValue());
        button->move(x, y);
        // Hides the rows scrolled out at the top and those that would run past the panel's lower
        // edge.
        button->setVisible(row >= scroll->value() && y <= box.bottom() - 45);
        // The group box is a sibling, so the button must be raised to lie above it.
        button->raise();
        x += KEY_PITCH;
        ++inRow;
        // The scroll bar takes the panel's right edge.
        if (x > box.right() - 45) {
            // Recorded when a row fills up, and used for the scroll range and by MoveVertically. A
            // panel with less than a full row leaves the earlier value; both panels have the same
            // width, so one value fits both. For a panel 260 wide starting at 200, keys begin at
            // 205 and the row ends after 7 keys, as 205 + 7 * 33 = 436 exceeds 414.
            m_KeysPerRow = inRow;
            inRow = 0;
            x = left;
            y += KEY_PITCH;
            ++row;
        }
    }
    // Counts full rows; max guards the division. With 7 keys per row, 70 keys give 10 rows and a
    // maximum of 5, while 41 keys give 5 rows, so the bar is disabled.
    const int rows = keys->GetSize() / std::max(1, m_KeysPerRow);
    const int maximum = rows >= 6 ? rows - 5 : 0;
    // A smaller range can change the value, and the signal would then start another layout from
    // inside this one.
    scroll->blockSignals(true);
    scroll->setRange(0, maximum);
    scroll->blockSignals(false);
    scroll->setEnabled(maximum > 0);
}

// Which bar moved does not matter, as both panels are laid out again.
void CVirtualKeyboardEditor::ScrollPanel(QScrollBar*)
{
    LayOutPanels();
    update();
}

// The first click selects a key and drops any other selection; a second click soon after moves the
// key to the other panel. Keeping a single button selected is what lets SelectedLayoutKey and
// SelectedAvailableKey stop at the first match.
void CVirtualKeyboardEditor::OnKeyClicked(CPictureBox* button)
{
    for (const auto& [id, other] : m_KeyButtons)
        if (other != button)
            other->SetSelected(false);
    const std::int64_t now = Now();
    if (!button->IsSelected()) {
        button->SetSelected(true);
        // The double click is timed from the click that selected the key: selected at 1000 and
        // clicked again at 1200, it moves if DOUBLE_CLICK_MS is at least 200.
        m_FirstClickTime = now;
    } else if (now - m_FirstClickTime <= DOUBLE_CLICK_MS) {
        // The button does not know its panel, so the available keys are searched for its id.
        if (m_Available->GetParamForId(button->GetKeyId()))
            OnAdd();
        else
            OnRemove();
    }
    UpdateKeyFields();
    update();
}

// The selection is kept in the buttons, so the key is found by checking the button of each key in
// the layout. Returns null if there is no layout or the selected key is in the other panel;
// position is then left unchanged.
CParameter* CVirtualKeyboardEditor::SelectedLayoutKey(int* position) const
{
    if (!m_Layout)
        return nullptr;
    for (int i = 0; i < m_Layout->GetSize(); ++i) {
        CParameter* key = m_Layout->Get(i);
        const CPictureBox* button = GetKeyButton(key->GetId());
        if (button && button->IsSelected()) {
            if (position)
                *position = i;
            return key;
        }
    }
    return nullptr;
}

CParameter* CVirtualKeyboardEditor::SelectedAvailableKey() const
{
    for (int i = 0; i < m_Available->GetSize(); ++i) {
        CParameter* key = m_Available->Get(i);
        const CPictureBox* button = GetKeyButton(key->GetId());
        if (button && button->IsSelected())
            return key;
    }
    return nullptr;
}

// Shows the selected key of the layout and enables the controls that act on it. A key selected
// among the available ones leaves the fields empty. Callers run it after anything that changes the
// selection or moves a key between panels.
void CVirtualKeyboardEditor::UpdateKeyFields()
{
    const CParameter* key = SelectedLayoutKey();
    // The cast gives null for no key as well as for a key of another type; the latter still shows
    // its description, with an empty hex field.
    const auto* text = dynamic_cast<const CStringParameter*>(key);
    m_Hex->setText(text ? QString(text->GetValue()) : QString());
    m_Description->setText(key ? QString(key->GetDescription()) : QString());
    const bool writable = key && m_Environment.developerMode;
    m_Hex->setReadOnly(!writable);
    m_Description->setReadOnly(!writable);
    m_Apply->setEnabled(writable);
    // Moving needs an unlocked layout, whereas editing the code or description needs developer
    // mode.
    const bool movable = key && !IsLocked();
    for (QAbstractButton* button : {m_Up, m_Down, m_Left, m_Right})
        button->setEnabled(movable);
}

// Sets the mark that reject checks before closing. Nothing is written until OnSaveAndClose;
// m_Layout must not be null.
void CVirtualKeyboardEditor::Changed()
{
    CKeyboardLayoutStore::MarkToSave(*m_Layout);
}

// Puts the key behind the last one and hands it to the layout. Relies on the layout being sorted,
// so that its last key has the highest index: after 1, 2 and 5 the new key gets 6. The key must
// already be out of the available keys.
void CVirtualKeyboardEditor::AppendToLayout(CParameter* key)
{
    const int count = m_Layout->GetSize();
    // An empty layout numbers the key itself (sort index = its new size).
    key->SetSortIndex(count > 0 ? m_Layout->Get(count - 1)->GetSortIndex() + 1 : -1);
    m_Layout->Add(key);
    m_Layout->Sort();
}

// Moves the key object itself, without deleting it, and restores the default layout's sort index
// so that it returns to its usual place. A key the default layout does not know is given an index
// from the number of available keys, and stays only until the next RebuildAvailable.
void CVirtualKeyboardEditor::ReturnToAvailable(CParameter* key)
{
    m_Layout->Remove(key, false);
    const CParameterMap* defaults = m_Store.GetLayout(0);
    const CParameter* original = defaults ? defaults->GetParamForId(key->GetId()) : nullptr;
    key->SetSortIndex(original ? original->GetSortIndex() : m_Available->GetSize() - 1);
    m_Available->Add(key);
    m_Available->Sort();
}

// Moves the key object from one map to the other, so ownership passes to the layout. Its button
// stays selected, and the fields then show the key as part of the layout.
void CVirtualKeyboardEditor::OnAdd()
{
    CParameter* key = SelectedAvailableKey();
    if (IsLocked() || !key)
        return;
    m_Available->Remove(key, false);
    AppendToLayout(key);
    Changed();
    LayOutPanels();
    UpdateKeyFields();
}

void CVirtualKeyboardEditor::OnAddAll()
{
    if (IsLocked())
        return;
    // Taking the first key each time keeps the available keys in their order at the end of the
    // layout. The loop ends because every pass removes one.
    while (m_Available->GetSize() > 0) {
        CParameter* key = m_Available->Get(0);
        m_Available->Remove(key, false);
        AppendToLayout(key);
    }
    Changed();
    UpdateKeyFields();
    LayOutPanels();
}

void CVirtualKeyboardEditor::OnRemove()
{
    // Found before the lock test, which is fine without a layout since the search then returns
    // null.
    CParameter* key = SelectedLayoutKey();
    if (IsLocked() || !key)
        return;
    ReturnToAvailable(key);
    Changed();
    LayOutPanels();
    UpdateKeyFields();
}

void CVirtualKeyboardEditor::OnRemoveAll()
{
    if (IsLocked())
        return;
    // Takes keys from the end, so the positions of those still to go do not change.
    while (m_Layout->GetSize() > 0)
        ReturnToAvailable(m_Layout->Get(m_Layout->GetSize() - 1));
    Changed();
    LayOutPanels();
    UpdateKeyFields();
}

// Neighbours are compared because equal indexes lie side by side in a sorted layout. Indexes 1, 2,
// 2, 5 become 1, 2, 3, 4, while 1, 3, 7 have no pair in common and keep their gaps.
void CVirtualKeyboardEditor::NumberKeysInOrder()
{
    // Moves trade sort indexes: keys that share one (a layout written by hand) would not move.
    bool shared = false;
    for (int i = 1; i < m_Layout->GetSize(); ++i)
        shared = shared || m_Layout->Get(i)->GetSortIndex() == m_Layout->Get(i - 1)->GetSortIndex();
    if (!shared)
        return;
    for (int i = 0; i < m_Layout->GetSize(); ++i)
        m_Layout->Get(i)->SetSortIndex(i + 1);
}

// Moves the selected key by one row's worth of positions, using the row length of the last layout
// of the panels. In the first row there is no way up, and fewer than a full row of keys behind it
// means no way down: with 20 keys and 7 per row, position 12 can still move to 19, position 13
// cannot.
void CVirtualKeyboardEditor::MoveVertically(bool up)
{
    int i = 0;
    CParameter* key = SelectedLayoutKey(&i);
    const int k = m_KeysPerRow;
    if (IsLocked() || !key || (up ? i < k : i >= m_Layout->GetSize() - k))
        return;
    NumberKeysInOrder();
    const std::vector<CParameter*> keys = Keys(*m_Layout);
    // The old indexes are copied first, since the loops below overwrite them while still needing
    // them.
    std::vector<int> sortIndexes;
    for (const CParameter* each : keys)
        sortIndexes.push_back(each->GetSortIndex());
    // The key takes the place one row away; the keys it passes shift one place towards its old
    // place.
    if (up) {
        // From position 9 with 7 per row, the key takes the index of position 2, and the keys at 2
        // to 8 take those of 3 to 9.
        key->SetSortIndex(sortIndexes[i - k]);
        for (int j = i - k; j < i; ++j)
            keys[j]->SetSortIndex(sortIndexes[j + 1]);
    } else {
        // The mirror case: from position 2 the key takes the index of position 9, and the keys at
        // 9 down to 3 take those of 8 down to 2.
        key->SetSortIndex(sortIndexes[i + k]);
        for (int j = i + k; j > i; --j)
            keys[j]->SetSortIndex(sortIndexes[j - 1]);
    }
    m_Layout->Sort();
    Changed();
    LayOutPanels();
}

// Swaps sort indexes with the neighbour before or after. Rows play no part: the first key of a row
// moves left to the end of the row above. The ends of the layout stop it.
void CVirtualKeyboardEditor::MoveSideways(bool left)
{
    int i = 0;
    CParameter* key = SelectedLayoutKey(&i);
    if (IsLocked() || !key || (left ? i == 0 : i >= m_Layout->GetSize() - 1))
        return;
    NumberKeysInOrder();
    // Fetched by position before Sort, which changes the order.
    CParameter* other = m_Layout->Get(left ? i - 1 : i + 1);
    const int sortIndex = key->GetSortIndex();
    key->SetSortIndex(other->GetSortIndex());
    other->SetSortIndex(sortIndex);
    m_Layout->Sort();
    Changed();
    LayOutPanels();
}

bool CVirtualKeyboardEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // The key then goes on to the focused control as usual.
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Left:
            MoveSideways(true);
            break;
        case Qt::Key_Right:
            MoveSideways(false);
            break;
        case Qt::Key_Up:
            MoveVertically(true);
            break;
        case Qt::Key_Down:
            MoveVertically(false);
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Runs for each edit of the name. Unchanged text is ignored so that the layout is not marked for
// saving without need; the list entry follows, because OnLayoutSelected reads the name from there.
void CVirtualKeyboardEditor::OnRename(const QString& text)
{
    const int row = LayoutIndex();
    if (!m_Layout || m_Store.IsShipped(row) || text == QString(m_Layout->GetName()))
        return;
    m_Layout->SetName(CUniString(text));
    Changed();
    m_List->item(row)->setText(text);
}

void CVirtualKeyboardEditor::OnDescription(const QString& text)
{
    CParameter* key = SelectedLayoutKey();
    if (!m_Environment.developerMode || !key || text == QString(key->GetDescription()))
        return;
    key->SetDescription(CUniString(text));
    Changed();
    // Hands the key to its button again so that the button takes up the new description.
    KeyButtonFor(key->GetId())->SetKey(key);
}

// The id is shown in hex with at least four digits: 63 appears as U+003F. Without a prompt service
// the refusal is silent.
void CVirtualKeyboardEditor::RefuseKeyId(int id)
{
    if (m_Environment.prompts)
        m_Environment.prompts->ShowMessage(
            {EDITOR_CAPTION,
             QStringLiteral("The layout already holds the key U+%1.")
                 .arg(QString::number(id, 16).toUpper(), 4, QLatin1Char('0')),
             PromptButtons::Ok, PromptIcon::Warning});
}

// Gives the selected key the typed code, both as value and as id. Changing 3F to 41 turns id 63
// into 65, while typing 003F over 3F keeps the id and changes only the stored text. A code without
// a character is ignored.
void CVirtualKeyboardEditor::OnApply()
{
    auto* key = dynamic_cast<CStringParameter*>(SelectedLayoutKey());
    if (!m_Environment.developerMode || !key || m_Hex->text() == QString(key->GetValue()))
        return;
    const unsigned code = ParseHexCode(m_Hex->text());
    if (CharacterOfCode(code).isEmpty())
        return;
    const int id = static_cast<int>(code);
    // Two keys of one id would make the second unreachable by id.
    if (id != key->GetId() && m_Layout->GetParamForId(id)) {
        RefuseKeyId(id);
        return;
    }
    // Fetched while the key still has its old id, since buttons are found by id; the new id gets a
    // button of its own, which is selected further down.
    CPictureBox* old = KeyButtonFor(key->GetId());
    old->hide();
    old->SetSelected(false);
    // The key leaves the map before its id changes and is added again under the new one; it is not
    // deleted in between.
    m_Layout->Remove(key, false);
    key->SetValue(CUniString(m_Hex->text()));
    key->SetId(id);
    m_Layout->Add(key);
    m_Layout->Sort();
    Changed();
    // The new code leaves the available keys and the old one returns to them: a key in both
    // panels would share one button, and a double click on it would add the code twice.
    RebuildAvailable();
    KeyButtonFor(id)->SetSelected(true);
    LayOutPanels();
    UpdateKeyFields();
}

// Adds a placeholder key at the end, to be selected and given its real code with Apply. Until then
// its id is taken, so a second new key is refused.
void CVirtualKeyboardEditor::OnNewKey()
{
    if (!m_Environment.developerMode || !m_Layout)
        return;
    if (m_Layout->GetParamForId(NEW_KEY_ID)) {
        RefuseKeyId(NEW_KEY_ID);
        return;
    }
    auto* key = new CStringParameter(NEW_KEY_ID, "", "New key", CUniString("3F"));
    AppendToLayout(key);
    Changed();
    // The default layout may hold the same id, and its copy must then leave the available keys.
    RebuildAvailable();
    LayOutPanels();
    UpdateKeyFields();
}

void CVirtualKeyboardEditor::OnNew()
{
    CParameterMap* layout = m_Store.AddNewLayout();
    m_List->addItem(layout->GetName());
    // Changing the row selects the new layout through OnLayoutSelected.
    m_List->setCurrentRow(m_List->count() - 1);
}

void CVirtualKeyboardEditor::OnCopy()
{
    // Kept in a local, because selecting the new row at the end changes m_Layout.
    CParameterMap* source = m_Layout;
    if (!source)
        return;
    // The name comes from the store and not from the source layout.
    CParameterMap* layout = m_Store.AddNewLayout();
    // Cloned so that each layout owns its keys and edits to one do not reach the other.
    for (int i = 0; i < source->GetSize(); ++i)
        layout->Add(source->Get(i)->Clone());
    CKeyboardLayoutStore::MarkToSave(*layout);
    m_List->addItem(layout->GetName());
    m_List->setCurrentRow(m_List->count() - 1);
}

// Row 0 and an unknown layout are both excluded by the index test. Without a prompt service nobody
// could confirm, so nothing is deleted.
void CVirtualKeyboardEditor::OnDelete()
{
    const int row = LayoutIndex();
    if (row <= 0 || m_Store.IsShipped(row) || IsLocked() || !m_Environment.prompts)
        return;
    const PromptAnswer answer = m_Environment.prompts->ShowMessage(
        {QStringLiteral("Confirm Delete"), QStringLiteral("Delete keyboard layout?"),
         PromptButtons::YesNo, PromptIcon::Question, PromptAnswer::No});
    if (answer != PromptAnswer::Yes)
        return;
    // The default layout is edited before the deleted one goes, so nothing points at it.
    m_List->setCurrentRow(0);
    m_Store.DeleteLayout(row);
    // takeItem passes the entry to the caller, hence the delete. Removing the same index from
    // store and list keeps the two in step.
    delete m_List->takeItem(row);
    OnLayoutSelected();
}

// Writes the layouts and closes with success, also on a double click in the list. A failed save
// does not keep the dialog open: the failures are gathered into one message, then it closes.
void CVirtualKeyboardEditor::OnSaveAndClose()
{
    const std::vector<CKeyboardLayoutStore::SaveFailure> failed = m_Store.SaveLayouts();
    if (!failed.empty() && m_Environment.prompts) {
        QStringList messages;
        for (const CKeyboardLayoutStore::SaveFailure& failure : failed)
            messages << failure.message;
        m_Environment.prompts->ShowMessage(
            {EDITOR_CAPTION,
             QStringLiteral("These keyboard layouts could not be saved; their changes are kept "
                            "until the program ends:\n")
                 + messages.join(QLatin1Char('\n')),
             PromptButtons::Ok, PromptIcon::Warning});
    }
    accept();
}

// Reached from the Close button and the Escape key. Yes saves and ends as accepted, Cancel keeps
// the dialog open, and No closes without writing; the edits are not undone, as they were made in
// the store's own layouts. Without a prompt service it closes at once.
void CVirtualKeyboardEditor::reject()
{
    // Layouts left unwritten live only until the program ends: a new one would go unasked.
    bool changed = false;
    for (int i = 0; i < m_Store.GetLayoutCount(); ++i)
        changed = changed || CKeyboardLayoutStore::IsToSave(*m_Store.GetLayout(i));
    if (changed && m_Environment.prompts) {
        const PromptAnswer answer = m_Environment.prompts->ShowMessage(
            {EDITOR_CAPTION, QStringLiteral("Save the changed keyboard layouts?"),
             PromptButtons::YesNoCancel, PromptIcon::Question});
        if (answer == PromptAnswer::Cancel)
            return;
        if (answer == PromptAnswer::Yes) {
            OnSaveAndClose();
            return;
        }
    }
    QDialog::reject();
}

} // namespace Ostrel

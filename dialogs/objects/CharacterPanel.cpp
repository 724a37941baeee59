// CCharacterPanel: the recent row, the code field and the key grid of the text window.

#include "dialogs/objects/CharacterPanel.h"

#include "dialogs/objects/CharacterCode.h"
#include "dialogs/objects/KeyboardLayoutStore.h"
#include "dialogs/objects/PictureBox.h"
#include "dialogs/objects/VirtualKeyboardEditor.h"
#include "foundation/ParameterMap.h"
#include "platform/gui/FontCache.h"

#include <QActionGroup>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

namespace Ostrel {

namespace {

// The step from one key to the next, across and down, and from one recent button to the next.
constexpr int PITCH = 33;
constexpr int LEFT = 10;
constexpr int RECENT_TOP = 8;
constexpr int GRID_TOP = 48;
constexpr int SCROLL_WIDTH = 15;
constexpr const char* CONTROL_ID = "controlId";
// The longest code the field takes: "0x" and six digits, up to 10FFFF.
constexpr int CODE_LENGTH = 8;
constexpr int CODE_WIDTH = 70;

} // namespace

// Creates the child widgets in the initializer list, because the SetKeyboardLayout call at the end
// runs Arrange, which places them all. Input starts off, so nothing can be inserted until the
// owner calls SetInputEnabled(true).
CCharacterPanel::CCharacterPanel(CKeyboardLayoutStore* store, QWidget* parent)
    : QWidget(parent),
      m_Store(store),
      m_KeyFont(CFontCache::GetFont(CUniString(CFontCache::UI_FACE), -17, false)),
      m_HexLabel(new QLabel(QStringLiteral("Hex:"), this)),
      m_Code(new QLineEdit(this)),
      m_Insert(new QPushButton(QStringLiteral("?"), this)),
      m_GridScroll(new QScrollBar(Qt::Vertical, this))
{
    QFont small = m_HexLabel->font();
    small.setPixelSize(11);
    m_HexLabel->setFont(small);
    m_Code->setObjectName(QStringLiteral("hexCode"));
    m_Code->setMaxLength(CODE_LENGTH);
    m_Code->setToolTip(QStringLiteral("Hexadecimal code for special characters"));
    m_Insert->setObjectName(QStringLiteral("insert"));
    m_Insert->setToolTip(QStringLiteral("Insert character"));
    m_Insert->setFont(*m_KeyFont);
    m_Insert->setEnabled(false);
    m_GridScroll->setObjectName(QStringLiteral("gridScroll"));
    m_GridScroll->setPageStep(3);
    connect(m_Code, &QLineEdit::textChanged, this, &CCharacterPanel::OnCodeChanged);
    connect(m_Insert, &QAbstractButton::clicked, this, &CCharacterPanel::OnInsertPressed);
    connect(m_GridScroll, &QScrollBar::valueChanged, this, [this] { Arrange(); });
    setMinimumHeight(GRID_TOP);
    SetKeyboardLayout(store ? store->GetLayout(0) : nullptr);
    SetInputEnabled(false);
}

// OnCodeChanged is run again because the insert button depends on two things: input being on and
// the field holding a usable code.
void CCharacterPanel::SetInputEnabled(bool enabled)
{
    m_InputEnabled = enabled;
    m_Code->setEnabled(enabled);
    OnCodeChanged();
}

void CCharacterPanel::OnCodeChanged()
{
    // A code XML cannot hold leaves the button at "?": inserted text must always save.
    const QString character = CharacterOfHexText(m_Code->text());
    m_Insert->setText(character.isEmpty() ? QStringLiteral("?") : character);
    m_Insert->setEnabled(m_InputEnabled && !character.isEmpty());
}

// Key buttons are kept when the layout changes, so all of them are hidden first and Arrange shows
// again just those of the new layout. The scroll position is reset before Arrange, which reads it.
void CCharacterPanel::SetKeyboardLayout(CParameterMap* layout)
{
    m_Layout = layout;
    for (const auto& [id, button] : m_KeyButtons)
        button->hide();
    ResetGridScroll();
    Arrange();
}

// Makes a key's button the first time it is needed and finds it by key id afterwards, also for
// another layout that has the same id. Control ids follow the order of creation: the first button
// gets 20000, the second 20001, whatever their key ids are.
CPictureBox* CCharacterPanel::KeyButtonFor(int keyId)
{
    const auto found = m_KeyButtons.find(keyId);
    if (found != m_KeyButtons.end())
        return found->second;
    auto* button = new CPictureBox(nullptr, m_KeyFont, this);
    const int controlId = FIRST_KEY_ID + m_KeyButtonsMade++;
    button->setProperty(CONTROL_ID, controlId);
    button->setObjectName(QStringLiteral("key%1").arg(controlId));
    connect(button, &QAbstractButton::clicked, this, [this, button] { OnKeyPressed(button); });
    m_KeyButtons[keyId] = button;
    return button;
}

CPictureBox* CCharacterPanel::GetKeyButton(int keyId) const
{
    const auto found = m_KeyButtons.find(keyId);
    return found == m_KeyButtons.end() ? nullptr : found->second;
}

// Inserts the key's character and puts a copy of the key at the front of the recent row. An older
// copy of the same key id is dropped first, so a key appears there once. Pressing a copy only
// inserts its character; the row keeps its order.
void CCharacterPanel::OnKeyPressed(CPictureBox* key)
{
    if (!m_InputEnabled || key->GetCharacter().isEmpty())
        return;
    Q_EMIT InsertText(key->GetCharacter());
    for (std::size_t i = 0; i < m_Recent.size(); ++i)
        if (m_Recent[i].keyId == key->GetKeyId()) {
            DropRecent(i);
            break;
        }
    // The copy shows what the key shows now, also after the key changes or goes.
    auto* copy = new CPictureBox(nullptr, m_KeyFont, this);
    copy->SetKey(m_Layout ? m_Layout->GetParamForId(key->GetKeyId()) : nullptr);
    copy->setToolTip(key->GetDescription());
    // The copy's name comes from the control id, not the key id: control 20000 gives
    // "recent21000".
    copy->setObjectName(QStringLiteral("recent%1").arg(key->property(CONTROL_ID).toInt() + 1000));
    connect(copy, &QAbstractButton::clicked, this, [this, copy] {
        if (m_InputEnabled && !copy->GetCharacter().isEmpty())
            Q_EMIT InsertText(copy->GetCharacter());
    });
    PutFirst({copy, key->GetKeyId(), 0});
}

void CCharacterPanel::OnInsertPressed()
{
    const QString character = CharacterOfHexText(m_Code->text());
    if (!m_InputEnabled || character.isEmpty())
        return;
    Q_EMIT InsertText(character);
    // Code buttons are compared by character, not by the text typed: "41" and "0x41" both give A
    // and share one entry. Key copies have code id 0 and are passed over, so the same character
    // may also stand in the row as a key.
    for (std::size_t i = 0; i < m_Recent.size(); ++i)
        if (m_Recent[i].codeId && m_Recent[i].button->text() == character) {
            DropRecent(i);
            break;
        }
    // Takes the lowest id no entry uses: with 22000 and 22002 taken, the new button gets 22001.
    int codeId = FIRST_CODE_ID;
    while (std::any_of(m_Recent.begin(), m_Recent.end(),
                       [codeId](const RecentEntry& entry) { return entry.codeId == codeId; }))
        ++codeId;
    auto* button = new CGenericSpecialCharButton(character, m_KeyFont, this);
    button->setObjectName(QStringLiteral("recent%1").arg(codeId));
    button->setToolTip(
        QStringLiteral("Manually entered special character (Unicode +%1)").arg(m_Code->text()));
    connect(button, &QAbstractButton::clicked, this, [this, button] {
        if (m_InputEnabled)
            Q_EMIT InsertText(button->text());
    });
    PutFirst({button, 0, codeId});
}

void CCharacterPanel::PutFirst(const RecentEntry& entry)
{
    m_Recent.insert(m_Recent.begin(), entry);
    // Dropping the oldest frees its code id for the next code button.
    while (m_Recent.size() > RECENT_LIMIT)
        DropRecent(m_Recent.size() - 1);
    Arrange();
}

// Deletes the button at once, not later through the event loop, so it must not be called from that
// button's own click. The click handlers of recent buttons only emit InsertText and do not come
// here.
void CCharacterPanel::DropRecent(std::size_t index)
{
    delete m_Recent[index].button;
    m_Recent.erase(m_Recent.begin() + static_cast<std::ptrdiff_t>(index));
}

std::vector<QAbstractButton*> CCharacterPanel::GetRecentButtons() const
{
    std::vector<QAbstractButton*> buttons;
    for (const RecentEntry& entry : m_Recent)
        buttons.push_back(entry.button);
    return buttons;
}

std::vector<int> CCharacterPanel::GetRecentCodeIds() const
{
    std::vector<int> ids;
    for (const RecentEntry& entry : m_Recent)
        if (entry.codeId)
            ids.push_back(entry.codeId);
    return ids;
}

// Without a store the count is 0, and the menu holds just the separator and the edit entry.
QMenu* CCharacterPanel::CreateLayoutMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("layoutMenu"));
    auto* group = new QActionGroup(menu);
    const int count = m_Store ? m_Store->GetLayoutCount() : 0;
    for (int i = 0; i < count; ++i) {
        CParameterMap* layout = m_Store->GetLayout(i);
        QAction* action =
            menu->addAction(i == 0 ? QStringLiteral("Default layout") : QString(layout->GetName()));
        action->setCheckable(true);
        action->setChecked(layout == m_Layout);
        action->setActionGroup(group);
        // The index is looked up again when chosen: the store may have changed meanwhile.
        connect(action, &QAction::triggered, this, [this, i] {
            if (CParameterMap* chosen = m_Store ? m_Store->GetLayout(i) : nullptr)
                SetKeyboardLayout(chosen);
        });
    }
    menu->addSeparator();
    QAction* edit = menu->addAction(QStringLiteral("Edit keyboard layouts..."));
    connect(edit, &QAction::triggered, this, &CCharacterPanel::OpenKeyboardEditor);
    return menu;
}

// The editor works on the store itself, so m_Layout is not read again after exec until
// SetKeyboardLayout has replaced it. The layout to continue with comes from the editor and may be
// null.
void CCharacterPanel::OpenKeyboardEditor()
{
    if (!m_Store)
        return;
    CVirtualKeyboardEditor editor(
        *m_Store, m_Layout,
        m_EditorEnvironment ? m_EditorEnvironment() : CKeyboardEditorEnvironment(), window());
    editor.exec();
    // The keys of a layout may have changed: every button shows its key afresh.
    CParameterMap* layout = editor.GetEditedLayout();
    for (const auto& [id, button] : m_KeyButtons)
        if (const CParameter* key = layout ? layout->GetParamForId(id) : nullptr)
            button->SetKey(key);
    SetKeyboardLayout(layout);
}

// Takes off 35 pixels and the scroll bar's width: a panel 400 wide has 350 left and fits 10 keys.
// The minimum of 1 keeps the divisions by this number in ResetGridScroll and Arrange valid for a
// very narrow panel.
int CCharacterPanel::KeysPerRow() const
{
    return std::max(1, (width() - 35 - SCROLL_WIDTH) / PITCH);
}

// The scroll bar counts rows, not pixels: 47 keys at 10 a row fill rows 0 to 4, and the maximum of
// 4 can bring the last one to the top. Signals are blocked because a changed value would run
// Arrange too early; both callers run it themselves afterwards.
void CCharacterPanel::ResetGridScroll()
{
    const int perRow = KeysPerRow();
    const int keys = m_Layout ? m_Layout->GetSize() : 0;
    const int maximum = keys / perRow;
    m_GridScroll->blockSignals(true);
    m_GridScroll->setRange(0, maximum);
    m_GridScroll->setValue(0);
    m_GridScroll->blockSignals(false);
    m_GridScroll->setEnabled(maximum > 0);
}

// A new width can change the keys per row, which would give the old scroll value another meaning,
// so the grid goes back to its top.
void CCharacterPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ResetGridScroll();
    Arrange();
}

// Places everything from the current size, layout, scroll value and recent list, so it must run
// after a change to any of them. The grid comes first because its right edge decides where the
// code field and the recent row end.
void CCharacterPanel::Arrange()
{
    const int w = width();
    const int h = height();
    // The grid: rows wrap before the scroll bar; rows above the scroll position and rows that
    // would not fit are hidden.
    int wrapX = -1;
    const int scroll = m_GridScroll->value();
    const int perRow = KeysPerRow();
    if (m_Layout) {
        int x = LEFT;
        int row = 0;
        for (int i = 0; i < m_Layout->GetSize(); ++i) {
            const CParameter* key = m_Layout->Get(i);
            // Buttons are found by key id, so ids must differ within a layout: two keys with one
            // id would share a button, which ends up at the later place.
            CPictureBox* button = KeyButtonFor(key->GetId());
            button->SetKey(key);
            button->setToolTip(button->GetDescription() + QStringLiteral("\nU+")
                               + button->GetValue());
            // With scroll at 2, row 3 lies at 48 + 33 = 81. Rows before the scroll value would
            // land above the grid, over the recent row, and are hidden below.
            const int y = GRID_TOP + (row - scroll) * PITCH;
            button->move(x, y);
            button->setVisible(row >= scroll && y + CPictureBox::SIZE <= h);
            x += PITCH;
            // No new row starts after the last key, so a layout that exactly fills one row leaves
            // wrapX at -1.
            if ((i + 1) % perRow == 0 && i + 1 < m_Layout->GetSize()) {
                wrapX = x;
                x = LEFT;
                ++row;
            }
        }
    }
    m_GridScroll->setGeometry(w - SCROLL_WIDTH - 10, GRID_TOP, SCROLL_WIDTH,
                              std::max(0, h - GRID_TOP - 4));
    m_GridScroll->setVisible(m_Layout != nullptr);

    // Lines the code field up with the wrapped grid: 10 keys a row give 10 + 330 = 340. A grid of
    // one row or none uses the panel's width instead.
    const int right = wrapX > 0 ? wrapX : w - 50;
    for (std::size_t i = 0; i < m_Recent.size(); ++i) {
        const int x = LEFT + static_cast<int>(i) * PITCH;
        m_Recent[i].button->move(x, RECENT_TOP);
        // Hides recent buttons that would reach the code field but keeps them in the list, so a
        // wider panel shows them again. With right at 340 the limit is 192, and six buttons show,
        // the last at 175.
        m_Recent[i].button->setVisible(x <= right - 78 - CODE_WIDTH);
    }
    m_HexLabel->setGeometry(right - 38 - CODE_WIDTH, RECENT_TOP - 4, 40, 14);
    m_Code->setGeometry(right - 38 - CODE_WIDTH, RECENT_TOP + 13, CODE_WIDTH, 20);
    m_Insert->setGeometry(right - 33, RECENT_TOP + 1, CPictureBox::SIZE, CPictureBox::SIZE);
}

} // namespace Ostrel

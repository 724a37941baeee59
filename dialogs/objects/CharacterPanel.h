#pragma once
// CCharacterPanel: the part of the text window below its text box for characters the keyboard
// lacks: a row of the 15 characters used last (most recent first), a field for a hexadecimal
// character code with its insert button, and a grid of the keys of the current keyboard layout
// with a scroll bar. It asks for an insertion by its signal; the window puts the text into its
// box. GUI thread only.

#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollBar;

namespace Ostrel {

class CKeyboardLayoutStore;
class CParameterMap;
class CPictureBox;
struct CKeyboardEditorEnvironment;

class CCharacterPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RECENT_LIMIT = 15;
    static constexpr int FIRST_KEY_ID = 20000;
    static constexpr int FIRST_CODE_ID = 22000;

    // store: borrowed, may be null (no layouts); the panel starts with its layout 0.
    CCharacterPanel(CKeyboardLayoutStore* store, QWidget* parent);

    // Key and recent buttons insert only while input is on (the window's text box is enabled);
    // the code field and the insert button follow it.
    void SetInputEnabled(bool enabled);
    // Makes the layout (a store layout, borrowed, or null) current: the grid shows its keys from
    // the top.
    void SetKeyboardLayout(CParameterMap* layout);
    CParameterMap* GetKeyboardLayout() const { return m_Layout; }
    // The store's layouts ("Default layout" for index 0) with the current one checked, a
    // separator and "Edit keyboard layouts..."; the caller owns the menu.
    QMenu* CreateLayoutMenu(QWidget* parent);
    // The modal keyboard editor for the current layout; afterwards the layout it selected last
    // becomes current. Nothing without a store.
    void OpenKeyboardEditor();
    // What the editor is given (developer mode, prompts, clock, folder opener), asked for each
    // time it opens.
    void SetEditorEnvironment(std::function<CKeyboardEditorEnvironment()> environment)
    {
        m_EditorEnvironment = std::move(environment);
    }

    // What the tests look at.
    std::vector<QAbstractButton*> GetRecentButtons() const;
    // The control ids of the code buttons in the recent row, in row order.
    std::vector<int> GetRecentCodeIds() const;
    CPictureBox* GetKeyButton(int keyId) const;
    QScrollBar* GetGridScrollBar() const { return m_GridScroll; }

Q_SIGNALS:
    void InsertText(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct RecentEntry
    {
        QAbstractButton* button;
        // The key's id for a key copy; 0 for a code button.
        int keyId;
        // A code button's control id (22000 to 22014); 0 for a key copy.
        int codeId;
    };

    CPictureBox* KeyButtonFor(int keyId);
    void OnKeyPressed(CPictureBox* key);
    void OnInsertPressed();
    void OnCodeChanged();
    void PutFirst(const RecentEntry& entry);
    void DropRecent(std::size_t index);
    int KeysPerRow() const;
    void ResetGridScroll();
    void Arrange();

    CKeyboardLayoutStore* m_Store;
    CParameterMap* m_Layout = nullptr;
    const QFont* m_KeyFont;
    std::map<int, CPictureBox*> m_KeyButtons;
    int m_KeyButtonsMade = 0;
    std::vector<RecentEntry> m_Recent;
    QLabel* m_HexLabel;
    QLineEdit* m_Code;
    QAbstractButton* m_Insert;
    QScrollBar* m_GridScroll;
    bool m_InputEnabled = false;
    std::function<CKeyboardEditorEnvironment()> m_EditorEnvironment;
};

} // namespace Ostrel

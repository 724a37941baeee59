#pragma once
// CVirtualKeyboardEditor: the modal dialog "Virtual Keyboard Layouts" in which the user creates,
// copies, renames and deletes keyboard layouts and chooses which keys a layout holds and in
// which order. It changes the store's layouts in place, marking each changed one "to_save";
// only "Save and close" writes them. GUI thread only.

#include <QDialog>

#include <cstdint>
#include <functional>
#include <map>

class QAbstractButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QScrollBar;

namespace Ostrel {

class CKeyboardLayoutStore;
class CParameter;
class CParameterMap;
class CPictureBox;
class CPromptService;

// What the editor takes from the program around it.
struct CKeyboardEditorEnvironment
{
    // Shipped layouts and the hex code and description of keys are changed only in developer
    // mode.
    bool developerMode = false;
    // The delete question and the save report; without it nothing is deleted. Borrowed.
    CPromptService* prompts = nullptr;
    // Milliseconds of a steady clock, for double clicks on keys; empty: the system's.
    std::function<std::int64_t()> clock;
    // Opens a folder for the user ("Show my layouts"); empty: the desktop's file manager.
    std::function<void(const QString& folder)> openFolder;
};

class CVirtualKeyboardEditor : public QDialog
{
    Q_OBJECT
public:
    static constexpr int DOUBLE_CLICK_MS = 1000;

    // store: borrowed, outlives the dialog. layout: the store layout selected first (layout 0
    // when it is null or not in the store).
    CVirtualKeyboardEditor(CKeyboardLayoutStore& store, CParameterMap* layout,
                           CKeyboardEditorEnvironment environment, QWidget* parent);
    ~CVirtualKeyboardEditor() override;

    // The layout selected last (borrowed from the store); null when the store is empty.
    CParameterMap* GetEditedLayout() const { return m_Layout; }
    // The default layout's keys that the edited layout lacks, in sort-index order.
    const CParameterMap& GetAvailableKeys() const { return *m_Available; }
    int GetKeysPerRow() const { return m_KeysPerRow; }
    // The one button of a key id, or null before it was needed.
    CPictureBox* GetKeyButton(int keyId) const;

    // Close, Escape and the window's close button: with layouts changed and not written, asks
    // whether to save them first (Yes: as "Save and close"; Cancel: the dialog stays).
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool IsLocked() const;
    int LayoutIndex() const;
    void OnLayoutSelected();
    void RebuildAvailable();
    void LayOutPanels();
    void LayOutPanel(QGroupBox* panel, CParameterMap* keys, QScrollBar* scroll);
    void ScrollPanel(QScrollBar* scroll);
    CPictureBox* KeyButtonFor(int keyId);
    void OnKeyClicked(CPictureBox* button);
    // The selected key of the edited layout (an available key does not count), and its place.
    CParameter* SelectedLayoutKey(int* position = nullptr) const;
    CParameter* SelectedAvailableKey() const;
    void UpdateKeyFields();
    void Changed();
    void AppendToLayout(CParameter* key);
    void ReturnToAvailable(CParameter* key);
    void OnAdd();
    void OnAddAll();
    void OnRemove();
    void OnRemoveAll();
    // Gives the edited layout's keys the sort indexes 1, 2, ... in their order when two of them
    // share one.
    void NumberKeysInOrder();
    void MoveVertically(bool up);
    void MoveSideways(bool left);
    void OnRename(const QString& text);
    void OnDescription(const QString& text);
    void OnApply();
    void OnNewKey();
    void OnNew();
    void OnCopy();
    void OnDelete();
    void OnSaveAndClose();
    // Tells the user why a key id cannot be taken.
    void RefuseKeyId(int id);
    std::int64_t Now() const;

    CKeyboardLayoutStore& m_Store;
    CKeyboardEditorEnvironment m_Environment;
    CParameterMap* m_Layout = nullptr;
    // Owned, with its keys while they are available.
    CParameterMap* m_Available;
    std::map<int, CPictureBox*> m_KeyButtons;
    int m_KeysPerRow = 6;
    std::int64_t m_FirstClickTime = 0;
    const QFont* m_KeyFont;

    QListWidget* m_List;
    QLineEdit* m_Name;
    QAbstractButton* m_New;
    QAbstractButton* m_Copy;
    QAbstractButton* m_Delete;
    QGroupBox* m_SelectedPanel;
    QScrollBar* m_SelectedScroll;
    QGroupBox* m_AvailablePanel;
    QScrollBar* m_AvailableScroll;
    QAbstractButton* m_Add;
    QAbstractButton* m_AddAll;
    QAbstractButton* m_Remove;
    QAbstractButton* m_RemoveAll;
    QAbstractButton* m_Up;
    QAbstractButton* m_Down;
    QAbstractButton* m_Left;
    QAbstractButton* m_Right;
    QLabel* m_HexLabel;
    QLineEdit* m_Hex;
    QLabel* m_DescriptionLabel;
    QLineEdit* m_Description;
    QAbstractButton* m_Apply;
    QAbstractButton* m_NewKey;
    QLabel* m_ShowMyLayouts;
    QAbstractButton* m_SaveAndClose;
    QAbstractButton* m_Close;
};

} // namespace Ostrel

#pragma once
// CTextContentWindow: the tool window "Text Content (Unicode)" in which the user reads and edits
// the Unicode text of the one selected text region, text line, word or glyph of the active
// document. It follows the document's selection, keeps unapplied edits until they are applied
// (each apply is one undo step) or the user drops them when asked, fills the box from the
// object's children or parent, steps to the next or previous object and inserts characters from
// its character panel.
//
// The text box holds line feeds; the model's texts hold CR LF, converted on load and on apply,
// and offsets into an object's text are converted alike (TextBoxForm).
// The window follows the document through its view: when the view goes (with its document), the
// window lets go of both without touching them. GUI thread only.

#include "dialogs/objects/TextDialog.h"
#include "document/undo/UndoRedoListener.h"
#include "layout/DocumentChangeListener.h"
#include "layout/RegionIdentifier.h"
#include "view/SelectionChangeListener.h"

#include <QDialog>
#include <QMetaObject>
#include <QPointer>

class QAbstractButton;
class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;

namespace Ostrel {

class CCharacterPanel;
class CDocumentView;
class CEditorHost;
class CObjectDialogHost;
class CParameterMap;
class CRegion;
class CTextBox;

class CTextContentWindow : public QDialog,
                           public CTextDialog,
                           public CDocumentChangeListener,
                           public CUndoRedoListener,
                           public CSelectionChangeListener
{
    Q_OBJECT
public:
    static constexpr int PARAM_FONT_SIZE = 10505;
    static constexpr int DEFAULT_FONT_SIZE = 19;
    static constexpr int MIN_FONT_SIZE = 10;
    static constexpr int MAX_FONT_SIZE = 30;

    // editor, host: the program around the window (borrowed, outlive it).
    CTextContentWindow(CEditorHost& editor, CObjectDialogHost& host, QWidget* parent);
    ~CTextContentWindow() override;

    // CToolWindow
    QWidget* GetWindow() override { return this; }
    bool CloseStep() override { return Close(); }
    void UpdateTitle() override;

    // CTextDialog. Init binds the window to the document (null, or one without a layout or
    // view: none) and its selection: a new target (another document or selection) or force
    // first asks to apply unapplied edits, then reloads; the same target keeps the typing.
    bool Init(CQuilloraDoc* document, bool force) override;
    // Writes the box into the edited object as one undo step; nothing when nothing was typed
    // since the box was filled (an unset text stays unset) or no object is found.
    void ApplyChanges() override;
    bool IsEdited() const override;
    // "Apply text changes?" with Yes/No/Cancel while edited; false on Cancel.
    bool QueryApplyChanges() override;
    // The same with Yes/No only when yesNoOnly is set.
    bool QueryApplyChanges(bool yesNoOnly) override;
    // The box selects the units from start to end of the object's text as it was loaded,
    // scrolls them into view and takes the focus.
    void SelectText(int start, int end) override;
    void FocusTextBox() override;
    // The window's close step: the question above, then it lets go of the document and hides.
    // False on Cancel.
    bool Close();

    // The toolbar's enabled and checked states.
    void UpdateButtons();
    QString GetCurrentLineText() override;
    // Puts text into the box in place of its selection, the caret after it.
    void InsertText(const QString& text);
    void SetKeyboardLayout(CParameterMap* layout);

    // The toolbar's commands.
    void Compose();
    void Extract();
    // Applies pending edits, then selects the next (or previous) object of the level; layout
    // regions other than text regions are passed over.
    void SelectNext(bool previous);
    void ToggleTextOverlay();
    // step +1 or -1, within 10 and 30; the size is stored as setting 10505.
    void ChangeFontSize(int step);
    int GetFontSize() const { return m_FontSize; }
    // The layout menu under its toolbar button (not modal); the menu deletes itself.
    QMenu* ShowLayoutMenu();

    CCharacterPanel* GetCharacterPanel() const { return m_Panel; }
    CTextBox* GetTextBox() const { return m_Box; }
    QString GetStatusText() const;
    QAction* GetToolbarAction(int command) const;

    // Listeners.
    void DocumentRegionRemoved(CRegion* object) override;
    void DocumentLayoutDeleted(CDocumentLayout* layout) override;
    void UndoRedoPerformed(COperation* operation) override;
    void SelectionChanged(CSelectionHandler* handler) override;

public Q_SLOTS:
    // Cancel and Escape: the question, then the window hides.
    void reject() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Whether a run owns the followed document's layout (until its take-over has ended): the
    // window then reads none of it, applies nothing and keeps what it shows, typed text included.
    bool IsRunning() const;
    // Null while a run owns the layout.
    CRegion* FindObject() const;
    bool IsTextEdited() const;
    // Text typed for an object that no longer exists (a run or an undo removed it) would be
    // dropped by the reload, or applied to nothing: it goes to the clipboard, the user is told
    // and the window lets go of the object.
    void KeepTypingOfARemovedObject();
    // The box now shows the object's text as it stands.
    void NoteShownText(CRegion* object);
    // Yes/No (or Yes/No/Cancel) "Apply text changes?"; Yes applies. False on Cancel, and on Yes
    // while a run owns the layout (the text stays unapplied).
    bool AskToApply(bool withCancel);
    void Bind(CQuilloraDoc* document, CDocumentView* view);
    void Unbind();
    void OnViewDestroyed();
    // The object, box and state are dropped (the document stays bound).
    void ClearObject();
    void Reload(CRegion* object);
    void LoadText();
    void UpdateStatus();
    void OnTextChanged();
    // Compose (from the children) or extract (from the parent).
    void Retrieve(bool fromChildren);
    // A retrieved text fills the box; an empty one gives the message naming its source.
    void TakeRetrievedText(const CUniString& text, const CUniString& messages, const char* source);
    void OnOk();
    // Logs the close, lets go of the document and hides.
    void HideWindow();
    void Log(const char* text);
    void RepaintOverlay();
    void ApplyFont();
    // Forwards the main window's keys that must work here.
    static bool IsFrameKey(const QKeyEvent* event);
    // The keypad keys among them: Qt under X11 matches no shortcut named with the keypad flag,
    // so this window runs their commands itself.
    static bool IsKeypadFrameKey(const QKeyEvent* event);
    // For a key press of a frame key: runs a keypad key's command; true (the key is consumed).
    bool HandOverFrameKey(const QKeyEvent* event);

    CEditorHost& m_Editor;
    CObjectDialogHost& m_Host;
    QToolBar* m_ToolBar;
    QSplitter* m_Splitter;
    CTextBox* m_Box;
    CCharacterPanel* m_Panel;
    QLabel* m_Status;
    QAbstractButton* m_Ok;
    QAbstractButton* m_Cancel;
    QAbstractButton* m_Next;
    CQuilloraDoc* m_Document = nullptr;
    QPointer<CDocumentView> m_View;
    QMetaObject::Connection m_ViewWatch;
    CRegionIdentifier m_Identifier;
    int m_FontSize = DEFAULT_FONT_SIZE;
    bool m_Edited = false;
    // While the box is filled by the window itself: no edit.
    bool m_Loading = false;
    bool m_InInit = false;
    // A forced refresh came while a run owned the layout: the refresh after the run is forced.
    bool m_ForceAfterRun = false;
    QString m_CurrentLine;
    bool m_CurrentLineCached = false;
    // The box's text as it was filled from the object or last applied: typing is what differs
    // from it. The box cannot hold every character as given (a paragraph separator becomes a
    // line break), and the object may be changed elsewhere meanwhile (an OCR run, an undo), so
    // the object's text is no measure of what was typed.
    QString m_ShownText;
    // The object's text at that moment, to notice such a change.
    QString m_ShownObjectText;
};

} // namespace Ostrel

// CTextContentWindow: binding to the document and its selection, loading and applying the text,
// the toolbar commands and the keys of the text window.

#include "dialogs/objects/TextContentWindow.h"

#include "analysis/TextHierarchy.h"
#include "dialogs/objects/CharacterPanel.h"
#include "dialogs/objects/KeyboardLayoutStore.h"
#include "dialogs/objects/ObjectDialogHost.h"
#include "dialogs/objects/PlainButton.h"
#include "dialogs/objects/TextBox.h"
#include "dialogs/objects/TextBoxForm.h"
#include "dialogs/objects/VirtualKeyboardEditor.h"
#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "document/undo/ModifyTextOperation.h"
#include "document/undo/OperationHistory.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "platform/CriticalSection.h"
#include "platform/gui/FontCache.h"
#include "platform/gui/FrameShortcuts.h"
#include "platform/gui/ThemeIcon.h"
#include "platform/gui/PromptService.h"
#include "platform/gui/TextEdit.h"
#include "platform/gui/TextFieldKeys.h"
#include "view/DocumentView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace Ostrel {

namespace {

const QString WINDOW_TITLE = QStringLiteral("Text Content (Unicode)");
// Each number also forms the object name of its toolbar action, by which GetToolbarAction finds
// it, so the numbers must differ. COMMAND_OVERLAY is passed on to the view's RunViewCommand too.
constexpr int COMMAND_COMPOSE = 1027;
constexpr int COMMAND_EXTRACT = 33201;
constexpr int COMMAND_LAYOUTS = 33410;
constexpr int COMMAND_SEARCH = 33321;
constexpr int COMMAND_OVERLAY = 33360;
constexpr int COMMAND_BIGGER = 33411;
constexpr int COMMAND_SMALLER = 33412;
constexpr int TEXT_SEARCH_TAB = 1;

// An object without text content and one whose text is unset both give an empty string. The box
// cannot show that difference, which is why ApplyChanges leaves an untouched text alone instead of
// writing the empty string back.
QString ObjectText(CRegion* object)
{
    const CTextContent* content = TextHierarchy::TextContentOf(object);
    return content && content->IsTextUnicodeSet() ? QString(content->GetTextUnicode()) : QString();
}

// m_ShownText is taken through this function and compared with its result again, so both sides of
// the comparison are read in the same way.
QString BoxText(const CTextBox* box)
{
    return TypedText(*box);
}

// The trailing blank separates the name from the id that UpdateTitle appends directly. An unknown
// type gives an empty name, so the title then shows the id alone.
const char* LevelName(int type)
{
    switch (type) {
    case CRegion::TYPE_LAYOUT_REGION:
        return "Region ";
    case CRegion::TYPE_TEXT_LINE:
        return "Text Line ";
    case CRegion::TYPE_WORD:
        return "Word ";
    case CRegion::TYPE_GLYPH:
        return "Glyph ";
    default:
        return "";
    }
}

// True only for an object at region level that has no text region info. Null, lines, words and
// glyphs give false, so a caller that needs an object must test for null itself.
bool IsNonTextRegion(const CRegion* object)
{
    return object && object->GetTypeId() == CRegion::TYPE_LAYOUT_REGION
           && !TextRegionInfoOf(const_cast<CRegion*>(object));
}

} // namespace

CTextContentWindow::CTextContentWindow(CEditorHost& editor, CObjectDialogHost& host,
                                       QWidget* parent)
    : QDialog(parent, Qt::Tool), m_Editor(editor), m_Host(host)
{
    setObjectName(QStringLiteral("textContent"));
    setWindowTitle(WINDOW_TITLE);
    setMinimumSize(485, 350);
    setMaximumSize(1600, 1200);
    // A stored size outside the limits is pulled to the nearest one, so the first ApplyFont
    // already gets a usable value.
    if (const std::optional<int> size = m_Editor.GetIntGuiParam(PARAM_FONT_SIZE))
        m_FontSize = std::clamp(*size, MIN_FONT_SIZE, MAX_FONT_SIZE);

    m_ToolBar = new QToolBar(this);
    m_ToolBar->setIconSize(QSize(24, 24));
    // A null run marks a command that does not fit the plain member signature: the font buttons
    // need a step, the search needs a tab, and ShowLayoutMenu returns its menu. Those are
    // connected one by one after the loop.
    const struct
    {
        int command;
        const char* theme;
        const char* tip;
        void (CTextContentWindow::*run)();
    } tools[] = {
        {COMMAND_COMPOSE, "merge", "Compose text from child regions",
         &CTextContentWindow::Compose},
        {COMMAND_EXTRACT, "split", "Extract text from parent region",
         &CTextContentWindow::Extract},
        {COMMAND_LAYOUTS, "input-keyboard", "Select virtual keyboard", nullptr},
        {COMMAND_SEARCH, "edit-find", "Text search", nullptr},
        // The icon of the ribbon's command that this button toggles too.
        {COMMAND_OVERLAY, "format-text-underline", "Enable/disable text overlay [Ctrl+T]",
         &CTextContentWindow::ToggleTextOverlay},
        {COMMAND_BIGGER, "format-font-size-more", "Increase font size", nullptr},
        {COMMAND_SMALLER, "format-font-size-less", "Decrease font size", nullptr},
    };
    for (const auto& tool : tools) {
        const QString tip = QString::fromUtf8(tool.tip);
        QAction* action = m_ToolBar->addAction(ThemeIcon(tool.theme, tip), tip);
        action->setObjectName(QStringLiteral("command%1").arg(tool.command));
        if (tool.run)
            connect(action, &QAction::triggered, this, tool.run);
    }
    GetToolbarAction(COMMAND_OVERLAY)->setCheckable(true);
    connect(GetToolbarAction(COMMAND_LAYOUTS), &QAction::triggered, this,
            &CTextContentWindow::ShowLayoutMenu);
    connect(GetToolbarAction(COMMAND_SEARCH), &QAction::triggered, this,
            [this] { m_Host.ShowRegionsDialog(TEXT_SEARCH_TAB); });
    connect(GetToolbarAction(COMMAND_BIGGER), &QAction::triggered, this,
            [this] { ChangeFontSize(1); });
    connect(GetToolbarAction(COMMAND_SMALLER), &QAction::triggered, this,
            [this] { ChangeFontSize(-1); });

    m_Box = new CTextBox(this);
    m_Box->setObjectName(QStringLiteral("text"));
    m_Box->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_Box->setFrameShape(QFrame::Box);
    m_Box->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid grey; }"));
    ApplyFont();
    m_Panel = new CCharacterPanel(CKeyboardLayoutStore::GetInstance(), this);
    // The panel gets a function instead of fixed values, so the developer mode is asked for at the
    // time the panel calls it and not frozen at construction.
    m_Panel->SetEditorEnvironment([this] {
        CKeyboardEditorEnvironment environment;
        environment.developerMode = m_Host.IsDeveloperMode();
        environment.prompts = &m_Editor.GetPrompts();
        return environment;
    });
    m_Splitter = new QSplitter(Qt::Vertical, this);
    m_Splitter->setObjectName(QStringLiteral("splitter"));
    m_Splitter->setChildrenCollapsible(false);
    m_Splitter->addWidget(m_Box);
    m_Splitter->addWidget(m_Panel);
    // Extra height is shared two to one between the box and the panel, the same ratio as the
    // starting sizes of 300 and 150.
    m_Splitter->setStretchFactor(0, 2);
    m_Splitter->setStretchFactor(1, 1);
    m_Box->setMinimumHeight(60);

    m_Status = new QLabel(this);
    m_Status->setObjectName(QStringLiteral("status"));
    QFont statusFont(QStringLiteral("Arial"));
    statusFont.setPointSize(10);
    m_Status->setFont(statusFont);
    m_Status->setMinimumWidth(150);
    m_Next = MakePlainButton(this, "next", QStringLiteral("Next"),
                             QStringLiteral("Apply current settings and go to the next region "
                                            "[Page Down]"));
    m_Ok = MakePlainButton(this, "ok", QStringLiteral("OK"),
                           QStringLiteral("Apply current settings [Ctrl+Enter]"));
    m_Cancel = MakePlainButton(this, "cancel", QStringLiteral("Cancel"), QString());
    for (QAbstractButton* button : {m_Next, m_Ok, m_Cancel})
        button->setFixedSize(80, 25);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_Status);
    buttons->addStretch();
    buttons->addWidget(m_Next);
    buttons->addWidget(m_Ok);
    buttons->addWidget(m_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 8);
    layout->addWidget(m_ToolBar);
    layout->addWidget(m_Splitter, 1);
    layout->addLayout(buttons);
    resize(560, 520);
    m_Splitter->setSizes({300, 150});

    connect(m_Box, &QPlainTextEdit::textChanged, this, &CTextContentWindow::OnTextChanged);
    connect(m_Box, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        m_CurrentLineCached = false;
        UpdateStatus();
    });
    connect(m_Box, &CTextBox::LeftButtonReleased, this, [this] {
        m_CurrentLineCached = false;
        UpdateStatus();
    });
    connect(m_Panel, &CCharacterPanel::InsertText, this, &CTextContentWindow::InsertText);
    connect(m_Next, &QAbstractButton::clicked, this, [this] { SelectNext(false); });
    connect(m_Ok, &QAbstractButton::clicked, this, &CTextContentWindow::OnOk);
    connect(m_Cancel, &QAbstractButton::clicked, this, &CTextContentWindow::reject);
    // The box and the panel's hex field get their keys before the dialog does, so the window's own
    // keys have to be caught in eventFilter. The field is looked up by its object name; if the
    // panel has none, the filter is simply not installed there.
    m_Box->installEventFilter(this);
    if (auto* code = m_Panel->findChild<QLineEdit*>(QStringLiteral("hexCode")))
        code->installEventFilter(this);

    // This has to come last, as both calls use the box, the panel, the Next button, the status
    // label and the toolbar. With no document followed yet they leave the box empty and disabled.
    LoadText();
    UpdateButtons();
}

// The view, the document and its history hold this window as a listener, so it must be taken off
// their lists before it goes.
CTextContentWindow::~CTextContentWindow()
{
    Unbind();
}

void CTextContentWindow::Log(const char* text)
{
    m_Editor.Log(m_Document ? std::optional<CUniString>(m_Document->GetTitle()) : std::nullopt,
                 CUniString(text));
}

bool CTextContentWindow::IsRunning() const
{
    return m_Document && m_Document->IsAlgorithmRunning();
}

// The window remembers an identifier, not a pointer, and looks the object up anew each time, so an
// object that was removed or replaced yields null or its successor. It also returns null during a
// run, which makes the callers that read or write the object do nothing then.
CRegion* CTextContentWindow::FindObject() const
{
    if (!m_Document || m_Identifier.IsNull() || IsRunning())
        return nullptr;
    CDocumentLayout* layout = m_Document->GetDocumentLayout();
    return layout ? layout->FindRegion(m_Identifier) : nullptr;
}

// Compares contents, so a character typed and deleted again counts as no edit. m_Edited is
// different: it is set on every change and drives the star in the title. Outside a run a vanished
// object gives false even if text was typed; KeepTypingOfARemovedObject deals with that case.
bool CTextContentWindow::IsTextEdited() const
{
    // The object is not read during a run: what differs from the filled text counts.
    if (IsRunning())
        return !m_Identifier.IsNull() && BoxText(m_Box) != m_ShownText;
    return FindObject() && BoxText(m_Box) != m_ShownText;
}

void CTextContentWindow::KeepTypingOfARemovedObject()
{
    if (!m_Document || m_Identifier.IsNull() || FindObject() || BoxText(m_Box) == m_ShownText)
        return;
    // The text is copied out before ClearObject, which empties the box. Once that has reset the
    // identifier, a further call returns early and the user is told once.
    const QString typed = BoxText(m_Box);
    QGuiApplication::clipboard()->setText(typed);
    m_Editor.GetPrompts().ShowMessage(
        {QStringLiteral("Text Not Applied"),
         QStringLiteral("The %1 %2 for which text was typed no longer exists, so the text was not "
                        "applied. It is on the clipboard:\n\n%3")
             .arg(COperation::LevelWord(m_Identifier.m_Type), m_Identifier.m_Id, typed),
         PromptButtons::Ok, PromptIcon::Warning});
    ClearObject();
    UpdateButtons();
}

// Keeps the loaded text in two forms: as the box gives it back, to detect typing, and as the
// object holds it, to convert offsets and to notice changes made by undo. Both must be renewed
// together after each load and each apply, or one of these checks compares against an old text.
void CTextContentWindow::NoteShownText(CRegion* object)
{
    m_ShownText = BoxText(m_Box);
    m_ShownObjectText = ObjectText(object);
}

bool CTextContentWindow::IsEdited() const
{
    return IsTextEdited();
}

// Makes the window show the single selected object of the given document, and is also how
// selection changes and refreshes arrive. It settles typed text first, then switches the
// listeners, then reloads. It returns false when a run keeps the window on its old document
// although another one was passed.
bool CTextContentWindow::Init(CQuilloraDoc* document, bool force)
{
    // Applying asks the frame to refresh this window; the outer call finishes the job.
    if (m_InInit)
        return true;
    const QScopedValueRollback<bool> guard(m_InInit, true);
    // While a run owns the followed layout the window keeps what it shows, typed text included
    // (also when another document comes to the front); the end of the take-over refreshes it.
    if (IsRunning() && (document == m_Document || m_Edited)) {
        // A forced refresh that arrives during a run is remembered here, and the first call that
        // gets past this block uses it up.
        m_ForceAfterRun = m_ForceAfterRun || force;
        return document == m_Document;
    }
    force = force || std::exchange(m_ForceAfterRun, false);
    KeepTypingOfARemovedObject();
    auto* view = document ? dynamic_cast<CDocumentView*>(document->GetView()) : nullptr;
    // A document without a view or a layout is treated as no document, so the window lets go of
    // the old one and ends up empty.
    if (!view || !document->GetDocumentLayout()) {
        document = nullptr;
        view = nullptr;
    }
    m_Editor.Log(document ? std::optional<CUniString>(document->GetTitle()) : std::nullopt,
                 CUniString("Init Text Dialogue"));
    std::unique_ptr<std::vector<CRegion*>> selection = view ? view->GetSelectedRegions() : nullptr;
    // Exactly one selected object is shown. With none or several the target is a null identifier,
    // which empties and disables the box.
    CRegion* single = selection && selection->size() == 1 ? selection->front() : nullptr;
    const CRegionIdentifier target = single ? CRegionIdentifier(single) : CRegionIdentifier();
    const bool sameTarget = document == m_Document && target == m_Identifier;
    // Typing is dropped only when the user says so.
    if ((!sameTarget || force) && IsTextEdited())
        AskToApply(false);
    // The switch follows the question about typed text, because ApplyChanges finds its object and
    // its undo history through the document still bound.
    if (document != m_Document) {
        Unbind();
        if (document)
            Bind(document, view);
    }
    // Text typed for an unchanged target survives an unforced call, and only the buttons are
    // brought up to date. With nothing typed the box is filled again, which picks up a text
    // changed elsewhere.
    if (!sameTarget || force || !IsTextEdited())
        Reload(single);
    else
        UpdateButtons();
    return true;
}

// Expects both pointers to be set and nothing to be bound. The three registrations here must match
// the removals in Unbind, since a listener left behind would be called after the window had moved
// to another document.
void CTextContentWindow::Bind(CQuilloraDoc* document, CDocumentView* view)
{
    m_Document = document;
    m_View = view;
    view->AddSelectionChangeListener(this);
    document->AddLayoutListener(this);
    document->GetOperationHistory()->AddListener(this);
    // The view frees its document: once it goes, neither may be touched.
    m_ViewWatch = connect(view, &QObject::destroyed, this, &CTextContentWindow::OnViewDestroyed);
}

// Ends the following but leaves the identifier and the box as they are; callers go on to
// ClearObject or Reload. With nothing bound it does no more than reset the pointers, so it may be
// called twice.
void CTextContentWindow::Unbind()
{
    disconnect(m_ViewWatch);
    if (m_Document && m_View) {
        m_View->GetSelectionHandler().RemoveSelectionChangeListener(this);
        m_Document->RemoveLayoutListener(this);
        m_Document->GetOperationHistory()->RemoveListener(this);
    }
    m_Document = nullptr;
    m_View = nullptr;
}

// Unbind is not usable here, as it would call into the view and the document while they are being
// destroyed. The pointers are dropped first, so that ClearObject finds no document to search.
void CTextContentWindow::OnViewDestroyed()
{
    disconnect(m_ViewWatch);
    m_Document = nullptr;
    m_View = nullptr;
    ClearObject();
    UpdateButtons();
}

// The identifier is reset before LoadText, which then finds no object and empties and disables the
// box. Typed text goes with it, so a caller that wants to keep it must apply or copy it
// beforehand.
void CTextContentWindow::ClearObject()
{
    m_Identifier = CRegionIdentifier();
    m_Edited = false;
    LoadText();
    m_CurrentLineCached = false;
    UpdateTitle();
}

// Sets the identifier before LoadText, since the text is fetched through it. The caller has
// already settled any typed text; whatever is still in the box is replaced.
void CTextContentWindow::Reload(CRegion* object)
{
    Log("Text Dialogue: Delete all old controls");
    m_Identifier = object ? CRegionIdentifier(object) : CRegionIdentifier();
    Log("Text Dialogue: Arrange controls");
    Log("Text Dialogue: Update controls");
    LoadText();
    UpdateButtons();
    UpdateStatus();
    // A disabled box cannot take the focus, so for a region without text it goes to Cancel and the
    // keyboard stays in this window.
    if (object) {
        if (m_Box->isEnabled())
            m_Box->setFocus();
        else
            m_Cancel->setFocus();
    }
    m_Edited = false;
    UpdateTitle();
    m_CurrentLineCached = false;
}

// Fills the box from the current identifier and enables input only for an object that can carry
// text. It does not reset m_Edited; callers do that afterwards and update the title again.
void CTextContentWindow::LoadText()
{
    CRegion* object = FindObject();
    // Keeps OnTextChanged from taking the fill for typing, which would set the star and repaint
    // the overlay.
    m_Loading = true;
    m_Box->setPlainText(ToBoxText(ObjectText(object)));
    m_Loading = false;
    NoteShownText(object);
    const bool editable = object && !IsNonTextRegion(object);
    m_Box->setEnabled(editable);
    m_Next->setEnabled(editable);
    m_Panel->SetInputEnabled(editable);
    UpdateTitle();
    UpdateStatus();
}

// Builds the title from the document, the object and the edit mark. For a word with id w12 in a
// document titled Page it reads "Text Content (Unicode) for Page  (Word w12)*" once something was
// typed.
void CTextContentWindow::UpdateTitle()
{
    QString title = WINDOW_TITLE;
    if (m_Document)
        title += QStringLiteral(" for ") + m_Document->GetTitle();
    // FindObject gives null during a run, so the object's name is kept then without looking it up;
    // otherwise it would vanish from the title although the box still shows its text.
    if (!m_Identifier.IsNull() && (IsRunning() || FindObject()))
        title += QStringLiteral("  (") + QLatin1String(LevelName(m_Identifier.m_Type))
                 + m_Identifier.m_Id + QLatin1Char(')');
    if (m_Edited)
        title += QLatin1Char('*');
    setWindowTitle(title);
}

void CTextContentWindow::UpdateStatus()
{
    if (!m_Box->hasFocus()) {
        m_Status->clear();
        return;
    }
    const QTextCursor cursor = m_Box->textCursor();
    m_Status->setText(QStringLiteral("Line %1, Col %2")
                          .arg(cursor.blockNumber() + 1)
                          .arg(cursor.positionInBlock() + 1));
}

QString CTextContentWindow::GetStatusText() const
{
    return m_Status->text();
}

// Composing is offered for text regions, lines and words, extracting for lines, words and glyphs,
// matching the cases Retrieve handles. During a run FindObject returns null and both are off,
// while search and overlay need only a bound document.
void CTextContentWindow::UpdateButtons()
{
    CRegion* object = FindObject();
    const bool bound = m_Document && m_View;
    const int type = object ? object->GetTypeId() : 0;
    GetToolbarAction(COMMAND_COMPOSE)
        ->setEnabled(object && bound && type != CRegion::TYPE_GLYPH && !IsNonTextRegion(object));
    GetToolbarAction(COMMAND_EXTRACT)
        ->setEnabled(object && bound
                     && (type == CRegion::TYPE_TEXT_LINE || type == CRegion::TYPE_WORD
                         || type == CRegion::TYPE_GLYPH));
    GetToolbarAction(COMMAND_SEARCH)->setEnabled(bound);
    QAction* overlay = GetToolbarAction(COMMAND_OVERLAY);
    overlay->setEnabled(bound);
    // Setting the check mark from code does not emit triggered, so this does not run
    // ToggleTextOverlay again.
    overlay->setChecked(bound && m_View->IsShowTextOverlay());
}

// Callers use the result without a null check, so the number must be one from the tool table in
// the constructor.
QAction* CTextContentWindow::GetToolbarAction(int command) const
{
    return m_ToolBar->findChild<QAction*>(QStringLiteral("command%1").arg(command));
}

void CTextContentWindow::OnTextChanged()
{
    if (m_Loading)
        return;
    m_Edited = true;
    m_CurrentLineCached = false;
    UpdateTitle();
    UpdateStatus();
    RepaintOverlay();
}

void CTextContentWindow::RepaintOverlay()
{
    if (m_View && m_View->IsShowTextOverlay())
        m_View->Invalidate();
}

// Gives the line at the caret, without its line break. The result is cached until a change of
// caret, text or object clears the flag, so new code that alters one of these without the box's
// signals must clear it as well.
QString CTextContentWindow::GetCurrentLineText()
{
    if (!m_CurrentLineCached) {
        QTextCursor cursor = m_Box->textCursor();
        cursor.setPosition(std::max(0, cursor.selectionStart()));
        m_CurrentLine = cursor.block().text();
        m_CurrentLineCached = true;
    }
    return m_CurrentLine;
}

// Writes the box into the object as one undo step. It silently does nothing without an object,
// during a run or when the text equals the loaded one, so the keys and buttons may call it
// unconditionally.
void CTextContentWindow::ApplyChanges()
{
    CRegion* object = FindObject();
    CTextContent* content = TextHierarchy::TextContentOf(object);
    // An unchanged text is no change: no step, no modified mark, an unset text stays unset.
    if (!content || !IsTextEdited())
        return;
    // The undo step is added while the object still holds its old text.
    m_Document->GetOperationHistory()->AddModifyTextOperation(object);
    {
        // The lock covers just the write and is released at the end of this block, before the
        // dialogs are refreshed.
        std::unique_ptr<CSingleLock> lock(CQuilloraDoc::LockDocument(m_Document));
        content->SetTextUnicode(CUniString(ToModelText(BoxText(m_Box))));
    }
    // Must precede the refresh below. From here on the box counts as unedited, so a call back into
    // Init does not ask about text that has just been applied.
    NoteShownText(object);
    m_Document->SetModifiedFlag(true);
    m_Edited = false;
    UpdateTitle();
    m_Host.RefreshTextAndPropertiesDialogs(content->GetTextUniCodeParam()->GetId());
    RepaintOverlay();
}

// Returns whether the caller may go on. Yes applies the text; No also returns true but leaves the
// text in the box, for the caller to replace or clear. Cancel is offered only with withCancel, and
// gives false.
bool CTextContentWindow::AskToApply(bool withCancel)
{
    const PromptAnswer answer = m_Editor.GetPrompts().ShowMessage(
        {QStringLiteral("Apply Changes"), QStringLiteral("Apply text changes?"),
         withCancel ? PromptButtons::YesNoCancel : PromptButtons::YesNo, PromptIcon::Question});
    if (withCancel && answer == PromptAnswer::Cancel)
        return false;
    if (answer != PromptAnswer::Yes)
        return true;
    // Tested after the answer, as a run may own the layout by now. False then tells the caller
    // that the text was not applied and must not be thrown away.
    if (IsRunning())
        return false;
    ApplyChanges();
    return true;
}

bool CTextContentWindow::QueryApplyChanges()
{
    return QueryApplyChanges(false);
}

// Start becomes the anchor and end the caret. With the object text "a\r\nbcd", offsets 3 and 5
// become box positions 2 and 4 and select "bc". The loaded text is used for the conversion, so
// after typing the offsets still refer to what was loaded.
void CTextContentWindow::SelectText(int start, int end)
{
    // The offsets count in the object's text, which the box shows in its own form.
    QTextCursor cursor = m_Box->textCursor();
    // Qt's character count includes the final block separator. A box holding "ab" counts 3, and 2
    // is its last valid caret position.
    const int length = m_Box->document()->characterCount() - 1;
    cursor.setPosition(std::clamp(ToBoxOffset(m_ShownObjectText, start), 0, length));
    cursor.setPosition(std::clamp(ToBoxOffset(m_ShownObjectText, end), 0, length),
                       QTextCursor::KeepAnchor);
    m_Box->setTextCursor(cursor);
    m_Box->ensureCursorVisible();
    FocusTextBox();
}

void CTextContentWindow::FocusTextBox()
{
    // The keys go to the focus of the active window: a box focused in a window behind the one
    // the user worked in would take none of them.
    activateWindow();
    m_Box->setFocus();
}

// The flag is turned round for AskToApply: yesNoOnly leaves out the Cancel button, and the
// overload without an argument offers it.
bool CTextContentWindow::QueryApplyChanges(bool yesNoOnly)
{
    return !IsTextEdited() || AskToApply(!yesNoOnly);
}

// False means that the window stays open, because the user cancelled or because a run kept the
// text from being applied.
bool CTextContentWindow::Close()
{
    if (!QueryApplyChanges())
        return false;
    HideWindow();
    return true;
}

// Hides the window for reuse and lets go of the document. It asks nothing and empties the box, so
// typed text has to be settled before the call.
void CTextContentWindow::HideWindow()
{
    // The log entry takes its title from m_Document and the repaint needs m_View, so both come
    // before Unbind.
    Log("Close Text Dialogue");
    if (m_View)
        m_View->Invalidate();
    Unbind();
    ClearObject();
    UpdateButtons();
    hide();
}

// Escape, the Cancel button and closing the window all arrive here, since QDialog routes its close
// event to reject. The base method is not called; HideWindow does the closing.
void CTextContentWindow::reject()
{
    if (IsTextEdited() && !AskToApply(true))
        return;
    HideWindow();
}

// OK applies without asking. During a run it does nothing at all, because the object could not be
// written and closing would lose the typed text.
void CTextContentWindow::OnOk()
{
    if (IsRunning())
        return;
    ApplyChanges();
    HideWindow();
}

void CTextContentWindow::DocumentRegionRemoved(CRegion* object)
{
    if (!m_Identifier.IsNull() && CRegionIdentifier(object) == m_Identifier) {
        // Typing during a run waits for the refresh after it: a failed run's roll-back brings
        // the object back, and for one that stays removed the user is told.
        if (IsRunning() && IsTextEdited())
            return;
        ClearObject();
        UpdateButtons();
    }
}

// Unbinding comes first, so that ClearObject and UpdateButtons have no document left and do not
// search the layout that is going away.
void CTextContentWindow::DocumentLayoutDeleted(CDocumentLayout*)
{
    Unbind();
    ClearObject();
    UpdateButtons();
}

// Refreshes the box after an undo or redo. A text step on the shown object reloads the box in any
// case, while other steps reload it only if the object exists, nothing is typed and its text
// differs from the one last loaded.
void CTextContentWindow::UndoRedoPerformed(COperation* operation)
{
    m_CurrentLineCached = false;
    if (m_Identifier.IsNull())
        return;
    const auto* text = dynamic_cast<CModifyTextOperation*>(operation);
    const bool textStep = text && text->GetId() == m_Identifier.m_Id;
    // A step of the whole layout may have changed the text as well: shown unless typed over.
    CRegion* object = FindObject();
    if (!textStep && (!object || IsTextEdited() || ObjectText(object) == m_ShownObjectText))
        return;
    LoadText();
    m_Edited = false;
    UpdateTitle();
}

// The new selection is not read from the handler: Init fetches it from the view, asks about typed
// text and reloads.
void CTextContentWindow::SelectionChanged(CSelectionHandler*)
{
    Init(m_Document, false);
}

// Inserts at the caret, replacing a selection as QTextCursor does. Nothing happens when the box is
// disabled, so the panel cannot put text in while no editable object is shown. The focus returns
// to the box so that typing can continue.
void CTextContentWindow::InsertText(const QString& text)
{
    if (!m_Box->isEnabled() || text.isEmpty())
        return;
    QTextCursor cursor = m_Box->textCursor();
    // The whole text goes in, a surrogate pair too, and the caret follows it.
    cursor.insertText(text);
    m_Box->setTextCursor(cursor);
    m_Box->ensureCursorVisible();
    m_Box->setFocus();
    m_Edited = true;
    UpdateTitle();
    m_CurrentLineCached = false;
}

void CTextContentWindow::SetKeyboardLayout(CParameterMap* layout)
{
    m_Panel->SetKeyboardLayout(layout);
}

void CTextContentWindow::Compose()
{
    Retrieve(true);
}

void CTextContentWindow::Extract()
{
    Retrieve(false);
}

// Fetches a text from the level below (Compose) or above (Extract) and puts it into the box only.
// Combinations without a case, such as a glyph from its children, leave the text empty and end in
// the message of TakeRetrievedText.
void CTextContentWindow::Retrieve(bool fromChildren)
{
    CRegion* object = FindObject();
    if (!object)
        return;
    CUniString messages;
    CUniString text;
    switch (object->GetTypeId()) {
    case CRegion::TYPE_LAYOUT_REGION:
        if (CTextRegionInfo* info = TextRegionInfoOf(object); info && fromChildren)
            text = info->RetrieveText(true, false, &messages, false);
        break;
    case CRegion::TYPE_TEXT_LINE:
        // The two flags are opposites, so exactly one source is asked for; the word below does the
        // same.
        text = static_cast<CTextLine*>(object)->RetrieveText(true, false, fromChildren,
                                                             !fromChildren, &messages, false);
        break;
    case CRegion::TYPE_WORD:
        text = static_cast<CWord*>(object)->RetrieveText(true, false, fromChildren, !fromChildren,
                                                         &messages, false);
        break;
    case CRegion::TYPE_GLYPH:
        if (!fromChildren)
            text = static_cast<CGlyph*>(object)->RetrieveText(true, false, &messages);
        break;
    default:
        break;
    }
    TakeRetrievedText(text, messages, fromChildren ? "child regions" : "parent region");
}

// An empty result leaves the box alone and shows a message with the collected details. Otherwise
// the box is filled without m_Loading and without NoteShownText, so a text that differs from the
// loaded one counts as typed and closing asks about it.
void CTextContentWindow::TakeRetrievedText(const CUniString& text, const CUniString& messages,
                                           const char* source)
{
    if (text.isEmpty()) {
        QString message =
            QStringLiteral("The text could not be retrieved because the data\nof the %1 is missing "
                           "or incomplete.")
                .arg(QLatin1String(source));
        if (!messages.isEmpty())
            message += QStringLiteral("\n\n") + messages;
        m_Editor.GetPrompts().ShowMessage(
            {QStringLiteral("Message"), message, PromptButtons::Ok, PromptIcon::Information});
        return;
    }
    // The object keeps its text until the box is applied.
    m_Box->setPlainText(ToBoxText(text));
    m_Edited = true;
    UpdateTitle();
    m_CurrentLineCached = false;
}

// Applies the text without asking, then moves the view's selection; the box itself is refilled
// through SelectionChanged. During a run FindObject returns null and the method stops before
// selecting.
void CTextContentWindow::SelectNext(bool previous)
{
    ApplyChanges();
    CRegion* start = FindObject();
    if (!start || !m_View)
        return;
    // Selecting calls listeners, which could make the view go away. A QPointer becomes null in
    // that case, and the loop tests it before each further step.
    QPointer<CDocumentView> view = m_View;
    CRegion* found = view->SelectNextOrPreviousObject(start, previous);
    // Each step selects; the walk ends at a text region or back at the start.
    const int limit = m_Document->GetDocumentLayout()->GetRegionCount();
    // If a picture B and then a text region C follow the start, the first call gives B and one
    // step gives C, which ends the loop. The step limit stops a walk that circles among regions
    // without text and never meets the start again.
    for (int step = 0; view && found && found != start && IsNonTextRegion(found) && step < limit;
         ++step)
        found = view->SelectNextOrPreviousObject(found, previous);
    if (found)
        m_Editor.UpdatePropertiesDialog();
}

void CTextContentWindow::ToggleTextOverlay()
{
    if (!m_Document || !m_View)
        return;
    m_View->RunViewCommand(COMMAND_OVERLAY);
    // The checkable button has flipped itself on the click, so its state is set again from what
    // the view now reports.
    UpdateButtons();
    m_View->Invalidate();
}

void CTextContentWindow::ApplyFont()
{
    m_Box->setFont(*CFontCache::GetFont(CUniString(CFontCache::UI_FACE), m_FontSize, false));
}

// At a limit the step is ignored and nothing is stored, so the saved size is one that was really
// applied.
void CTextContentWindow::ChangeFontSize(int step)
{
    const int size = m_FontSize + step;
    if (size < MIN_FONT_SIZE || size > MAX_FONT_SIZE)
        return;
    m_FontSize = size;
    ApplyFont();
    m_Editor.SetIntGuiParam(PARAM_FONT_SIZE, size);
}

// The menu opens below its button, or at the mouse pointer if the button has no widget. popup
// returns at once and the menu deletes itself on closing, so the returned pointer must not be kept
// beyond that.
QMenu* CTextContentWindow::ShowLayoutMenu()
{
    QMenu* menu = m_Panel->CreateLayoutMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QWidget* button = m_ToolBar->widgetForAction(GetToolbarAction(COMMAND_LAYOUTS));
    menu->popup(button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
    return menu;
}

// Names the keys meant for the main window. Ctrl is tested before the keypad, so Ctrl with the
// keypad's plus is not one of them. The plain plus of the keypad is, unless a text field has the
// focus and types it. F11 is left out.
bool CTextContentWindow::IsFrameKey(const QKeyEvent* event)
{
    // The box, the hex box and every other text field type the keypad's characters.
    if (IsTextField(QApplication::focusWidget()) && IsKeypadCharacterKey(*event))
        return false;
    const int key = event->key();
    if (event->modifiers() & Qt::ControlModifier)
        return key == Qt::Key_F || key == Qt::Key_N || key == Qt::Key_O || key == Qt::Key_Q
               || key == Qt::Key_S || key == Qt::Key_T || key == Qt::Key_F1;
    if (event->modifiers() & Qt::KeypadModifier)
        return key == Qt::Key_Asterisk || key == Qt::Key_Plus || key == Qt::Key_Minus
               || key == Qt::Key_Period || key == Qt::Key_Comma || key == Qt::Key_Slash;
    return (key >= Qt::Key_F1 && key <= Qt::Key_F10) || key == Qt::Key_F12;
}

// The keypad's part of the frame keys, without Ctrl. These take another way than the rest: they
// are claimed here and triggered by HandOverFrameKey, while the others run as ordinary shortcuts.
bool CTextContentWindow::IsKeypadFrameKey(const QKeyEvent* event)
{
    return (event->modifiers() & Qt::KeypadModifier) && !(event->modifiers() & Qt::ControlModifier)
           && IsFrameKey(event);
}

// Returns true even if nothing was triggered, for another frame key or without a parent, so the
// key press ends here and does not reach the box as input.
bool CTextContentWindow::HandOverFrameKey(const QKeyEvent* event)
{
    if (IsKeypadFrameKey(event) && parentWidget())
        TriggerFrameShortcut(parentWidget()->window(), *event);
    return true;
}

bool CTextContentWindow::event(QEvent* event)
{
    // Only the listed keys reach the main window's shortcuts while this window is active; the
    // keypad's are claimed and run on their key press.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting a ShortcutOverride makes Qt deliver the key as a normal press, and ignoring it
        // lets a shortcut take it. Ctrl+S is thus ignored and goes to the main window, while
        // Ctrl+B is accepted and stays here.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (IsFrameKey(key) && !IsKeypadFrameKey(key))
            event->ignore();
        else
            event->accept();
        return true;
    }
    // Presses in the box and the hex field pass eventFilter first, so this handles the same keys
    // when the focus is elsewhere in the window, for example on a button.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp) {
            SelectNext(key->key() == Qt::Key_PageUp);
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & Qt::ControlModifier)) {
            ApplyChanges();
            return true;
        }
        if (IsKeypadFrameKey(key))
            return HandOverFrameKey(key);
    }
    return QDialog::event(event);
}

// Handles the window's keys before the box and the hex field can use them; Page Down would
// otherwise scroll the box instead of going to the next object. Changes to the keys in event have
// to be repeated here.
bool CTextContentWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && IsFrameKey(static_cast<QKeyEvent*>(event))) {
        // The box would take the keypad's characters; these go to the main window instead.
        if (IsKeypadFrameKey(static_cast<QKeyEvent*>(event)))
            event->accept();
        else
            event->ignore();
        // Returning true keeps the event from the field, which might accept it. The accepted or
        // ignored state set above still tells Qt whether a shortcut may run.
        return true;
    }
    // The caret's place shows only while the box has the focus.
    if (watched == m_Box && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        UpdateStatus();
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        if (key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp) {
            SelectNext(key->key() == Qt::Key_PageUp);
            return true;
        }
        if (ctrl && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            ApplyChanges();
            return true;
        }
        // Limited to the box, so in the hex field Ctrl+A keeps that field's own meaning.
        if (ctrl && key->key() == Qt::Key_A && watched == m_Box) {
            m_Box->selectAll();
            m_Box->ensureCursorVisible();
            return true;
        }
        if (IsFrameKey(key))
            return HandOverFrameKey(key);
    }
    return QDialog::eventFilter(watched, event);
}

void CTextContentWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // "Text content" is checked while this window shows.
    m_Editor.UpdateCommands();
}

void CTextContentWindow::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Runs after the base class, as in showEvent, and lets the command's check mark follow the
    // hidden window.
    m_Editor.UpdateCommands();
}

void CTextContentWindow::changeEvent(QEvent* event)
{
    // The view's overlay may have been switched from elsewhere meanwhile.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        UpdateButtons();
    QDialog::changeEvent(event);
}

} // namespace Ostrel

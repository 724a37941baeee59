/*
 * Shows the layout objects of a document as a tree on one tab and searches their text, helped by a
 * palette of characters, on the other. Init follows a document and fills the tree through
 * AddObjectItems. From then on picks in the tree go to the view through OnTreeSelection, and the
 * view's selection comes back through SelectionChanged, with m_Picking breaking the circle.
 * m_Followed holds the document and view in use and m_Search the last match, from which the next
 * text search goes on. While an algorithm runs the tree can be built, but nothing is selected in
 * the live layout.
 */
#include "dialogs/objects/RegionsWindow.h"

#include "dialogs/objects/FrameKeyHandOver.h"
#include "dialogs/objects/KeyboardLayoutStore.h"
#include "dialogs/objects/ObjectDialogHost.h"
#include "dialogs/objects/PictureBox.h"
#include "dialogs/objects/TextDialog.h"
#include "document/DisplayMode.h"
#include "document/EditorHost.h"
#include "document/QuilloraDoc.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "layout/DocumentLayout.h"
#include "layout/Glyph.h"
#include "layout/LayoutRegion.h"
#include "layout/TextLine.h"
#include "layout/TextRegionInfo.h"
#include "layout/Word.h"
#include "platform/gui/DialogUnits.h"
#include "platform/gui/FontCache.h"
#include "platform/gui/KeyboardHandOver.h"
#include "platform/gui/ThemeIcon.h"
#include "platform/gui/SingleLineField.h"
#include "view/DocumentView.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace Ostrel {

namespace {

// The keys the window hands to the main window.
bool IsRegionsFrameKey(int key, Qt::KeyboardModifiers modifiers)
{
    return CFrameKeyHandOver::IsFrameKey(
        key, modifiers,
        {Qt::Key_N, Qt::Key_O, Qt::Key_Q, Qt::Key_S, Qt::Key_F, Qt::Key_Z, Qt::Key_Y, Qt::Key_F1,
         Qt::Key_A, Qt::Key_T, Qt::Key_B},
        {Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Asterisk, Qt::Key_Slash});
}

// Used before an object of another level is selected: the view must first show that object's
// level. Type codes other than line, word and glyph fall to the regions mode, so there is a result
// for each input.
const CDisplayMode& ModeOfLevel(int level)
{
    switch (level) {
    case CRegion::TYPE_TEXT_LINE:
        return CDisplayMode::TEXTLINES;
    case CRegion::TYPE_WORD:
        return CDisplayMode::WORDS;
    case CRegion::TYPE_GLYPH:
        return CDisplayMode::GLYPHS;
    default:
        return CDisplayMode::REGIONS;
    }
}

// A temporary region, line or word gets a fixed caption without its id, while a glyph is captioned
// by its id in either case. A word with the id "w7" reads "Word w7". The cast to CLayoutRegion
// rests on the type id tested by the switch.
CUniString ItemText(CRegion* object)
{
    const CUniString id = object->GetId();
    switch (object->GetTypeId()) {
    case CRegion::TYPE_LAYOUT_REGION:
        if (object->IsTemporary())
            return CUniString("[Temporary Region]");
        return CUniString(static_cast<CLayoutRegion*>(object)->GetTypeName()
                          + QStringLiteral(" Region ") + id);
    case CRegion::TYPE_TEXT_LINE:
        return object->IsTemporary() ? CUniString("[Temporary Line]")
                                     : CUniString(QStringLiteral("Text Line ") + id);
    case CRegion::TYPE_WORD:
        return object->IsTemporary() ? CUniString("[Temporary Word]")
                                     : CUniString(QStringLiteral("Word ") + id);
    default:
        return CUniString(QStringLiteral("Glyph ") + id);
    }
}

} // namespace

// Builds the widgets first and connects them last. Adding the first tab already makes QTabBar emit
// currentChanged, and OnTabChanged touches the palette, its scroll bar and the refresh button,
// which do not exist at that point.
CRegionsWindow::CRegionsWindow(QWidget* parent, CEditorHost& editor, CObjectDialogHost& dialogs,
                               CKeyboardLayoutStore* store)
    : QWidget(parent, Qt::Tool), m_Editor(editor), m_Dialogs(dialogs)
{
    setObjectName(QStringLiteral("regionsWindow"));
    setWindowTitle(QStringLiteral("Regions and Text Search"));
    resize(CDialogUnits::ToPixels(275, 200));
    auto* layout = new QVBoxLayout(this);
    m_Tabs = new QTabBar(this);
    m_Tabs->setObjectName(QStringLiteral("tabs"));
    m_Tabs->addTab(QStringLiteral("Regions"));
    m_Tabs->addTab(QStringLiteral("Text Search"));
    layout->addWidget(m_Tabs);

    auto* searchRow = new QHBoxLayout();
    m_SearchBox = new QLineEdit(this);
    m_SearchBox->setObjectName(QStringLiteral("searchBox"));
    m_SearchBox->setMaxLength(256);
    KeepFirstLineOfInsertions(m_SearchBox);
    // The font may be null; the box then keeps its default font.
    if (const QFont* font = CFontCache::GetFont(CUniString(CFontCache::UI_FACE), 14, false))
        m_SearchBox->setFont(*font);
    m_FindButton = new QPushButton(QStringLiteral("Find region"), this);
    m_FindButton->setObjectName(QStringLiteral("find"));
    m_LookIn = new QLabel(QStringLiteral("Look in:"), this);
    m_CurrentLevel = new QRadioButton(QStringLiteral("Current level"), this);
    m_CurrentLevel->setObjectName(QStringLiteral("33380"));
    m_CurrentLevel->setToolTip(QStringLiteral("Search exclusively in the current level"));
    // Both radio buttons have the window as parent, so Qt makes them exclusive: checking one
    // clears the other, and StartObject and FindText need to ask only m_AllLevels.
    m_CurrentLevel->setChecked(true);
    m_AllLevels = new QRadioButton(QStringLiteral("All levels"), this);
    m_AllLevels->setObjectName(QStringLiteral("33381"));
    m_AllLevels->setToolTip(QStringLiteral("Search in all levels (region, line, word and glyph)"));
    auto* levels = new QVBoxLayout();
    levels->addWidget(m_CurrentLevel);
    levels->addWidget(m_AllLevels);
    searchRow->addWidget(m_SearchBox, 1);
    searchRow->addWidget(m_FindButton);
    searchRow->addWidget(m_LookIn);
    searchRow->addLayout(levels);
    layout->addLayout(searchRow);
    // The window starts on tab 0, the tree, where the level choice has no use; OnTabChanged shows
    // these three with the search tab.
    m_LookIn->hide();
    m_CurrentLevel->hide();
    m_AllLevels->hide();

    m_NoMatch = new QLabel(QStringLiteral("No match found"), this);
    m_NoMatch->setObjectName(QStringLiteral("noMatch"));
    m_NoMatch->hide();
    layout->addWidget(m_NoMatch);

    m_Tree = new CObjectTree(this);
    m_Tree->setObjectName(QStringLiteral("regionTree"));
    m_Tree->installEventFilter(this);
    m_Tree->SetIcons({ThemeIcon("view-list-tree", QStringLiteral("Regions")),
                      ThemeIcon("draw-rectangle", QStringLiteral("Page Element"))});
    layout->addWidget(m_Tree, 1);
    m_Palette = new QWidget(this);
    m_Palette->setObjectName(QStringLiteral("palette"));
    m_Palette->hide();
    layout->addWidget(m_Palette, 1);
    m_Palette->installEventFilter(this);
    // Needs m_Palette, the parent of the scroll bar and of the character buttons.
    MakeCharacterButtons(store);

    auto* buttons = new QHBoxLayout();
    m_RefreshButton = new QPushButton(QStringLiteral("Refresh"), this);
    m_RefreshButton->setObjectName(QStringLiteral("refresh"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("close"));
    buttons->addStretch(1);
    buttons->addWidget(m_RefreshButton);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(m_Tabs, &QTabBar::currentChanged, this, &CRegionsWindow::OnTabChanged);
    connect(m_Tree, &QTreeWidget::currentItemChanged, this, &CRegionsWindow::OnTreeSelection);
    connect(m_Tree, &QTreeWidget::itemDoubleClicked, this, &CRegionsWindow::GoToObject);
    connect(m_FindButton, &QPushButton::clicked, this, &CRegionsWindow::Find);
    // A match belongs to the text it was found with, so any change of the text, typed or put in by
    // InsertCharacter, makes the next search start afresh.
    connect(m_SearchBox, &QLineEdit::textChanged, this, [this] { m_Search.Clear(); });
    // Init leaves the tree as it is when the document is the one already followed, so the flag has
    // to be set first to get a refill.
    connect(m_RefreshButton, &QPushButton::clicked, this, [this] {
        m_Rebuild = true;
        Init(Document());
    });
    // hide() sends no close event, so closeEvent does not run on this path and the document has to
    // be let go here.
    connect(close, &QPushButton::clicked, this, [this] {
        Detach();
        hide();
    });

    m_Keys = new CFrameKeyHandOver(this, IsRegionsFrameKey);
    m_Keys->Watch(this);
}

CRegionsWindow::~CRegionsWindow()
{
    // Following ends before the items go, the same order as in CloseStep.
    m_Followed.Leave();
    m_Tree->DeleteAll();
}

CDocumentView* CRegionsWindow::View() const
{
    return m_Followed.GetView();
}

// False without a document as well, so a caller that goes on to use the view or the layout has to
// test for those itself.
bool CRegionsWindow::IsRunning() const
{
    return Document() && Document()->IsAlgorithmRunning();
}

// Looks in the layout being painted and at the view's current level only: with the view at words,
// a selected line is not returned. After a change of display mode the result can therefore differ.
// During a run the pointers belong to the painted copy and must not be compared with objects of
// the live layout; the callers that compare them return earlier in that case.
std::vector<CRegion*> CRegionsWindow::SelectedObjects() const
{
    CDocumentView* view = View();
    if (!view)
        return {};
    return view->GetSelectionHandler().FindSelected(Document()->GetPaintLayout(),
                                                    view->GetDisplayMode().GetObjectType());
}

// Nothing here can refuse the closing, so the answer is true in all cases. Unlike the Close button
// and Escape, this also empties the tree.
bool CRegionsWindow::CloseStep()
{
    Detach();
    DeleteTree();
    hide();
    return true;
}

// Indexes other than 0 and 1 are ignored. The switch itself is done by OnTabChanged, which runs
// from the tab bar's signal.
void CRegionsWindow::SelectTab(int tab)
{
    if (tab == m_Tabs->currentIndex() || tab < 0 || tab > 1)
        return;
    m_Tabs->setCurrentIndex(tab);
}

void CRegionsWindow::OnTabChanged(int index)
{
    // Set before all else, because UpdateTitle and the button layout below read it.
    m_TreeTab = index == 0;
    m_Tree->setVisible(m_TreeTab);
    m_Palette->setVisible(!m_TreeTab);
    m_PaletteScroll->setVisible(!m_TreeTab);
    m_RefreshButton->setVisible(m_TreeTab);
    m_LookIn->setVisible(!m_TreeTab);
    m_CurrentLevel->setVisible(!m_TreeTab);
    m_AllLevels->setVisible(!m_TreeTab);
    m_FindButton->setText(m_TreeTab ? QStringLiteral("Find region") : QStringLiteral("Find next"));
    m_SearchBox->clear();
    // Clearing a box that is already empty emits no textChanged, so the last match is dropped
    // explicitly.
    m_Search.Clear();
    m_NoMatch->hide();
    UpdateTitle();
    LayoutCharacterButtons(!m_TreeTab);
}

// Makes one button for each string entry of the store's first layout. Without a store or a layout
// the palette stays empty, but the scroll bar is still made, since OnTabChanged and
// LayoutCharacterButtons use it unconditionally.
void CRegionsWindow::MakeCharacterButtons(CKeyboardLayoutStore* store)
{
    m_PaletteScroll = new QScrollBar(Qt::Vertical, m_Palette);
    m_PaletteScroll->setObjectName(QStringLiteral("1009"));
    m_PaletteScroll->hide();
    CParameterMap* layout = store ? store->GetLayout(0) : nullptr;
    const QFont* font = CFontCache::GetFont(CUniString(CFontCache::UI_FACE), 28, false);
    for (int i = 0; layout && i < layout->GetSize(); ++i) {
        const CParameter* key = layout->Get(i);
        if (!dynamic_cast<const CStringParameter*>(key))
            continue;
        auto* button = new CPictureBox(key, font, m_Palette);
        // Numbered by the buttons made so far, not by the entry's index: skipped entries leave no
        // gap, so the names run 20000, 20001 and so on.
        button->setObjectName(QStringLiteral("%1").arg(20000 + m_Characters.size()));
        button->setToolTip(button->GetDescription() + QStringLiteral("\nU+") + button->GetValue());
        button->hide();
        connect(button, &QAbstractButton::clicked, this,
                [this, button] { InsertCharacter(button); });
        m_Characters.push_back(button);
    }
    const int count = static_cast<int>(m_Characters.size());
    // The value counts rows, as LayoutCharacterButtons takes it. With 99 buttons the maximum is
    // (99 - 44) / 11 = 5; with 44 or fewer it is 0 and there is nothing to scroll.
    m_PaletteScroll->setRange(0, std::max(0, (count - 44) / 11));
    m_PaletteScroll->setSingleStep(1);
    m_PaletteScroll->setPageStep(3);
    connect(m_PaletteScroll, &QScrollBar::valueChanged, this,
            [this] { LayoutCharacterButtons(!m_TreeTab); });
}

// Lays all buttons out on one grid shifted up by the scrolled rows and shows those that fall
// inside the palette. With the scroll value 2 the grid starts at 6 - 2 * pitch, so row 2 lands at
// y = 6. Rows above it, and buttons that would be cut off at the bottom, are hidden. With show
// false it hides them all.
void CRegionsWindow::LayoutCharacterButtons(bool show)
{
    // One pixel less than the box, so that neighbours overlap by one pixel.
    const int pitch = CPictureBox::SIZE - 1;
    const int scrollWidth = m_PaletteScroll->sizeHint().width();
    const int width = m_Palette->width() - scrollWidth;
    m_PaletteScroll->setGeometry(m_Palette->width() - scrollWidth, 0, scrollWidth,
                                 m_Palette->height());
    const int scroll = m_PaletteScroll->value();
    const int left = 6;
    int x = left;
    int y = 6 - pitch * scroll;
    int row = 0;
    for (CPictureBox* button : m_Characters) {
        if (show && row >= scroll && y + CPictureBox::SIZE <= m_Palette->height()) {
            button->setGeometry(x, y, CPictureBox::SIZE, CPictureBox::SIZE);
            button->show();
        } else {
            button->hide();
        }
        // The position advances for hidden buttons too; otherwise the rows after them would shift.
        x += pitch;
        // The test is on the place of the next button. With a width of 400 a new row starts once x
        // exceeds 6 + 400 - 50 = 356.
        if (x > left + width - 50) {
            x = left;
            ++row;
            y += pitch;
        }
    }
}

// Replaces the selected text or, without a selection, inserts at the cursor. With "bc" selected in
// "abcd", the character "x" gives "axd" and the cursor goes to 2.
void CRegionsWindow::InsertCharacter(const CPictureBox* button)
{
    const QString character = button->GetCharacter();
    if (character.isEmpty())
        return;
    const QString text = m_SearchBox->text();
    // The range is read before setText, which drops the selection and moves the cursor to the end.
    const int start = m_SearchBox->hasSelectedText() ? m_SearchBox->selectionStart()
                                                     : m_SearchBox->cursorPosition();
    const int end = m_SearchBox->hasSelectedText() ? m_SearchBox->selectionEnd() : start;
    m_SearchBox->setText(text.left(start) + character + text.mid(end));
    // After the whole character, also one of two units.
    m_SearchBox->setCursorPosition(start + static_cast<int>(character.size()));
    m_SearchBox->setFocus();
}

bool CRegionsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the tree goes to the chosen object, as a double click does, and never reaches Find.
    if (watched == m_Tree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            GoToObject();
            return true;
        }
    }
    // The grid depends on the palette's size, which may not be final yet when OnTabChanged lays it
    // out. The event itself is passed on.
    if (watched == m_Palette && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        LayoutCharacterButtons(!m_TreeTab);
    return QWidget::eventFilter(watched, event);
}

// For a document titled "A" this gives "Regions for A" or "Search A"; without a document only the
// first word remains.
void CRegionsWindow::UpdateTitle()
{
    QString title = m_TreeTab ? QStringLiteral("Regions") : QStringLiteral("Search");
    if (Document())
        title +=
            (m_TreeTab ? QStringLiteral(" for ") : QStringLiteral(" ")) + Document()->GetTitle();
    setWindowTitle(title);
}

// Refills the tree for another document or when m_Rebuild is set; otherwise it just moves the tree
// to the view's selected object. Without a view to show it returns before touching anything, so a
// pending rebuild stays pending.
void CRegionsWindow::Init(CQuilloraDoc* document)
{
    if (m_Editor.IsLogging())
        m_Editor.Log(document ? std::optional<CUniString>(document->GetTitle()) : std::nullopt,
                     CUniString("Init Regions Dialogue"));
    CDocumentView* view = m_Followed.ViewToShow(document);
    if (!view)
        return;
    if (document != Document() || m_Rebuild) {
        m_Rebuild = false;
        // Has to be worked out before Follow, which changes what Document() returns.
        const bool changed = document != Document();
        m_Followed.Follow(document);
        UpdateTitle();
        DeleteTree();
        m_Root = new CTreeItem(m_Tree, nullptr, TreeItemKind::Static, CUniString("Regions"));
        m_Root->SetIconIndex(0);
        // During a run the copy the view paints; the take-over refills the tree.
        CDocumentLayout* layout = document->GetPaintLayout();
        std::vector<CRegion*> regions;
        // Only these page-level regions are sorted by type; what they contain is added in the
        // layout's order. The casts in the comparison rely on the page level holding layout
        // regions.
        for (int i = 0; i < layout->GetRegionCount(); ++i)
            regions.push_back(layout->GetRegion(i));
        // Regions of one type keep the layout's order.
        std::stable_sort(regions.begin(), regions.end(), [](CRegion* a, CRegion* b) {
            return static_cast<CLayoutRegion*>(a)->GetType()
                   < static_cast<CLayoutRegion*>(b)->GetType();
        });
        for (CRegion* region : regions)
            AddObjectItems(region, m_Root);
        // Built outside the tree and put in at once, so that the view hears of it once.
        m_Tree->addTopLevelItem(m_Root);
        // Qt keeps the expanded state in the view, so it can be set only once the item is in the
        // tree.
        m_Root->setExpanded(true);
        // The root is no page element, so OnTreeSelection returns at once and a refill leaves the
        // view's selection alone.
        m_Tree->setCurrentItem(m_Root);
        // A refresh of the same document keeps the last match, so the next text search goes on
        // from it.
        if (changed)
            m_Search.Clear();
        return;
    }
    if (const std::vector<CRegion*> selected = SelectedObjects(); selected.size() == 1)
        SelectItemOfRegion(selected.front()->GetId());
}

// Adds the object and, by recursion, all it holds: region, nested regions, lines, words, glyphs.
// Glyphs end the recursion. Lines are added just for regions of the text type that have text
// information.
void CRegionsWindow::AddObjectItems(CRegion* object, CTreeItem* parent)
{
    auto* item = new CPageElementTreeItem(m_Tree, parent, ItemText(object), object);
    switch (object->GetTypeId()) {
    case CRegion::TYPE_LAYOUT_REGION:
        // A table's cells, as in the page file: before the region's own lines.
        for (int i = 0; i < static_cast<CLayoutRegion*>(object)->GetRegionCount(); ++i)
            AddObjectItems(static_cast<CLayoutRegion*>(object)->GetRegion(i), item);
        if (CTextRegionInfo* info = TextRegionInfoOf(object);
            info && static_cast<CLayoutRegion*>(object)->GetType() == CLayoutRegion::TYPE_TEXT)
            for (int i = 0; i < info->GetTextLineCount(); ++i)
                AddObjectItems(info->GetTextLine(i), item);
        break;
    case CRegion::TYPE_TEXT_LINE: {
        auto* line = static_cast<CTextLine*>(object);
        for (int i = 0; i < line->GetWordCount(); ++i)
            AddObjectItems(line->GetWord(i), item);
        break;
    }
    case CRegion::TYPE_WORD: {
        auto* word = static_cast<CWord*>(object);
        for (int i = 0; i < word->GetGlyphCount(); ++i)
            AddObjectItems(word->GetGlyph(i), item);
        break;
    }
    default:
        break;
    }
}

// The root is deleted with the other items. The pointer must be reset, because several methods
// take a non-null m_Root as the sign that the tree is filled.
void CRegionsWindow::DeleteTree()
{
    m_Tree->DeleteAll();
    m_Root = nullptr;
}

// An id without an item leads to the root, so the tree does not go on showing the object picked
// before. Changing the current item runs OnTreeSelection, which selects the object in the view
// again under m_Picking; there the round trip ends.
void CRegionsWindow::SelectItemOfRegion(const CUniString& id)
{
    CTreeItem* item = m_Tree->FindItem(id);
    m_Tree->setCurrentItem(item ? item : m_Root);
}

void CRegionsWindow::OnTreeSelection()
{
    auto* item = dynamic_cast<CPageElementTreeItem*>(m_Tree->CurrentItem());
    CDocumentView* view = View();
    // The view selects in the live layout, which a run's worker owns: as a click in the view,
    // the item selects nothing until the take-over.
    if (!item || !view || IsRunning())
        return;
    // The object is looked up again by type and id, since the tree may have been filled from the
    // painted copy during a run. If the live layout no longer has it, the view stays as it is.
    CDocumentLayout* layout = Document()->GetDocumentLayout();
    CRegion* shown =
        layout ? layout->FindRegionOrNested(item->GetObjectType(), item->GetId()) : nullptr;
    if (!shown)
        return;
    // The view's selection that follows must not move the pick.
    const QScopedValueRollback<bool> picking(m_Picking, true);
    // Selection is read by level, so the view is brought to the object's level before the object
    // is selected.
    if (view->GetDisplayMode().GetObjectType() != shown->GetTypeId()) {
        view->SetDisplayMode(ModeOfLevel(shown->GetTypeId()));
        const std::vector<CRegion*> selected = SelectedObjects();
        if (std::find(selected.begin(), selected.end(), shown) == selected.end())
            view->SetToolMode(view->GetToolMode(), true);
    }
    view->SelectObjectById(shown->GetId(), true, true);
}

void CRegionsWindow::Find()
{
    if (m_TreeTab)
        FindInTree();
    else
        FindText();
}

// Only hands over the keyboard: the object was already selected by OnTreeSelection when its item
// became current. On the root or without a view nothing happens.
void CRegionsWindow::GoToObject()
{
    CDocumentView* view = View();
    if (view && dynamic_cast<CPageElementTreeItem*>(m_Tree->CurrentItem()))
        HandKeyboardTo(*view);
}

void CRegionsWindow::FindInTree()
{
    const QString id = m_SearchBox->text();
    CTreeItem* item = m_Tree->FindItem(CUniString(id));
    m_NoMatch->setText(item ? QString() : QStringLiteral("No object has the id \"%1\"").arg(id));
    m_NoMatch->setVisible(!item);
    if (item) {
        // This selects the object in the view too, by way of OnTreeSelection.
        m_Tree->setCurrentItem(item);
        GoToObject();
        return;
    }
    // The object shown before is no answer to this id: neither the tree nor the view goes on
    // showing it, where Delete would act on it.
    if (m_Root)
        m_Tree->setCurrentItem(m_Root);
    // During a run the selection stays as it is. Otherwise it is cleared with m_Picking set, as
    // the tree is already at the root and needs no answer from SelectionChanged.
    if (CDocumentView* view = View(); view && !IsRunning()) {
        const QScopedValueRollback<bool> picking(m_Picking, true);
        view->SelectAll(false);
    }
}

// Chooses where a text search begins: the last match if the layout still has it, else the one
// selected object, else the first region when all levels are searched or the first object of the
// view's level. Null means that there is nothing to search.
CRegion* CRegionsWindow::StartObject(CDocumentLayout* layout, int viewLevel)
{
    if (const CRegionIdentifier& found = m_Search.GetLastFound(); !found.IsNull()) {
        // A table cell, or what it holds, is not among the page's own objects.
        CRegion* last = layout->FindRegion(found);
        if (!last)
            last = layout->FindRegionOrNested(found.m_Type, found.m_Id);
        if (last)
            return last;
    }
    if (const std::vector<CRegion*> selected = SelectedObjects(); selected.size() == 1)
        return selected.front();
    if (m_AllLevels->isChecked())
        return layout->GetRegionCount() > 0 ? layout->GetRegion(0) : nullptr;
    return CTextSearch::FirstObjectOfLevel(layout, viewLevel);
}

// Finds the next match, selects its object and marks the text in the text window. Pressing the
// button again continues behind the match, because the object and the end offset are kept in
// m_Search.
void CRegionsWindow::FindText()
{
    CDocumentView* view = View();
    CDocumentLayout* layout = view ? Document()->GetDocumentLayout() : nullptr;
    // A match is selected in the live layout, which a run's worker owns.
    if (!layout || IsRunning())
        return;
    // A match moves the text window to another object, so its pending edits are dealt with first.
    // If it is still edited afterwards, the search stops and the user is put back in the text.
    if (CTextDialog* text = m_Dialogs.GetShownTextDialog()) {
        text->QueryApplyChanges(true);
        if (text->IsEdited()) {
            text->FocusTextBox();
            return;
        }
    }
    // Its length also gives the start of the match further down.
    const QString searchText = CTextSearch::LowerCaseUnits(m_SearchBox->text());
    const int viewLevel = view->GetDisplayMode().GetObjectType();
    // The view has been switched to another level since the last match, so the search starts from
    // the selection or the first object instead.
    if (!m_Search.GetLastFound().IsNull() && m_Search.GetLastFound().m_Type != viewLevel)
        m_Search.Clear();
    CRegion* start = StartObject(layout, viewLevel);
    m_NoMatch->setText(QStringLiteral("No match found"));
    if (!start) {
        m_NoMatch->show();
        return;
    }
    // The kept offset is valid only in the object it was found in. If StartObject had to choose
    // another one, the search begins at 0.
    const bool fromLast =
        !m_Search.GetLastFound().IsNull() && start->GetId() == m_Search.GetLastFound().m_Id;
    int offset = fromLast ? m_Search.GetLastOffset() : 0;
    CRegion* found =
        m_Search.SearchObjects(layout, start, offset, m_AllLevels->isChecked(), searchText);
    m_NoMatch->setVisible(found == nullptr);
    if (!found)
        return;
    // The search has moved offset to the end of the match. If "the" ends at 10, the text window
    // marks 7 to 10 and the next search starts at 10.
    m_Search.SetLastFound(found, offset);
    if (found->GetTypeId() != viewLevel)
        view->SetDisplayMode(ModeOfLevel(found->GetTypeId()));
    // m_Picking is not set here, unlike in OnTreeSelection, so SelectionChanged can move the tree
    // to the object found.
    view->SelectObjectById(found->GetId(), true, false);
    // The text window follows the view's selection: it must not offer another object's text.
    const std::vector<CRegion*> selected = SelectedObjects();
    if (std::find(selected.begin(), selected.end(), found) == selected.end())
        return;
    if (CTextDialog* text = m_Dialogs.OpenTextDialog())
        text->SelectText(offset - static_cast<int>(searchText.size()), offset);
}

// The log entry and the repaint come first, since both need the document and view that Leave gives
// up. The tree's items stay; CloseStep removes them on its own.
void CRegionsWindow::Detach()
{
    if (m_Editor.IsLogging())
        m_Editor.Log(Document() ? std::optional<CUniString>(Document()->GetTitle()) : std::nullopt,
                     CUniString("Close Regions Dialogue"));
    if (CDocumentView* view = View())
        view->Invalidate();
    m_Followed.Leave();
    m_Search.Clear();
}

// Covers closing by the window frame. The Close button and Escape hide the window instead and call
// Detach themselves.
void CRegionsWindow::closeEvent(QCloseEvent* event)
{
    Detach();
    QWidget::closeEvent(event);
}

void CRegionsWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_SearchBox->setFocus();
}

// Gets the keys that the focused child did not use up. Enter in the search box arrives here and
// starts the search, while Enter in the tree is caught by eventFilter.
void CRegionsWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Find();
        return;
    }
    // With the focus elsewhere in the window, a paste still goes to the search box.
    if (event->key() == Qt::Key_V && (event->modifiers() & Qt::ControlModifier)) {
        m_SearchBox->paste();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        Detach();
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Moves the tree to the view's selection if that is exactly one object; none or several lead to
// the root. While m_Picking is set the change came from this window, and answering it would move
// the item just picked.
void CRegionsWindow::SelectionChanged(CSelectionHandler* handler)
{
    CDocumentView* view = View();
    if (!view || !handler || m_Picking)
        return;
    const int level = view->GetDisplayMode().GetObjectType();
    const std::vector<CRegion*> selected = SelectedObjects();
    if (level >= CRegion::TYPE_LAYOUT_REGION && level <= CRegion::TYPE_GLYPH
        && selected.size() == 1)
        SelectItemOfRegion(selected.front()->GetId());
    else if (m_Root)
        m_Tree->setCurrentItem(m_Root);
}

void CRegionsWindow::DocumentRegionRemoved(CRegion* object)
{
    if (!object)
        return;
    // A hidden window does not edit its tree; the flag makes the next Init build it anew.
    if (!isVisible()) {
        m_Rebuild = true;
        return;
    }
    m_Tree->RemoveItem(m_Tree->FindItem(object->GetId()));
}

// The items of a deletion of many regions leave together once all were announced.
void CRegionsWindow::DocumentRemovalsBegun()
{
    m_Tree->HoldRemovals();
}

void CRegionsWindow::DocumentRemovalsEnded()
{
    m_Tree->ReleaseRemovals();
}

// The tree is emptied whichever layout is named, but the document is given up only if the layout
// is its current one or null is passed.
void CRegionsWindow::DocumentLayoutDeleted(CDocumentLayout* layout)
{
    DeleteTree();
    if (Document() && (!layout || Document()->GetDocumentLayout() == layout))
        m_Followed.Forget();
    setWindowTitle(QStringLiteral("Regions and Text Search"));
}

// Skipped while the tree is empty or waits for a rebuild, which will include the object anyway. An
// old item of the same id is deleted with its children, and AddObjectItems makes them again at the
// new place; for a new object there is none and the delete does nothing.
void CRegionsWindow::DocumentRegionAdded(CRegion* object)
{
    if (!object || !m_Root || m_Rebuild)
        return;
    // A child that moves to another parent (into a holder of orphaned objects and back) is only
    // announced at its new place: the item of its old place goes.
    delete m_Tree->FindItem(object->GetId());
    CTreeItem* parent = m_Root;
    // Lines, words and glyphs go under the item of their parent. If the parent has no item, the
    // object gets none either.
    if (object->GetTypeId() != CRegion::TYPE_LAYOUT_REGION) {
        parent = object->GetParent() ? m_Tree->FindItem(object->GetParent()->GetId()) : nullptr;
        if (!parent)
            return;
    }
    AddObjectItems(object, parent);
}

} // namespace Ostrel

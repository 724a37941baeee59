#pragma once
// CRegionsWindow: the regions window. The tab "Regions" lists every page element of the active
// document in a tree (regions by type, and below text regions their lines, words and glyphs);
// selecting an item selects the object in the view. The tab "Text Search" searches the text
// content of the page (CTextSearch) and shows each match in the view and in the text window.
// It follows the active document (Init), listens to its layout and its view's selection, and
// changes nothing in the layout. While a run's worker owns the layout the window reads the copy
// the view paints, and neither its tree nor its search moves the view's selection until the
// take-over refills it. GUI thread only.

#include "dialogs/objects/FollowedDocument.h"
#include "dialogs/objects/ObjectTree.h"
#include "dialogs/objects/RegionsDialog.h"
#include "dialogs/objects/TextSearch.h"
#include "layout/DocumentChangeListener.h"
#include "view/SelectionChangeListener.h"

#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabBar;

namespace Ostrel {

class CDocumentView;
class CEditorHost;
class CFrameKeyHandOver;
class CKeyboardLayoutStore;
class CObjectDialogHost;
class CPictureBox;
class CQuilloraDoc;

class CRegionsWindow : public QWidget,
                       public CRegionsDialog,
                       public CDocumentChangeListener,
                       public CSelectionChangeListener
{
    Q_OBJECT
public:
    // editor: prompts and the log; dialogs: the text window; store: the keyboard layouts, whose
    // first layout the search tab's palette shows (null: no palette). All outlive the window.
    CRegionsWindow(QWidget* parent, CEditorHost& editor, CObjectDialogHost& dialogs,
                   CKeyboardLayoutStore* store);
    ~CRegionsWindow() override;

    // CToolWindow
    QWidget* GetWindow() override { return this; }
    bool CloseStep() override;
    void UpdateTitle() override;
    // CRegionsDialog
    void SelectTab(int tab) override;
    void Init(CQuilloraDoc* document) override;
    void MarkForRebuild() override { m_Rebuild = true; }

    // "Find region" on the tree tab (the object of the id typed, which it goes to as a double click
    // does), "Find next" on the search tab; also Enter, but in the tree.
    void Find();
    CObjectTree* GetTree() const { return m_Tree; }
    // The palette's buttons, in the first layout's order.
    const std::vector<CPictureBox*>& GetCharacterButtons() const { return m_Characters; }
    QScrollBar* GetPaletteScrollBar() const { return m_PaletteScroll; }
    // Leaves the document: for "Close", Escape and the window's close.
    void Detach();

    // CDocumentChangeListener
    void DocumentRegionRemoved(CRegion* object) override;
    void DocumentLayoutDeleted(CDocumentLayout* layout) override;
    void DocumentRegionAdded(CRegion* object) override;
    void DocumentRemovalsBegun() override;
    void DocumentRemovalsEnded() override;
    // CSelectionChangeListener
    void SelectionChanged(CSelectionHandler* handler) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The palette is laid out again whenever its area changes; Enter in the tree goes to the
    // chosen object.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnTabChanged(int index);
    void OnTreeSelection();
    // A double click or Enter on an object's item goes to the object: the view that shows it takes
    // the keyboard.
    void GoToObject();
    void AddObjectItems(CRegion* object, CTreeItem* parent);
    void DeleteTree();
    void SelectItemOfRegion(const CUniString& id);
    void FindInTree();
    void FindText();
    // The start of a search; null when there is none.
    CRegion* StartObject(CDocumentLayout* layout, int viewLevel);
    CQuilloraDoc* Document() const { return m_Followed.GetDocument(); }
    CDocumentView* View() const;
    // Whether a run's worker owns the followed document's layout (until its take-over ends).
    bool IsRunning() const;
    // The view's selected objects at its level, found in what the view paints.
    std::vector<CRegion*> SelectedObjects() const;
    void MakeCharacterButtons(CKeyboardLayoutStore* store);
    // Places the palette's buttons from the scroll position; with show false hides them all.
    void LayoutCharacterButtons(bool show);
    // The button's character replaces the search box's selection.
    void InsertCharacter(const CPictureBox* button);

    CEditorHost& m_Editor;
    CObjectDialogHost& m_Dialogs;
    CObjectTree* m_Tree = nullptr;
    CTreeItem* m_Root = nullptr;
    CFollowedDocument m_Followed{this, this};
    bool m_Rebuild = false;
    // True while a picked item has the view select what shows it.
    bool m_Picking = false;
    QLineEdit* m_SearchBox = nullptr;
    QPushButton* m_FindButton = nullptr;
    QTabBar* m_Tabs = nullptr;
    bool m_TreeTab = true;
    CTextSearch m_Search;
    QLabel* m_LookIn = nullptr;
    QRadioButton* m_CurrentLevel = nullptr;
    QRadioButton* m_AllLevels = nullptr;
    QPushButton* m_RefreshButton = nullptr;
    QLabel* m_NoMatch = nullptr;
    // The search tab's special characters.
    QWidget* m_Palette = nullptr;
    std::vector<CPictureBox*> m_Characters;
    QScrollBar* m_PaletteScroll = nullptr;
    CFrameKeyHandOver* m_Keys = nullptr;
};

} // namespace Ostrel

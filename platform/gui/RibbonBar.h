#pragma once
// CRibbonBar: the command bar of the editor in place of a menu bar. Its top row holds the
// application button with its menu, the quick access toolbar (or that toolbar sits in a row of
// its own below), the category tabs and buttons on the tab row; below them the active category's
// panels. Key tips become Alt mnemonics. The right-click menu offers exactly two items: customise
// the quick access toolbar, and move it above or below the ribbon.

#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

class QAction;
class QHBoxLayout;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace Ostrel {

class CRibbonCategory;

class CRibbonBar : public QWidget
{
    Q_OBJECT
public:
    explicit CRibbonBar(QWidget* parent = nullptr);

    // The application button: text with its key tip, tool tip, icon; returns its menu to fill.
    QMenu* SetApplicationButton(const QString& text, QChar keyTip, const QString& toolTip,
                                const QIcon& icon);
    QToolButton* GetApplicationButton() const { return m_ApplicationButton; }

    // A button at the right end of the tab row for the command (borrowed).
    void AddTabRowButton(QAction* command, const QString& label, QChar keyTip);

    // The category belongs to the ribbon. keyTip: the letter that Alt selects it with.
    CRibbonCategory* AddCategory(const QString& name, QChar keyTip);
    int GetCategoryCount() const;
    CRibbonCategory* GetCategory(int index) const;
    int GetActiveCategoryIndex() const;
    // Shows the category; CategoryActivated follows as for a click.
    void SetActiveCategory(int index);

    // The commands the customisation dialog offers, and those the toolbar shows (borrowed).
    void SetQuickAccessCandidates(const QList<QAction*>& commands)
    {
        m_QuickAccessCandidates = commands;
    }
    void SetQuickAccessCommands(const QList<QAction*>& commands);
    QList<QAction*> GetQuickAccessCommands() const { return m_QuickAccessCommands; }
    bool IsQuickAccessToolbarBelow() const { return m_QuickAccessBelow; }
    void SetQuickAccessToolbarBelow(bool below);

    // The right-click menu; the caller owns it.
    QMenu* CreateContextMenu();
    // Opens the dialog that chooses the quick access toolbar's commands (not modal for the
    // caller: the choice is applied when the dialog is accepted).
    void CustomizeQuickAccessToolbar();

    // Text with '&' before the first occurrence of the key tip (any case), or with " (&K)"
    // appended when the text lacks it; other '&' are doubled.
    static QString WithMnemonic(const QString& text, QChar keyTip);

Q_SIGNALS:
    // Another category became active, by the user or by SetActiveCategory.
    void CategoryActivated(int index);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void PlaceQuickAccessToolbar();

    QToolButton* m_ApplicationButton;
    QMenu* m_ApplicationMenu = nullptr;
    QHBoxLayout* m_TopRow;
    QHBoxLayout* m_TabRowButtons;
    QTabBar* m_Tabs;
    QStackedWidget* m_Pages;
    QWidget* m_QuickAccess;
    QHBoxLayout* m_QuickAccessLayout;
    QHBoxLayout* m_BottomRow;
    QList<QAction*> m_QuickAccessCandidates;
    QList<QAction*> m_QuickAccessCommands;
    bool m_QuickAccessBelow = false;
};

} // namespace Ostrel

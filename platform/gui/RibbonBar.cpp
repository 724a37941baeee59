/*
 * Lays out the ribbon's rows and keeps tabs, pages and quick access buttons in step. Tab i and
 * page i are the same category: AddCategory appends to both, and the tab bar's currentChanged
 * switches the page and emits CategoryActivated, so a click and SetActiveCategory take one path.
 * Buttons show a command through a proxy made for them. The quick access buttons are rebuilt whole
 * from a command list, given by the caller or by the accepted customisation dialog, and
 * m_QuickAccessBelow decides which row holds them.
 */
#include "platform/gui/RibbonBar.h"

#include "platform/gui/CommandProxy.h"
#include "platform/gui/QuickAccessToolbarDialog.h"
#include "platform/gui/RibbonCategory.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace Ostrel {

namespace {

// Room for the panels and the scroll bar of a category wider than the window.
constexpr int PAGE_HEIGHT = 122;

} // namespace

CRibbonBar::CRibbonBar(QWidget* parent)
    : QWidget(parent),
      m_ApplicationButton(new QToolButton(this)),
      m_TopRow(new QHBoxLayout),
      m_TabRowButtons(new QHBoxLayout),
      m_Tabs(new QTabBar(this)),
      m_Pages(new QStackedWidget(this)),
      m_QuickAccess(new QWidget(this)),
      m_QuickAccessLayout(new QHBoxLayout(m_QuickAccess)),
      m_BottomRow(new QHBoxLayout)
{
    setObjectName(QStringLiteral("ribbon"));
    m_ApplicationButton->setObjectName(QStringLiteral("applicationButton"));
    m_ApplicationButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_ApplicationButton->setAutoRaise(true);
    m_Tabs->setObjectName(QStringLiteral("categoryTabs"));
    m_Tabs->setDrawBase(false);
    m_Tabs->setExpanding(false);
    // A window too narrow for every tab scrolls the tab row: no tab is ever out of reach.
    m_Tabs->setUsesScrollButtons(true);
    m_Tabs->setElideMode(Qt::ElideNone);
    m_Pages->setObjectName(QStringLiteral("categoryPages"));
    m_Pages->setFixedHeight(PAGE_HEIGHT);
    m_QuickAccess->setObjectName(QStringLiteral("quickAccessToolbar"));
    m_QuickAccessLayout->setContentsMargins(0, 0, 0, 0);
    m_QuickAccessLayout->setSpacing(0);

    m_TopRow->setSpacing(4);
    m_TopRow->addWidget(m_ApplicationButton);
    m_TopRow->addWidget(m_QuickAccess);
    // The stretch of 1 gives the tabs the spare width, which pushes the tab row buttons to the
    // right end.
    m_TopRow->addWidget(m_Tabs, 1, Qt::AlignBottom);
    m_TopRow->addLayout(m_TabRowButtons);
    // The toolbar is inserted before this stretch, which keeps it at the left when it sits below.
    m_BottomRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addLayout(m_TopRow);
    layout->addWidget(m_Pages);
    layout->addLayout(m_BottomRow);

    connect(m_Tabs, &QTabBar::currentChanged, this, [this](int index) {
        m_Pages->setCurrentIndex(index);
        Q_EMIT CategoryActivated(index);
    });
    // The menu exists only after SetApplicationButton; until then a click does nothing.
    connect(m_ApplicationButton, &QToolButton::clicked, this, [this] {
        if (m_ApplicationMenu)
            m_ApplicationMenu->popup(
                m_ApplicationButton->mapToGlobal(QPoint(0, m_ApplicationButton->height())));
    });
}

QMenu* CRibbonBar::SetApplicationButton(const QString& text, QChar keyTip, const QString& toolTip,
                                        const QIcon& icon)
{
    m_ApplicationButton->setText(WithMnemonic(text, keyTip));
    m_ApplicationButton->setToolTip(toolTip);
    m_ApplicationButton->setIcon(icon);
    // A later call changes the button but returns the same menu, with the items it already has.
    if (!m_ApplicationMenu) {
        m_ApplicationMenu = new QMenu(m_ApplicationButton);
        m_ApplicationMenu->setObjectName(QStringLiteral("applicationMenu"));
    }
    return m_ApplicationMenu;
}

void CRibbonBar::AddTabRowButton(QAction* command, const QString& label, QChar keyTip)
{
    auto* button = new QToolButton(this);
    // A button showing an action drops the '&' of its text, so the key tip becomes the action's
    // own Alt shortcut.
    QAction* proxy = MakeCommandProxy(command, label, button);
    // Label "Help" with key tip H becomes "&Help" and so Alt+H. A label without the letter still
    // gets its shortcut, from the appended " (&K)" form, which the button itself does not show.
    proxy->setShortcut(QKeySequence::mnemonic(WithMnemonic(label, keyTip)));
    proxy->setShortcutContext(Qt::WindowShortcut);
    button->setDefaultAction(proxy);
    button->setObjectName(command->objectName() + QStringLiteral("_tabRow"));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    m_TabRowButtons->addWidget(button);
}

CRibbonCategory* CRibbonBar::AddCategory(const QString& name, QChar keyTip)
{
    auto* category = new CRibbonCategory(name, m_Pages);
    // The page goes in before the tab: the first tab becomes current at once and emits
    // CategoryActivated(0), and a listener must already find the category at that index.
    m_Pages->addWidget(category);
    m_Tabs->addTab(WithMnemonic(name, keyTip));
    return category;
}

int CRibbonBar::GetCategoryCount() const
{
    return m_Pages->count();
}

CRibbonCategory* CRibbonBar::GetCategory(int index) const
{
    // An index out of range gives null: the stack has no widget there and the cast passes null on.
    return qobject_cast<CRibbonCategory*>(m_Pages->widget(index));
}

int CRibbonBar::GetActiveCategoryIndex() const
{
    // -1 while there are no categories.
    return m_Tabs->currentIndex();
}

void CRibbonBar::SetActiveCategory(int index)
{
    // Setting the index that is already current, or one out of range, emits nothing.
    m_Tabs->setCurrentIndex(index);
}

void CRibbonBar::SetQuickAccessCommands(const QList<QAction*>& commands)
{
    m_QuickAccessCommands = commands;
    // Deleting a layout item leaves its widget alive, so the button is deleted too, and first,
    // while the item can still name it.
    while (QLayoutItem* item = m_QuickAccessLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (QAction* command : commands) {
        auto* button = new QToolButton(m_QuickAccess);
        button->setDefaultAction(MakeCommandProxy(command, command->text(), button));
        button->setObjectName(command->objectName() + QStringLiteral("_quickAccess"));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setIconSize(QSize(16, 16));
        button->setAutoRaise(true);
        m_QuickAccessLayout->addWidget(button);
    }
}

void CRibbonBar::SetQuickAccessToolbarBelow(bool below)
{
    m_QuickAccessBelow = below;
    PlaceQuickAccessToolbar();
}

void CRibbonBar::PlaceQuickAccessToolbar()
{
    // Removing a widget from a row that does not hold it does nothing, so the old place need not
    // be known. Position 1 of the top row lies between the application button and the tabs, as the
    // constructor has it.
    m_TopRow->removeWidget(m_QuickAccess);
    m_BottomRow->removeWidget(m_QuickAccess);
    if (m_QuickAccessBelow)
        m_BottomRow->insertWidget(0, m_QuickAccess);
    else
        m_TopRow->insertWidget(1, m_QuickAccess);
    updateGeometry();
    update();
}

QMenu* CRibbonBar::CreateContextMenu()
{
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("ribbonContextMenu"));
    QAction* customise = menu->addAction(tr("Customize Quick Access Toolbar..."));
    customise->setObjectName(QStringLiteral("customizeQuickAccessToolbar"));
    connect(customise, &QAction::triggered, this, &CRibbonBar::CustomizeQuickAccessToolbar);
    // The wording is fixed when the menu is built, so a new menu is needed after each move.
    QAction* placement =
        menu->addAction(m_QuickAccessBelow ? tr("Show Quick Access Toolbar Above the Ribbon")
                                           : tr("Show Quick Access Toolbar Below the Ribbon"));
    placement->setObjectName(QStringLiteral("placeQuickAccessToolbar"));
    connect(placement, &QAction::triggered, this,
            [this] { SetQuickAccessToolbarBelow(!m_QuickAccessBelow); });
    return menu;
}

void CRibbonBar::CustomizeQuickAccessToolbar()
{
    auto* dialog =
        new CQuickAccessToolbarDialog(m_QuickAccessCandidates, m_QuickAccessCommands, this);
    // Deletion on close waits for the event loop, so the dialog is still there when accepted reads
    // its choice. A shown command that is not among the candidates has no row and leaves the
    // toolbar on acceptance.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this,
            [this, dialog] { SetQuickAccessCommands(dialog->GetChosen()); });
    dialog->open();
}

void CRibbonBar::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = CreateContextMenu();
    // popup() returns at once, so the menu must delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

QString CRibbonBar::WithMnemonic(const QString& text, QChar keyTip)
{
    // Doubling comes first, or it would double the marker as well. "Save & Close" with C becomes
    // "Save && Close", then "Save && &Close"; "Home" with x becomes "Home (&X)".
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    const int at = escaped.indexOf(keyTip, 0, Qt::CaseInsensitive);
    if (at < 0)
        return escaped + QStringLiteral(" (&") + keyTip.toUpper() + QLatin1Char(')');
    return escaped.insert(at, QLatin1Char('&'));
}

} // namespace Ostrel

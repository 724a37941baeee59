/*
 * Builds the widgets of a panel's commands and lays them out anew for each size. The methods that
 * add an element create it in m_Body and pass it to Add, which records it in m_Elements; Arrange
 * rebuilds the rows of m_Content from that list, so the list alone holds the order. SetSize moves
 * m_Body with all its elements between the panel and m_Popup when the panel folds or unfolds, then
 * calls Arrange. CRibbonCategory measures the panel directly after SetSize, so the size hints must
 * be up to date when it returns.
 */
#include "platform/gui/RibbonPanel.h"

#include "platform/gui/CommandProxy.h"
#include "platform/gui/PopupPlacement.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Ostrel {

namespace {

// Small elements stacked in one column before the next begins: five of them make columns of 3 and
// 2.
constexpr int SMALL_ROWS = 3;

// Command "save" of kind "large" gives "save_large", so one command shown in several forms has
// distinct names.
QString ElementName(const QAction* command, const char* kind)
{
    return command->objectName() + QLatin1Char('_') + QLatin1String(kind);
}

// The property that keeps a button's label on one line.
const char* const LABEL = "ribbonLabel";

// The label on two lines, broken at the space (or after the hyphen) that makes the wider line
// narrowest; a label of one word as it is. A large button is then as wide as half its label, as
// ribbons show them.
QString OnTwoLines(const QString& label, const QFontMetrics& metrics)
{
    QString best = label;
    int narrowest = metrics.horizontalAdvance(label);
    // The bounds leave at least one character on each line. If every character were 10 wide, "Save
    // As Copy" would start at 120; breaking after "Save" gives 70, and breaking after "As" gives
    // 70 again, which is not narrower, so the first break stays. "Auto-Save" breaks into "Auto-"
    // and "Save": a space is dropped, a hyphen kept.
    for (qsizetype at = 1; at + 1 < label.size(); ++at) {
        const bool space = label[at] == QLatin1Char(' ');
        if (!space && label[at - 1] != QLatin1Char('-'))
            continue;
        const QString first = label.left(at);
        const QString second = label.mid(space ? at + 1 : at);
        const int wider =
            std::max(metrics.horizontalAdvance(first), metrics.horizontalAdvance(second));
        if (wider < narrowest) {
            narrowest = wider;
            best = first + QLatin1Char('\n') + second;
        }
    }
    return best;
}

// Applies the look for one size and can be called again at any time. The text is derived from the
// LABEL property, not from the button's present text, which may already hold a line break; a
// button without that property keeps its text.
void Style(QToolButton* button, bool large, bool iconOnly = false)
{
    button->setToolButtonStyle(iconOnly ? Qt::ToolButtonIconOnly
                               : large  ? Qt::ToolButtonTextUnderIcon
                                        : Qt::ToolButtonTextBesideIcon);
    button->setIconSize(large ? QSize(32, 32) : QSize(16, 16));
    button->setSizePolicy(QSizePolicy::Fixed, large ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    const QString label = button->property(LABEL).toString();
    if (label.isEmpty())
        return;
    const QString text = large ? OnTwoLines(label, button->fontMetrics()) : label;
    // A button mirrors its default action, so a text set on the button alone would be lost at the
    // action's next change.
    if (QAction* action = button->defaultAction())
        action->setText(text);
    else
        button->setText(text);
}

} // namespace

CRibbonPanel::CRibbonPanel(const QString& name, QWidget* parent)
    : QFrame(parent),
      m_Name(name),
      m_Body(new QWidget(this)),
      m_Content(new QHBoxLayout(m_Body)),
      m_Caption(new QHBoxLayout),
      m_CollapsedButton(new QToolButton(this)),
      m_Popup(new QFrame(this, Qt::Popup))
{
    setObjectName(QStringLiteral("panel_") + name);
    setFrameShape(QFrame::StyledPanel);
    auto* title = new QLabel(name, this);
    title->setObjectName(QStringLiteral("caption"));
    title->setAlignment(Qt::AlignCenter);
    title->setEnabled(false);
    // Captions in a smaller type, as ribbons have them: the row of a tab with many panels must fit
    // a window of 1000 pixels without collapsing one.
    QFont captionFont = title->font();
    // A 10 point font becomes 8.5 points.
    captionFont.setPointSizeF(captionFont.pointSizeF() * 0.85);
    title->setFont(captionFont);
    // The panel is never narrower than its caption: a clipped name reads as garbage, so a panel
    // too narrow for it collapses instead.
    title->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    m_Caption->addWidget(title, 1);
    m_Content->setContentsMargins(0, 0, 0, 0);
    m_Content->setSpacing(2);
    m_Content->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_CollapsedButton->setObjectName(QStringLiteral("collapsed_") + name);
    m_CollapsedButton->setProperty(LABEL, name);
    m_CollapsedButton->setText(OnTwoLines(name, m_CollapsedButton->fontMetrics()));
    m_CollapsedButton->setToolTip(name);
    m_CollapsedButton->setAutoRaise(true);
    m_CollapsedButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_CollapsedButton->setIconSize(QSize(24, 24));
    m_CollapsedButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // The panel starts unfolded, with m_Body in its own layout; SetSize shows this button when it
    // folds.
    m_CollapsedButton->hide();
    connect(m_CollapsedButton, &QToolButton::clicked, this, &CRibbonPanel::ShowPopup);
    m_Popup->setObjectName(QStringLiteral("popup_") + name);
    // Named as its panel, for the window system and assistive tools that list it.
    m_Popup->setWindowTitle(name);
    m_Popup->setFrameShape(QFrame::StyledPanel);
    auto* popupLayout = new QVBoxLayout(m_Popup);
    popupLayout->setContentsMargins(3, 3, 3, 3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 1);
    layout->setSpacing(1);
    layout->addWidget(m_Body, 1);
    layout->addWidget(m_CollapsedButton, 1, Qt::AlignHCenter);
    layout->addLayout(m_Caption);
}

// The widget should already be a child of m_Body and, if a drop-down, have its menu: that decides
// whether choosing a menu item or clicking the button closes the popup. A click on a drop-down
// only opens its menu, so it must not hide the popup.
void CRibbonPanel::Add(QWidget* widget, Kind kind)
{
    m_Elements.push_back({widget, kind});
    // A command chosen in the collapsed panel's popup closes it, as a menu closes on its item:
    // left open, the popup took the next click anywhere on the screen for one of its own.
    if (auto* tool = qobject_cast<QToolButton*>(widget); tool && tool->menu())
        connect(tool->menu(), &QMenu::triggered, m_Popup, &QWidget::hide);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        connect(button, &QAbstractButton::clicked, m_Popup, &QWidget::hide);
    // The first tool button with an icon lends it to the folded panel; later ones do not replace
    // it.
    if (m_CollapsedButton->icon().isNull())
        if (auto* button = qobject_cast<QToolButton*>(widget); button && !button->icon().isNull())
            m_CollapsedButton->setIcon(button->icon());
    Arrange();
}

void CRibbonPanel::SetSize(Size size)
{
    if (size == m_Size)
        return;
    const bool collapse = size >= Size::Collapsed;
    // m_Size still holds the old size here, so the body moves only when the panel crosses between
    // folded and unfolded. Going from Collapsed to CollapsedToIcon just changes the button's
    // style.
    if (collapse != IsCollapsed()) {
        m_Popup->hide();
        if (collapse) {
            m_Body->setParent(m_Popup);
            m_Popup->layout()->addWidget(m_Body);
        } else {
            m_Body->setParent(this);
            // Back to the top with stretch 1, as the constructor placed it.
            static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_Body, 1);
        }
        // setParent hides a widget, so the body must be shown again in its new place.
        m_Body->show();
        m_CollapsedButton->setVisible(collapse);
        findChild<QLabel*>(QStringLiteral("caption"), Qt::FindDirectChildrenOnly)
            ->setVisible(!collapse);
    }
    m_CollapsedButton->setToolButtonStyle(
        size == Size::CollapsedToIcon ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
    // Arrange reads m_Size, so it is set first.
    m_Size = size;
    Arrange();
}

void CRibbonPanel::Arrange()
{
    // Only layout items are deleted. The widgets remain children of m_Body and are placed again
    // below. For a column the item is the layout itself, so deleting it removes the column.
    while (QLayoutItem* item = m_Content->takeAt(0)) {
        if (QLayout* column = item->layout())
            while (QLayoutItem* inner = column->takeAt(0))
                delete inner;
        delete item;
    }
    // Collapsed, the popup has the room of the full panel.
    const bool largeKept = m_Size == Size::Full || IsCollapsed();
    const bool iconOnly = m_Size == Size::IconsOnly;
    QVBoxLayout* column = nullptr;
    int rows = 0;
    // One large and four small elements at Full give the large button, a column of 3 and a column
    // of 1. At Compact the large one counts as small, which makes columns of 3 and 2.
    for (const Element& element : m_Elements) {
        const bool large = element.kind == Kind::Large && largeKept;
        if (auto* button = qobject_cast<QToolButton*>(element.widget))
            Style(button, large, iconOnly);
        if (large || element.kind == Kind::Separator) {
            // At Compact and IconsOnly separators are hidden and take no room, but they still end
            // the column, so groups do not mix.
            element.widget->setVisible(largeKept || element.kind != Kind::Separator);
            m_Content->addWidget(element.widget);
            column = nullptr;
            continue;
        }
        if (!column || rows == SMALL_ROWS) {
            column = new QVBoxLayout;
            column->setSpacing(0);
            column->setAlignment(Qt::AlignTop);
            m_Content->addLayout(column);
            rows = 0;
        }
        column->addWidget(element.widget);
        ++rows;
    }
    // Layouts cache the size hints of their widgets until the widgets say they changed.
    m_Content->invalidate();
    // SavingOf in CRibbonCategory compares sizeHint before and after SetSize without returning to
    // the event loop, so stale hints here would make it choose the wrong panel. The last call also
    // lets the category fit its row again if an added element widened it.
    m_Body->updateGeometry();
    if (layout())
        layout()->invalidate();
    m_Popup->adjustSize();
    updateGeometry();
}

void CRibbonPanel::ShowPopup()
{
    // The size must be final first, since the position is worked out from it.
    m_Popup->adjustSize();
    m_Popup->move(PopupPlaceBelow(*m_CollapsedButton, m_Popup->size()));
    m_Popup->show();
}

void CRibbonPanel::AddLargeButton(QAction* command, const QString& label)
{
    auto* button = new QToolButton(m_Body);
    // Style writes the label, perhaps with a line break, into the default action. That is why the
    // button gets a proxy: the command's own text stays as it is.
    button->setDefaultAction(MakeCommandProxy(command, label, button));
    button->setObjectName(ElementName(command, "large"));
    // Must be set before Style, which takes the text from it.
    button->setProperty(LABEL, label);
    button->setAutoRaise(true);
    Style(button, true);
    Add(button, Kind::Large);
}

// Differs from a large button in that its kind keeps it in a column at every size; only IconsOnly
// takes its label away.
void CRibbonPanel::AddSmallButton(QAction* command, const QString& label)
{
    auto* button = new QToolButton(m_Body);
    button->setDefaultAction(MakeCommandProxy(command, label, button));
    button->setObjectName(ElementName(command, "small"));
    button->setProperty(LABEL, label);
    button->setAutoRaise(true);
    Style(button, false);
    Add(button, Kind::Small);
}

void CRibbonPanel::AddCheckBox(QAction* command, const QString& label)
{
    auto* box = new QCheckBox(label, m_Body);
    box->setObjectName(ElementName(command, "check"));
    box->setToolTip(command->toolTip());
    box->setStatusTip(command->statusTip());
    // Copies the command's state to the box. setChecked does not emit clicked, so following the
    // command never triggers it again.
    auto follow = [box, command] {
        box->setEnabled(command->isEnabled());
        box->setChecked(command->isChecked());
    };
    follow();
    connect(command, &QAction::changed, box, follow);
    // The click has already flipped the box. If the command keeps its state it may emit no change,
    // so the box is set back to the command's state here.
    connect(box, &QCheckBox::clicked, command, [command, follow] {
        command->trigger();
        follow();
    });
    Add(box, Kind::Small);
}

// The line has no command or label; Arrange uses it to end a column and start a new group.
void CRibbonPanel::AddSeparator()
{
    auto* line = new QFrame(m_Body);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    Add(line, Kind::Separator);
}

QMenu* CRibbonPanel::AddDropDown(const QString& label, const QIcon& icon, bool large)
{
    auto* button = new QToolButton(m_Body);
    auto* menu = new QMenu(button);
    button->setObjectName(QStringLiteral("dropdown_") + label);
    button->setProperty(LABEL, label);
    button->setText(label);
    button->setIcon(icon);
    // Menu and icon must be in place before Add, which looks at both.
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    // There is no default action here, so Style sets the text on the button itself.
    Style(button, large);
    Add(button, large ? Kind::Large : Kind::Small);
    return menu;
}

// The command gives only the name and tool tip; a press opens the returned menu, which the caller
// fills, and does not trigger the command. The button sits in the caption row, outside m_Elements,
// so Arrange leaves it alone.
QMenu* CRibbonPanel::SetLaunchButton(QAction* command)
{
    auto* button = new QToolButton(this);
    auto* menu = new QMenu(button);
    button->setObjectName(ElementName(command, "launch"));
    button->setToolTip(command->toolTip());
    button->setArrowType(Qt::DownArrow);
    button->setAutoRaise(true);
    button->setFixedSize(14, 14);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    m_Caption->addWidget(button);
    return menu;
}

QAction* CRibbonPanel::AddMenuItem(QMenu* menu, QAction* command, const QString& label)
{
    QAction* item = MakeCommandProxy(command, label, menu);
    menu->addAction(item);
    return item;
}

QAction* CRibbonPanel::AddMenuCheckBox(QMenu* menu, QAction* command, const QString& label)
{
    QAction* item = AddMenuItem(menu, command, label);
    // The item takes the command's state at this moment as its starting tick.
    item->setCheckable(true);
    item->setChecked(command->isChecked());
    return item;
}

} // namespace Ostrel

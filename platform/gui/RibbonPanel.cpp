#include "platform/gui/RibbonPanel.h"

#include "platform/gui/CommandProxy.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace Ostrel {

namespace {

constexpr int SMALL_ROWS = 3;

QString ElementName(const QAction* command, const char* kind)
{
    return command->objectName() + QLatin1Char('_') + QLatin1String(kind);
}

} // namespace

CRibbonPanel::CRibbonPanel(const QString& name, QWidget* parent)
    : QFrame(parent), m_Name(name), m_Content(new QHBoxLayout), m_Caption(new QHBoxLayout)
{
    setObjectName(QStringLiteral("panel_") + name);
    setFrameShape(QFrame::StyledPanel);
    auto* title = new QLabel(name, this);
    title->setAlignment(Qt::AlignCenter);
    title->setEnabled(false);
    m_Caption->addStretch();
    m_Caption->addWidget(title);
    m_Caption->addStretch();
    m_Content->setSpacing(2);
    m_Content->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 1);
    layout->setSpacing(1);
    layout->addLayout(m_Content, 1);
    layout->addLayout(m_Caption);
}

void CRibbonPanel::AddLargeButton(QAction* command, const QString& label)
{
    auto* button = new QToolButton(this);
    button->setDefaultAction(MakeCommandProxy(command, label, button));
    button->setObjectName(ElementName(command, "large"));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(32, 32));
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_Content->addWidget(button);
    m_Column = nullptr;
}

void CRibbonPanel::AddSmallButton(QAction* command, const QString& label)
{
    auto* button = new QToolButton(this);
    button->setDefaultAction(MakeCommandProxy(command, label, button));
    button->setObjectName(ElementName(command, "small"));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(16, 16));
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    SmallColumn()->addWidget(button);
}

void CRibbonPanel::AddCheckBox(QAction* command, const QString& label)
{
    auto* box = new QCheckBox(label, this);
    box->setObjectName(ElementName(command, "check"));
    box->setToolTip(command->toolTip());
    box->setStatusTip(command->statusTip());
    auto follow = [box, command] {
        box->setEnabled(command->isEnabled());
        box->setChecked(command->isChecked());
    };
    follow();
    connect(command, &QAction::changed, box, follow);
    connect(box, &QCheckBox::clicked, command, [command, follow] {
        command->trigger();
        follow();
    });
    SmallColumn()->addWidget(box);
}

void CRibbonPanel::AddSeparator()
{
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    m_Content->addWidget(line);
    m_Column = nullptr;
}

QMenu* CRibbonPanel::AddDropDown(const QString& label, const QIcon& icon, bool large)
{
    auto* button = new QToolButton(this);
    auto* menu = new QMenu(button);
    button->setObjectName(QStringLiteral("dropdown_") + label);
    button->setText(label);
    button->setIcon(icon);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    if (large) {
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(32, 32));
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        m_Content->addWidget(button);
        m_Column = nullptr;
    } else {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(16, 16));
        SmallColumn()->addWidget(button);
    }
    return menu;
}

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
    item->setCheckable(true);
    item->setChecked(command->isChecked());
    return item;
}

QVBoxLayout* CRibbonPanel::SmallColumn()
{
    if (!m_Column || m_ColumnCount == SMALL_ROWS) {
        m_Column = new QVBoxLayout;
        m_Column->setSpacing(0);
        m_Column->setAlignment(Qt::AlignTop);
        m_Content->addLayout(m_Column);
        m_ColumnCount = 0;
    }
    ++m_ColumnCount;
    return m_Column;
}

} // namespace Ostrel

/*
 * Lists the sub-windows of a document area and activates one or closes the selected ones. Filling
 * writes the rows and a vector of guarded pointers in the same order, so a row number leads from a
 * list item to its window. Activating ends the dialog, while closing keeps it open and queues a
 * refill, as does the destruction of a listed window.
 */
#include "app/WindowManagerDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace Ostrel {

CWindowManagerDialog::CWindowManagerDialog(QMdiArea* area, QWidget* parent)
    : QDialog(parent), m_Area(area), m_List(new QListWidget(this))
{
    setObjectName(QStringLiteral("WindowManager"));
    setWindowTitle(QStringLiteral("Windows"));
    m_List->setObjectName(QStringLiteral("windows"));
    m_List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* activate = new QPushButton(QStringLiteral("Activate"), this);
    activate->setObjectName(QStringLiteral("activate"));
    auto* close = new QPushButton(QStringLiteral("Close Window(s)"), this);
    close->setObjectName(QStringLiteral("closeWindows"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    auto* actions = new QHBoxLayout;
    actions->addWidget(activate);
    actions->addWidget(close);
    actions->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_List);
    layout->addLayout(actions);
    layout->addWidget(buttons);
    connect(activate, &QPushButton::clicked, this, &CWindowManagerDialog::OnActivate);
    connect(m_List, &QListWidget::itemDoubleClicked, this, &CWindowManagerDialog::OnActivate);
    connect(close, &QPushButton::clicked, this, &CWindowManagerDialog::OnCloseWindows);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    Fill();
}

void CWindowManagerDialog::Fill()
{
    m_List->clear();
    m_Windows.clear();
    // A refill meets windows connected by an earlier one. The unique connection keeps it at one
    // refill for a destroyed window, where plain connections would add another with each pass.
    for (QMdiSubWindow* window : m_Area->subWindowList()) {
        auto* item = new QListWidgetItem(window->windowTitle(), m_List);
        m_Windows.emplace_back(window);
        if (window == m_Area->activeSubWindow())
            m_List->setCurrentItem(item);
        // Queued: the area lists a window until its destruction is over.
        connect(window, &QObject::destroyed, this, &CWindowManagerDialog::Fill,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    }
}

void CWindowManagerDialog::OnActivate()
{
    // The row is -1 when no item is current, as in an empty list.
    const int row = m_List->currentRow();
    if (row < 0 || row >= static_cast<int>(m_Windows.size()))
        return;
    // The pointer is null once the window is gone; the dialog then stays open.
    if (QMdiSubWindow* window = m_Windows[static_cast<std::size_t>(row)]) {
        m_Area->setActiveSubWindow(window);
        accept();
    }
}

void CWindowManagerDialog::OnCloseWindows()
{
    // Copied before anything closes: a question asked by a window can run an event loop, in which
    // a queued Fill would clear m_Windows and the list items.
    std::vector<QPointer<QMdiSubWindow>> windows;
    for (QListWidgetItem* item : m_List->selectedItems())
        if (const int row = m_List->row(item); row < static_cast<int>(m_Windows.size()))
            windows.push_back(m_Windows[static_cast<std::size_t>(row)]);
    // Each window's own close step may ask, and may refuse.
    for (const QPointer<QMdiSubWindow>& window : windows)
        if (window)
            window->close();
    // Closed windows leave the area when their deletion runs.
    QMetaObject::invokeMethod(this, &CWindowManagerDialog::Fill, Qt::QueuedConnection);
}

} // namespace Ostrel

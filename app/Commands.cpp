/*
 * Builds one action per row of the command table and keeps its enabling, keys and check mark in
 * step with the editor's state. The constructor hangs the actions on the window and files them by
 * id; they start disabled and without keys until UpdateCommands first runs. That pass recomputes
 * everything from the table and the caller's callbacks. FindKey searches the same actions, so it
 * finds just the keys that the last pass installed.
 */
#include "app/Commands.h"

#include "app/CommandTable.h"
#include "platform/gui/ThemeIcon.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QWidget>

namespace Ostrel {

namespace {

// The commands shown as check boxes.
constexpr int CHECKABLE[] = {
    // Display switches, logging and the properties and text windows.
    33100, 33101, 32804, 32809, 33220, 33285, 33325, 33326, 33327, 33360, 33477,
    // Display levels and images.
    33000, 32796, 32801, 32797, 32798, 32799, 32800, 33376, 32802, 32803,
    // The reading-order and regions windows.
    32806, 32807, 32808,
    // Image tools and baselines.
    33276, 33278, 33280, 33282, 33283, 33475,
    // Tool modes.
    32829, 32830, 33001, 32837, 33470, 32831, 33471, 32832, 33433, 33434, 33435, 32833, 33113,
    33114, 33115, 32834, 33430, 33431, 33432, 33235, 32835, 32836, 32824, 32839, 32860, 33390,
    32826, 32840, 32861, 33391, 33002, 33003, 33116, 33425, 33428, 33240, 33330, 33450};

QString ToolTip(const CCommandInfo& info)
{
    // The ampersand marks a mnemonic in menu text, so "&Open" becomes "Open" here while the
    // action's own text keeps it.
    const QString tip = QString::fromUtf8(info.tip).remove(QLatin1Char('&'));
    if (*info.prompt == '\0')
        return tip;
    // This form is rich text, so both strings are escaped to show a "<" as itself. The
    // two-argument arg() fills both places in one pass, so a "%2" inside the tip stays as it is.
    return QStringLiteral("<b>%1</b><br>%2")
        .arg(tip.toHtmlEscaped(), QString::fromUtf8(info.prompt).toHtmlEscaped());
}

} // namespace

CCommands::CCommands(QWidget* window) : QObject(window)
{
    for (const CCommandInfo& info : GetCommandTable()) {
        const QString text = QString::fromUtf8(info.tip);
        const char* iconName = GetCommandIconName(info.id);
        // The window is the parent and deletes the action; the map holds a plain pointer.
        auto* action = new QAction(ThemeIcon(iconName ? iconName : "", text), text, window);
        action->setObjectName(QStringLiteral("command_%1").arg(info.id));
        action->setData(info.id);
        action->setToolTip(ToolTip(info));
        action->setStatusTip(QString::fromUtf8(info.prompt));
        action->setShortcutContext(Qt::WindowShortcut);
        action->setEnabled(false);
        window->addAction(action);
        m_Actions.emplace(info.id, action);
    }
    // at() throws for an id that the command table lacks, so an id added to CHECKABLE needs a
    // table row too.
    for (int id : CHECKABLE)
        m_Actions.at(id)->setCheckable(true);
}

QAction* CCommands::Get(int id) const
{
    const auto found = m_Actions.find(id);
    return found == m_Actions.end() ? nullptr : found->second;
}

int CCommands::FindKey(const QKeySequence& key) const
{
    // The map is walked in id order, so if two commands hold the key, the lower id wins.
    for (const auto& [id, action] : m_Actions)
        if (action->shortcuts().contains(key))
            return id;
    return 0;
}

void CCommands::UpdateCommands(bool documentWindowActive,
                               const std::function<bool(int id)>& checked,
                               const std::function<bool(int id)>& viewEnabled,
                               const std::function<bool(int id)>& frameEnabled)
{
    std::map<int, QList<QKeySequence>> keys;
    // A key listed for a command in both tables is installed once, since Qt would otherwise hold
    // it twice.
    for (const CCommandKey& key : GetCommandKeys())
        if ((key.table == FRAME_ACCELERATORS || documentWindowActive)
            && !keys[key.commandId].contains(key.keys))
            keys[key.commandId].append(QKeySequence(key.keys));
    for (const CCommandInfo& info : GetCommandTable()) {
        QAction* action = m_Actions.at(info.id);
        bool enabled = false;
        switch (info.rule) {
        case CommandRule::Always:
            enabled = true;
            break;
        case CommandRule::WithDocumentWindow:
            enabled = documentWindowActive;
            break;
        // Without a callback the command stays disabled.
        case CommandRule::ByApplication:
            enabled = viewEnabled && viewEnabled(info.id);
            break;
        case CommandRule::ByMainFrame:
            enabled = frameEnabled && frameEnabled(info.id);
            break;
        case CommandRule::Later:
            break;
        }
        action->setEnabled(enabled);
        // A command with no key in force gets an empty list, which takes away document keys once
        // no document window is active.
        const auto found = keys.find(info.id);
        const QList<QKeySequence> shortcuts =
            found == keys.end() ? QList<QKeySequence>() : found->second;
        if (action->shortcuts() != shortcuts)
            action->setShortcuts(shortcuts);
        // The check callback has no fallback, so callers must pass one. setChecked emits toggled
        // but not triggered, so refreshing the mark does not run the command.
        if (action->isCheckable())
            action->setChecked(checked(info.id));
    }
}

} // namespace Ostrel

#pragma once
// The editor's command vocabulary: every command id with its screen tip, status-bar prompt,
// icon and enabling rule, and the shortcut keys of the two accelerator tables (128 the main
// frame's, 130 the document windows'). The main frame makes one QAction per command from it.

#include <QKeyCombination>

#include <span>

namespace Ostrel {

// When a command is enabled. Commands whose handlers are not built yet stay disabled.
// ByApplication: the application object decides (disabled while there is none). ByMainFrame:
// the main frame decides.
enum class CommandRule { Later, Always, WithDocumentWindow, ByApplication, ByMainFrame };

struct CCommandInfo
{
    int id;
    // The screen tip's title; also the command's text where a menu shows it.
    const char* tip;
    // The sentence the status bar shows; empty for commands without a string.
    const char* prompt;
    CommandRule rule;
};

struct CCommandKey
{
    // 128: always; 130: only while a document window is active.
    int table;
    int commandId;
    QKeyCombination keys;
};

inline constexpr int FRAME_ACCELERATORS = 128;
inline constexpr int DOCUMENT_ACCELERATORS = 130;

std::span<const CCommandInfo> GetCommandTable();
std::span<const CCommandKey> GetCommandKeys();
// The entry of the id, or null.
const CCommandInfo* FindCommand(int id);
// The freedesktop icon name of the command, or null when none fits.
const char* GetCommandIconName(int id);

} // namespace Ostrel

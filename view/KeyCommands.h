#pragma once
// The view's one-key commands: a letter or digit runs a command that depends on the display
// level (the tooltips of those commands name the keys).

namespace Ostrel {

class CDisplayMode;

// The command of a Qt key (Key_0 to Key_9, Key_A to Key_Z) at a level; 0 for none.
int GetKeyCommand(int key, const CDisplayMode& level);

} // namespace Ostrel

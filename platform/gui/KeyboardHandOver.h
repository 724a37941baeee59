#pragma once
// Where a go-to leaves the keyboard: a tool window's command that shows an object or a finding in
// a document's view (a double click or Enter on a tree item or a finding, an id found) hands the
// keyboard to that view, so that the next key (Delete, a letter, an arrow) acts on what the user
// now looks at, not on the tool window's control that was used. GUI thread only.

class QWidget;

namespace Ostrel {

// Brings target's document window to the front of its workspace when it lies in one (a view of a
// document other than the active one), activates target's top-level window and gives target the
// focus.
void HandKeyboardTo(QWidget& target);

} // namespace Ostrel

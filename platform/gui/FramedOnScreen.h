#pragma once
// Brings a window just shown whole onto the part of its screen that windows may use once the
// window system has framed it. Its frame is known only then: a place worked out before from
// another window's frame (a maximised main window has no borders) can leave the bottom edge or
// the buttons below the screen.

class QWidget;

namespace Ostrel {

// Watches the window, about to show for the first time, until its frame is first known, and then
// moves it (shrunk where it is larger) inside the available part of its screen when it reaches
// past it. The watch belongs to the window.
void KeepFramedOnScreen(QWidget* window);

} // namespace Ostrel

#!/usr/bin/env bash
# The window that shows what a command went to takes the keyboard, on a real X server (Xvfb with a
# window manager): a double click on a region in the regions tree activates the main window, and
# the search's Find next brings the text content window up with the match selected, active, so
# that what is typed next replaces the match, as the saved page shows.
#
# Usage: FoundTextFocusOnXDisplay.sh EDITOR SAMPLES_FOLDER SCREENS_FOLDER
set -euo pipefail

editor=$1
samples=$2
screens=$3

session_name=FoundTextFocusOnXDisplay
# shellcheck source-path=SCRIPTDIR source=XDisplaySession.sh
source "$(dirname "$0")/XDisplaySession.sh"
mkdir -p "$screens"

# --- A copy of the sample page, which the test saves, without its black-and-white image.
start_on_sample_copy

# --- A double click on region r2 in the regions tree (its third row) goes to it: the main
# window, whose view shows it, takes the keyboard.
activate "$regions"
xdotool mousemove --window "$regions" 120 117 click --repeat 2 --delay 80 1 mousemove 1599 999
wait_for 5 sh -c "[ \"\$(xdotool getactivewindow)\" = $main ]" \
  || fail "the main window is not active after going to a region of the tree: \"$(xdotool getwindowname "$(xdotool getactivewindow)")\" is"
import -window root "$screens/FoundTextFocusOnXDisplay_tree.png"
echo "ok: going to an object of the tree activates the main window"

activate "$main"
xdotool key F7 # the text lines, whose text is searched

# --- The search tab (the right one of the two at the window's top), its box and Find next.
activate "$regions"
width=$(xdotool getwindowgeometry "$regions" | awk '/Geometry/ {split($2, size, "x"); print size[1]}')
xdotool mousemove --window "$regions" $((width * 3 / 4)) 23 click 1
wait_for 5 has_window '^Search page.xml' || fail "the search tab did not open"
xdotool mousemove --window "$regions" 80 65 click 1 mousemove 1599 999
xdotool type Sample
xdotool key Return
wait_for 30 has_window '^Text Content.*Text Line l1' || fail "Find next opened no text content window"
text=$(window_named '^Text Content.*Text Line l1')
sleep 0.5
import -window root "$screens/FoundTextFocusOnXDisplay_found.png"
wait_for 5 sh -c "[ \"\$(xdotool getactivewindow)\" = $text ]" \
  || fail "the text content window is not active: \"$(xdotool getwindowname "$(xdotool getactivewindow)")\" is"
echo "ok: the text content window is active"

# --- Typing replaces the match, at once.
xdotool type Example
xdotool key ctrl+Return
activate "$main"
xdotool key ctrl+s
wait_for 30 grep -q '<Unicode>A Example Page</Unicode>' "$page" \
  || fail "typing did not replace the match: $(grep -o '<Unicode>A [^<]*' "$page" | head -1)"
echo "ok: typing replaces the found text"

#!/usr/bin/env bash
# The editor on a real X server (Xvfb with a window manager), under a home folder of its own,
# driven by real key events and window actions where offscreen tests see something else: the
# keypad keys in the view, F12 at another level, the editing keys of a text field and a page
# opened behind a file dialog. The checks read what the editor shows: grabs of the main window
# and window titles.
#
# Usage: EditorOnXDisplay.sh EDITOR SAMPLES_FOLDER SCREENS_FOLDER
set -euo pipefail

editor=$1
samples=$2
screens=$3

session_name=EditorOnXDisplay
# shellcheck source-path=SCRIPTDIR source=XDisplaySession.sh
source "$(dirname "$0")/XDisplaySession.sh"
start_x_session

# --- A second page: the sample's layout under another name, without its black-and-white image.
mkdir -p "$work/docs"
cp "$samples/page.png" "$work/docs/"
sed 's/pcGtsId="sample"/pcGtsId="second"/' "$samples/page.xml" >"$work/docs/second.xml"

# --- The editor, which opens its sample page at the start.
start_editor
# The page is ready once the regions window, which needs a ready page, opens for it.
open_regions_window

# --- Keypad + - * / zoom the view as the main keyboard's + and - do, one step each.
xdotool key KP_Divide
expect_change KP_Add "keypad +"
cp "$work/now.rgb" "$work/keypad_plus.rgb"
expect_change KP_Divide "keypad /"
expect_change plus "the main keyboard's +"
same now keypad_plus || fail "the main keyboard's + and keypad + zoomed differently"
expect_change KP_Multiply "keypad *"
expect_change KP_Subtract "keypad -"
expect_change minus "the main keyboard's -"
echo "ok: keypad keys zoom the view"

# --- F12 at the text lines level goes to the regions level first: the reading order window
# listed nothing there. Once that window is closed again, the main window is as at the regions
# level before.
xdotool key F6
settled
cp "$work/now.rgb" "$work/regions_level.rgb"
expect_change F7 "F7"
xdotool key F12
wait_for 30 has_window '^Reading Order and Layers for page.xml' || fail "F12 opened no reading order window"
activate "$(window_named '^Reading Order and Layers for page.xml')"
xdotool key alt+F4
wait_for 30 sh -c "! xdotool search --onlyvisible --name '^Reading Order and Layers' >/dev/null" \
  || fail "the reading order window did not close"
activate "$main"
settled
same now regions_level || fail "F12 at the text lines level did not go to the regions level"
echo "ok: F12 goes to the regions level"

# --- Ctrl+A in the search field selects the field's text, not the page's objects.
xdotool key F6
settled
activate "$regions"
xdotool type abc
settled
mv "$work/now.rgb" "$work/before.rgb"
xdotool key ctrl+a
sleep 1.5
grab now
same before now || fail "Ctrl+A in the search field changed the view"
xdotool key BackSpace
xdotool type r2
expect_change Return "finding region r2 typed over the selected text"
echo "ok: a text field keeps Ctrl+A"

# --- A page opened behind the file dialog and a question comes up in front, with the focus.
activate "$main"
xdotool key ctrl+o
wait_for 30 has_window '^Open$' || fail "Ctrl+O opened no file dialog"
activate "$(window_named '^Open$')"
xdotool type --delay 5 "$work/docs/second.xml"
xdotool key Return
wait_for 30 has_window '^Document Images for second.xml' || fail "no question about the page's images"
activate "$(window_named '^Document Images for second.xml')"
xdotool key Return # go on without the black-and-white image
wait_for 30 sh -c "[ \"\$(xdotool getactivewindow)\" = $main ]" \
  || fail "the main window did not become active again"
settled
title=$(xdotool getwindowname "$regions")
[[ $title == "Regions for second.xml" ]] || fail "the page opened is not the active one: $title"
expect_change KP_Add "keypad + in the page opened"
title=$(xdotool getwindowname "$regions")
[[ $title == "Regions for second.xml" ]] || fail "the focus was in another page: $title"
echo "ok: the page opened is in front with the focus"

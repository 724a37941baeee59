#!/usr/bin/env bash
# The keypad's characters typed into text fields on a real X server, where each keypad key comes
# with the keypad flag and the keypad's + - * / . are also the view's zoom keys: the regions
# window's search field, the text box of the text content window and a number field of the
# properties window take every character, the view behind them stays as it was, and the saved
# page holds what was typed.
#
# Usage: KeypadInTextFieldsOnXDisplay.sh EDITOR SAMPLES_FOLDER SCREENS_FOLDER
set -euo pipefail

editor=$1
samples=$2
screens=$3

session_name=KeypadInTextFieldsOnXDisplay
# shellcheck source-path=SCRIPTDIR source=XDisplaySession.sh
source "$(dirname "$0")/XDisplaySession.sh"

# --- A copy of the sample page, which the test saves, without its black-and-white image.
start_on_sample_copy
xdotool key F6

# Every character of the keypad but Enter, with Num Lock on.
keypad=(KP_1 KP_Decimal KP_Add KP_Divide KP_Subtract KP_Multiply KP_2)
typed='1.+/-*2'

# Activates the window, sends the keys and fails when the main window changed meanwhile: a
# keypad key that zoomed instead of typing.
type_in() {
  local window=$1 what=$2
  shift 2
  activate "$window"
  settled
  mv "$work/now.rgb" "$work/before.rgb"
  xdotool key --delay 30 "$@"
  settled
  same before now || fail "keypad keys typed into $what changed the view"
}

# --- The search field: typed, then copied, to be pasted into the text box below.
type_in "$regions" "the search field" "${keypad[@]}"
xdotool key ctrl+a ctrl+c
# Then region r1 is found and selected.
xdotool key BackSpace
xdotool type r1
xdotool key Return
echo "ok: the search field"

# --- The text box of region r1: the keypad's characters, a space and the search field's text.
activate "$main"
xdotool key F11
wait_for 30 has_window '^Text Content.*Region r1' || fail "F11 opened no text content window for r1"
text=$(window_named '^Text Content.*Region r1')
xdotool windowmove "$text" 1030 380
type_in "$text" "the text box" ctrl+End "${keypad[@]}" space ctrl+v
mkdir -p "$screens"
import -window "$text" "$screens/KeypadInTextFieldsOnXDisplay_text.png"
xdotool key ctrl+Return
echo "ok: the text box"

# --- The properties' orientation, a number field: it refuses + * / itself.
activate "$main"
xdotool key F10
wait_for 30 has_window '^Properties for page.xml' || fail "F10 opened no properties window"
properties=$(window_named '^Properties for page.xml')
xdotool windowmove "$properties" 1100 60
activate "$properties"
# The field of the third row, at the right of the form.
xdotool mousemove --window "$properties" 308 105 click 1 mousemove 1599 999
type_in "$properties" "the orientation field" KP_Subtract KP_Add KP_1 KP_Multiply KP_Decimal KP_Divide KP_5
import -window "$properties" "$screens/KeypadInTextFieldsOnXDisplay_properties.png"
xdotool key Return
echo "ok: the orientation field"

# --- The saved page.
activate "$main"
xdotool key ctrl+s
wait_for 30 grep -q 'orientation=' "$page" || fail "the page was not saved with the orientation"
grep -qF "<Unicode>$typed $typed</Unicode>" "$page" \
  || fail "the saved text is not \"$typed $typed\": $(grep -o '<Unicode>1[^<]*' "$page")"
grep -q '<TextRegion id="r1" orientation="-1.5' "$page" \
  || fail "the saved orientation is not -1.5: $(grep -o '<TextRegion id="r1"[^>]*' "$page")"
echo "ok: the saved page holds what was typed"

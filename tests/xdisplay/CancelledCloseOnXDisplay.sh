#!/usr/bin/env bash
# A close cancelled at the save question, on a real X server (Xvfb with a window manager): with
# the regions and text content windows open beside a changed page, File > Exit and File > Close
# each answered with Cancel leave every window as it was, in its place.
#
# Usage: CancelledCloseOnXDisplay.sh EDITOR SAMPLES_FOLDER SCREENS_FOLDER
set -euo pipefail

editor=$1
samples=$2
screens=$3

session_name=CancelledCloseOnXDisplay
# shellcheck source-path=SCRIPTDIR source=XDisplaySession.sh
source "$(dirname "$0")/XDisplaySession.sh"
mkdir -p "$screens"

# --- A copy of the sample page without its black-and-white image, region r1 selected (found by
# its id in the regions window) and its text changed in the text content window.
start_on_sample_copy
activate "$regions"
xdotool type r1
xdotool key Return
activate "$main"
xdotool key F11
wait_for 30 has_window '^Text Content.*Region r1' || fail "F11 opened no text content window for r1"
text=$(window_named '^Text Content.*Region r1')
xdotool windowmove "$text" 1030 440
activate "$text"
xdotool type changed
xdotool key ctrl+Return
sleep 0.5
places="$(geometry "$regions") / $(geometry "$text")"
echo "  regions / text content: $places"

# Runs the File menu's item (its key), answers the save question with Cancel and expects every
# window back as it was.
cancel_at_question() {
  local item=$1 what=$2
  activate "$main"
  xdotool key alt+f
  sleep 0.5
  xdotool key "$item"
  wait_for 30 sh -c "xdotool search --onlyvisible --name '^Quillora\$' | grep -vqx $main" \
    || fail "$what asked no question"
  import -window root "$screens/CancelledCloseOnXDisplay_${what// /_}_question.png"
  activate "$(xdotool search --onlyvisible --name '^Quillora$' | grep -vx "$main" | head -1)"
  xdotool key Escape
  wait_for 30 sh -c "[ \"\$(xdotool search --onlyvisible --name '^Quillora\$' | wc -l)\" = 1 ]" \
    || fail "the question of $what stayed"
  wait_for 10 sh -c "xdotool search --onlyvisible --name '^Regions for page.xml' | grep -qx $regions" \
    || fail "the regions window is gone after $what was cancelled"
  wait_for 10 sh -c "xdotool search --onlyvisible --name '^Text Content.*page.xml' | grep -qx $text" \
    || fail "the text content window is gone after $what was cancelled"
  sleep 0.5
  import -window root "$screens/CancelledCloseOnXDisplay_${what// /_}_cancelled.png"
  local now
  now="$(geometry "$regions") / $(geometry "$text")"
  [ "$now" = "$places" ] || fail "after $what was cancelled the windows are at $now, not at $places"
  echo "ok: $what cancelled leaves the windows as they were"
}

cancel_at_question x "Exit"
cancel_at_question c "Close"

#!/usr/bin/env bash
# Going to an object from a tool window hands the keyboard to the view that shows it, on a real X
# server (Xvfb with a window manager), for the keys alone as for the mouse: Return and keypad Enter
# on an object of the regions tree, the arrows and Return in the reading order opened by F12, a
# double click and Return on a region of the reading order, and Return on a validation finding,
# which leaves the findings as they were, also on a finding of a page behind the active one, which
# comes forward. After each the main window is active and the
# next key acts in the view: Delete deletes the object shown (the saved page loses it), a letter
# picks its tool. Every check runs, also after one failed.
#
# Usage: GoToDoorsOnXDisplay.sh EDITOR SAMPLES_FOLDER SCREENS_FOLDER
set -euo pipefail

editor=$1
samples=$2
screens=$3

session_name=GoToDoorsOnXDisplay
# shellcheck source-path=SCRIPTDIR source=XDisplaySession.sh
source "$(dirname "$0")/XDisplaySession.sh"
mkdir -p "$screens"

failures=0
# A failed check: told, with a grab of the screen, and counted; the script goes on.
miss() {
  failures=$((failures + 1))
  echo "FAIL: $*"
  import -window root "$screens/${session_name}_failure_$failures.png" 2>/dev/null || true
}
active_name() { xdotool getwindowname "$(xdotool getactivewindow)" 2>/dev/null || true; }
main_is_active() { [ "$(xdotool getactivewindow)" = "$main" ]; }
# Whether the main window took the keyboard after the door; a miss names the door.
main_took_keyboard() {
  if wait_for 5 main_is_active; then
    return 0
  fi
  miss "$1 left the keyboard in \"$(active_name)\", not in the main window"
  return 1
}
main_changed() {
  grab now
  ! same before now
}
# The regions of the page as last saved.
saved_regions() { { grep -o 'Region id="' "$page" || true; } | wc -l; }
# Delete in the view, its question answered with its first choice (Return), then Ctrl+S: the saved
# page has one region less.
delete_shown_object() {
  local door=$1 before
  before=$(saved_regions)
  xdotool key Delete
  if ! wait_for 5 sh -c "[ \"\$(xdotool getactivewindow)\" != $main ]"; then
    miss "Delete after $door asked nothing: it did not reach the view"
    return
  fi
  xdotool key Return
  wait_for 5 main_is_active || miss "the main window is not active again after the delete question"
  xdotool key ctrl+s
  if wait_for 10 sh -c "[ \"\$(grep -o 'Region id=\"' '$page' | wc -l)\" -lt $before ]"; then
    echo "ok: $door hands the keyboard to the view: Delete deleted the object shown"
  else
    miss "Delete after $door deleted nothing: $(saved_regions) regions saved, $before before"
  fi
}

start_on_sample_copy
activate "$main"
xdotool key ctrl+s
wait_for 10 grep -q 'Region id="r4"' "$page" || fail "the page was not saved"

# --- The regions tree: rows of 18 pixels from the root at 79; r1 is the second row.
activate "$regions"
xdotool mousemove --window "$regions" 120 98 click 1 mousemove 1599 999
xdotool key End Return # image region r4, the last row
if main_took_keyboard "Return on an object of the regions tree"; then
  import -window root "$screens/GoToDoorsOnXDisplay_regions_return.png"
  delete_shown_object "Return in the regions tree"
fi

activate "$regions"
xdotool mousemove --window "$regions" 120 98 click 1 mousemove 1599 999
xdotool key Down KP_Enter # text region r2
if main_took_keyboard "keypad Enter on an object of the regions tree"; then
  settled
  mv "$work/now.rgb" "$work/before.rgb"
  xdotool key r # the rectangle tool, which the ribbon shows
  if wait_for 5 main_changed; then
    echo "ok: keypad Enter in the regions tree hands the keyboard to the view: a letter picks a tool"
  else
    miss "a letter after keypad Enter in the regions tree changed nothing in the main window"
  fi
  xdotool key Escape
fi

# --- The reading order: rows of 18 pixels, "1: Region r1" at 133.
activate "$main"
xdotool key F12
wait_for 10 has_window '^Reading Order and Layers for page.xml' || fail "F12 opened no reading order window"
order=$(window_named '^Reading Order and Layers for page.xml')
xdotool windowmove "$order" 1100 450
sleep 0.5
# Opened by its key, the window has the keys in its tree, not on a tool button or its tabs: the
# arrows move to "1: Region r1" and Return goes there, and the window stays.
activate "$order"
xdotool key Down Down Return
if main_took_keyboard "arrows and Return in the reading order opened by F12"; then
  if has_window '^Reading Order and Layers for page.xml'; then
    echo "ok: the reading order opened by F12 has the arrow keys in its tree"
  else
    miss "Return in the reading order opened by F12 closed it: the keys were not in its tree"
  fi
fi
activate "$order"
xdotool mousemove --window "$order" 130 151 click --repeat 2 --delay 80 1 mousemove 1599 999
if main_took_keyboard "a double click on \"2: Region r2\" of the reading order"; then
  import -window root "$screens/GoToDoorsOnXDisplay_order_double_click.png"
  delete_shown_object "a double click in the reading order"
fi

activate "$order"
xdotool mousemove --window "$order" 130 133 click 1 mousemove 1599 999
xdotool key Return # "1: Region r1"
if main_took_keyboard "Return on \"1: Region r1\" of the reading order"; then
  delete_shown_object "Return in the reading order"
fi

# --- The validation: Return validates, then the first finding of "No text" is chosen.
activate "$main"
xdotool key ctrl+F1
wait_for 10 has_window '^Document Validity' || fail "Ctrl+F1 opened no validation window"
validity=$(window_named '^Document Validity')
xdotool windowmove "$validity" 400 100
activate "$validity"
xdotool key Return
sleep 2
xdotool key Down Down Right Down
sleep 0.5
import -window "$validity" -depth 8 "rgb:$work/findings_before.rgb"
import -window root "$screens/GoToDoorsOnXDisplay_findings.png"
xdotool key Return
if main_took_keyboard "Return on a validation finding"; then
  delete_shown_object "Return on a validation finding"
fi
activate "$validity"
sleep 1
import -window "$validity" -depth 8 "rgb:$work/findings_after.rgb"
import -window root "$screens/GoToDoorsOnXDisplay_findings_after.png"
if cmp -s "$work/findings_before.rgb" "$work/findings_after.rgb"; then
  echo "ok: Return on a validation finding leaves the findings as they were"
else
  miss "Return on a validation finding changed the findings (validated again?)"
fi

# --- A finding of the page behind: the deletions undone and the page validated again, a second
# page opened (through a second start, which hands it over) comes in front; Return on a finding of
# the first page brings that page forward with the keyboard.
activate "$main"
xdotool key ctrl+z ctrl+z ctrl+z ctrl+z ctrl+s
wait_for 10 sh -c "[ \"\$(grep -o 'Region id=\"' '$page' | wc -l)\" = 4 ]" \
  || fail "the four deletions were not undone: $(grep -o 'Region id="[^"]*' "$page")"
activate "$validity"
xdotool mousemove --window "$validity" 433 617 click 1 # Validate
sleep 2
xdotool mousemove --window "$validity" 100 20 click 1 mousemove 1599 999
xdotool key Down Down Right Down # "Region r1" of "No text"
cp "$page" "$work/docs/second.xml"
"$editor" "$work/docs/second.xml" >>"$work/editor.log" 2>&1 &
pids+=($!)
wait_for 30 has_window '^Document Images for second.xml' || fail "the second page asked nothing about its images"
activate "$(window_named '^Document Images for second.xml')"
xdotool key Return # go on without the black-and-white image
wait_for 30 sh -c "xdotool getwindowname $regions | grep -q 'second.xml'" \
  || fail "the second page did not become the active one: $(xdotool getwindowname "$regions")"
activate "$validity"
xdotool key Return
if main_took_keyboard "Return on a finding of the page behind"; then
  if wait_for 5 sh -c "xdotool getwindowname $regions | grep -q 'for page.xml'"; then
    echo "ok: a finding of the page behind brings that page forward"
    import -window root "$screens/GoToDoorsOnXDisplay_page_behind.png"
    delete_shown_object "Return on a finding of the page behind"
    if grep -q 'Region id="r1"' "$page"; then
      miss "the page behind kept r1, the object of its finding"
    fi
    [ "$(grep -o 'Region id="' "$work/docs/second.xml" | wc -l)" = 4 ] \
      || miss "the second page changed: $(grep -o 'Region id="[^"]*' "$work/docs/second.xml")"
  else
    miss "a finding of the page behind left \"$(xdotool getwindowname "$regions")\" active"
  fi
fi

((failures == 0)) || { echo "$failures check(s) failed"; exit 1; }

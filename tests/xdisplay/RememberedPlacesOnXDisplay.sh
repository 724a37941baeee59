#!/usr/bin/env bash
# The tool windows' remembered places on a real X server (Xvfb with a window manager), over three
# starts under one home folder at 1600 x 1000: the regions and text content windows, opened one
# after the other the first time, share their first place; opened together at the next start, and
# at the third with the main window moved to the screen's right edge, each lies on the screen,
# clear of the main window and of the other; so do both opened again after the main window moved
# over their places. A fourth start, fresh on a narrower screen with the main window maximised,
# leaves the regions window no free place: it covers little of the text content window rather
# than lying at its remembered place on top of it. Grabs of each start go to the screens folder.
#
# Usage: RememberedPlacesOnXDisplay.sh EDITOR SCREENS_FOLDER
set -euo pipefail

editor=$1
screens=$2

session_name=RememberedPlacesOnXDisplay
# shellcheck source-path=SCRIPTDIR source=XDisplaySession.sh
source "$(dirname "$0")/XDisplaySession.sh"
mkdir -p "$screens"

# The sample page ready in the editor: the regions window, which needs a ready page, opens (at
# its place) for it. Sets main and regions.
start_with_regions() {
  start_x_session 1600x1000
  start_editor
  wait_for_regions_window
}

open_text_window() {
  activate "$main"
  xdotool key F11
  wait_for 30 has_window '^Text Content.* for page.xml' || fail "F11 opened no text content window"
  text=$(window_named '^Text Content.* for page.xml')
  sleep 0.5
}

# Quits the editor (nothing to save), which stores the places, and ends the X session.
quit() {
  activate "$main"
  xdotool key alt+F4
  wait_for 30 sh -c "! xdotool search --onlyvisible --name '^Quillora\$'" || fail "the editor did not quit"
  stop_x_session
}

overlap() {
  local ax ay aw ah bx by bw bh
  read -r ax ay aw ah <<<"$1"
  read -r bx by bw bh <<<"$2"
  ((ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah))
}

# The pixels that two "left top width height" rectangles share.
shared_area() {
  local ax ay aw ah bx by bw bh w h
  read -r ax ay aw ah <<<"$1"
  read -r bx by bw bh <<<"$2"
  w=$(((ax + aw < bx + bw ? ax + aw : bx + bw) - (ax > bx ? ax : bx)))
  h=$(((ay + ah < by + bh ? ay + ah : by + bh) - (ay > by ? ay : by)))
  echo $((w > 0 && h > 0 ? w * h : 0))
}

# Each tool window lies on the screen, clear of the main window and of the other.
check_places() {
  local start=$1 m r t
  import -window root "$screens/RememberedPlacesOnXDisplay_$start.png"
  m=$(frame "$main")
  r=$(frame "$regions")
  t=$(frame "$text")
  echo "  $start: main window $m, regions $r, text content $t"
  local name place x y w h
  for name in regions text; do
    place=$([ $name = regions ] && echo "$r" || echo "$t")
    read -r x y w h <<<"$place"
    ((x >= 0 && y >= 0 && x + w <= 1600 && y + h <= 1000)) \
      || fail "$start: the $name window ($place) reaches past the 1600x1000 screen"
    ! overlap "$place" "$m" || fail "$start: the $name window ($place) covers the main window ($m)"
  done
  ! overlap "$r" "$t" || fail "$start: the regions window ($r) and the text content window ($t) overlap"
  echo "ok: $start"
}

# --- First start: the regions window, closed, then the text content window at the same place.
start_with_regions
first=$(frame "$regions")
activate "$regions"
xdotool key Escape
wait_for 10 sh -c "! xdotool search --onlyvisible --name '^Regions for'" || fail "the regions window stayed"
open_text_window
echo "  first start: regions at $first, text content at $(frame "$text")"
quit

# --- Second start: both windows, from their remembered places.
start_with_regions
open_text_window
check_places second_start
quit

# --- Third start: the main window at the screen's right edge, its left free.
start_x_session 1600x1000
start_editor
read -r _ _ width _ < <(frame "$main")
xdotool windowmove "$main" $((1600 - width)) 0
sleep 0.5
wait_for_regions_window
open_text_window
check_places moved_main_window

# --- Both windows closed, the main window moved back to the left edge over their places, and
# both opened again: beside the main window once more.
for window in "$regions" "$text"; do
  activate "$window"
  xdotool key Escape
done
wait_for 10 sh -c "! xdotool search --onlyvisible --name '^Regions for\|^Text Content'" \
  || fail "the regions or the text content window stayed"
xdotool windowmove "$main" 0 0
sleep 0.5
activate "$main"
xdotool key ctrl+f
wait_for 10 has_window '^Regions for page.xml' || fail "Ctrl+F did not open the regions window again"
open_text_window
check_places main_window_moved_back
quit

# --- A fresh start on a 900 x 1000 screen, the main window maximised: the regions window opens,
# closes, and the text content window takes much of its place. With no free place left for the
# regions window when it opens again, it takes the place that covers the least of the text
# content window, not its remembered place on top of it.
start_x_session 900x1000
start_editor
read -r x y width _ < <(frame "$main")
xdotool mousemove $((x + width / 2)) $((y + 5)) click --repeat 2 1
wait_for 10 sh -c "xwininfo -id $main | grep -q 'Width: 900'" || fail "the main window was not maximised"
xdotool mousemove 899 999
tries=30
until has_window '^Regions for page.xml'; do
  ((tries-- > 0)) || fail "the sample page did not become ready"
  activate "$main"
  xdotool key ctrl+f
  wait_for 2 has_window '^Regions for page.xml' || true
done
regions=$(window_named '^Regions for page.xml')
remembered=$(frame "$regions")
activate "$regions"
xdotool key Escape
wait_for 10 sh -c "! xdotool search --onlyvisible --name '^Regions for'" || fail "the regions window stayed"
open_text_window
activate "$main"
xdotool key ctrl+f
wait_for 10 has_window '^Regions for page.xml' || fail "Ctrl+F did not open the regions window again"
sleep 0.5
import -window root "$screens/RememberedPlacesOnXDisplay_no_free_place.png"
r=$(frame "$regions")
t=$(frame "$text")
read -r _ _ rw rh <<<"$r"
covered=$(shared_area "$r" "$t")
echo "  no free place: regions remembered at $remembered, now $r; text content $t; covered $covered"
((covered * 4 < rw * rh)) \
  || fail "no free place: the regions window ($r) covers $covered pixels of the text content window ($t)"
echo "ok: no free place"

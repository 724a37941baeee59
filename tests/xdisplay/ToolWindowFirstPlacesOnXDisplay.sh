#!/usr/bin/env bash
# The tool windows' first places on a real X server (Xvfb with a window manager), at 1024 x 700
# and 800 x 600, each under a fresh home folder: every tool window of the main frame and the
# validation window lies whole, frame included, inside the part of the screen that windows may
# use, when it is the only one open and when all of them open one after the other over the
# maximised main window. Grabs of each screen go to the screens folder.
#
# Usage: ToolWindowFirstPlacesOnXDisplay.sh EDITOR SCREENS_FOLDER
set -euo pipefail

editor=$1
screens=$2

session_name=ToolWindowFirstPlacesOnXDisplay
# shellcheck source-path=SCRIPTDIR source=XDisplaySession.sh
source "$(dirname "$0")/XDisplaySession.sh"
command -v tesseract >/dev/null || { echo "FAIL: tesseract is missing (scripts/setup.sh installs it)"; exit 1; }
mkdir -p "$screens"

# The windows: a name, the title they open with and how they are opened (a key, or a button of
# the Home tab's ribbon found by its label).
# The buttons come first: the windows opened before them may cover them.
windows=(
  "settings|^Quillora Settings|button Settings"
  "meta data|^Meta Data|button Meta"
  "regions|^Regions for page.xml|key ctrl+f"
  "properties|^Properties for page.xml|key F10"
  "text content|^Text Content.* for page.xml|key F11"
  "reading order|^Reading Order and Layers for page.xml|key F12"
  "validation|^Document Validity|key ctrl+F1"
)

# Clicks the first word that reads as the label in the Home tab's ribbon.
click_home_button() {
  local label=$1 found
  found=$(ribbon_word h "$label" "${screen%x*}")
  [ -n "$found" ] || fail "no button $label in the Home tab's ribbon"
  # shellcheck disable=SC2086 # two numbers
  xdotool mousemove ${found% *} ${found#* } click 1 mousemove $corner
}

# Opens the window of the entry and sets opened to it.
open_window() {
  local name title how
  IFS='|' read -r name title how <<<"$1"
  if [ "${how%% *}" = key ]; then
    activate "$main"
    xdotool key "${how#key }"
  else
    click_home_button "${how#button }"
  fi
  wait_for 20 has_window "$title" || fail "$screen: the $name window did not open (${how})"
  opened=$(window_named "$title")
  # Placed before it maps; the window manager frames it then.
  sleep 0.5
}

# The whole frame inside the screen's work area, which the window manager leaves to windows.
check_on_screen() {
  local name=$1 window=$2 place ax ay aw ah x y w h
  read -r ax ay aw ah < <(xprop -root _NET_WORKAREA | sed -n 's/.*= *//p' | tr -d ',' | cut -d' ' -f1-4)
  place=$(frame "$window")
  read -r x y w h <<<"$place"
  echo "  $screen $name: frame $place"
  ((x >= ax && y >= ay && x + w <= ax + aw && y + h <= ay + ah)) \
    || fail "$screen: the $name window's frame ($place) reaches past the work area ($ax $ay $aw $ah)"
}

close_window() {
  activate "$1"
  xdotool key alt+F4
  wait_for 10 sh -c "! xwininfo -id $1 | grep -q IsViewable" || fail "$screen: a window did not close"
}

# A fresh editor on a screen of the size with its sample page ready (the regions window, which
# needs a ready page, has opened and closed again); with "maximised", its main window maximised,
# where the window manager draws no borders round it.
start_fresh() {
  screen=$1
  corner="$((${screen%x*} - 1)) $((${screen#*x} - 1))"
  start_x_session "$screen"
  start_editor
  if [ "${2:-}" = maximised ]; then
    local x y width
    read -r x y width _ < <(frame "$main")
    xdotool mousemove $((x + width / 2)) $((y + 5)) click --repeat 2 1
    wait_for 10 sh -c "xwininfo -id $main | grep -q 'Width: ${screen%x*}'" || fail "the main window was not maximised"
    # shellcheck disable=SC2086 # two numbers
    xdotool mousemove $corner
  fi
  wait_for_regions_window
  close_window "$regions"
}

for size in 1024x700 800x600; do
  # Alone: each window the only one open, the first time it opens.
  start_fresh "$size"
  for entry in "${windows[@]}"; do
    open_window "$entry"
    check_on_screen "${entry%%|*} alone" "$opened"
    import -window root "$screens/ToolWindowFirstPlacesOnXDisplay_${size}_${entry%%|*}.png"
    close_window "$opened"
  done
  stop_x_session

  # All of them, opened one after the other and left open, over the maximised main window.
  start_fresh "$size" maximised
  for entry in "${windows[@]}"; do
    open_window "$entry"
    check_on_screen "${entry%%|*} with the others" "$opened"
  done
  import -window root "$screens/ToolWindowFirstPlacesOnXDisplay_${size}_all.png"
  stop_x_session
  echo "ok: $size"
done

#!/usr/bin/env bash
# The editor's windows on a real X server (Xvfb with a window manager), each screen size under a
# home folder of its own: at 1024 x 700 the pop-ups of the ribbon's folded panels lie on the
# screen, also with the main window at the screen's right edge; at 1600 x 1000 the first four tool
# windows opened leave the page clear where the screen beside the main window has room for them.
# The panels are found by their names as they read on the screen (text recognition of a grab), as
# a user finds them. Grabs of each state go to the screens folder.
#
# Usage: DesktopOnXDisplay.sh EDITOR SCREENS_FOLDER
set -euo pipefail

editor=$1
screens=$2

session_name=DesktopOnXDisplay
# shellcheck source-path=SCRIPTDIR source=XDisplaySession.sh
source "$(dirname "$0")/XDisplaySession.sh"
command -v tesseract >/dev/null || { echo "FAIL: tesseract is missing (scripts/setup.sh installs it)"; exit 1; }
mkdir -p "$screens"

# The X server of the size with the window manager, and the editor with a home folder of its own,
# which opens its sample page at the start. Sets main.
start_desktop() {
  start_x_session "$1"
  # The pointer stays out of the ribbon, so that no hover changes what is read.
  xdotool mousemove 0 "$(( ${1#*x} - 1 ))"
  start_editor
  activate "$main"
}

# Clicks the name of a folded panel as it reads in the ribbon of the tab that the Alt key tip
# brings up, and checks that the panel's pop-up lies inside the screen (the whole of it is
# available: no panel takes a part). With "optional", a panel that shows open (its name is its
# caption, which opens nothing) is passed over.
check_panel_popup() {
  local keytip=$1 panel=$2 screen_width=$3 screen_height=$4 grab=$5 optional=${6:-}
  local found
  found=$(ribbon_word "$keytip" "$panel" "$screen_width")
  [ -n "$found" ] || fail "no panel named $panel in the ribbon"
  xdotool mousemove ${found% *} ${found#* } click 1
  if ! wait_for 3 has_window "^$panel\$"; then
    [ -n "$optional" ] || fail "the $panel panel opened no pop-up"
    echo "  $panel shows open: no pop-up"
    xdotool mousemove 0 $((screen_height - 1))
    return 0
  fi
  xdotool mousemove 0 $((screen_height - 1))
  sleep 0.3
  import -window root "$screens/DesktopOnXDisplay_$grab.png"
  local x y w h
  read -r x y w h < <(geometry "$(window_named "^$panel\$")")
  echo "  $panel pop-up: ${w}x$h at $x,$y"
  ((x >= 0 && y >= 0 && x + w <= screen_width && y + h <= screen_height)) \
    || fail "the $panel pop-up (${w}x$h at $x,$y) runs off the ${screen_width}x$screen_height screen"
  xdotool key Escape
  wait_for 5 sh -c "! xdotool search --onlyvisible --name '^$panel\$'" || fail "the $panel pop-up stayed open"
}

# --- 1024 x 700: the main window as it first opens, then narrower at the screen's right edge,
# where every folded panel's pop-up would overflow to the right.
start_desktop 1024x700
wait_for_regions_window
activate "$regions"
xdotool key alt+F4
wait_for 10 sh -c "! xdotool search --onlyvisible --name '^Regions for'" || fail "the regions window stayed"
# The level tabs at this width, to be looked at: their panels show labels or, folded, names.
for tab in l:TextLines r:Regions; do
  activate "$main"
  xdotool key "alt+${tab%%:*}"
  sleep 0.5
  import -window "$main" "$screens/DesktopOnXDisplay_1024_${tab#*:}.png"
done
check_panel_popup h Window 1024 700 1024_Window optional
check_panel_popup r Structure 1024 700 1024_Structure optional
xdotool windowsize "$main" 900 600
xdotool windowmove "$main" 124 60
sleep 0.5
check_panel_popup h Window 1024 700 1024_right_Window
check_panel_popup r Structure 1024 700 1024_right_Structure
echo "ok: the ribbon's pop-ups lie on the screen"
stop_x_session

# --- 1600 x 1000: the first four tool windows beside the main window, none over the page.
start_desktop 1600x1000
wait_for_regions_window # the regions window is the first
for key in F10 F11 F12; do
  activate "$main"
  xdotool key "$key"
  sleep 1
done
wait_for 10 has_window '^Properties for page.xml' || fail "F10 opened no properties window"
wait_for 10 has_window '^Text Content.* for page.xml' || fail "F11 opened no text window"
wait_for 10 has_window '^Reading Order and Layers for page.xml' || fail "F12 opened no reading order window"
sleep 0.5
import -window root "$screens/DesktopOnXDisplay_1600_ToolWindows.png"
read -r mx my mw mh < <(geometry "$main")
echo "  main window: ${mw}x$mh at $mx,$my"
for title in '^Regions for' '^Properties for' '^Text Content' '^Reading Order and Layers for'; do
  read -r x y w h < <(geometry "$(window_named "$title")")
  echo "  ${title#^}: ${w}x$h at $x,$y"
  ((x >= 0 && y >= 0 && x + w <= 1600 && y + h <= 1000)) \
    || fail "${title#^} (${w}x$h at $x,$y) reaches past the 1600x1000 screen"
  # Room beside: the screen right or left of the main window is as wide as the tool window.
  if ((1600 - (mx + mw) >= w || mx >= w)); then
    ((x >= mx + mw || x + w <= mx || y >= my + mh || y + h <= my)) \
      || fail "${title#^} (${w}x$h at $x,$y) covers the main window (${mw}x$mh at $mx,$my)"
  fi
done
echo "ok: the tool windows lie on the screen and leave the page clear"

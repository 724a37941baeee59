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

for tool in Xvfb openbox xdotool xprop import; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  # Newest first: the editor, then the window manager, then the X server.
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# Polls the command every tenth of a second for up to the given seconds.
wait_for() {
  local seconds=$1
  shift
  local tries=$((seconds * 10))
  while ((tries-- > 0)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

fail() {
  echo "FAIL: $*"
  mkdir -p "$screens"
  import -window root "$screens/EditorOnXDisplay_failure.png" 2>/dev/null || true
  echo "--- the editor's output:"
  cat "$work/editor.log" 2>/dev/null || true
  exit 1
}

# The first visible window whose title matches the pattern.
window_named() {
  xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1
}
has_window() { [ -n "$(window_named "$1")" ]; }

# --- The X server on a display number of its own, and the window manager.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1600x1000x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_for 10 test -s "$work/display" || fail "the X server did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -1 "$work/display")"

home="$work/home"
mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/run"
chmod 700 "$home/run"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=xcb
unset SESSION_MANAGER

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' \
  || fail "the window manager did not start"
# The pointer stays out of every window, so that no hover changes a grab.
xdotool mousemove 1599 999

# --- A second page: the sample's layout under another name, without its black-and-white image.
mkdir -p "$work/docs"
cp "$samples/page.png" "$work/docs/"
sed 's/pcGtsId="sample"/pcGtsId="second"/' "$samples/page.xml" >"$work/docs/second.xml"

# --- The editor, which opens its sample page at the start.
"$editor" >"$work/editor.log" 2>&1 &
pids+=($!)
wait_for 60 has_window '^Quillora$' || fail "the main window did not show"
main=$(window_named '^Quillora$')

grab() { import -window "$main" -depth 8 "rgb:$work/$1.rgb"; }
same() { cmp -s "$work/$1.rgb" "$work/$2.rgb"; }
# Waits until two grabs a third of a second apart are the same; the last one is "now".
settled() {
  local tries=100
  grab now
  while ((tries-- > 0)); do
    sleep 0.3
    grab next
    if same now next; then return 0; fi
    mv "$work/next.rgb" "$work/now.rgb"
  done
  fail "the main window did not settle"
}
# Sends the key to the focused window and expects the main window to change within ten seconds.
expect_change() {
  local key=$1 what=$2 tries=100
  settled
  mv "$work/now.rgb" "$work/before.rgb"
  xdotool key "$key"
  while ((tries-- > 0)); do
    sleep 0.1
    grab now
    same before now || { settled; return 0; }
  done
  fail "$what changed nothing on the screen"
}

activate() { xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true; }

# The page is ready once the regions window, which needs a ready page, opens for it. The window
# stands beside the main window, so that the grabs of the main window hold no part of it.
activate "$main"
tries=30
until has_window '^Regions for page.xml'; do
  ((tries-- > 0)) || fail "the sample page did not become ready"
  xdotool key ctrl+f
  wait_for 2 has_window '^Regions for page.xml' || true
done
regions=$(window_named '^Regions for page.xml')
xdotool windowmove "$regions" 1100 100
activate "$main"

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

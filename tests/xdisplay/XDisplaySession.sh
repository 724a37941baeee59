# shellcheck shell=bash
# The editor on a real X server (Xvfb with a window manager), under a home folder of its own:
# the helpers the X display tests share. Source it after setting editor (the program), screens
# (the folder of grabs) and session_name (the name of the grab saved on a failure); it makes
# $work, a folder removed at the exit together with every process started here.
: "${editor:?}" "${screens:?}" "${session_name:?}"

for tool in Xvfb openbox xdotool xprop xwininfo import; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done

work=$(mktemp -d)
pids=()
# Ends every process started here, newest first: the editor, the window manager, the X server.
stop_x_session() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  pids=()
}
cleanup() {
  stop_x_session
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
  import -window root "$screens/${session_name}_failure.png" 2>/dev/null || true
  echo "--- the editor's output:"
  cat "$work/editor.log" 2>/dev/null || true
  exit 1
}

# The first visible window whose title matches the pattern.
window_named() {
  xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1
}
has_window() { [ -n "$(window_named "$1")" ]; }

activate() { xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true; }

# "left top width height" of a window's inside, in screen coordinates.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {print x, y, w, h}'
}

# The X server of the given size (1600x1000 when none is given) on a display number of its own,
# a home folder of its own for that size and the window manager.
start_x_session() {
  local size=${1:-1600x1000}
  rm -f "$work/display"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 "${size}x24" 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  wait_for 30 test -s "$work/display" || fail "the X server did not start: $(cat "$work/xvfb.log")"
  DISPLAY=":$(head -1 "$work/display")"
  export DISPLAY

  local home="$work/home_$size"
  mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/run"
  chmod 700 "$home/run"
  export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=xcb
  unset SESSION_MANAGER

  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  # A loaded machine (the sanitizer build beside the tests) can take many seconds to start it.
  wait_for 30 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' \
    || fail "the window manager did not start"
  # The pointer stays out of every window, so that no hover changes a grab.
  xdotool mousemove "$(( ${size%x*} - 1 ))" "$(( ${size#*x} - 1 ))"
}

# Starts the editor with the given arguments and waits for its main window, $main.
start_editor() {
  "$editor" "$@" >"$work/editor.log" 2>&1 &
  pids+=($!)
  wait_for 60 has_window '^Quillora$' || fail "the main window did not show"
  main=$(window_named '^Quillora$')
}

# Waits until the page in the main window, page.xml as in every test, is ready: its regions
# window, which needs a ready page, opens (Ctrl+F) at its own place. Sets regions.
wait_for_regions_window() {
  local tries=30
  until has_window '^Regions for page.xml'; do
    ((tries-- > 0)) || fail "the page did not become ready"
    activate "$main"
    xdotool key ctrl+f
    wait_for 2 has_window '^Regions for page.xml' || true
  done
  regions=$(window_named '^Regions for page.xml')
}

# Opens the regions window of the page ready in the main window, $regions, beside the main
# window, so that the grabs of the main window hold no part of it.
open_regions_window() {
  wait_for_regions_window
  xdotool windowmove "$regions" 1100 100
  activate "$main"
}

# The X session of the first size and the editor on a copy of the sample page, $page, without its
# black-and-white image, with the regions window open beside the main window. Needs samples, the
# folder of the sample page.
start_on_sample_copy() {
  : "${samples:?}"
  start_x_session
  mkdir -p "$work/docs"
  cp "$samples/page.png" "$samples/page.xml" "$work/docs/"
  page="$work/docs/page.xml"
  start_editor "$page"
  wait_for 30 has_window '^Document Images for page.xml' || fail "no question about the page's images"
  activate "$(window_named '^Document Images for page.xml')"
  xdotool key Return # go on without the black-and-white image
  open_regions_window
}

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

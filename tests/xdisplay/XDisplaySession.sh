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
  local status=$?
  # A command that failed outside fail (set -e) ends the test too: it tells the same.
  ((status == 0)) || [ -n "$reported" ] || report_failure "a command ended the test with status $status"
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

# Tells the reason of a failure, grabs the screen and prints what the X session tells about it:
# the display, the X server's and the window manager's logs and the editor's output, so that a
# failure far away (a loaded CI machine) says why.
reported=
report_failure() {
  reported=1
  echo "FAIL: $*"
  mkdir -p "$screens"
  import -window root "$screens/${session_name}_failure.png" 2>/dev/null || true
  print_logs
}
print_logs() {
  echo "--- the display: ${DISPLAY:-none}"
  local name file
  for name in "the X server's log:xvfb.log" "the window manager's log:openbox.log" \
    "the editor's output:editor.log"; do
    file=$work/${name##*:}
    echo "--- ${name%:*}:"
    if [ -e "$file" ]; then cat "$file"; else echo "(none: not started)"; fi
  done
}
fail() {
  report_failure "$@"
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

# "left top width height" of a window with the frame the window manager puts round it.
frame() {
  local x y w h extents l r t b
  read -r x y w h < <(geometry "$1")
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p')
  IFS=', ' read -r l r t b <<<"${extents:-0, 0, 0, 0}"
  echo $((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))
}

# "x y", the centre of the first word that reads as the name in the ribbon of the tab that the
# Alt key tip brings up, on a screen of the given width; nothing when no word reads so. The
# ribbon is read at three times its size, where small type is recognised reliably, and all its
# words are read: the recognition ended early by a closed pipe would fail the pipeline.
ribbon_word() {
  local keytip=$1 name=$2 screen_width=$3
  activate "$main"
  xdotool key "alt+$keytip"
  sleep 0.5
  import -window root -crop "${screen_width}x200+0+0" -resize 300% "$work/ribbon.png"
  OMP_THREAD_LIMIT=1 tesseract "$work/ribbon.png" - --psm 11 tsv 2>/dev/null \
    | awk -F'\t' -v name="$name" '$12 == name && !done {print int(($7 + $9 / 2) / 3), int(($8 + $10 / 2) / 3); done = 1}'
}

# Waits until the command succeeds, polling every tenth of a second: the process of the given id,
# the one started as what, has started then. A loaded machine (a cold two-core runner, the
# sanitizer build beside the tests) can take tens of seconds to start an X server or a window
# manager, so the bound is generous and a passing start waits no longer than it takes; a process
# that has ended fails at once with its status.
wait_started() {
  local pid=$1 what=$2 status=0
  shift 2
  local deadline=$((SECONDS + 60))
  until "$@" >/dev/null 2>&1; do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid" || status=$?
      fail "$what ended with status $status before it started"
    fi
    ((SECONDS < deadline)) || fail "$what did not start within 60 seconds"
    sleep 0.1
  done
}

wm_ready() { [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *"window id"* ]]; }

# The X server of the given size (1600x1000 when none is given) on a display number of its own,
# which the server takes itself among the free ones (-displayfd), a home folder of its own for
# that size and the window manager. Servers of other tests start and end beside this one: one
# ending as this one takes its display number can take the display's socket with it, and the
# window manager then finds no server. Such a start is tried again on a new server, twice at most,
# with the logs of the start that failed.
start_x_session() {
  local size=${1:-1600x1000} attempt
  for attempt in 1 2 3; do
    start_x_server "$size"
    if start_window_manager; then
      # The pointer stays out of every window, so that no hover changes a grab.
      xdotool mousemove "$(( ${size%x*} - 1 ))" "$(( ${size#*x} - 1 ))"
      return 0
    fi
    echo "The X session on $DISPLAY did not start (attempt $attempt):"
    print_logs
    stop_x_session
  done
  fail "the window manager did not start on three X servers"
}

start_x_server() {
  local size=$1
  # A failure tells this session's logs, not those of the one before.
  rm -f "$work/display" "$work/xvfb.log" "$work/openbox.log" "$work/editor.log"
  unset DISPLAY
  Xvfb -displayfd 3 -nolisten tcp -screen 0 "${size}x24" 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  wait_started "$!" "the X server" test -s "$work/display"
  DISPLAY=":$(head -1 "$work/display")"
  export DISPLAY

  local home="$work/home_$size"
  mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/run"
  chmod 700 "$home/run"
  export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=xcb
  unset SESSION_MANAGER
}

# True once the window manager runs on the display; false when it ended before, or when the
# display's server takes no client.
start_window_manager() {
  # Written once the server listens: a server that takes no client within a while lost its socket.
  wait_for 20 xprop -root || return 1
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  local deadline=$((SECONDS + 60))
  until wm_ready; do
    kill -0 "$pid" 2>/dev/null || return 1
    ((SECONDS < deadline)) || fail "the window manager did not start within 60 seconds"
    sleep 0.1
  done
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

#!/usr/bin/env bash
# The editor opening a large page at every address-space limit of a range, on a real X server
# (Xvfb with a window manager): at each limit the page either opens as it does without a limit,
# or the editor says that there is not enough memory, in a window it can still draw. It never
# ends in a signal, never hangs and never shows a black window. Slow (some twenty seconds a
# limit): run by hand, not by CI.
#
# The pages: a 2010 PAGE file of the corpus' 1-bit TIFF (written here), the corpus' handwritten
# page, and its PAGE file of 3631 x 4734 pixels with a JPEG of that size made here. Each limit
# answers the notices of opening (the version notice, "continue without" an image) with the
# focused button, waits twenty seconds and reads what the editor shows: a grab of the screen
# (kept under the screens folder), the words on it, its windows' titles, and whether its GUI
# thread still takes events. A page still loading then is given up to a hundred seconds more.
#
# Usage: EditorMemorySweep.sh EDITOR SCREENS_FOLDER [PAGE [FROM TO STEP]]
#   PAGE: feyn2010, handwritten, cpas or all (the default); FROM, TO and STEP are megabytes, or
#   kilobytes with the suffix K (32K); 300 1200 25 by default. Limits are printed in kilobytes.
# Prints "page limit outcome" lines; exits non-zero when any limit shows a signal, a hang or a
# black window.
set -uo pipefail
[ -n "${SWEEP_TRACE:-}" ] && set -x

editor=$1
screens=$2
which=${3:-all}
# The kilobytes of a size: N megabytes, or N kilobytes with the suffix K.
kilobytes() {
  case $1 in
    *K) echo "${1%K}" ;;
    *) echo $(($1 * 1024)) ;;
  esac
}
from=$(kilobytes "${4:-300}")
to=$(kilobytes "${5:-1200}")
step=$(kilobytes "${6:-25}")
corpus=$(cd "$(dirname "$0")/../../../shared/corpus" 2>/dev/null && pwd || echo /work/shared/corpus)

session_name=EditorMemorySweep_$which
# shellcheck source-path=SCRIPTDIR source=XDisplaySession.sh
source "$(dirname "$0")/XDisplaySession.sh"
for tool in tesseract convert compare; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing"; exit 1; }
done
mkdir -p "$screens"
[ -d "$corpus" ] || { echo "SKIP: no corpus folder"; exit 0; }

# --- The pages, in a folder of this run; the corpus' files are read where they lie.
pages="$work/pages"
mkdir -p "$pages/feyn" "$pages/cpas"
cat >"$pages/feyn/feyn2010.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<PcGts xmlns="http://schema.quillora.org/PAGE/gts/pagecontent/2010-03-19" pcGtsId="feyn">
<Metadata><Creator>sweep</Creator><Created>2010-05-01T10:00:00</Created><LastChange>2010-05-02T10:00:00</LastChange></Metadata>
<Page imageFilename="$corpus/feyn.tif" imageWidth="2528" imageHeight="3300">
<TextRegion id="r1" type="paragraph"><Coords><Point x="200" y="400"/><Point x="1200" y="400"/><Point x="1200" y="3000"/><Point x="200" y="3000"/></Coords></TextRegion>
<TextRegion id="r2" type="paragraph"><Coords><Point x="1300" y="400"/><Point x="2300" y="400"/><Point x="2300" y="3000"/><Point x="1300" y="3000"/></Coords></TextRegion>
</Page>
</PcGts>
EOF
ln -s "$corpus/cpas-2000.page2013.xml" "$pages/cpas/cpas-2000.xml"
convert -size 3631x4734 gradient:white-gray70 -fill black \
  -draw "rectangle 300,400 3300,420 rectangle 300,900 3300,920 rectangle 300,1400 3300,1420" \
  -quality 90 "$pages/cpas/cPAS-2000.jpg"

page_file() {
  case $1 in
    feyn2010) echo "$pages/feyn/feyn2010.xml" ;;
    handwritten) echo "$corpus/handwritten-0074/170025120000003,0074.xml" ;;
    cpas) echo "$pages/cpas/cpas-2000.xml" ;;
  esac
}

# The editor's GUI thread waits in poll while it is idle; one that waits on a lock for seconds
# (syscall 202, futex) hangs.
hangs() {
  local pid=$1 i
  for i in 1 2 3 4 5 6 7 8 9 10; do
    [ "$(cut -d' ' -f1 "/proc/$pid/syscall" 2>/dev/null)" = 202 ] || return 1
    sleep 0.3
  done
  return 0
}

# The mean brightness (0..1) of the main window's inside below its title bar.
brightness() {
  convert "$1" -crop 1000x600+0+25 -colorspace gray -format '%[fx:mean]' info: 2>/dev/null
}

# Whether the document window of the grab shows what it shows without a limit: the part of the
# screen where the page is drawn differs from the reference grab by less than 2%.
same_page() {
  local difference
  difference=$(compare -metric RMSE "$1" "$2" -crop 740x380+30+205 null: 2>&1 | sed 's/.*(\(.*\)).*/\1/')
  [ "$(echo "$difference < 0.02" | bc -l)" = 1 ]
}

# Whether the page shows as it does without a limit within the given seconds: a page still
# loading under a limit that left the image library fewer workers takes longer. Keeps the last
# grab.
opened_within() {
  local seconds=$1 grab=$2 reference=$3 until=$((SECONDS + $1))
  while ! same_page "$grab" "$reference"; do
    ((SECONDS < until)) || return 1
    sleep 5
    import -window root "$grab" 2>/dev/null
  done
}

# Grabs the screen until two grabs five seconds apart are the same (up to two minutes): the
# reference grab is of a page whose loading work has ended.
settle() {
  local grab=$1 tries=24
  while ((tries-- > 0)); do
    sleep 5
    import -window root "$work/next.png" 2>/dev/null
    if compare -metric AE "$grab" "$work/next.png" null: 2>/dev/null; then return 0; fi
    mv "$work/next.png" "$grab"
  done
}

# Whether the window's words say that memory is short. One thread: the recognition's thread team
# spins for minutes on a machine loaded by other work.
says_memory() {
  import -window "$1" "$work/window.png" 2>/dev/null
  OMP_THREAD_LIMIT=1 tesseract "$work/window.png" - 2>/dev/null | tr '\n' ' ' | grep -qi "enough memory"
}

# One run: opens the page under the limit (0: none), in a home folder of its own, and prints its
# outcome; the grab of its screen is kept.
run_limit() {
  local name=$1 limit=$2 file pid start end title seen="" read="" outcome grab status memory=0
  file=$(page_file "$name")
  # Each run has an X server and a home folder of its own: nothing of one run reaches the next.
  rm -rf "$work"/home_*
  start_x_session
  (
    if [ "$limit" != 0 ]; then ulimit -v "$limit"; fi
    exec "$editor" "$file"
  ) >"$work/editor.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  start=$SECONDS
  end=$((start + 20))
  while ((SECONDS < end)) && kill -0 "$pid" 2>/dev/null; do
    sleep 1
    for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
      title=$(xdotool getwindowname "$w" 2>/dev/null)
      case "$title" in
        Quillora | "") continue ;;
      esac
      case "|$seen|" in *"|$title|"*) ;; *) seen="$seen|$title" ;; esac
      ((memory)) && continue
      # The image dialog and the error of opening may give the loader's reason: their words are
      # read once a window.
      if [ "$title" = "Out of Memory" ]; then
        memory=1
      elif [[ ("$title" == "Document Images for "* || "$title" == "Error for "*) \
        && " $read " != *" $w "* ]] && read="$read $w" && says_memory "$w"; then
        memory=1
      elif [[ "$title" == "Warning for "* || "$title" == "Document Images for "* ]]; then
        # The notices of opening take the answer of their focused button, the space bar, while
        # they are the active window (a Return sent to a closing window was seen to close the
        # message after it).
        activate "$w"
        [ "$(xdotool getactivewindow 2>/dev/null)" = "$w" ] && xdotool key --window "$w" space 2>/dev/null
      fi
    done
  done
  grab="$screens/sweep_${name}_${limit}.png"
  cp "$work/editor.log" "$screens/sweep_${name}_${limit}.log"
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    status=$?
    if ((status > 128)); then
      outcome="SIGNAL $((status - 128)): $(grep -v "^QPainter" "$work/editor.log" | tail -2 | tr "\n" " ")"
    else
      # The editor's own message, else the first line about memory.
      outcome="exit $status: $(grep -m1 '^quillora:' "$work/editor.log" || grep -i -m1 'memory' "$work/editor.log")"
    fi
  else
    import -window root "$grab" 2>/dev/null
    if hangs "$pid"; then
      outcome="HANG"
    elif [ "$(echo "$(brightness "$grab") < 0.08" | bc -l)" = 1 ]; then
      outcome="BLACK"
    elif ((memory)); then
      outcome="memory message"
    elif [ "$limit" = 0 ]; then
      settle "$grab"
      outcome="opened (the reference)"
    elif opened_within 100 "$grab" "$screens/sweep_${name}_0.png"; then
      outcome="opened after $((SECONDS - start))s"
    else
      outcome="other (see the grab): $(grep -v "^QPainter" "$work/editor.log" | tail -3 | tr "\n" " ")"
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  stop_x_session
  echo "$name $limit $outcome${seen:+ [${seen#|}]}"
}

failed=0
names=$which
[ "$which" = all ] && names="feyn2010 handwritten cpas"
for name in $names; do
  run_limit "$name" 0
  for ((limit = from; limit <= to; limit += step)); do
    line=$(run_limit "$name" "$limit")
    echo "$line"
    case "$line" in *SIGNAL* | *HANG* | *BLACK*) failed=1 ;; esac
  done
done
exit $failed

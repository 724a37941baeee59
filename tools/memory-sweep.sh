#!/usr/bin/env bash
# memory-sweep.sh: runs one command under address-space limits (as `ulimit -v` sets them), one
# run a limit, and checks each run against the run without a limit. At every limit the command
# must either give the same answer (exit 0, the same standard output and error, the same result
# file) or end with its "not enough memory" exit code and message (and no result file). Prints a
# table of the runs and a summary of limit ranges, and fails on anything else.
#
#   memory-sweep.sh [OPTIONS] FROM TO STEP -- COMMAND [ARGUMENT...]
#   memory-sweep.sh [OPTIONS] auto STEPS -- COMMAND [ARGUMENT...]
#   memory-sweep.sh [OPTIONS] auto STEP -- COMMAND [ARGUMENT...]
#
# FROM, TO and STEP are sizes: a number of megabytes (8 or 8M), or of kilobytes with the suffix
# K (32K).
# `auto` finds the range itself: with a plain number STEPS, from the lowest limit at which the
# command starts to twice its need (the lowest limit at which it gives the full answer, which
# under a limit is its peak of address space), in about STEPS steps; with a size STEP, from the
# lowest limit at which it starts to 1 MB above its need, in steps of STEP (with --span, over
# SPAN from there at most). Limits are printed in kilobytes.
#
# Options:
#   --memory-exit N     the command's exit code when memory runs out (required)
#   --memory-message T  text its standard error holds then (required; a fixed string)
#   --result FILE       a file the command writes: removed before each run and compared with the
#                       unlimited run's; on a memory failure it must not have been written
#   --ignore REGEX      lines matching the extended regular expression are left out of every
#                       comparison (a time stamp in the result)
#   --timeout SECONDS   a run still going after it is a hang (default 60)
#   --jobs N            runs at once (default: half the processors, at least 1)
#   --quiet             the summary only, not the table of every run
#   --span SIZE         with `auto STEP`: sweep no more than SIZE above the lowest limit at which
#                       the command starts (its start-up, where the narrow windows lie)
#   --below-need SIZE   with `auto STEP`: sweep from SIZE below the need instead (the last
#                       allocations of a run, where a library set up late may fail)
#
# Outcomes of a run:
#   same          exit 0, the same answer                                      passes
#   memory        the memory exit code and message                             passes
#   cannot start  the dynamic loader could not map the program's libraries     passes below
#                 or set up their thread-local storage (exit 127 with one of    every limit at
#                 its messages: "error while loading shared libraries",        which it started
#                 "cannot allocate TLS data structures", "out of memory"):
#                 below that limit the program never runs a line of its own
#   loader crash  ended by a signal with nothing written, where the loader      passes below
#                 itself fails while it sets up that storage (a few KB above    every limit at
#                 the last limit at which it cannot map the libraries)          which it started
#   SIGNAL n      ended by a signal                                            fails
#   HANG          still running after the timeout                              fails
#   DIFFERS       exit 0 with another answer                                   fails
#   EXIT n        any other exit code or the memory code without the message   fails
# A sweep in which no limited run gave the full answer fails too: it never reached the need.
#
# Exit code: 0 when every run passed, 1 when one failed, 2 for a wrong command line.
set -uo pipefail

usage() {
  sed -n '2,/^set -uo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
}

memory_exit=""
memory_message=""
result=""
ignore=""
timeout=60
jobs=$(( $(nproc) / 2 ))
((jobs >= 1)) || jobs=1
quiet=false
span=""
below_need=""
while (($# > 0)); do
  case $1 in
    --memory-exit) memory_exit=$2; shift 2 ;;
    --memory-message) memory_message=$2; shift 2 ;;
    --result) result=$2; shift 2 ;;
    --ignore) ignore=$2; shift 2 ;;
    --timeout) timeout=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --quiet) quiet=true; shift ;;
    --span) span=$2; shift 2 ;;
    --below-need) below_need=$2; shift 2 ;;
    --help|-h) usage ;;
    *) break ;;
  esac
done
[ -n "$memory_exit" ] && [ -n "$memory_message" ] || usage

# The kilobytes of a size: N megabytes (N or NM), or N kilobytes with the suffix K.
kilobytes() {
  case $1 in
    *K) [[ ${1%K} =~ ^[0-9]+$ ]] && echo "${1%K}" ;;
    *) [[ ${1%M} =~ ^[0-9]+$ ]] && echo $((${1%M} * 1024)) ;;
  esac
}

auto=false
if [ "${1:-}" = auto ]; then
  auto=true
  steps="" step=""
  if [[ ${2:-} =~ ^[0-9]+$ ]]; then
    steps=$2
    ((steps > 0)) || usage
  else
    step=$(kilobytes "${2:-}") && ((step > 0)) || usage
  fi
  shift 2
else
  from=$(kilobytes "${1:-}") && to=$(kilobytes "${2:-}") && step=$(kilobytes "${3:-}") \
    && ((step > 0 && from <= to)) || usage
  shift 3
fi
[ "${1:-}" = -- ] || usage
shift
(($# > 0)) || usage
command=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs the command under a limit of $1 KB (0: none) into $work/$1.{out,err,result,status}. The
# status is the exit code, "signal N" or "hang".
run_at() {
  local limit=$1 dir=$work/$1
  mkdir -p "$dir"
  [ -z "$result" ] || rm -f "$result.$limit"
  local -a program=("${command[@]}")
  # Each run writes its own result file, so that runs at once do not meet.
  if [ -n "$result" ]; then
    local i
    for i in "${!program[@]}"; do
      [ "${program[$i]}" = "$result" ] && program[$i]=$result.$limit
    done
  fi
  # The limit is set in the shell that then becomes the command, so that only the command runs
  # under it; no core files.
  { timeout --kill-after=5 "$timeout" bash -c '
    ulimit -c 0
    [ "$1" -eq 0 ] || ulimit -v "$1" || exit 125
    shift
    exec "$@"' sweep "$limit" "${program[@]}" \
    </dev/null >"$dir/out" 2>"$dir/err"; } 2>/dev/null
  local status=$?
  if ((status == 124)); then
    echo hang >"$dir/status"
  elif ((status > 128 && status < 160)); then
    echo "signal $((status - 128))" >"$dir/status"
  else
    echo "$status" >"$dir/status"
  fi
  if [ -n "$result" ] && [ -e "$result.$limit" ]; then
    mv "$result.$limit" "$dir/result"
  fi
}

# The file without the ignored lines, and with the limit's result name put back as the plain one
# (a command may print the name of the file it wrote).
normalized() {
  local file=$1 limit=$2
  [ -e "$file" ] || return 0
  if [ -n "$ignore" ]; then
    grep -Ev -- "$ignore" "$file"
  else
    cat "$file"
  fi | if [ -n "$result" ]; then sed "s|$(printf '%s' "$result.$limit" | sed 's/[][\.*^$|]/\\&/g')|$result|g"; else cat; fi
}

# What the dynamic loader says when it cannot map the libraries or set up their storage.
loader_failure='error while loading shared libraries|^cannot allocate TLS data structures|^out of memory$'

# The outcome of the run at limit $1, as the table names it.
outcome() {
  local limit=$1 dir=$work/$1
  local status
  status=$(cat "$dir/status")
  case $status in
    hang) echo HANG; return ;;
    signal*)
      if [ ! -s "$dir/out" ] && [ ! -s "$dir/err" ]; then
        echo "loader crash"
      else
        echo "SIGNAL ${status#signal }"
      fi
      return
      ;;
  esac
  if ((status == 0)); then
    local part
    for part in out err result; do
      if ! cmp -s <(normalized "$work/0/$part" 0) <(normalized "$dir/$part" "$limit"); then
        echo DIFFERS
        return
      fi
    done
    echo same
  elif [ "$status" = "$memory_exit" ] && grep -qF -- "$memory_message" "$dir/err" \
       && [ ! -e "$dir/result" ]; then
    echo memory
  elif ((status == 127)) && grep -qE "$loader_failure" "$dir/err"; then
    echo "cannot start"
  else
    echo "EXIT $status"
  fi
}

# Whether the command gives the full answer, or starts, under a limit of $2 KB ($1: answers or
# starts).
passes() {
  local test=$1 limit=$2
  rm -rf "${work:?}/$limit"
  run_at "$limit"
  local got
  got=$(outcome "$limit")
  rm -rf "${work:?}/$limit"
  case $test in
    answers) [ "$got" = same ] ;;
    starts) [ "$got" != "cannot start" ] && [ "$got" != "loader crash" ] ;;
  esac
}

# The lowest limit in KB between $2 (failing) and $3 (passing) at which `passes $1` holds, to a
# page (4 KB), found by halving; taken to hold from there up.
lowest() {
  local test=$1 low=$2 high=$3 middle
  while ((high - low > 4)); do
    middle=$(((low + high) / 2))
    if passes "$test" "$middle"; then high=$middle; else low=$middle; fi
  done
  echo "$high"
}

run_at 0
if [ "$(cat "$work/0/status")" != 0 ]; then
  echo "memory-sweep: the command fails without a limit (exit $(cat "$work/0/status")):" >&2
  head -c 2000 "$work/0/err" >&2
  exit 1
fi

if $auto; then
  top=$((64 * 1024))
  until passes answers "$top"; do
    top=$((top * 2))
    if ((top > 64 * 1024 * 1024)); then
      echo "memory-sweep: no full answer under 64 GB" >&2
      exit 1
    fi
  done
  need=$(lowest answers $((top / 2)) "$top")
  from=$(lowest starts 1024 "$need")
  if [ -n "$steps" ]; then
    to=$((2 * need))
    step=$(((to - from + steps - 1) / steps))
    ((step > 0)) || step=1
  else
    to=$((need + 1024))
    if [ -n "$span" ]; then
      span=$(kilobytes "$span") || usage
      ((to <= from + span)) || to=$((from + span))
    fi
    if [ -n "$below_need" ]; then
      below_need=$(kilobytes "$below_need") || usage
      ((need - below_need <= from)) || from=$((need - below_need))
    fi
  fi
  echo "range: starts from $from KB, answers in full from $need KB; sweep $from to $to KB in steps of $step KB"
fi

limits=()
for ((limit = from; limit <= to; limit += step)); do
  limits+=("$limit")
done

running=0
for limit in "${limits[@]}"; do
  if ((running >= jobs)); then
    wait -n
    running=$((running - 1))
  fi
  run_at "$limit" &
  running=$((running + 1))
done
wait

failed=0
answered=false
started=false
summary=()
range_start="" range_end="" range_outcome=""
declare -A counts=()
flush_range() {
  [ -n "$range_outcome" ] || return 0
  local range=$range_start
  [ "$range_start" = "$range_end" ] || range="$range_start-$range_end"
  summary+=("$(printf '%17s KB  %s' "$range" "$range_outcome")")
}
$quiet || printf '%10s  %-14s %s\n' "limit" "outcome" "standard error (first line)"
for limit in "${limits[@]}"; do
  got=$(outcome "$limit")
  case $got in
    same) answered=true; started=true ;;
    memory) started=true ;;
    "cannot start"|"loader crash")
      if $started; then
        got="${got^^} (after it started lower)"
        failed=1
      fi
      ;;
    *) started=true; failed=1 ;;
  esac
  counts[$got]=$((${counts[$got]:-0} + 1))
  $quiet || printf '%8s KB  %-14s %s\n' "$limit" "$got" \
    "$(head -n 1 "$work/$limit/err" | cut -c 1-100)"
  if [ "$got" = "$range_outcome" ]; then
    range_end=$limit
  else
    flush_range
    range_start=$limit range_end=$limit range_outcome=$got
  fi
done
flush_range
echo "summary: ${command[*]}"
printf '  %s\n' "${summary[@]}"
tally=""
for got in "${!counts[@]}"; do
  tally+="${tally:+, }$got ${counts[$got]}"
done
echo "runs: ${#limits[@]} from $from to $to KB in steps of $step KB: $tally"
if ! $answered && ! { $auto && ((to < need)); }; then
  echo "memory-sweep: no limited run gave the full answer: the sweep ends below the command's need" >&2
  failed=1
fi
if ((failed)); then
  for limit in "${limits[@]}"; do
    case $(outcome "$limit") in
      same|memory|"cannot start"|"loader crash") ;;
      *)
        echo "--- $limit KB: standard error" >&2
        head -c 1500 "$work/$limit/err" >&2
        ;;
    esac
  done
  echo "memory-sweep: FAILED" >&2
  exit 1
fi
echo "memory-sweep: passed"

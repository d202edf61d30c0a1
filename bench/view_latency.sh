#!/usr/bin/env bash
# Input-to-pixel latency of `qvchart view` and of a plain GTK application showing the same form, on an Xvfb
# display at 1600 x 1000: pointer input through the X test extension, time until the window's pixels change
# (X damage). Per form (an empty chart, and one line of 2,000, 1,000,000 and 10,000,000 values, standard and
# clean look): hover (cross-hair and hint), pan (middle-button drag, clean look) and wheel steps.
# Usage: bench/view_latency.sh [BUILD] [SIZES]   (defaults: build, "0 2000 1000000 10000000"; SAMPLES=60 per
# measurement and LOOKS="standard clean" in the environment). Each line also gives the viewer's processor time
# per input, which a busy machine disturbs less than the latency.
# Build first with `cmake -B build -DQV_BUILD_BENCH=ON && cmake --build build`.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
sizes=${2:-0 2000 1000000 10000000}
qvchart=$build/tools/qvchart/qvchart
probe=$build/bench/qv_input_latency
plain=$build/bench/qv_plain_gtk_view
for p in "$qvchart" "$probe" "$plain"; do
  [ -x "$p" ] || { echo "view_latency: no $p (build with -DQV_BUILD_BENCH=ON)" >&2; exit 1; }
done
work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1800x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
viewer=
cleanup() {
  [ -n "$viewer" ] && kill "$viewer" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display
sleep 1

# A form of N values of a random walk at 1600 x 1000, with the given panel properties.
make_form() {
  awk -v n="$1" -v look="$2" 'BEGIN {
    srand(1); y = 0
    printf "{\"qvchart\": 1, \"components\": [\n"
    printf "{\"class\": \"TQVChartPanel\", \"name\": \"Panel1\", \"properties\": {%s\"Width\": 1600, \"Height\": 1000}}", look
    if (n > 0) {
      printf ",\n{\"class\": \"TQVLineChart\", \"name\": \"Line1\", \"properties\": {\"Panel\": \"Panel1\", \"Caption\": \"Walk\", \"Values\": {\"Sorted\": true, \"items\": [\n"
      for (i = 0; i < n; i++) { y += 2 * rand() - 1; printf "{\"X\": %d, \"Y\": %.4f}%s\n", i, y, (i + 1 < n ? "," : "") }
      printf "]}}}"
    }
    printf "\n]}\n"
  }' > "$3"
}

# User and system clock ticks a process used so far.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Starts a viewer, waits for its window, measures, stops it.
measure() {  # label title program... (the last arguments are the program and its arguments)
  local label=$1 title=$2; shift 2
  "$@" >/dev/null 2>&1 &
  viewer=$!
  local id=
  for _ in $(seq 1 600); do
    id=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  if [ -z "$id" ]; then echo "$label: no window" >&2; kill "$viewer"; viewer=; return; fi
  sleep 1
  printf '%-36s ' "$label"
  "$probe" "$id" idle 3
  local samples=${SAMPLES:-60} c0 c1
  for mode in hover wheel pan; do
    printf '%-36s ' "$label"
    c0=$(cpu_ticks "$viewer")
    "$probe" "$id" "$mode" "$samples" | tr -d '\n'
    c1=$(cpu_ticks "$viewer")
    # The viewer's processor time per input (every thread of it), robust against a busy machine.
    awk -v t=$((c1 - c0)) -v n="$samples" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "  cpu %5.1f ms/input\n", t * 1000 / hz / n }'
  done
  kill "$viewer" 2>/dev/null || true
  wait "$viewer" 2>/dev/null || true
  viewer=
}

for n in $sizes; do
  for look in ${LOOKS:-standard clean}; do
    props=
    [ "$look" = clean ] && props='"Look": "clClean", '
    form=$work/line-$n-$look.json
    make_form "$n" "$props" "$form"
    measure "qvchart view, $look, $n values" "^qvchart - " "$qvchart" view "$form"
    measure "plain GTK, $look, $n values" "^plain-gtk-view$" "$plain" "$form"
  done
done

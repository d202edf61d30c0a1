#!/usr/bin/env bash
# Peak memory and time of `qvchart render`, `save` and `ops` on forms of one line series with about 1, 10 and
# 100 MB of values (a random walk), and of `save` on a form of exactly 1,000,000 values; per value too.
# Usage: bench/form_sizes.sh [QVCHART] [WORKDIR]   (defaults: build/tools/qvchart/qvchart, a temporary folder)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
qvchart=${1:-$here/build/tools/qvchart/qvchart}
work=${2:-$(mktemp -d)}
[ -x "$qvchart" ] || { echo "form_sizes: no qvchart at $qvchart (build first)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "form_sizes: needs GNU time (/usr/bin/time)" >&2; exit 1; }
mkdir -p "$work"

# A form of N values, about 31 bytes each (33,000 values make 1 MB).
make_form() {
  awk -v n="$1" 'BEGIN {
    srand(1); y = 0
    print "{\n  \"qvchart\": 1,\n  \"components\": [\n    {\"class\": \"TQVChartPanel\", \"name\": \"Panel1\", \"properties\": {\"Width\": 1600, \"Height\": 1000}},"
    print "    {\"class\": \"TQVLineChart\", \"name\": \"Line1\", \"properties\": {\"Panel\": \"Panel1\", \"Values\": {\"Sorted\": true, \"items\": ["
    for (i = 0; i < n; i++) { y += 2 * rand() - 1; printf "{\"X\": %d, \"Y\": %.6f}%s\n", i, y, (i + 1 < n ? "," : "") }
    print "]}}}\n  ]\n}"
  }' > "$2"
}

printf '%-8s %9s %11s %8s %9s %10s %10s\n' command values "form MB" "time s" "peak MB" "us/value" "B/value"
run() {  # command form values
  local cmd=$1 form=$2 n=$3 out
  case $cmd in
    render) out=$work/out.png ;;
    save | ops) out=$work/out.json ;;
  esac
  /usr/bin/time -f '%e %M' -o "$work/time.txt" "$qvchart" "$cmd" "$form" -o "$out" >/dev/null
  read -r secs kb < "$work/time.txt"
  awk -v c="$cmd" -v n="$n" -v s="$secs" -v kb="$kb" -v mb="$(stat -c %s "$form")" 'BEGIN {
    printf "%-8s %9d %11.1f %8.2f %9.0f %10.3f %10.0f\n", c, n, mb / 1048576, s, kb / 1024, s * 1e6 / n, kb * 1024 / n }'
}
for n in 33000 330000 3300000; do
  form=$work/form-$n.json
  make_form "$n" "$form"
  for cmd in render save ops; do run "$cmd" "$form" "$n"; done
done
make_form 1000000 "$work/form-1000000.json"
run save "$work/form-1000000.json" 1000000

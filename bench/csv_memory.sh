#!/usr/bin/env bash
# Peak memory of `qvchart render` on a form that loads a CSV file of ROWS rows of "x,y" (4 bytes a row, the
# shape of a 240 MB file of 60 million rows), against the same chart with no values: the reader keeps only
# the named columns, as numbers, until the series takes them.
# Usage: bench/csv_memory.sh [BUILD] [ROWS]   (default: build, 10000000)
set -euo pipefail
build=${1:-build}
rows=${2:-10000000}
qvchart="$build/tools/qvchart/qvchart"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
awk -v n="$rows" 'BEGIN { print "X,Y"; for (i = 0; i < n; i++) printf "%d,%d\n", i % 10, (i * 7) % 10 }' > "$dir/data.csv"
cat > "$dir/form.json" <<'FORM'
{ "qvchart": 1, "components": [
  { "class": "TQVChartPanel", "name": "P", "properties": { "Width": 400, "Height": 300 } },
  { "class": "TQVPointChart", "name": "S", "properties": { "Panel": "P" } },
  { "class": "TQVChartCsvSource", "name": "C", "properties": { "FileName": "data.csv", "Chart": "S", "Columns": "X, Y" } } ] }
FORM
sed 's/"FileName": "data.csv", //' "$dir/form.json" > "$dir/empty.json"
peak() { /usr/bin/time -f %M "$qvchart" render "$1" -o "$dir/out.png" 2>&1 >/dev/null | tail -n 1; }
base=$(peak "$dir/empty.json")
full=$(peak "$dir/form.json")
size=$(stat -c %s "$dir/data.csv")
echo "csv: $rows rows, $((size / 1048576)) MiB: peak $((full / 1024)) MiB, $(( (full - base) * 1024 / rows )) bytes a row above an empty chart"

#!/usr/bin/env bash
# Renders the demonstration outputs into BUILD/demo and prints their paths: the drawing and axes sheets, the
# gallery of series kinds (one picture per kind, with its preview values), every form in examples/forms (as
# PNG, SVG and PDF), a chart of a million-row SQLite table and the example chart programs of examples/charts and examples/quickstart.
set -euo pipefail
build=${1:-build}
out="$build/demo"
sheets="$build/tools/demo/qv_demo"
qvchart="$build/tools/qvchart/qvchart"
examples="$build/examples/charts"
for program in "$sheets" "$qvchart" "$examples/price_line" "$examples/degree_shares" "$examples/stock_chart"; do
  if [ ! -x "$program" ]; then
    echo "demo: $program was not built" >&2
    exit 1
  fi
done
rm -rf "$out"
mkdir -p "$out/examples"
"$sheets" "$out"
"$qvchart" gallery -o "$out/gallery" >/dev/null
for form in examples/forms/*.json; do
  [ -e "$form" ] || continue
  name=$(basename "$form" .json)
  # --form: a panel with a legend list box or legend box beside it is drawn with them.
  "$qvchart" render "$form" --form -o "$out/$name.png"
  "$qvchart" render "$form" --form -o "$out/$name.svg"
  "$qvchart" render "$form" --form -o "$out/$name.pdf"
done
# The database demonstration: a million rows in SQLite, drawn per pixel column, whole and zoomed; then the
# same after building the table's pyramid.
for form in ticks ticks_zoomed; do
  "$qvchart" render "$out/database/$form.json" -o "$out/database/$form.png"
done
"$qvchart" pyramid "$out/database/ticks.json"
"$qvchart" render "$out/database/ticks.json" -o "$out/database/ticks_pyramid.png"
data=examples/forms/data
"$examples/price_line" "$data/goog_daily_ohlc.csv" "$out/examples/price_line.png"
"$examples/degree_shares" "$data/percent_bachelors_degrees_women_usa.csv" "$out/examples/degree_shares.png"
"$examples/stock_chart" "$data/goog_daily_ohlc.csv" "$out/examples/stock_chart.png"
if [ -x "$build/examples/quickstart/quickstart" ]; then
  quickstart="$(cd "$build" && pwd)/examples/quickstart/quickstart"
  (cd "$out/examples" && "$quickstart")
fi
echo "demo: outputs written to $out:"
find "$out" -type f | sort | sed "s|^|  |"

#!/usr/bin/env bash
# Renders the demonstration outputs into BUILD/demo and prints their paths: the drawing and axes sheets, the
# gallery of series kinds (one picture per kind, with its preview values) and every form in examples/forms.
set -euo pipefail
build=${1:-build}
out="$build/demo"
sheets="$build/tools/demo/qv_demo"
qvchart="$build/tools/qvchart/qvchart"
for program in "$sheets" "$qvchart"; do
  if [ ! -x "$program" ]; then
    echo "demo: $program was not built" >&2
    exit 1
  fi
done
rm -rf "$out"
mkdir -p "$out"
"$sheets" "$out"
"$qvchart" gallery -o "$out/gallery" >/dev/null
for form in examples/forms/*.json; do
  [ -e "$form" ] || continue
  name=$(basename "$form" .json)
  "$qvchart" render "$form" -o "$out/$name.png"
  "$qvchart" render "$form" -o "$out/$name.svg"
  "$qvchart" render "$form" -o "$out/$name.pdf"
done
echo "demo: outputs written to $out:"
find "$out" -type f | sort | sed "s|^|  |"

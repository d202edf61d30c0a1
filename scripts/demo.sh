#!/usr/bin/env bash
# Renders the demonstration outputs into BUILD/demo and prints their paths.
set -euo pipefail
build=${1:-build}
out="$build/demo"
mkdir -p "$out"
qvchart="$build/tools/demo/qv_demo"
if [ ! -x "$qvchart" ]; then
  echo "demo: $qvchart was not built" >&2
  exit 1
fi
"$build/tools/demo/qv_demo" "$out"
echo "demo: outputs written to $out:"
ls -1 "$out" | sed "s|^|  $out/|"

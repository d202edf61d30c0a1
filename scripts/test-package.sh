#!/usr/bin/env bash
# Installs the Debian package of `make package` with dpkg into a scratch root (nothing of the machine's own
# system changes), then builds examples/consumer and the GTK example against it with CMake and runs the
# consumer. Usage: scripts/test-package.sh [BUILD]
set -euo pipefail
build=${1:-build}
deb=$(ls "$build"/qvchart_*.deb 2>/dev/null | head -n 1)
if [ -z "$deb" ]; then
  echo "test-package: no package in $build (run make package)" >&2
  exit 1
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root="$scratch/root"
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
touch "$root/var/lib/dpkg/status"
# The scratch database knows no other package, so the dependencies are taken as present (they are on this
# machine); the maintainer scripts run outside the root.
dpkg --root="$root" --force-depends --force-script-chrootless --force-not-root -i "$deb" >"$scratch/dpkg.log" 2>&1 ||
  { cat "$scratch/dpkg.log" >&2; exit 1; }
dpkg --root="$root" --status qvchart | grep -q '^Status: install ok installed'
prefix="$root/usr"
cmake -S examples/consumer -B "$scratch/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$scratch/consumer" >/dev/null
(cd "$scratch" && LD_LIBRARY_PATH="$prefix/lib" "$scratch/consumer/consumer" >/dev/null)
if [ -e "$prefix/lib/cmake/QVChart/QVChartGtkTargets.cmake" ]; then
  cmake -S examples/gtk -B "$scratch/gtk" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$scratch/gtk" >/dev/null
fi
"$prefix/bin/qvchart" --version
echo "test-package: $deb installs with dpkg and builds programs against it"

#!/usr/bin/env bash
# Installs the system packages QVChart needs to build, test and render.
# Does nothing when everything is already present; uses sudo when not root.
# With the argument "docs" it also installs what the API reference needs (Doxygen).
set -euo pipefail

packages=(
  cmake ninja-build g++ clang clang-format libclang-rt-dev pkg-config make ccache
  libcairo2-dev libpango1.0-dev libpng-dev zlib1g-dev
  nlohmann-json3-dev fonts-dejavu-core fontconfig
  libcsv-dev librsvg2-bin dpkg-dev file
  libsqlite3-dev libpq-dev postgresql
  libgtest-dev libgmock-dev libbenchmark-dev
  libgtk-4-dev xvfb xdotool x11-utils libxtst-dev libxdamage-dev
  qt6-base-dev
)
if [ "${1:-}" = docs ]; then
  packages+=(doxygen)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "install-deps: missing packages (${missing[*]}) and no apt-get to install them" >&2
  exit 1
fi

run() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
run apt-get -o DPkg::Lock::Timeout=300 update -qq || true
run apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends "${missing[@]}"

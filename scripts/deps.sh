#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
#   scripts/deps.sh          what building and playing need
#   scripts/deps.sh --tests  that, and what the tests and benchmarks need
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libsdl2-dev libepoxy-dev libfreetype-dev libvorbis-dev
          libstb-dev fonts-dejavu-core libgl1-mesa-dri sound-theme-freedesktop)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(googletest libgtest-dev libbenchmark-dev xvfb xauth libx11-dev libxtst-dev
            clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

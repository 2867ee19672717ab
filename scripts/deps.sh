#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Corvane need,
# only when some are missing. Uses sudo when not root.
#   scripts/deps.sh run    what building and running needs
#   scripts/deps.sh test   that, and what the tests need
set -euo pipefail

run_packages=(
  build-essential cmake pkg-config
  libwxgtk3.2-dev wx-common
)
test_packages=(
  googletest libgtest-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils imagemagick python3-xlib
  python3 binutils-mingw-w64-x86-64
  desktop-file-utils appstream dpkg-dev file
  libssl-dev locales
  clang libclang-rt-dev
)

want=("${run_packages[@]}")
if [ "${1:-run}" = test ]; then
  want+=("${test_packages[@]}")
fi

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

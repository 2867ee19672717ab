#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Corvane need,
# only when some are missing. Uses sudo when not root.
#   scripts/deps.sh run    what building and running needs
#   scripts/deps.sh test   that, and what the tests need
#   scripts/deps.sh windows    what building the Windows program and testing it under Wine need
set -euo pipefail

run_packages=(
  build-essential cmake pkg-config
  libwxgtk3.2-dev wx-common zlib1g-dev libgtk-3-dev
)
test_packages=(
  googletest libgtest-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils imagemagick python3-xlib
  python3 binutils-mingw-w64-x86-64
  desktop-file-utils appstream dpkg-dev file lintian
  libssl-dev locales groff-base unicode-data time
  clang libclang-rt-dev ccache
  dbus at-spi2-core python3-pyatspi dconf-service dconf-gsettings-backend
)

windows_packages=(
  cmake ninja-build dpkg-dev wx-common
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev
  wine wine64 fonts-wine nsis icoutils zip unzip
  xvfb xauth xdotool x11-utils imagemagick python3 python3-xlib
)

case "${1:-run}" in
  run) want=("${run_packages[@]}") ;;
  test) want=("${run_packages[@]}" "${test_packages[@]}") ;;
  windows) want=("${windows_packages[@]}") ;;
  *) echo "usage: $0 run|test|windows" >&2; exit 2 ;;
esac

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

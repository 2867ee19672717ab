#!/usr/bin/env bash
# Builds the toolkit for the Windows program from Debian's source packages:
# wxWidgets 3.2 (MSW port, static) with libpng and expat, against the static
# zlib of libz-mingw-w64-dev; and GoogleTest for the tests that run under Wine.
# Each is cached in ~/.cache/corvane/ (wx-msw-<version>-<key>,
# googletest-mingw-<version>-<key>), keyed by the source versions, the
# compilers and the options below; a second run reuses them. A cache whose
# manifest doesn't check out (half-written, damaged) is removed and rebuilt.
#
# Everything it says goes to stderr; the last line on stdout is the two
# prefixes as a CMake list.
#   scripts/windows-toolkit.sh [WORK_DIR]    (default: build-windows/toolkit)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work_root=${1:-$root/build-windows/toolkit}
cache_root=${CORVANE_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/corvane}
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=$(nproc)
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

say() { printf '%s\n' "$*" >&2; }

# Sources come from Debian's own source packages. When no deb-src entry
# exists, add one mirroring the machine's Debian entries (not the security
# suite, whose source index isn't served everywhere).
ensure_deb_src() {
  if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return
  fi
  local list=/etc/apt/sources.list.d/corvane-deb-src.sources tmp
  tmp=$(mktemp)
  # deb822 stanzas: keep those of Debian's archive, as deb-src.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /Types:[^\n]*deb/ && /URIs:[^\n]*debian/ && !/Suites:[^\n]*security/ {
           sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >>"$tmp"
  done
  # One-line entries.
  if [ -f /etc/apt/sources.list ]; then
    sed -n -E '/security/d; s/^deb (.*debian.*)$/deb-src \1/p' /etc/apt/sources.list >"$tmp.list"
  fi
  if [ ! -s "$tmp" ] && [ ! -s "$tmp.list" ]; then
    say "No Debian entry found in /etc/apt to mirror as deb-src"
    exit 1
  fi
  [ -s "$tmp" ] && "${sudo[@]}" cp "$tmp" "$list"
  [ -s "$tmp.list" ] && "${sudo[@]}" cp "$tmp.list" /etc/apt/sources.list.d/corvane-deb-src.list
  rm -f "$tmp" "$tmp.list"
  say "Added a deb-src entry; updating the package lists"
  "${sudo[@]}" apt-get update -qq >&2
}

# The newest version of a source package that apt knows.
source_version() {
  local v
  v=$(apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n 1)
  if [ -z "$v" ]; then
    "${sudo[@]}" apt-get update -qq >&2
    v=$(apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n 1)
  fi
  [ -n "$v" ] || { say "apt knows no source package $1"; exit 1; }
  printf '%s\n' "$v"
}

pkg_version() { dpkg-query -W -f='${Version}' "$1"; }

# shellcheck source=toolkit-cache.sh
. "$root/scripts/toolkit-cache.sh"

# The static zlib by name: CMake's Windows platform rules prefer libz.dll.a.
zlib_static=(-DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include)
wx_options=(
  -DCMAKE_BUILD_TYPE=Release
  -DwxBUILD_SHARED=OFF -DwxBUILD_MONOLITHIC=OFF -DwxBUILD_PRECOMP=ON
  -DwxBUILD_SAMPLES=OFF -DwxBUILD_TESTS=OFF -DwxBUILD_DEMOS=OFF -DwxBUILD_BENCHMARKS=OFF
  -DwxUSE_ZLIB=sys -DwxUSE_LIBPNG=sys -DwxUSE_EXPAT=sys
  "${zlib_static[@]}"
  -DwxUSE_LIBJPEG=OFF -DwxUSE_LIBTIFF=OFF -DwxUSE_LIBWEBP=OFF -DwxUSE_LIBLZMA=OFF
  -DwxUSE_REGEX=OFF -DwxUSE_NANOSVG=OFF
  -DwxUSE_STC=OFF -DwxUSE_WEBVIEW=OFF -DwxUSE_MEDIACTRL=OFF -DwxUSE_OPENGL=OFF -DwxUSE_GLCANVAS=OFF
  -DwxUSE_RICHTEXT=OFF -DwxUSE_AUI=OFF -DwxUSE_PROPGRID=OFF -DwxUSE_RIBBON=OFF
  -DwxUSE_WEBREQUEST=OFF -DwxUSE_DEBUGREPORT=OFF
)

ensure_deb_src
wx_version=$(source_version wxwidgets3.2)
png_version=$(source_version libpng1.6)
expat_version=$(source_version expat)
gtest_version=$(source_version googletest)
compilers="zlib=$(pkg_version libz-mingw-w64-dev) gcc=$(pkg_version g++-mingw-w64-x86-64-posix)"
crt=$(pkg_version mingw-w64-x86-64-dev)
toolchain_text=$(cat "$toolchain")
wx_key=$( {
  echo "wx=$wx_version png=$png_version expat=$expat_version"
  echo "$compilers"
  echo "crt=$crt"
  printf '%s\n' "${wx_options[@]}" "$toolchain_text"
} | sha256sum | cut -c1-12)
gtest_key=$(printf 'gtest=%s %s crt=%s\n%s\n' "$gtest_version" "$compilers" "$crt" "$toolchain_text" |
  sha256sum | cut -c1-12)

fetch() {
  # dpkg-source applies Debian's own patches: they are part of the package.
  (cd "$work/src" && apt-get source -qq --download-only "$1=$2" >&2 &&
    dpkg-source -x "$(ls "$1"_*.dsc | head -n 1)" "$1" >&2)
}
# cross_build NAME SOURCE_DIR CMAKE_OPTIONS...: configures, builds and
# installs one source tree into the prefix.
cross_build() {
  local build=$work/$1-build src=$2
  shift 2
  cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCORVANE_WIN_PREFIX="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release "$@" -S "$src" -B "$build" >&2
  cmake --build "$build" -j"$jobs" >&2
  cmake --install "$build" >&2
}
timed() {
  local start=$SECONDS
  "$@"
  say "  ($((SECONDS - start)) s)"
}

build_expat() {
  fetch expat "$expat_version"
  local src=$work/src/expat/expat
  # The config header must give XML_DTD and XML_NS a value: sources test "#if XML_DTD == 1".
  sed -i -E 's/^#cmakedefine (XML_DTD|XML_NS)$/#cmakedefine \1 1/' "$src/expat_config.h.cmake"
  cross_build expat "$src" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
    -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_FUZZERS=OFF
  cp "$src/COPYING" "$prefix/share/licenses/expat.txt"
}

build_png() {
  fetch libpng1.6 "$png_version"
  local src=$work/src/libpng1.6
  cross_build png "$src" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF "${zlib_static[@]}"
  cp "$src/LICENSE" "$prefix/share/licenses/libpng.txt"
}

build_wx() {
  fetch wxwidgets3.2 "$wx_version"
  local src=$work/src/wxwidgets3.2
  cross_build wx "$src" "${wx_options[@]}"
  cp "$src/docs/licence.txt" "$prefix/share/licenses/wxWidgets.txt"
  cp /usr/share/doc/libz-mingw-w64-dev/copyright "$prefix/share/licenses/zlib.txt"
}

build_toolkit() {
  say "expat:"
  timed build_expat
  say "libpng:"
  timed build_png
  say "wxWidgets (about 17 minutes on 2 cores):"
  timed build_wx
}

build_gtest() {
  fetch googletest "$gtest_version"
  cross_build gtest "$work/src/googletest" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
}

# cached NAME BUILD_FUNCTION: sets prefix to the cache folder NAME, built by
# BUILD_FUNCTION unless a complete copy is there.
cached() {
  prefix=$cache_root/$1
  if cache_ok "$prefix"; then
    say "$1: cached in $prefix"
    return
  fi
  if [ -e "$prefix" ]; then
    say "$1: the cache in $prefix is incomplete or damaged; building it again"
    rm -rf "$prefix"
  fi
  say "$1: building into $prefix"
  work=$work_root/$1
  rm -rf "$work"
  mkdir -p "$work/src" "$prefix/share/licenses"
  local start=$SECONDS
  "$2"
  # The manifest, written last, marks the cache complete.
  write_manifest "$prefix"
  rm -rf "$work"
  say "$1: built in $((SECONDS - start)) s ($(du -sh "$prefix" | cut -f1))"
  # Builds for other versions or options are of no more use.
  for old in "$cache_root/${1%%-[0-9]*}"-*; do
    [ "$old" = "$prefix" ] || { say "Removing the outdated $old"; rm -rf "$old"; }
  done
}

mkdir -p "$cache_root"
exec 9>"$cache_root/.lock"
flock 9
cached "wx-msw-$wx_version-$wx_key" build_toolkit
wx_prefix=$prefix
cached "googletest-mingw-$gtest_version-$gtest_key" build_gtest
printf '%s;%s\n' "$wx_prefix" "$prefix"

#!/usr/bin/env bash
# Cross-builds Corvane for 64-bit Windows with MinGW-w64 and leaves in
# build-windows/dist/:
#   corvane.exe                    one static GUI program, stripped
#   corvane-identify.exe           the static console tool, stripped
#   Corvane-VERSION-win64.zip      the portable folder: the exe, hashes.ini, the texts
#   Corvane-VERSION-win64-setup.exe   the installer (NSIS)
# The toolkit is built from Debian's source packages on the first run and
# cached (scripts/windows-toolkit.sh). The tests that run under Wine are built
# too: ctest --test-dir build-windows/build (scripts/test.sh runs them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build-windows
build=$out/build stage=$out/stage dist=$out/dist
"$root/scripts/deps.sh" windows

start=$SECONDS
prefixes=$("$root/scripts/windows-toolkit.sh" "$out/toolkit" | tail -n 1)
echo "Toolkit ready in $((SECONDS - start)) s"

start=$SECONDS
# ccache, where there is one, keeps the compiled objects between runs, for
# any clone (paths are hashed relative to it).
cache=()
command -v ccache >/dev/null && cache=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" "${cache[@]}" \
  -DCORVANE_WIN_PREFIX="$prefixes" -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=ON \
  -DCORVANE_WINDOWS_DIST="$dist" -DCORVANE_WINDOWS_STAGE="$stage" >/dev/null
cmake --build "$build" -j"$(nproc)"
echo "Corvane for Windows built in $((SECONDS - start)) s"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
rm -rf "$stage" "$dist"
cmake --install "$build" --prefix "$stage" --strip >/dev/null
mkdir -p "$dist"
cp "$stage/corvane.exe" "$stage/corvane-identify.exe" "$dist/"

# The zip holds the folder's files at its top, dated as the last commit so
# that the same sources give the same zip.
files=(corvane.exe corvane-identify.exe hashes.ini LICENSE.txt THIRD-PARTY-LICENSES.txt README.txt)
stamp=$(git -C "$root" log -1 --format=%cI 2>/dev/null || date -u +%FT%TZ)
(cd "$stage" && touch -d "$stamp" "${files[@]}" && TZ=UTC zip -X -q -9 "$dist/Corvane-$version-win64.zip" "${files[@]}")

makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$dist/Corvane-$version-win64-setup.exe" \
  "$root/packaging/windows/corvane.nsi"

echo "In $dist:"
(cd "$dist" && ls -l)

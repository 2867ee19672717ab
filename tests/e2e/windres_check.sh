#!/usr/bin/env bash
# Compiles the Windows resource script that CMake wrote with MinGW's windres
# and checks that the result carries the icon group and the version strings.
#   windres_check.sh WINDRES SOURCE_DIR CORVANE_RC OUT VERSION
set -euo pipefail
windres=$1 src=$2 rc=$3 out=$4 version=$5
mkdir -p "$(dirname "$out")"
cd "$src/resources"
"$windres" -DCORVANE_RC_CHECK -O res -i "$rc" -o "$out"
# Names and version strings are stored as UTF-16LE.
utf16() { printf '%s' "$1" | iconv -f ascii -t utf-16le | od -An -tx1 | tr -d ' \n'; }
hex=$(od -An -tx1 "$out" | tr -d ' \n')
for text in AAAA_MAINICON ProductName Corvane FileVersion "$version" corvane.exe; do
  case "$hex" in *"$(utf16 "$text")"*) ;; *) echo "missing in the compiled resources: $text"; exit 1 ;; esac
done
# The record's fixed part: FILEVERSION and PRODUCTVERSION are the version's
# four numbers (2.2: 2,2,0,0), each a pair of little-endian words, high first.
IFS=. read -r -a v <<<"$version.0.0.0"
le16() { printf '%02x%02x' $(($1 & 255)) $(($1 >> 8)); }
fields=$(le16 "${v[1]}")$(le16 "${v[0]}")$(le16 "${v[3]}")$(le16 "${v[2]}")
case "$hex" in *"bd04effe00000100$fields$fields"*) ;; *) echo "FILEVERSION and PRODUCTVERSION are not $version"; exit 1 ;; esac
# The icon's 3240 bytes of image data are in there unchanged.
tail -c +23 mainicon.ico | od -An -tx1 | tr -d ' \n' > "$out.icon.hex"
case "$hex" in *"$(cat "$out.icon.hex")"*) ;; *) echo "the icon image is not embedded"; exit 1 ;; esac
echo "corvane.rc compiles and carries the icon and the version record"

#!/usr/bin/env bash
# Compiles the Windows resource script with MinGW's windres and checks that
# the result carries the icon group and the version strings.
set -euo pipefail
windres=$1 src=$2 out=$3
mkdir -p "$(dirname "$out")"
cd "$src/resources"
"$windres" -DCORVANE_RC_CHECK -O res -i corvane.rc -o "$out"
# Names and version strings are stored as UTF-16LE.
utf16() { printf '%s' "$1" | iconv -f ascii -t utf-16le | od -An -tx1 | tr -d ' \n'; }
hex=$(od -An -tx1 "$out" | tr -d ' \n')
for text in AAAA_MAINICON ProductName Corvane FileVersion 2.2 corvane.exe; do
  case "$hex" in *"$(utf16 "$text")"*) ;; *) echo "missing in the compiled resources: $text"; exit 1 ;; esac
done
# The icon's 3240 bytes of image data are in there unchanged.
tail -c +23 mainicon.ico | od -An -tx1 | tr -d ' \n' > "$out.icon.hex"
case "$hex" in *"$(cat "$out.icon.hex")"*) ;; *) echo "the icon image is not embedded"; exit 1 ;; esac
echo "corvane.rc compiles and carries the icon and the version record"

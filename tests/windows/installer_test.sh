#!/usr/bin/env bash
# Runs Corvane's Windows installer silently under Wine, in a prefix of its own,
# and checks what it leaves: the files (byte for byte, nothing more), the
# Start-menu shortcut (read back from the .lnk), the Add/Remove Programs entry;
# an upgrade over an older release built from the same script, which must go
# to the older one's folder and leave none of its files behind; and the
# uninstaller, which must remove all it installed and nothing of the user's.
#   installer_test.sh SETUP_EXE MAKENSIS_SCRIPT STAGE_DIR WORK_DIR [VERSION]
# VERSION defaults to the one in SETUP_EXE's name (Corvane-VERSION-win64-setup.exe).
# Needs a display (Xvfb will do); MAKENSIS names makensis if not on PATH.
set -eEuo pipefail
trap 'echo "FAIL: unexpected error at line $LINENO: $BASH_COMMAND"' ERR

if [ $# -lt 4 ] || [ $# -gt 5 ]; then
  echo "usage: $0 SETUP_EXE MAKENSIS_SCRIPT STAGE_DIR WORK_DIR [VERSION]" >&2
  exit 2
fi
setup=$(realpath -m "$1") script=$(realpath -m "$2") stage=$(realpath -m "$3")
work=$(realpath -m "$4")
version=${5:-}
if [ -z "$version" ]; then
  name=$(basename "$setup")
  if [[ $name =~ ^Corvane-(.+)-win64-setup\.exe$ ]]; then
    version=${BASH_REMATCH[1]}
  else
    echo "FAIL: no version given and none in the name $name" >&2
    exit 2
  fi
fi
here=$(cd "$(dirname "$0")" && pwd)
wine_sh=$here/wine.sh
python=/usr/bin/python3
makensis=${MAKENSIS:-makensis}

passed=0 failed=0
pass() {
  echo "  ok: $*"
  passed=$((passed + 1))
}
fail() {
  echo "  FAIL: $*"
  failed=$((failed + 1))
}
# For a fault that leaves nothing meaningful to check after it.
die() {
  echo "FAIL: $*"
  exit 1
}
verify() { # PASS_MESSAGE FAIL_MESSAGE COMMAND...
  local good=$1 bad=$2
  shift 2
  if "$@"; then pass "$good"; else fail "$bad"; fi
}
expect() { # WHAT ACTUAL EXPECTED
  if [ "$2" = "$3" ]; then pass "$1 = $3"; else fail "$1 is '$2', not '$3'"; fi
}

[ -f "$setup" ] || die "no installer at $setup"
[ -f "$script" ] || die "no installer script at $script"
[ -d "$stage" ] || die "no stage folder at $stage"
[ -n "${DISPLAY:-}" ] || die "DISPLAY is not set: run under xvfb-run"

prefix=$work/prefix
mkdir -p "$work"
rm -rf "$prefix" "$prefix.lock" "$prefix.ready"
export CORVANE_WINEPREFIX=$prefix WINEPREFIX=$prefix WINEDEBUG=-all
stop_wine() {
  if [ -d "$prefix" ]; then wineserver -k >/dev/null 2>&1 || true; fi
}
trap stop_wine EXIT
trap 'exit 1' INT TERM HUP

drive_c=$prefix/drive_c
default_dir="$drive_c/Program Files/Corvane"
default_win='C:\Program Files\Corvane'
custom_dir=$drive_c/Games/Corvane
custom_win='C:\Games\Corvane'
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Corvane.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
key="$uninstall_key\\Corvane"

# Runs a command with its output in $work/last.log and says how long it took.
timed() { # LABEL COMMAND...
  local label=$1 start=$EPOCHREALTIME rc=0
  shift
  "$@" >"$work/last.log" 2>&1 || rc=$?
  awk -v a="$start" -v b="$EPOCHREALTIME" -v l="$label" -v rc="$rc" \
    'BEGIN { printf "  %s: %.1f s%s\n", l, b - a, rc ? " (exit " rc ")" : "" }'
  return "$rc"
}

install() { # SETUP.exe [/D=DIR]
  timed "$(basename "$1") /S${2:+ $2}" "$wine_sh" "$1" /S ${2:+"$2"} ||
    die "the installer failed: $(cat "$work/last.log")"
}

uninstall() { # INSTALL_DIR
  [ -f "$1/uninstall.exe" ] || die "no uninstall.exe in $1"
  timed "uninstall.exe /S" "$wine_sh" "$1/uninstall.exe" /S ||
    die "the uninstaller failed: $(cat "$work/last.log")"
  # It runs from a copy in %TEMP% and returns at once.
  timed "wait for it (wineserver -w)" wineserver -w
}

# The uninstall entry's values, NAME<TAB>VALUE, in $work/entry; fails if absent.
read_entry() {
  "$wine_sh" reg query "$key" /reg:64 >"$work/reg.out" 2>&1 || return 1
  tr -d '\r' <"$work/reg.out" | awk -F '    ' 'NF >= 4 { print $2 "\t" $4 }' >"$work/entry"
}
entry_value() { awk -F '\t' -v n="$1" '$1 == n { print $2 }' "$work/entry"; }

# Uninstall entries named Corvane in both registry views (no entry for the
# 32-bit view must appear: that is where a 32-bit installer would write).
count_entries() {
  local view n=0 c
  for view in 64 32; do
    c=$("$wine_sh" reg query "$uninstall_key" /reg:$view 2>/dev/null |
      tr -d '\r' | grep -ci '\\Uninstall\\[^\\]*corvane' || true)
    n=$((n + c))
  done
  echo "$n"
}

check_files() { # DIR: the stage's files and uninstall.exe, nothing else
  local dir=$1 f differ=0
  if [ ! -d "$dir" ]; then
    fail "no folder $dir"
    return
  fi
  (cd "$stage" && ls -A; echo uninstall.exe) | sort >"$work/files.expected"
  (cd "$dir" && ls -A) | sort >"$work/files.actual"
  if diff -u "$work/files.expected" "$work/files.actual" >"$work/files.diff"; then
    pass "the folder has exactly the stage's files and uninstall.exe ($(wc -l <"$work/files.actual"))"
  else
    fail "the folder's files differ from the stage's: $(tail -n +3 "$work/files.diff" | tr '\n' ' ')"
  fi
  while read -r f; do
    if [ -f "$dir/$f" ] && ! cmp -s "$stage/$f" "$dir/$f"; then
      fail "$f differs from the stage's"
      differ=1
    fi
  done < <(cd "$stage" && ls -A)
  [ "$differ" = 1 ] || pass "every installed file is byte-identical to the stage's"
}

check_shortcut() { # WINDOWS_DIR
  local win=$1
  if [ ! -f "$shortcut" ]; then
    fail "no shortcut at ${shortcut#"$prefix"/}"
    return
  fi
  if ! "$python" "$here/lnk.py" "$shortcut" >"$work/lnk" 2>&1; then
    fail "the shortcut can't be read: $(cat "$work/lnk")"
    return
  fi
  local field name expected
  while IFS='|' read -r name expected; do
    field=$(sed -n "s/^$name=//p" "$work/lnk")
    expect "shortcut $name" "$field" "$expected"
  done <<EOF
target|$win\\corvane.exe
working_dir|$win
description|Tell whether a Doom-family game data file is a known release
icon_location|$win\\corvane.exe
icon_index|0
EOF
}

check_entry() { # WINDOWS_DIR DIR
  local win=$1 dir=$2 name expected
  if ! read_entry; then
    fail "no uninstall entry in the 64-bit registry: $(tr -d '\r' <"$work/reg.out")"
    return
  fi
  while IFS='|' read -r name expected; do
    expect "$name" "$(entry_value "$name")" "$expected"
  done <<EOF
DisplayName|Corvane
DisplayVersion|$version
Publisher|Greyfen Software
DisplayIcon|"$win\\corvane.exe",0
UninstallString|"$win\\uninstall.exe"
QuietUninstallString|"$win\\uninstall.exe" /S
InstallLocation|$win
NoModify|0x1
NoRepair|0x1
EOF
  # KiB of what was installed (the stage and the uninstaller); per-file
  # rounding may add a little.
  local size bytes low high
  size=$(($(entry_value EstimatedSize)))
  bytes=$(($(cat "$stage"/* | wc -c) + $(stat -c %s "$dir/uninstall.exe" 2>/dev/null || echo 0)))
  low=$((bytes / 1024)) high=$((bytes / 1024 + 8))
  if [ "$size" -ge "$low" ] && [ "$size" -le "$high" ]; then
    pass "EstimatedSize = $size KiB (the files: $bytes bytes)"
  else
    fail "EstimatedSize is $size, not about $low KiB (the files: $bytes bytes)"
  fi
}

check_gone() { # DIR [USER_FILE]: the install is gone, but for the user's file
  local dir=$1 keep=${2:-}
  if [ -z "$keep" ]; then
    verify "the folder is gone" "left in $dir: $(ls -A "$dir" 2>/dev/null | tr '\n' ' ')" [ ! -e "$dir" ]
  elif [ "$(ls -A "$dir" 2>/dev/null)" = "$keep" ]; then
    pass "the folder holds only the user's $keep"
  else
    fail "in $dir, expected only $keep, found: $(ls -A "$dir" 2>/dev/null | tr '\n' ' ')"
  fi
  verify "the shortcut is gone" "the shortcut is still there" [ ! -e "$shortcut" ]
  verify "the uninstall entry is gone" "the uninstall entry is still there" [ "$(count_entries)" = 0 ]
}

start=$EPOCHREALTIME
echo "Installer $(basename "$setup"), version $version, prefix $prefix"

echo "Version record of the installer"
"$python" "$here/pe_resources.py" "$setup" >"$work/version" || die "no version record in $setup"
while IFS='|' read -r name value; do
  case $name in
    ProductName) expect "$name" "$value" Corvane ;;
    ProductVersion) expect "$name" "$value" "$version" ;;
    FileDescription) expect "$name" "$value" "Corvane Setup" ;;
  esac
done <"$work/version"

echo "Wine prefix"
timed "make the prefix" "$wine_sh" cmd /c exit 0 || die "Wine can't start: $(cat "$work/last.log")"

echo "Silent install into Program Files"
install "$setup"
verify "nothing went to Program Files (x86)" "files went to Program Files (x86)" \
  [ ! -e "$drive_c/Program Files (x86)/Corvane" ]
check_files "$default_dir"

echo "Start-menu shortcut"
check_shortcut "$default_win"

echo "Uninstall entry"
check_entry "$default_win" "$default_dir"
expect "uninstall entries" "$(count_entries)" 1

echo "Uninstall of that install (nothing of the user's there)"
uninstall "$default_dir"
check_gone "$default_dir"

echo "Upgrade over an older release in a folder of the user's choice"
old_version=2.1
[ "$version" != "$old_version" ] || old_version=2.0
printf 'Notes of an older release.\r\n' >"$work/old-notes.txt"
older=$work/Corvane-$old_version-win64-setup.exe
timed "makensis the $old_version installer" "$makensis" -V2 -DVERSION="$old_version" \
  -DSTAGE="$stage" -DOUTFILE="$older" -DEXTRA_FILE="$work/old-notes.txt" "$script" ||
  die "makensis failed: $(cat "$work/last.log")"
install "$older" "/D=$custom_win"
[ -f "$custom_dir/old-notes.txt" ] || die "the $old_version release did not install into $custom_dir"
pass "the $old_version release installed old-notes.txt"
if read_entry; then
  expect "DisplayVersion before the upgrade" "$(entry_value DisplayVersion)" "$old_version"
else
  fail "the $old_version release made no uninstall entry"
fi
install "$setup"
[ ! -e "$default_dir" ] || die "the upgrade went to $default_win rather than the older release's $custom_win"
[ -f "$custom_dir/uninstall.exe" ] || die "the upgrade left no uninstall.exe in $custom_win"
pass "the upgrade stayed in $custom_win"
verify "old-notes.txt of $old_version is gone" "old-notes.txt of $old_version is still there" \
  [ ! -e "$custom_dir/old-notes.txt" ]
check_files "$custom_dir"
check_shortcut "$custom_win"
check_entry "$custom_win" "$custom_dir"
expect "uninstall entries" "$(count_entries)" 1

echo "Uninstall with a file of the user's in the folder"
printf 'my own notes\r\n' >"$custom_dir/my-notes.txt"
uninstall "$custom_dir"
check_gone "$custom_dir" my-notes.txt
verify "the user's file is unchanged" "the user's file is gone or changed" \
  cmp -s "$custom_dir/my-notes.txt" <(printf 'my own notes\r\n')

awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "Took %.0f s\n", b - a }'
echo "installer_test: $passed passed, $failed failed"
[ "$failed" = 0 ] || exit 1

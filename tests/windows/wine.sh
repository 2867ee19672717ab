#!/usr/bin/env bash
# Runs a Windows program under Wine in the tests' own prefix, which it makes
# on first use: 64-bit, no Mono or Gecko prompts, Wine's own window frames
# (Xvfb has no window manager) and Wine's fonts.
#   tests/windows/wine.sh PROGRAM.exe [ARGS...]
#   tests/windows/wine.sh --keep-server   keeps the prefix's Wine running until
#                                         --end-server: each program then starts
#                                         in a fraction of the time
#   tests/windows/wine.sh --end-server    ends it, with every program in the prefix
#   CORVANE_WINEPREFIX   the prefix (default ~/.cache/corvane/wineprefix)
set -euo pipefail
cache=${XDG_CACHE_HOME:-$HOME/.cache}/corvane
export WINEPREFIX=${CORVANE_WINEPREFIX:-$cache/wineprefix}
# winemenubuilder is off: shortcuts made inside the prefix stay there.
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="

# made_once DIR STAMP STEP...: runs the steps to make DIR, unless it was made
# whole before from the same STAMP; one caller at a time. DIR is marked whole
# beside it, last, with STAMP.
made_once() {
  local dir=$1 stamp=$2
  shift 2
  made() { [ -d "$dir" ] && [ "$(cat "$dir.ready" 2>/dev/null)" = "$stamp" ]; }
  made && return 0
  mkdir -p "$(dirname "$dir")"
  (
    flock 8
    if ! made; then
      rm -f "$dir.ready"
      rm -rf "$dir"
      "$@" "$dir"
      echo "$stamp" >"$dir.ready"
    fi
  ) 8>"$dir.lock"
}

# A prefix is booted once, as a template that no program runs in; each prefix,
# the shared one and those that a test makes for itself, starts as a copy of
# it, which takes a second where booting takes twenty. A program that crashes
# writes its backtrace to its standard error and ends, rather than waiting
# behind the debugger's window. The template is made again when this changes.
boot() (
  export WINEPREFIX=$1
  wineboot -i >/dev/null 2>&1
  wineserver -w
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  wineserver -w
)
copy_template() { cp -a "$cache/wineprefix-template" "$1"; }
stamp=$(declare -f boot | md5sum)
made_once "$cache/wineprefix-template" "$stamp" boot
made_once "$WINEPREFIX" "$stamp" copy_template

case ${1:-} in
  --keep-server)
    # A server still ending after an earlier program would refuse to be
    # replaced. Wine's own services start with the first program and stay as
    # long as the server: started here, they hold none of a caller's pipes open.
    wineserver -w
    wineserver -p </dev/null >/dev/null 2>&1
    exec wine cmd /c exit 0 </dev/null >/dev/null 2>&1
    ;;
  --end-server)
    exec wineserver -k </dev/null >/dev/null 2>&1
    ;;
esac
exec wine "$@"

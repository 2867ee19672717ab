#!/usr/bin/env bash
# Runs a Windows program under Wine in the tests' own prefix, which it makes
# on first use: 64-bit, no Mono or Gecko prompts, Wine's own window frames
# (Xvfb has no window manager) and Wine's fonts.
#   tests/windows/wine.sh PROGRAM.exe [ARGS...]
#   CORVANE_WINEPREFIX   the prefix (default ~/.cache/corvane/wineprefix)
set -euo pipefail
export WINEPREFIX=${CORVANE_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/corvane/wineprefix}
# winemenubuilder is off: shortcuts made inside the prefix stay there.
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="

if [ ! -f "$WINEPREFIX/.corvane-ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 8>"$WINEPREFIX.lock"
  flock 8
  if [ ! -f "$WINEPREFIX/.corvane-ready" ]; then
    rm -rf "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    wineserver -w
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
    cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
    wineserver -w
    touch "$WINEPREFIX/.corvane-ready"
  fi
  flock -u 8
fi
exec wine "$@"

#!/usr/bin/env bash
# Builds Corvane and starts it in data/, beside the bundled hash list.
# Without a display it starts under Xvfb (xvfb-run).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" run
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)"
cd "$root/data"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  "$root/scripts/deps.sh" test >/dev/null
  exec xvfb-run -a "$root/build/src/corvane"
fi
exec "$root/build/src/corvane"

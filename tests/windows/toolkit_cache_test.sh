#!/usr/bin/env bash
# The toolkit cache is used only when complete and undamaged: a folder whose
# manifest was never written (a build cut short), or in which a file was
# changed, removed or added since, counts as absent and is rebuilt.
set -euo pipefail
. "$(dirname "$0")/../../scripts/toolkit-cache.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# A small prefix, as the toolkit's: nested folders, a name with a blank.
make_prefix() {
  rm -rf "$work/p"
  mkdir -p "$work/p/lib/cmake" "$work/p/include/wx"
  printf 'static library' >"$work/p/lib/libwx.a"
  printf 'config' >"$work/p/lib/cmake/wx config.cmake"
  printf '#pragma once' >"$work/p/include/wx/setup.h"
}

expect() { # WHAT EXPECTED(ok|rebuilt)
  local got=rebuilt
  cache_ok "$work/p" && got=ok
  if [ "$got" = "$2" ]; then echo "ok: $1: $got"; else echo "FAIL: $1: $got, expected $2"; failed=1; fi
}

cases=(
  "complete:ok:"
  "manifest never written:rebuilt:rm p/.corvane-manifest"
  "manifest cut short:rebuilt:truncate -s 40 p/.corvane-manifest"
  "a file changed:rebuilt:printf x >>p/lib/libwx.a"
  "a file removed:rebuilt:rm 'p/lib/cmake/wx config.cmake'"
  "a file added:rebuilt:printf stray >p/include/wx/extra.h"
  "a file emptied:rebuilt:truncate -s 0 p/include/wx/setup.h"
)
for c in "${cases[@]}"; do
  IFS=: read -r what expected damage <<<"$c"
  make_prefix
  write_manifest "$work/p"
  (cd "$work" && eval "$damage")
  expect "$what" "$expected"
done

# The manifest is written beside the folder first, never half inside it.
make_prefix
write_manifest "$work/p"
[ ! -e "$work/p.manifest" ] || { echo "FAIL: a manifest left beside the folder"; failed=1; }

exit $failed

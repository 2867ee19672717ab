#!/usr/bin/env bash
# Installs the build into fresh prefixes with `cmake --install` and checks the
# tree that a desktop sees: the program, the bundled list, a menu entry that
# starts the program in the list's folder, the theme icons and the AppStream
# description, both passed by their validators.
#   check_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
id=example.greyfen.Corvane
sizes=(32 48 64 128 256)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
faults=0
fail() {
  echo "FAIL: $*"
  faults=$((faults + 1))
}

# The value of a key in the desktop entry's main group.
entry_value() { sed -n "s/^$2=//p" "$1" | head -n1; }

# check_tree ROOT PREFIX: ROOT holds the files, PREFIX is what they name.
check_tree() {
  local root=$1 prefix=$2 entry exec
  [ -x "$root/bin/corvane" ] || fail "$root: no executable bin/corvane"
  cmp -s "$root/share/corvane/hashes.ini" "$source/data/hashes.ini" ||
    fail "$root: share/corvane/hashes.ini is not data/hashes.ini"
  entry=$root/share/applications/$id.desktop
  if [ ! -f "$entry" ]; then
    fail "$root: no share/applications/$id.desktop"
    return
  fi
  # Corvane reads hashes.ini from its working directory.
  [ "$(entry_value "$entry" Path)" = "$prefix/share/corvane" ] ||
    fail "$entry: Path=$(entry_value "$entry" Path), not $prefix/share/corvane"
  exec=$prefix/bin/corvane
  [[ $exec == *" "* ]] && exec="\"$exec\""
  [ "$(entry_value "$entry" Exec)" = "$exec" ] ||
    fail "$entry: Exec=$(entry_value "$entry" Exec), not $exec"
  [ "$(entry_value "$entry" Icon)" = "$id" ] || fail "$entry: Icon= is not $id"
  # Hints and warnings count too: the entry is ours to keep clean.
  out=$(desktop-file-validate "$entry" 2>&1) && [ -z "$out" ] || fail "desktop-file-validate: $out"
  for s in "${sizes[@]}"; do
    png=$root/share/icons/hicolor/${s}x$s/apps/$id.png
    [ "$(identify -format '%w %h' "$png" 2>/dev/null)" = "$s $s" ] || fail "$png: not a ${s}x$s picture"
  done
  appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" >"$work/as.log" 2>&1 ||
    fail "appstreamcli validate: $(cat "$work/as.log")"
  # The description's launchable must be the installed entry.
  appstreamcli validate-tree --no-net "$root" >"$work/as.log" 2>&1 ||
    fail "appstreamcli validate-tree: $(cat "$work/as.log")"
}

# A prefix as a user might choose, with a blank in it.
prefix="$work/my apps"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || {
  cat "$work/install.log"
  exit 1
}
check_tree "$prefix" "$prefix"

# A staged install, as packagers do: the files land under DESTDIR but name
# the prefix.
DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >"$work/install.log" || {
  cat "$work/install.log"
  exit 1
}
check_tree "$work/stage/usr" /usr

# A prefix that the entry can't name is refused, not written half-right.
if cmake --install "$build" --prefix "$work/it's" >"$work/install.log" 2>&1; then
  fail "an install prefix with a quote was accepted"
elif [ -e "$work/it's/share/applications/$id.desktop" ]; then
  fail "a desktop entry was written for a prefix with a quote"
fi

if [ "$faults" -ne 0 ]; then
  echo "$faults fault(s) in the installed tree"
  exit 1
fi
echo "install tree: program, list, menu entry, icons and description are in place"

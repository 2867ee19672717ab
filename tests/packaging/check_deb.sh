#!/usr/bin/env bash
# Builds the Debian package with CPack and checks it with dpkg-deb: its name,
# its fields with the dependencies that dpkg-shlibdeps computed, its files, the
# menu entry it carries, its changelog and manual pages, what lintian says of
# it (no error or warning but those its overrides explain), and that apt can
# install it (a simulation: nothing is installed).
#   check_deb.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1 source=$2 version=$3
id=example.greyfen.Corvane
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
faults=0
fail() {
  echo "FAIL: $*"
  faults=$((faults + 1))
}

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  exit 1
fi
arch=$(dpkg --print-architecture)
deb=$work/out/corvane_$version-1_$arch.deb
if [ ! -f "$deb" ]; then
  echo "FAIL: no $(basename "$deb"); CPack made: $(cd "$work/out" && ls ./*.deb 2>/dev/null)"
  exit 1
fi

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = corvane ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version-1" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
[ "$(field Homepage)" = https://corvane.example/ ] || fail "Homepage: $(field Homepage)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
# Computed from the program's libraries, with versions.
depends=$(field Depends)
for lib in libc6 libstdc++6 libwxbase3.2-1 libwxgtk3.2-1; do
  [[ ", $depends" == *", $lib (>= "* ]] || fail "Depends lacks a versioned $lib: $depends"
done

# Exactly these files, with these modes.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $1, $6}' | sort >"$work/files"
sort >"$work/expected" <<EOF
-rwxr-xr-x ./usr/bin/corvane
-rwxr-xr-x ./usr/bin/corvane-identify
-rw-r--r-- ./usr/share/applications/$id.desktop
-rw-r--r-- ./usr/share/corvane/hashes.ini
-rw-r--r-- ./usr/share/doc/corvane/changelog.Debian.gz
-rw-r--r-- ./usr/share/doc/corvane/copyright
-rw-r--r-- ./usr/share/icons/hicolor/128x128/apps/$id.png
-rw-r--r-- ./usr/share/icons/hicolor/256x256/apps/$id.png
-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/$id.png
-rw-r--r-- ./usr/share/icons/hicolor/48x48/apps/$id.png
-rw-r--r-- ./usr/share/icons/hicolor/64x64/apps/$id.png
-rw-r--r-- ./usr/share/lintian/overrides/corvane
-rw-r--r-- ./usr/share/man/man1/corvane-identify.1.gz
-rw-r--r-- ./usr/share/man/man1/corvane.1.gz
-rw-r--r-- ./usr/share/metainfo/$id.metainfo.xml
EOF
diff -u "$work/expected" "$work/files" >"$work/diff" || fail "files in the package differ: $(cat "$work/diff")"

dpkg-deb -x "$deb" "$work/root"
cmp -s "$work/root/usr/share/corvane/hashes.ini" "$source/data/hashes.ini" ||
  fail "the package's hashes.ini is not data/hashes.ini"
copyright=$work/root/usr/share/doc/corvane/copyright
grep -qx "Copyright: 2026 Greyfen Software and the Corvane contributors" "$copyright" &&
  grep -qx "License: Expat" "$copyright" &&
  grep -qx " Permission is hereby granted, free of charge, to any person obtaining a copy" "$copyright" ||
  fail "the copyright file is not the project's MIT licence: $(head -n 8 "$copyright")"
grep -q "<project_license>MIT</project_license>" "$work/root/usr/share/metainfo/$id.metainfo.xml" ||
  fail "the AppStream description names no MIT project licence"
entry=$work/root/usr/share/applications/$id.desktop
grep -qx "Path=/usr/share/corvane" "$entry" || fail "the package's entry: $(grep '^Path=' "$entry")"
grep -qx "Exec=/usr/bin/corvane" "$entry" || fail "the package's entry: $(grep '^Exec=' "$entry")"
file "$work/root/usr/bin/corvane" | grep -q ", stripped" || fail "the program is not stripped"
file "$work/root/usr/bin/corvane-identify" | grep -q ", stripped" || fail "corvane-identify is not stripped"
# The manual pages render without warnings.
for page in corvane corvane-identify; do
  man_warnings=$(zcat "$work/root/usr/share/man/man1/$page.1.gz" | groff -man -ww -z -Tutf8 2>&1)
  [ -z "$man_warnings" ] || fail "the manual page of $page has warnings: $man_warnings"
done
# The changelog's latest entry is this package's.
changelog=$work/root/usr/share/doc/corvane/changelog.Debian.gz
logged=$(zcat "$changelog" | dpkg-parsechangelog -l - -S Version 2>&1) || logged="unreadable: $logged"
[ "$logged" = "$version-1" ] || fail "changelog.Debian.gz: latest version $logged, the package's $version-1"

# Debian's checker: every error and warning is fixed or explained in the
# package's overrides (usr/share/lintian/overrides/corvane), which it reads.
if ! command -v lintian >/dev/null; then
  fail "lintian is not installed (scripts/deps.sh test installs it)"
elif ! lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1; then
  fail "lintian: $(grep -v '^running with root privileges' "$work/lintian.log")"
fi
# From any folder the tool finds the list installed beside it (a file that is
# no WAD gives 1; no list would give 2).
status=0
(cd / && "$work/root/usr/bin/corvane-identify" "$work/root/usr/share/corvane/hashes.ini" >/dev/null) || status=$?
[ "$status" = 1 ] || fail "corvane-identify run from / did not find the package's hashes.ini (exit $status)"

# apt resolves the dependencies from the archive as `apt install ./corvane_*.deb` would.
if apt-get install -s -q "$deb" >"$work/apt.log" 2>&1; then
  grep -q "^Inst corvane " "$work/apt.log" || fail "apt would not install corvane: $(cat "$work/apt.log")"
else
  fail "apt can't install the package: $(tail -n 5 "$work/apt.log")"
fi

if [ "$faults" -ne 0 ]; then
  echo "$faults fault(s) in $(basename "$deb")"
  exit 1
fi
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes; Depends: $depends"

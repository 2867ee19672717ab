#!/usr/bin/env bash
# Fetches the size and MD5 lists of Debian's game-data-packager (component
# contrib; version 73 in Debian 12), downloaded with apt-get (nothing is
# installed), and writes into DIR the entries of its Doom-family games that
# name a WAD:
#   size_and_md5   one line a file: size (or _), MD5, the packager's game, its
#                  group (or empty) and the file's name, tab-separated
#   packages       the package name and version they came from
# The packager ships these lists in vfs.zip: <game>.groups and
# <game>.size_and_md5 hold "size md5 name" lines under [group] headers,
# <game>.files the same facts as JSON. A DIR that already holds both files is
# reused as it is.
#   scripts/fetch_packager_lists.sh DIR
# Exit status: 0 fetched or reused; 77 the package can't be fetched here (the
# reason is printed and written to DIR/SKIPPED); 1 it was fetched but doesn't
# hold what is expected.
set -euo pipefail
dir=${1:?usage: fetch_packager_lists.sh DIR}
games=(doom doom2 final-doom heretic hexen strife chex hacx doom3)
mkdir -p "$dir"

if [ -s "$dir/size_and_md5" ] && [ -s "$dir/packages" ]; then
  echo "Reusing $dir: $(cat "$dir/packages")"
  exit 0
fi

. "$(dirname "$0")/fetch_support.sh"
need_tools apt-get dpkg-deb python3

# An apt configuration of our own: the contrib component of the Debian
# archives this machine uses, with package lists and cache in $work, so the
# machine's own apt state is neither read nor changed.
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/debs"
apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Identifier: Packages' 'Component: main' |
  sort -u | while read -r uri release; do echo "deb $uri $release contrib"; done >"$work/sources.list"
[ -s "$work/sources.list" ] || skip "this machine's apt knows no archive with a main component"
apt_opts=(-q -o Acquire::Retries=1 -o Acquire::http::Timeout=30
  -o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/nonexistent
  -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache")
# As root apt hands the download to the _apt user, who can't write here.
[ "$(id -u)" -eq 0 ] && apt_opts+=(-o APT::Sandbox::User=root)
first_error() { grep -E '^(E|W):' "$work/log" | head -n1; }
timeout 600 apt-get "${apt_opts[@]}" update >"$work/log" 2>&1 ||
  skip "apt-get update of the contrib component failed: $(first_error)"
(cd "$work/debs" && timeout 600 apt-get "${apt_opts[@]}" download game-data-packager) >"$work/log" 2>&1 ||
  skip "apt-get download game-data-packager failed: $(first_error)"

deb=$(echo "$work"/debs/*.deb)
dpkg-deb -x "$deb" "$work/root"
vfs=$work/root/usr/share/games/game-data-packager/vfs.zip
if [ ! -s "$vfs" ]; then
  echo "$(basename "$deb") holds no usr/share/games/game-data-packager/vfs.zip" >&2
  exit 1
fi
python3 - "$vfs" "${games[@]}" >"$work/size_and_md5" <<'EOF'
import json, re, sys, zipfile

vfs, games = zipfile.ZipFile(sys.argv[1]), sys.argv[2:]
names = set(vfs.namelist())
seen = set()


def put(size, md5, game, group, name):
    if re.search(r"\.wad(\?|$)", name, re.I) and (md5, name) not in seen:
        seen.add((md5, name))
        print(f"{size}\t{md5}\t{game}\t{group}\t{name}")


for game in games:
    for kind in ("groups", "size_and_md5"):
        if f"{game}.{kind}" not in names:
            continue
        group = ""
        for line in vfs.read(f"{game}.{kind}").decode("utf-8").splitlines():
            if line.startswith("[") and line.endswith("]"):
                group = line[1:-1]
                continue
            fields = line.split(" ", 2)
            if len(fields) == 3 and re.fullmatch(r"[0-9a-f]{32}", fields[1]):
                put(fields[0], fields[1], game, group, fields[2])
    if f"{game}.files" in names:
        for name, facts in json.loads(vfs.read(f"{game}.files")).items():
            if "md5" in facts:
                put(facts.get("size", "_"), facts["md5"], game, "", name)
EOF
if ! grep -q 'nerve\.wad' "$work/size_and_md5"; then
  echo "$(basename "$deb"): vfs.zip lists no Doom-family WAD (no nerve.wad)" >&2
  exit 1
fi
dpkg-deb -W --showformat='${Package} ${Version}\n' "$deb" >"$work/packages"
cp "$work/packages" "$dir/packages"
cp "$work/size_and_md5" "$dir/size_and_md5" # last: its presence marks a complete folder
echo "Fetched into $dir: $(cat "$dir/packages"), $(wc -l <"$dir/size_and_md5") WADs listed"

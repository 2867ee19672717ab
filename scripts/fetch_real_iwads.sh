#!/usr/bin/env bash
# Fetches real IWADs that no one here made: Debian's freedoom and freedm
# packages, downloaded with apt-get (nothing is installed), and extracts
# freedoom1.wad, freedoom2.wad and freedm.wad into DIR, beside
#   packages   the package names and versions they came from
#   md5sums    md5sum's digests of the three files
# A DIR that already holds all of them is reused as it is.
#   scripts/fetch_real_iwads.sh DIR
# Exit status: 0 fetched or reused; 77 the packages can't be fetched here (the
# reason is printed and written to DIR/SKIPPED); 1 they were fetched but don't
# hold what is expected.
set -euo pipefail
dir=${1:?usage: fetch_real_iwads.sh DIR}
wads=(freedoom1.wad freedoom2.wad freedm.wad)
mkdir -p "$dir"

have_all() {
  local w
  for w in "${wads[@]}" packages md5sums; do [ -s "$dir/$w" ] || return 1; done
}
if have_all; then
  echo "Reusing $dir: $(paste -sd' ' "$dir/packages")"
  exit 0
fi

. "$(dirname "$0")/fetch_support.sh"
need_tools apt-get dpkg-deb md5sum

apt_opts=(-q -o Acquire::Retries=1 -o Acquire::http::Timeout=30)
# As root apt hands the download to the _apt user, who can't write here.
[ "$(id -u)" -eq 0 ] && apt_opts+=(-o APT::Sandbox::User=root)
download() {
  (cd "$work" && timeout 600 apt-get "${apt_opts[@]}" download freedoom freedm) >"$work/log" 2>&1
}
if ! download; then
  # A machine whose package lists were never fetched knows no package yet.
  if [ "$(id -u)" -eq 0 ] && grep -q "Unable to locate package" "$work/log"; then
    timeout 600 apt-get -qq update >/dev/null 2>&1 || true
    download || skip "apt-get download freedoom freedm failed: $(grep -E '^(E|W):' "$work/log" | head -n1)"
  else
    skip "apt-get download freedoom freedm failed: $(grep -E '^(E|W):' "$work/log" | head -n1)"
  fi
fi

: >"$work/packages"
for deb in "$work"/*.deb; do
  dpkg-deb -x "$deb" "$work/root"
  dpkg-deb -W --showformat='${Package} ${Version}\n' "$deb" >>"$work/packages"
done
for w in "${wads[@]}"; do
  src=$work/root/usr/share/games/doom/$w
  if [ ! -s "$src" ]; then
    echo "The packages ($(paste -sd',' "$work/packages")) hold no usr/share/games/doom/$w" >&2
    exit 1
  fi
  cp "$src" "$dir/$w"
done
(cd "$dir" && md5sum "${wads[@]}") >"$work/md5sums"
cp "$work/packages" "$dir/packages"
cp "$work/md5sums" "$dir/md5sums" # last: its presence marks a complete folder
echo "Fetched into $dir: $(paste -sd' ' "$dir/packages")"
cat "$dir/md5sums"

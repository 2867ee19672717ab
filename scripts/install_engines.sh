#!/usr/bin/env bash
# Installs the Doom engines that the engine tests start on game files:
# Debian's chocolate-doom, crispy-doom and dsda-doom, with apt-get (as root or
# through sudo), only those missing. What they recommend stays out: freedoom
# would put IWADs in /usr/share/games/doom, where other tests look.
#   scripts/install_engines.sh DIR
# Exit status: 0 installed or already there (DIR/packages names them and their
# versions); 77 they can't be installed here (the reason is printed and
# written to DIR/SKIPPED); 1 apt-get installed them but an engine isn't there.
set -euo pipefail
dir=${1:?usage: install_engines.sh DIR}
packages=(chocolate-doom crispy-doom dsda-doom)
mkdir -p "$dir"

. "$(dirname "$0")/fetch_support.sh"
need_tools apt-get dpkg-query

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed" && [ -x "/usr/games/$1" ]
}
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    # No one answers a password prompt under ctest.
    if ! command -v sudo >/dev/null || ! sudo -n true 2>/dev/null; then
      skip "${missing[*]} not installed, and installing needs root or sudo without a password"
    fi
    sudo=(sudo -n)
  fi
  apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -o Acquire::Retries=1
    -o Acquire::http::Timeout=30 -o DPkg::Lock::Timeout=300)
  install() {
    timeout 900 "${apt[@]}" install -y --no-install-recommends "${missing[@]}" >"$work/log" 2>&1
  }
  first_error() { grep -E '^(E|W):' "$work/log" | head -n1; }
  echo "Installing: ${missing[*]}"
  if ! install; then
    # A machine whose package lists were never fetched knows no package yet.
    if grep -qE "Unable to locate package|has no installation candidate" "$work/log"; then
      timeout 600 "${apt[@]}" update >"$work/update.log" 2>&1 || true
      install || skip "apt-get install ${missing[*]} failed: $(first_error)"
    else
      skip "apt-get install ${missing[*]} failed: $(first_error)"
    fi
  fi
  for p in "${missing[@]}"; do
    if ! installed "$p"; then
      echo "apt-get installed $p, but /usr/games/$p isn't there" >&2
      exit 1
    fi
  done
fi

dpkg-query -W -f='${Package} ${Version}\n' "${packages[@]}" >"$dir/packages"
echo "Engines: $(paste -sd' ' "$dir/packages")"

# What the fetch scripts share, sourced once they have made their DIR ($dir):
#   skip REASON...    says why the files can't be fetched here, writes it to
#                     $dir/SKIPPED and exits with 77 (ctest's "skipped")
#   need_tools TOOL...   skips unless every tool is here
# It clears an earlier run's $dir/SKIPPED, and makes $work, a folder of their
# own, removed at exit.

skip() {
  echo "$*" >"$dir/SKIPPED"
  echo "SKIPPED: $*"
  exit 77
}

need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || skip "$tool is not available (not a Debian system?)"
  done
}

rm -f "$dir/SKIPPED"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

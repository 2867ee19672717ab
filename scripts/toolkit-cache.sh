# The toolkit cache's manifest, sourced by windows-toolkit.sh: a cache folder
# is complete when its manifest, written last, lists every file with its
# SHA-256 and every file still has that digest.

# write_manifest DIR: marks DIR complete as it is now.
write_manifest() {
  (cd "$1" && find . -type f ! -name .corvane-manifest -print0 | sort -z | xargs -0 -r sha256sum) >"$1.manifest"
  mv "$1.manifest" "$1/.corvane-manifest"
}

# cache_ok DIR: whether DIR is complete and undamaged (no file missing,
# changed or added since write_manifest).
cache_ok() {
  [ -s "$1/.corvane-manifest" ] || return 1
  (cd "$1" && sha256sum --quiet --strict -c .corvane-manifest >/dev/null 2>&1) || return 1
  [ "$(cd "$1" && find . -type f ! -name .corvane-manifest | wc -l)" -eq "$(wc -l <"$1/.corvane-manifest")" ]
}

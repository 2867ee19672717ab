#!/bin/sh
# The cases of identify_test.py that run corvane-identify as another user,
# with the program and the bundled list in a folder that user can't enter,
# as they are in a clone made under `mktemp -d` (mode 0700). As root only:
# another user's runs need it.
#   private_clone_test.sh PYTHON IDENTIFY_TEST CORVANE_IDENTIFY BUNDLED_HASHES_INI REAL_IWADS_DIR
set -eu
python=$1 test=$2 program=$3 list=$4 real=$5
if [ "$(id -u)" -ne 0 ]; then
  echo "not root: no other user to run as"
  exit 77
fi
private=$(mktemp -d)
trap 'rm -rf "$private"' EXIT
mkdir "$private/clone"
cp "$program" "$list" "$private/clone/"
"$python" "$test" "$private/clone/$(basename "$program")" "$private/clone/$(basename "$list")" "$real" \
  -k test_unreadable_file_is_an_error -k test_what_the_walk_cannot_reach_is_an_error \
  -k test_errors_inside_a_place_are_reported -k HostileText

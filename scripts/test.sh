#!/usr/bin/env bash
# Builds Corvane and passes every test: the release build, the same tests
# built with AddressSanitizer and UndefinedBehaviorSanitizer, the pool of
# threads built with ThreadSanitizer, the fuzzer, then
# the Windows program cross-built and tested under Wine. Runs headless under
# Xvfb when there is no display.
#   scripts/test.sh [--skip-windows]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
windows=1
for arg in "$@"; do
  case $arg in
    --skip-windows) windows=0 ;;
    *) echo "usage: $0 [--skip-windows]" >&2; exit 2 ;;
  esac
done
"$root/scripts/deps.sh" test
jobs=$(nproc)
# The build variants, their folders and flags are CMakePresets.json's, ccache
# among them: compiled objects are kept between runs (in ~/.cache/ccache)
# beside the toolkit, and a fresh clone compiles only what changed, wherever
# it is (paths are hashed relative to the clone).
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true

# Starts the given command with a display: the current one, or a fresh Xvfb.
with_display() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@"; fi
}

# Each stage says how long it took; the end lists them all.
stage= stage_start=$SECONDS stage_times=()
end_stage() {
  [ -n "$stage" ] || return 0
  stage_times+=("$(printf '%6d s  %s' $((SECONDS - stage_start)) "$stage")")
  printf '=== %s: %d s ===\n' "$stage" $((SECONDS - stage_start))
}
step() {
  end_stage
  stage=$* stage_start=$SECONDS
  printf '\n=== %s ===\n' "$*"
}

# Runs a build's tests, keeping ctest's report for the summary at the end.
# They run side by side; the tests that use the display's input, or another
# shared resource, say so and run one at a time.
run_tests() {
  local dir=$1
  shift
  with_display ctest --test-dir "$dir" --output-on-failure -j"$jobs" "$@" 2>&1 | tee "$dir/ctest.log"
}

step "Release build"
cmake --preset release >/dev/null
cmake --build build -j"$jobs"
step "Release tests"
run_tests build
# The real-IWAD tests fetch Debian's freedoom and freedm packages; where they
# can't, the tests are skipped and this says why.
if [ -f build/real-iwads/SKIPPED ]; then
  echo "Real-IWAD tests SKIPPED: $(cat build/real-iwads/SKIPPED)"
fi
if [ -f build/packager-lists/SKIPPED ]; then
  echo "game-data-packager list tests SKIPPED: $(cat build/packager-lists/SKIPPED)"
fi
# The engine tests install Debian's Doom engines; where they can't, likewise.
if [ -f build/engines/SKIPPED ]; then
  echo "Engine tests SKIPPED: $(cat build/engines/SKIPPED)"
fi

step "Sanitizer build (ASan + UBSan)"
cmake --preset asan >/dev/null
cmake --build build-asan -j"$jobs"
step "Sanitizer tests"
# Allocation stacks are unwound by frame pointers, the fast way: a full unwind
# of every allocation made the window tests eight times slower (see
# corvane_gui_test_environment for what the suppressions still need).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Left out here, run by the release stage: the 4 GiB digest (minutes of zeros
# through the same code as any file; its counters are unsigned) and the bundled
# list generator's own checks (Python, which the sanitizers don't see), and the
# engines against Corvane's word (they test the engines, not our memory use).
run_tests build-asan -LE engines -E '^(Md5Files\.SparseFileBeyond4GiB|MakeHashesIni\.(RefusesAFaultyTableAndWritesNothing|CheckFailsOnlyWhenTheListIsStale))$'

step "ThreadSanitizer build and tests of the pool of threads"
cmake --preset tsan >/dev/null
cmake --build build-tsan -j"$jobs" --target pool_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build-tsan/tests/unit/pool_tests

step "Fuzz build (clang: libFuzzer + ASan + UBSan)"
cmake --preset fuzz >/dev/null
cmake --build build-fuzz -j"$jobs" --target hash_list_fuzz file_facts_fuzz
step "Fuzzing the hash-list reader and the file-facts reader (60 s each, side by side)"
# The seeds are copied or generated, so that the inputs the fuzzer adds stay
# out of the repo.
fuzz_work=$(mktemp -d)
fuzz_env=(env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)
# run_fuzzer TARGET CORPUS DICTIONARY [FINDINGS...]: every finding kept so
# far, then a minute of new inputs grown from the seeds; what it says goes to
# $fuzz_work/TARGET.log.
run_fuzzer() {
  local target=$1 corpus=$2 dict=$3
  shift 3
  local fuzz=(build-fuzz/tests/fuzz/"$target" -rss_limit_mb=2048 -timeout=10 -artifact_prefix="$fuzz_work/$target-")
  local log=$fuzz_work/$target.log
  echo "--- $target" >"$log.summary"
  if [ $# -gt 0 ]; then
    "${fuzz_env[@]}" "${fuzz[@]}" "$@" >"$log" 2>&1 || return 1
    echo "Fuzz findings kept: $#, all read cleanly" >>"$log.summary"
  fi
  "${fuzz_env[@]}" "${fuzz[@]}" -max_total_time=60 -dict="$dict" -print_final_stats=1 "$corpus" >"$log" 2>&1 || return 1
  grep -E '^#[0-9]+.*DONE|^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log" >>"$log.summary"
}
cp -r tests/fuzz/corpus/hash_list "$fuzz_work/hash_list"
python3 tests/fuzz/make_file_facts_seeds.py "$fuzz_work/file_facts"
# One fuzzer to each core: a minute each, in a minute.
run_fuzzer hash_list_fuzz "$fuzz_work/hash_list" tests/fuzz/hash_list.dict tests/fuzz/regressions/* &
hash_list_fuzz=$!
run_fuzzer file_facts_fuzz "$fuzz_work/file_facts" tests/fuzz/file_facts.dict &
file_facts_fuzz=$!
fuzz_failed=0
for target in hash_list_fuzz file_facts_fuzz; do
  if wait "${!target}"; then
    cat "$fuzz_work/$target.log.summary"
  else
    tail -n 60 "$fuzz_work/$target.log"
    echo "The fuzzer $target found a fault; its input is in $fuzz_work: keep it in tests/fuzz/regressions/" >&2
    fuzz_failed=1
  fi
done
[ "$fuzz_failed" = 0 ] || exit 1
rm -rf "$fuzz_work"

logs=(build/ctest.log build-asan/ctest.log)
# The core tests run under Wine as one program, one ctest test; their cases are
# counted from its report.
core_report=build-windows/build/artifacts/core_tests.xml
if [ "$windows" = 1 ]; then
  step "Windows build (MinGW-w64; the toolkit's first build takes about 13 minutes, then it is cached)"
  scripts/build-windows.sh
  step "Windows tests (under Wine)"
  rm -f "$core_report"
  run_tests build-windows/build
  logs+=(build-windows/build/ctest.log)
else
  echo
  echo "Windows stage SKIPPED (--skip-windows)"
fi
end_stage
echo
echo "Time of each stage:"
printf '%s\n' "${stage_times[@]}"
printf '%6d s  in all\n' "$SECONDS"

# One closing line for all test runs: ctest counts skipped tests as passed.
total=0 failed=0 skipped=0
for log in "${logs[@]}"; do
  read -r f t < <(sed -n 's/.* tests passed, \([0-9]*\) tests failed out of \([0-9]*\)$/\1 \2/p' "$log")
  total=$((total + t)) failed=$((failed + f))
  skipped=$((skipped + $(grep -c '(Skipped)$' "$log" || true)))
done
if [ "$windows" = 1 ]; then
  read -r t f s < <(python3 - "$core_report" <<'PY'
import sys
import xml.etree.ElementTree as ET

cases = list(ET.parse(sys.argv[1]).getroot().iter("testcase"))
failed = sum(1 for case in cases if case.find("failure") is not None)
skipped = sum(1 for case in cases if case.get("result") == "skipped")
print(len(cases), failed, skipped)
PY
  )
  total=$((total + t - 1)) failed=$((failed + f)) skipped=$((skipped + s))
fi
echo
echo "Tests: $((total - failed - skipped)) passed, $failed failed, $skipped skipped"

#!/usr/bin/env bash
# Prints how Corvane's MD5 digest compares, each side by side in one run on
# the same file in the page cache:
#   1. GetDigest(false) against coreutils md5sum (goal: ratio <= 1.00), with
#      the peak memory against the program's idle size;
#   2. GetDigest(true) inside a shown window under Xvfb against
#      GetDigest(false) (expected: about 1.2);
#   3. pressing Check on an unknown 100 MiB WAD until the "NOT valid" box with
#      its diagnosis, against the digest alone as the check takes it; and the
#      time "Copy details" then takes (SHA-1 and CRC-32 of the file);
#   4. corvane-identify --all on a tree of 300 files (1 GiB in all, in the page
#      cache) against find -exec md5sum on the same tree (goal: ratio <= 0.55
#      on 2 cores), and its default mode, which reads only the first bytes of
#      the files that aren't WADs or zips;
#   5. a hash list of 10,000 games of 10 versions each: ReadHashListFile
#      against the toolkit's INI reader alone (goal: <= 0.3 s), and the window
#      that lists it appearing, from the process start, against the window
#      with the bundled list (goal: <= 0.7 s later), with its steps, the lists
#      filled as before (the texts in order into the shown views, which then
#      measure every row) and as now; and after the first paint, the time to
#      the program's first idle time and how late a 10 ms timer comes meanwhile.
#   6. 1,000 digests looked up in a list of 2,000,000 versions: the index that
#      corvane-identify builds once, against a walk of the whole list for each
#      (FindMatches); the two must give the same matches. One run: it is
#      1,000 lookups, and the walks alone take minutes.
#   7. Steam files of 1 MiB made to cost the most (a libraryfolders.vdf naming
#      70,000 libraries; "[ " over and over in every Steam file the search
#      reads) against honest files of the same size: the file read, the
#      search places made, and the peak memory.
#   8. the game-files window filling its table from a tree of 300 files (1 GiB
#      in all, every one a WAD by its header, so that both read every byte)
#      against corvane-identify --all on the same tree (goal: ratio <= 1.15);
#      and, meanwhile, how late a timer of the main window set to 10 ms
#      intervals fires (goal: median <= 20 ms, max <= 100 ms).
#   9. the game-files window filling its table from a collector's library
#      (20,000 small WADs in 2,000 folders) against corvane-identify on the
#      same tree, the main window's timer meanwhile (goal: max <= 100 ms), and
#      the process's memory filled and once the window is closed, against
#      before it opened.
#  10. corvane-identify on a branch of 6,000 nested folders (DEPTH) with a WAD
#      at the bottom, against find and du on the same tree: the wall time and
#      the peak memory of each, and their ratios (goal: the memory of the walk
#      grows with the depth, not its square: within a few times find's).
# Ratios are min/median/max over RUNS runs (default 7) on a file of SIZE_MIB
# MiB (default 1024), made afresh in a temporary folder and removed after.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-7}
size_mib=${SIZE_MIB:-1024}
build=${BUILD_DIR:-$root/build-bench}

"$root/scripts/deps.sh" test
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCORVANE_BENCH=ON -DCORVANE_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target corvane_md5_file corvane_md5_window corvane_check_window corvane-identify \
  corvane_hash_list_load corvane_match_lookup corvane_steam_files corvane_game_files_window >/dev/null
digest_bin=$build/bench/corvane_md5_file
window_bin=$build/bench/corvane_md5_window
check_bin=$build/bench/corvane_check_window
load_bin=$build/bench/corvane_hash_list_load
steam_bin=$build/bench/corvane_steam_files
identify_bin=$build/src/cli/corvane-identify

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
file=$tmp/data.bin
head -c $((size_mib * 1024 * 1024)) /dev/urandom >"$file"
cat "$file" >/dev/null # into the page cache

# min, median and max of the numbers on standard input.
spread() { sort -g | awk '{ v[NR] = $1 } END { printf "min %.3f  median %.3f  max %.3f", v[1], v[int((NR + 1) / 2)], v[NR] }'; }
now() { date +%s%N; }
# A line of a summary: its label, then the spread of the numbers after it.
summary_line() { printf '   %-34s %s\n' "$1" "$(printf '%s\n' "${@:2}" | spread)"; }

# Runs the command, its output to $tmp/out and $tmp/err; prints its wall time in seconds.
timed() {
  local start end
  start=$(now)
  "$@" >"$tmp/out" 2>"$tmp/err"
  end=$(now)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f", (e - s) / 1e9 }'
}
divide() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", a / b }'; }

run_md5sum() {
  t_md5sum=$(timed md5sum "$file")
  want=$(cut -d' ' -f1 "$tmp/out")
}
run_ours() {
  t_ours=$(timed "$digest_bin" "$file")
  got=$(cut -d' ' -f1 "$tmp/out")
  read -r idle peak < <(sed -n 's/.*idle_kib=\([0-9]*\) peak_kib=\([0-9]*\).*/\1 \2/p' "$tmp/err")
}

echo "== 1. GetDigest(false) against md5sum: $size_mib MiB in the page cache, $runs runs =="
echo "   (wall time of each whole command; the two alternate which goes first)"
ours_times=() md5sum_times=() ratios=() growth=()
for ((run = 1; run <= runs; run++)); do
  if ((run % 2)); then
    run_md5sum
    run_ours
  else
    run_ours
    run_md5sum
  fi
  if [ "$got" != "$want" ]; then
    echo "digests differ: corvane '$got', md5sum '$want'" >&2
    exit 1
  fi
  ratio=$(divide "$t_ours" "$t_md5sum")
  printf '   run %d: corvane %.3f s, md5sum %.3f s, ratio %.3f; corvane idle %d KiB, peak %d KiB\n' \
    "$run" "$t_ours" "$t_md5sum" "$ratio" "$idle" "$peak"
  ours_times+=("$t_ours") md5sum_times+=("$t_md5sum") ratios+=("$ratio") growth+=($((peak - idle)))
done
printf '   corvane, s        %s\n' "$(printf '%s\n' "${ours_times[@]}" | spread)"
printf '   md5sum, s         %s\n' "$(printf '%s\n' "${md5sum_times[@]}" | spread)"
printf '   ratio             %s   (goal: <= 1.00)\n' "$(printf '%s\n' "${ratios[@]}" | spread)"
printf '   corvane peak above idle, KiB  %s\n' "$(printf '%s\n' "${growth[@]}" | spread | sed 's/\.000//g')"
if [ -x /usr/bin/time ]; then
  /usr/bin/time -f '%M' -o "$tmp/rss" md5sum "$file" >/dev/null
  printf '   md5sum peak %d KiB (whole process)\n' "$(cat "$tmp/rss")"
fi

echo
echo "== 2. GetDigest(true) in a shown window against GetDigest(false), under Xvfb, $runs runs =="
xvfb-run -a -s "-screen 0 1280x1024x24" "$window_bin" "$file" "$runs" | sed 's/^/   /'

echo
echo "== 3. Check to the diagnosis box on an unknown 100 MiB WAD, against the digest alone, under Xvfb, $runs runs =="
# A sound WAD of the usual layout (data, then the directory at the end) with
# a game's base lumps, 32 maps and random data: no release, so the box comes.
python3 - "$tmp/unknown.wad" "$root/tests/support" <<'PY'
import os, sys
sys.path.insert(0, sys.argv[2])
from wad_builder import wad
lumps = [("PLAYPAL", os.urandom(10752)), ("COLORMAP", os.urandom(8704)), ("TITLEPIC", os.urandom(68168))]
for n in range(1, 33):
    lumps.append(("MAP%02d" % n, b""))
    lumps += [(name, os.urandom(4096)) for name in ("THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SECTORS")]
chunk = 64 * 1024
while sum(len(d) for _, d in lumps) < 100 * 1024 * 1024:
    lumps.append(("D%06d" % len(lumps), os.urandom(chunk)))
with open(sys.argv[1], "wb") as f:
    f.write(wad(b"IWAD", lumps))
PY
cat "$tmp/unknown.wad" >/dev/null
cp "$root/data/hashes.ini" "$tmp/hashes.ini"
(cd "$tmp" && xvfb-run -a -s "-screen 0 1280x1024x24" "$check_bin" "$tmp/unknown.wad" "$runs") | sed 's/^/   /'

echo
echo "== 4. corvane-identify against find -exec md5sum: 300 files, 1 GiB in all, in the page cache, $runs runs, $(nproc) cores =="
# A tree of 300 files, 1 GiB in all, of mixed sizes from a few KiB to 32 MiB:
# make_tree FOLDER EVERY, where one file in EVERY starts as a WAD (named .wad).
make_tree() {
  python3 - "$1" "$2" <<'PY'
import os, random, sys
random.seed(300)
root, every = sys.argv[1], int(sys.argv[2])
sizes = [int(random.uniform(4 << 10, 1 << 20)) for _ in range(240)] + \
        [int(random.uniform(1 << 20, 32 << 20)) for _ in range(60)]
scale = (1 << 30) / sum(sizes)
for n, size in enumerate(sizes):
    folder = os.path.join(root, "d%02d" % (n % 12))
    os.makedirs(folder, exist_ok=True)
    data = bytearray(os.urandom(max(16, int(size * scale))))
    wad = n % every == 0
    if wad:
        data[:4] = b"PWAD"  # a header the tool reads on; the rest is noise
    with open(os.path.join(folder, "f%03d.%s" % (n, "wad" if wad else "bin")), "wb") as f:
        f.write(data)
PY
}
make_tree "$tmp/tree" 10
find "$tmp/tree" -type f -exec cat {} + >/dev/null
find_times=() all_times=() default_times=() all_ratios=() default_ratios=()
for ((run = 1; run <= runs; run++)); do
  t_find=$(timed find "$tmp/tree" -type f -exec md5sum {} +)
  t_all=$(timed "$identify_bin" --list "$tmp/hashes.ini" --all "$tmp/tree")
  [ "$(wc -l <"$tmp/out")" = 300 ] || { echo "corvane-identify --all listed $(wc -l <"$tmp/out") files, not 300" >&2; exit 1; }
  t_default=$(timed "$identify_bin" --list "$tmp/hashes.ini" "$tmp/tree")
  printf '   run %d: find+md5sum %.3f s, --all %.3f s (ratio %.3f), default %.3f s (ratio %.3f)\n' "$run" \
    "$t_find" "$t_all" "$(divide "$t_all" "$t_find")" "$t_default" "$(divide "$t_default" "$t_find")"
  find_times+=("$t_find") all_times+=("$t_all") default_times+=("$t_default")
  all_ratios+=("$(divide "$t_all" "$t_find")") default_ratios+=("$(divide "$t_default" "$t_find")")
done
printf '   find -exec md5sum, s       %s\n' "$(printf '%s\n' "${find_times[@]}" | spread)"
printf '   corvane-identify --all, s  %s\n' "$(printf '%s\n' "${all_times[@]}" | spread)"
printf '   corvane-identify, s        %s\n' "$(printf '%s\n' "${default_times[@]}" | spread)"
printf '   ratio --all / find         %s   (goal: <= 0.55 on 2 cores)\n' "$(printf '%s\n' "${all_ratios[@]}" | spread)"
printf '   ratio default / find       %s\n' "$(printf '%s\n' "${default_ratios[@]}" | spread)"

echo
echo "== 5. A hash list of 10,000 games x 10 versions: read, and the window listing it, $runs runs =="
mkdir "$tmp/list"
"$load_bin" write "$tmp/list/hashes.ini"
cat "$tmp/list/hashes.ini" >/dev/null
# Each read in a fresh process, as at start-up, the two readers in turn.
plain_reads=() toolkit_reads=() read_ratios=()
for ((run = 1; run <= runs; run++)); do
  p=$("$load_bin" read-once "$tmp/list/hashes.ini" plain | sed -n 's/^read \([0-9.]*\) s.*/\1/p')
  t=$("$load_bin" read-once "$tmp/list/hashes.ini" toolkit | sed -n 's/^read \([0-9.]*\) s.*/\1/p')
  plain_reads+=("$p") toolkit_reads+=("$t") read_ratios+=("$(divide "$p" "$t")")
done
printf '   ReadHashListFile, s               %s   (goal: <= 0.3)\n' "$(printf '%s\n' "${plain_reads[@]}" | spread)"
printf '   toolkit INI reader alone, s       %s\n' "$(printf '%s\n' "${toolkit_reads[@]}" | spread)"
printf '   ratio                             %s\n' "$(printf '%s\n' "${read_ratios[@]}" | spread)"
echo "   the same again in one process (the first read of a process pays for its fresh memory):"
"$load_bin" read "$tmp/list/hashes.ini" 3 | sed 's/^/     /'
# One display for every start; each start is a process of its own: the
# program with the bundled list and with the long one, and the long one's
# start-up step by step with the lists filled as before and as now.
mkdir "$tmp/small"
cp "$root/data/hashes.ini" "$tmp/small/hashes.ini"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  for ((run = 1; run <= $1; run++)); do
    (cd "$2/small" && "$3" window >>"$2/small.txt")
    cd "$2/list"
    "$3" window >>program.txt
    "$3" window-parts plain before >>before.txt
    "$3" window-parts plain >>now.txt
  done' _ "$runs" "$tmp" "$load_bin"
# The window's time from the start, or the processor time the process had used by then.
appears() { sed -n 's/^window appears \([0-9.]*\) s.*/\1/p' "$1"; }
processor() { sed -n 's/^window appears [0-9.]* s from the start (processor \([0-9.]*\) s).*/\1/p' "$1"; }
idle() { sed -n 's/.*first idle time after \([0-9.]*\) s.*/\1/p' "$1"; }
late() { sed -n 's/.*timer late by \([0-9.]*\) s.*/\1/p' "$1"; }
# Each run of a long list against the bundled list's run beside it: later by, and the ratio.
later() { paste <("$1" "$2") <("$1" "$tmp/small.txt") | awk '{ printf "%.6f\n", $1 - $2 }'; }
ratio() { paste <("$1" "$2") <("$1" "$tmp/small.txt") | awk '{ printf "%.6f\n", $1 / $2 }'; }
printf '   window appears, s: bundled list   %s   (processor %s)\n' "$(appears "$tmp/small.txt" | spread)" \
  "$(processor "$tmp/small.txt" | spread)"
for kind in "long list, filled as before:$tmp/list/before.txt" "long list, filled as now:$tmp/list/now.txt" \
  "long list, the program:$tmp/list/program.txt"; do
  name=${kind%%:*} out=${kind#*:}
  printf '   %-33s %s   (processor %s)\n' "$name" "$(appears "$out" | spread)" "$(processor "$out" | spread)"
  printf '     later than the bundled list by  %s   (processor %s)   (goal: <= 0.7)\n' \
    "$(later appears "$out" | spread)" "$(later processor "$out" | spread)"
  printf '     ratio to the bundled list       %s   (processor %s)\n' "$(ratio appears "$out" | spread)" \
    "$(ratio processor "$out" | spread)"
done
echo "   after the first paint, until the program's first idle time (the toolkit measuring rows before it):"
for kind in "bundled list:$tmp/small.txt" "long list, filled as before:$tmp/list/before.txt" \
  "long list, filled as now:$tmp/list/now.txt" "long list, the program:$tmp/list/program.txt"; do
  name=${kind%%:*} out=${kind#*:}
  printf '     %-31s first idle after, s %s; 10 ms timer late by, s %s\n' "$name" "$(idle "$out" | spread)" \
    "$(late "$out" | spread)"
done
echo "   the steps of the last run:"
echo "     filled as before: $(tail -n 1 "$tmp/list/before.txt")"
echo "     filled as now:    $(tail -n 1 "$tmp/list/now.txt")"
echo "     the program:      $(tail -n 1 "$tmp/list/program.txt")"
echo "     bundled list:     $(tail -n 1 "$tmp/small.txt")"

echo
echo "== 6. 1,000 digest lookups in a list of 2,000,000 versions: the index against a walk of the list, one run =="
"$build/bench/corvane_match_lookup" 2000000 1000 | sed 's/^/   /'

echo
echo "== 7. Steam files of 1 MiB, hostile against honest ones of the same size, median of $runs runs =="
# Each case in a process of its own, so that its peak memory is its own.
field() { sed -n "s/.* $1 \([0-9.]*\) .*/\1/p" <<<"$2"; }
for pair in "libraries honest-libraries" "brackets honest-brackets"; do
  read -r hostile honest <<<"$pair"
  h=$("$steam_bin" "$hostile" "$runs")
  p=$("$steam_bin" "$honest" "$runs")
  echo "   $h"
  echo "   $p"
  printf '   ratio %s / %s: read %.2f  search %.2f  peak memory %.2f\n' "$hostile" "$honest" \
    "$(divide "$(field read "$h")" "$(field read "$p")")" "$(divide "$(field search "$h")" "$(field search "$p")")" \
    "$(divide "$(field peak "$h")" "$(field peak "$p")")"
done

echo
echo "== 8. The game-files window filling its table against corvane-identify --all: 300 WADs, 1 GiB in all, in the page cache, $runs runs =="
# The tree of section 4, every file a WAD by its header.
rm -rf "$tmp/tree"
make_tree "$tmp/tree" 1
find "$tmp/tree" -type f -exec cat {} + >/dev/null
window_times=() cli_times=() window_ratios=() timer_medians=() timer_maxes=()
for ((run = 1; run <= runs; run++)); do
  t_cli=$(timed "$identify_bin" --list "$tmp/hashes.ini" --all "$tmp/tree")
  line=$(cd "$tmp" && xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bench/corvane_game_files_window" "$tmp/tree" 1)
  read -r t_window rows median max < <(sed -n 's/^fill \([0-9.]*\) rows \([0-9]*\) timer_median_ms \([0-9.]*\) timer_max_ms \([0-9.]*\).*/\1 \2 \3 \4/p' <<<"$line")
  [ "$rows" = 300 ] || { echo "the window listed $rows files, not 300: $line" >&2; exit 1; }
  printf '   run %d: window %.3f s, --all %.3f s (ratio %.3f); main window timer late by median %s ms, max %s ms\n' \
    "$run" "$t_window" "$t_cli" "$(divide "$t_window" "$t_cli")" "$median" "$max"
  window_times+=("$t_window") cli_times+=("$t_cli") window_ratios+=("$(divide "$t_window" "$t_cli")")
  timer_medians+=("$median") timer_maxes+=("$max")
done
printf '   game-files window, s       %s\n' "$(printf '%s\n' "${window_times[@]}" | spread)"
printf '   corvane-identify --all, s  %s\n' "$(printf '%s\n' "${cli_times[@]}" | spread)"
printf '   ratio window / --all       %s   (goal: <= 1.15)\n' "$(printf '%s\n' "${window_ratios[@]}" | spread)"
printf '   timer late, median ms      %s   (goal: <= 20)\n' "$(printf '%s\n' "${timer_medians[@]}" | spread)"
printf '   timer late, max ms         %s   (goal: <= 100)\n' "$(printf '%s\n' "${timer_maxes[@]}" | spread)"

echo
echo "== 9. A collector's library in the game-files window against corvane-identify: 20,000 small WADs in 2,000 folders, in the page cache, $runs runs =="
python3 - "$tmp/library" "$root/tests/support" <<'PY'
import os, sys
sys.path.insert(0, sys.argv[2])
from wad_builder import wad, maps
for f in range(2000):
    folder = os.path.join(sys.argv[1], "folder%04d" % f)
    os.makedirs(folder)
    for i in range(10):
        with open(os.path.join(folder, "mod%02d.wad" % i), "wb") as out:
            out.write(wad(b"PWAD", maps(["MAP%02d" % (i + 1)]) + [("INFO", b"%d-%d" % (f, i))]))
PY
find "$tmp/library" -type f -exec cat {} + >/dev/null
window_times=() cli_times=() window_ratios=() timer_maxes=() rss_filled=() rss_closed=()
for ((run = 1; run <= runs; run++)); do
  t_cli=$(timed "$identify_bin" --list "$tmp/hashes.ini" "$tmp/library")
  [ "$(grep -c 'NOT VALID' "$tmp/out")" = 20000 ] || { echo "corvane-identify listed $(wc -l <"$tmp/out") lines" >&2; exit 1; }
  line=$(cd "$tmp" && xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bench/corvane_game_files_window" "$tmp/library" 1)
  read -r t_window rows max before filled closed < <(sed -n 's/^fill \([0-9.]*\) rows \([0-9]*\) timer_median_ms [0-9.]* timer_max_ms \([0-9.]*\) ticks [0-9]* rss_before_mib \([0-9.]*\) rss_filled_mib \([0-9.]*\) rss_closed_mib \([0-9.]*\)$/\1 \2 \3 \4 \5 \6/p' <<<"$line")
  [ "$rows" = 20000 ] || { echo "the window listed $rows files, not 20,000: $line" >&2; exit 1; }
  printf '   run %d: window %.3f s, corvane-identify %.3f s (ratio %.3f); main window timer late by max %s ms; memory MiB before %s, filled %s, closed %s\n' \
    "$run" "$t_window" "$t_cli" "$(divide "$t_window" "$t_cli")" "$max" "$before" "$filled" "$closed"
  window_times+=("$t_window") cli_times+=("$t_cli") window_ratios+=("$(divide "$t_window" "$t_cli")")
  timer_maxes+=("$max") rss_filled+=("$(divide "$filled" "$before")") rss_closed+=("$(divide "$closed" "$before")")
done
summary_line "game-files window, s" "${window_times[@]}"
summary_line "corvane-identify, s" "${cli_times[@]}"
summary_line "ratio window / identify" "${window_ratios[@]}"
summary_line "timer late, max ms (goal: <= 100)" "${timer_maxes[@]}"
summary_line "memory filled / before" "${rss_filled[@]}"
summary_line "memory closed / before (goal: ~1)" "${rss_closed[@]}"

echo
depth=${DEPTH:-6000}
echo "== 10. A branch of $depth nested folders: corvane-identify against find and du, wall time and peak memory, $runs runs =="
# Made a folder at a time, relative to the last: the path is far past PATH_MAX.
python3 - "$tmp/deep" "$depth" <<'PY'
import os, sys
top, depth = sys.argv[1], int(sys.argv[2])
os.mkdir(top)
fd = os.open(top, os.O_RDONLY)
for _ in range(depth):
    os.mkdir("d", dir_fd=fd)
    deeper = os.open("d", os.O_RDONLY, dir_fd=fd)
    os.close(fd)
    fd = deeper
wad = os.open("bottom.wad", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd)
os.write(wad, b"PWAD" + bytes(8))
os.close(wad)
PY
# Runs the command (its output to $tmp/out); prints its wall time in seconds
# and its peak memory in KiB, as GNU time measures them (a small program of
# its own that starts the command: its peak is the command's).
measured() {
  /usr/bin/time -f '%e %M' -o "$tmp/measured" "$@" >"$tmp/out" 2>/dev/null || true
  tail -n 1 "$tmp/measured" # after "Command exited with non-zero status N"
}
deep_times=() find_times=() du_times=() time_ratios=() find_memory=() du_memory=()
for ((run = 1; run <= runs; run++)); do
  read -r t_deep m_deep < <(measured "$identify_bin" --list "$tmp/hashes.ini" "$tmp/deep")
  [ "$(wc -l <"$tmp/out")" = 1 ] || { echo "corvane-identify listed $(wc -l <"$tmp/out") files, not 1" >&2; exit 1; }
  read -r t_find m_find < <(measured find "$tmp/deep" -type f)
  read -r t_du m_du < <(measured du -s "$tmp/deep")
  printf '   run %d: corvane-identify %.3f s %d KiB, find %.3f s %d KiB, du %.3f s %d KiB; memory ratio to find %.2f, to du %.2f\n' \
    "$run" "$t_deep" "$m_deep" "$t_find" "$m_find" "$t_du" "$m_du" "$(divide "$m_deep" "$m_find")" "$(divide "$m_deep" "$m_du")"
  deep_times+=("$t_deep") find_times+=("$t_find") du_times+=("$t_du")
  time_ratios+=("$(divide "$t_deep" "$t_find")") find_memory+=("$(divide "$m_deep" "$m_find")")
  du_memory+=("$(divide "$m_deep" "$m_du")")
done
summary_line "corvane-identify, s" "${deep_times[@]}"
summary_line "find, s" "${find_times[@]}"
summary_line "du, s" "${du_times[@]}"
summary_line "time ratio to find" "${time_ratios[@]}"
summary_line "peak memory ratio to find" "${find_memory[@]}"
summary_line "peak memory ratio to du" "${du_memory[@]}"

#!/usr/bin/env bash
# Times Quillbay's engines against the tools developers would run instead, side by side on one
# generated tree. Every pair is first checked to give the same answer; a disagreement stops the run.
#
#   bench/run.sh [--scale F] [--tree DIR] [--runs N] [--smoke]
#
# --smoke: a tiny tree, the agreement checks only, no timing (CI keeps the harness working).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

scale=1.0
runs=10
smoke=0
tree=""
while [ $# -gt 0 ]; do
    case "$1" in
        --scale) scale=$2; shift 2 ;;
        --tree) tree=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --smoke) smoke=1; scale=0.01; shift ;;
        *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done
[ -n "$tree" ] || tree=${TMPDIR:-/tmp}/quillbay-bench-tree-$scale

scripts/setup.sh
bench/install-peers.sh
scripts/build.sh release >/dev/null
bin=$repo/build/release/bench
export QT_LOGGING_RULES='com.wrenfold.*=false'

if [ ! -f "$tree/.complete" ]; then
    rm -rf "$tree"
    "$bin/quillbay-treegen" "$tree" --scale "$scale" --seed 42
    touch "$tree/.complete"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

agree() { # name, expected file, actual file
    if ! cmp -s "$2" "$3"; then
        echo "DISAGREE: $1" >&2
        diff "$2" "$3" | head -20 >&2
        exit 1
    fi
    echo "agree: $1 ($(wc -l <"$2") lines)"
}

# --- Answers -------------------------------------------------------------------------------
# Sizing: allocated bytes of regular files, every hard link counted, links not followed.
find "$tree" -type f -printf '%b\n' | awk '{ s += $1 } END { printf "%.0f\n", s * 512 }' >"$work/size.expected"
"$bin/quillbay-bench" size "$tree" >"$work/size.ours"
agree "size (single walk) = find" "$work/size.expected" "$work/size.ours"
"$bin/quillbay-bench" parallel-size "$tree" >"$work/psize.ours"
agree "size (parallel) = find" "$work/size.expected" "$work/psize.ours"
# The parallel form measures each direct child with one walk: it is timed on the folder with
# many children, where that spreads the work.
wide=$tree/projects
find "$wide" -type f -printf '%b\n' | awk '{ s += $1 } END { printf "%.0f\n", s * 512 }' >"$work/wide.expected"
"$bin/quillbay-bench" parallel-size "$wide" >"$work/wide.ours"
agree "size of a folder with many children (parallel) = find" "$work/wide.expected" "$work/wide.ours"

# node_modules folders and large files: the same rule written for find by the engine itself.
# The tree's large files hold 8 to 40 MiB; the smoke tree's duplicate sets start at 1 MiB.
min=10485760
[ "$smoke" = 1 ] && min=1048576
eval "set -- $("$bin/quillbay-bench" find-rule-node-modules "$tree" "$min")"
find "$@" | sort >"$work/nm.expected"
"$bin/quillbay-bench" node-modules "$tree" | cut -f2 | sort >"$work/nm.ours"
agree "node_modules folders = find with the same rule" "$work/nm.expected" "$work/nm.ours"
eval "set -- $("$bin/quillbay-bench" find-rule-large-files "$tree" "$min")"
find "$@" | sort >"$work/lf.expected"
"$bin/quillbay-bench" large-files "$tree" "$min" | sort >"$work/lf.ours"
agree "large files and their sizes = find with the same rule" "$work/lf.expected" "$work/lf.ours"

# Duplicates: groups compared as sets of distinct files (hard links are one file).
canon() { "$bin/quillbay-bench" canonical-groups - ; }
rm -f "$work/cache.json"
"$bin/quillbay-bench" duplicates "$tree" "$work/cache.json" 2>"$work/dups.stderr" | canon >"$work/dups.ours"
jdupes -r -q -X size+=:1048576 "$tree" | canon >"$work/dups.jdupes"
rmlint -T df -L -o fdupes:stdout --size 1048576 "$tree" 2>/dev/null | canon >"$work/dups.rmlint"
fdupes -r -q -G 1048576 "$tree" | canon >"$work/dups.fdupes"
agree "duplicates = jdupes" "$work/dups.jdupes" "$work/dups.ours"
agree "duplicates = rmlint" "$work/dups.rmlint" "$work/dups.ours"
agree "duplicates = fdupes" "$work/dups.fdupes" "$work/dups.ours"

"$bin/quillbay-bench" disk "$tree" >"$work/disk.ours"
echo "disk analysis: $(wc -l <"$work/disk.ours") categories"

[ "$smoke" = 1 ] && { echo "smoke run: answers agree, no timing"; exit 0; }

# --- Timing --------------------------------------------------------------------------------
echo "cores: $(nproc); tree: $tree ($(find "$tree" -type f | wc -l) files)"
results=$work/results.txt
: >"$results"
compare() { # label, quillbay command, peer command...
    local label=$1 ours=$2
    shift 2
    local args=(-N --warmup 2 --runs "$runs" --export-csv "$work/h.csv" "$ours")
    for peer in "$@"; do args+=("$peer"); done
    hyperfine "${args[@]}" >/dev/null 2>&1
    # CSV columns: command,mean,stddev,median,user,system,min,max
    local ourmedian
    ourmedian=$(awk -F, 'NR == 2 { print $4 }' "$work/h.csv")
    awk -F, -v label="$label" -v ours="$ourmedian" 'NR > 2 {
        printf "| %s | %s | %.3f s | %.3f s | %.2fx |\n", label, $1, ours, $4, ours / $4 }' \
        "$work/h.csv" | tee -a "$results"
}
echo "| operation | peer | Quillbay median | peer median | ratio |"
compare "directory size, one walk" "$bin/quillbay-bench size $tree" "du -s -B1 $tree"
compare "directory size, parallel, $(find "$wide" -mindepth 1 -maxdepth 1 | wc -l) children" \
    "$bin/quillbay-bench parallel-size $wide" "du -s -B1 $wide" "gdu -n -s $wide"
# The scans measure what they find: node_modules folders by their allocated bytes (so find is
# also paired with du on each find), large files by their length (which find prints itself).
eval "set -- $("$bin/quillbay-bench" find-rule-node-modules "$tree" "$min")"
printf '%q ' find "$@" >"$work/find-nm.sh"
printf '%q ' find "$@" >"$work/find-nm-du.sh"
printf "| xargs -d '\\n' du -s -B1\n" >>"$work/find-nm-du.sh"
compare "node_modules scan" "$bin/quillbay-bench node-modules $tree" \
    "bash $work/find-nm.sh" "bash $work/find-nm-du.sh"
eval "set -- $("$bin/quillbay-bench" find-rule-large-files "$tree" "$min")"
printf '%q ' find "$@" >"$work/find-lf.sh"
compare "large-file scan" "$bin/quillbay-bench large-files $tree $min" "bash $work/find-lf.sh"
compare "duplicates, empty hash cache" \
    "bash -c 'rm -f $work/c.json; $bin/quillbay-bench duplicates $tree $work/c.json'" \
    "jdupes -r -q -X size+=:1048576 $tree" \
    "rmlint -T df -L -o fdupes:stdout --size 1048576 $tree" \
    "fdupes -r -q -G 1048576 $tree"
"$bin/quillbay-bench" duplicates "$tree" "$work/warm.json" >/dev/null 2>&1
# Inside the program both scans run in one process; the engine's own times, median of the runs.
for _ in $(seq "$runs"); do "$bin/quillbay-bench" duplicates-rescan "$tree" "$work/r.json"; done >"$work/rescan.txt"
sort -n -k2 "$work/rescan.txt" | awk -v n="$runs" 'NR == int((n + 1) / 2) {
    printf "| duplicates, warm rescan in one process | its own first scan | %.1f ms | %.1f ms | %.2fx |\n",
        $2, $1, $2 / $1 }' | tee -a "$results"
compare "duplicates, warm cache vs its own first scan (whole process)" \
    "$bin/quillbay-bench duplicates $tree $work/warm.json" \
    "bash -c 'rm -f $work/c.json; $bin/quillbay-bench duplicates $tree $work/c.json'"

# Peak memory of a first duplicate scan per candidate file: a tree of 100,000 sparse candidates
# against an empty folder, so the process's fixed cost is left out.
sparse=${TMPDIR:-/tmp}/quillbay-bench-sparse
if [ ! -f "$sparse/.complete" ]; then
    rm -rf "$sparse"
    "$bin/quillbay-treegen" "$sparse" --sparse 100000 >/dev/null
    touch "$sparse/.complete"
fi
peak_kb() { # folder
    rm -f "$work/m.json"
    /usr/bin/time -v "$bin/quillbay-bench" duplicates "$1" "$work/m.json" >/dev/null 2>"$work/time.txt"
    awk -F: '/Maximum resident/ { gsub(/ /, "", $2); print $2 }' "$work/time.txt"
}
mkdir -p "$work/empty"
base_kb=$(peak_kb "$work/empty")
full_kb=$(peak_kb "$sparse")
candidates=$(awk '/^candidates:/ { print $2 }' "$work/time.txt")
echo "duplicates peak memory: $(( (full_kb - base_kb) * 1024 / candidates )) bytes per candidate" \
    "($full_kb KiB for $candidates candidates, $base_kb KiB with none)" | tee -a "$results"

#!/usr/bin/env bash
# Times Quillbay's engines against the tools developers would run instead, side by side on the
# same trees: the generated developer home, /usr and a node_modules corpus installed from the npm
# registry. Every pair is first checked to give the same answer; a disagreement stops the run
# (with --keep-going it is reported, the pair is still timed, and the run ends non-zero).
#
#   bench/run.sh [--trees LIST] [--runs N] [--cold-runs N] [--scale F] [--tree DIR]
#                [--corpus DIR] [--out FILE] [--baseline DIR] [--keep-going] [--smoke]
#                [--operations LIST] [--git-projects]
#
# --trees: comma-separated, of generated, usr and npm (default: all three).
# --cold-runs: runs with the page cache dropped before each (default 3; 0 leaves them out). They
#   need root; elsewhere they are skipped with a message.
# --baseline: a folder holding an earlier build's quillbay-bench; each of its operations is timed
#   in the same run, right after the current build's, as one more peer ("Quillbay before").
# --operations: comma-separated, of size, node-modules, projects, large-files and duplicates (default:
#   all): what is timed. The answers are checked all the same, but for the duplicate groups, which
#   are checked only when the duplicates are timed.
# --git-projects: every project of the generated tree is a git repository (its sources committed,
#   its build output ignored; every eighth web project commits its dist, as a website may), in a
#   tree of its own.
# --smoke: the tiny generated tree only, the agreement checks only, no timing (CI keeps the harness
#   working). Like every run it first installs the peers that are missing (install-peers.sh), which
#   needs the package archive and root or sudo; with the peers present it needs neither.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

scale=1.0
runs=10
cold_runs=3
warmup=2
smoke=0
keep_going=0
tree=""
corpus=${TMPDIR:-/tmp}/quillbay-npm-corpus
trees=generated,usr,npm
out=""
baseline=""
operations=size,node-modules,projects,large-files,duplicates
git_projects=0
while [ $# -gt 0 ]; do
    case "$1" in
        --scale) scale=$2; shift 2 ;;
        --tree) tree=$2; shift 2 ;;
        --trees) trees=$2; shift 2 ;;
        --corpus) corpus=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --cold-runs) cold_runs=$2; shift 2 ;;
        --out) out=$2; shift 2 ;;
        --baseline) baseline=$(cd "$2" && pwd); shift 2 ;;
        --keep-going) keep_going=1; shift ;;
        --operations) operations=$2; shift 2 ;;
        --git-projects) git_projects=1; shift ;;
        --smoke) smoke=1; scale=0.01; trees=generated; shift ;;
        *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done
[ -n "$tree" ] || tree=${TMPDIR:-/tmp}/quillbay-bench-tree-$scale$([ "$git_projects" = 0 ] || echo -git)
wants() { [[ ",$operations," == *",$1,"* ]]; }
for name in ${trees//,/ }; do
    case "$name" in
        generated | usr | npm) ;;
        *) echo "unknown tree: $name (generated, usr or npm)" >&2; exit 2 ;;
    esac
done

scripts/setup.sh
bench/install-peers.sh
# Only the two benchmark programs: the machine may be shared with other builds.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j4 --target quillbay-bench quillbay-treegen >/dev/null
bin=$repo/build/release/bench
export QT_LOGGING_RULES='com.wrenfold.*=false'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
disagreements=$work/disagreements.txt
: >"$disagreements"

agree() { # name, expected file, actual file
    if ! cmp -s "$2" "$3"; then
        echo "DISAGREE: $1" >&2
        diff "$2" "$3" | head -20 >&2
        [ "$keep_going" = 1 ] || exit 1
        echo "$1" >>"$disagreements"
        return 0
    fi
    echo "agree: $1 ($(wc -l <"$2") lines)"
}

# Allocated bytes of the regular files, folders and links below a folder (the folder too), links
# not followed, and each file once however many names it has inside the tree, as the sizing counts
# it. A link's own blocks count: a target too long for the inode (a deep TMPDIR makes one) takes a
# block, which deleting the link frees.
find_size() {
    find "$1" \( -type f -o -type d -o -type l \) -printf '%D %i %b\n' \
        | awk '!seen[$1 " " $2]++ { s += $3 } END { printf "%.0f\n", s * 512 }'
}

# Makes every project folder a git repository, as most projects in a real home are: the build
# output is ignored, the rest committed; every eighth project with a dist commits it as well (a
# website that ships its build), so the project scan meets tracked folders too.
make_git_projects() { # projects folder
    local project n=0
    for project in "$1"/p*; do
        printf 'node_modules/\ntarget/\nbuild/\n' >"$project/.gitignore"
        if [ -d "$project/dist" ]; then
            [ $((n % 8)) = 0 ] || printf 'dist/\n' >>"$project/.gitignore"
            n=$((n + 1))
        fi
        git -C "$project" -c init.defaultBranch=main init -q
        git -C "$project" add .
        git -C "$project" -c user.name=bench -c user.email=bench@example.invalid \
            commit -q -m tree
    done
}

# --- The trees -----------------------------------------------------------------------------
# Sets root (the tree), wide (a folder with many children, or empty), min (the large-file minimum)
# dup_peers (1 when the duplicate peers are compared) and dup_filter (1 when the peers' groups are
# first narrowed to the files the scan's own walk admits: on trees nobody wrote for the benchmark,
# where folders the scan never enters hold duplicates too).
select_tree() {
    wide=""
    min=10485760
    dup_peers=1
    dup_filter=1
    case "$1" in
        generated)
            if [ ! -f "$tree/.complete" ]; then
                rm -rf "$tree"
                "$bin/quillbay-treegen" "$tree" --scale "$scale" --seed 42
                [ "$git_projects" = 0 ] || make_git_projects "$tree/projects"
                touch "$tree/.complete"
            fi
            root=$tree
            wide=$tree/projects
            # The generated tree keeps its duplicates where the scan looks: the peers must agree whole.
            dup_filter=0
            # The tree's large files hold 8 to 40 MiB; the smoke tree's duplicate sets start at 1 MiB.
            if [ "$smoke" = 1 ]; then min=1048576; fi
            ;;
        usr)
            root=/usr
            ;;
        npm)
            [ -f "$corpus/.complete" ] || bench/make-npm-corpus.sh "$corpus"
            root=$corpus
            # The duplicate scan never enters node_modules, which holds the whole corpus: there is
            # nothing to compare with peers that read it all.
            dup_peers=0
            ;;
    esac
}

# --- Answers -------------------------------------------------------------------------------
check_answers() { # tree name
    local name=$1
    echo "== answers on $name: $root"
    find_size "$root" >"$work/size.expected"
    "$bin/quillbay-bench" size "$root" >"$work/size.ours"
    agree "$name: size (single walk) = find" "$work/size.expected" "$work/size.ours"
    "$bin/quillbay-bench" parallel-size "$root" >"$work/psize.ours"
    agree "$name: size (parallel) = find" "$work/size.expected" "$work/psize.ours"
    if [ -n "$wide" ]; then
        find_size "$wide" >"$work/wide.expected"
        "$bin/quillbay-bench" parallel-size "$wide" >"$work/wide.ours"
        agree "$name: size of a folder with many children (parallel) = find" \
            "$work/wide.expected" "$work/wide.ours"
    fi

    # node_modules folders and large files: the same rule written for find by the engine itself.
    eval "set -- $("$bin/quillbay-bench" find-rule-node-modules "$root" "$min")"
    find "$@" | sort >"$work/nm.expected"
    "$bin/quillbay-bench" node-modules "$root" | cut -f2 | sort >"$work/nm.ours"
    agree "$name: node_modules folders = find with the same rule" "$work/nm.expected" "$work/nm.ours"
    eval "set -- $("$bin/quillbay-bench" find-rule-large-files "$root" "$min")"
    find "$@" | sort >"$work/lf.expected"
    "$bin/quillbay-bench" large-files "$root" "$min" | sort >"$work/lf.ours"
    agree "$name: large files and their sizes = find with the same rule" "$work/lf.expected" "$work/lf.ours"

    "$bin/quillbay-bench" projects "$root" >"$work/projects.ours"
    echo "project scan: $(wc -l <"$work/projects.ours") folders offered"

    # Duplicates: groups compared as sets of distinct files (hard links are one file).
    wants duplicates || return 0
    canon() {
        if [ "$dup_filter" = 1 ]; then
            "$bin/quillbay-bench" admitted-groups "$root" | "$bin/quillbay-bench" canonical-groups -
        else
            "$bin/quillbay-bench" canonical-groups -
        fi
    }
    rm -f "$work/cache.json"
    "$bin/quillbay-bench" duplicates "$root" "$work/cache.json" 2>"$work/dups.stderr" | canon >"$work/dups.ours"
    if [ "$dup_peers" = 1 ]; then
        jdupes -r -q -X size+=:1048576 "$root" | canon >"$work/dups.jdupes"
        rmlint -T df -L -o fdupes:stdout --size 1048576 "$root" 2>/dev/null | canon >"$work/dups.rmlint"
        fdupes -r -q -G 1048576 "$root" | canon >"$work/dups.fdupes"
        agree "$name: duplicates = jdupes" "$work/dups.jdupes" "$work/dups.ours"
        agree "$name: duplicates = rmlint" "$work/dups.rmlint" "$work/dups.ours"
        agree "$name: duplicates = fdupes" "$work/dups.fdupes" "$work/dups.ours"
    else
        echo "duplicates: $(wc -l <"$work/dups.ours") groups, not compared (the scan never enters node_modules)"
    fi

    if [ "$name" = generated ]; then
        "$bin/quillbay-bench" disk "$root" >"$work/disk.ours"
        echo "disk analysis: $(wc -l <"$work/disk.ours") categories"
    fi
}

# --- Timing --------------------------------------------------------------------------------
results=$work/results.txt
cold_ok=0
if [ "$cold_runs" -gt 0 ] && [ "$smoke" = 0 ]; then
    printf 'sync\necho 3 >/proc/sys/vm/drop_caches\n' >"$work/drop-caches.sh"
    if [ "$(id -u)" -eq 0 ] && bash "$work/drop-caches.sh" 2>/dev/null; then
        cold_ok=1
    else
        echo "cold runs skipped: dropping the page cache needs root and a writable /proc/sys/vm/drop_caches"
    fi
fi

peak_kb() { # command line (split like hyperfine -N does, through bash words)
    eval "set -- $1"
    /usr/bin/time -f '%M' -o "$work/time.txt" "$@" >/dev/null 2>&1 || true
    tail -1 "$work/time.txt"
}

# label, Quillbay command, peer commands... Times the commands warm, then cold when allowed, and
# measures each one's peak resident memory once (warm).
compare() {
    local label=$1
    shift
    if [ -n "$baseline" ]; then
        # The earlier build runs the same command line, timed with the others.
        set -- "$@" "${1//$bin\/quillbay-bench/$baseline/quillbay-bench}"
        peer_labels+=('Quillbay before')
    fi
    local cache n prepare
    local -a memory=()
    for command in "$@"; do memory+=("$(peak_kb "$command")"); done
    for cache in warm cold; do
        prepare=()
        n=$runs
        if [ "$cache" = cold ]; then
            [ "$cold_ok" = 1 ] || continue
            prepare=(--prepare "bash $work/drop-caches.sh")
            n=$cold_runs
        fi
        hyperfine -N --warmup "$([ "$cache" = cold ] && echo 1 || echo "$warmup")" --runs "$n" \
            "${prepare[@]}" --export-csv "$work/h.csv" "$@" >/dev/null 2>&1
        # CSV columns: command,mean,stddev,median,user,system,min,max; the first row is ours.
        local ours
        ours=$(awk -F, 'NR == 2 { print $4 }' "$work/h.csv")
        local i=0
        while IFS=, read -r _ _ _ median _; do
            i=$((i + 1))
            local peer_label=${peer_labels[$((i - 1))]}
            printf '| %s | %s | %s | %s | %.3f s | %.3f s | %.2fx | %.0f MiB | %.0f MiB |\n' \
                "$tree_name" "$cache" "$label" "$peer_label" "$ours" "$median" \
                "$(awk -v a="$ours" -v b="$median" 'BEGIN { printf "%.4f", a / b }')" \
                "$(awk -v k="${memory[0]}" 'BEGIN { print k / 1024 }')" \
                "$(awk -v k="${memory[$i]}" 'BEGIN { print k / 1024 }')"
        done < <(tail -n +3 "$work/h.csv") | tee -a "$results"
    done
}

# The peer labels are Markdown: their backquotes are meant literally.
# shellcheck disable=SC2016
time_tree() { # tree name
    tree_name=$1
    local files
    files=$(find "$root" -type f | wc -l)
    echo "== timing on $tree_name: $root ($files files; cores: $(nproc))"
    local q=$bin/quillbay-bench
    if wants size; then
    peer_labels=('`du -s -B1`')
    compare "size, one walk" "$q size $root" "du -s -B1 $root"
    # The disk's pace: every folder two levels down sized by its own `du`, 64 at once, so the
    # disk sees as many reads at once as it takes (`find` reads the two levels above them). Its
    # figures are not summed or compared: it is timed only.
    printf 'find %q -mindepth 2 -maxdepth 2 -type d -print0 | xargs -0 -r -P 64 -n 4 du -s -B1 >/dev/null\n' \
        "$root" >"$work/du-many.sh"
    peer_labels=('`du -s -B1`' '`gdu -n -s`' '64 `du` at once (the disk'"'"'s pace)')
    compare "size, parallel, tree root ($(find "$root" -mindepth 1 -maxdepth 1 | wc -l) children)" \
        "$q parallel-size $root" "du -s -B1 $root" "gdu -n -s $root" "bash $work/du-many.sh"
    if [ -n "$wide" ]; then
        compare "size, parallel, folder with $(find "$wide" -mindepth 1 -maxdepth 1 | wc -l) children" \
            "$q parallel-size $wide" "du -s -B1 $wide" "gdu -n -s $wide"
    fi
    fi
    # The scans measure what they find: node_modules folders by their allocated bytes (so find is
    # also paired with du on each find), large files by their length (which find prints itself).
    if wants node-modules; then
    eval "set -- $("$q" find-rule-node-modules "$root" "$min")"
    printf '%q ' find "$@" >"$work/find-nm.sh"
    printf '%q ' find "$@" >"$work/find-nm-du.sh"
    printf "| xargs -r -d '\\n' du -s -B1\n" >>"$work/find-nm-du.sh"
    peer_labels=('`find`, same rule, finding only' '`find`, same rule, plus `du -s` per find')
    compare "node_modules scan" "$q node-modules $root" "bash $work/find-nm.sh" "bash $work/find-nm-du.sh"
    fi
    # The project scan reads each project's marker files, which find cannot: its peer finds the
    # garbage names alone, so it is timed, not compared.
    if wants projects; then
    eval "set -- $("$q" find-rule-projects "$root")"
    printf '%q ' find "$@" >"$work/find-proj.sh"
    peer_labels=('`find`, garbage names only (timed, not compared)')
    compare "project scan" "$q projects $root" "bash $work/find-proj.sh"
    fi
    if wants large-files; then
    eval "set -- $("$q" find-rule-large-files "$root" "$min")"
    printf '%q ' find "$@" >"$work/find-lf.sh"
    # Plain find: no skipped folders or extensions and no pattern matching, only the size test.
    printf '%q ' find "$root" -type f -size "+$((min - 1))c" -printf '%s\t%p\n' >"$work/find-size.sh"
    peer_labels=('`find`, same rule, printing sizes' '`find -size`, no rule, printing sizes')
    compare "large-file scan ($((min / 1048576)) MiB)" "$q large-files $root $min" \
        "bash $work/find-lf.sh" "bash $work/find-size.sh"
    fi
    wants duplicates || return 0
    local first="bash -c 'rm -f $work/c.json; $q duplicates $root $work/c.json'"
    if [ "$dup_peers" = 1 ]; then
        peer_labels=('`jdupes -r`' '`rmlint -T df`' '`fdupes -r`')
        compare "duplicates, empty hash cache (1 MiB minimum)" "$first" \
            "jdupes -r -q -X size+=:1048576 $root" \
            "rmlint -T df -L -o fdupes:stdout --size 1048576 $root" \
            "fdupes -r -q -G 1048576 $root"
    fi
    "$q" duplicates "$root" "$work/warm.json" >/dev/null 2>&1
    peer_labels=('its own first scan')
    compare "duplicates, warm hash cache (whole process)" "$q duplicates $root $work/warm.json" "$first"
    # Inside the program both scans run in one process; the engine's own times, median of the runs.
    local program label
    for program in "$q" ${baseline:+"$baseline/quillbay-bench"}; do
        label="duplicates, rescan in one process (engine time)"
        [ "$program" = "$q" ] || label="$label, Quillbay before"
        for _ in $(seq "$runs"); do "$program" duplicates-rescan "$root" "$work/r.json"; done >"$work/rescan.txt"
        sort -n -k2 "$work/rescan.txt" | awk -v n="$runs" -v tree="$tree_name" -v label="$label" 'NR == int((n + 1) / 2) {
            printf "| %s | warm | %s | its own first scan | %.1f ms | %.1f ms | %.2fx | | |\n",
                tree, label, $2, $1, $2 / $1 }' | tee -a "$results"
    done
}

for name in ${trees//,/ }; do
    select_tree "$name"
    check_answers "$name"
done
if [ "$smoke" = 1 ]; then
    if [ -s "$disagreements" ]; then
        echo "smoke run: answers DISAGREE" >&2
        exit 1
    fi
    echo "smoke run: answers agree, no timing"
    exit 0
fi

{
    echo "| tree | cache | operation | peer | Quillbay median | peer median | ratio | Quillbay peak RSS | peer peak RSS |"
    echo "|---|---|---|---|---|---|---|---|---|"
} | tee "$results"
for name in ${trees//,/ }; do
    select_tree "$name"
    time_tree "$name"
done

if ! wants duplicates; then
    [ -z "$out" ] || cp "$results" "$out"
    [ ! -s "$disagreements" ] || exit 1
    exit 0
fi
# Peak memory of a first duplicate scan per candidate file: a tree of 100,000 sparse candidates
# against an empty folder, so the process's fixed cost is left out.
sparse=${TMPDIR:-/tmp}/quillbay-bench-sparse
if [ ! -f "$sparse/.complete" ]; then
    rm -rf "$sparse"
    "$bin/quillbay-treegen" "$sparse" --sparse 100000 >/dev/null
    touch "$sparse/.complete"
fi
dup_peak_kb() { # folder
    rm -f "$work/m.json"
    /usr/bin/time -v "$bin/quillbay-bench" duplicates "$1" "$work/m.json" >/dev/null 2>"$work/time.txt"
    awk -F: '/Maximum resident/ { gsub(/ /, "", $2); print $2 }' "$work/time.txt"
}
mkdir -p "$work/empty"
base_kb=$(dup_peak_kb "$work/empty")
full_kb=$(dup_peak_kb "$sparse")
candidates=$(awk '/^candidates:/ { print $2 }' "$work/time.txt")
echo "duplicates peak memory: $(( (full_kb - base_kb) * 1024 / candidates )) bytes per candidate" \
    "($full_kb KiB for $candidates candidates, $base_kb KiB with none)" | tee -a "$results"

[ -z "$out" ] || cp "$results" "$out"
if [ -s "$disagreements" ]; then
    echo "DISAGREEMENTS (timed all the same):" >&2
    sed 's/^/  /' "$disagreements" >&2
    exit 1
fi

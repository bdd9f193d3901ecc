#!/usr/bin/env bash
# Makes a git repository of FILES small tracked files (in folders of 100) at DIR, with
# node_modules ignored as projects ignore it, for `quillbay-bench folder-cleaning` (see README).
# Usage: bench/make-git-repository.sh DIR [FILES]   (default 100000)
set -euo pipefail
dir=$1
files=${2:-100000}
mkdir -p "$dir/src"
cd "$dir"
for ((i = 0; i < files; i++)); do
    folder=src/d$((i / 100))
    [[ $((i % 100)) -eq 0 ]] && mkdir -p "$folder"
    echo "$i" >"$folder/f$i.js"
done
printf 'node_modules/\n' >.gitignore
git -c init.defaultBranch=main init -q
git add -A
git -c user.name=bench -c user.email=bench@example.invalid commit -q -m files
echo "$dir: $(git ls-files | wc -l) tracked files"

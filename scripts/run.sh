#!/usr/bin/env bash
# Sets up, builds and opens the Quillbay window. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh release

exec build/release/src/app/quillbay "$@"

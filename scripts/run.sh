#!/usr/bin/env bash
# Sets up, builds and launches Quillbay.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh release

if [ -x build/release/src/app/quillbay ]; then
    exec build/release/src/app/quillbay "$@"
fi
echo "Built the Quillbay engines and their tests. The Quillbay window does not exist yet, so there is nothing to launch."

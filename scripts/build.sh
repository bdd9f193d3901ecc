#!/usr/bin/env bash
# Configures and builds one flavour of Quillbay: "release" (default), "asan" or "tsan"
# (ThreadSanitizer; scripts/test.sh does not run it, see CONTRIBUTING.md). Targets given after the
# flavour are built instead of everything.
# Usage: scripts/build.sh [release|asan|tsan] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."

flavour=${1:-release}
shift || true
case "$flavour" in
    release) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
    asan)    args=(-DCMAKE_BUILD_TYPE=Debug -DQB_SANITIZE=ON) ;;
    tsan)    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQB_SANITIZE_THREAD=ON) ;;
    *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac
# Library code stays free of warnings under the strict set: here a new one fails the build.
args+=(-DQB_WARNINGS_AS_ERRORS=ON)

cmake -S . -B "build/$flavour" -G Ninja "${args[@]}" >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "build/$flavour" -j "$(nproc)" "${targets[@]}"

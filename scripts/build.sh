#!/usr/bin/env bash
# Configures and builds one flavour of Quillbay: "release" (default) or "asan".
# Usage: scripts/build.sh [release|asan]
set -euo pipefail
cd "$(dirname "$0")/.."

flavour=${1:-release}
case "$flavour" in
    release) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
    asan)    args=(-DCMAKE_BUILD_TYPE=Debug -DQB_SANITIZE=ON) ;;
    *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac
# Library code stays free of warnings under the strict set: here a new one fails the build.
args+=(-DQB_WARNINGS_AS_ERRORS=ON)

cmake -S . -B "build/$flavour" -G Ninja "${args[@]}" >/dev/null
cmake --build "build/$flavour" -j "$(nproc)"

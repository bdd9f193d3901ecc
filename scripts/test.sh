#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite twice: a normal build, then an AddressSanitizer +
# UndefinedBehaviorSanitizer build. Exits non-zero on any failure or sanitizer report.
#
# A test that fails is run once more on its own. One that passes then is named at the end as
# flaky (the run still passes, so a slow moment on a shared machine does not block a landing);
# one that fails again fails the run. Either way its output is printed again at the very end,
# where a log cut to its last lines still shows it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

# Sanitizer findings abort the test process, which ctest then counts as a failure.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=\"$PWD/tests/lsan.supp\":print_suppressions=0}

status=0
report=$(mktemp)
trap 'rm -f "$report" "$report.list" "$report.log"' EXIT

# The output of one test, from a ctest log: test name, log file.
output_of() {
    awk -v name="$1" 'match($0, /^[0-9]+\/[0-9]+ Testing: /) && substr($0, RLENGTH + 1) == name { on = 1 }
                      on { print } on && index($0, "\"" name "\" end time:") == 1 { exit }' "$2" | tail -n 80
}

# Runs once more each test that failed: flavour, list of "number:name", the first run's log.
rerun_failed() {
    local flavour=$1 failed=$2 log=$3 number name
    while IFS=: read -r number name; do
        [ -n "$name" ] || continue
        if ctest --test-dir "build/$flavour" --timeout 300 -I "$number,$number" \
            >/dev/null 2>&1; then
            echo "FLAKY ($flavour, passed when run again): $name" >>"$report"
        else
            echo "FAILED ($flavour, failed twice): $name" >>"$report"
            status=1
        fi
        output_of "$name" "$log" >>"$report"
    done <"$failed"
}

for flavour in release asan; do
    echo "== $flavour build"
    scripts/build.sh "$flavour"
    echo "== $flavour tests"
    if ! ctest --test-dir "build/$flavour" --output-on-failure -j "$(nproc)" --timeout 300; then
        failed=build/$flavour/Testing/Temporary/LastTestsFailed.log
        if [ -s "$failed" ]; then
            cp "$failed" "$report.list"
            cp "build/$flavour/Testing/Temporary/LastTest.log" "$report.log"
            rerun_failed "$flavour" "$report.list" "$report.log"
            rm -f "$report.list" "$report.log"
        else
            echo "FAILED ($flavour): ctest itself failed" >>"$report"
            status=1
        fi
    fi
done

echo "== benchmark harness, smoke run on a tiny tree (answers only, no timing)"
bench/run.sh --smoke || status=1

if [ -s "$report" ]; then
    echo "== tests that failed on the first run"
    cat "$report"
fi
exit $status

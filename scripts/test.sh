#!/usr/bin/env bash
# Sets up, checks the formatting, then builds and runs the whole test suite twice: a normal build,
# then an AddressSanitizer + UndefinedBehaviorSanitizer build, both failing on a warning in src/.
# Exits non-zero on any failure, sanitizer report or file that clang-format would change.
#
# No test may depend on the machine being quiet, so a test that fails fails the run, even when it
# passes once run again on its own: that second run only tells "FLAKY" (a fault that shows now
# and then) from "FAILED" (every time). Either way its output is printed again at the very end,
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
trap 'rm -f "$report" "$report.list" "$report.log" "$report.format"' EXIT

echo "== formatting (.clang-format)"
if ! find src tests bench tools \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z \
    | xargs -0 clang-format --dry-run --Werror 2>"$report.format"; then
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' "$report.format" \
        | sort -u | sed 's/^/NOT FORMATTED (clang-format -i fixes it): /' >>"$report"
    grep -q "^NOT FORMATTED" "$report" || head -n 20 "$report.format" >>"$report"
    status=1
fi
rm -f "$report.format"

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
            echo "FLAKY ($flavour, failed, then passed when run again): $name" >>"$report"
        else
            echo "FAILED ($flavour, failed twice): $name" >>"$report"
        fi
        status=1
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
    echo "== what failed"
    cat "$report"
fi
exit $status

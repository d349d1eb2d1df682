#!/usr/bin/env bash
# Runs the unit tests and the concurrency stress test under clang's
# AddressSanitizer and UndefinedBehaviorSanitizer (build/asan), and the stress
# test under ThreadSanitizer (build/tsan). Any report fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${ZEM_BUILD_DIR:-$root/build}"

run() {
    local name="$1"
    shift
    echo "== $name"
    local start=$SECONDS
    "$@"
    echo "== $name: passed in $((SECONDS - start)) s"
}

started=$SECONDS

"$root/scripts/build/sanitized-build.sh" asan zem_tests zem_stress_tests
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run "asan+ubsan zem_tests" "$build/asan/tests/zem_tests" --gtest_brief=1
run "asan+ubsan zem_stress_tests" "$build/asan/tests/realtime/zem_stress_tests" --gtest_brief=1

"$root/scripts/build/sanitized-build.sh" tsan zem_stress_tests
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
run "tsan zem_stress_tests" "$build/tsan/tests/realtime/zem_stress_tests" --gtest_brief=1

echo "sanitizers: all passed in $((SECONDS - started)) s"

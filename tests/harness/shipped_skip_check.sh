#!/usr/bin/env bash
# Where the machine runs no 32-bit code, nothing 32-bit is installed, the shipped build's
# suites are skipped (not passed) with the reason, and make test ends saying so. The probe's
# "no" is forced with YZ_NO_32BIT=1.
#   shipped_skip_check.sh BUILD_DIR PROGRAM32 TEST
#     BUILD_DIR  the win32 tree; PROGRAM32 a 32-bit test program; TEST a suite of that tree
set -u
build_dir=$1 program=$(realpath "$2") suite=$3
source_dir=$(realpath "$(dirname "$0")/../..")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/yz-skip-check.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export YZ_NO_32BIT=1

# The probe says no and why.
if why=$("$source_dir/tools/runs_32bit.sh"); then fail "the probe said yes"; fi
[ -n "$why" ] || fail "the probe gave no reason"

# The set-up leaves Wine's 32-bit side alone.
"$source_dir/tools/install_deps.sh" --list >"$scratch/packages" || fail "install_deps.sh --list failed"
grep -q '^wine64$' "$scratch/packages" || fail "the package list lacks wine64"
grep -q '^wine32' "$scratch/packages" && fail "wine32 is on the list without 32-bit support"

# The harness runs nothing and makes no prefix: it says why and exits with 77.
out=$("$source_dir/tests/harness/wine_run.sh" --build-dir "$scratch/build" --bits 32 \
        -- "$program" 6.1 936 32 2>&1)
rc=$?
[ "$rc" = 77 ] || fail "wine_run.sh exited with $rc, not 77"
case "$out" in
  "wine_run.sh: skipped: "*"$why"*) ;;
  *) fail "wine_run.sh said: $out" ;;
esac
[ ! -e "$scratch/build/wine" ] || fail "wine_run.sh made a prefix folder"

# The suite is registered to be skipped on that line, and CTest does skip it: a test of
# the same command and the registered expression, in a scratch CTest folder.
json=$(ctest --test-dir "$build_dir" -R "^$suite\$" --show-only=json-v1)
regex=$(printf '%s\n' "$json" | grep -A3 '"SKIP_REGULAR_EXPRESSION"' | grep -o '"wine_run[^"]*"' | tr -d '"')
[ -n "$regex" ] || fail "$suite has no SKIP_REGULAR_EXPRESSION"
mkdir -p "$scratch/ctest"
cat >"$scratch/ctest/CTestTestfile.cmake" <<CTEST
add_test(skipped_suite "$source_dir/tests/harness/wine_run.sh" --build-dir "$scratch/build" --bits 32 -- "$program" 6.1 936 32)
set_tests_properties(skipped_suite PROPERTIES SKIP_REGULAR_EXPRESSION "$regex")
CTEST
ctest_out=$(ctest --test-dir "$scratch/ctest" 2>&1)
printf '%s\n' "$ctest_out" | grep -q 'skipped_suite .*Skipped' || fail "CTest did not report it skipped: $ctest_out"
printf '%s\n' "$ctest_out" | grep -q '0 tests failed' || fail "CTest counted it failed: $ctest_out"

# make test's last line.
note=$("$source_dir/tools/shipped_build_note.sh")
[ "$(printf '%s\n' "$note" | wc -l)" = 1 ] || fail "the note is not one line: $note"
case "$note" in
  "The shipped 32-bit setup.exe (build/win32/bin/setup.exe) was not run: $why.") ;;
  *) fail "the note says: $note" ;;
esac

[ "$failures" = 0 ] && echo "skip path: all checks passed"
exit $((failures > 0))

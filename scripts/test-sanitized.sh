#!/usr/bin/env bash
# Builds the plain C++ core (models, services) with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs its tests: corrupt files invite
# undefined behaviour, and these tests are fast. Then one Qt test the same
# way, in the private headless desktop: every window opened and closed
# with Qt's accessibility bridge on, where an interface outliving its
# widget is memory used after it was freed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${PIMBLE_SANITIZE_BUILD_DIR:-$here/build-sanitize}
qt_build=${PIMBLE_SANITIZE_QT_BUILD_DIR:-$here/build-sanitize-qt}
jobs=$(nproc)
cmake -S "$here" -B "$build" -DPIMBLE_CORE_ONLY=ON -DPIMBLE_SANITIZE=ON -DPIMBLE_WERROR=ON \
  -DPIMBLE_BUILD_TESTS=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs" "$@"

cmake -S "$here" -B "$qt_build" -DPIMBLE_CORE_ONLY=OFF -DPIMBLE_SANITIZE=ON -DPIMBLE_WERROR=ON \
  -DPIMBLE_BUILD_TESTS=ON -DPIMBLE_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$qt_build" -j "$jobs" --target lifetimes_tests
# Qt, fontconfig and D-Bus keep what they allocate until the process ends:
# leaks are the core's to find.
"$here/tests/desktop-env.sh" env ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 "$qt_build/tests/lifetimes_tests"

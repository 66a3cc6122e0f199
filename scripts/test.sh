#!/usr/bin/env bash
# Install what is missing, build, and run every test: the normal build first, then the
# AddressSanitizer + UndefinedBehaviorSanitizer build (skip it with GRINDL_SKIP_SANITIZE=1), the
# concurrency test under ThreadSanitizer (GRINDL_SKIP_TSAN=1 skips it) and each fuzzer for
# GRINDL_FUZZ_SECONDS (default 20; GRINDL_SKIP_FUZZ=1 skips them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

# The same tree as scripts/main.sh's, now with the tests and the benchmarks.
"$root/scripts/build.sh" "$root/build" -DGRINDL_BUILD_TESTS=ON -DGRINDL_BUILD_BENCHMARKS=ON
(cd "$root/build" && ctest --output-on-failure --parallel "$jobs")

if [[ "${GRINDL_SKIP_SANITIZE:-0}" != 1 ]]; then
  "$root/scripts/build.sh" "$root/build-asan" -DGRINDL_SANITIZE=ON -DGRINDL_BUILD_BENCHMARKS=OFF \
    -DCMAKE_BUILD_TYPE=Debug
  (cd "$root/build-asan" && ctest --output-on-failure --parallel "$jobs")
fi

if [[ "${GRINDL_SKIP_TSAN:-0}" != 1 ]]; then
  # Only the concurrency test: host, editor and audio threads on one instance.
  launcher=()
  if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1  # shared with other checkouts, as in build.sh
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$root" -B "$root/build-tsan" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread \
    -DGRINDL_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build "$root/build-tsan" --parallel "$jobs" --target concurrency_tests
  TSAN_OPTIONS="halt_on_error=1" "$root/build-tsan/tests/concurrency/concurrency_tests"
fi

if [[ "${GRINDL_SKIP_FUZZ:-0}" != 1 ]]; then
  "$root/scripts/fuzz.sh" "${GRINDL_FUZZ_SECONDS:-20}"
fi

if [[ "${GRINDL_SKIP_WINDOWS:-0}" != 1 ]]; then
  # The Windows form, cross-built with MinGW-w64 and tested under Wine (its own prefix inside the
  # build folder), compared byte for byte with the Linux build above. GRINDL_SKIP_WINDOWS=1 skips it.
  "$root/scripts/build-windows.sh" "$root/build-windows" -DGRINDL_LINUX_BUILD="$root/build"
  (cd "$root/build-windows" && ctest --output-on-failure --parallel "$jobs")
fi

#!/usr/bin/env bash
# Install what is missing, build, and run every test: the normal build first, then the
# AddressSanitizer + UndefinedBehaviorSanitizer build (skip it with GRINDL_SKIP_SANITIZE=1).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

"$root/scripts/build.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure --parallel "$jobs")

if [[ "${GRINDL_SKIP_SANITIZE:-0}" != 1 ]]; then
  "$root/scripts/build.sh" "$root/build-asan" -DGRINDL_SANITIZE=ON -DGRINDL_BUILD_BENCHMARKS=OFF \
    -DCMAKE_BUILD_TYPE=Debug
  (cd "$root/build-asan" && ctest --output-on-failure --parallel "$jobs")
fi

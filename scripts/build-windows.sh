#!/usr/bin/env bash
# Cross-builds the Windows x64 form (Grindl.dll, grindl.exe and their tests) with MinGW-w64 into
# its own build folder; the Linux build trees are not touched.
# Usage: scripts/build-windows.sh [BUILD_DIR [extra cmake options...]]   (default: build-windows)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-windows}
shift || true

"$root/scripts/install-deps.sh"

launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

cmake -S "$root" -B "$build" -G Ninja -DGRINDL_WERROR=ON -DGRINDL_BUILD_BENCHMARKS=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/MinGW-w64-x86_64.cmake" "${launcher[@]}" "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"

#!/usr/bin/env bash
# Installs missing packages, then configures and builds one build tree.
# Usage: scripts/build.sh [BUILD_DIR [extra cmake options...]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true

"$root/scripts/install-deps.sh"

# ccache with paths taken relative to the checkout, so that build trees of several checkouts
# (and the normal and sanitizer trees of one) share compiled objects.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

cmake -S "$root" -B "$build" -G Ninja -DGRINDL_WERROR=ON "${launcher[@]}" "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"

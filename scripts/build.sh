#!/usr/bin/env bash
# Installs missing packages, then configures and builds one build tree.
# Usage: scripts/build.sh [BUILD_DIR [extra cmake options...]]
# GRINDL_DEPS names the packages to install (scripts/install-deps.sh: main, package or all, the
# default); GRINDL_TARGETS, when set, the targets to build instead of all of them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true

"$root/scripts/install-deps.sh" "${GRINDL_DEPS:-all}"

# ccache with paths taken relative to the checkout, so that build trees of several checkouts
# (and the normal and sanitizer trees of one) share compiled objects.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

targets=()
for target in ${GRINDL_TARGETS:-}; do targets+=(--target "$target"); done
cmake -S "$root" -B "$build" -G Ninja -DGRINDL_WERROR=ON "${launcher[@]}" "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"

#!/usr/bin/env bash
# Installs missing packages, then configures and builds one build tree.
# Usage: scripts/build.sh [BUILD_DIR [extra cmake options...]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DGRINDL_WERROR=ON "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"

#!/usr/bin/env bash
# The main job: install what is missing, build what it needs (the grindl tool, the plug-in module
# and the LV2 bundle; not the tests, which scripts/test.sh builds), and render the demo riff
# through every model (grindl demo [DIR], default demo/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
GRINDL_DEPS=main GRINDL_TARGETS="grindl Grindl grindl_lv2_bundle" \
  "$root/scripts/build.sh" "$root/build" -DGRINDL_BUILD_TESTS=OFF -DGRINDL_BUILD_BENCHMARKS=OFF
exec "$root/build/cli/grindl" demo "$@"

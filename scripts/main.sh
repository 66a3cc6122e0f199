#!/usr/bin/env bash
# The main job: install what is missing, build, and run grindl.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" "$root/build"
exec "$root/build/cli/grindl" info "$@"

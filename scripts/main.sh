#!/usr/bin/env bash
# The main job: install what is missing, build, and render the demo riff through every model
# (grindl demo [DIR], default demo/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" "$root/build"
exec "$root/build/cli/grindl" demo "$@"

#!/usr/bin/env bash
# Runs a Windows program under Wine in the Wine prefix of one build folder, quietly.
# Usage: wine-run.sh PREFIX_DIR PROGRAM [ARGS...]
# The prefix is created on first use (under a lock, since tests run side by side).
set -euo pipefail
prefix=$1
shift
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
mkdir -p "$(dirname "$prefix")"
(
  flock 9
  if [[ ! -f "$prefix/system.reg" ]]; then
    "$wine" wineboot --init >/dev/null 2>&1
    # wineboot returns before the prefix is written out; the server writes it when it ends.
    "$wineserver" --wait
  fi
) 9>"$prefix.lock"
# A server that outlives each program by a few seconds: starting Wine's services anew for every
# program run costs seconds each time.
"$wineserver" -p15 >/dev/null 2>&1 || true
exec "$wine" "$@"

#!/usr/bin/env bash
# Builds the Debian package in one command: a Release build for /usr in build-release (no tests,
# no benchmarks, warnings not fatal, Debian's hardening flags), packed by CPack into
# build-release/grindl_<version>-<revision>_<arch>.deb. Install it with
#   sudo apt-get install ./build-release/grindl_*.deb
# Usage: scripts/package.sh [BUILD_DIR [extra cmake options...]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-release}
shift || true

"$root/scripts/install-deps.sh" package

# Debian's compiler and linker flags with every hardening feature (stack protector, fortified
# functions, read-only relocations, immediate binding). CMake reads them on first configure.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
export CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
export LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DGRINDL_LV2_DIR=lib/lv2 -DGRINDL_VST3_DIR=lib/vst3 -DGRINDL_BUILD_TESTS=OFF -DGRINDL_BUILD_BENCHMARKS=OFF \
  -DGRINDL_WERROR=OFF "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
(cd "$build" && cpack -G DEB)
ls "$build"/grindl_*.deb

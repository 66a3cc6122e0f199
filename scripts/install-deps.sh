#!/usr/bin/env bash
# Installs the Debian packages that Grindl needs, by what is to be done:
#   main     building the tool, the plug-in module and the LV2 bundle (scripts/main.sh)
#   package  that, and packing the Debian package (scripts/package.sh)
#   all      everything, for the test suite (Windows build under Wine included), the benchmarks
#            and the fuzzers (the default)
# Idempotent: when everything is present it prints nothing and touches nothing.
# Usage: scripts/install-deps.sh [main|package|all]
set -euo pipefail

main=(
  build-essential cmake ninja-build pkg-config git ccache
  libcli11-dev libsndfile1-dev libcairo2-dev libfreetype-dev libx11-dev
  libjack-jackd2-dev lv2-dev dpf-source
  python3 help2man gzip fonts-roboto-unhinted
)
package=(dpkg-dev file)
tests=(
  libgtest-dev libgmock-dev libbenchmark-dev
  python3-sympy python3-mpmath python3-numpy python3-scipy
  xvfb xdotool x11-xserver-utils
  jackd2
  lintian desktop-file-utils man-db lilv-utils
  clang-14 libclang-rt-14-dev libfuzzer-14-dev
  liblilv-dev sordi lv2file jalv
  qtractor
  ardour
  gstreamer1.0-tools gstreamer1.0-plugins-bad
  procps
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64
  # Other drive pedals for the side-by-side benchmark (benchmarks/lv2_side_by_side.cpp).
  guitarix-lv2 calf-plugins zam-plugins
)

case "${1:-all}" in
  main) packages=("${main[@]}") ;;
  package) packages=("${main[@]}" "${package[@]}") ;;
  all) packages=("${main[@]}" "${package[@]}" "${tests[@]}") ;;
  *) echo "usage: $0 [main|package|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  if command -v sudo >/dev/null 2>&1; then
    exec sudo "$0" "$@"
  fi
  echo "install-deps: missing packages (${missing[*]}); run as root or install sudo" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

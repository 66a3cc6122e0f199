#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Grindl need.
# Idempotent: when everything is present it prints nothing and touches nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  libsndfile1-dev libcairo2-dev libfreetype-dev libx11-dev
  python3 python3-sympy fonts-roboto-unhinted
  python3-mpmath python3-numpy python3-scipy
  xvfb xdotool x11-xserver-utils
  jackd2 libjack-jackd2-dev
  help2man gzip dpkg-dev file lintian desktop-file-utils man-db lilv-utils
  clang-14 libclang-rt-14-dev libfuzzer-14-dev
  lv2-dev liblilv-dev sordi lv2file jalv
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64
)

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

#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer) in
# build-fuzz and runs each for SECONDS (default 20), starting from the committed corpus in
# fuzz/corpus/<name>. New inputs go to build-fuzz/corpus/<name>, never into the repository.
# Usage: scripts/fuzz.sh [SECONDS]     e.g. scripts/fuzz.sh 3600 for an hour per target
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
build="$root/build-fuzz"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1  # shared with other checkouts, as in build.sh
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DGRINDL_BUILD_FUZZERS=ON -DGRINDL_BUILD_TESTS=OFF -DGRINDL_BUILD_BENCHMARKS=OFF \
  -DGRINDL_WERROR=OFF >/dev/null
targets=(chunk_reader settings_file param_text wav_header)
corpora=(chunk settings param_text wav_header)
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]/#/fuzz_}" >"$build/build.log" 2>&1 ||
  { tail -40 "$build/build.log" >&2; exit 1; }

for i in "${!targets[@]}"; do
  name=${targets[$i]}
  work="$build/corpus/${corpora[$i]}"
  mkdir -p "$work"
  echo "fuzz: $name for ${seconds}s" >&2
  (cd "$build" && "./fuzz/fuzz_$name" -max_total_time="$seconds" -print_final_stats=0 \
    -artifact_prefix="$build/crash-$name-" "$work" "$root/fuzz/corpus/${corpora[$i]}" \
    2>"$build/fuzz-$name.log") || { tail -40 "$build/fuzz-$name.log" >&2; exit 1; }
done

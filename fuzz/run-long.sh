#!/usr/bin/env bash
# A long fuzz run of StrToInt on demand.
#
#   fuzz/run-long.sh SECONDS [BUILD_DIR]
#
# Builds the fuzzer in BUILD_DIR (default build/linux, configured if needed)
# and runs it for SECONDS on BUILD_DIR/fuzz/fuzz-long/corpus, which starts as
# a copy of fuzz/corpus and keeps growing between runs. Crash inputs land in
# BUILD_DIR/fuzz/fuzz-long/artifacts/.
set -euo pipefail

if [[ $# -lt 1 || ! $1 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SECONDS [BUILD_DIR]" >&2
  exit 2
fi
seconds=$1
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$root/build/linux}

if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DREDIV_WERROR=ON
fi
cmake --build "$build" --target fuzzers
cmake -DFUZZER="$build/fuzz/strtoint_fuzzer" -DCORPUS="$root/fuzz/corpus" \
      -DDICT="$root/fuzz/strtoint.dict" -DWORK="$build/fuzz/fuzz-long" \
      -DSECONDS="$seconds" -DFRESH=OFF -P "$root/fuzz/run_fuzzer.cmake"

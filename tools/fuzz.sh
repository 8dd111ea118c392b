#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ and runs each of them for a
# while on a copy of its seed corpus in fuzz/corpus/<target>/ (the corpus in
# the repository is never changed).
#
#   tools/fuzz.sh [SECONDS_PER_TARGET [TARGET...]]
#
# 30 seconds and every target by default. Exits non-zero when a target finds a
# fault; its log is printed and the input that shows it is kept as
# build-fuzz/findings/<target>-crash-... (run the target on that file alone to
# see it again).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=${1:-30}
# STOCKLANE_FUZZ_SEED fixes the fuzzer's choices (the test command's short
# runs take the same path each time); by default each run takes new ones.
seed=${STOCKLANE_FUZZ_SEED:+-seed=$STOCKLANE_FUZZ_SEED}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  for corpus in fuzz/corpus/*/; do
    targets+=("$(basename "$corpus")")
  done
fi

cmake -S . -B build-fuzz -G Ninja -DSTOCKLANE_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz --target stocklane_fuzzers -j"$(nproc)"

work=$(mktemp -d "${TMPDIR:-/tmp}/stocklane-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p build-fuzz/findings
export LC_ALL=C.UTF-8 LANG=C.UTF-8 STOCKLANE_HOME="$work/home"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$STOCKLANE_HOME"

status=0
for target in "${targets[@]}"; do
  cp -r "fuzz/corpus/$target" "$work/$target"
  log="$work/$target.log"
  if "build-fuzz/fuzz/$target" "$work/$target" -max_total_time="$seconds" -timeout=10 -max_len=4096 $seed \
       -artifact_prefix="$root/build-fuzz/findings/$target-" >"$log" 2>&1; then
    echo "fuzz: $target: $(grep -o 'Done [0-9]* runs' "$log" | tail -n 1 || true), no fault"
  else
    echo "fuzz: $target found a fault:" >&2
    tail -n 40 "$log" >&2
    status=1
  fi
done
exit "$status"

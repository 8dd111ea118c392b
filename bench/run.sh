#!/usr/bin/env bash
# Builds the generator and the benchmark in build/, generates the database of
# the size once (kept in bench/data/, made again when the template or the
# generator changed) and prints the result table.
#
#   bench/run.sh S|M|L|XL [stocklane-bench options, e.g. --runs 7 --save-runs 3]
set -euo pipefail
size=${1:-}
case "$size" in
S | M | L | XL) shift ;;
*)
  echo "usage: bench/run.sh S|M|L|XL [--runs N] [--save-runs N]" >&2
  exit 2
  ;;
esac
cd "$(dirname "$0")/.."

./tools/setup.sh
if [[ ! -f build/build.ninja ]]; then
  cmake -S . -B build -G Ninja ${STOCKLANE_CMAKE_ARGS:-} >/dev/null
fi
cmake --build build -j"$(nproc)" --target stocklane-gen stocklane-bench

mkdir -p bench/data
database="bench/data/stocklane-$size.db"
if [[ ! -f "$database" || build/bin/basestk.ddb -nt "$database" || build/bin/stocklane-gen -nt "$database" ]]; then
  start=$(date +%s)
  nice -n 10 build/bin/stocklane-gen "$size" "$database"
  echo "generation took $(($(date +%s) - start)) s"
fi
nice -n 10 build/bin/stocklane-bench "$database" "$@"

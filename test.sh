#!/usr/bin/env bash
# The test command: installs what is missing, builds in build/, runs every
# test headless, runs them all once more built with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-sanitize/), runs each fuzz target for a
# short while (tools/fuzz.sh, build-fuzz/), then builds the Debian package and
# inspects it. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

./tools/setup.sh
cmake -S . -B build -G Ninja ${STOCKLANE_CMAKE_ARGS:-}
cmake --build build -j"$(nproc)"

# The server tests run against a throw-away PostgreSQL cluster, stopped however
# the tests end. A cluster that cannot start fails the run.
stop_cluster() {
  if [[ -n "${STOCKLANE_PG_CLUSTER:-}" ]]; then
    "$root/tools/pg-cluster.sh" stop "$STOCKLANE_PG_CLUSTER" || true
    unset STOCKLANE_PG_CLUSTER
  fi
}
trap stop_cluster EXIT
cluster=$("$root/tools/pg-cluster.sh" start) || { echo "test.sh: the PostgreSQL test cluster did not start" >&2; exit 1; }
eval "$cluster"

(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)")

# The same tests built with the sanitizers: a memory fault, undefined
# behaviour or a leak of the program's own fails the run.
cmake -S . -B build-sanitize -G Ninja -DSTOCKLANE_SANITIZE=ON ${STOCKLANE_CMAKE_ARGS:-}
cmake --build build-sanitize -j"$(nproc)"
(cd build-sanitize && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)")
stop_cluster

# Every reader of outside text fuzzed for about 30 seconds.
STOCKLANE_FUZZ_SEED=1 ./tools/fuzz.sh 30
cd build

# The Debian package: built from what the tests just ran, then inspected.
rm -f stocklane_*.deb
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
../tools/check-deb.sh stocklane_*.deb

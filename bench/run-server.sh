#!/usr/bin/env bash
# The server benchmark: builds in build/, generates the database of the size
# once (as bench/run.sh does), starts a throw-away PostgreSQL cluster, copies
# the database onto it with stocklane-cli server-init and server-import, prints
# the result table and stops the cluster.
#
#   bench/run-server.sh S|M|L|XL [--runs N]
set -euo pipefail
size=${1:-}
case "$size" in
S | M | L | XL) shift ;;
*)
  echo "usage: bench/run-server.sh S|M|L|XL [--runs N]" >&2
  exit 2
  ;;
esac
cd "$(dirname "$0")/.."
root=$(pwd)

./tools/setup.sh
if [[ ! -f build/build.ninja ]]; then
  cmake -S . -B build -G Ninja ${STOCKLANE_CMAKE_ARGS:-} >/dev/null
fi
cmake --build build -j"$(nproc)" --target stocklane-gen stocklane-cli stocklane-bench-server

mkdir -p bench/data
database="bench/data/stocklane-$size.db"
if [[ ! -f "$database" || build/bin/basestk.ddb -nt "$database" || build/bin/stocklane-gen -nt "$database" ]]; then
  nice -n 10 build/bin/stocklane-gen "$size" "$database"
fi

stop_cluster() {
  [[ -n "${STOCKLANE_PG_CLUSTER:-}" ]] && "$root/tools/pg-cluster.sh" stop "$STOCKLANE_PG_CLUSTER"
}
trap stop_cluster EXIT
cluster=$("$root/tools/pg-cluster.sh" start)
eval "$cluster"
export PGPASSWORD="$STOCKLANE_PG_PASSWORD"
server=(--server "$STOCKLANE_PG_HOST" --database "$STOCKLANE_PG_DATABASE" --user "$STOCKLANE_PG_USER")

start=$(date +%s)
build/bin/stocklane-cli server-init "${server[@]}"
build/bin/stocklane-cli server-import "$database" "${server[@]}"
echo "server-init and server-import took $(($(date +%s) - start)) s"
psql -X -q -h "$STOCKLANE_PG_HOST" -U "$STOCKLANE_PG_USER" -d "$STOCKLANE_PG_DATABASE" \
  -c "SET client_min_messages = error" -c "VACUUM ANALYZE"
nice -n 10 build/bin/stocklane-bench-server "${server[@]}" "$@"

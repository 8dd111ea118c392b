#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the server tests.
#
#   eval "$(tools/pg-cluster.sh start)"   # prints the export lines the tests read
#   tools/pg-cluster.sh stop FOLDER       # stops the cluster and removes FOLDER
#
# The cluster lives in a fresh temporary folder and listens only on a unix
# socket inside it (no TCP). The server refuses to run as root, so under root it
# runs as an unprivileged user (STOCKLANE_PG_OS_USER, by default "nobody") that
# owns the folder. Clients log in with a password (scram-sha-256) as the role
# "stocklane", which may create databases: each test program makes its own.
# Messages go to standard error; a failure exits non-zero.
set -euo pipefail

die() {
  echo "pg-cluster: $*" >&2
  exit 1
}

bindir() {
  local dir
  dir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [[ -n "$dir" && -x "$dir/initdb" ]] || die "PostgreSQL server programs not found (apt-get install postgresql)"
  echo "$dir"
}

# Runs a command as the cluster's owner.
as_owner() {
  if [[ $(id -u) -eq 0 ]]; then
    runuser -u "$owner" -- "$@"
  else
    "$@"
  fi
}

start() {
  local bin folder password adminpw
  bin=$(bindir)
  owner=$(id -un)
  if [[ $(id -u) -eq 0 ]]; then
    owner=${STOCKLANE_PG_OS_USER:-nobody}
    id -u "$owner" >/dev/null 2>&1 || die "user '$owner' to run the server as does not exist"
  fi
  folder=$(mktemp -d "${TMPDIR:-/tmp}/stocklane-pg.XXXXXX")
  chmod 755 "$folder"
  mkdir "$folder/data" "$folder/socket"
  [[ $(id -u) -eq 0 ]] && chown "$owner" "$folder/data" "$folder/socket"
  chmod 700 "$folder/data"
  chmod 755 "$folder/socket"

  # Random passwords, handed to initdb and psql through files only the owner reads.
  password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
  adminpw=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
  local pwfile="$folder/socket/.adminpw"
  (umask 077 && printf '%s\n' "$adminpw" >"$pwfile")
  [[ $(id -u) -eq 0 ]] && chown "$owner" "$pwfile"

  if ! as_owner "$bin/initdb" -D "$folder/data" -U stocklane_admin --pwfile="$pwfile" \
    --auth-local=scram-sha-256 --auth-host=reject -E UTF8 --locale=C.UTF-8 >"$folder/initdb.log" 2>&1; then
    cat "$folder/initdb.log" >&2
    rm -rf "$folder"
    die "initdb failed"
  fi
  rm -f "$pwfile"
  if ! as_owner "$bin/pg_ctl" -D "$folder/data" -l "$folder/socket/server.log" -w -t 60 \
    -o "-c listen_addresses='' -c unix_socket_directories='$folder/socket' -c fsync=off" start >&2; then
    cat "$folder/socket/server.log" >&2 || true
    rm -rf "$folder"
    die "the server did not start"
  fi

  if ! PGPASSWORD="$adminpw" "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$folder/socket" -U stocklane_admin \
    -d postgres >&2 <<SQL; then
CREATE ROLE stocklane LOGIN CREATEDB PASSWORD '$password';
CREATE DATABASE stocklane OWNER stocklane;
SQL
    stop "$folder"
    die "creating the role and database failed"
  fi

  echo "export STOCKLANE_PG_CLUSTER='$folder'"
  echo "export STOCKLANE_PG_HOST='$folder/socket'"
  echo "export STOCKLANE_PG_DATABASE='stocklane'"
  echo "export STOCKLANE_PG_USER='stocklane'"
  echo "export STOCKLANE_PG_PASSWORD='$password'"
}

stop() {
  local folder=${1:-}
  [[ -n "$folder" && -d "$folder/data" ]] || die "no cluster folder given"
  local bin
  bin=$(bindir)
  owner=$(stat -c %U "$folder/data")
  as_owner "$bin/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$folder"
}

case "${1:-}" in
start) start ;;
stop) stop "${2:-}" ;;
*) die "usage: pg-cluster.sh start | stop FOLDER" ;;
esac

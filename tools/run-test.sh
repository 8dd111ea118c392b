#!/usr/bin/env bash
# Runs one test program in a fresh program folder and a fresh per-user config,
# removed afterwards.
set -u
home=$(mktemp -d "${TMPDIR:-/tmp}/stocklane-test.XXXXXX")
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/program" "$home/config"
export STOCKLANE_HOME="$home/program"
export XDG_CONFIG_HOME="$home/config"
"$@"

#!/usr/bin/env bash
# The start command: installs what is missing, builds, and starts Stocklane.
# The program folder is STOCKLANE_HOME, by default the build's output folder.
set -euo pipefail
cd "$(dirname "$0")"

./tools/setup.sh
cmake -S . -B build -G Ninja ${STOCKLANE_CMAKE_ARGS:-} >/dev/null
cmake --build build -j"$(nproc)" --target stocklane stocklane-cli

export STOCKLANE_HOME="${STOCKLANE_HOME:-$PWD/build/bin}"
mkdir -p "$STOCKLANE_HOME"
# The templates live beside the executable; a program folder elsewhere gets
# its own copies the first time.
for template in stocklan.ddb basestk.ddb; do
  if [[ ! -e "$STOCKLANE_HOME/$template" ]]; then
    cp "build/bin/$template" "$STOCKLANE_HOME/$template"
  fi
done
exec build/bin/stocklane "$@"

#!/usr/bin/env bash
# The start command: installs what is missing, builds, and starts Stocklane.
# The program folder is STOCKLANE_HOME, by default the build's output folder.
#
#   ./run.sh --demo   starts on a small sample stock in its own program folder,
#                     build/demo/, made by the data generator the first time.
set -euo pipefail
cd "$(dirname "$0")"

demo=0
if [[ "${1:-}" == "--demo" ]]; then
  demo=1
  shift
fi

./tools/setup.sh
cmake -S . -B build -G Ninja ${STOCKLANE_CMAKE_ARGS:-} >/dev/null
if [[ $demo == 1 ]]; then
  cmake --build build -j"$(nproc)" --target stocklane stocklane-cli stocklane-gen
  export STOCKLANE_HOME="$PWD/build/demo"
  mkdir -p "$STOCKLANE_HOME"
  if [[ ! -e "$STOCKLANE_HOME/stocklan.mdb" ]]; then
    # A year of movements up to today, so the open rents are current.
    build/bin/stocklane-gen demo "$STOCKLANE_HOME/stocklan.mdb" --end "$(date +%F)"
  fi
else
  cmake --build build -j"$(nproc)" --target stocklane stocklane-cli
fi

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

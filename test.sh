#!/usr/bin/env bash
# The test command: installs what is missing, builds in build/ and runs every
# test headless. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")"

./tools/setup.sh
cmake -S . -B build -G Ninja ${STOCKLANE_CMAKE_ARGS:-}
cmake --build build -j"$(nproc)"
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"

#!/usr/bin/env bash
# The test command: installs what is missing, builds in build/, runs every
# test headless, then builds the Debian package and inspects it. Exits non-zero
# when anything fails.
set -euo pipefail
cd "$(dirname "$0")"

./tools/setup.sh
cmake -S . -B build -G Ninja ${STOCKLANE_CMAKE_ARGS:-}
cmake --build build -j"$(nproc)"
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"

# The Debian package: built from what the tests just ran, then inspected.
rm -f stocklane_*.deb
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
../tools/check-deb.sh stocklane_*.deb

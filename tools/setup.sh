#!/usr/bin/env bash
# Installs the Debian packages Stocklane needs to build, test and run, only when
# one of them is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-image-formats-plugins libsqlite3-dev libzip-dev libjpeg62-turbo-dev libsodium-dev libzint-dev
  fonts-dejavu-core xvfb xauth openbox poppler-utils zbar-tools
  dpkg-dev file
  postgresql libpq-dev
  clang libclang-rt-dev  # libFuzzer and the sanitizers of the fuzz targets (tools/fuzz.sh)
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Korvex need.
# Only what is missing is installed; sudo is used when not running as root.
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config
  clang libclang-rt-14-dev hyperfine time
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-translations-l10n
  libgl-dev libxkbcommon-dev libx11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libarchive-dev libsodium-dev nlohmann-json3-dev
  neovim  # a real client for the language server test
  fonts-liberation2 fonts-wqy-microhei
  xvfb xauth
  shared-mime-info xdg-utils desktop-file-utils libglib2.0-bin
  appstream dpkg-dev file
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo)
fi

echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

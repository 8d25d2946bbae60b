#!/usr/bin/env bash
# Installs what building, running and testing Vesk need on Debian, when it is missing.
# As root it installs with apt-get; otherwise it prints the command to run and stops.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ clang libclang-rt-dev pkg-config
  qt6-base-dev libqscintilla2-qt6-dev libpcre2-dev libgl1-mesa-dev libx11-dev
  openjdk-17-jdk-headless openjdk-17-source halibut libcommons-lang3-java junit5
  xvfb xauth xterm xdotool imagemagick python3
  dpkg-dev desktop-file-utils shared-mime-info xdg-utils libfile-mimeinfo-perl libxml2-utils file
  poppler-utils fonts-dejavu-core fonts-dejavu-extra fonts-liberation
  openbox dbus-daemon at-spi2-core gir1.2-atspi-2.0 python3-gi
  ripgrep qt6ct
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Vesk needs these Debian packages. Install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"

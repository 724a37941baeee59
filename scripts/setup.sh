#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with, when any is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config lld
  qt6-base-dev qt6-base-dev-tools
  libxml2-dev libxml2-utils
  libopencv-dev libopencv-contrib-dev
  libtiff-dev
  libtesseract-dev libleptonica-dev tesseract-ocr tesseract-ocr-eng tesseract-ocr-osd
  libgtest-dev libgmock-dev libbenchmark-dev openssl
  strace
  clang libclang-rt-dev
  fonts-dejavu-core
  locales
  fonts-liberation2
  fonts-junicode fonts-symbola
  breeze-icon-theme libqt6svg6
  qt6-qpa-plugins xvfb openbox xdotool x11-utils imagemagick
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests prove that number text ignores the locale, under a comma-decimal one.
locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' || "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8

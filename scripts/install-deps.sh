#!/usr/bin/env bash
# Installs every Debian package that the build, the program and the tests need.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config python3
  # a virtual X server for the window on a machine without a display (screenshots, start-up tests)
  xvfb xauth x11-utils
  libpoppler-private-dev libpoppler-dev
  libtiff-dev libjpeg62-turbo-dev libpng-dev zlib1g-dev
  libopenjp2-7-dev libjbig-dev
  qt6-base-dev
  libgraphicsmagick1-dev
  libsodium-dev libidn-dev
  libgtest-dev
  # locale sources: the update-check test builds a comma-decimal locale with localedef
  locales
  # independent readers and fixture tools used by the tests and benchmarks
  qpdf libtiff-tools poppler-utils graphicsmagick ghostscript netpbm libopenjp2-tools jbigkit-bin libwmf-bin emf2svg file
  # the fuzz targets' compiler and libFuzzer
  clang-14 libclang-rt-14-dev
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
fi

#!/usr/bin/env bash
# Configures and builds. BUILD_DIR picks the folder; TESSALINE_SANITIZE=1 builds with ASan and UBSan.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
SAN="${TESSALINE_SANITIZE:-0}"
if [ "$SAN" = "1" ]; then
  BUILD_DIR="${BUILD_DIR:-$ROOT/build-sanitize}"
  SANOPT=ON
else
  BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
  SANOPT=OFF
fi
cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DTESSALINE_SANITIZE="$SANOPT" >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"

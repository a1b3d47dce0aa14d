#!/usr/bin/env bash
# Configures and builds: every target, or only the targets given as arguments.
# BUILD_DIR picks the folder; TESSALINE_SANITIZE=1 builds with ASan and UBSan.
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
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DTESSALINE_SANITIZE="$SANOPT" "${LAUNCHER[@]}" >/dev/null
TARGETS=()
if [ "$#" -gt 0 ]; then
  TARGETS=(--target "$@")
fi
cmake --build "$BUILD_DIR" -j "${TESSALINE_JOBS:-$(nproc)}" "${TARGETS[@]}"

#!/usr/bin/env bash
# Installs what is needed, builds, and starts the tool.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
bash "$ROOT/scripts/install-deps.sh"
bash "$ROOT/scripts/build.sh"
BIN="${BUILD_DIR:-$ROOT/build}/bin"
if [ -x "$BIN/tessaline" ]; then
  exec "$BIN/tessaline" "$@"
elif [ -x "$BIN/pdfconv" ]; then
  # The window is not built yet: the engine's test driver is what runs today.
  echo "The Tessaline window is not part of this build yet; the engine's test driver is:"
  echo "  $BIN/pdfconv [options] FILE.pdf"
  exec "$BIN/pdfconv" --help
else
  echo "Built. Neither the window nor the engine's test driver is part of this build yet."
fi

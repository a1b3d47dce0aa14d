#!/usr/bin/env bash
# Installs what is needed, builds what the program needs (no tests, no
# benchmarks) and starts the window. Arguments go to the program.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
bash "$ROOT/scripts/install-deps.sh"
bash "$ROOT/scripts/build.sh" tessaline-program
BIN="${BUILD_DIR:-$ROOT/build}/bin"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Built $BIN/tessaline, but there is no display to show its window on." >&2
  echo "On a machine without a desktop, start it on a virtual X server:" >&2
  echo "  xvfb-run -a bash scripts/start.sh" >&2
  exit 1
fi
exec "$BIN/tessaline" "$@"

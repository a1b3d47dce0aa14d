#!/usr/bin/env bash
# Draws the windows into PNG files in the folder given as argument, on a
# virtual X server: the main window on each of its four entries
# (main_1_file_list, main_2_hot_folder, main_3_preferences, main_4_help_about)
# and the other scenes of tests/screenshots/. Further arguments pick scenes by
# name.
set -euo pipefail
if [ "$#" -lt 1 ]; then
  echo "usage: $0 OUTPUT-FOLDER [SCENE...]" >&2
  exit 64
fi
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="$(mkdir -p "$1" && cd "$1" && pwd)"
shift
bash "$ROOT/scripts/install-deps.sh"
bash "$ROOT/scripts/build.sh" tess_screenshots tessaline-program
BIN="${BUILD_DIR:-$ROOT/build}/bin"
# A scratch home: the scenes must not read or write the user's settings.
SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT
HOME="$SCRATCH" XDG_CONFIG_HOME="$SCRATCH/config" XDG_RUNTIME_DIR="$SCRATCH" QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$BIN/tess_screenshots" "$OUT" "$@"

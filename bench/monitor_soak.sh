#!/usr/bin/env bash
# The monitor soak in its long form: COUNT copies (500 unless given) written
# into a watched folder while the monitor runs at an interval, through the
# real engine. Prints the counts; exits non-zero when a copy was lost,
# converted twice, replaced or left behind.
#   bash bench/monitor_soak.sh [COUNT]      (BUILD_DIR picks the build, default ./build)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
COUNT="${1:-500}"
cmake --build "$BUILD_DIR" --target test_app_monitor >/dev/null
TESS_SOAK_COUNT="$COUNT" "$BUILD_DIR/bin/test_app_monitor" --gtest_filter='MonitorSoak.*' --gtest_brief=1

#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under ASan and UBSan and runs each for a while.
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]     (default 60 s, every target)
# BUILD_DIR picks the build folder (default build-fuzz); FUZZ_JOBS runs that many
# targets at once. Crashes are written to <build>/fuzz-findings/<target>/; the grown
# corpora stay in <build>/fuzz-corpus/<target>/ for the next run.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build-fuzz}"
SECONDS_EACH="${1:-60}"
shift || true
TARGETS=("$@")
if [ "${#TARGETS[@]}" -eq 0 ]; then
  TARGETS=(ini_store page_range name_pattern page_image dib writers pdf)
fi

LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DTESSALINE_FUZZ=ON -DTESSALINE_TESTS=OFF "${LAUNCHER[@]}" >/dev/null
cmake --build "$BUILD_DIR" -j "${TESSALINE_JOBS:-$(nproc)}" --target tess_fuzzers

# Seeds: the fixture PDFs (less the one that hangs the renderer by design) and the
# corpus of real PDFs when it is there.
SEEDS="$BUILD_DIR/fuzz-seeds"
rm -rf "$SEEDS"
mkdir -p "$SEEDS/pdf" "$SEEDS/page_range" "$SEEDS/name_pattern" "$SEEDS/ini_store"
python3 "$ROOT/tests/fixtures/make_fixtures.py" "$SEEDS/fixtures" "$(command -v qpdf)" >/dev/null
find "$SEEDS/fixtures" -name '*.pdf' ! -name 'hang.pdf' -exec cp {} "$SEEDS/pdf/" \;
CORPUS="${TESSALINE_CORPUS_DIR:-$ROOT/../shared/corpus}"
if [ -d "$CORPUS" ]; then
  find "$CORPUS" -iname '*.pdf' -size -2M -exec cp {} "$SEEDS/pdf/" \; 2>/dev/null || true
fi
printf '1,3,5-7,-5,9-' >"$SEEDS/page_range/range"
printf '\0\0$F####_$U $Y-$M-$D $N $O $T $S $K $C $A $I' >"$SEEDS/name_pattern/tokens"
printf '\4type[Settings]\r\ntype=5\nlog = 1\n[Monitor]\nin=/x\n' >"$SEEDS/ini_store/settings"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TMPDIR="$BUILD_DIR/fuzz-tmp"
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"

run_one() {
  local target="$1"
  local corpus="$BUILD_DIR/fuzz-corpus/$target" findings="$BUILD_DIR/fuzz-findings/$target"
  mkdir -p "$corpus" "$findings"
  local seeds=()
  [ -d "$SEEDS/$target" ] && seeds=("$SEEDS/$target")
  echo "fuzz_$target: ${SECONDS_EACH}s"
  if ! "$BUILD_DIR/bin/fuzz_$target" -max_total_time="$SECONDS_EACH" -timeout=30 -rss_limit_mb=4096 \
      -max_len=$([ "$target" = pdf ] && echo 1048576 || echo 4096) \
      -artifact_prefix="$findings/" -print_final_stats=0 "$corpus" "${seeds[@]}" \
      >"$findings/log.txt" 2>&1; then
    echo "fuzz_$target FOUND A FAULT: see $findings/ (log.txt)"
    tail -40 "$findings/log.txt"
    return 1
  fi
}

failed=0
pids=()
for target in "${TARGETS[@]}"; do
  if [ "${FUZZ_JOBS:-1}" -gt 1 ]; then
    run_one "$target" & pids+=($!)
    if [ "${#pids[@]}" -ge "${FUZZ_JOBS}" ]; then
      wait "${pids[0]}" || failed=1
      pids=("${pids[@]:1}")
    fi
  else
    run_one "$target" || failed=1
  fi
done
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
exit "$failed"

#!/usr/bin/env bash
# Converts the same real PDFs at 300 dpi with pdfconv (rendering ahead on its default thread
# count, and on one thread with read-ahead off) and with the tools a user would pick instead
# (pdftoppm, pdftocairo, Ghostscript, mutool; one thread each), for bilevel G4 TIFF, grey and
# colour LZW TIFF, colour TIFF with automatic (JPEG) compression, PNG and JPEG. Prints pages
# per second, peak memory and the ratios to pdfconv, with poppler's render-only time of the
# same pages as the lower bound, and rewrites its own section of bench/README.md.
#
#   bash bench/peers.sh            (BUILD_DIR, CORPUS and DPI may be set in the environment)
#
# TOOLS="render pdfconv pdfconv1" measures only those tools (pdfconv's rows against render only,
# a few minutes instead of most of an hour) and prints the table without touching the README.
# PDFCONV and RENDER_ONLY may name programs already built (an earlier build, to compare two in
# one run); nothing is built then.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
CORPUS="${CORPUS:-$ROOT/../shared/corpus}"
DPI="${DPI:-300}"
README="$ROOT/bench/README.md"
# pdfconv's own thread count unless the run is told otherwise; "pdfconv1" sets 1.
unset TESSALINE_THREADS

# The peers are benchmark tools, not test dependencies: installed here when missing.
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
missing=()
for p in ghostscript mupdf-tools time poppler-utils; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

[ -d "$CORPUS" ] || { echo "corpus not found: $CORPUS" >&2; exit 1; }
if [ -n "${PDFCONV:-}" ] && [ -n "${RENDER_ONLY:-}" ]; then
  [ -x "$PDFCONV" ] && [ -x "$RENDER_ONLY" ] || { echo "not executable: $PDFCONV or $RENDER_ONLY" >&2; exit 1; }
else
  PDFCONV="$BUILD_DIR/bin/pdfconv"
  RENDER_ONLY="$BUILD_DIR/bin/bench_render_only"
  [ -f "$BUILD_DIR/build.ninja" ] || cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja >/dev/null
  if ! cmake --build "$BUILD_DIR" --target pdfconv bench_render_only >/dev/null; then
    [ -x "$PDFCONV" ] && [ -x "$RENDER_ONLY" ] || { echo "build failed" >&2; exit 1; }
    echo "warning: the build failed; measuring the programs already built" >&2
  fi
fi

LOAD="$(cut -d' ' -f1 /proc/loadavg)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/tess-bench-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

# Groups of documents with their page counts (from the corpus README). FILE:FIRST-LAST takes those
# pages only: page 95 of the 117-page text holds a Gouraud shading on which poppler alone spends
# about 20 s, which would hide every other difference; it is timed on its own below.
SLOW_PAGE=95
declare -A GROUP_DOCS=(
  [text]="text-geotopo-117p.pdf:1-94 text-geotopo-117p.pdf:96-117 text-multicolumn-3p.pdf"
  [scans]="scan-ccitt-g4-300dpi.pdf scan-jbig2-300dpi.pdf scan-gutenberg-jpeg-icc.pdf scan-mixed-6p.pdf"
  [large]="large-poster-25x50in-jpeg.pdf large-enormous-30in-9000px.pdf"
)
declare -A GROUP_PAGES=([text]=119 [scans]=9 [large]=2)
GROUPS_ORDER=(text scans large)
TYPES=(g4 greylzw rgblzw rgbauto png jpeg)
declare -A TYPE_LABEL=(
  [g4]="bilevel G4 TIFF" [greylzw]="256-grey LZW TIFF" [rgblzw]="24-bit LZW TIFF"
  [rgbauto]="24-bit TIFF, auto (JPEG YCbCr)" [png]="PNG" [jpeg]="JPEG"
)

# The command line of a tool for a type, or nothing when the tool cannot write that type.
# Output goes into $2; the PDF is $3; $5, when given, is the page range FIRST-LAST.
command_for() {
  local tool=$1 out=$2 pdf=$3 type=$4 range=${5:-}
  local first="" last="" pdfconv_pages="" poppler_pages="" gs_pages="" mutool_pages="" render_pages=""
  if [ -n "$range" ]; then
    first=${range%-*}; last=${range#*-}
    pdfconv_pages="--pages $range"; poppler_pages="-f $first -l $last"
    gs_pages="-dFirstPage=$first -dLastPage=$last"; mutool_pages="$range"; render_pages="$first $last"
  fi
  local gs=(gs -q -dSAFER -dBATCH -dNOPAUSE -dNumRenderingThreads=1 -r"$DPI" $gs_pages)
  local pdfconv="$PDFCONV --dpi $DPI --out $out $pdfconv_pages"
  case "$tool:$type" in
    pdfconv1:*)      echo "env TESSALINE_THREADS=1 $(command_for pdfconv "$out" "$pdf" "$type" "$range")" ;;
    pdfconv:g4)      echo "$pdfconv --format tif --depth 1 --compression 4 $pdf" ;;
    pdfconv:greylzw) echo "$pdfconv --format tif --depth 8 --gray --compression 1 $pdf" ;;
    pdfconv:rgblzw)  echo "$pdfconv --format tif --depth 24 --compression 1 $pdf" ;;
    pdfconv:rgbauto) echo "$pdfconv --format tif $pdf" ;;
    pdfconv:png)     echo "$pdfconv --format png $pdf" ;;
    pdfconv:jpeg)    echo "$pdfconv --format jpg $pdf" ;;
    pdftoppm:g4)      echo "pdftoppm -r $DPI $poppler_pages -mono -tiff -tiffcompression ccittfax4 $pdf $out/p" ;;
    pdftoppm:greylzw) echo "pdftoppm -r $DPI $poppler_pages -gray -tiff -tiffcompression lzw $pdf $out/p" ;;
    pdftoppm:rgblzw)  echo "pdftoppm -r $DPI $poppler_pages -tiff -tiffcompression lzw $pdf $out/p" ;;
    pdftoppm:rgbauto) echo "pdftoppm -r $DPI $poppler_pages -tiff -tiffcompression jpeg $pdf $out/p" ;;
    pdftoppm:png)     echo "pdftoppm -r $DPI $poppler_pages -png $pdf $out/p" ;;
    pdftoppm:jpeg)    echo "pdftoppm -r $DPI $poppler_pages -jpeg $pdf $out/p" ;;
    pdftocairo:png)   echo "pdftocairo -r $DPI $poppler_pages -png $pdf $out/p" ;;
    pdftocairo:jpeg)  echo "pdftocairo -r $DPI $poppler_pages -jpeg $pdf $out/p" ;;
    gs:g4)      echo "${gs[*]} -sDEVICE=tiffg4 -sOutputFile=$out/p%04d.tif $pdf" ;;
    gs:greylzw) echo "${gs[*]} -sDEVICE=tiffgray -sCompression=lzw -sOutputFile=$out/p%04d.tif $pdf" ;;
    gs:rgblzw)  echo "${gs[*]} -sDEVICE=tiff24nc -sCompression=lzw -sOutputFile=$out/p%04d.tif $pdf" ;;
    gs:png)     echo "${gs[*]} -sDEVICE=png16m -sOutputFile=$out/p%04d.png $pdf" ;;
    gs:jpeg)    echo "${gs[*]} -sDEVICE=jpeg -sOutputFile=$out/p%04d.jpg $pdf" ;;
    mutool:png) echo "mutool draw -q -r $DPI -o $out/p%d.png $pdf $mutool_pages" ;;
    render:*)   echo "$RENDER_ONLY $pdf $DPI $render_pages" ;;
    *) ;;
  esac
}

calc() { awk "BEGIN { printf \"%.2f\", $1 }"; }

# Runs one command under /usr/bin/time; sets ELAPSED (s), RSS (KB), BYTES (output) and STATUS.
measure() {
  local out=$1; shift
  rm -rf "$out"; mkdir -p "$out"
  STATUS=0
  /usr/bin/time -f "%e %M" -o "$WORK/time" "$@" >"$WORK/stdout" 2>"$WORK/stderr" || STATUS=$?
  read -r ELAPSED RSS < <(tail -n 1 "$WORK/time")
  BYTES=$(du -sb "$out" | cut -f1)
  rm -rf "$out"
}

declare -A T=() M=() B=() F=()  # seconds, peak KB, output bytes, failures per tool|type|group
ALL_TOOLS=(render pdfconv pdfconv1 pdftoppm pdftocairo gs mutool)
read -r -a TOOLS <<<"${TOOLS:-${ALL_TOOLS[*]}}"
PARTIAL=0
[ "${#TOOLS[@]}" -ne "${#ALL_TOOLS[@]}" ] && PARTIAL=1
for tool in "${TOOLS[@]}"; do
  [[ " ${ALL_TOOLS[*]} " == *" $tool "* ]] || { echo "unknown tool: $tool" >&2; exit 1; }
done
for tool in render pdfconv pdfconv1; do
  [[ " ${TOOLS[*]} " == *" $tool "* ]] || { echo "TOOLS must hold render, pdfconv and pdfconv1" >&2; exit 1; }
done
measured() { [[ " ${TOOLS[*]} " == *" $1 "* ]]; }
for type in "${TYPES[@]}"; do
  for tool in "${TOOLS[@]}"; do
    [ "$tool" = render ] && [ "$type" != g4 ] && continue  # one render-only figure per group
    [ -n "$(command_for "$tool" x x "$type")" ] || continue
    for group in "${GROUPS_ORDER[@]}"; do
      t=0; m=0; b=0; f=0
      for entry in ${GROUP_DOCS[$group]}; do
        doc=${entry%%:*}; range=""
        [ "$doc" != "$entry" ] && range=${entry#*:}
        # shellcheck disable=SC2046
        measure "$WORK/out" $(command_for "$tool" "$WORK/out" "$CORPUS/$doc" "$type" "$range")
        t=$(calc "$t + $ELAPSED"); b=$((b + BYTES))
        [ "$RSS" -gt "$m" ] && m=$RSS
        [ "$STATUS" -ne 0 ] && f=$((f + 1))
        [ "$group" = large ] && M["$tool|$type|$doc"]=$RSS
      done
      T["$tool|$type|$group"]=$t; M["$tool|$type|$group"]=$m; B["$tool|$type|$group"]=$b
      F["$tool|$type|$group"]=$f
      printf '%-10s %-8s %-6s %8.2f s %8d KB %s\n' "$tool" "$type" "$group" "$t" "$m" \
        "$([ "$f" -gt 0 ] && echo "($f failed)")"
    done
  done
done

# The slow page alone, bilevel (and PNG for mutool, which writes no TIFF).
SLOW_LINE=""
for tool in render pdfconv pdfconv1 pdftoppm gs mutool; do
  measured "$tool" || continue
  type=g4; [ "$tool" = mutool ] && type=png
  # shellcheck disable=SC2046
  measure "$WORK/out" $(command_for "$tool" "$WORK/out" "$CORPUS/text-geotopo-117p.pdf" "$type" "$SLOW_PAGE-$SLOW_PAGE")
  name=$tool; [ "$tool" = render ] && name="render only"; [ "$tool" = pdfconv1 ] && name="pdfconv, 1 thread"
  SLOW_LINE+="${SLOW_LINE:+; }$name $ELAPSED s"
done

# Memory: the two large pages over the process's baseline with the file open.
declare -A BASE_RSS=() PIXELS=([large-poster-25x50in-jpeg.pdf]=$((7500 * 15000))
  [large-enormous-30in-9000px.pdf]=$((9000 * 9000)))
for doc in "${!PIXELS[@]}"; do
  measure "$WORK/out" "$PDFCONV" --page-count "$CORPUS/$doc"
  BASE_RSS[$doc]=$RSS
done

# Flat over a long run: 580 pages (the 117-page document without its slow page, five times)
# against its first 50, with read-ahead on.
measure "$WORK/out" "$PDFCONV" --dpi "$DPI" --out "$WORK/out" --format tif --depth 1 \
  --compression 4 --pages 1-50 "$CORPUS/text-geotopo-117p.pdf"
RSS_50=$RSS
measure "$WORK/out" "$PDFCONV" --dpi "$DPI" --out "$WORK/out" --format tif --depth 1 \
  --compression 4 --pages 1-94,96-117,1-94,96-117,1-94,96-117,1-94,96-117,1-94,96-117 "$CORPUS/text-geotopo-117p.pdf"
RSS_580=$RSS

# A page too large for memory: 35000 x 35000 pixels at 300 dpi.
HUGE="$CORPUS/large-hugemono-116in-35000px-ccitt.pdf"
measure "$WORK/out" "$PDFCONV" --dpi "$DPI" --out "$WORK/out" --format tif --depth 1 "$HUGE"
HUGE_PDFCONV="$(tr '\n' ' ' <"$WORK/stdout")exit $STATUS, ${ELAPSED} s"
HUGE_PDFTOPPM="not measured"; HUGE_SIZE=""
if measured pdftoppm; then
  measure "$WORK/out" pdftoppm -r "$DPI" -mono -tiff -tiffcompression ccittfax4 "$HUGE" "$WORK/out/p"
  HUGE_PDFTOPPM="exit $STATUS, ${ELAPSED} s"
  mkdir -p "$WORK/out"
  pdftoppm -r "$DPI" -mono -tiff -tiffcompression ccittfax4 "$HUGE" "$WORK/out/p" 2>/dev/null || true
  HUGE_SIZE="$(tiffinfo "$WORK"/out/p*.tif 2>/dev/null | grep -o 'Image Width: [0-9]* Image Length: [0-9]*' | head -n 1)"
  rm -rf "$WORK/out"
fi

# --- the table ---------------------------------------------------------------------------------
pps() { calc "${GROUP_PAGES[$2]} / $1"; }
ratio() { calc "$1 / $2"; }
mb() { echo $(( $1 / 1024 )); }          # from KB
mb_bytes() { calc "$1 / 1048576"; }

table() {
  echo "Measured $(date -u +%Y-%m-%d) on $(lscpu | sed -n 's/^Model name: *//p' | head -n 1)," \
       "$(nproc) cores, $(free -g | awk '/Mem:/{print $2}') GiB, load average $LOAD before the run;" \
       "$DPI dpi. pdfconv renders ahead on $THREADS threads (its default here); \"pdfconv, 1 thread\""
  echo "has read-ahead off; every peer runs on one thread."
  echo "Pages: text = text-geotopo-117p without page $SLOW_PAGE + text-multicolumn-3p (119 pages), scans = the four scan"
  echo "files (9 pages), large = the 25 x 50 inch poster and the 9000 x 9000 px page (2 pages)."
  echo "Cells: pages per second (time relative to poppler's render-only time; for peers also the"
  echo "time relative to pdfconv's with read-ahead, > 1 = slower than pdfconv), peak memory of"
  echo "the run."
  echo
  echo "| output | tool | text | scans | large | peak MB | output MB |"
  echo "|---|---|---|---|---|---|---|"
  local g cells
  cells=""
  for g in "${GROUPS_ORDER[@]}"; do
    cells+=" $(pps "${T[render|g4|$g]}" "$g") p/s |"
  done
  echo "| nothing written | poppler render only (BGR8) |$cells $(mb "${M[render|g4|large]}") | - |"
  local type tool
  for type in "${TYPES[@]}"; do
    for tool in pdfconv pdfconv1 pdftoppm pdftocairo gs mutool; do
      [ -n "${T[$tool|$type|text]:-}" ] || continue
      cells=""
      local peak=0 bytes=0
      for g in "${GROUPS_ORDER[@]}"; do
        local t=${T[$tool|$type|$g]}
        local cell
        cell="$(pps "$t" "$g") ($(ratio "$t" "${T[render|g4|$g]}") x"
        [ "$tool" != pdfconv ] && [ "$tool" != pdfconv1 ] && cell+=", $(ratio "$t" "${T[pdfconv|$type|$g]}") x pdfconv"
        cell+=")"
        [ "${F[$tool|$type|$g]}" -gt 0 ] && cell+=" ${F[$tool|$type|$g]} failed"
        cells+=" $cell |"
        [ "${M[$tool|$type|$g]}" -gt "$peak" ] && peak=${M[$tool|$type|$g]}
        bytes=$((bytes + ${B[$tool|$type|$g]}))
      done
      local name=$tool
      [ "$tool" = pdfconv1 ] && name="pdfconv, 1 thread"
      [ "$tool" = gs ] && name="gs $(command_for gs x x "$type" | grep -o 'DEVICE=[a-z0-9]*' | cut -d= -f2)"
      echo "| ${TYPE_LABEL[$type]} | $name |$cells $(mb "$peak") | $(mb_bytes "$bytes") |"
    done
  done
  echo
  [ "$PARTIAL" -eq 1 ] && echo "Peers not measured in this run (TOOLS=${TOOLS[*]})." && echo
  local ours=0 theirs=0
  measured pdftoppm && for g in "${GROUPS_ORDER[@]}"; do
    ours=$((ours + ${B[pdfconv|png|$g]})); theirs=$((theirs + ${B[pdftoppm|png|$g]}))
  done
  local why=""
  [ "$ours" -gt "$theirs" ] && why=", the cost of its faster zlib settings"
  measured pdftoppm && echo "PNG size: pdfconv $(mb_bytes "$ours") MB against pdftoppm's $(mb_bytes "$theirs") MB" \
       "($(awk "BEGIN { printf \"%+.2f\", 100 * $ours / $theirs - 100 }")%$why)."
  echo "pdftoppm -mono/-gray and gs tiffg4/tiffgray render in a 1-bit or grey mode, which is"
  echo "cheaper on large sparse pages; pdfconv always renders BGR 8-bit. gs's tifflzw device is"
  echo "bilevel, so the grey LZW row uses tiffgray with LZW."
  echo
  echo "pdfconv's peak memory over its baseline with the file open, in bytes per pixel of the page"
  echo "(read-ahead / 1 thread):"
  local type line doc
  for doc in large-poster-25x50in-jpeg.pdf large-enormous-30in-9000px.pdf; do
    line=""
    for type in "${TYPES[@]}"; do
      line+=" ${TYPE_LABEL[$type]} $(calc "(${M[pdfconv|$type|$doc]} - ${BASE_RSS[$doc]}) * 1024 / ${PIXELS[$doc]}")"
      line+=" / $(calc "(${M[pdfconv1|$type|$doc]} - ${BASE_RSS[$doc]}) * 1024 / ${PIXELS[$doc]}");"
    done
    echo "- ${doc%.pdf} ($(calc "${PIXELS[$doc]} / 1000000") million pixels, baseline $(mb "${BASE_RSS[$doc]}") MB):" \
         "poppler render only $(calc "(${M[render|g4|$doc]} - ${BASE_RSS[$doc]}) * 1024 / ${PIXELS[$doc]}");${line}"
  done
  echo
  echo "Page $SLOW_PAGE of text-geotopo-117p alone (G4; mutool PNG): ${SLOW_LINE}."
  echo
  echo "Long run, G4 with read-ahead: peak $(mb "$RSS_50") MB over 50 pages, $(mb "$RSS_580") MB over 580 pages."
  echo
  echo "Page too large for memory (large-hugemono-116in-35000px-ccitt.pdf, 35000 x 35000 px):"
  echo "pdfconv: ${HUGE_PDFCONV}; pdftoppm: ${HUGE_PDFTOPPM}, ${HUGE_SIZE:-no image}."
}

# pdfconv's default: the cores it may use but one, at most 8.
THREADS=$(( $(nproc) - 1 )); [ "$THREADS" -lt 1 ] && THREADS=1; [ "$THREADS" -gt 8 ] && THREADS=8
TABLE="$(table)"
echo
echo "$TABLE"

# A partial run leaves the README's table, which holds the peers, as it is.
[ "$PARTIAL" -eq 1 ] && exit 0

# Rewrite only our section of bench/README.md.
BEGIN="<!-- peers.sh: begin -->"
END="<!-- peers.sh: end -->"
[ -f "$README" ] || printf '# Benchmarks\n' >"$README"
if ! grep -qF "$BEGIN" "$README"; then
  printf '\n## pdfconv against peer tools\n\nRegenerate with `bash bench/peers.sh`.\n\n%s\n%s\n' \
    "$BEGIN" "$END" >>"$README"
fi
printf '%s\n' "$TABLE" >"$WORK/table"
awk -v begin="$BEGIN" -v end="$END" -v table="$WORK/table" '
  $0 == begin { print; while ((getline line < table) > 0) print line; skip = 1; next }
  $0 == end { skip = 0 }
  !skip { print }
' "$README" >"$WORK/readme" && cat "$WORK/readme" >"$README"
echo "Updated $README"

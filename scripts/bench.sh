#!/usr/bin/env bash
# Runs every benchmark and writes docs/benchmarks.md: the model and drawing
# benchmarks (Google Benchmark), and start-up of the real window against an
# empty Qt window, as whole processes, on the offscreen platform and on xcb
# under Xvfb. Installs missing Debian packages first.
# Usage: bench.sh [START_UP_RUNS]   (default 15)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
runs=${1:-15}

cmake --preset bench >/dev/null
cmake --build --preset bench
# The page, and the browser driver its benchmark uses.
ensure_packages "${WEB_PACKAGES[@]}" "${WEB_TEST_PACKAGES[@]}"
bash scripts/web.sh --no-serve >/dev/null
(cd web/tests && npm ci --no-audit --no-fund --loglevel=error)
bin=build/bench/bench
out=build/bench/results
mkdir -p "$out"

# Google Benchmark: medians of 5 repetitions, in microseconds.
gbench() {  # BINARY FILTER
  "$bin/$1" --benchmark_filter="$2" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null | grep '_median"' |
    awk -F, '{ gsub(/"/, "", $1); sub(/_median$/, "", $1); t = $3;
               if ($5 == "ns") t /= 1000; else if ($5 == "ms") t *= 1000;
               printf "%s %.3f\n", $1, t }'
}
gbench model_bench '.' >"$out/model.txt"
gbench draw_bench '.' >"$out/draw.txt"
# banyan-lab: a frame of the 64x64 network and its floor (µs), and the
# session's cycles per second as the window runs it.
gbench lab_bench 'Frame' >"$out/lab-frame.txt"
"$bin/lab_bench" --benchmark_filter=LabCycles --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
  grep -E '^(name|"BM_.*_median")' |
  awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) if ($i ~ /cycles_per_s/) col = i; next }
           { gsub(/"/, "", $1); sub(/_median$/, "", $1); printf "%s %.0f\n", $1, $col }' \
  >"$out/lab-cycles.txt"

# The network under load: element-cycles per second (the medians' counter),
# and the sweep's time on one thread and on all.
"$bin/load_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null | grep -E '^(name|"BM_.*_median")' |
  awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) if ($i ~ /element_cycles_per_s/) col = i; next }
           { gsub(/"/, "", $1); sub(/_median$/, "", $1); t = $3;
             if ($5 == "ns") t /= 1e9; else if ($5 == "us") t /= 1e6; else if ($5 == "ms") t /= 1e3;
             printf "%s %.3f %s\n", $1, t, (col && $col != "") ? $col : "-" }' >"$out/load.txt"
# Peak memory of one 2^20 x 2^20 network, on one thread: the fewest cycles a
# run of 20 stages takes (ten batches of 21), after no warm-up on the
# reference engine (a minute a cycle there) and after the default warm-up on
# the fast one, whose stamps widen during it.
peak_of() {  # ENGINE WARMUP
  /usr/bin/time -f '%M' build/bench/tools/load/banyan-load --stages 20 --load 1 \
    --cycles 210 --warmup "$2" --threads 1 --quiet --engine "$1" 2>&1 >/dev/null | tail -n 1
}
load_peak=$(peak_of reference 0)
# The default sweep on every core, with no chart and with each kind of chart
# (median of 5 runs, seconds).
sweep_seconds() {  # ARGS...
  for _ in 1 2 3 4 5; do
    /usr/bin/time -f '%e' build/bench/tools/load/banyan-load --quiet "$@" 2>&1 >/dev/null | tail -n 1
  done | sort -n | sed -n 3p
}
plot_none=$(sweep_seconds)
plot_png=$(sweep_seconds --plot "$out/sweep.png")
plot_svg=$(sweep_seconds --plot "$out/sweep.svg")
fast_peak=$(peak_of fast auto)

# Instructions per element-cycle (callgrind), counted in the measured cycles
# alone, after the benchmark's own warm-up: ENGINE STAGES WARMUP CYCLES.
per_element_cycle() {
  local refs
  refs=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect='*RunMeasured*' \
    "$bin/engine_instructions" "$@" 2>&1 | awk '/Collected :/ { print $NF }')
  awk -v r="$refs" -v n="$2" -v c="$4" 'BEGIN { printf "%.1f", r / (c * n * 2 ^ (n - 1)) }'
}
{
  echo "reference/10 $(per_element_cycle reference 10 2000 200)"
  echo "reference/16 $(per_element_cycle reference 16 200 10)"
  echo "fast/10 $(per_element_cycle fast 10 16384 2000)"
  echo "fast/16 $(per_element_cycle fast 16 256 50)"
  echo "fast/20 $(per_element_cycle fast 20 200 5)"
  for variant in "omega uniform" "baseline uniform" "butterfly uniform" "banyan hotspot" \
    "banyan permutation" "banyan identity" "banyan reversal" "banyan shuffle"; do
    set -- $variant
    echo "fast/10/$1/$2 $(per_element_cycle fast 10 16384 1000 "$1" "$2")"
    echo "fast/16/$1/$2 $(per_element_cycle fast 16 256 20 "$1" "$2")"
  done
} >"$out/per-element-cycle.txt"

# The families the window ends up writing in, which the strict floor asks for
# by name: the first installed of the design's family and its stand-ins.
first_installed() {
  local family
  for family in "$@"; do
    fc-list -q "$family:family=$family" && { echo "$family"; return; }
  done
  echo "$1"
}
sans=$(first_installed "MS Sans Serif" "Liberation Sans" "DejaVu Sans")
mono=$(first_installed "Courier New" "Liberation Mono" "DejaVu Sans Mono")

# Start-up: median wall time (s) and median peak memory (KiB) over the runs.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
startup() {  # PROGRAM PLATFORM
  local i samples
  # Wall time from the shell's microsecond clock, peak memory from time(1).
  samples=$(for i in $(seq "$runs"); do
    local start=$EPOCHREALTIME
    local peak
    peak=$(QT_QPA_PLATFORM=$2 /usr/bin/time -f '%M' "$bin/$1" "${@:3}" 2>&1 >/dev/null | tail -n 1)
    local end=$EPOCHREALTIME
    awk -v s="$start" -v e="$end" -v m="$peak" 'BEGIN { printf "%.4f %d\n", e - s, m }'
  done)
  echo "$(awk '{ print $1 }' <<<"$samples" | median) $(awk '{ print $2 }' <<<"$samples" | median)"
}
startup startup_window offscreen >"$out/window-offscreen.txt"
startup startup_floor offscreen >"$out/floor-offscreen.txt"
startup startup_text_floor offscreen "$sans" "$mono" >"$out/textfloor-offscreen.txt"
# A private X server for the xcb runs.
display=99
while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1600x1000x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
DISPLAY=":$display" startup startup_window xcb >"$out/window-xcb.txt"
DISPLAY=":$display" startup startup_floor xcb >"$out/floor-xcb.txt"
DISPLAY=":$display" startup startup_text_floor xcb "$sans" "$mono" >"$out/textfloor-xcb.txt"
# Instructions to the first paint, counted by callgrind: the same for the same
# binary and screen, however busy the machine is. Qt forks a helper on the
# way, which valgrind counts apart: the figure is the main process's.
instructions() {  # PROGRAM [ARGS...]
  DISPLAY=":$display" QT_QPA_PLATFORM=xcb valgrind --tool=callgrind --callgrind-out-file=/dev/null \
    "$bin/$1" "${@:2}" 2>&1 |
    awk '/Command:/ { main = $1 } /refs:/ && $1 == main { gsub(",", "", $NF); print $NF }'
}
{
  echo "startup_window $(instructions startup_window)"
  echo "startup_text_floor $(instructions startup_text_floor "$sans" "$mono")"
  echo "startup_floor $(instructions startup_floor)"
} >"$out/instructions.txt"

value() { awk -v key="$2" '$1 == key { print $2 }' "$out/$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
field() { awk -v n="$2" '{ print $n }' "$out/$1"; }
ms() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }

startup_table() {  # FLOOR_FILE_PREFIX FLOOR_NAME
  echo "| platform | window wall (ms) | $2 wall (ms) | ratio | window peak (KiB) | $2 peak (KiB) | ratio |"
  echo "|---|---|---|---|---|---|---|"
  local platform ww fw wm fm
  for platform in offscreen xcb; do
    ww=$(field "window-$platform.txt" 1) fw=$(field "$1-$platform.txt" 1)
    wm=$(field "window-$platform.txt" 2) fm=$(field "$1-$platform.txt" 2)
    echo "| $platform | $(ms "$ww") | $(ms "$fw") | $(ratio "$ww" "$fw")× | $wm | $fm | $(ratio "$wm" "$fm")× |"
  done
}

draw=$(value draw.txt BM_DrawScheme) floor=$(value draw.txt BM_DrawFloor)
rate() { awk -v key="$1" '$1 == key { printf "%.0f", $3 / 1e6 }' "$out/load.txt"; }
load_time() { awk -v key="$1" '$1 == key { print $2 }' "$out/load.txt"; }
{
  echo "# Benchmarks"
  echo
  cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
  echo "Measured on $(nproc) cores of ${cpu:-an unnamed CPU}, $(date -u +%Y-%m-%d), $(uname -m), Qt $(qmake6 -query QT_VERSION 2>/dev/null || echo 6)."
  echo "The machine is shared: timed figures vary from run to run by some tens of percent,"
  echo "the instruction counts (callgrind) do not."
  echo "Rerun everything and rewrite this page with \`bash scripts/bench.sh\`."
  echo
  echo "## Model and drawing (median of 5 repetitions)"
  echo
  echo "| benchmark | time (µs) |"
  echo "|---|---|"
  while read -r name time; do echo "| \`$name\` | $time |"; done <"$out/model.txt"
  while read -r name time; do echo "| \`$name\` | $time |"; done <"$out/draw.txt"
  echo
  echo "\`BM_DrawScheme\` is one full drawing of the scheme into a 1323 × 800 image;"
  echo "\`BM_DrawFloor\` draws the same primitives, and a few more, with plain \`QPainter\`"
  echo "calls and nothing else. Ratio: **$(ratio "$draw" "$floor")×** (goal: at most 1.5×)."
  echo
  echo "## banyan-lab (median of 5 repetitions, one core)"
  echo
  lab_frame=$(value lab-frame.txt BM_LabFrame) lab_floor=$(value lab-frame.txt BM_LabFrameFloor)
  echo "\`BM_LabFrame\` draws a full 64 × 64 network at load 0.9 into a 1000 × 700 image;"
  echo "\`BM_LabFrameFloor\` draws the same lines, boxes, marks and texts with plain"
  echo "\`QPainter\` calls. Goals: within 1.5× the floor and under 4 ms."
  echo
  echo "| benchmark | time (µs) |"
  echo "|---|---|"
  echo "| \`BM_LabFrame\` | $lab_frame |"
  echo "| \`BM_LabFrameFloor\` | $lab_floor |"
  echo
  echo "Ratio: **$(ratio "$lab_frame" "$lab_floor")×**."
  echo
  echo "\`BM_LabFabricFrame/N\` draws the largest and most queued pictures of the"
  echo "textbook's fabrics at full load after 200 cycles, in the same image;"
  echo "\`BM_LabFabricFrameFloor/N\` draws each picture's own lines, outlines, fills and"
  echo "texts, taken out of it before the clock starts, with plain \`QPainter\` calls,"
  echo "grouped by kind."
  echo
  echo "| fabric | frame (µs) | floor (µs) | ratio |"
  echo "|---|---|---|---|"
  n=0
  for fabric in "64 × 64 of 8 × 8 elements, FIFOs of 64" "64 × 64 crossbar, input queues of 8" \
                "64 × 64 crossbar, output queues (load 0.95)" "64 × 64 Batcher-banyan, FIFOs of 4"; do
    frame=$(value lab-frame.txt "BM_LabFabricFrame/$n") floor=$(value lab-frame.txt "BM_LabFabricFrameFloor/$n")
    echo "| $fabric | $frame | $floor | $(ratio "$frame" "$floor")× |"
    n=$((n + 1))
  done
  echo
  cycles8=$(value lab-cycles.txt BM_LabCycles/3) cycles64=$(value lab-cycles.txt BM_LabCycles/6)
  echo "\`BM_LabCycles/N\` runs the session on N stages at load 0.9 with every element"
  echo "observed for the picture. At the top speed the window runs cycles for 8 ms of"
  echo "each 16 ms frame and draws once, so it runs half these rates while the picture"
  echo "updates (the frame itself fits in the other half). Goal: 100,000 cycles per"
  echo "second at 64 × 64 with the picture updating."
  echo
  echo "| network | session (cycles/s) | window at the top speed (cycles/s) |"
  echo "|---|---|---|"
  echo "| 8 × 8 | $cycles8 | $((cycles8 / 2)) |"
  echo "| 64 × 64 | $cycles64 | $((cycles64 / 2)) |"
  echo
  echo "## The network under load (median of 5 repetitions, one core)"
  echo
  echo "\`BM_LoadCycle/N\` is whole cycles of \`banyan-load\`'s simulator on N stages at"
  echo "offered load 1 (the packet cycle with every element's decision, the arrivals"
  echo "from the counter-based generator, the counting); \`BM_LoadFloor/N\` moves every"
  echo "packet straight through the same wiring, reading and writing each contact once,"
  echo "with no decisions. Goals: at most 2× the floor, and 200 million element-cycles"
  echo "per second for N = 10."
  echo
  echo "\`BM_SlicedCycle/N\` is the same on the fast, bit-sliced engine (\`--engine fast\`,"
  echo "the default for every wiring of 2 × 2 elements with single or no buffers):"
  echo "every figure of the output, its own whole-word arrivals, the hot loops in the"
  echo "build the CPU picks at start-up, after a warm-up long enough for its stamps"
  echo "to settle at the width its oldest packets need, with batches as long as a"
  echo "load point of ten million cycles has, so that a small network is packed as"
  echo "far as it goes (64 copies side by side at 3 stages, 8 at 6, one from 9 up);"
  echo "\`BM_SlicedCycleDefault/N\` is the default point of 100,000 cycles, whose"
  echo "batches of 10,000 leave room for 8 copies. \`BM_SlicedFloor/N\` reads and"
  echo "writes every word of that engine's state once a cycle, four words at a time."
  echo "Goals for the fast engine: 600 M element-cycles per second at 3 stages and"
  echo "1,200 M at 6; 4,000 M at 10 and 16 stages, within 2× of the floor."
  echo
  echo "| stages | reference (M element-cycles/s) | floor (M element-cycles/s) | floor / reference | fast (M element-cycles/s) | fast / reference | fast floor (M element-cycles/s) | fast floor / fast |"
  echo "|---|---|---|---|---|---|---|---|"
  for n in 3 6 10 16 20; do
    sim=$(rate "BM_LoadCycle/$n") fast=$(rate "BM_SlicedCycle/$n") flo=$(rate "BM_LoadFloor/$n")
    ffl=$(rate "BM_SlicedFloor/$n")
    if [ -n "$sim" ]; then
      echo "| $n | $sim | $flo | $(ratio "$flo" "$sim")× | $fast | $(ratio "$fast" "$sim")× | $ffl | $(ratio "$ffl" "$fast")× |"
    else
      echo "| $n | – | – | – | $fast | – | $ffl | $(ratio "$ffl" "$fast")× |"
    fi
  done
  echo
  echo "At the default load point (\`BM_SlicedCycleDefault\`): $(rate BM_SlicedCycleDefault/3) M"
  echo "element-cycles per second at 3 stages, $(rate BM_SlicedCycleDefault/6) M at 6."
  echo
  echo "Instructions per element-cycle (callgrind, the measured cycles alone):"
  echo
  echo "| stages | reference | fast |"
  echo "|---|---|---|"
  for n in 10 16 20; do
    ref=$(value per-element-cycle.txt "reference/$n")
    echo "| $n | ${ref:-–} | $(value per-element-cycle.txt "fast/$n") |"
  done
  echo
  echo "The fast engine off the uniform banyan (\`BM_SlicedVariant/N/V\`, and"
  echo "instructions as above): the omega, baseline and butterfly wirings run the"
  echo "banyan's loops in their own storage order; a hot spot (a tenth of the"
  echo "packets to output 0) adds a mask, a fixed permutation lays its destinations"
  echo "down once, and the random permutation of each cycle shuffles every input"
  echo "and turns the result into bit-planes. Goal: within 1.5× of the uniform"
  echo "banyan at 10 and 16 stages."
  echo
  echo "| network and traffic | 10 stages (M element-cycles/s) | instructions | instructions / uniform banyan | 16 stages (M element-cycles/s) | instructions | instructions / uniform banyan |"
  echo "|---|---|---|---|---|---|---|"
  base10=$(value per-element-cycle.txt fast/10) base16=$(value per-element-cycle.txt fast/16)
  echo "| banyan, uniform | $(rate BM_SlicedCycle/10) | $base10 | 1.00× | $(rate BM_SlicedCycle/16) | $base16 | 1.00× |"
  v=0
  for variant in "omega uniform" "baseline uniform" "butterfly uniform" "banyan hotspot" \
    "banyan permutation" "banyan identity" "banyan reversal" "banyan shuffle"; do
    set -- $variant
    i10=$(value per-element-cycle.txt "fast/10/$1/$2") i16=$(value per-element-cycle.txt "fast/16/$1/$2")
    echo "| $1, $2 | $(rate "BM_SlicedVariant/10/$v") | $i10 | $(ratio "$i10" "$base10")× |" \
         "$(rate "BM_SlicedVariant/16/$v") | $i16 | $(ratio "$i16" "$base16")× |"
    v=$((v + 1))
  done
  echo
  goal=$(awk -v c="$(nproc)" 'BEGIN { printf "%.1f", 0.7 * c }')
  echo "Sweeps of 20 loads on one thread and on $(nproc) (goal: at least ${goal}×, 0.7 × cores):"
  echo
  echo "| sweep | one thread (s) | $(nproc) threads (s) | faster |"
  echo "|---|---|---|---|"
  sweep_row() {  # TEXT ENGINE STAGES
    local one all
    one=$(load_time "BM_Sweep/1/$2/$3/real_time")
    all=$(load_time "BM_Sweep/$(nproc)/$2/$3/real_time")
    echo "| $1 | $one | $all | $(ratio "$one" "$all")× |"
  }
  sweep_row "reference, 64 × 64, 20,000 cycles each" 0 6
  sweep_row "fast, 64 × 64, 20,000 cycles each" 1 6
  sweep_row "fast, 4096 × 4096, 4,000 cycles each" 1 12
  echo
  echo "Charts: the default sweep (8 × 8, 20 loads of 100,000 cycles, every core)"
  echo "took $plot_none s with no chart, $plot_png s with \`--plot x.png\` and $plot_svg s with"
  echo "\`--plot x.svg\` (median of 5 runs; goal: within 1.2×). What a chart adds is"
  echo "mostly Qt's start-up on the offscreen platform and, for PNG, drawing 4400 ×"
  echo "2512 pixels; the PNG is written unfiltered at zlib's fastest level."
  echo
  echo "Memory: a contact is one 8-byte word and an element's priority one byte, so"
  echo "an element of N stages holds 16 (N + 1) / N + 1 bytes (17.8 for N = 20). One"
  echo "2^20 × 2^20 network peaked at $((load_peak / 1024)) MiB (goal: within 1 GiB);"
  echo "each thread runs a network of its own. The fast engine keeps, per contact of"
  echo "level s, one bit for the packet, the stamp's bits (8 at first, more as old"
  echo "packets need them) and the N − s destination bits still to route by, padded"
  echo "to a multiple of four, and a priority bit per element: the same network"
  echo "peaked at $((fast_peak / 1024)) MiB on it after the default warm-up, whose"
  echo "stamps widen a level at a time (goals: within 256 MiB per thread, and 100 MiB)."
  echo
  echo "## Start-up"
  echo
  echo "Instructions to the first paint on xcb under Xvfb (callgrind), and peak memory"
  echo "(median of $runs runs). \`startup_window\` starts the window as the program does;"
  echo "\`startup_text_floor\` is a window of the same size writing the window's kinds of"
  echo "text (Cyrillic, A and B, digits) in each of the five fonts that end up on its"
  echo "screen, asked for by their installed families ($sans, $mono); \`startup_floor\`"
  echo "an empty window. Goal: at most 1.25× the five-font floor in both."
  echo
  echo "| harness | instructions (M) | / five-font floor | peak on xcb (KiB) | / five-font floor |"
  echo "|---|---|---|---|---|"
  textfloor_instructions=$(value instructions.txt startup_text_floor)
  textfloor_peak=$(field textfloor-xcb.txt 2)
  for program in startup_window startup_text_floor startup_floor; do
    case $program in
      startup_window) peak=$(field window-xcb.txt 2) ;;
      startup_text_floor) peak=$textfloor_peak ;;
      startup_floor) peak=$(field floor-xcb.txt 2) ;;
    esac
    count=$(value instructions.txt "$program")
    echo "| \`$program\` | $(awk -v n="$count" 'BEGIN { printf "%.1f", n / 1e6 }') |" \
         "$(ratio "$count" "$textfloor_instructions")× | $peak | $(ratio "$peak" "$textfloor_peak")× |"
  done
  echo
  echo "Wall time to the first paint (median of $runs runs, whole processes):"
  echo
  startup_table textfloor "five-font floor"
  echo
  node bench/page_bench.mjs 5
  echo
  echo "Why the figures are what they are: [performance.md](performance.md)."
} >docs/benchmarks.md
cat docs/benchmarks.md

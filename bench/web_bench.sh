#!/usr/bin/env bash
# The web build's goals next to the desktop's figures, measured in the same run:
#  - download size: gzipped tapsphere.wasm + .js + .data (goal: at most 4 MB);
#  - page load to the home panel in headless Chromium vs the desktop's start to its first frame
#    under Xvfb (goal: at most 3x);
#  - the play scene's frame time in Chromium on SwiftShader at 412x915 (goal: 30 fps or better)
#    next to the desktop's under Xvfb at the same size.
# Usage: bench/web_bench.sh [RUNS] [DISPLAY_NUMBER] [PORT]   (defaults 3, 74, 41450)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-3}" display="${2:-74}" port="${3:-41450}"
site=build/web/site native=build/release/tapsphere
[ -f "$site/tapsphere.wasm" ] || { echo "no web build: scripts/setup.sh web" >&2; exit 1; }
[ -x "$native" ] || { echo "no desktop build: scripts/setup.sh release" >&2; exit 1; }

size() { gzip -9 -c "$1" | wc -c; }
total=0
for f in tapsphere.wasm tapsphere.js tapsphere.data; do
  s=$(size "$site/$f"); total=$((total + s))
  printf '  %-16s %8d bytes, %8d gzipped\n' "$f" "$(stat -c %s "$site/$f")" "$s"
done
echo "download (gzipped wasm + js + data): $total bytes = $(awk -v t="$total" 'BEGIN { printf "%.2f", t / 1048576 }') MB (goal <= 4 MB)"

Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$scratch"' EXIT
scratch="$(mktemp -d)"
sleep 1
export DISPLAY=":$display"
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
run_ms() {   # wall milliseconds of one desktop run with these flags
  local start end
  start=$(date +%s%N)
  "$native" --data-dir "$scratch/d$RANDOM" --window 412x915 "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(( (end - start) / 1000000 ))
}
first=$(for _ in $(seq "$runs"); do run_ms --frames 1; done | median)
echo "desktop start to first frame (Xvfb, 412x915, start to exit after it): median $first ms"
# The desktop's frame time: the bot plays (--autoplay), 60 frames against 660, the difference per frame.
short=$(for _ in $(seq "$runs"); do run_ms --autoplay --frames 60; done | median)
long=$(for _ in $(seq "$runs"); do run_ms --autoplay --frames 660; done | median)
desktop_frame=$(awk -v a="$short" -v b="$long" 'BEGIN { printf "%.2f", (b - a) / 600 }')
echo "desktop play frame time (Xvfb, 412x915): $desktop_frame ms = $(awk -v f="$desktop_frame" 'BEGIN { printf "%.1f", (f > 0) ? 1000 / f : 0 }') fps"

export NODE_PATH=/usr/share/nodejs
out=$(node --experimental-websocket bench/web_bench.mjs "$site" "$port" "$((port + 1))" "$runs" 2.625)
echo "$out" | grep -v '^{'
out1=$(node --experimental-websocket bench/web_bench.mjs "$site" "$port" "$((port + 1))" "$runs" 1 | grep -v '^{' | grep 'frame time')
echo "$out1"
load=$(echo "$out" | grep '^{' | sed 's/.*"loadMs":\([0-9.]*\).*/\1/')
echo "page load / desktop first frame: $(awk -v l="$load" -v f="$first" 'BEGIN { printf "%.2f", l / f }')x (goal <= 3x)"

#!/usr/bin/env bash
# The web build's goals next to the desktop's figures, measured in the same run:
#  - transferred bytes of a first visit (compressed as scripts/serve_site.py serves them; goal at
#    most 0.8 MB), and each file's size with its gzip and brotli copies;
#  - page load to the first frame (goal at most 2x the desktop's start to its first frame, under
#    Xvfb, measured before and after the page's runs) and to the home panel (goal at most 1.5x
#    the desktop's start to its home panel);
#  - a slow link (1.6 Mbit/s, 150 ms round trip): the home panel within 6 s, progress shown from
#    the first second;
#  - the second visit offline: the home panel within 1.2x of the online warm start;
#  - the play scene's frame time in Chromium on SwiftShader at 412x915 next to the desktop's.
# TS_WEB_BENCH_BEFORE=DIR measures another site folder too (an older build, say) in the same run.
# Usage: bench/web_bench.sh [RUNS] [DISPLAY_NUMBER] [PORT]   (defaults 3, 74, 41450)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-3}" display="${2:-74}" port="${3:-41450}"
site=build/web/site native=build/release/tapsphere
[ -f "$site/tapsphere.wasm" ] || { echo "no web build: scripts/setup.sh web" >&2; exit 1; }
[ -x "$native" ] || { echo "no desktop build: scripts/setup.sh release" >&2; exit 1; }

for f in tapsphere.wasm tapsphere.js tapsphere.data; do
  named=$(ls "$site" | grep -E "^${f%.*}-[0-9a-f]{12}\.${f##*.}$" | head -n1 || true)
  br=$([ -n "$named" ] && [ -f "$site/$named.br" ] && stat -c %s "$site/$named.br" || echo -)
  printf '  %-16s %8d bytes, %8d gzip -9, %8s brotli (as built)\n' "$f" "$(stat -c %s "$site/$f")" "$(gzip -9 -c "$site/$f" | wc -c)" "$br"
done

Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
scratch="$(mktemp -d)"
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$scratch"' EXIT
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
desktop_firsts="$scratch/firsts"
for _ in $(seq "$runs"); do run_ms --frames 1; done > "$desktop_firsts"
echo "desktop start to first frame (Xvfb, 412x915, start to exit after it): median $(median < "$desktop_firsts") ms"
home=$(for _ in $(seq "$runs"); do python3 bench/desktop_home.py "$native" "$scratch/h$RANDOM" --window 412x915 --frames 100000; done | median)
echo "desktop start to home panel (Xvfb, 412x915, its play button on the screen): median $home ms"
# The desktop's frame time: the bot plays (--autoplay), 60 frames against 660, the difference per frame.
short=$(for _ in $(seq "$runs"); do run_ms --autoplay --frames 60; done | median)
long=$(for _ in $(seq "$runs"); do run_ms --autoplay --frames 660; done | median)
desktop_frame=$(awk -v a="$short" -v b="$long" 'BEGIN { printf "%.2f", (b - a) / 600 }')
echo "desktop play frame time (Xvfb, 412x915): $desktop_frame ms = $(awk -v f="$desktop_frame" 'BEGIN { printf "%.1f", (f > 0) ? 1000 / f : 0 }') fps"

export NODE_PATH=/usr/share/nodejs
sites="$site${TS_WEB_BENCH_BEFORE:+,$TS_WEB_BENCH_BEFORE}"
out=$(node --experimental-websocket bench/web_bench.mjs "$sites" "$port" "$((port + 1))" "$runs" 2.625)
echo "$out" | grep -v '^{'
# The machine's load changes over the minutes the page's runs take: the desktop's first frame is
# measured again after them, and the goal compares with the median of all its runs.
later=$(for _ in $(seq "$runs"); do run_ms --frames 1 | tee -a "$desktop_firsts"; done | median)
first=$(median < "$desktop_firsts")
echo "desktop start to first frame again after the page's runs: median $later ms; of all its runs: median $first ms"
# The goals, each site's figures against the desktop's.
echo "$out" | grep '^{' | python3 -c '
import json, sys
first, home = float(sys.argv[1]), float(sys.argv[2])
ratio = lambda a, b: "n/a" if a is None or not b else "%.2fx" % (a / b)
secs = lambda x: "never" if x is None else "%.1f s" % (x / 1000)
for line in sys.stdin:
    m = json.loads(line)
    print("goals for", m["site"])
    print("  first frame / desktop first frame:", ratio(m["first"], first), "(goal <= 2x); in a browser launched for it:", ratio(m["launchedFirst"], first))
    print("  home panel / desktop home panel:", ratio(m["home"], home), "(goal <= 1.5x); in a browser launched for it:", ratio(m["launchedHome"], home))
    print("  transferred: %.2f MB (goal <= 0.8 MB)" % (m["bytes"] / 1048576))
    print("  slow link home panel:", secs(m["slowHome"]), "(goal <= 6 s), first progress:", secs(m["slowProgress"]), "(goal <= 1 s)")
    print("  offline second visit / online warm start:", ratio(m["offlineHome"], m["warmHome"]), "(goal <= 1.2x)")
' "$first" "$home"

#!/usr/bin/env bash
# Runs one check of the web build (scripts/setup.sh web makes it); without that build the
# check is skipped (77), as the fuzz checks are without theirs.
#   tests/web/run.sh WEB_BUILD_DIR NATIVE_BUILD_DIR CHECK [ARGS...]
set -euo pipefail
web="$1" native="$2" check="$3"
shift 3
here="$(cd "$(dirname "$0")" && pwd)"
if [ ! -f "$web/tapsphere-node.js" ] || [ ! -f "$web/site/tapsphere.js" ]; then
  echo "no web build in $web (scripts/setup.sh web): skipped"
  exit 77
fi
node_run() { node --no-experimental-fetch "$@"; }
case "$check" in
  md5)
    node_run "$web/md5_check.js" ;;
  charconv)
    diff <("$native/charconv_probe") <(node_run "$web/charconv_probe.js") && echo "charconv: the web build prints what the native one prints" ;;
  autoplay)
    # The same seeded headless run under node and natively, line for line.
    scratch="$(mktemp -d)"
    trap 'rm -rf "$scratch"' EXIT
    flags=(--headless --autoplay --attempts 10 --world 1 --level 1 --seed 7)
    "$native/tapsphere" "${flags[@]}" --data-dir "$scratch/native" > "$scratch/native.txt"
    node_run "$web/tapsphere-node.js" "${flags[@]}" --data-dir "$scratch/node" > "$scratch/node.txt"
    diff "$scratch/native.txt" "$scratch/node.txt"
    echo "autoplay: $(wc -l < "$scratch/node.txt") lines, the same under node as natively" ;;
  replay)
    # The web build's attempts verify on this one and the other way round: the play's arithmetic
    # gives the same frames on both toolchains.
    scratch="$(mktemp -d)"
    trap 'rm -rf "$scratch"' EXIT
    flags=(--headless --autoplay --attempts 3 --world 2 --level 5 --seed 9)
    node_run "$web/tapsphere-node.js" "${flags[@]}" --data-dir "$scratch/node" > /dev/null
    "$native/tapsphere" --headless --autoplay --attempts 2 --world 0 --seed 4 --data-dir "$scratch/native" > /dev/null
    n=0
    for f in "$scratch"/node/replays/*.tsr; do
      "$native/tapsphere-tool" replay verify "$f" | grep -q '^ok ' || { echo "node's $f does not verify natively"; exit 1; }
      n=$((n + 1))
    done
    for f in "$scratch"/native/replays/*.tsr; do
      node_run "$web/tapsphere-node.js" --headless --replay "$f" | grep -q '^ok ' || { echo "the native $f does not verify under node"; exit 1; }
      n=$((n + 1))
    done
    [ "$n" -ge 4 ] || { echo "replay: only $n replays kept"; exit 1; }
    echo "replay: $n replays, each verified by the other build" ;;
  page)
    command -v chromium >/dev/null || { echo "no chromium: skipped"; exit 77; }
    node --experimental-websocket "$here/page_test.mjs" "$web/site" "$@" ;;
  life)
    command -v chromium >/dev/null || { echo "no chromium: skipped"; exit 77; }
    node --experimental-websocket "$here/page_life_test.mjs" "$web/site" "$@" ;;
  duel)
    # The page against a headless desktop game through the room service's WebSocket door.
    command -v chromium >/dev/null || { echo "no chromium: skipped"; exit 77; }
    node --experimental-websocket "$here/duel_test.mjs" "$web/site" "$native" "$@" ;;
  room)
    # A page's room, joined by a desktop game and a second page.
    command -v chromium >/dev/null || { echo "no chromium: skipped"; exit 77; }
    node --experimental-websocket "$here/room_test.mjs" "$web/site" "$native" ;;
  duel-drop|duel-pages)
    # The same with the page's connection dropped mid-match, or with two pages.
    command -v chromium >/dev/null || { echo "no chromium: skipped"; exit 77; }
    node --experimental-websocket "$here/duel_test.mjs" "$web/site" "$native" "--${check#duel-}" ;;
  *)
    echo "unknown check $check" >&2; exit 2 ;;
esac

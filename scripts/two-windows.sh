#!/usr/bin/env bash
# Two real game windows on one machine under Xvfb play each other: a quick duel through the room
# service a game runs itself, then a room match through a separate tapsphere-rooms. Scripts drive
# both windows; each takes its screenshots (lobby, search, countdown, the match with the other's
# avatar and name, the result), and the events say who won. Everything started here is stopped
# on the way out, and every wait is bounded.
#
#   scripts/two-windows.sh [--out DIR] [--display N] [--ports BASE] [--duel-service embedded|separate]
#
#   --out DIR         where the screenshots and logs go (default build/two-windows)
#   --display N       the Xvfb display number (default: one Xvfb picks that is free)
#   --ports BASE      UDP ports BASE+1, BASE+2 for the games and BASE+40, BASE+50 for the separate
#                     services (default 41600)
#   --duel-service    embedded: the first game serves on 127.0.0.1:40000 (the game's default),
#                     used only when that port is free; separate: a tapsphere-rooms on BASE+40
#                     (default: embedded when free, else separate)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="$root/build/release"
out="$root/build/two-windows"
display=""
base=41600
duel_service=""
limit=60   # seconds any one game may run

while [[ $# -gt 0 ]]; do
  case "$1" in
    --out) out="$2"; shift 2 ;;
    --display) display="${2#:}"; shift 2 ;;
    --ports) base="$2"; shift 2 ;;
    --duel-service) duel_service="$2"; shift 2 ;;
    -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "two-windows: unknown argument $1 (see --help)" >&2; exit 2 ;;
  esac
done
[[ -z "$display" || "$display" =~ ^[0-9]+$ ]] || { echo "two-windows: --display wants a number" >&2; exit 2; }
[[ "$base" =~ ^[0-9]+$ ]] && (( base >= 1024 && base <= 65000 )) || { echo "two-windows: --ports wants 1024..65000" >&2; exit 2; }
for program in tapsphere tapsphere-rooms; do
  [[ -x "$bin/$program" ]] || { echo "two-windows: $bin/$program is missing: run scripts/setup.sh release" >&2; exit 2; }
done
command -v Xvfb >/dev/null || { echo "two-windows: Xvfb is missing: run scripts/setup.sh" >&2; exit 2; }

pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkdir -p "$out"
rm -f "$out"/duel-*.png "$out"/duel-*.log "$out"/room-*.png "$out"/room-*.log   # only what an earlier run left
work="$(mktemp -d "${TMPDIR:-/tmp}/tapsphere-two-windows.XXXXXX")"
trap 'cleanup; rm -rf "$work"' EXIT

# ---- The display ----------------------------------------------------------------------------------
if [[ -z "$display" ]]; then
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  read -r -t 15 -u "$fd" display || { echo "two-windows: Xvfb did not start" >&2; exit 1; }
  exec {fd}>&-
else
  Xvfb ":$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [[ -e "/tmp/.X11-unix/X$display" ]] && break; sleep 0.1; done
  sleep 0.2
  kill -0 "${pids[-1]}" 2>/dev/null || { echo "two-windows: Xvfb could not take display :$display (in use?)" >&2; exit 1; }
fi
export DISPLAY=":$display" SDL_AUDIODRIVER=dummy
echo "two-windows: display $DISPLAY, results in $out"

udp_taken() {   # a UDP socket of this machine holds the port
  local hex; hex="$(printf ':%04X ' "$1")"
  grep -q "$hex" /proc/net/udp /proc/net/udp6 2>/dev/null
}

rooms() {   # rooms PORT LOG: a separate service, ready when it says so
  "$bin/tapsphere-rooms" --listen "127.0.0.1:$1" --verbose >"$2" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do grep -q "listening on" "$2" && return 0; sleep 0.1; done
  echo "two-windows: tapsphere-rooms did not start on $1" >&2; exit 1
}

game() {   # game NAME PORT SCRIPT [--rooms ADDR]: one window, its shots land in $out/NAME-*.png
  local name="$1" port="$2" script="$3"; shift 3
  (cd "$out" && exec timeout -k 5 "$limit" "$bin/tapsphere" --window 360x640 --fps 30 --data-dir "$work/$name" \
      --p2p-port "$port" --log-events --script "$script" "$@" >"$out/$name.log" 2>&1) &
  pids+=($!)
  echo $! >"$work/$name.pid"
}

wait_game() {   # wait_game NAME: its exit code, 0 when its script ran to the end
  local code=0
  wait "$(cat "$work/$1.pid")" || code=$?
  (( code == 0 )) || echo "two-windows: $1 stopped with code $code (see $out/$1.log)" >&2
  return $code
}

wait_line() {   # wait_line FILE PATTERN SECONDS
  local tries=$(( $3 * 10 ))
  for _ in $(seq "$tries"); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  echo "two-windows: no '$2' in $1 within $3 s" >&2; return 1
}

field() { { grep -m1 "^event $2 " "$1" 2>/dev/null || true; } | sed -n "s/.* $3=\([^ ]*\).*/\1/p"; }

expect_result() {   # expect_result LOG win|failed
  local got; got="$(field "$1" match_end result)"
  [[ "$got" == "$2" ]] || { echo "two-windows: $1 ended with '${got:-nothing}', not $2" >&2; return 1; }
}

expect_event() {   # expect_event LOG EVENT: the other's positions moved its avatar, say
  grep -q "^event $2 " "$1" 2>/dev/null || { echo "two-windows: no $2 event in $1" >&2; return 1; }
}

# Both enter the two-player menu and type a name on the room panel, as players would.
enter() {   # enter NAME
  printf '%s\n' "1.5 click HomeTwoPlayers" "2 click RulesOk" "2 wait connected 10" "0.3 click JoinRoom" \
    "0.8 field NameField $1"
}

# ---- (a) A quick duel -----------------------------------------------------------------------------
# Ann plays on; Wolfgang (a name too wide for its label) crashes two seconds in, while Ann's stick is
# still shielded: Ann wins, and each window shows the other's avatar and name before that.
if [[ -z "$duel_service" ]]; then
  if udp_taken 40000; then duel_service=separate; else duel_service=embedded; fi
fi
duel_flags=()
case "$duel_service" in
  embedded)
    udp_taken 40000 && { echo "two-windows: 127.0.0.1:40000 is taken: use --duel-service separate" >&2; exit 1; }
    echo "two-windows: duel through the service the first game runs on 127.0.0.1:40000" ;;
  separate)
    rooms $((base + 40)) "$out/duel-rooms.log"
    duel_flags=(--rooms "127.0.0.1:$((base + 40))")
    echo "two-windows: duel through tapsphere-rooms on 127.0.0.1:$((base + 40))" ;;
  *) echo "two-windows: --duel-service is embedded or separate" >&2; exit 2 ;;
esac

{ enter Ann
  printf '%s\n' "1.2 click JoinBack" "1.6 screenshot duel-ann-lobby.png" "1.8 click QuickMatch" "2.2 screenshot duel-ann-search.png" \
    "2.2 wait countdown 30" "0.2 screenshot duel-ann-countdown.png" "0.2 wait match_start 10" \
    "1.2 screenshot duel-ann-match.png" "1.2 wait match_end 30" "1.2 screenshot duel-ann-result.png" "1.5 quit"
} >"$work/duel-ann.txt"
{ enter WolfgangWilhelmW
  printf '%s\n' "1.2 click JoinBack" "1.8 click QuickMatch" "1.8 wait countdown 30" "0 wait match_start 10" \
    "1.2 screenshot duel-wolfgang-match.png" "1.6 crash" "1.6 wait match_end 10" "1.2 screenshot duel-wolfgang-result.png" "1.5 quit"
} >"$work/duel-wolfgang.txt"

game duel-ann $((base + 1)) "$work/duel-ann.txt" "${duel_flags[@]}"
# The second copy starts once the first serves (embedded) or at least runs.
wait_line "$out/duel-ann.log" "^event connected " 20 || true
game duel-wolfgang $((base + 2)) "$work/duel-wolfgang.txt" "${duel_flags[@]}"
failed=0
wait_game duel-ann || failed=1
wait_game duel-wolfgang || failed=1
# A stranger's game on the shared port would show up here as the peer.
grep -q "^event greeting from=127.0.0.1,$((base + 2))" "$out/duel-ann.log" ||
  { echo "two-windows: the duel paired with someone else (see $out/duel-ann.log)" >&2; failed=1; }
expect_result "$out/duel-ann.log" win || failed=1
expect_result "$out/duel-wolfgang.log" failed || failed=1
for log in "$out"/duel-ann.log "$out"/duel-wolfgang.log; do expect_event "$log" peer_moves || failed=1; done

# ---- (b) A room match -----------------------------------------------------------------------------
# Ann makes a room on a separate service; Bea joins it by the id Ann's window shows, Ann starts,
# Bea crashes: Ann is the last one playing and wins.
rooms $((base + 50)) "$out/room-rooms.log"
room_flags=(--rooms "127.0.0.1:$((base + 50))")
{ enter Ann
  printf '%s\n' "1.2 click CreateRoom" "1.2 wait room_created 10" "0 wait room_member 30" "1.5 screenshot room-ann-lobby.png" \
    "1.8 click StartRoom" "1.8 wait countdown 15" "0.2 screenshot room-ann-countdown.png" "0.2 wait match_start 10" \
    "1.2 screenshot room-ann-match.png" "1.2 wait match_end 30" "1.2 screenshot room-ann-result.png" "1.5 quit"
} >"$work/room-ann.txt"
game room-ann $((base + 1)) "$work/room-ann.txt" "${room_flags[@]}"
if wait_line "$out/room-ann.log" "^event room_created " 30; then
  id="$(field "$out/room-ann.log" room_created id)"
  { enter Bea
    printf '%s\n' "1.2 field RoomField $id" "1.6 click JoinButton" "1.6 wait room_joined 10" "1 screenshot room-bea-lobby.png" \
      "1 wait match_start 30" "1.2 screenshot room-bea-match.png" "1.6 crash" "1.6 wait match_end 10" \
      "1.2 screenshot room-bea-result.png" "1.5 quit"
  } >"$work/room-bea.txt"
  game room-bea $((base + 2)) "$work/room-bea.txt" "${room_flags[@]}"
  wait_game room-bea || failed=1
else
  failed=1
fi
wait_game room-ann || failed=1
expect_result "$out/room-ann.log" win || failed=1
expect_result "$out/room-bea.log" failed || failed=1
for log in "$out"/room-ann.log "$out"/room-bea.log; do expect_event "$log" peer_moves || failed=1; done

ls "$out"/*.png 2>/dev/null | sed 's/^/  /'
if (( failed )); then echo "two-windows: FAILED (logs in $out)" >&2; exit 1; fi
echo "two-windows: both matches played; the screenshots are in $out"

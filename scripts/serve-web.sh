#!/usr/bin/env bash
# Builds the page (scripts/setup.sh web) and serves build/web/site with scripts/serve_site.py
# (compressed copies, long cache lifetimes for build-named files), with a room service beside it
# whose WebSocket door (port 40080) the page plays two-player through, then prints the addresses
# to open: this machine, and a phone on the same network.
# Usage: scripts/serve-web.sh [PORT]   (default 8080; TS_ROOMS_PORTS="UDP WS" moves the service)
set -euo pipefail
cd "$(dirname "$0")/.."
port="${1:-8080}"
case "$port" in ''|*[!0-9]*) echo "serve-web: the port must be a number, not '$port'" >&2; exit 2 ;; esac
if [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then echo "serve-web: no port $port" >&2; exit 2; fi
read -r udp_port ws_port <<<"${TS_ROOMS_PORTS:-40000 40080}"
scripts/setup.sh web
scripts/setup.sh release tapsphere-rooms
site=build/web/site
lan="$(hostname -I 2>/dev/null | tr ' ' '\n' | grep -E '^[0-9]+\.' | grep -v '^127\.' | head -n1 || true)"
# Pages on this machine may come from any origin; a phone's page comes from the LAN address.
origins=()
[ -n "$lan" ] && origins=(--ws-origin "http://$lan:$port")
# Every page speaks from the service's own address, so that address gets the allowance of many phones.
build/release/tapsphere-rooms --listen "0.0.0.0:$udp_port" --ws "0.0.0.0:$ws_port" "${origins[@]}" \
  --address-rate 100 --address-searchers 200 --prefix-searchers 400 --address-rooms 100 &
rooms=$!
trap 'kill "$rooms" 2>/dev/null; wait "$rooms" 2>/dev/null' EXIT INT TERM
echo
echo "Tapsphere in a browser:"
echo "  on this machine:  http://127.0.0.1:$port/"
if [ -n "$lan" ]; then
  echo "  on a phone on the same network:  http://$lan:$port/"
else
  echo "  (no network address found for a phone; only this machine can open it)"
fi
echo "  two players: the page plays through the room service on port $ws_port (?rooms=ws://HOST:PORT names another)"
echo "  (the folder $site is the whole game: any static web server can host it)"
echo "Ctrl-C stops the server."
# 0.0.0.0 so that a phone on the same network reaches it; the folder holds only the game's files.
python3 scripts/serve_site.py "$site" "$port" 0.0.0.0

#!/usr/bin/env bash
# Starts a Redis on loopback and N tapsphere-rooms instances sharing one UDP port through it;
# Ctrl-C (or SIGTERM) stops them all. Usage:
#   scripts/rooms-cluster.sh [-n INSTANCES] [-l ADDR:PORT] [-r REDIS_PORT] [-b BUILD_DIR] [-- EXTRA FLAGS...]
# defaults: 4 instances on 0.0.0.0:40000, Redis on 127.0.0.1:6390, build/release. Extra flags
# (for example --secret-file FILE, --stats 10) go to every instance.
set -euo pipefail
cd "$(dirname "$0")/.."

instances=4
listen=0.0.0.0:40000
redis_port=6390
build=build/release
while (($#)); do
  case "$1" in
    -n) instances="$2"; shift 2 ;;
    -l) listen="$2"; shift 2 ;;
    -r) redis_port="$2"; shift 2 ;;
    -b) build="$2"; shift 2 ;;
    --) shift; break ;;
    -h|--help) sed -n '2,6p' "$0"; exit 0 ;;
    *) echo "rooms-cluster: unknown argument $1" >&2; exit 2 ;;
  esac
done
[[ "$instances" =~ ^[1-9][0-9]?$ ]] || { echo "rooms-cluster: -n takes 1..99" >&2; exit 2; }
[[ "$redis_port" =~ ^[0-9]+$ ]] || { echo "rooms-cluster: -r takes a port" >&2; exit 2; }
rooms="$build/tapsphere-rooms"
[ -x "$rooms" ] || { echo "rooms-cluster: $rooms is not built (scripts/setup.sh builds it)" >&2; exit 1; }
command -v redis-server >/dev/null || { echo "rooms-cluster: redis-server is not installed (scripts/setup.sh)" >&2; exit 1; }

# A private Redis: loopback only, nothing saved, its files in a folder removed at the end.
dir="$(mktemp -d /tmp/tapsphere-rooms-cluster.XXXXXX)"
pids=()
stop() {
  trap - INT TERM EXIT
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$dir"
}
trap stop INT TERM EXIT

redis-server --bind 127.0.0.1 --port "$redis_port" --save "" --appendonly no --dir "$dir" \
  --logfile "$dir/redis.log" &
pids+=($!)
for _ in $(seq 50); do
  redis-cli -p "$redis_port" ping >/dev/null 2>&1 && break
  sleep 0.1
done
redis-cli -p "$redis_port" ping >/dev/null 2>&1 || { echo "rooms-cluster: Redis did not start, see $dir/redis.log" >&2; exit 1; }
echo "rooms-cluster: Redis on 127.0.0.1:$redis_port"

for n in $(seq "$instances"); do
  "$rooms" --listen "$listen" --redis "127.0.0.1:$redis_port" --instance "$n" "$@" &
  pids+=($!)
done
echo "rooms-cluster: $instances instances on $listen; Ctrl-C stops them"
wait -n "${pids[@]}" || true
echo "rooms-cluster: one process ended; stopping the rest" >&2

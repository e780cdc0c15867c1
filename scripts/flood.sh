#!/usr/bin/env bash
# Floods a tapsphere-rooms on 127.0.0.1 with N random and N forged datagrams (default 1000000
# each; forged: right shape with a wrong tag, and replays of honest requests) from 512 loopback
# sources while 20 honest phones search and pair; prints the datagrams sent, the bytes that went
# back to the flooding sources, when the phones were matched, the service's memory before and
# after, and its counters line. Fails on a crash, a missing pair, memory growth over 4 MiB, or
# more bytes back to a source than it sent.
# Then the attacks (tests/flood/attack_test.cpp), each on a fresh service: garbage in a victim's
# name, a one-shot fill of the room table from 1,100 addresses, 4,000 sources guessing room ids,
# and 16,000 searching endpoints on 1,000 addresses; for each it prints the honest phones'
# pairing time (or what the honest owner and guest got) and the bytes out/in per source.
# As root it runs in a private network namespace of its own.
# Usage: scripts/flood.sh [N]   (after scripts/setup.sh release)   TS_FLOOD_SEED=S varies the datagrams;
#        TS_ATTACK_SCALE=K (default 4) scales the guessing time (3 K s) and the searchers (4,000 K).
set -euo pipefail
cd "$(dirname "$0")/.."
count="${1:-1000000}"
exe=build/release/tests/test_flood
[[ -x $exe ]] || { echo "flood: build the release preset first (scripts/setup.sh release)" >&2; exit 1; }
run=("$exe" --gtest_brief=1)
if [[ $EUID -eq 0 ]] && command -v unshare >/dev/null; then
    run=(unshare -n sh -c 'ip link set lo up && exec "$@"' sh "${run[@]}")
fi
log="$(mktemp)"
status=0
TS_FLOOD_COUNT="$count" TS_ATTACK_SCALE="${TS_ATTACK_SCALE:-4}" "${run[@]}" >"$log" 2>&1 || status=$?
grep -E '^(flood|attack):' "$log" || cat "$log"
if [[ $status -ne 0 ]]; then grep -E -A4 'Failure' "$log" || cat "$log"; fi
rm -f "$log"
exit "$status"

#!/usr/bin/env bash
# Floods a tapsphere-rooms on 127.0.0.1 with N random and N forged datagrams (default 1000000
# each; forged: right shape with a wrong tag, and replays of honest requests) from 512 loopback
# sources while 20 honest phones search and pair; prints the datagrams sent, the bytes that went
# back to the flooding sources, when the phones were matched, the service's memory before and
# after, and its counters line. Fails on a crash, a missing pair, memory growth over 4 MiB, or
# more bytes back to a source than it sent.
# Usage: scripts/flood.sh [N]   (after scripts/setup.sh release)   TS_FLOOD_SEED=S varies the datagrams.
set -euo pipefail
cd "$(dirname "$0")/.."
count="${1:-1000000}"
exe=build/release/tests/test_flood
[[ -x $exe ]] || { echo "flood: build the release preset first (scripts/setup.sh release)" >&2; exit 1; }
log="$(mktemp)"
status=0
TS_FLOOD_COUNT="$count" "$exe" --gtest_brief=1 >"$log" 2>&1 || status=$?
grep -E '^flood:' "$log" || cat "$log"
if [[ $status -ne 0 ]]; then grep -E -A4 'Failure' "$log" || cat "$log"; fi
rm -f "$log"
exit "$status"

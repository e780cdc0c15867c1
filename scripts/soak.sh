#!/usr/bin/env bash
# Plays N autoplay attempts headless in one process (default 2000) and reports its resident
# memory after a warm-up (the first fifth) and at the end; fails when it grew more than 5 %.
# Usage: scripts/soak.sh [N]   (after scripts/setup.sh release)
set -euo pipefail
cd "$(dirname "$0")/.."
attempts="${1:-2000}"
exe=build/release/tests/test_soak
[[ -x $exe ]] || { echo "soak: build the release preset first (scripts/setup.sh release)" >&2; exit 1; }
log="$(mktemp)"
status=0
TS_SOAK_ATTEMPTS="$attempts" "$exe" --gtest_brief=1 >"$log" 2>&1 || status=$?
grep -E '^soak:|Failure|drift' "$log" || cat "$log"
rm -f "$log"
exit "$status"

#!/usr/bin/env bash
# Kills a headless session (the bot playing, coins, levels, language and sound changes) with
# SIGKILL at N random moments (default 200), restarting it after each, and checks that every
# value committed before a kill is there after the restart. Prints kills, restarts checked,
# commits and failures. Usage: scripts/crash.sh [N]   (after scripts/setup.sh release)
# TS_CRASH_SEED=S repeats a run.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-200}"
exe=build/release/tests/test_crash
[[ -x $exe ]] || { echo "crash: build the release preset first (scripts/setup.sh release)" >&2; exit 1; }
log="$(mktemp)"
status=0
TS_CRASH_ROUNDS="$rounds" "$exe" --gtest_brief=1 >"$log" 2>&1 || status=$?
grep -E '^crash:|Failure|round [0-9]+' "$log" || cat "$log"
rm -f "$log"
exit "$status"

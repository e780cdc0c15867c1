#!/usr/bin/env bash
# Runs the fuzz targets of the fuzz preset, each for SECONDS (default 60), all of them or the
# ones named, and prints one line per target with its executions. New inputs go to
# build/fuzz/work/<target> (the seed corpus in fuzz/corpus stays as committed); a broken
# property or a sanitizer report leaves its input in build/fuzz/findings/ and fails the run.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]     (build first: scripts/setup.sh fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=60
if [[ $# -gt 0 && $1 =~ ^[0-9]+$ ]]; then seconds=$1; shift; fi
bin=build/fuzz/fuzz
if [[ ! -d $bin ]]; then
  echo "fuzz: no fuzz build; run scripts/setup.sh fuzz first" >&2
  exit 77
fi
targets=("$@")
if ((${#targets[@]} == 0)); then
  for exe in "$bin"/fuzz_*; do targets+=("$(basename "$exe" | sed 's/^fuzz_//')"); done
fi

failed=0
mkdir -p build/fuzz/findings
for t in "${targets[@]}"; do
  exe="$bin/fuzz_$t"
  [[ -x $exe ]] || { echo "fuzz: no target $t" >&2; failed=1; continue; }
  work="build/fuzz/work/$t"
  mkdir -p "$work"
  log="build/fuzz/work/$t.log"
  # Memory is part of the property: no single allocation above 256 MB, no run above 1 GB.
  if "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=256 \
       -artifact_prefix="build/fuzz/findings/$t-" -print_final_stats=1 "$work" "fuzz/corpus/$t" >"$log" 2>&1; then
    status=ok
  else
    status=FAILED
    failed=1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  peak=$(grep -o 'stat::peak_rss_mb: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  echo "fuzz: $t $status: $runs executions in ${seconds} s, peak RSS ${peak} MB"
  [[ $status == ok ]] || tail -n 30 "$log" >&2
done
exit "$failed"

#!/usr/bin/env bash
# Does the suite catch small, plausible faults? Each mutation of the table below is applied alone
# to a scratch copy of this working tree (its tracked and new files, not build/), the test folder
# it names is rebuilt (with the programs its tests start) and run, and the mutation is reported as
# caught, with the first tests that failed, or as SURVIVED. Not part of ./test.
#   scripts/mutate.sh [-j JOBS] [-k] [NAME ...]     (default: every mutation; JOBS: nproc)
#   -k keeps the scratch copy and prints where it is.
# A mutation names a file, an exact text in it (which must occur once: the table names code by its
# text, not by line numbers, so it survives code moving around; a text no longer found is reported
# as stale), the text that replaces it, and the tests that must catch it: a test folder
# ("rooms" runs test_rooms) or a folder and the start of test names ("gameplay.MenusTest").
# Exits 0 when every mutation run was caught, 1 when any survived, was stale or did not build.
set -uo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

names=() files=() finds=() replaces=() tests=()
mutation() {   # NAME FILE TESTS FIND REPLACE
  names+=("$1") files+=("$2") tests+=("$3") finds+=("$4") replaces+=("$5")
}

# ---- The table ------------------------------------------------------------------------------
# Rules a player meets, which the suite once let through:
mutation quick-match-pairs-a-silent-second src/rooms/quick_match.cpp rooms \
  '    ForgetExpired(now);' \
  ''
mutation duel-lead-of-exactly-the-margin-wins src/twoplayer/match_result.cpp twoplayer \
  '} else if (opponentScore < s - m) {' \
  '} else if (opponentScore <= s - m) {'
mutation duel-score-after-the-end-counts src/twoplayer/match_result.cpp twoplayer \
  'if (!running) return;' \
  ''
mutation continue-paid-after-the-offer-closed src/gameplay/main_controller_actions.cpp gameplay \
  'currentPanel == PanelFlow::ContinueOffer && ' \
  ''
mutation continue-paid-though-refused src/gameplay/main_controller_actions.cpp gameplay \
  'play->ContinueWouldBeGranted()) {' \
  'play) {'
# Ones the suite caught already, kept so it goes on catching them:
mutation store-renames-before-the-data-is-on-disk src/platform/store/key_value_store.cpp store \
  '} else if (!files.Sync(temp_path)) {' \
  '} else if (false) {'
mutation xxh32-final-mix src/checksums/xx_hash32.h checksums \
  'h ^= h >> 13;' \
  'h ^= h >> 12;'
mutation peer-check-code-keeps-the-first-digits src/twoplayer/wire/peer_datagram.cpp wire \
  'std::memcpy(out, end - kCheckCodeLength, kCheckCodeLength);' \
  'std::memcpy(out, digits, kCheckCodeLength);'
mutation quick-match-local-endpoints-across-routers src/rooms/quick_match.cpp rooms \
  'const bool sameAddress = host.seen.address == guest.seen.address;' \
  'const bool sameAddress = host.seen.address != guest.seen.address;'
mutation peer-datagram-takes-broken-utf8 src/twoplayer/wire/peer_datagram.cpp wire \
  'if (!IsValidUtf8(message)) return std::nullopt;' \
  ''
# The receive thread's hand-over, in the order the datagrams came:
mutation receive-loop-hands-a-batch-over-backwards src/platform/net/receive_loop.cpp net \
  'handler_(std::span<const char>(batch[i].bytes, batch[i].size), batch[i].from);' \
  'handler_(std::span<const char>(batch[count - 1 - i].bytes, batch[count - 1 - i].size), batch[count - 1 - i].from);'
# ---------------------------------------------------------------------------------------------

jobs="$(nproc 2>/dev/null || echo 2)"
keep=0
while getopts "j:k" opt; do
  case "$opt" in
    j) jobs="$OPTARG" ;;
    k) keep=1 ;;
    *) sed -n '6,7p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
chosen=()
if (($#)); then
  for want in "$@"; do
    found=0
    for i in "${!names[@]}"; do [ "${names[$i]}" = "$want" ] && chosen+=("$i") && found=1; done
    ((found)) || { echo "mutate: no mutation \"$want\"; the table has: ${names[*]}" >&2; exit 2; }
  done
else
  chosen=("${!names[@]}")
fi

target_of() { echo "test_${1%%.*}"; }
regex_of() {   # "gameplay.MenusTest" -> ^gameplay\.MenusTest
  local t="$1"
  printf '^%s' "${t//./\\.}"
  [[ "$t" == *.* ]] || printf '\\.'
}

scratch="$(mktemp -d /tmp/tapsphere-mutate.XXXXXX)"
if ((keep)); then
  echo "mutate: the scratch copy is $scratch"
else
  trap 'rm -rf "$scratch"' EXIT
fi
git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -C "$scratch" -xf -
build="$scratch/build"
log="$scratch/log.txt"

# The texts first: a stale entry is reported before anything is built.
declare -A result
runnable=()
for i in "${chosen[@]}"; do
  f="$scratch/${files[$i]}"
  if [ ! -f "$f" ]; then
    result[$i]="stale: ${files[$i]} is gone"
    continue
  fi
  IFS= read -r -d '' text < "$f"
  rest="${text#*"${finds[$i]}"}"
  if [ "$rest" = "$text" ]; then
    result[$i]="stale: its text is no longer in ${files[$i]}"
  elif [[ "$rest" == *"${finds[$i]}"* ]]; then
    result[$i]="stale: its text is in ${files[$i]} more than once"
  else
    runnable+=("$i")
  fi
done

targets=()
for i in "${runnable[@]}"; do
  t="$(target_of "${tests[$i]}")"
  [[ " ${targets[*]} " == *" $t "* ]] || targets+=("$t")
done

run_tests() {   # TESTS -> the failed test names on stdout; status 0 when all passed
  ctest --test-dir "$build" -R "$(regex_of "$1")" -j "$jobs" --timeout 300 --no-tests=error > "$log" 2>&1
  local status=$?
  awk '/^The following tests FAILED:/ { on = 1; next } on && $2 == "-" { print $3 }' "$log"
  return $status
}

if ((${#runnable[@]})); then
  echo "mutate: building ${targets[*]} in $scratch (-j $jobs)"
  cmake -S "$scratch" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTS_WERROR=OFF -DTS_BUILD_BENCH=OFF > "$log" 2>&1 &&
    cmake --build "$build" -j "$jobs" --target "${targets[@]}" >> "$log" 2>&1 ||
    { cat "$log" >&2; echo "mutate: the unmutated copy does not build" >&2; exit 1; }
  # The unmutated folders must pass, or a failure would prove nothing.
  for t in "${targets[@]}"; do
    folder="${t#test_}"
    if ! failed="$(run_tests "$folder")"; then
      echo "mutate: $t fails without any mutation (${failed//$'\n'/, }): fix that first" >&2
      exit 1
    fi
  done
fi

for i in "${runnable[@]}"; do
  f="$scratch/${files[$i]}"
  cp -p "$f" "$f.unmutated"
  IFS= read -r -d '' text < "$f"
  printf '%s' "${text/"${finds[$i]}"/"${replaces[$i]}"}" > "$f"
  start=$SECONDS
  if ! cmake --build "$build" -j "$jobs" --target "$(target_of "${tests[$i]}")" > "$log" 2>&1; then
    result[$i]="did not build: $(grep -m1 'error' "$log")"
  elif failed="$(run_tests "${tests[$i]}")"; then
    result[$i]="SURVIVED every test of ${tests[$i]}"
  else
    count="$(printf '%s\n' "$failed" | grep -c .)"
    first="$(printf '%s\n' "$failed" | head -3 | paste -sd ' ')"
    result[$i]="caught by $first$( ((count > 3)) && echo " and $((count - 3)) more")"
    [ -n "$failed" ] || result[$i]="caught (the tests did not finish: $(tail -1 "$log"))"
  fi
  mv "$f.unmutated" "$f"
  touch "$f"   # newer than the mutated build, so the next build compiles it again
  printf '%-45s %s (%d s)\n' "${names[$i]}" "${result[$i]}" $((SECONDS - start))
done

echo
echo "mutate: ${#chosen[@]} mutations"
status=0
for i in "${chosen[@]}"; do
  printf '  %-45s %s\n' "${names[$i]}" "${result[$i]}"
  [[ "${result[$i]}" == caught* ]] || status=1
done
exit "$status"

#!/usr/bin/env bash
# Two-player play over a bad network: headless games and a tapsphere-rooms, each in a network
# namespace of its own, joined by one bridge in a fabric namespace; nftables in every namespace
# drops UDP datagrams at random on the way out, and (unless --no-delay) vde_switch with wirefilter
# delays every host's traffic, so that a datagram from one host to another waits about DELAY ms
# with up to JITTER ms either way (half of each on the sender's side, half on the receiver's).
# Quick duels (one phone crashes a second into the match, the other plays on) and rooms of three
# (two guests crash, the owner plays on) run at each loss level, several at once, each in its own
# set of namespaces with its own service and a hard time bound. For each match: did it start on
# every phone, end on every phone, and do the results agree (one winner, the others out, places
# 1..n)? The figures: per loss level the matches run, started, ended and agreeing, and the time
# from the losing phone's crash (the last one, in a room) to the winner's result, p50/p99
# (nearest rank). The datagrams seen and dropped are counted by message, and every match that
# did not agree is listed with what its phones saw and which of its messages were dropped.
#
#   scripts/netfault.sh [--loss 0,5,20] [--duels 50,50,20] [--rooms 5,5,5] [--delay 100+30 | --no-delay]
#                       [--jobs 8] [--bound 60] [--logs DIR] [--build DIR] [--judge DIR] [--short]
#
#   --loss LIST     loss levels in percent, run one after the other
#   --duels LIST    quick duels per level (one number: the same at every level)
#   --rooms LIST    rooms of three per level (likewise)
#   --delay D+J     one-way delay and jitter in ms between any two hosts (default 100+30)
#   --no-delay      no vde_switch or wirefilter: the bridge alone
#   --jobs N        matches played at once, each in its own namespaces (default 8; 1..40)
#   --bound S       hard bound of one match in seconds, everything included (default 60)
#   --logs DIR      keep every match's logs there, in DIR/lossL/duelN and roomN (a level's folder is
#                   emptied first); default: a temporary folder, removed at the end
#   --build DIR     where tapsphere and tapsphere-rooms are (default build/release)
#   --judge DIR     no run: judge again the matches kept in DIR by --logs, and print the figures
#   --short         the suite's version: 3 duels at 0 % and 2 at 20 % loss, one room of three at
#                   0 %, all with the delay, two at once
#
# Root only (namespaces, nftables, tap devices): otherwise, or without nft, vde_switch, wirefilter
# or timeout, it says why in one line and exits 77 (skipped). Exit 0 when every match started,
# ended and agreed, 1 when one did not, 2 for a bad argument. Every process it started and every
# namespace it made is gone when it ends, fails or is interrupted.
set -euo pipefail
export LC_ALL=C   # $EPOCHREALTIME and printf's numbers with a decimal point
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

losses="0,5,20"
duels="50,50,20"
rooms="5,5,5"
delay="100+30"
jobs=8
bound=60
logs=""
build="$root/build/release"
judge_only=0

usage() { sed -n '2,36p' "$0" | sed 's/^# \{0,1\}//'; }
bad() { echo "netfault: $1" >&2; exit 2; }
while (($#)); do
  # A flag that takes a value does not take the next flag for it.
  case "$1" in
    --loss|--duels|--rooms|--delay|--jobs|--bound|--logs|--build|--judge)
      (($# >= 2)) && [[ $2 != --* ]] || bad "$1 needs a value" ;;
  esac
  case "$1" in
    --loss) losses="$2"; shift 2 ;;
    --duels) duels="$2"; shift 2 ;;
    --rooms) rooms="$2"; shift 2 ;;
    --delay) delay="$2"; shift 2 ;;
    --no-delay) delay=""; shift ;;
    --jobs) jobs="$2"; shift 2 ;;
    --bound) bound="$2"; shift 2 ;;
    --logs) logs="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --judge) judge_only=1 logs="$2"; shift 2 ;;
    --short) losses="0,20"; duels="3,2"; rooms="1,0"; delay="100+30"; jobs=2; bound=40; shift ;;
    -h|--help) usage; exit 0 ;;
    *) echo "netfault: unknown argument $1 (see --help)" >&2; exit 2 ;;
  esac
done

IFS=, read -r -a loss_list <<<"$losses"
IFS=, read -r -a duel_list <<<"$duels"
IFS=, read -r -a room_list <<<"$rooms"
((${#loss_list[@]} >= 1 && ${#loss_list[@]} <= 10)) || bad "--loss takes 1 to 10 levels"
for l in "${loss_list[@]}"; do [[ "$l" =~ ^[0-9]{1,2}$|^100$ ]] || bad "--loss takes percentages 0..100, not $l"; done
per_level() {   # a list of one number or one per level -> that many numbers
  local -n list=$1
  local what=$2 n
  ((${#list[@]} == 1)) && while ((${#list[@]} < ${#loss_list[@]})); do list+=("${list[0]}"); done
  ((${#list[@]} == ${#loss_list[@]})) || bad "$what takes one number or one per loss level"
  for n in "${list[@]}"; do [[ "$n" =~ ^[0-9]{1,4}$ ]] || bad "$what takes counts 0..9999, not $n"; done
}
per_level duel_list --duels
per_level room_list --rooms
if [[ -n "$delay" ]]; then
  [[ "$delay" =~ ^([0-9]{1,4})\+([0-9]{1,4})$ ]] || bad "--delay takes MS+JITTER, for example 100+30"
  delay_ms=${BASH_REMATCH[1]} jitter_ms=${BASH_REMATCH[2]}
  ((jitter_ms <= delay_ms)) || bad "--delay: the jitter cannot be larger than the delay"
fi
[[ "$jobs" =~ ^[0-9]+$ ]] && ((jobs >= 1 && jobs <= 40)) || bad "--jobs takes 1..40"
[[ "$bound" =~ ^[0-9]+$ ]] && ((bound >= 30 && bound <= 600)) || bad "--bound takes 30..600 seconds"

skip() { echo "netfault: skipped: $1"; exit 77; }
((judge_only)) && [[ ! -d "$logs" ]] && { echo "netfault: --judge: no folder $logs" >&2; exit 2; }
((judge_only)) || [[ "$(id -u)" -eq 0 ]] || skip "needs root (network namespaces, nftables, tap devices)"
((judge_only)) || for tool in ip nft timeout; do command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup.sh)"; done
if [[ -n "$delay" ]] && ! ((judge_only)); then
  for tool in vde_switch wirefilter; do command -v "$tool" >/dev/null || skip "$tool is not installed (Debian vde2, scripts/setup.sh)"; done
  [[ -c /dev/net/tun ]] || skip "no /dev/net/tun for the delay's tap devices"
fi
game="$build/tapsphere" service="$build/tapsphere-rooms"
((judge_only)) || for program in "$game" "$service"; do
  [[ -x "$program" ]] || { echo "netfault: $program is not built (scripts/setup.sh release)" >&2; exit 1; }
done

# ---- The network ------------------------------------------------------------------------------
# Slot s (1..jobs) holds one match at a time: its service at 10.77.s.1 and phones at 10.77.s.11..13,
# each in its own namespace; all on bridge br0 of the fabric namespace, /16.
tag="tsnf$$"
fab="$tag-fab"
work="$(mktemp -d /tmp/tapsphere-netfault.XXXXXX)"
[[ -n "$logs" ]] && { mkdir -p "$logs"; logs="$(cd "$logs" && pwd)"; }
out="${logs:-$work/matches}"
mkdir -p "$out"
made=()      # namespaces made here
workers=()   # slot workers running now

cleanup() {
  trap - INT TERM EXIT
  local pid ns
  for pid in "${workers[@]}"; do kill "$pid" 2>/dev/null || true; done
  # What runs in our namespaces is ours: the games, services, switches and filters.
  for ns in "${made[@]}"; do
    for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -KILL "$pid" 2>/dev/null || true; done
  done
  wait 2>/dev/null || true
  for ns in "${made[@]}"; do ip netns del "$ns" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

host_ns() { echo "$tag-s$1-$2"; }        # slot, host (svc, p1, p2, p3)
host_ip() { [[ $2 == svc ]] && echo "10.77.$1.1" || echo "10.77.$1.1${2#p}"; }
host_mac() { printf '02:77:00:%02x:00:%02x' "$1" "$([[ $2 == svc ]] && echo 1 || echo $((10 + ${2#p})))"; }
hosts=(svc p1 p2 p3)

add_ns() { ip netns add "$1"; made+=("$1"); ip -n "$1" link set lo up; }

# The host's link into the fabric; with the delay, through its own vde hub and wirefilter:
# host - veth - bridge bh - tap a - vde_switch - wirefilter - tap b - br0.
add_host() {
  local slot=$1 host=$2 ns v
  ns="$(host_ns "$slot" "$host")"
  v="v$slot${host}"
  add_ns "$ns"
  ip -n "$fab" link add "$v" type veth peer name eth0 netns "$ns"
  ip -n "$ns" link set eth0 address "$(host_mac "$slot" "$host")"
  ip -n "$ns" addr add "$(host_ip "$slot" "$host")/16" dev eth0
  ip -n "$ns" link set eth0 up
  if [[ -z "$delay" ]]; then
    ip -n "$fab" link set "$v" master br0 up
    return
  fi
  local bh="b$slot$host" ta="a$slot$host" tb="t$slot$host" sock="$work/vde/$slot$host"
  ip -n "$fab" link add "$bh" type bridge
  ip -n "$fab" tuntap add "$ta" mode tap
  ip -n "$fab" tuntap add "$tb" mode tap
  ip -n "$fab" link set "$v" master "$bh" up
  ip -n "$fab" link set "$ta" master "$bh" up
  ip -n "$fab" link set "$tb" master br0 up
  ip -n "$fab" link set "$bh" up
  mkdir -p "$work/vde"
  ip netns exec "$fab" vde_switch --daemon --hub --tap "$ta" --sock "$sock" </dev/null >"$work/vde/$slot$host.switch.log" 2>&1
  ip netns exec "$fab" setsid -f sh -c "sleep infinity | wirefilter -v $sock:tap://$tb -d $((delay_ms / 2))+$((jitter_ms / 2))" \
    </dev/null >"$work/vde/$slot$host.filter.log" 2>&1
}

# Every host of a slot knows the others' hardware addresses: no ARP through the delay.
add_neighbours() {
  local slot=$1 a b
  for a in "${hosts[@]}"; do
    for b in "${hosts[@]}"; do
      [[ $a == "$b" ]] && continue
      ip -n "$(host_ns "$slot" "$a")" neigh replace "$(host_ip "$slot" "$b")" lladdr "$(host_mac "$slot" "$b")" dev eth0 nud permanent
    done
  done
}

make_network() {
  add_ns "$fab"
  ip -n "$fab" link add br0 type bridge
  ip -n "$fab" link set br0 up
  local slot host
  for ((slot = 1; slot <= jobs; ++slot)); do
    for host in "${hosts[@]}"; do add_host "$slot" "$host"; done
    add_neighbours "$slot"
  done
}

# ---- Loss ----------------------------------------------------------------------------------------
# One random number per datagram (in the mark), then one chain per kind of message, which counts
# what it sees and drops the datagrams whose number is below the level: the same loss for every
# kind, and the counters say which messages were lost. A peer datagram is a six-character check
# code and the message, whose first three characters are its code (payload offset 6, bit 112 of
# the transport header).
kinds=(svc-request svc-reply out-098 won-099 start-200 rematch-190 left-10 position-120 clock-001-002 other)
set_loss() {   # namespace, percent: a fresh table, counters at 0
  local ns=$1 p=$2 kind chains=""
  for kind in "${kinds[@]}"; do chains+="chain $kind { counter; meta mark < $p counter drop; }"$'\n'; done
  ip netns exec "$ns" nft -f - <<EOF
table inet tsloss
delete table inet tsloss
table inet tsloss {
$chains
  chain out {
    type filter hook output priority 0; policy accept;
    meta l4proto != udp accept
    meta mark set numgen random mod 100
    udp dport 40000 goto svc-request
    udp sport 40000 goto svc-reply
    udp length < 17 goto other
    @th,112,24 0x303938 goto out-098
    @th,112,24 0x303939 goto won-099
    @th,112,24 0x323030 goto start-200
    @th,112,24 0x313930 goto rematch-190
    @th,112,24 0x2d3130 goto left-10
    @th,112,24 0x313230 goto position-120
    @th,112,24 0x303031 goto clock-001-002
    @th,112,24 0x303032 goto clock-001-002
    goto other
  }
}
EOF
}

# "kind seen dropped" for each kind of message sent by that namespace.
read_loss() {
  ip netns exec "$1" nft list table inet tsloss | awk '
    /^[ \t]*chain / { chain = $2; n = 0; next }
    /counter packets/ { for (i = 1; i <= NF; ++i) if ($i == "packets") v = $(i + 1)
                        if (chain != "out") { if (n++ == 0) seen[chain] = v; else dropped[chain] = v } }
    END { for (c in seen) print c, seen[c], dropped[c] + 0 }'
}

# ---- One match ---------------------------------------------------------------------------------
stamp() {   # every line with the moment it came, in seconds since 1970
  local line
  while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done
}

# A game in the slot's namespace for that host, bounded; its events stamped into DIR/NAME.log.
launch() {   # slot host dir name seconds
  local slot=$1 host=$2 dir=$3 name=$4 seconds=$5
  ( ip netns exec "$(host_ns "$slot" "$host")" timeout -k 2 "$seconds" "$game" --headless --data-dir "$dir/$name.data" \
      --rooms "$(host_ip "$slot" svc):40000" --p2p-port 12128 --log-events --script "$dir/$name.txt" 2>"$dir/$name.err"
    echo $? >"$dir/$name.rc" ) | stamp >"$dir/$name.log" &
}

await() {   # file, extended regex, seconds: the first matching line, or nothing after the time
  local file=$1 pattern=$2 until=$((SECONDS + $3)) line
  while ((SECONDS < until)); do
    line="$(grep -m1 -E -- "$pattern" "$file" 2>/dev/null || true)"
    [[ -n "$line" ]] && { echo "$line"; return 0; }
    sleep 0.1
  done
  return 1
}

start_service() {   # slot dir seconds -> the service's pid in $service_pid
  local slot=$1 dir=$2
  ip netns exec "$(host_ns "$slot" svc)" timeout -k 2 "$3" "$service" --listen "$(host_ip "$slot" svc):40000" --verbose \
    >"$dir/service.log" 2>&1 &
  service_pid=$!
  await "$dir/service.log" "listening on" 10 >/dev/null || echo "service did not start" >>"$dir/notes"
}

# The service stops; each host's counters go to DIR/loss under the name of what ran there.
end_match() {   # slot dir name-of-p1 [name-of-p2 [name-of-p3]]
  local slot=$1 dir=$2 names=(service "${@:3}") i
  kill "$service_pid" 2>/dev/null || true
  wait "$service_pid" 2>/dev/null || true
  for i in "${!names[@]}"; do read_loss "$(host_ns "$slot" "${hosts[$i]}")" | sed "s/^/${names[$i]} /"; done >"$dir/loss"
}

enter='1.5 click HomeTwoPlayers
2 click RulesOk
2 wait connected 10
'
crash_after=1.0   # s after the match start: the sticks are still shielded (3 s), so only the script crashes

play_duel() {   # slot loss dir
  local slot=$1 loss=$2 dir=$3 h
  mkdir -p "$dir"
  for h in "${hosts[@]}"; do set_loss "$(host_ns "$slot" "$h")" "$loss"; done
  start_service "$slot" "$dir" $((bound + 5))
  local start="${enter}0.3 click QuickMatch
0.3 wait countdown $((bound - 15))
0 wait match_start 15
"
  printf '%s0 wait match_end %d\n2 quit\n' "$start" $((bound - 15)) >"$dir/straight.txt"
  printf '%s%s crash\n%s wait match_end 10\n3 quit\n' "$start" "$crash_after" "$crash_after" >"$dir/crasher.txt"
  launch "$slot" p1 "$dir" straight "$bound"
  local a=$!
  launch "$slot" p2 "$dir" crasher "$bound"
  local b=$!
  wait "$a" "$b" 2>/dev/null || true
  end_match "$slot" "$dir" straight crasher
}

play_room() {   # slot loss dir
  local slot=$1 loss=$2 dir=$3 h
  mkdir -p "$dir"
  for h in "${hosts[@]}"; do set_loss "$(host_ns "$slot" "$h")" "$loss"; done
  start_service "$slot" "$dir" $((bound + 5))
  printf '%s0.3 click JoinRoom\n0.5 click CreateRoom\n0.5 wait room_created 15\n0 wait room_member 20\n0 wait room_member 20\n1 click StartRoom\n1 wait match_start 15\n0 wait match_end %d\n2 quit\n' \
    "$enter" $((bound - 20)) >"$dir/owner.txt"
  launch "$slot" p1 "$dir" owner "$bound"
  local pids=($!) created id
  if created="$(await "$dir/owner.log" ' event room_created ' 30)"; then
    id="${created##* id=}" id="${id%% *}"
    local n crash
    for n in 1 2; do
      crash=$([[ $n == 1 ]] && echo 1.0 || echo 1.5)
      printf '%s0.3 click JoinRoom\n0.5 field RoomField %s\n0.7 click JoinButton\n0.7 wait room_joined 15\n0 wait match_start %d\n%s crash\n%s wait match_end 10\n3 quit\n' \
        "$enter" "$id" $((bound - 25)) "$crash" "$crash" >"$dir/guest$n.txt"
      launch "$slot" "p$((n + 1))" "$dir" "guest$n" $((bound - 5))
      pids+=($!)
      # The owner's script waits for one room_member event per guest, and one wait takes every
      # event of its frame: the second guest comes once the owner has admitted the first, so the
      # two admissions never share a frame.
      [[ $n == 1 ]] && { await "$dir/guest1.log" ' event room_joined ' 20 >/dev/null || echo "guest1 did not join" >>"$dir/notes"; }
      [[ $n == 1 ]] && { await "$dir/owner.log" ' event room_member peer=1 ' 20 >/dev/null || echo "guest1 not admitted" >>"$dir/notes"; }
    done
  else
    echo "no room made" >>"$dir/notes"
  fi
  wait "${pids[@]}" 2>/dev/null || true
  end_match "$slot" "$dir" owner guest1 guest2
}

# ---- Judging a match -----------------------------------------------------------------------------
event() { grep -m1 -E " event $2( |$)" "$1/$3.log" 2>/dev/null || true; }   # dir, event, phone
field() { local v="${1##* $2=}"; [[ "$v" == "$1" ]] && return; echo "${v%% *}"; }
stamp_of() { echo "${1%% *}"; }

# Where a phone got to: the last milestone it reached.
progress() {   # dir phone
  local m last=none
  for m in connected match_found room_created room_joined countdown match_start match_end; do
    [[ -n "$(event "$1" "$m" "$2")" ]] && last=$m
  done
  echo "$last"
}

# What the dropped counters say for this match: each phone's (and the service's) messages with a
# drop, as dropped/sent.
dropped_note() {
  awk '$4 > 0 { printf "%s%s %s %d/%d", (n++ ? ", " : ""), $1, $2, $4, $3 } END { if (!n) printf "none" }' "$1/loss" 2>/dev/null
}

# Why a match did not agree: the first thing that went wrong, in the order a match goes.
cause() {   # kind dir phone... (as judge)
  local kind=$1 dir=$2 p
  shift 2
  local phones=("$@")
  if [[ $kind == room ]]; then
    [[ -n "$(event "$dir" room_created owner)" ]] || { echo "room not made"; return; }
    for p in guest1 guest2; do [[ -n "$(event "$dir" room_joined "$p")" ]] || { echo "guest not in the room"; return; }; done
    (($(grep -o ' event room_member .*endpoint=[^ ]*' "$dir/owner.log" | sed 's/.*endpoint=//' | sort -u | wc -l) >= 2)) ||
      { echo "guest not admitted by the owner"; return; }
    [[ -n "$(event "$dir" match_start owner)" ]] || { echo "owner did not start"; return; }
    for p in guest1 guest2; do [[ -n "$(event "$dir" match_start "$p")" ]] || { echo "guest did not start"; return; }; done
  else
    for p in "${phones[@]}"; do [[ -n "$(event "$dir" match_found "$p")" ]] || { echo "not paired"; return; }; done
    for p in "${phones[@]}"; do [[ -n "$(event "$dir" match_start "$p")" ]] || { echo "paired, not started"; return; }; done
  fi
  # Out of step: one phone's match began while another's was nearly over (its pairing reply or
  # start came late), or an end report reached a phone before its own start, which forgets it.
  local spread early
  spread="$(for p in "${phones[@]}"; do stamp_of "$(event "$dir" match_start "$p")"; done |
    awk 'NR == 1 || $1 < lo { lo = $1 } NR == 1 || $1 > hi { hi = $1 } END { printf "%.1f", hi - lo }')"
  awk -v s="$spread" 'BEGIN { exit !(s > 1) }' && { echo "started out of step ($spread s apart)"; return; }
  for p in "${phones[@]}"; do
    early="$(event "$dir" peer_end "$p")"
    [[ -n "$early" ]] && awk -v a="$(stamp_of "$early")" -v b="$(stamp_of "$(event "$dir" match_start "$p")")" 'BEGIN { exit !(a < b) }' &&
      { echo "started out of step (an end reached $p before its start)"; return; }
  done
  for p in "${phones[@]:1}"; do [[ -n "$(event "$dir" match_end "$p")" ]] || { echo "crash not ended"; return; }; done
  local winner
  winner="$(event "$dir" match_end "${phones[0]}")"
  [[ -n "$winner" ]] || { echo "no result for the one playing on"; return; }
  if [[ "$(field "$winner" result)" != win ]]; then
    if (($(grep -c ' event peer_end ' "$dir/${phones[0]}.log") < ${#phones[@]} - 1)); then
      echo "an end report lost: the one playing on went out later"
    else
      echo "the one playing on heard every end and lost"
    fi
    return
  fi
  echo "places disagree"
}

# One line: kind loss id started ended agreeing latency_ms cause note
judge() {   # kind loss id dir phone... (the one who plays on first, then those who crash, in order)
  local kind=$1 loss=$2 id=$3 dir=$4
  shift 4
  local phones=("$@") p started=1 ended=1 agree=1 note="" wins=0 places=""
  for p in "${phones[@]}"; do
    [[ -n "$(event "$dir" match_start "$p")" ]] || started=0
    local end
    end="$(event "$dir" match_end "$p")"
    if [[ -z "$end" ]]; then
      ended=0 agree=0 note+="$p: no result (got to $(progress "$dir" "$p")); "
      continue
    fi
    local result place heard
    result="$(field "$end" result)" place="$(field "$end" place)"
    places+="$place "
    [[ $result == win ]] && ((++wins))
    heard="$(grep -c ' event peer_end ' "$dir/$p.log" 2>/dev/null || true)"
    note+="$p: $result place $place, heard $heard of $((${#phones[@]} - 1)) ends; "
  done
  ((started)) || agree=0
  # One winner, the one who played on; the others out; places 1..n once each.
  if ((agree)); then
    [[ $wins == 1 && "$(field "$(event "$dir" match_end "${phones[0]}")" result)" == win ]] || agree=0
    [[ "$(tr ' ' '\n' <<<"$places" | grep . | sort -n | tr '\n' ' ')" == "$(seq -s ' ' 1 ${#phones[@]}) " ]] || agree=0
  fi
  local latency=- why=-
  if ((agree)); then
    local crash win
    crash="$(stamp_of "$(event "$dir" match_end "${phones[-1]}")")"
    win="$(stamp_of "$(event "$dir" match_end "${phones[0]}")")"
    latency="$(awk -v a="$crash" -v b="$win" 'BEGIN { printf "%.1f", (b - a) * 1000 }')"
  else
    why="$(cause "$kind" "$dir" "${phones[@]}")"
  fi
  [[ -f "$dir/notes" ]] && note+="$(tr '\n' ';' <"$dir/notes") "
  note+="dropped: $(dropped_note "$dir")"
  printf '%s\t%s\t%s\t%d\t%d\t%d\t%s\t%s\t%s\n' "$kind" "$loss" "$id" "$started" "$ended" "$agree" "$latency" "$why" "$note"
}

# ---- Running a level -----------------------------------------------------------------------------
run_slot() {   # slot loss duels rooms: the slot's share of the matches, in turn
  set +e   # one match going wrong is a figure, not the end of the slot
  local slot=$1 loss=$2 nd=$3 nr=$4 j total=$(($3 + $4)) dir
  for ((j = slot - 1; j < total; j += jobs)); do
    if ((j < nd)); then
      dir="$out/loss$loss/duel$((j + 1))"
      play_duel "$slot" "$loss" "$dir"
      judge duel "$loss" $((j + 1)) "$dir" straight crasher >"$dir/result"
    else
      dir="$out/loss$loss/room$((j - nd + 1))"
      play_room "$slot" "$loss" "$dir"
      judge room "$loss" $((j - nd + 1)) "$dir" owner guest1 guest2 >"$dir/result"
    fi
  done
}

percentile() {   # q (0..1), values on stdin: nearest rank
  sort -n | awk -v q="$1" '{ v[++n] = $1 } END { if (!n) { print "-"; exit } r = int(q * n); if (r < q * n) ++r; if (r < 1) r = 1; print v[r] }'
}

began=$SECONDS
if ((judge_only)); then
  for loss in "${loss_list[@]}"; do
    for dir in "$out/loss$loss"/duel* "$out/loss$loss"/room*; do
      [[ -d "$dir" ]] || continue
      name="${dir##*/}"
      if [[ $name == duel* ]]; then judge duel "$loss" "${name#duel}" "$dir" straight crasher >"$dir/result"
      else judge room "$loss" "${name#room}" "$dir" owner guest1 guest2 >"$dir/result"; fi
    done
  done
else
  echo "netfault: $jobs at once; loss ${losses//,/ %, } %; delay ${delay:-none}${delay:+ ms}; bound ${bound} s a match; logs in $out"
  make_network
  for i in "${!loss_list[@]}"; do
    loss=${loss_list[$i]} nd=${duel_list[$i]} nr=${room_list[$i]}
    level_began=$SECONDS
    rm -rf "${out:?}/loss$loss"   # a level's folder holds this run's matches only
    workers=()
    for ((slot = 1; slot <= jobs && slot <= nd + nr; ++slot)); do
      run_slot "$slot" "$loss" "$nd" "$nr" 2>>"$work/slots.err" &
      workers+=($!)
    done
    wait "${workers[@]}" || true
    workers=()
    echo "netfault: loss $loss %: $nd duels, $nr rooms in $((SECONDS - level_began)) s"
  done
  # What went wrong in the slots themselves (a command of the set-up), not in a match.
  [[ -s "$work/slots.err" ]] && sed 's/^/netfault: slot: /' "$work/slots.err" >&2
fi

results="$(for loss in "${loss_list[@]}"; do cat "$out/loss$loss"/*/result 2>/dev/null || true; done)"
summary() {   # kind
  awk -F'\t' -v k="$1" '$1 == k { found = 1 } END { exit !found }' <<<"$results" || return 0
  printf '%-6s %6s %5s %8s %6s %6s %7s %10s %9s %9s\n' "$1s" "loss %" run started ended agree share "of started" "p50 ms" "p99 ms"
  local loss rows run started ended agree
  for loss in "${loss_list[@]}"; do
    rows="$(awk -F'\t' -v k="$1" -v l="$loss" '$1 == k && $2 == l' <<<"$results")"
    [[ -n "$rows" ]] || continue
    read -r run started ended agree < <(awk -F'\t' '{ ++n; s += $4; e += $5; a += $6 } END { print n, s, e, a }' <<<"$rows")
    printf '%-6s %6s %5d %8d %6d %6d %6.1f%% %10s %9s %9s\n' "" "$loss" "$run" "$started" "$ended" "$agree" \
      "$(awk -v a="$agree" -v n="$run" 'BEGIN { print 100 * a / n }')" \
      "$(awk -F'\t' '$4 == 1 { ++n; a += $6 } END { if (n) printf "%.1f%%", 100 * a / n; else printf "-" }' <<<"$rows")" \
      "$(awk -F'\t' '$7 != "-" { print $7 }' <<<"$rows" | percentile 0.5)" \
      "$(awk -F'\t' '$7 != "-" { print $7 }' <<<"$rows" | percentile 0.99)"
  done
}
echo
summary duel
summary room
echo
echo "datagrams sent and dropped, by message (all matches of a level):"
for loss in "${loss_list[@]}"; do
  cat "$out/loss$loss"/*/loss 2>/dev/null | awk -v l="$loss" '
    { s[$2] += $3; d[$2] += $4 } END { printf "  loss %s %%:", l; for (k in s) if (s[k]) printf " %s %d/%d", k, d[k], s[k]; print "" }'
done
failed="$(awk -F'\t' '$6 != 1' <<<"$results")"
if [[ -n "$failed" ]]; then
  echo
  echo "why the others did not agree (the first thing that went wrong):"
  awk -F'\t' '{ why = $8; sub(/ \(.*\)$/, "", why); ++c[$1 "s at " $2 " %: " why] } END { for (k in c) printf "  %s: %d\n", k, c[k] }' <<<"$failed" | sort
  echo "matches that did not agree ($(grep -c . <<<"$failed")):"
  awk -F'\t' '{ printf "  %s %s at %s %%, %s: %s\n", $1, $3, $2, $8, $9 }' <<<"$failed"
fi
echo "netfault: $(grep -c . <<<"$results") matches in $((SECONDS - began)) s"
[[ -z "$failed" && -n "$results" ]]

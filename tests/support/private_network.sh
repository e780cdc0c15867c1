#!/bin/sh
# Runs a test program in a network of its own: a new network namespace whose only device is its
# loopback, brought up. The ports the game and its tests bind by number (the room service's 40000,
# the game's 12128 and the ones after it, a port picked free and bound again a moment later) are
# then the test's alone: a copy of the game played beside the suite, or another run of the suite,
# can neither hold them nor answer on them, and nothing the test sends leaves the namespace.
#
# Root makes the namespace directly; another user gets one inside a user namespace where the
# system allows that. Where neither can be made, the program runs on the machine's network with
# TS_PRIVATE_NETWORK=0 and the reason in TS_PRIVATE_NETWORK_WHY, and the tests that need their
# ports to themselves skip with that line (tests/support/private_network.h).
#   tests/support/private_network.sh PROGRAM [ARGS...]
set -u
PATH="$PATH:/usr/sbin:/sbin"   # ip, where a user's PATH leaves those out
if [ "${TS_PRIVATE_NETWORK:-}" = 1 ]; then
  exec "$@"   # already inside one
fi
inside='ip link set lo up && TS_PRIVATE_NETWORK=1 exec "$@"'
if ! command -v ip >/dev/null 2>&1; then
  why="no ip command to bring a private network's loopback up (Debian package iproute2; scripts/setup.sh installs it)"
elif [ "$(id -u)" -eq 0 ] && unshare -n true 2>/dev/null; then
  exec unshare -n sh -c "$inside" private-network "$@"
elif unshare -rn true 2>/dev/null; then
  exec unshare -rn sh -c "$inside" private-network "$@"
elif [ "$(id -u)" -eq 0 ]; then
  why="root, but this system refuses a new network namespace (unshare -n)"
else
  why="not root, and this system refuses a user namespace (unshare -rn)"
fi
TS_PRIVATE_NETWORK=0 TS_PRIVATE_NETWORK_WHY="$why" exec "$@"

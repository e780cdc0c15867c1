#!/usr/bin/env bash
# Installs what the project needs from Debian packages (only what is missing), then configures
# and builds one preset. Usage: scripts/setup.sh [preset [target ...]]   (default: release, every
# target; "fuzz" also installs clang 16 with its libFuzzer and sanitizer runtimes; "web" emscripten,
# Chromium for the page tests, stb, gnulib's MD5, fonttools and brotli, and builds the page into
# build/web/site). Naming targets builds only those, as ./play does with the game and the room service.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
targets=("${@:2}")

packages=(
  build-essential cmake pkg-config git
  libfmt-dev libglm-dev libssl-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev libpng-dev
  libgles-dev libegl-dev libgles2 libegl-mesa0 libgl1-mesa-dri
  libfontconfig-dev fontconfig fonts-dejavu-core fonts-wqy-microhei
  libgtest-dev libgmock-dev libbenchmark-dev libxxhash-dev
  xvfb xauth
  libhiredis-dev redis-server
  # the room service's WebSocket door for pages: Beast over Asio (header-only), TLS by OpenSSL
  libboost1.81-dev
  # the network-fault run (scripts/netfault.sh, and its short version in the suite): namespaces,
  # random loss, delay
  iproute2 nftables vde2
)
# Benchmark references only: bench_rooms_rate compares the room service with coturn's STUN
# answers when it is installed. Opt in with TS_BENCH_REFERENCES=1; its system service is then
# disabled again, so setting up a build never leaves a STUN/TURN server running.
if [ "${TS_BENCH_REFERENCES:-0}" = 1 ]; then
  packages+=(coturn)
fi
if [ "$preset" = fuzz ]; then
  packages+=(clang-16 libclang-rt-16-dev libfuzzer-16-dev)
fi
if [ "$preset" = web ]; then
  packages+=(emscripten nodejs chromium libstb-dev gnulib python3-fonttools python3 brotli)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    as_root=()
  elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    as_root=(sudo -n)
  else
    echo "setup: these Debian packages are missing: ${missing[*]}" >&2
    echo "setup: run as root, or give this user sudo, or install them yourself with apt-get." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
  if [[ " ${missing[*]} " == *" coturn "* ]] && command -v systemctl >/dev/null && [ -d /run/systemd/system ]; then
    "${as_root[@]}" systemctl disable --now coturn >/dev/null 2>&1 || true
  fi
  # redis-server is for the room service's tests, benchmarks and scripts/rooms-cluster.sh, which
  # start their own on loopback: its system service is not left running either.
  if [[ " ${missing[*]} " == *" redis-server "* ]] && command -v systemctl >/dev/null && [ -d /run/systemd/system ]; then
    "${as_root[@]}" systemctl disable --now redis-server >/dev/null 2>&1 || true
  fi
fi

jobs="$(nproc 2>/dev/null || echo 2)"
if [ "$preset" = web ]; then
  export NODE_PATH=/usr/share/nodejs   # Debian's emscripten finds its node modules there
fi
cmake --preset "$preset" >/dev/null
if ((${#targets[@]})); then
  cmake --build --preset "$preset" -j "$jobs" --target "${targets[@]}"
else
  cmake --build --preset "$preset" -j "$jobs"
fi

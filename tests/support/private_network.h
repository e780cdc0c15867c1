#pragma once
// Tests that bind ports by number (the game's own 12128, the room service's 40000), or pick a free
// port and let a child bind it a moment later, need a network no other program shares: ctest runs
// every test binary through tests/support/private_network.sh, which makes one. Where the system
// refuses one, such a test skips with the launcher's reason rather than fail on a machine where a
// copy of the game is playing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace ts::test {

// Empty when this process has a network of its own, or was started by hand (no launcher: the
// developer chose the machine's network); otherwise the one line a test skips with.
inline std::string NoPrivateNetwork() {
    const char* state = std::getenv("TS_PRIVATE_NETWORK");
    if (!state || std::string(state) != "0") return {};
    const char* why = std::getenv("TS_PRIVATE_NETWORK_WHY");
    return std::string("needs a network of its own for its fixed ports: ") + (why ? why : "none could be made");
}

}  // namespace ts::test

// In a test body or SetUp: skips unless the test's ports are its own.
#define TS_SKIP_WITHOUT_PRIVATE_NETWORK()                                                     \
    if (const std::string tsNoPrivateNetwork = ::ts::test::NoPrivateNetwork(); tsNoPrivateNetwork.empty()) { \
    } else                                                                                    \
        GTEST_SKIP() << tsNoPrivateNetwork

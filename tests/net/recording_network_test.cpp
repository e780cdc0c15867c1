// The recording network a client state machine is tested on: scripted answers, recorded sends.
#include "platform/net/recording_network.h"

#include <gtest/gtest.h>

namespace ts {
namespace {

TEST(RecordingNetwork, ScriptsLookupsAndPortsAndRecordsTraffic) {
    RecordingNetwork net;
    net.SetHost("rooms.lan", 0x0A000063u);
    EXPECT_EQ(net.Resolve("rooms.lan"), 0x0A000063u);
    EXPECT_EQ(net.Resolve("10.0.0.1"), 0x0A000001u);
    EXPECT_FALSE(net.Resolve("nowhere"));
    // The dotted address and the failed lookup count as well as the scripted name, so the three
    // calls above give 3.
    EXPECT_EQ(net.ResolveCalls(), 3);

    std::string error;
    std::vector<std::string> received;
    auto handler = [&](std::span<const char> d, const Endpoint&) { received.emplace_back(d.data(), d.size()); };
    net.SetPortInUse(12128);
    EXPECT_FALSE(net.Open({0, 12128}, handler, error));
    EXPECT_NE(error.find("address in use"), std::string::npos);
    // The refused Open left no handler in place, so Deliver returns false; the exact list compared
    // below would show "lost" if it had got through.
    EXPECT_FALSE(net.Deliver("lost", {1, 1}));

    ASSERT_TRUE(net.Open({0, 0}, handler, error));
    // Port 0 asks for a chosen port, and the recording network's first choice is the fixed 50000,
    // so the test can name it.
    EXPECT_EQ(net.LocalEndpoint()->port, 50000);
    EXPECT_TRUE(net.Send({0x0A000063u, 40000}, std::string_view("abc")));
    // A send to port 0 is refused and leaves no record, which is why TakeSent below holds one
    // datagram.
    EXPECT_FALSE(net.Send({0x0A000063u, 0}, std::string_view("abc")));
    EXPECT_TRUE(net.Deliver("reply", {0x0A000063u, 40000}));
    EXPECT_EQ(received, std::vector<std::string>{"reply"});
    const auto sent = net.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].datagram, "abc");
    EXPECT_EQ(sent[0].to, (Endpoint{0x0A000063u, 40000}));
    EXPECT_TRUE(net.TakeSent().empty());

    net.Close();
    EXPECT_FALSE(net.Deliver("after close", {1, 1}));
    EXPECT_FALSE(net.Send({1, 1}, std::string_view("x")));
}

}  // namespace
}  // namespace ts

// The socket layer on real UDP over 127.0.0.1, always on ports the system picks.
#include "platform/net/name_lookup.h"
#include "platform/net/receive_loop.h"
#include "platform/net/udp_network.h"
#include "platform/net/udp_socket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ts {
namespace {

using namespace std::chrono_literals;

UdpSocket BindLoopback() {
    std::string error;
    auto socket = UdpSocket::Bind({kLoopbackAddress, 0}, error);
    EXPECT_TRUE(socket) << error;
    return std::move(*socket);
}

// Datagrams a handler received, with a bounded wait for the next ones.
class Inbox {
public:
    void Add(std::span<const char> d, const Endpoint& from) {
        std::lock_guard lock(mutex_);
        items_.push_back({std::string(d.data(), d.size()), from});
        changed_.notify_all();
    }
    bool WaitFor(size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 5s, [&] { return items_.size() >= count; });
    }
    std::vector<std::pair<std::string, Endpoint>> Items() {
        std::lock_guard lock(mutex_);
        return items_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<std::string, Endpoint>> items_;
};

// Waits until the socket has something to read (bounded), for tests that read without a loop.
bool Readable(const UdpSocket& s) {
    pollfd p{s.Descriptor(), POLLIN, 0};
    return ::poll(&p, 1, 5000) == 1;
}

// The next datagram, read without a loop once the socket has one (bounded); none when none came.
std::optional<std::string> NextDatagram(UdpSocket& s, Endpoint& from) {
    if (!Readable(s)) return std::nullopt;
    char buffer[kMaxDatagram];
    const auto size = s.ReceiveFrom(buffer, from);
    return size ? std::optional<std::string>(std::string(buffer, *size)) : std::nullopt;
}

TEST(UdpSocket, PortZeroBindsASystemChosenPortAndDatagramsArriveWithTheirSender) {
    UdpSocket a = BindLoopback(), b = BindLoopback();
    const Endpoint ea = a.LocalEndpoint(), eb = b.LocalEndpoint();
    EXPECT_EQ(ea.address, kLoopbackAddress);
    EXPECT_NE(ea.port, 0);
    EXPECT_NE(ea.port, eb.port);

    ASSERT_TRUE(a.SendTo(eb, std::string_view("hello")));
    Endpoint from;
    EXPECT_EQ(NextDatagram(b, from), "hello");
    EXPECT_EQ(from, ea);
    char buffer[kMaxDatagram];
    EXPECT_FALSE(b.ReceiveFrom(buffer, from));   // nothing more waiting: no block
}

TEST(UdpSocket, APortInUseIsReported) {
    UdpSocket a = BindLoopback();
    std::string error;
    EXPECT_FALSE(UdpSocket::Bind(a.LocalEndpoint(), error));
    EXPECT_NE(error.find("address in use"), std::string::npos) << error;
}

TEST(UdpSocket, DatagramsOverTheLimitAreDroppedAndCounted) {
    UdpSocket a = BindLoopback(), b = BindLoopback();
    const std::string full(kMaxDatagram, 'x'), over(kMaxDatagram + 1, 'y');
    EXPECT_FALSE(a.SendTo(b.LocalEndpoint(), over));   // we never send one
    // Another program may: send one past our own limit check.
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(kLoopbackAddress);
    to.sin_port = htons(b.LocalEndpoint().port);
    ASSERT_EQ(::sendto(a.Descriptor(), over.data(), over.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(over.size()));
    ASSERT_TRUE(a.SendTo(b.LocalEndpoint(), full));
    ASSERT_TRUE(Readable(b));
    char buffer[kMaxDatagram];
    Endpoint from;
    std::optional<size_t> size;
    for (int tries = 0; tries < 100 && !size; ++tries) {   // the second may land just after the first
        size = b.ReceiveFrom(buffer, from);
        if (!size) std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, kMaxDatagram);
    EXPECT_EQ(b.OversizeDropped(), 1u);
}

TEST(UdpSocket, BatchesGoOutAndComeInInOrderAndStillDropOversizeDatagrams) {
    UdpSocket a = BindLoopback(), b = BindLoopback();
    const std::string over(kMaxDatagram + 1, 'y');
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(kLoopbackAddress);
    to.sin_port = htons(b.LocalEndpoint().port);
    ASSERT_EQ(::sendto(a.Descriptor(), over.data(), over.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(over.size()));
    std::vector<std::string> texts;
    std::vector<DatagramOut> out;
    for (int i = 0; i < 10; ++i) texts.push_back({'d', static_cast<char>('0' + i)});
    for (int i = 0; i < 10; ++i) out.push_back({i == 4 ? Endpoint{kLoopbackAddress, 0} : b.LocalEndpoint(), texts[i]});
    EXPECT_EQ(a.SendMany(out), 10u);   // the one to port 0 is skipped, the rest still go

    std::vector<ReceivedDatagram> in(16);
    std::vector<std::string> got;
    for (int tries = 0; tries < 100 && got.size() < 9; ++tries) {
        ASSERT_TRUE(Readable(b));
        const size_t n = b.ReceiveMany(in);
        for (size_t i = 0; i < n; ++i) {
            got.emplace_back(in[i].bytes, in[i].size);
            EXPECT_EQ(in[i].from, a.LocalEndpoint());
        }
    }
    EXPECT_EQ(got, (std::vector<std::string>{"d0", "d1", "d2", "d3", "d5", "d6", "d7", "d8", "d9"}));
    EXPECT_EQ(b.OversizeDropped(), 1u);
    EXPECT_EQ(b.ReceiveMany(in), 0u);
}

TEST(ReceiveLoop, HandsEveryDatagramToTheHandlerAndStopsPromptlyWhileBlocked) {
    UdpSocket server = BindLoopback(), client = BindLoopback();
    Inbox inbox;
    ReceiveLoop loop(server, [&](std::span<const char> d, const Endpoint& from) { inbox.Add(d, from); });
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(client.SendTo(server.LocalEndpoint(), std::to_string(i)));
    ASSERT_TRUE(inbox.WaitFor(20));
    EXPECT_EQ(inbox.Items().front().first, "0");
    EXPECT_EQ(inbox.Items().back().second, client.LocalEndpoint());

    std::this_thread::sleep_for(20ms);   // the thread is back in poll() with nothing to read
    const auto start = std::chrono::steady_clock::now();
    loop.Stop();
    EXPECT_FALSE(loop.Running());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);   // a generous bound: it must not wait for traffic
    // A datagram after Stop stays on the socket for whoever reads it next: here the test, so the
    // loop did not take it, however slowly its thread would have come to it.
    ASSERT_TRUE(client.SendTo(server.LocalEndpoint(), std::string_view("late")));
    Endpoint from;
    EXPECT_EQ(NextDatagram(server, from), "late");
    EXPECT_EQ(inbox.Items().size(), 20u);   // no handler call after Stop
}

// Every call throws, yet each next datagram still reaches the handler, whole and in the order
// sent (a flood on loopback may drop some, never reorder them), and Stop still comes through.
TEST(ReceiveLoop, StopsUnderAFloodAndSurvivesAThrowingHandler) {
    UdpSocket server = BindLoopback(), client = BindLoopback();
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> handled;
    ReceiveLoop loop(server, [&](std::span<const char> d, const Endpoint&) {
        {
            std::lock_guard lock(mutex);
            handled.emplace_back(d.data(), d.size());
        }
        changed.notify_all();
        throw std::runtime_error("handler fault");
    });
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        for (int i = 0; flooding; ++i) client.SendTo(server.LocalEndpoint(), std::to_string(i));
    });
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, 5s, [&] { return handled.size() >= 100; }));
    }
    loop.Stop();
    EXPECT_FALSE(loop.Running());
    const size_t atStop = [&] {
        std::lock_guard lock(mutex);
        return handled.size();
    }();
    flooding = false;   // the flood went on meanwhile: a loop still reading would hand some on
    flood.join();
    std::lock_guard lock(mutex);
    EXPECT_EQ(handled.size(), atStop);
    int previous = -1;
    for (const std::string& text : handled) {
        const int n = std::stoi(text);
        EXPECT_EQ(text, std::to_string(n));
        EXPECT_GT(n, previous) << "handed over twice or out of order";
        previous = n;
    }
}

// A server that leaves work pending past a batch end (the rooms' Redis round trip) finishes it
// in the idle call, so that call must come after the last batch before the thread waits again,
// even when the socket empties exactly at the end of the loop's last burst (8 reads of 32).
TEST(ReceiveLoop, CallsIdleAfterTheLastBatchOnceTheSocketIsEmpty) {
    UdpSocket server = BindLoopback(), client = BindLoopback();
    for (int i = 0; i < 8 * 32; ++i) ASSERT_TRUE(client.SendTo(server.LocalEndpoint(), std::string_view("x")));
    std::mutex mutex;
    std::string events;   // d: a datagram, b: a batch end, i: idle
    const auto note = [&](char e) {
        std::lock_guard lock(mutex);
        events += e;
    };
    ReceiveLoop loop(server, [&](std::span<const char>, const Endpoint&) { note('d'); }, [&] { note('b'); },
                     [&] { note('i'); });
    const auto quietUntil = [&](std::chrono::steady_clock::time_point until) {
        std::string seen;
        while (std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(20ms);
            std::lock_guard lock(mutex);
            if (!events.empty() && events == seen && events.back() == 'i') return events;
            seen = events;
        }
        std::lock_guard lock(mutex);
        return events;
    };
    std::string first = quietUntil(std::chrono::steady_clock::now() + 5s);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.back(), 'i');
    EXPECT_EQ(first.find("di"), std::string::npos);   // every datagram's batch ended before the idle call

    ASSERT_TRUE(client.SendTo(server.LocalEndpoint(), std::string_view("later")));
    const std::string second = quietUntil(std::chrono::steady_clock::now() + 5s);
    EXPECT_EQ(second.substr(first.size()), "dbi");
}

TEST(UdpNetwork, OpensSendsReceivesAndClosesAgain) {
    UdpNetwork a, b;
    Inbox inbox;
    std::string error;
    ASSERT_TRUE(a.Open({kLoopbackAddress, 0}, [&](std::span<const char> d, const Endpoint& f) { inbox.Add(d, f); }, error));
    ASSERT_TRUE(b.Open({kLoopbackAddress, 0}, [](std::span<const char>, const Endpoint&) {}, error));
    ASSERT_TRUE(b.Send(*a.LocalEndpoint(), std::string_view("ping")));
    ASSERT_TRUE(inbox.WaitFor(1));
    EXPECT_EQ(inbox.Items()[0].first, "ping");
    EXPECT_EQ(inbox.Items()[0].second, *b.LocalEndpoint());

    UdpNetwork c;
    EXPECT_FALSE(c.Open(*a.LocalEndpoint(), [](std::span<const char>, const Endpoint&) {}, error));
    EXPECT_NE(error.find("address in use"), std::string::npos);
    EXPECT_FALSE(c.IsOpen());
    EXPECT_FALSE(c.Send(*a.LocalEndpoint(), std::string_view("x")));

    a.Close();
    EXPECT_FALSE(a.IsOpen());
    EXPECT_FALSE(a.LocalEndpoint());
}

TEST(NameLookup, ResolvesLocalNamesAndRefusesEmptyOnes) {
    EXPECT_EQ(ResolveIPv4("127.0.0.1"), kLoopbackAddress);
    EXPECT_EQ(ResolveIPv4("localhost"), kLoopbackAddress);
    EXPECT_FALSE(ResolveIPv4(""));
    EXPECT_FALSE(ResolveIPv4(std::string(300, 'a')));
    const uint32_t own = OwnIPv4Address();
    EXPECT_NE(own, 0u);
    EXPECT_TRUE(own == kLoopbackAddress || (own >> 24) != 127);
}

TEST(Endpoint, DottedTextRoundTripsAndRejectsNearMisses) {
    EXPECT_EQ(ParseIPv4("192.168.1.20"), 0xC0A80114u);
    EXPECT_EQ(FormatIPv4(0xC0A80114u), "192.168.1.20");
    EXPECT_EQ(FormatIPv4(0), "0.0.0.0");
    for (const char* bad : {"", "1.2.3", "1.2.3.4.", "1.2.3.4.5", "256.1.1.1", "01.2.3.4", "1.2.3.-4", "1.2.3.4 "})
        EXPECT_FALSE(ParseIPv4(bad)) << bad;
}

}  // namespace
}  // namespace ts

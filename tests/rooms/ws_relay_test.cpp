// The WebSocket door for pages, with a real room service beside it on 127.0.0.1: a page and a
// desktop game pair and reach each other through the page's socket; a page reaches no one it was
// not put beside; bad input is refused or closed and counted, never crashing or buffering without
// bound. PageLink's rules are also tested alone.
#include "rooms/room_server.h"
#include "rooms/ws_relay.h"
#include "rooms_process.h"
#include "twoplayer/wire/endpoint_text.h"
#include "twoplayer/wire/peer_datagram.h"
#include "twoplayer/wire/peer_messages.h"
#include "twoplayer/wire/service_reply.h"
#include "ws_page_client.h"

#include <gtest/gtest.h>

#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <sys/socket.h>

#include <cstdlib>

#include <memory>
#include <thread>

namespace ts {
namespace {

using test::PageClient;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using test::TestPhone;
using namespace std::chrono_literals;

// The room service, the relay and the test phones all get this one set of keys, so a datagram
// built here with kKeys verifies wherever it arrives.
const WireKeys kKeys("Abc123Xyz90", 0x7A5B3C1Du);
// Address and port are both zero. Tests use it as the destination in Send and as the sender to
// wait for in ReceiveFrom, because the relay frames the service's answers with the same value.
constexpr Endpoint kService{};   // how a page names the room service

// Builds the datagram in a stack buffer of the largest allowed size, then copies out as many bytes
// as BuildPeerDatagram reports. The result may hold zero bytes, so it is handled by length
// throughout.
std::string PeerDatagram(const WireKeys& keys, std::string_view text) {
    char out[kMaxDatagram];
    return std::string(out, BuildPeerDatagram(keys, text, out));
}

std::string Request(std::string_view body, const char* address = "10.9.9.9", int port = 1234, int mode = 0) {
    return *BuildServiceRequest(kKeys, {mode, address, port, body}, 321);
}

class WsRelayTest : public ::testing::Test {
protected:
    // The service starts first because the relay needs its endpoint. Both listen on port 0, so the
    // system picks free ports, which are read back through LocalEndpoint. The listen and service
    // fields of the caller's config are overwritten; tests set only limits, origins and TLS paths.
    // The function returns void because ASSERT macros need that.
    void Start(RelayConfig config = {}) {
        std::string error;
        server_ = RoomServer::Start({kLoopbackAddress, 0}, kKeys, {}, error);
        ASSERT_TRUE(server_) << error;
        config.listen = {kLoopbackAddress, 0};
        config.service = server_->LocalEndpoint();
        relay_ = WsRelay::Start(config, kKeys, error);
        ASSERT_TRUE(relay_) << error;
        at_ = relay_->LocalEndpoint();
    }
    // Waits until the counters satisfy `done` (the relay counts on its own thread).
    template <class F>
    RelayCounters Await(F done) {
        // Polls up to 300 times, 10 ms apart, so about three seconds at most. The condition is
        // tested before the first sleep, so counters that already satisfy it cost no wait.
        for (int i = 0; i < 300; ++i) {
            const RelayCounters c = relay_->Counters();
            if (done(c)) return c;
            std::this_thread::sleep_for(10ms);
        }
        // On giving up, the last counters are returned instead of an error, so the caller's own
        // EXPECT fails and prints the value actually reached.
        return relay_->Counters();
    }
    // A page and a desktop game searching until the service pairs them; their "004" texts.
    std::pair<MatchFound, MatchFound> Pair(PageClient& page, TestPhone& desktop) {
        // Each side goes through the same exchange: "000" is answered by "001", "001A" by "002",
        // and after the pause a second "000" puts it up for pairing. The page speaks through its
        // socket, while the desktop talks to the service directly over UDP.
        const Endpoint service = server_->LocalEndpoint();
        page.Send(kService, Request("000"));
        desktop.Request(service, "000");
        EXPECT_EQ(page.ReceiveFrom(kService), "001");
        EXPECT_EQ(desktop.Reply(), "001");
        page.Send(kService, Request("001A"));
        desktop.Request(service, "001A");
        EXPECT_EQ(page.ReceiveFrom(kService), "002");
        EXPECT_EQ(desktop.Reply(), "002");
        std::this_thread::sleep_for(1100ms);   // both settle into the queue
        // The page asks and reads its answer before the desktop asks. That takes the interim
        // answer off the socket, so the page's next message from the service is the match, which
        // it gets without asking again.
        page.Send(kService, Request("000"));
        EXPECT_TRUE(page.ReceiveFrom(kService));   // settled: it pairs with the next to settle
        desktop.Request(service, "000");
        // A reply that does not split becomes an empty ServiceReply, so a missing or malformed
        // answer ends as a failed check below rather than a dereference of an empty optional.
        const auto toDesktop = ParseMatchFound(SplitServiceReply(desktop.Reply()).value_or(ServiceReply{}).body);
        const auto toPage = page.ReceiveFrom(kService);
        EXPECT_TRUE(toPage && toDesktop);
        // EXPECT does not leave the function, and ASSERT cannot be used in one that returns a
        // value, so this return is what keeps the dereferences below from running on empty
        // results.
        if (!toPage || !toDesktop) return {};
        const auto pageMatch = ParseMatchFound(SplitServiceReply(*toPage)->body);
        EXPECT_TRUE(pageMatch) << *toPage;
        return {pageMatch.value_or(MatchFound{}), *toDesktop};
    }

    // Members are destroyed in reverse order, so the relay goes down before the service it
    // forwards to. Keep relay_ declared after server_.
    std::unique_ptr<RoomServer> server_;
    std::unique_ptr<WsRelay> relay_;
    // Where the relay really listens, with the port the system chose; pages connect here.
    Endpoint at_;
};

TEST_F(WsRelayTest, APageAndADesktopGamePairAndTalkThroughThePagesSocket) {
    Start();
    PageClient page;
    ASSERT_TRUE(page.Connect(at_));
    EXPECT_EQ(page.Self().address, kLoopbackAddress);
    TestPhone desktop(kKeys);
    const auto [pageMatch, desktopMatch] = Pair(page, desktop);

    // Both lists name the page by its socket, whatever the page reported, and the desktop as it is.
    ASSERT_EQ(desktopMatch.peers.size(), 2u);
    EXPECT_EQ(desktopMatch.peers, pageMatch.peers);
    // With exactly two peers, as asserted above, 1 - myIndex is the other one: if the desktop is
    // entry 1, the page is entry 0.
    const Endpoint pageSeen = desktopMatch.peers[1 - desktopMatch.myIndex];
    EXPECT_EQ(pageSeen, page.Self());
    EXPECT_EQ(desktopMatch.peers[desktopMatch.myIndex], desktop.Local());

    // Peer traffic both ways, unchanged: the desktop hears the page from the page's endpoint.
    const std::string greeting = PeerDatagram(kKeys, "0030,Ann");
    // The relay lets this through only because the match naming the desktop has already passed
    // through it to this page.
    ASSERT_TRUE(page.Send(desktop.Local(), greeting));
    Endpoint from;
    EXPECT_EQ(desktop.Reply(3000, &from), greeting);
    EXPECT_EQ(from, page.Self());
    const std::string answer = PeerDatagram(kKeys, "0030,Bob");
    desktop.SendRaw(page.Self(), answer);
    EXPECT_EQ(page.ReceiveFrom(desktop.Local()), answer);
    const RelayCounters c = relay_->Counters();
    // The counters are unsigned, so one check of the sum against zero covers all three.
    EXPECT_EQ(c.unpaired + c.strangers + c.rateLimited, 0u);
}

TEST_F(WsRelayTest, TwoPagesPairAndReachEachOther) {
    Start();
    PageClient ann, bob;
    ASSERT_TRUE(ann.Connect(at_));
    ASSERT_TRUE(bob.Connect(at_));
    // Both pages share the loopback address, so the port is what tells them apart, and the service
    // and the peers rely on that difference.
    ASSERT_NE(ann.Self(), bob.Self());
    // The two pages move in step: both send, then both answers are read, before either goes on to
    // the next stage.
    for (PageClient* p : {&ann, &bob}) p->Send(kService, Request("000"));
    for (PageClient* p : {&ann, &bob}) EXPECT_EQ(p->ReceiveFrom(kService), "001");
    for (PageClient* p : {&ann, &bob}) p->Send(kService, Request("001A"));
    for (PageClient* p : {&ann, &bob}) EXPECT_EQ(p->ReceiveFrom(kService), "002");
    std::this_thread::sleep_for(1100ms);
    ann.Send(kService, Request("000"));
    EXPECT_TRUE(ann.ReceiveFrom(kService));
    // Ann is already waiting, so this request completes the pair. Bob gets the match as his
    // answer, and Ann gets hers unasked on her open socket. An absent message becomes an empty
    // string, which fails the prefix check.
    bob.Send(kService, Request("000"));
    EXPECT_TRUE(bob.ReceiveFrom(kService).value_or("").starts_with("004"));
    EXPECT_TRUE(ann.ReceiveFrom(kService).value_or("").starts_with("004"));
    const std::string hello = PeerDatagram(kKeys, "000");
    ASSERT_TRUE(ann.Send(bob.Self(), hello));
    EXPECT_EQ(bob.ReceiveFrom(ann.Self()), hello);
}

// A room of three: a page's room, a desktop game and another page join; the owner's list lets
// the second page reach the desktop game it was never paired with.
TEST_F(WsRelayTest, ARoomOfAPageADesktopGameAndAnotherPage) {
    Start();
    PageClient owner, guest;
    ASSERT_TRUE(owner.Connect(at_));
    ASSERT_TRUE(guest.Connect(at_));
    TestPhone desktop(kKeys);
    // "100" opens a room, and the reply carries its id and the owner's endpoint. The endpoint
    // reported here is again a made-up one, so the check on created->owner also covers its
    // replacement.
    owner.Send(kService, Request("100", "10.9.9.9", 1, 1));
    const auto created = ParseRoomCreated(SplitServiceReply(owner.ReceiveFrom(kService).value_or("")).value_or(ServiceReply{}).body);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->owner, owner.Self());

    // Joining tells both sides: the joiner is sent the owner's endpoint, and the owner is told to
    // greet the joiner. Those two messages are also what lets the relay pass traffic between an
    // owner and a joiner when one of them is a page.
    desktop.Request(server_->LocalEndpoint(), "110" + created->roomId, 1);
    EXPECT_EQ(desktop.Reply(), BuildEndpointReply(reply_code::kRoomFound, owner.Self()));
    EXPECT_EQ(owner.ReceiveFrom(kService), BuildEndpointReply(reply_code::kGreetPeer, desktop.Local()));
    // The owner's credit is spent: its "101A" (the answer to the service's sign-of-life ask) pays
    // for the next greeting.
    owner.Send(kService, Request("101A", "10.9.9.9", 1, 1));
    guest.Send(kService, Request("110" + created->roomId, "10.9.9.9", 1, 1));
    EXPECT_EQ(guest.ReceiveFrom(kService), BuildEndpointReply(reply_code::kRoomFound, owner.Self()));
    EXPECT_EQ(owner.ReceiveFrom(kService), BuildEndpointReply(reply_code::kGreetPeer, guest.Self()));

    const std::string toDesktop = PeerDatagram(kKeys, "0100,Cid");
    guest.Send(desktop.Local(), toDesktop);   // not yet: nobody listed the desktop game to this page
    // Waiting for the count fixes the order. The list comes over another connection, so without
    // this the relay might handle it before the guest's early datagram and let that datagram
    // through.
    EXPECT_EQ(Await([](const RelayCounters& c) { return c.unpaired >= 1; }).unpaired, 1u);
    std::string list;
    const Endpoint members[] = {owner.Self(), desktop.Local(), guest.Self()};
    // The last argument is the guest's position in members. The list reaches the guest as ordinary
    // peer traffic from the owner, and the relay reads it on the way.
    ASSERT_TRUE(owner.Send(guest.Self(), PeerDatagram(kKeys, BuildRoomList(list, members, 2))));
    // Once the guest has the list, the relay has processed it, so the send below can no longer
    // race with it.
    EXPECT_TRUE(guest.ReceiveFrom(owner.Self()));
    guest.Send(desktop.Local(), toDesktop);
    Endpoint from;
    EXPECT_EQ(desktop.Reply(3000, &from), toDesktop);
    EXPECT_EQ(from, guest.Self());
    // The list opens the way in both directions: the desktop can now reach the guest as well.
    desktop.SendRaw(guest.Self(), PeerDatagram(kKeys, "0030,Dee"));
    EXPECT_EQ(guest.ReceiveFrom(desktop.Local()), PeerDatagram(kKeys, "0030,Dee"));
}

TEST_F(WsRelayTest, APageReachesOnlyTheServiceAndThePhonesItWasPutBeside) {
    Start();
    PageClient page;
    ASSERT_TRUE(page.Connect(at_));
    TestPhone desktop(kKeys), stranger(kKeys);
    // Before any pairing the desktop is nobody to the page, either way.
    page.Send(desktop.Local(), PeerDatagram(kKeys, "000"));
    stranger.SendRaw(page.Self(), PeerDatagram(kKeys, "000"));
    // The two counters split the refusals by direction: unpaired counts what a page sends to
    // someone it was not put beside, strangers what such a phone sends to a page.
    RelayCounters c = Await([](const RelayCounters& c) { return c.unpaired >= 1 && c.strangers >= 1; });
    EXPECT_EQ(c.unpaired, 1u);
    EXPECT_EQ(c.strangers, 1u);
    // The counters show that the relay has already dealt with the datagram, so a short wait is
    // enough to see that nothing was forwarded.
    EXPECT_EQ(desktop.Reply(200), "");

    Pair(page, desktop);
    page.Send(stranger.Local(), PeerDatagram(kKeys, "000"));   // still nobody
    stranger.SendRaw(page.Self(), PeerDatagram(kKeys, "000"));
    // Counters run on from the first half, so one more refusal each way makes exactly two. A
    // higher number would mean that the pairing traffic had itself been refused.
    c = Await([](const RelayCounters& c) { return c.unpaired >= 2 && c.strangers >= 2; });
    EXPECT_EQ(c.unpaired, 2u);
    EXPECT_EQ(c.strangers, 2u);
    EXPECT_EQ(stranger.Reply(200), "");
}

// What no browser sends: each is refused or closed, and counted where the stats say.
TEST_F(WsRelayTest, BadInputIsRefusedOrClosedAndCounted) {
    Start();
    struct RawCase {
        const char* name;
        std::string bytes;
        // An empty prefix matches any answer, so those rows check only that the connection was
        // closed and counted.
        const char* answerStarts;
    };
    // Ends after a complete header line but without the blank line that finishes a request, so
    // each row can add a key header or close the request as it stands.
    const std::string upgrade = "GET / HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                "Sec-WebSocket-Version: 13\r\n";
    // The first row gives its length explicitly because it contains a zero byte, at which a plain
    // C string would end: 5 bytes, then "hello", then two line ends, 5 + 5 + 4 = 14.
    const RawCase raws[] = {
        {"not HTTP", std::string("\x16\x03\x01\x00\x05hello\r\n\r\n", 14), ""},
        {"no upgrade", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 426"},
        {"no key", upgrade + "\r\n", "HTTP/1.1 400"},
        {"bad key", upgrade + "Sec-WebSocket-Key: short\r\n\r\n", "HTTP/1.1 400"},
        {"endless header", "GET / HTTP/1.1\r\nX: " + std::string(8000, 'a'), ""},
    };
    for (const RawCase& r : raws) {
        const std::string answer = test::RawExchange(at_, r.bytes);
        EXPECT_TRUE(answer.starts_with(r.answerStarts)) << r.name << ": " << answer.substr(0, 40);
        // RawExchange appends this mark when its read ends in a timeout, so its absence is the
        // check that the relay closed the connection itself.
        EXPECT_EQ(answer.find("(still open)"), std::string::npos) << r.name;
    }
    // Five rows, one count each. The exact comparison also catches a connection that is counted
    // twice.
    EXPECT_EQ(Await([](const RelayCounters& c) { return c.badHandshake >= 5; }).badHandshake, 5u);

    struct PageCase {
        const char* name;
        void (*misbehave)(PageClient&);
        // A pointer to member lets each row name the counter it should raise, so a single loop
        // serves them all.
        uint64_t RelayCounters::*counted;
    };
    // In the fragmented row, four parts of 400 bytes and one of 1 make 1601 bytes, so the cap must
    // apply to the message as a whole and not only to a single frame.
    const PageCase pages[] = {
        {"text", [](PageClient& p) { p.SendRaw(std::string(6, '\0') + "000", true); }, &RelayCounters::textFrames},
        {"oversized", [](PageClient& p) { p.SendRaw(std::string(kMaxRelayMessage + 1, 'x')); }, &RelayCounters::oversized},
        {"oversized in fragments",
         [](PageClient& p) {
             for (int i = 0; i < 4; ++i) p.SendPart(std::string(400, 'x'), false);
             p.SendPart("x", true);
         },
         &RelayCounters::oversized},
        {"ping flood",
         [](PageClient& p) {
             for (int i = 0; i < 50; ++i) p.Ping();
         },
         &RelayCounters::pingFloods},
    };
    for (const PageCase& c : pages) {
        SCOPED_TRACE(c.name);
        // Each case ends with its connection closed, so each needs a fresh page.
        PageClient page;
        ASSERT_TRUE(page.Connect(at_)) << c.name;
        // Counters are cumulative and two rows share oversized, so the check is on the increase:
        // the second of them starts from 1 and must end at 2.
        const uint64_t before = relay_->Counters().*c.counted;
        c.misbehave(page);
        EXPECT_TRUE(page.ClosedWithin(3)) << c.name;
        EXPECT_EQ(Await([&](const RelayCounters& n) { return n.*c.counted > before; }).*c.counted, before + 1) << c.name;
    }

    // Fragments within the cap are one message, as the protocol has it; a message too short for
    // a datagram is dropped and the connection goes on.
    PageClient page;
    ASSERT_TRUE(page.Connect(at_));
    page.SendRaw(std::string(4, '\0'));
    page.SendRaw(std::string(kRelayHeader, '\0'));   // a keep-alive: not a fault
    const std::string search = Request("000");
    std::string framed(kRelayHeader, '\0');
    framed += search;
    page.SendPart(framed.substr(0, 10), false);
    page.SendPart(framed.substr(10), true);
    EXPECT_EQ(page.ReceiveFrom(kService), "001");
    // Read without waiting: the answer to a later message on the same connection has arrived, so
    // the short one before it has been handled. Exactly 1 also shows that the header-only message
    // was not counted.
    EXPECT_EQ(relay_->Counters().badSize, 1u);
    EXPECT_EQ(Await([](const RelayCounters& c) { return c.open == 1; }).open, 1u);   // every closed one was let go
}

TEST_F(WsRelayTest, TenThousandConnectionsFromOneAddressGetTheirCapAndNoMore) {
    RelayConfig config;
    config.perAddress = 16;
    Start(config);
    constexpr int kFlood = 10000;
    std::vector<int> sockets;
    sockets.reserve(kFlood);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(at_.address);
    to.sin_port = htons(at_.port);
    // Plain sockets that never send an upgrade, so the cap has to hold for bare TCP connections
    // before any handshake. Each descriptor stays open until the end of the test, which means the
    // process limit must allow more than 10000.
    for (int i = 0; i < kFlood; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0) << i;
        if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            close(fd);
            continue;
        }
        sockets.push_back(fd);
    }
    // Each connection ends up either held or refused, so the test waits until the two add up to
    // the whole flood: 16 + 9984 = 10000.
    const RelayCounters c = Await([](const RelayCounters& c) { return c.refusedBusy + c.open >= kFlood; });
    EXPECT_EQ(c.open, 16u);
    EXPECT_EQ(c.refusedBusy, static_cast<uint64_t>(kFlood - 16));

    // A page from another address still gets in while the flood holds its sixteen.
    PageClient other;
    // 0x7F000002 is 127.0.0.2. Binding to it gives this page a source address of its own, with its
    // own allowance, while still reaching the relay over loopback.
    EXPECT_TRUE(other.Connect(at_, "http://127.0.0.1:8080", 0x7F000002u));
    for (int fd : sockets) close(fd);
    // The flood's sixteen places are given back when its sockets close, which leaves only the page
    // from the other address.
    EXPECT_EQ(Await([](const RelayCounters& c) { return c.open == 1; }).open, 1u);
}

TEST_F(WsRelayTest, AnIdlePageIsClosedAndAnyOriginNeedsNamingOffTheLoopbackRule) {
    RelayConfig config;
    config.idleSeconds = 0.3;
    // The relay listens on loopback in these tests, so without switching this off an unlisted
    // origin would be let in and the list below would not be exercised.
    config.anyOriginOnLoopback = false;
    config.origins = {"http://192.168.1.10:8080"};
    Start(config);
    PageClient named, unnamed;
    EXPECT_FALSE(unnamed.Connect(at_, "http://evil.example"));
    EXPECT_EQ(Await([](const RelayCounters& c) { return c.originRefused >= 1; }).originRefused, 1u);
    ASSERT_TRUE(named.Connect(at_, "http://192.168.1.10:8080"));
    // The page sends nothing after connecting, so the 0.3 second idle limit ends it well within
    // the three seconds allowed here.
    EXPECT_TRUE(named.ClosedWithin(3));
    EXPECT_EQ(Await([](const RelayCounters& c) { return c.closedIdle >= 1; }).closedIdle, 1u);
}

TEST_F(WsRelayTest, APageOverItsRateIsHeldToItsBudget) {
    Start();
    PageClient page;
    ASSERT_TRUE(page.Connect(at_));
    const std::string search = Request("000");
    for (int i = 0; i < 200; ++i) page.Send(kService, search);
    // Each message is either forwarded or counted as over the rate, so a sum of 200 means that all
    // have been judged.
    const RelayCounters c = Await([](const RelayCounters& c) { return c.toUdp + c.rateLimited >= 200; });
    // The bounds leave one second for sending: 20 at once plus 10 refilled is 30 forwarded at
    // most, and 200 - 30 = 170 refused at least.
    EXPECT_GE(c.rateLimited, 170u);   // a burst of 20, and 10 a second after it
    EXPECT_LE(c.toUdp, 30u);
}

// A page served over https may only open wss://: the same door with a certificate speaks TLS and
// nothing else.
TEST_F(WsRelayTest, WithACertificateTheDoorSpeaksTlsOnly) {
    const std::string dir = ::testing::TempDir() + "/ws_tls";
    // Makes a self-signed certificate valid for one day. The -nodes option leaves the key without
    // a passphrase, so the relay can load it unattended.
    const std::string make = "mkdir -p " + dir + " && openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 1 -keyout " +
                             dir + "/key.pem -out " + dir + "/cert.pem >/dev/null 2>&1";
    // A machine without a working openssl command skips the test instead of failing it.
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "openssl could not make a certificate";
    RelayConfig config;
    config.tlsCert = dir + "/cert.pem";
    config.tlsKey = dir + "/key.pem";
    Start(config);

    asio::io_context io;
    // No verify mode is set, and an OpenSSL client then accepts a certificate without checking its
    // chain, so a self-signed one will do.
    asio::ssl::context tls(asio::ssl::context::tls_client);   // the test trusts the certificate it made
    // PageClient is built on a plain TCP stream, so the layers are stacked by hand here. They must
    // come up in order: TCP connect, TLS handshake, WebSocket upgrade, then the relay's hello. The
    // calls take no error code, so a failure throws and fails the test.
    websocket::stream<beast::ssl_stream<beast::tcp_stream>> ws(io, tls);
    beast::get_lowest_layer(ws).connect(asio::ip::tcp::endpoint(asio::ip::address_v4(at_.address), at_.port));
    beast::get_lowest_layer(ws).expires_after(3s);
    ws.next_layer().handshake(asio::ssl::stream_base::client);
    ws.handshake("127.0.0.1", "/");
    beast::flat_buffer hello;
    ws.read(hello);
    EXPECT_EQ(hello.size(), kRelayHeader);   // the page's endpoint: it is in
    std::string message(kRelayHeader, '\0');
    message += Request("000");
    // Beast sends text messages unless told otherwise, and the relay closes a page that sends
    // text.
    ws.binary(true);
    ws.write(asio::buffer(message));
    beast::flat_buffer reply;
    ws.read(reply);
    EXPECT_EQ(beast::buffers_to_string(reply.data()).substr(kRelayHeader), "001");

    // Plain WebSocket on that port is a failed TLS handshake.
    PageClient plain;
    EXPECT_FALSE(plain.Connect(at_));
    EXPECT_GE(Await([](const RelayCounters& c) { return c.badHandshake >= 1; }).badHandshake, 1u);
}

// ---- The rules alone ---------------------------------------------------------------------------

constexpr Endpoint kSelf{0x7F000001u, 50001}, kRooms{0x7F000001u, 40000};
// Both texts are well formed, so the dereference always finds a value. They stand for two phones
// outside the loopback network.
const Endpoint kDesk = *ParseEndpointText("10.0.0.7,12128"), kOther = *ParseEndpointText("10.0.0.8,12128");

// Puts the relay header in front as PageClient::Send does, but returns the bytes so they can be
// handed to a PageLink without a socket.
std::string Framed(const Endpoint& to, std::string_view datagram) {
    std::string m(kRelayHeader, '\0');
    WriteRelayHeader(to, m.data());
    return m + std::string(datagram);
}

// A link for a page at kSelf with the service at kRooms. The callable returns a constant, so runs
// are repeatable.
PageLink MakeLink(PageBudget budget = {}) {
    return PageLink(kKeys, kSelf, kRooms, budget, [] { return uint64_t{77}; });
}

TEST(PageLinkTest, LearnsThePhonesTheServiceAndARoomsOwnerPutBesideThePage) {
    // The list names three members, with the page itself at index 1. It is wrapped as a verified
    // peer datagram, so in the cases below only the sender and what came before decide whether it
    // counts.
    const std::string roomList = [] {
        std::string list;
        const Endpoint members[] = {kDesk, kSelf, kOther};
        BuildRoomList(list, members, 1);
        return PeerDatagram(kKeys, list);
    }();
    struct Case {
        const char* name;
        // Order matters: an earlier arrival can be what gives a later one its standing, as when
        // the service names the owner and the owner then sends its list.
        std::vector<std::pair<Endpoint, std::string>> arrivals;   // (from, datagram)
        std::vector<Endpoint> known, unknown;
    };
    // Several rows differ from a neighbour in one thing. The same list counts from the owner but
    // not from a stranger; the look-alike has the service's address but port 40001 instead of
    // 40000; and a "0100" from an unknown phone counts only once the page has a room and the
    // datagram verifies.
    const Case cases[] = {
        {"pairing", {{kRooms, "0040&1&seed&10.0.0.7,12128|127.0.0.1,50001|"}}, {kDesk}, {kOther, kSelf}},
        {"room owner", {{kRooms, "11010.0.0.7,12128"}}, {kDesk}, {kOther}},
        {"greeting a joiner", {{kRooms, "11210.0.0.8,12128"}}, {kOther}, {kDesk}},
        {"owner's list", {{kRooms, "11010.0.0.7,12128"}, {kDesk, roomList}}, {kDesk, kOther}, {}},
        {"list from a stranger", {{kOther, roomList}}, {}, {kDesk, kOther}},
        {"unchecked list", {{kRooms, "11010.0.0.7,12128"}, {kDesk, "123456011" + std::string("10.0.0.8,12128|")}},
         {kDesk}, {kOther}},
        {"a service look-alike", {{Endpoint{kRooms.address, 40001}, "11010.0.0.7,12128"}}, {}, {kDesk}},
        {"a joiner of its own room", {{kRooms, "1021.ABCD,127.0.0.1,50001"}, {kOther, PeerDatagram(kKeys, "0100,Eve")}},
         {kOther}, {kDesk}},
        {"an unchecked joiner", {{kRooms, "1021.ABCD,127.0.0.1,50001"}, {kOther, "123456" + std::string("0100,Eve")}},
         {}, {kOther}},
        {"a stranger without a room", {{kOther, PeerDatagram(kKeys, "0100,Eve")}}, {}, {kOther}},
    };
    for (const Case& c : cases) {
        // A new link for each case, so nothing learned in one row carries over to the next.
        PageLink link = MakeLink();
        for (const auto& [from, datagram] : c.arrivals) link.ToPage({datagram.data(), datagram.size()}, from);
        for (const Endpoint& e : c.known) EXPECT_TRUE(link.Knows(e)) << c.name << " " << FormatEndpointText(e);
        for (const Endpoint& e : c.unknown) EXPECT_FALSE(link.Knows(e)) << c.name << " " << FormatEndpointText(e);
    }
}

TEST(PageLinkTest, AServiceRequestLeavesWithThePagesOwnEndpoint) {
    PageLink link = MakeLink();
    PageRefusal refusal;
    const std::string message = Framed(kService, Request("100", "10.0.0.99", 9, 1));
    const auto out = link.FromPage({message.data(), message.size()}, 0, refusal);
    ASSERT_TRUE(out);
    // The page addressed the zero endpoint, and the link turns that into the service's real one.
    EXPECT_EQ(out->to, kRooms);
    const auto request = VerifyServiceRequest(kKeys, out->datagram);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->reported, kSelf);
    EXPECT_EQ(request->body, "100");
    EXPECT_EQ(request->matchMode, 1);
    // One that does not verify goes on unchanged, for the service to count and refuse.
    std::string tampered = Request("000");
    // Picks a replacement that differs from the character already there, so the request is changed
    // whatever it begins with.
    tampered[0] = tampered[0] == 'x' ? 'y' : 'x';
    const std::string forged = Framed(kService, tampered);
    const auto passed = link.FromPage({forged.data(), forged.size()}, 0, refusal);
    ASSERT_TRUE(passed);
    EXPECT_EQ(passed->datagram, forged.substr(kRelayHeader));
}

TEST(PageLinkTest, ARefusedMessageSpendsNothing) {
    PageBudget budget;
    budget.serviceBurst = 2;
    // With no refill, the two messages of the burst are all there is, and the outcome does not
    // depend on time.
    budget.servicePerSecond = 0;
    PageLink link = MakeLink(budget);
    PageRefusal refusal;
    const std::string tooShort = Framed(kService, "00"), unpaired = Framed(kDesk, PeerDatagram(kKeys, "000"));
    const std::string search = Framed(kService, Request("000"));
    // Ten refusals against a budget of two. If any of them were charged, the two valid requests
    // below could not both pass; the third then fails for rate alone.
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(link.FromPage({tooShort.data(), tooShort.size()}, 0, refusal));
        EXPECT_EQ(refusal, PageRefusal::Size);
        EXPECT_FALSE(link.FromPage({unpaired.data(), unpaired.size()}, 0, refusal));
        EXPECT_EQ(refusal, PageRefusal::Unpaired);
    }
    EXPECT_TRUE(link.FromPage({search.data(), search.size()}, 0, refusal));
    EXPECT_TRUE(link.FromPage({search.data(), search.size()}, 0, refusal));
    EXPECT_FALSE(link.FromPage({search.data(), search.size()}, 0, refusal));
    EXPECT_EQ(refusal, PageRefusal::Rate);
}

}  // namespace
}  // namespace ts

// tapsphere-rooms as a program under the attacks that once worked on it, from thousands of
// loopback sources (any 127.0.0.0/8 address binds on loopback; run these in a private network
// namespace): garbage in a victim's name, a one-shot fill of the room table, guessing room ids,
// and searchers from many endpoints. For each: the honest phones are served as without it
// (the searching ones pair within 3 s of their first request, polling as the game does, every
// 2 s), and no source gets back more bytes than it sent. The lines starting "attack:" are the
// figures, printed by scripts/flood.sh; $TS_ATTACK_SCALE (default 1, flood.sh: 4) scales the
// guessing time and the searcher flood towards the sizes that first found the faults.
#include "platform/net/udp_socket.h"
#include "rooms/room_id.h"
#include "rooms/rooms_process.h"
#include "twoplayer/wire/endpoint_text.h"
#include "twoplayer/wire/service_reply.h"
#include "twoplayer/wire/service_request.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace ts {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using test::kBuildKeys;

int Scale() {
    const char* v = std::getenv("TS_ATTACK_SCALE");
    const int n = v ? std::atoi(v) : 1;
    return std::clamp(n, 1, 8);
}

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

void RaiseFileLimit(rlim_t need) {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur >= need) return;
    files.rlim_cur = std::min(need, files.rlim_max);
    setrlimit(RLIMIT_NOFILE, &files);
}

Endpoint Address(uint32_t a, uint16_t port = 0) { return {a, port}; }

// One source socket and what went each way.
struct Source {
    std::optional<UdpSocket> socket;
    Endpoint local;
    uint64_t sent = 0, back = 0;
    std::map<std::string, int> codes;   // replies by their first three characters

    bool Open(const Endpoint& at) {
        std::string error;
        socket = UdpSocket::Bind(at, error);
        if (socket) local = socket->LocalEndpoint();
        return socket.has_value();
    }
    void Send(const Endpoint& to, std::string_view bytes) {
        if (socket->SendTo(to, bytes)) sent += bytes.size();
    }
    void Request(const Endpoint& to, std::string_view body, int mode, int nonce = 321) {
        Send(to, *BuildServiceRequest(kBuildKeys, {mode, FormatIPv4(local.address), local.port, body}, nonce));
    }
    // Reads what has come; the texts go to into when given.
    void Drain(std::vector<std::string>* into = nullptr) {
        char buffer[kMaxDatagram];
        Endpoint from;
        while (const auto n = socket->ReceiveFrom(buffer, from)) {
            back += *n;
            ++codes[std::string(buffer, std::min<size_t>(3, *n))];
            if (into) into->emplace_back(buffer, *n);
        }
    }
};

// A request and its answer, asked up to three times (a busy machine may drop one); the last
// answer that came.
std::string Ask(Source& s, const Endpoint& service, std::string_view body, int mode) {
    std::vector<std::string> texts;
    for (int attempt = 0; attempt < 3 && texts.empty(); ++attempt) {
        s.Request(service, body, mode, 500 + attempt);
        for (int i = 0; i < 50 && texts.empty(); ++i) {
            std::this_thread::sleep_for(10ms);
            s.Drain(&texts);
        }
    }
    std::this_thread::sleep_for(20ms);
    s.Drain(&texts);
    return texts.empty() ? std::string() : texts.back();
}

// The service on a free loopback port, with its last counters line at the end.
class AttackTest : public ::testing::Test {
protected:
    void SetUp() override {
        RaiseFileLimit(40000);
        rooms_.emplace(std::vector<std::string>{"--listen", "127.0.0.1:0"});
        service_ = test::StartAndReadPort(*rooms_);
        ASSERT_NE(service_.port, 0);
    }
    std::string Stop() {
        rooms_->Signal(SIGTERM);
        std::string last, line;
        while (!(line = rooms_->ReadLine()).empty()) last = line;
        EXPECT_EQ(rooms_->Wait(), 0);
        return last;
    }
    static long long Counter(const std::string& line, const std::string& name) {
        const size_t at = line.find(" " + name + "=");
        return at == std::string::npos ? -1 : std::atoll(line.c_str() + at + name.size() + 2);
    }
    // Bytes back over bytes sent, the largest of any source, and over all of them.
    static void PrintBytes(const char* load, const std::vector<Source>& sources) {
        uint64_t sent = 0, back = 0;
        double worst = 0;
        for (const Source& s : sources) {
            sent += s.sent;
            back += s.back;
            if (s.sent > 0) worst = std::max(worst, static_cast<double>(s.back) / static_cast<double>(s.sent));
        }
        std::printf("attack: %s: %zu sources sent %llu bytes, got back %llu (out/in %.3f overall, at most %.3f per source)\n",
                    load, sources.size(), static_cast<unsigned long long>(sent), static_cast<unsigned long long>(back),
                    sent ? static_cast<double>(back) / static_cast<double>(sent) : 0.0, worst);
        for (const Source& s : sources) EXPECT_LE(s.back, s.sent) << load << " " << FormatEndpointText(s.local);
    }

    std::optional<test::RoomsProcess> rooms_;
    Endpoint service_;
};

// Phones searching as the game does: "000", "001A" at once on "001", then polls every 2 s
// ("000", or "001A" while no "002" came); done at "004". Pairing times from the first request.
class Searchers {
public:
    Searchers(uint32_t firstAddress, int count) : phones_(static_cast<size_t>(count)) {
        for (int i = 0; i < count; ++i) EXPECT_TRUE(phones_[static_cast<size_t>(i)].source.Open(Address(firstAddress + static_cast<uint32_t>(i))));
    }
    void Start(const Endpoint& service) {
        for (Phone& p : phones_) {
            p.started = Clock::now();
            p.source.Request(service, "000", 0, 100);
            p.last = p.started;
        }
    }
    // One step: read replies, send what is due. True once every phone is paired.
    bool Step(const Endpoint& service) {
        int done = 0;
        for (Phone& p : phones_) {
            std::vector<std::string> texts;
            p.source.Drain(&texts);
            for (const std::string& t : texts) {
                if (p.paired >= 0) continue;
                if (t == "-98" || t == "-99") p.refusals.push_back(t);
                if (t == "001" && p.step != 2) {
                    p.step = 2;
                    p.source.Request(service, "001A", 0, 101);
                    p.last = Clock::now();
                }
                if (t == "002") p.step = 3;
                if (t.starts_with("004")) {
                    p.paired = Since(p.started);
                    p.match = t;
                }
            }
            if (p.paired >= 0) {
                ++done;
                continue;
            }
            if (Since(p.last) >= 2.0) {
                p.source.Request(service, p.step == 2 ? "001A" : "000", 0, 102);
                p.last = Clock::now();
            }
        }
        return done == static_cast<int>(phones_.size());
    }
    bool RunUntilPaired(const Endpoint& service, double limit, const std::function<void()>& between = {}) {
        const auto until = Clock::now() + std::chrono::duration<double>(limit);
        while (Clock::now() < until) {
            if (Step(service)) return true;
            if (between) between();
            std::vector<pollfd> fds;
            for (const Phone& p : phones_) fds.push_back({p.source.socket->Descriptor(), POLLIN, 0});
            poll(fds.data(), fds.size(), 5);
        }
        return Step(service);
    }
    // Every phone paired within `within` s, without a refusal, with another of these phones.
    void Expect(double within, const char* load) const {
        std::set<uint32_t> ours;
        for (const Phone& p : phones_) ours.insert(p.source.local.address);
        double worst = 0;
        for (const Phone& p : phones_) {
            SCOPED_TRACE(FormatEndpointText(p.source.local));
            EXPECT_TRUE(p.refusals.empty()) << p.refusals.front();
            ASSERT_GE(p.paired, 0) << "never paired";
            worst = std::max(worst, p.paired);
            EXPECT_LE(p.paired, within);
            const auto match = ParseMatchFound(p.match.substr(3));
            ASSERT_TRUE(match) << p.match;
            for (const Endpoint& peer : match->peers) EXPECT_TRUE(ours.count(peer.address)) << "paired with " << p.match;
        }
        std::printf("attack: %s: %zu honest phones paired, the slowest %.2f s after its first request\n", load,
                    phones_.size(), worst);
    }
    std::vector<Source> Sources() const {
        std::vector<Source> s;
        for (const Phone& p : phones_) s.push_back({std::nullopt, p.source.local, p.source.sent, p.source.back, {}});
        return s;
    }

private:
    struct Phone {
        Source source;
        Clock::time_point started, last;
        int step = 1;
        double paired = -1;
        std::string match;
        std::vector<std::string> refusals;
    };
    std::vector<Phone> phones_;
};

constexpr uint32_t kHonest = 0x7F00000Bu;   // 127.0.0.11 ..: the honest phones

// Garbage with the victims' source address (other ports of it, as a forger on their network or
// a raw socket would send): the victims still search and pair.
TEST_F(AttackTest, GarbageInAVictimsNameLeavesItsSearchAlone) {
    Searchers victims(kHonest, 2);
    std::vector<Source> forgers(60);
    std::mt19937_64 rng(5);
    for (size_t i = 0; i < forgers.size(); ++i) {
        ASSERT_TRUE(forgers[i].Open(Address(kHonest + static_cast<uint32_t>(i % 2))));
        for (int k = 0; k < 5; ++k) {   // 300 in all: ten times what silenced an address before
            std::string d = *BuildServiceRequest(kBuildKeys, {0, "10.0.0.1", 12128, "000"}, 300 + k);
            d[static_cast<size_t>(rng() % 29)] ^= 1;   // a tag that does not match
            if (k % 2) d.assign(40 + rng() % 60, static_cast<char>('a' + rng() % 26));
            forgers[i].Send(service_, d);
        }
    }
    std::this_thread::sleep_for(100ms);
    victims.Start(service_);
    EXPECT_TRUE(victims.RunUntilPaired(service_, 6));
    for (Source& f : forgers) f.Drain();
    const std::string stopped = Stop();
    victims.Expect(3.0, "garbage in the victims' name");
    PrintBytes("garbage in the victims' name", forgers);
    EXPECT_EQ(Counter(stopped, "refusals"), 0) << stopped;
    // A burst may lose some on a busy machine; what arrives is well past the 30 that once silenced.
    EXPECT_GE(Counter(stopped, "bad_tags") + Counter(stopped, "malformed"), 60) << stopped;
}

// 1,100 addresses, 4 endpoints each, ask for a room at once: the table does not fill, and a
// new owner a second later gets a room that its friend joins.
TEST_F(AttackTest, ARoomTableFloodLeavesRoomForANewOwner) {
    std::vector<Source> flood(4400);
    const auto start = Clock::now();
    for (size_t i = 0; i < flood.size(); ++i) {
        ASSERT_TRUE(flood[i].Open(Address(0x7F020001u + static_cast<uint32_t>(i / 4)))) << i;
        flood[i].Request(service_, "100", 1);
        if (i % 256 == 255)
            for (size_t k = i - 255; k <= i; ++k) flood[k].Drain();
    }
    const double floodSeconds = Since(start);
    std::this_thread::sleep_for(1s);
    int created = 0;
    for (Source& s : flood) {
        s.Drain();
        created += s.codes["102"];
    }
    Source owner, guest;
    ASSERT_TRUE(owner.Open(Address(kHonest)) && guest.Open(Address(kHonest + 1)));
    const std::string room = Ask(owner, service_, "100", 1);
    ASSERT_TRUE(room.starts_with("102")) << room;
    const std::string id = ParseRoomCreated(room.substr(3))->roomId;
    const std::string joined = Ask(guest, service_, "110" + id, 1);
    EXPECT_TRUE(joined.starts_with("110")) << joined;
    const std::string stopped = Stop();
    std::printf("attack: room table flood: 4400 requests from 1100 addresses in %.2f s made %d rooms; a new owner got %s\n",
                floodSeconds, created, id.c_str());
    PrintBytes("room table flood", flood);
    EXPECT_LT(created, 1000) << "creation is bounded over all addresses";
}

// 4,000 sources guess ids of the right form as fast as their own rates allow: only the capped
// number of unknown ids a second is looked up, and at that rate one live room of a full table
// takes tens of thousands of years to find.
TEST_F(AttackTest, GuessingRoomIdsIsLookedUpAtTheServicesCap) {
    Source owner;
    ASSERT_TRUE(owner.Open(Address(kHonest)));
    const std::string created = Ask(owner, service_, "100", 1);
    ASSERT_TRUE(created.starts_with("102")) << created;
    const std::string id = ParseRoomCreated(created.substr(3))->roomId;

    std::vector<Source> guessers(4000);
    for (size_t i = 0; i < guessers.size(); ++i) ASSERT_TRUE(guessers[i].Open(Address(0x7F030001u + static_cast<uint32_t>(i))));
    std::mt19937_64 rng(11);
    const double seconds = 3.0 * Scale();
    const auto start = Clock::now();
    uint64_t guesses = 0;
    // Each source 5 a second, within its own rate: 20,000 guesses a second in all.
    for (int round = 0; Since(start) < seconds; ++round) {
        while (Since(start) < round * 0.2) std::this_thread::sleep_for(1ms);
        for (Source& g : guessers) {
            g.Request(service_, "110" + MakeRoomId(1, rng()), 1, 100 + round % 800);
            ++guesses;
        }
        for (Source& g : guessers) g.Drain();
    }
    const double took = Since(start);
    std::this_thread::sleep_for(300ms);
    int found = 0, answered = 0;
    for (Source& g : guessers) {
        g.Drain();
        found += g.codes["110"];
        answered += g.codes["111"];
    }
    std::this_thread::sleep_for(2s);   // the cap refills: the owner's friend gets in
    Source guest;
    ASSERT_TRUE(guest.Open(Address(kHonest + 1)));
    const std::string joined = Ask(guest, service_, "110" + id, 1);
    const std::string stopped = Stop();
    // Looked up: every request that arrived (the guesses, and the owner's and its friend's few)
    // but those answered unlooked-up, over the guessing time; on the high side, if anything.
    const long long refused = Counter(stopped, "joins_refused");
    const double lookedUp = static_cast<double>(Counter(stopped, "requests") - std::max(0LL, refused)) / took;
    const double bits = kRoomIdGroups * kRoomIdGroupLength * std::log2(static_cast<double>(kRoomIdSymbols.size()));
    const double years = std::pow(2.0, bits) / 4096 / std::max(lookedUp, 1.0) / (365.25 * 86400);
    std::printf("attack: guessing: %llu guesses from 4000 sources in %.1f s (%.0f/s), %d answered, %d found, %.1f looked "
                "up a second; ids of %.1f bits: %.0f years for a hit among 4096 rooms at that rate\n",
                static_cast<unsigned long long>(guesses), took, static_cast<double>(guesses) / took, answered, found,
                lookedUp, bits, years);
    PrintBytes("guessing", guessers);
    EXPECT_EQ(found, 0);
    EXPECT_GE(refused, 0) << stopped;
    EXPECT_LE(lookedUp, 50 + 100 / took + 5) << stopped;   // the cap over all addresses, and its burst
    EXPECT_GT(years, 10000.0);
    EXPECT_TRUE(joined.starts_with("110")) << joined;
}

// Endpoints on 1,000 addresses of four networks poll "000" every 3.3 s and never acknowledge;
// 20 phones elsewhere search as the game does once the flood has filled what it could.
TEST_F(AttackTest, SearchersFromManyEndpointsLeaveHonestPhonesPairingWithinThreeSeconds) {
    const int endpoints = 4000 * Scale();
    const int addresses = 1000;
    std::vector<Source> flood(static_cast<size_t>(endpoints));
    std::vector<double> next(flood.size());
    for (size_t i = 0; i < flood.size(); ++i) {
        ASSERT_TRUE(flood[i].Open(Address(0x7F040001u + static_cast<uint32_t>(i % addresses)))) << i;
        next[i] = static_cast<double>(i % 33) * 0.1;
    }
    const auto start = Clock::now();
    auto poll = [&] {
        const double now = Since(start);
        for (size_t i = 0; i < flood.size(); ++i) {
            if (next[i] > now) continue;
            flood[i].Request(service_, "000", 0);
            next[i] += 3.3;
        }
        for (Source& f : flood) f.Drain();
    };
    while (Since(start) < 4) {
        poll();
        std::this_thread::sleep_for(5ms);
    }
    Searchers phones(kHonest, 20);
    phones.Start(service_);
    EXPECT_TRUE(phones.RunUntilPaired(service_, 8, poll));
    const std::string stopped = Stop();
    char load[96];
    std::snprintf(load, sizeof load, "searcher flood of %d endpoints on %d addresses", endpoints, addresses);
    phones.Expect(3.0, load);
    PrintBytes(load, flood);
    PrintBytes("honest phones", phones.Sources());
}

}  // namespace
}  // namespace ts

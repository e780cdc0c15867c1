// tapsphere-rooms as a program under a flood from loopback: N datagrams of random bytes and N
// forged ones (correct shape with a wrong tag, and byte-for-byte replays of the honest phones'
// requests) from many source ports on addresses of their own, while 20 honest phones, each on
// its own 127.0.0.x address, search and pair. Afterwards the service still answers, stops on
// SIGTERM with exit 0 and its counters line, its resident memory grew by at most 4 MiB, all 20
// phones were paired with each other (10 pairs, each "004" naming the right partner), and no
// flooding endpoint got back more bytes than it sent.
//
// N: $TS_FLOOD_COUNT (default 20000); scripts/flood.sh runs 10^6. The flood is spread over at
// least $TS_FLOOD_SECONDS (default 2) so the phones search and pair while it lasts; the lines
// starting "flood:" are the figures; $TS_FLOOD_SEED varies the datagrams.
#include "platform/net/udp_socket.h"
#include "build_settings/build_settings.h"
#include "twoplayer/wire/endpoint_text.h"
#include "twoplayer/wire/service_reply.h"
#include "twoplayer/wire/service_request.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ts {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kHonestPhones = 20;
constexpr uint32_t kHonestBase = 0x7F00000Bu;   // 127.0.0.11 .. 127.0.0.30, one phone each
constexpr uint32_t kProbeAddress = 0x7F00001Fu;   // 127.0.0.31: the last check that it still answers
constexpr uint32_t kRandomBase = 0x7F000101u;   // 127.0.1.1 ..: sources of random bytes
constexpr uint32_t kForgedBase = 0x7F000201u;   // 127.0.2.1 ..: sources of forged requests
constexpr int kFloodAddresses = 32;             // per kind
constexpr int kPortsPerAddress = 8;
constexpr double kMaxGrowthKiB = 4 * 1024;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

uint64_t EnvCount(const char* name, uint64_t fallback) {
    const char* v = std::getenv(name);
    if (!v) return fallback;
    const long long n = std::atoll(v);
    return n > 0 ? static_cast<uint64_t>(n) : fallback;
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// tapsphere-rooms as a child with its stdout on a pipe; killed if the test ends early.
class ServiceProcess {
public:
    ServiceProcess() {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);   // a test that dies (a sanitizer's abort) must not leave it holding ctest's pipe
            dup2(out[1], 1);
            close(out[0]), close(out[1]);
            const std::string path = std::string(TS_TEST_BINARY_DIR) + "/tapsphere-rooms";
            execl(path.c_str(), path.c_str(), "--listen", "127.0.0.1:0", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        out_ = out[0];
    }
    ~ServiceProcess() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }
    pid_t Pid() const { return pid_; }

    // The next stdout line within the wait; empty when none came.
    std::string ReadLine(std::chrono::milliseconds wait = 5000ms) {
        const auto deadline = Clock::now() + wait;
        for (;;) {
            const size_t nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd p{out_, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) != 1) return {};
            char chunk[512];
            const ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0) return {};
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }
    // Still running (not exited, not killed by a signal).
    bool Alive() {
        if (reaped_) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            reaped_ = true;
            status_ = status;
            return false;
        }
        return true;
    }
    // "VmRSS" or "VmHWM" in KiB from /proc; -1 when unreadable.
    long StatusKiB(const std::string& field) const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(in, line))
            if (line.starts_with(field + ":")) return std::atol(line.c_str() + field.size() + 1);
        return -1;
    }
    // SIGTERM, then the last stdout line and the exit code (-1: a signal or no exit within 5 s).
    std::pair<std::string, int> Stop() {
        kill(pid_, SIGTERM);
        std::string last, line;
        while (!(line = ReadLine()).empty()) last = line;
        for (int i = 0; i < 500 && !reaped_; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) reaped_ = true, status_ = status;
            else std::this_thread::sleep_for(10ms);
        }
        if (!reaped_) return {last, -1};
        return {last, WIFEXITED(status_) ? WEXITSTATUS(status_) : -1};
    }
    std::string ExitText() const {
        if (!reaped_) return "running";
        if (WIFSIGNALED(status_)) return "killed by signal " + std::to_string(WTERMSIG(status_));
        return "exit " + std::to_string(WEXITSTATUS(status_));
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool reaped_ = false;
    int status_ = 0;
    std::string buffer_;
};

// A counter value from "requests=1 bad_tags=0 ..."; -1 when absent.
long long CounterOf(const std::string& line, const std::string& name) {
    const size_t at = line.find(" " + name + "=");
    return at == std::string::npos ? -1 : std::atoll(line.c_str() + at + name.size() + 2);
}

// One flooding source: its socket and what went each way.
struct FloodSource {
    std::optional<UdpSocket> socket;
    Endpoint local;
    uint64_t sentBytes = 0, sentDatagrams = 0;
    uint64_t backBytes = 0, backDatagrams = 0;
};

// What came back to flooding sources, by reply code.
struct BackTally {
    std::map<std::string, uint64_t> byCode;
};

void Drain(FloodSource& s, BackTally& tally, std::vector<ReceivedDatagram>& scratch) {
    for (;;) {
        const size_t n = s.socket->ReceiveMany(scratch);
        if (n == 0) return;
        for (size_t i = 0; i < n; ++i) {
            s.backBytes += scratch[i].size;
            ++s.backDatagrams;
            ++tally.byCode[std::string(scratch[i].bytes, std::min<size_t>(3, scratch[i].size))];
        }
    }
}

// An honest phone, as the game searches: "000"; on "001" it sends "001A"; on "002" it polls with
// "000"; a request without an answer is sent again; it is done at "003"/"004".
struct HonestPhone {
    std::optional<UdpSocket> socket;
    Endpoint local;
    std::string search, ack;   // its two requests, built once (the replays copy them)
    int step = 1;              // 1 searching, 2 acknowledged, 3 polling, 0 done
    Clock::time_point lastSend{};
    std::string match;         // the "004" text
    std::vector<std::string> refusals;   // any "-98"/"-99" it got
    uint64_t sent = 0;
    double doneAt = 0;
};

std::string ForgeTag(std::string datagram, std::mt19937_64& rng) {
    // Same shape and length, one tag character changed to another hex digit.
    static const char kHex[] = "0123456789abcdef";
    const size_t at = rng() % kTagLength;
    char c;
    do c = kHex[rng() % 16];
    while (c == datagram[at]);
    datagram[at] = c;
    return datagram;
}

TEST(RoomsFlood, TheServiceSurvivesAFloodAndPairsEveryHonestPhone) {
    const uint64_t perKind = EnvCount("TS_FLOOD_COUNT", 20000);
    const double minSeconds = static_cast<double>(EnvCount("TS_FLOOD_SECONDS", 2));
    const WireKeys keys = WireKeys::FromSettings(DefaultBuildSettings());
    const WireKeys wrongKeys(keys.Secret() + "x", keys.Hash().Seed());

    // 512 flooding sockets, 20 phones and a probe; ask for the descriptors if the soft limit is low.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    const rlim_t need = 2 * kFloodAddresses * kPortsPerAddress + 256;
    if (files.rlim_cur < need && files.rlim_max >= need) {
        files.rlim_cur = need;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    ServiceProcess service;
    const std::string listening = service.ReadLine();
    const std::string prefix = "tapsphere-rooms listening on 127.0.0.1:";
    ASSERT_TRUE(listening.starts_with(prefix)) << listening;
    const Endpoint target{kLoopbackAddress, static_cast<uint16_t>(std::stoi(listening.substr(prefix.size())))};

    std::string error;
    std::vector<HonestPhone> phones(kHonestPhones);
    for (int i = 0; i < kHonestPhones; ++i) {
        HonestPhone& p = phones[static_cast<size_t>(i)];
        p.socket = UdpSocket::Bind({kHonestBase + static_cast<uint32_t>(i), 0}, error);
        ASSERT_TRUE(p.socket) << error;
        p.local = p.socket->LocalEndpoint();
        const std::string address = FormatIPv4(p.local.address);
        p.search = *BuildServiceRequest(keys, {0, address, p.local.port, request_body::kSearch}, 100 + i);
        p.ack = *BuildServiceRequest(keys, {0, address, p.local.port, request_body::kSearchAck}, 200 + i);
    }
    std::vector<FloodSource> randomSources, forgedSources;
    for (auto [base, into] : {std::pair{kRandomBase, &randomSources}, std::pair{kForgedBase, &forgedSources}}) {
        for (int a = 0; a < kFloodAddresses; ++a) {
            for (int k = 0; k < kPortsPerAddress; ++k) {
                FloodSource s;
                s.socket = UdpSocket::Bind({base + static_cast<uint32_t>(a), 0}, error);
                ASSERT_TRUE(s.socket) << error;
                s.local = s.socket->LocalEndpoint();
                into->push_back(std::move(s));
            }
        }
    }

    // What a flood sends: random bytes of every length up to past the largest datagram, forged
    // tags on requests of every body, and the phones' own requests byte for byte.
    std::mt19937_64 rng(EnvCount("TS_FLOOD_SEED", 17));
    std::vector<std::string> randomPool(4096);
    for (std::string& d : randomPool) {
        const size_t size = rng() % 16 == 0 ? rng() % (kMaxDatagram + 200) : rng() % 120;
        d.resize(size);
        for (char& c : d) c = static_cast<char>(rng());
    }
    std::vector<std::string> forgedPool, replayPool;
    for (const HonestPhone& p : phones) replayPool.push_back(p.search), replayPool.push_back(p.ack);
    const std::vector<std::string> bodies = {"000", "001A", "100", "101A", "1101.123456", "110", "999"};
    for (int i = 0; i < 4096; ++i) {
        const std::string& body = bodies[rng() % bodies.size()];
        const Endpoint reported{static_cast<uint32_t>(rng()), static_cast<uint16_t>(1 + rng() % 65535)};
        const int nonce = kMinNonce + static_cast<int>(rng() % (kMaxNonce - kMinNonce + 1));
        const std::string address = FormatIPv4(reported.address);   // the fields only view it
        const ServiceRequestFields fields{static_cast<int>(rng() % 2), address, reported.port, body};
        if (i % 2 == 0) forgedPool.push_back(*BuildServiceRequest(wrongKeys, fields, nonce));
        else forgedPool.push_back(ForgeTag(*BuildServiceRequest(keys, fields, nonce), rng));
    }

    const long rssBefore = service.StatusKiB("VmRSS"), hwmBefore = service.StatusKiB("VmHWM");
    ASSERT_GT(rssBefore, 0);

    // The flood, on its own thread: batches of 32 from one source at a time, round robin, each
    // source drained of what came back after it sent.
    std::atomic<bool> floodDone{false};
    std::atomic<uint64_t> floodProgress{0};   // datagrams of both kinds sent so far
    uint64_t randomSent = 0, forgedSent = 0, replaysSent = 0, sendFailures = 0;
    double floodSeconds = 0;
    BackTally randomBack, forgedBack;
    const auto start = Clock::now();
    std::thread flood([&] {
        std::vector<ReceivedDatagram> scratch(64);
        std::vector<DatagramOut> batch;
        std::mt19937_64 pick(rng());
        size_t nextRandom = 0, nextForged = 0;
        const double total = 2.0 * static_cast<double>(perKind);
        const auto deadline = start + std::chrono::seconds(600);
        while ((randomSent < perKind || forgedSent < perKind) && Clock::now() < deadline) {
            // Spread over minSeconds so the phones search while it lasts; never faster than it can.
            const double due = static_cast<double>(randomSent + forgedSent) / total * minSeconds;
            while (Seconds(start) < due) std::this_thread::sleep_for(200us);
            for (const bool random : {true, false}) {
                uint64_t& sent = random ? randomSent : forgedSent;
                if (sent >= perKind) continue;
                FloodSource& s = random ? randomSources[nextRandom++ % randomSources.size()]
                                        : forgedSources[nextForged++ % forgedSources.size()];
                batch.clear();
                std::vector<bool> isReplay;
                const size_t count = std::min<uint64_t>(32, perKind - sent);
                for (size_t i = 0; i < count; ++i) {
                    const std::string* d;
                    bool replay = false;
                    if (random) d = &randomPool[pick() % randomPool.size()];
                    else if ((replay = pick() % 2 == 0)) d = &replayPool[pick() % replayPool.size()];
                    else d = &forgedPool[pick() % forgedPool.size()];
                    batch.push_back({target, {d->data(), d->size()}});
                    isReplay.push_back(replay);
                }
                // On loopback the system refuses next to nothing; what it does refuse is counted,
                // and the count of bytes sent stays on the low side. Bytes of datagrams too long
                // for the service are not counted: it drops them unread, so they buy no answer.
                const size_t out = s.socket->SendMany(batch);
                for (size_t i = 0; i < out; ++i) {
                    if (batch[i].bytes.size() <= kMaxDatagram) s.sentBytes += batch[i].bytes.size();
                    ++s.sentDatagrams;
                    if (isReplay[i]) ++replaysSent;
                }
                sendFailures += batch.size() - out;
                sent += batch.size();
                floodProgress = randomSent + forgedSent;
                Drain(s, random ? randomBack : forgedBack, scratch);
            }
        }
        floodSeconds = Seconds(start);
        floodDone = true;
    });

    // The phones, on this thread, as soon as the flood has begun, so they search while its
    // sources are still within their bursts; each request left unanswered for 150 ms is sent
    // again (the game waits 2 s; the rate limit allows 10 a second).
    const auto beginDeadline = Clock::now() + 60s;
    while (floodProgress.load() == 0 && !floodDone && Clock::now() < beginDeadline) std::this_thread::sleep_for(100us);
    const double phonesStart = Seconds(start);
    const auto resend = 150ms;
    const auto phonesDeadline = Clock::now() + 60s;
    int done = 0;
    std::vector<pollfd> fds;
    for (const HonestPhone& p : phones) fds.push_back({p.socket->Descriptor(), POLLIN, 0});
    while (done < kHonestPhones && Clock::now() < phonesDeadline) {
        for (HonestPhone& p : phones) {
            if (p.step == 0 || Clock::now() - p.lastSend < resend) continue;
            const std::string& d = p.step == 2 ? p.ack : p.search;
            if (p.socket->SendTo(target, d)) ++p.sent;
            p.lastSend = Clock::now();
        }
        if (poll(fds.data(), fds.size(), 20) <= 0) continue;
        for (size_t i = 0; i < phones.size(); ++i) {
            if (!fds[i].revents) continue;
            HonestPhone& p = phones[i];
            char buffer[kMaxDatagram];
            Endpoint from;
            while (const auto n = p.socket->ReceiveFrom(buffer, from)) {
                const std::string text(buffer, *n);
                if (!(from == target) || p.step == 0) continue;
                const auto reply = SplitServiceReply(text);
                if (!reply) continue;
                if (reply->code == reply_code::kQueued && p.step != 2) {
                    p.step = 2;
                    p.lastSend = {};   // the acknowledgement goes at once
                } else if (reply->code == reply_code::kSearching) {
                    p.step = 3;
                } else if (reply->code == reply_code::kMatchFound || reply->code == reply_code::kMatchFoundDirect) {
                    p.match = text;
                    p.step = 0;
                    p.doneAt = Seconds(start);
                    ++done;
                } else if (reply->code == reply_code::kRefused || reply->code == reply_code::kBadRequest) {
                    p.refusals.push_back(text);
                }
            }
        }
    }
    flood.join();

    // What is still on its way back to the flooding sources.
    std::this_thread::sleep_for(500ms);
    {
        std::vector<ReceivedDatagram> scratch(64);
        for (FloodSource& s : randomSources) Drain(s, randomBack, scratch);
        for (FloodSource& s : forgedSources) Drain(s, forgedBack, scratch);
    }

    // Still answering: a new phone on an address of its own is queued.
    std::string probeReply;
    {
        auto probe = UdpSocket::Bind({kProbeAddress, 0}, error);
        ASSERT_TRUE(probe) << error;
        const Endpoint me = probe->LocalEndpoint();
        const std::string request =
            *BuildServiceRequest(keys, {0, FormatIPv4(me.address), me.port, request_body::kSearch}, 555);
        for (int attempt = 0; attempt < 10 && probeReply.empty(); ++attempt) {
            probe->SendTo(target, request);
            pollfd p{probe->Descriptor(), POLLIN, 0};
            if (poll(&p, 1, 300) == 1) {
                char buffer[kMaxDatagram];
                Endpoint from;
                if (const auto n = probe->ReceiveFrom(buffer, from)) probeReply.assign(buffer, *n);
            }
        }
    }
    const long rssAfter = service.StatusKiB("VmRSS"), hwmAfter = service.StatusKiB("VmHWM");
    const bool aliveBeforeStop = service.Alive();
    const auto [stopped, exitCode] = service.Stop();

    // Figures.
    auto sumSources = [](const std::vector<FloodSource>& v, uint64_t FloodSource::*field) {
        uint64_t total = 0;
        for (const FloodSource& s : v) total += s.*field;
        return total;
    };
    auto codes = [](const BackTally& t) {
        std::string text;
        for (const auto& [code, n] : t.byCode) text += " " + code + "x" + std::to_string(n);
        return text.empty() ? std::string(" none") : text;
    };
    const uint64_t randomIn = sumSources(randomSources, &FloodSource::sentBytes);
    const uint64_t forgedIn = sumSources(forgedSources, &FloodSource::sentBytes);
    const uint64_t randomOut = sumSources(randomSources, &FloodSource::backBytes);
    const uint64_t forgedOut = sumSources(forgedSources, &FloodSource::backBytes);
    std::printf("flood: %llu random and %llu forged datagrams (%llu of them replays) from %zu sources on %d addresses "
                "in %.2f s; %llu not sent by the system\n",
                static_cast<unsigned long long>(randomSent), static_cast<unsigned long long>(forgedSent),
                static_cast<unsigned long long>(replaysSent), randomSources.size() + forgedSources.size(),
                2 * kFloodAddresses, floodSeconds, static_cast<unsigned long long>(sendFailures));
    std::printf("flood: to random sources %llu bytes back for %llu sent (%llu datagrams:%s)\n",
                static_cast<unsigned long long>(randomOut), static_cast<unsigned long long>(randomIn),
                static_cast<unsigned long long>(sumSources(randomSources, &FloodSource::backDatagrams)),
                codes(randomBack).c_str());
    std::printf("flood: to forged sources %llu bytes back for %llu sent (%llu datagrams:%s)\n",
                static_cast<unsigned long long>(forgedOut), static_cast<unsigned long long>(forgedIn),
                static_cast<unsigned long long>(sumSources(forgedSources, &FloodSource::backDatagrams)),
                codes(forgedBack).c_str());
    double lastDone = 0;
    for (const HonestPhone& p : phones) lastDone = std::max(lastDone, p.doneAt);
    std::printf("flood: %d of %d phones matched; they began at %.2f s, the last was matched at %.2f s (flood over at "
                "%.2f s)\n",
                done, kHonestPhones, phonesStart, lastDone, floodSeconds);
    std::printf("flood: service VmRSS %ld -> %ld KiB (%+ld KiB), VmHWM %ld -> %ld KiB\n", rssBefore, rssAfter,
                rssAfter - rssBefore, hwmBefore, hwmAfter);
    std::printf("flood: %s\n", stopped.c_str());

    // No crash: it answered at the end and stopped as asked.
    EXPECT_TRUE(aliveBeforeStop) << service.ExitText();
    EXPECT_EQ(probeReply, "001");
    EXPECT_EQ(exitCode, 0) << service.ExitText();
    EXPECT_TRUE(stopped.starts_with("tapsphere-rooms stopped requests=")) << stopped;
    // Its counters agree with what was sent: it reckoned no more datagrams than arrived, and
    // forged tags did reach the check rather than being lost before it.
    uint64_t sentInAll = sumSources(randomSources, &FloodSource::sentDatagrams) +
                         sumSources(forgedSources, &FloodSource::sentDatagrams) + 10;   // the probe's at most
    for (const HonestPhone& p : phones) sentInAll += p.sent;
    EXPECT_GT(CounterOf(" " + stopped, "requests"), 0) << stopped;
    EXPECT_LE(CounterOf(" " + stopped, "requests"), static_cast<long long>(sentInAll)) << stopped;
    EXPECT_GT(CounterOf(" " + stopped, "bad_tags"), 0) << stopped;
    EXPECT_GE(CounterOf(" " + stopped, "pairs"), kHonestPhones / 2) << stopped;

    // Memory. Under a sanitizer the service's resident size is mostly the sanitizer's own shadow
    // and quarantine, which grow with every page touched, so the bound only means something in
    // an uninstrumented build.
    if (!kSanitized) {
        EXPECT_LE(static_cast<double>(rssAfter - rssBefore), kMaxGrowthKiB);
    }

    // Every phone paired with another phone, each pair naming both the same way.
    std::map<uint64_t, size_t> byEndpoint;
    for (size_t i = 0; i < phones.size(); ++i)
        byEndpoint[(uint64_t{phones[i].local.address} << 16) | phones[i].local.port] = i;
    std::set<std::pair<size_t, size_t>> pairs;
    for (size_t i = 0; i < phones.size(); ++i) {
        const HonestPhone& p = phones[i];
        EXPECT_TRUE(p.refusals.empty()) << FormatEndpointText(p.local) << " got " << p.refusals.front();
        ASSERT_FALSE(p.match.empty()) << FormatEndpointText(p.local) << " was never matched (" << p.sent << " requests)";
        const auto match = ParseMatchFound(SplitServiceReply(p.match)->body);
        ASSERT_TRUE(match) << p.match;
        ASSERT_EQ(match->peers.size(), 2u) << p.match;
        EXPECT_EQ(match->peers[static_cast<size_t>(match->myIndex)], p.local) << p.match;
        const Endpoint other = match->peers[static_cast<size_t>(1 - match->myIndex)];
        const auto partner = byEndpoint.find((uint64_t{other.address} << 16) | other.port);
        ASSERT_NE(partner, byEndpoint.end()) << FormatEndpointText(p.local) << " was paired with a stranger: " << p.match;
        const auto theirs = ParseMatchFound(SplitServiceReply(phones[partner->second].match)->body);
        ASSERT_TRUE(theirs);
        EXPECT_EQ(theirs->peers, match->peers);
        EXPECT_EQ(theirs->seed, match->seed);
        EXPECT_EQ(theirs->myIndex, 1 - match->myIndex);
        pairs.insert(std::minmax(i, partner->second));
    }
    EXPECT_EQ(pairs.size(), static_cast<size_t>(kHonestPhones / 2));

    // Nothing amplified: no flooding endpoint got back more than it sent.
    for (const auto* sources : {&randomSources, &forgedSources})
        for (const FloodSource& s : *sources)
            EXPECT_LE(s.backBytes, s.sentBytes) << FormatEndpointText(s.local);
    EXPECT_LE(randomOut + forgedOut, randomIn + forgedIn);
}

}  // namespace
}  // namespace ts

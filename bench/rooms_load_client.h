#pragma once
// The load client of the room benchmarks: several threads, each with its own phones (one socket,
// so one source port, per phone), keeping a window of requests in flight per phone with batched
// sends and reads, and counting only the replies that answer a request within the measured time.
#include "bench_cpus.h"
#include "platform/net/endpoint.h"
#include "platform/net/udp_socket.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ts::bench {

struct LoadPlan {
    Endpoint server;
    int threads = 4;
    int phonesPerThread = 64;
    int window = 2;                                    // requests in flight per phone
    std::chrono::milliseconds warmUp{150};             // sent but not counted: the queues fill first
    std::chrono::milliseconds measure{1000};
    std::chrono::milliseconds replyTimeout{50};        // a phone silent this long lost what it had in flight
    CpuList cpus;                                      // client threads go round these; empty: anywhere
    // The requests of one phone, by its own port; sent in turn.
    std::function<std::vector<std::string>(uint16_t port)> requests;
    // What counts as an answer: the echo floor takes anything back, the service its reply codes.
    std::function<bool(std::string_view reply)> answers;
    // Called from a thread of its own as the measured time starts and as it ends, so the
    // service's own counters can be read over the same time.
    std::function<void()> measureStarts, measureEnds;
};

struct LoadResult {
    int64_t answered = 0;      // replies that answer, received in the measured time
    int64_t refused = 0;       // replies that do not ("-98" while Redis is away, "-99" over the rate)
    int64_t lost = 0;          // requests given up after replyTimeout
    double seconds = 0;        // the measured time, as it really was
    // From a request's send to the phone's next reply (replies come in order), in the measured
    // time; a request given up on has none.
    std::vector<float> latencyMicros;
    double PerSecond() const { return seconds > 0 ? static_cast<double>(answered) / seconds : 0; }
    // The lost count as never answered, so a server that drops does not look faster for it:
    // infinity when the percentile falls among them.
    double LatencyPercentile(double p) const {
        const size_t all = latencyMicros.size() + static_cast<size_t>(lost);
        if (all == 0) return 0;
        const auto rank = static_cast<size_t>(p * static_cast<double>(all - 1));
        if (rank >= latencyMicros.size()) return std::numeric_limits<double>::infinity();
        std::vector<float> sorted = latencyMicros;
        const auto at = sorted.begin() + static_cast<std::ptrdiff_t>(rank);
        std::nth_element(sorted.begin(), at, sorted.end());
        return *at;
    }
};

namespace detail {

using Clock = std::chrono::steady_clock;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

struct Phone {
    UdpSocket socket;
    std::vector<std::string> requests;
    size_t next = 0;
    int inFlight = 0;
    Clock::time_point lastHeard;
    // When the requests in flight were sent, oldest first (a window holds at most 64).
    Clock::time_point sent[64];
    size_t oldest = 0, sentCount = 0;
};

// One client thread: its phones, one epoll over them, counts kept locally until the end.
class LoadThread {
public:
    explicit LoadThread(const LoadPlan& plan) : plan_(plan), epoll_(::epoll_create1(EPOLL_CLOEXEC)) {
        if (epoll_.Get() < 0) std::abort();
        phones_.reserve(static_cast<size_t>(plan.phonesPerThread));
        for (int i = 0; i < plan.phonesPerThread; ++i) {
            std::string error;
            auto socket = UdpSocket::Bind({kLoopbackAddress, 0}, error);
            if (!socket) std::abort();   // out of ports or descriptors: no figure would mean anything
            const uint16_t port = socket->LocalEndpoint().port;
            phones_.push_back({std::move(*socket), plan.requests(port), 0, 0, Clock::time_point{}, {}, 0, 0});
            epoll_event e{};
            e.events = EPOLLIN;
            e.data.u64 = static_cast<uint64_t>(i);
            if (::epoll_ctl(epoll_.Get(), EPOLL_CTL_ADD, phones_.back().socket.Descriptor(), &e) != 0) std::abort();
        }
        replies_.reset(new ReceivedDatagram[kBatch]);
        result.latencyMicros.reserve(1 << 20);
    }

    // Runs until stop; only replies in [countFrom, countUntil) are counted.
    void Run(Clock::time_point countFrom, Clock::time_point countUntil, Clock::time_point stop) {
        const auto now = Clock::now();
        for (Phone& p : phones_) Fill(p, now);
        epoll_event events[64];
        for (;;) {
            const auto at = Clock::now();
            if (at >= stop) break;
            const int wait = static_cast<int>(std::clamp<int64_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(stop - at).count(), 0, 10));
            const int n = ::epoll_wait(epoll_.Get(), events, 64, wait);
            const auto t = Clock::now();
            const bool counting = t >= countFrom && t < countUntil;
            for (int i = 0; i < n; ++i) Take(phones_[events[i].data.u64], t, counting);
            if (t - lastSweep_ >= plan_.replyTimeout / 2) Sweep(t, counting);
        }
    }

    LoadResult result;

private:
    static constexpr size_t kBatch = 32;

    // Tops the phone's window up in one system call.
    void Fill(Phone& p, Clock::time_point now) {
        const int want = plan_.window - p.inFlight;
        if (want <= 0) return;
        if (p.inFlight == 0) p.lastHeard = now;   // a fresh window: its timeout starts now
        DatagramOut out[64];
        const size_t count = std::min<size_t>(static_cast<size_t>(want), 64);
        for (size_t i = 0; i < count; ++i) {
            const std::string& r = p.requests[p.next++ % p.requests.size()];
            out[i] = {plan_.server, r};
        }
        const size_t sent = p.socket.SendMany({out, count});
        p.inFlight += static_cast<int>(sent);
        for (size_t i = 0; i < sent && p.sentCount < 64; ++i) p.sent[(p.oldest + p.sentCount++) % 64] = now;
    }

    void Take(Phone& p, Clock::time_point now, bool counting) {
        const size_t n = p.socket.ReceiveMany({replies_.get(), kBatch});
        for (size_t i = 0; i < n; ++i) {
            const bool answer = plan_.answers(std::string_view(replies_[i].bytes, replies_[i].size));
            if (counting) ++(answer ? result.answered : result.refused);
            if (p.sentCount == 0) continue;   // a push, or an answer given up on
            if (counting && answer)
                result.latencyMicros.push_back(std::chrono::duration<float, std::micro>(now - p.sent[p.oldest]).count());
            p.oldest = (p.oldest + 1) % 64, --p.sentCount;
        }
        // More replies than requests in flight were pushes or late answers given up on already.
        p.inFlight = std::max(0, p.inFlight - static_cast<int>(n));
        if (n > 0) p.lastHeard = now;
        Fill(p, now);
    }

    // A datagram lost on the way (a full socket buffer drops it) would shrink the window for good.
    void Sweep(Clock::time_point now, bool counting) {
        lastSweep_ = now;
        for (Phone& p : phones_) {
            if (p.inFlight == 0 || now - p.lastHeard < plan_.replyTimeout) continue;
            if (counting) result.lost += p.inFlight;
            p.inFlight = 0;
            p.sentCount = 0;
            Fill(p, now);
        }
    }

    const LoadPlan& plan_;
    FileDescriptor epoll_;
    std::vector<Phone> phones_;
    std::unique_ptr<ReceivedDatagram[]> replies_;
    Clock::time_point lastSweep_{};
};

}  // namespace detail

// Warm-up, then the measured time, then a short drain; bounded by warmUp + measure + 100 ms
// whatever the server does. The phones (and so their source ports) are new for every run.
inline LoadResult RunLoad(const LoadPlan& plan) {
    using detail::Clock;
    std::vector<std::unique_ptr<detail::LoadThread>> threads;
    for (int i = 0; i < plan.threads; ++i) threads.push_back(std::make_unique<detail::LoadThread>(plan));
    const auto start = Clock::now();
    const auto countFrom = start + plan.warmUp, countUntil = countFrom + plan.measure;
    const auto stop = countUntil + std::chrono::milliseconds(100);
    std::vector<std::thread> running;
    for (int i = 0; i < plan.threads; ++i)
        running.emplace_back([&, i] {
            if (!plan.cpus.empty()) PinThisThread(plan.cpus.Nth(static_cast<size_t>(i)));
            threads[static_cast<size_t>(i)]->Run(countFrom, countUntil, stop);
        });
    if (plan.measureStarts || plan.measureEnds)
        running.emplace_back([&] {
            std::this_thread::sleep_until(countFrom);
            if (plan.measureStarts) plan.measureStarts();
            std::this_thread::sleep_until(countUntil);
            if (plan.measureEnds) plan.measureEnds();
        });
    for (auto& t : running) t.join();
    LoadResult total;
    for (const auto& t : threads) {
        total.answered += t->result.answered;
        total.refused += t->result.refused;
        total.lost += t->result.lost;
        total.latencyMicros.insert(total.latencyMicros.end(), t->result.latencyMicros.begin(),
                                   t->result.latencyMicros.end());
    }
    total.seconds = std::chrono::duration<double>(countUntil - countFrom).count();
    return total;
}

}  // namespace ts::bench
